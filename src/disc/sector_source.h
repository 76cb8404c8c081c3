#pragma once
// The raw sectors of one image as the disc engine reads and writes them: a file, or
// bytes in memory. Offsets are image offsets (see raw_image.h), so a last sector cut
// short can still be read as far as it goes.
#include <cstdint>
#include <optional>
#include <span>

#include "disc/raw_image.h"

namespace kitloom::disc {

enum class ImageLock { Shared, Exclusive };

class SectorSource {
public:
    virtual ~SectorSource() = default;

    // Without waiting; false when another Kitloom process holds a conflicting lock. A
    // reader takes a shared lock, a writer an exclusive one; either lasts until Close.
    virtual bool TryLock(ImageLock lock) = 0;
    // The image's length in bytes, a whole number of sectors or not.
    virtual std::optional<std::uint64_t> Size() const = 0;
    // Bytes read: fewer than asked only at the end of the image or on an error. Several
    // threads may read at once while nothing writes (the health scan does).
    virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
    virtual bool WriteAt(std::uint64_t offset, ByteSpan bytes) = 0;
    // Makes every write so far durable.
    virtual bool Flush() = 0;
    // False when closing reported an error; closing twice is harmless.
    virtual bool Close() = 0;

    bool ReadExactly(std::uint64_t offset, std::span<std::uint8_t> out) { return ReadAt(offset, out) == out.size(); }
    bool ReadSector(std::uint64_t sector, RawSector out) { return ReadExactly(SectorOffset(sector), out); }
};

} // namespace kitloom::disc
