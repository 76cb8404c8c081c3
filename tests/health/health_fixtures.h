#pragma once
// Images for the health tests and benchmarks, built in code, and sources to scan them
// through: one over bytes in memory, one that makes an image of any length up as it is
// read, and one that records every read. The only file here that knows the image builder.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "disc/edc_ecc.h"
#include "disc/sector_source.h"
#include "health/image_scan.h"
#include "health/repair_image.h"
#include "health/verify_image.h"
#include "messages/prompts.h"

namespace kitloom::testing {

using Bytes = std::vector<std::uint8_t>;

// A small disc like the games': \SYSTEM.CNF, \BIN\TEX_00.BIN (3 blocks), \BIN\TEX_01.BIN
// (2 blocks), \XA\MUSIC.XA (2 Form 2 blocks), and 8 empty sectors of padding at the end.
// Every written sector has right codes.
struct TestDisc {
    Bytes image;
    std::map<std::string, std::uint32_t> extents;  // first sector of each file and directory
    std::uint64_t usedSectors = 0;

    std::uint64_t SectorCount() const { return image.size() / disc::Sector::RawSize; }
    disc::RawSector Sector(std::uint64_t sector);
    // Recomputes the sector's codes after a test changed its bytes.
    void Recode(std::uint64_t sector);
};
TestDisc MakeTestDisc();

// The frame (sync, address, Mode 2, subheader) of sector `index`, as a disc is pressed.
void FrameSector(disc::RawSector sector, std::uint64_t index, bool form2);

// A source that is only read: the tests' images need no lock and take no writes.
class ReadOnlySource : public disc::SectorSource {
public:
    bool TryLock(disc::ImageLock) override { return true; }
    bool WriteAt(std::uint64_t, ByteSpan) override { return false; }
    bool Flush() override { return false; }
    bool Close() override { return true; }
};

class MemorySource : public ReadOnlySource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes(bytes) {}
    std::optional<std::uint64_t> Size() const override { return bytes.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    std::span<const std::uint8_t> bytes;
};

// An image of `sectors` sound Form 1 sectors of varied data, made as it is read: nothing
// is held but a few template sectors, so it can be as large as a real disc.
class SyntheticSource : public ReadOnlySource {
public:
    explicit SyntheticSource(std::uint64_t sectors);
    std::optional<std::uint64_t> Size() const override { return ByteCount(); }
    std::uint64_t ByteCount() const { return sectorCount * disc::Sector::RawSize; }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    std::uint64_t sectorCount;
    std::vector<Bytes> templates;
};

// Passes reads on and remembers each one: where, how much, into which buffer.
class RecordingSource : public ReadOnlySource {
public:
    explicit RecordingSource(disc::SectorSource& inner) : inner(inner) {}
    std::optional<std::uint64_t> Size() const override { return inner.Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

    struct Read {
        std::uint64_t offset;
        std::size_t length;
        bool operator<(const Read& other) const { return offset < other.offset; }
    };
    std::vector<Read> Reads() const;
    std::size_t LargestRead() const;
    std::size_t DistinctBuffers() const;

private:
    disc::SectorSource& inner;
    mutable std::mutex mutex;
    std::vector<Read> reads;
    std::set<const std::uint8_t*> buffers;
};

// Verify and repair as kitloom-cli runs them: every message through `prompts`, in the order
// the user reads them, and repair's question asked there. Nothing when the operation could
// not be done at all.
std::optional<health::VerifyResult> ShowVerify(messages::Result<health::VerifyResult> verified, const std::string& imagePath,
                                               messages::Prompts& prompts);
std::optional<health::RepairResult> RunRepair(messages::Result<health::RepairPlan> plan, messages::Prompts& prompts);

// Writes the test disc's file system followed by sound synthetic sectors up to `sectors`:
// an image the size of a real one, for the verify benchmark. False when it cannot be written.
bool WriteLargeImage(const std::string& path, std::uint64_t sectors);

} // namespace kitloom::testing
