#include "disc/edc_ecc.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "disc_fixtures.h"
#include "sample/image_builder.h"

namespace kitloom::disc {
namespace {

using testing::Pattern;

// Reference EDC, bit by bit from the generator polynomial x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1
// (0x8001801B), processed least significant bit first.
std::uint32_t ReferenceEdc(std::span<const std::uint8_t> bytes) {
    std::uint32_t reflected = 0;
    for (int bit = 0; bit < 32; ++bit)
        if (0x8001801Bu & (1u << bit)) reflected |= 1u << (31 - bit);
    std::uint32_t crc = 0;
    for (const std::uint8_t byte : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool feedback = ((crc ^ (byte >> bit)) & 1) != 0;
            crc = (crc >> 1) ^ (feedback ? reflected : 0);
        }
    }
    return crc;
}

std::uint8_t TimesAlpha(std::uint8_t x) {
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1D : 0));
}

// A Reed-Solomon code word of the P or Q code has both syndromes zero: the plain sum of
// its bytes, and the sum weighted by powers of alpha (evaluated by Horner's rule).
bool SyndromesZero(const std::vector<std::uint8_t>& word) {
    std::uint8_t plain = 0, weighted = 0;
    for (const std::uint8_t byte : word) {
        plain ^= byte;
        weighted = static_cast<std::uint8_t>(TimesAlpha(weighted) ^ byte);
    }
    return plain == 0 && weighted == 0;
}

// Checks P and Q of a Form 1 sector as the decoder sees them: the 2340 bytes from the
// header on (header taken as zero in Mode 2) are 1170 words of two bytes; P runs down 43
// columns of 26 words, Q along 26 diagonals of 43 words plus its two parity words.
bool ParityValid(std::vector<std::uint8_t> sector) {
    constexpr std::size_t Columns = 43, Rows = 26, Diagonals = 26, WordsBeforeQ = Columns * Rows;  // 1118
    std::fill_n(sector.begin() + Sector::HeaderOffset, Sector::HeaderSize, std::uint8_t{0});
    auto byteOfWord = [&](std::size_t word, std::size_t plane) { return sector[Sector::HeaderOffset + 2 * word + plane]; };
    for (std::size_t plane = 0; plane < 2; ++plane) {
        for (std::size_t column = 0; column < Columns; ++column) {
            std::vector<std::uint8_t> word;
            for (std::size_t row = 0; row < Rows; ++row) word.push_back(byteOfWord(Columns * row + column, plane));
            if (!SyndromesZero(word)) return false;
        }
        for (std::size_t diagonal = 0; diagonal < Diagonals; ++diagonal) {
            std::vector<std::uint8_t> word;
            for (std::size_t k = 0; k < Columns; ++k)
                word.push_back(byteOfWord(((Columns + 1) * k + Columns * diagonal) % WordsBeforeQ, plane));
            word.push_back(byteOfWord(WordsBeforeQ + diagonal, plane));
            word.push_back(byteOfWord(WordsBeforeQ + Diagonals + diagonal, plane));
            if (!SyndromesZero(word)) return false;
        }
    }
    return true;
}

// Form 2 carries 2324 bytes of user data, up to its EDC.
constexpr std::size_t Form2DataSize = CodeOffset::Form2Edc - Sector::UserDataOffset;

std::vector<std::uint8_t> FramedSector(std::uint32_t index, bool form2, std::uint8_t seed) {
    std::vector<std::uint8_t> sector(Sector::RawSize, 0);
    const auto data = Pattern(form2 ? Form2DataSize : Sector::UserDataSize, seed);
    std::copy(data.begin(), data.end(), sector.begin() + Sector::UserDataOffset);
    sample::WriteSectorFrame(RawSector(sector.data(), Sector::RawSize), index, form2);
    return sector;
}

// The EDC of one byte from 0 is that byte's entry in the lookup table.
TEST(EdcTable, HoldsTheKnownEntries) {
    auto entry = [](std::uint8_t byte) { return ComputeEdc(std::array<std::uint8_t, 1>{byte}); };
    EXPECT_EQ(entry(0), 0u);
    EXPECT_EQ(entry(1), 0x90910101u);
    EXPECT_EQ(entry(0x80), 0xD8018001u);
}

