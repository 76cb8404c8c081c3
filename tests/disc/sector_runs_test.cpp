// The one reader of a run of sectors: pieces of 64 sectors, the last one of the run read only
// as far as asked, each piece named by its first sector; a short read or a stop ends it there.
#include "disc/sector_runs.h"

#include <gtest/gtest.h>

#include <vector>

#include "disc/memory_image_store.h"

namespace kitloom::disc {
namespace {

// Every byte of sector n is n, so a piece shows where it came from.
std::vector<std::uint8_t> NumberedSectors(std::size_t sectors) {
    std::vector<std::uint8_t> image(sectors * Sector::RawSize);
    for (std::size_t at = 0; at < image.size(); ++at) image[at] = static_cast<std::uint8_t>(at / Sector::RawSize);
    return image;
}

struct Piece {
    std::uint64_t first;
    std::size_t bytes;
    bool operator==(const Piece&) const = default;
};

struct RunCase {
    const char* name;
    std::size_t imageSectors;
    std::uint64_t first, count;
    std::size_t lastSectorBytes;
    std::vector<Piece> pieces;
    RunReadEnd end;
};
class SectorRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(SectorRun, ReadsInPiecesOfSixtyFourSectors) {
    const RunCase& c = GetParam();
    MemoryImageStore store(NumberedSectors(c.imageSectors));
    const auto image = store.OpenImage(ImageAccess::Read);
    std::vector<Piece> pieces;
    const RunReadEnd end = ReadSectorRun(*image, c.first, c.count, c.lastSectorBytes, [&](std::uint64_t first, ByteSpan piece) {
        for (std::size_t at = 0; at < piece.size(); ++at)
            EXPECT_EQ(piece[at], static_cast<std::uint8_t>(first + at / Sector::RawSize)) << "byte " << at;
        pieces.push_back({first, piece.size()});
        return true;
    });
    EXPECT_EQ(pieces, c.pieces);
    EXPECT_EQ(end.how, c.end.how);
    EXPECT_EQ(end.pieceStart, c.end.pieceStart);
}

constexpr std::size_t Raw = Sector::RawSize;
INSTANTIATE_TEST_SUITE_P(
    Runs, SectorRun,
    ::testing::Values(
        RunCase{"OneSectorInPart", 4, 2, 1, 100, {{2, 100}}, {}},
        RunCase{"ExactlyOnePiece", 70, 3, 64, Raw, {{3, 64 * Raw}}, {}},
        RunCase{"ThreePiecesTheLastCutShort", 200, 3, 130, 24 + 5,
                {{3, 64 * Raw}, {67, 64 * Raw}, {131, Raw + 29}}, {}},
        // The image ends inside the second piece: the first is handed on, the second is not.
        RunCase{"ImageEndsInTheSecondPiece", 100, 10, 100, Raw, {{10, 64 * Raw}}, {RunRead::ReadFailed, 74}},
        RunCase{"NothingToRead", 4, 2, 0, Raw, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SectorRun, StopsWhereTheReaderSaysStop) {
    MemoryImageStore store(NumberedSectors(200));
    const auto image = store.OpenImage(ImageAccess::Read);
    int pieces = 0;
    const RunReadEnd end = ReadSectorRun(*image, 0, 200, Raw, [&](std::uint64_t, ByteSpan) { return ++pieces < 2; });
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(end.how, RunRead::Stopped);
    EXPECT_EQ(end.pieceStart, 64u);
}

} // namespace
} // namespace kitloom::disc
