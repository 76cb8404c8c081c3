/*
 * Builds the health tests' images in code and serves them through read-only sources. MakeTestDisc
 * lays out a small disc with the sample image builder, pads it with zero sectors and records where
 * each path starts. Tests then damage bytes through TestDisc::Sector and may restore the codes
 * with Recode. MemorySource reads a byte span, SyntheticSource makes each sector on demand from a
 * few reframed templates, and RecordingSource logs every read under a mutex. ShowVerify and
 * RunRepair pass results, notices and questions through the given prompts.
 */
#include "health/health_fixtures.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "messages/error.h"
#include "sample/image_builder.h"
#include "support/temp_folder.h"

namespace kitloom::testing {
namespace {

// Templates repeat by sector index, so sector 9 is built from template 9 % 7 = 2.
constexpr std::size_t TemplateCount = 7;
// These sectors stay zero-filled after the last written sector.
constexpr std::uint64_t PaddingSectors = 8;

} // namespace

disc::RawSector TestDisc::Sector(std::uint64_t sector) {
    // Sector n starts at byte n * RawSize. The view points into the vector's storage, so writes
    // through it change the image, and it is invalidated by any resize.
    return disc::RawSector(image.data() + sector * disc::Sector::RawSize, disc::Sector::RawSize);
}

void TestDisc::Recode(std::uint64_t sector) { disc::RegenerateSectorCodes(Sector(sector)); }

TestDisc MakeTestDisc() {
    sample::RawImageBuilder builder;
    builder.AddFile("\\SYSTEM.CNF", Pattern(68, 1));
    builder.AddFile("\\BIN\\TEX_00.BIN", Pattern(5000, 2));
    builder.AddFile("\\BIN\\TEX_01.BIN", Pattern(4096, 3));
    builder.AddFile("\\XA\\MUSIC.XA", Pattern(3000, 4), {.form2 = true});
    TestDisc disc;
    disc.image = builder.Build();
    disc.usedSectors = builder.UsedSectors();
    // New bytes are zero; for example, 30 used sectors give an image of 38 sectors.
    disc.image.resize((disc.usedSectors + PaddingSectors) * disc::Sector::RawSize, 0);
    // The keys are the same paths given to the builder, plus the three directories.
    for (const char* path : {"\\", "\\BIN", "\\XA", "\\SYSTEM.CNF", "\\BIN\\TEX_00.BIN", "\\BIN\\TEX_01.BIN", "\\XA\\MUSIC.XA"})
        disc.extents[path] = builder.Find(path)->extent;
    return disc;
}

void FrameSector(disc::RawSector sector, std::uint64_t index, bool form2) {
    sample::WriteSectorFrame(sector, static_cast<std::uint32_t>(index), form2);
}

std::size_t MemorySource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset >= bytes.size()) return 0;
    // The copy is clipped to what remains, so a read running past the end comes back short.
    const std::size_t count = std::min<std::uint64_t>(out.size(), bytes.size() - offset);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
    return count;
}

SyntheticSource::SyntheticSource(std::uint64_t sectors) : sectorCount(sectors) {
    // Mode 2 codes leave the header out, so a template stays sound at any address.
    for (std::size_t i = 0; i < TemplateCount; ++i) {
        Bytes sector = Pattern(disc::Sector::RawSize, static_cast<std::uint8_t>(100 + i));
        const disc::RawSector raw(sector.data(), disc::Sector::RawSize);
        // The frame goes in before the codes, so the codes are computed over its final subheader.
        FrameSector(raw, 0, false);
        disc::RegenerateSectorCodes(raw);
        templates.push_back(std::move(sector));
    }
}

std::size_t SyntheticSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    // Copies one sector's piece per pass: offset RawSize - 2 with 10 bytes takes 2 from sector 0,
    // then 8 from sector 1. The loop stops at the image end, so the count can be short.
    while (done < out.size() && offset + done < ByteCount()) {
        const std::uint64_t sector = (offset + done) / disc::Sector::RawSize;
        const std::size_t inner = static_cast<std::size_t>((offset + done) % disc::Sector::RawSize);
        // A copy is reframed, so the shared template keeps its address-0 frame.
        Bytes framed = templates[sector % TemplateCount];
        FrameSector(disc::RawSector(framed.data(), disc::Sector::RawSize), sector, false);
        const std::size_t count = std::min(out.size() - done, disc::Sector::RawSize - inner);
        std::memcpy(out.data() + done, framed.data() + inner, count);
        done += count;
    }
    return done;
}

std::size_t RecordingSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    {
        // Only the bookkeeping is locked; the inner read runs outside the lock, so concurrent
        // reads are not serialized.
        std::lock_guard lock(mutex);
        reads.push_back({offset, out.size()});
        // Pointers go into a set, so reads reusing one buffer count it once.
        buffers.insert(out.data());
    }
    return inner.ReadAt(offset, out);
}

std::vector<RecordingSource::Read> RecordingSource::Reads() const {
    std::lock_guard lock(mutex);
    return reads;
}

std::size_t RecordingSource::LargestRead() const {
    std::lock_guard lock(mutex);
    std::size_t largest = 0;
    for (const Read& read : reads) largest = std::max(largest, read.length);
    return largest;
}

std::size_t RecordingSource::DistinctBuffers() const {
    std::lock_guard lock(mutex);
    return buffers.size();
}

bool WriteLargeImage(const std::string& path, std::uint64_t sectors) {
    const TestDisc disc = MakeTestDisc();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // With fewer sectors than the test disc uses, only that prefix is written.
    const std::uint64_t used = std::min<std::uint64_t>(disc.usedSectors, sectors);
    out.write(reinterpret_cast<const char*>(disc.image.data()), static_cast<std::streamsize>(used * disc::Sector::RawSize));
    SyntheticSource rest(sectors);
    Bytes chunk(512 * disc::Sector::RawSize);
    // The loop stops once the stream fails. Offsets are absolute, so each synthetic sector carries
    // its real address.
    for (std::uint64_t sector = used; sector < sectors && out;) {
        const std::uint64_t count = std::min<std::uint64_t>(512, sectors - sector);
        const auto bytes = std::span(chunk).first(static_cast<std::size_t>(count) * disc::Sector::RawSize);
        rest.ReadAt(sector * disc::Sector::RawSize, bytes);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        sector += count;
    }
    out.flush();
    return static_cast<bool>(out);
}

std::optional<health::VerifyResult> ShowVerify(messages::Result<health::VerifyResult> verified, const std::string& imagePath,
                                               messages::Prompts& prompts) {
    if (!verified) {
        messages::Show(prompts, verified.error());
        return std::nullopt;
    }
    for (const messages::Message& notice : verified->notices) messages::Show(prompts, notice);
    if (const auto end = health::ScanEndMessage(verified->scan, imagePath)) messages::Show(prompts, *end);
    return std::move(*verified);
}

std::optional<health::RepairResult> RunRepair(messages::Result<health::RepairPlan> plan, messages::Prompts& prompts) {
    if (!plan) {
        messages::Show(prompts, plan.error());
        return std::nullopt;
    }
    for (const messages::Message& notice : plan->Result().found.notices) messages::Show(prompts, notice);
    const auto question = plan->Question();
    // With no question, Finish gets false and Ask is never called.
    health::RepairResult result = plan->Finish(question && messages::Ask(prompts, *question));
    if (result.why) messages::Show(prompts, *result.why);
    return result;
}

} // namespace kitloom::testing