TEST(Edc, AgreesWithTheBitwiseReference) {
    for (const std::size_t size : {0u, 1u, 7u, 2056u, 2332u}) {
        const auto bytes = Pattern(size, static_cast<std::uint8_t>(size));
        EXPECT_EQ(ComputeEdc(bytes), ReferenceEdc(bytes)) << size << " bytes";
    }
    const std::array<std::uint8_t, 1> one{0x01};
    EXPECT_EQ(ComputeEdc(one), 0x90910101u);
}

TEST(RegenerateSectorCodes, Form1GetsEdcAndParityThatCheck) {
    auto sector = FramedSector(1234, false, 9);
    ASSERT_TRUE(RegenerateSectorCodes(RawSector(sector.data(), Sector::RawSize)));
    EXPECT_EQ(ReadLe32(sector, CodeOffset::Form1Edc),
              ReferenceEdc(std::span(sector).subspan(Sector::SubheaderOffset, CodeOffset::Form1Edc - Sector::SubheaderOffset)));
    EXPECT_TRUE(ParityValid(sector));
    EXPECT_TRUE(SectorErrorCodesValid(ConstRawSector(sector.data(), Sector::RawSize)));
    // The header takes no part in Mode 2's codes.
    sector[Sector::HeaderOffset] ^= 0x11;
    EXPECT_TRUE(SectorErrorCodesValid(ConstRawSector(sector.data(), Sector::RawSize)));
}

TEST(RegenerateSectorCodes, Form2GetsOnlyAnEdcAndKeepsItsTail) {
    auto sector = FramedSector(77, true, 10);
    const auto before = sector;
    ASSERT_TRUE(RegenerateSectorCodes(RawSector(sector.data(), Sector::RawSize)));
    EXPECT_EQ(ReadLe32(sector, CodeOffset::Form2Edc),
              ReferenceEdc(std::span(sector).subspan(Sector::SubheaderOffset, CodeOffset::Form2Edc - Sector::SubheaderOffset)));
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + CodeOffset::Form2Edc, sector.begin()));
    EXPECT_TRUE(SectorErrorCodesValid(ConstRawSector(sector.data(), Sector::RawSize)));
}

TEST(RegenerateSectorCodes, LeavesASectorThatIsNotMode2AsItIs) {
    auto sector = FramedSector(5, false, 11);
    sector[Sector::ModeOffset] = 1;
    const auto before = sector;
    EXPECT_FALSE(RegenerateSectorCodes(RawSector(sector.data(), Sector::RawSize)));
    EXPECT_EQ(sector, before);
}

struct Corruption {
    const char* name;
    std::size_t offset;
    bool form2;
};
class SectorErrorCodes : public ::testing::TestWithParam<Corruption> {};

TEST_P(SectorErrorCodes, NoticeOneFlippedByte) {
    auto sector = FramedSector(300, GetParam().form2, 12);
    RegenerateSectorCodes(RawSector(sector.data(), Sector::RawSize));
    sector[GetParam().offset] ^= 0x40;
    EXPECT_FALSE(SectorErrorCodesValid(ConstRawSector(sector.data(), Sector::RawSize)));
}

INSTANTIATE_TEST_SUITE_P(Places, SectorErrorCodes,
                         ::testing::Values(Corruption{"subheader", Sector::SubheaderOffset + 1, false},
                                           Corruption{"firstData", Sector::UserDataOffset, false},
                                           Corruption{"lastData", CodeOffset::Form1Edc - 1, false},
                                           Corruption{"edc", CodeOffset::Form1Edc + 1, false},
                                           Corruption{"p", CodeOffset::Form1P + 100, false},
                                           Corruption{"q", Sector::RawSize - 1, false},
                                           Corruption{"form2Data", CodeOffset::Form2Edc - 1, true},
                                           Corruption{"form2Edc", CodeOffset::Form2Edc + 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kitloom::disc
