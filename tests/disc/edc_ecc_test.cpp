#include "disc/edc_ecc.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "disc/image_builder.h"
#include "disc_fixtures.h"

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
    std::fill_n(sector.begin() + 12, 4, std::uint8_t{0});
    auto byteOfWord = [&](std::size_t word, std::size_t plane) { return sector[12 + 2 * word + plane]; };
    for (std::size_t plane = 0; plane < 2; ++plane) {
        for (std::size_t column = 0; column < 43; ++column) {
            std::vector<std::uint8_t> word;
            for (std::size_t row = 0; row < 26; ++row) word.push_back(byteOfWord(43 * row + column, plane));
            if (!SyndromesZero(word)) return false;
        }
        for (std::size_t diagonal = 0; diagonal < 26; ++diagonal) {
            std::vector<std::uint8_t> word;
            for (std::size_t k = 0; k < 43; ++k) word.push_back(byteOfWord((44 * k + 43 * diagonal) % 1118, plane));
            word.push_back(byteOfWord(1118 + diagonal, plane));
            word.push_back(byteOfWord(1118 + 26 + diagonal, plane));
            if (!SyndromesZero(word)) return false;
        }
    }
    return true;
}

std::vector<std::uint8_t> FramedSector(std::uint32_t index, bool form2, std::uint8_t seed) {
    std::vector<std::uint8_t> sector(Sector::RawSize, 0);
    const auto data = Pattern(form2 ? 2324 : 2048, seed);
    std::copy(data.begin(), data.end(), sector.begin() + 24);
    WriteSectorFrame(sector.data(), index, form2);
    return sector;
}

TEST(EdcTable, HoldsTheKnownEntries) {
    EXPECT_EQ(EdcTable()[0], 0u);
    EXPECT_EQ(EdcTable()[1], 0x90910101u);
    EXPECT_EQ(EdcTable()[0x80], 0xD8018001u);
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
    EXPECT_EQ(ReadLe32(sector, 2072), ReferenceEdc(std::span(sector).subspan(16, 2056)));
    EXPECT_TRUE(ParityValid(sector));
    EXPECT_TRUE(SectorErrorCodesValid(ConstRawSector(sector.data(), Sector::RawSize)));
    // The header takes no part in Mode 2's codes.
    sector[12] ^= 0x11;
    EXPECT_TRUE(SectorErrorCodesValid(ConstRawSector(sector.data(), Sector::RawSize)));
}

TEST(RegenerateSectorCodes, Form2GetsOnlyAnEdcAndKeepsItsTail) {
    auto sector = FramedSector(77, true, 10);
    const auto before = sector;
    ASSERT_TRUE(RegenerateSectorCodes(RawSector(sector.data(), Sector::RawSize)));
    EXPECT_EQ(ReadLe32(sector, 2348), ReferenceEdc(std::span(sector).subspan(16, 2332)));
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 2348, sector.begin()));
    EXPECT_TRUE(SectorErrorCodesValid(ConstRawSector(sector.data(), Sector::RawSize)));
}

TEST(RegenerateSectorCodes, LeavesASectorThatIsNotMode2AsItIs) {
    auto sector = FramedSector(5, false, 11);
    sector[15] = 1;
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
                         ::testing::Values(Corruption{"subheader", 17, false}, Corruption{"firstData", 24, false},
                                           Corruption{"lastData", 2071, false}, Corruption{"edc", 2073, false},
                                           Corruption{"p", 2076 + 100, false}, Corruption{"q", 2351, false},
                                           Corruption{"form2Data", 2347, true}, Corruption{"form2Edc", 2350, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kitloom::disc
