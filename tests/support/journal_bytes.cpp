#include "support/journal_bytes.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/byte_order.h"

namespace kitloom::testing {
namespace {

constexpr std::string_view Magic = "KITLOOM-JOURNAL1";
constexpr std::size_t ImageSizeAt = 16, CountAt = 24, HeaderBytes = 28;
constexpr std::size_t RangeLengthAt = 8, RangeHeaderBytes = 12, ChecksumBytes = 4;
constexpr std::size_t SectorBytes = 2352;
constexpr std::size_t PieceBytes = RangeHeaderBytes + SectorBytes;
constexpr std::uint64_t ReadLimit = std::uint64_t{1} << 30;

void PutLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

// Bit by bit, unlike the engine's table: the model shares no code with what it checks.
std::uint32_t JournalChecksum(std::span<const std::uint8_t> journalWithoutChecksum) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : journalWithoutChecksum) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) != 0 ? 0xEDB88320u : 0u);
    }
    return ~crc;
}

std::vector<std::uint8_t> EncodeJournal(const JournalFields& fields) {
    std::vector<std::uint8_t> out(Magic.begin(), Magic.end());
    PutLe(out, fields.imageSize, 8);
    PutLe(out, fields.countField.value_or(static_cast<std::uint32_t>(fields.ranges.size())), 4);
    for (const JournalRange& range : fields.ranges) {
        PutLe(out, range.offset, 8);
        PutLe(out, range.lengthField.value_or(static_cast<std::uint32_t>(range.bytes.size())), 4);
        out.insert(out.end(), range.bytes.begin(), range.bytes.end());
    }
    PutLe(out, JournalChecksum(out), 4);
    return out;
}

ExpectedRecovery ExpectRecovery(std::span<const std::uint8_t> journal, std::span<const std::uint8_t> image) {
    ExpectedRecovery expected{JournalFate::Refused, {image.begin(), image.end()}};
    const std::uint64_t imageSize = image.size();
    // Larger than a journal of every sector of the image: never read at all.
    if (journal.size() > std::min(ReadLimit, HeaderBytes + ChecksumBytes + imageSize / SectorBytes * PieceBytes))
        return expected;

    const bool sealed = journal.size() >= HeaderBytes + ChecksumBytes &&
                        std::memcmp(journal.data(), Magic.data(), Magic.size()) == 0 &&
                        JournalChecksum(journal.first(journal.size() - ChecksumBytes)) ==
                            ReadLe32(journal, journal.size() - ChecksumBytes);
    if (!sealed) {
        expected.fate = JournalFate::Discarded;
        return expected;
    }
    if (ReadLe64(journal, ImageSizeAt) != imageSize) {
        expected.fate = JournalFate::OtherImage;
        return expected;
    }
    // Every piece has the same size, so the count alone fixes the journal's length.
    const std::uint64_t count = ReadLe32(journal, CountAt);
    if (journal.size() != HeaderBytes + ChecksumBytes + count * PieceBytes) return expected;
    std::vector<std::uint8_t> restored(image.begin(), image.end());
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t piece = HeaderBytes + static_cast<std::size_t>(i) * PieceBytes;
        const std::uint64_t offset = ReadLe64(journal, piece);
        if (ReadLe32(journal, piece + RangeLengthAt) != SectorBytes || offset % SectorBytes != 0 || offset > imageSize ||
            imageSize - offset < SectorBytes)
            return expected;
        if (i > 0 && offset <= ReadLe64(journal, piece - PieceBytes)) return expected;
        std::copy_n(journal.begin() + static_cast<std::ptrdiff_t>(piece + RangeHeaderBytes), SectorBytes,
                    restored.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    expected.fate = JournalFate::Restored;
    expected.image = std::move(restored);
    return expected;
}

} // namespace kitloom::testing
