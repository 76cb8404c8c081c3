// What ClassifySector makes of one sector, built in code and then damaged in one way.
#include <gtest/gtest.h>

#include "health/health_fixtures.h"
#include "health/sector_health.h"

namespace kitloom::health {
namespace {

using testing::Bytes;
using K = SectorKind;

constexpr std::uint64_t Position = 1000;  // 00:15:25

Bytes SoundSector(std::uint64_t position, bool form2) {
    Bytes sector(disc::Sector::RawSize, 0);
    for (std::size_t i = disc::Sector::UserDataOffset; i < sector.size(); ++i) sector[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const disc::RawSector raw(sector.data(), disc::Sector::RawSize);
    testing::FrameSector(raw, position, form2);
    disc::RegenerateSectorCodes(raw);
    return sector;
}

void Recode(Bytes& sector) { disc::RegenerateSectorCodes(disc::RawSector(sector.data(), disc::Sector::RawSize)); }

KindSet Kinds(std::initializer_list<SectorKind> kinds) {
    KindSet set;
    for (const SectorKind kind : kinds) set.Add(kind);
    return set;
}

struct KindCase {
    const char* name;
    bool form2;
    void (*damage)(Bytes&);
    KindSet expected;
    std::uint64_t position = Position;
};
class ClassifySectorTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(ClassifySectorTest, FindsExactlyTheseKinds) {
    Bytes sector = SoundSector(GetParam().position, GetParam().form2);
    GetParam().damage(sector);
    const KindSet kinds = ClassifySector(disc::ConstRawSector(sector.data(), disc::Sector::RawSize), GetParam().position);
    EXPECT_EQ(kinds, GetParam().expected);
    EXPECT_EQ(kinds.Damaged(), GetParam().expected.Damaged());
}

// What repair would make of the same sector: fresh codes mend every sector CodesRegenerable
// names, touching nothing before the codes; a damaged sector it does not name stays damaged
// under fresh codes, so leaving it alone loses nothing repair could have mended.
TEST_P(ClassifySectorTest, FreshCodesMendExactlyTheRegenerableOnes) {
    Bytes sector = SoundSector(GetParam().position, GetParam().form2);
    GetParam().damage(sector);
    const std::uint64_t position = GetParam().position;
    const KindSet kinds = ClassifySector(disc::ConstRawSector(sector.data(), disc::Sector::RawSize), position);
    Bytes recoded = sector;
    Recode(recoded);
    const KindSet after = ClassifySector(disc::ConstRawSector(recoded.data(), disc::Sector::RawSize), position);
    if (CodesRegenerable(kinds, position)) {
        EXPECT_EQ(after, K::CodesMatch);
        const std::size_t codes = GetParam().form2 ? disc::CodeOffset::Form2Edc : disc::CodeOffset::Form1Edc;
        EXPECT_TRUE(std::equal(sector.begin(), sector.begin() + static_cast<std::ptrdiff_t>(codes), recoded.begin()));
    } else if (kinds.Damaged()) {
        EXPECT_TRUE(after.Damaged());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ClassifySectorTest,
    ::testing::Values(
        KindCase{"Form1Sound", false, [](Bytes&) {}, K::CodesMatch},
        KindCase{"Form2Sound", true, [](Bytes&) {}, K::CodesMatch},
        KindCase{"AllZero", false, [](Bytes& s) { std::fill(s.begin(), s.end(), 0); }, K::Empty},
        KindCase{"SyncByteFlipped", false, [](Bytes& s) { s[5] ^= 0x01; }, K::BadSync},
        KindCase{"ZeroSyncOverData", false, [](Bytes& s) { std::fill_n(s.begin(), 12, 0); }, K::BadSync},
        // Checks stop at a bad sync, however much else is wrong.
        KindCase{"BadSyncHidesTheRest", false, [](Bytes& s) { s[0] = 1, s[15] = 1, s[100] ^= 1; }, K::BadSync},
        KindCase{"NextFrameInHeader", false, [](Bytes& s) { s[14] = 0x26; }, K::WrongAddress},
        KindCase{"NonBcdFrame", false, [](Bytes& s) { s[14] = 0x1A; }, K::WrongAddress},
        KindCase{"NonBcdMinute", false, [](Bytes& s) { s[12] = 0x0F; }, K::WrongAddress},
        // Codes under a wrong address are not checked: this sector's data changed too.
        KindCase{"WrongAddressLeavesCodesUnchecked", false, [](Bytes& s) { s[13] = 0x16, s[500] ^= 1; }, K::WrongAddress},
        KindCase{"Mode1", false, [](Bytes& s) { s[15] = 1; }, K::WrongMode},
        KindCase{"Mode1AtWrongAddress", false, [](Bytes& s) { s[15] = 1, s[12] = 0x01; }, Kinds({K::WrongAddress, K::WrongMode})},
        KindCase{"SubheaderCopiesDisagree", false, [](Bytes& s) { s[20] = 1, Recode(s); }, K::SubheaderMismatch},
        KindCase{"SubheaderChangedWithoutCodes", false, [](Bytes& s) { s[22] ^= 0x01; },
                 Kinds({K::SubheaderMismatch, K::Form1EdcWrong, K::Form1ParityWrong})},
        KindCase{"Form1DataChangedWithoutCodes", false, [](Bytes& s) { s[24 + 1000] ^= 0x80; },
                 Kinds({K::Form1EdcWrong, K::Form1ParityWrong})},
        // The EDC lies inside the area P and Q protect.
        KindCase{"Form1EdcByteFlipped", false, [](Bytes& s) { s[2073] ^= 0x10; }, Kinds({K::Form1EdcWrong, K::Form1ParityWrong})},
        KindCase{"Form1PByteFlipped", false, [](Bytes& s) { s[2076 + 171] ^= 0x10; }, K::Form1ParityWrong},
        KindCase{"Form1QByteFlipped", false, [](Bytes& s) { s[2248] ^= 0x10; }, K::Form1ParityWrong},
        KindCase{"Form1CodesAllZero", false, [](Bytes& s) { std::fill(s.begin() + 2072, s.end(), 0); }, K::NoCodes},
        KindCase{"Form1CodesZeroButOneQByte", false, [](Bytes& s) { std::fill(s.begin() + 2072, s.end(), 0), s[2351] = 0x5A; },
                 Kinds({K::Form1EdcWrong, K::Form1ParityWrong})},
        KindCase{"Form2EdcZero", true, [](Bytes& s) { std::fill(s.begin() + 2348, s.end(), 0); }, K::Form2WithoutEdc},
        KindCase{"Form2DataChangedWithoutCodes", true, [](Bytes& s) { s[2300] ^= 0x02; }, K::Form2EdcWrong},
        KindCase{"Form2EdcByteFlipped", true, [](Bytes& s) { s[2351] ^= 0x02; }, K::Form2EdcWrong},
        // A sound kind is never given to a damaged sector.
        KindCase{"Form2EdcZeroUnderDisagreeingSubheader", true,
                 [](Bytes& s) { s[21] = 1, std::fill(s.begin() + 2348, s.end(), 0); }, K::SubheaderMismatch},
        KindCase{"LastBcdAddress", false, [](Bytes&) {}, K::CodesMatch, 449849},
        // Past 99:59:74 no header can be right.
        KindCase{"PastTheLastBcdAddress", false, [](Bytes&) {}, K::WrongAddress, 449850}),
    [](const auto& info) { return std::string(info.param.name); });

struct AddressCase {
    std::uint64_t sector;
    Msf expected;
};
class AddressOfTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressOfTest, AddsTheTwoSecondLeadIn) { EXPECT_EQ(AddressOf(GetParam().sector), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(FrameSecondAndMinuteEdges, AddressOfTest,
                         ::testing::Values(AddressCase{0, {0, 2, 0}}, AddressCase{74, {0, 2, 74}}, AddressCase{75, {0, 3, 0}},
                                           AddressCase{4349, {0, 59, 74}}, AddressCase{4350, {1, 0, 0}},
                                           AddressCase{449849, {99, 59, 74}}, AddressCase{449850, {100, 0, 0}}));

struct RegenerableCase {
    const char* name;
    KindSet kinds;
    std::uint64_t position;
    bool expected;
};
class CodesRegenerableTest : public ::testing::TestWithParam<RegenerableCase> {};

TEST_P(CodesRegenerableTest, OnlyWhenTheCodesAloneAreWrong) {
    EXPECT_EQ(CodesRegenerable(GetParam().kinds, GetParam().position), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CodesRegenerableTest,
    ::testing::Values(RegenerableCase{"StaleForm1", Kinds({K::Form1EdcWrong, K::Form1ParityWrong}), 16, true},
                      RegenerableCase{"Form1EdcOnly", K::Form1EdcWrong, 20, true},
                      RegenerableCase{"Form1ParityOnly", K::Form1ParityWrong, 20, true},
                      RegenerableCase{"Form2Edc", K::Form2EdcWrong, 20, true},
                      RegenerableCase{"InTheSystemArea", K::Form1EdcWrong, 15, false},
                      RegenerableCase{"Form2InTheSystemArea", K::Form2EdcWrong, 0, false},
                      RegenerableCase{"SubheaderToo", Kinds({K::Form1EdcWrong, K::SubheaderMismatch}), 20, false},
                      RegenerableCase{"Form2SubheaderToo", Kinds({K::Form2EdcWrong, K::SubheaderMismatch}), 20, false},
                      RegenerableCase{"SubheaderAlone", K::SubheaderMismatch, 20, false},
                      RegenerableCase{"WrongAddress", K::WrongAddress, 20, false},
                      RegenerableCase{"WrongAddressAndCodes", Kinds({K::WrongAddress, K::Form1EdcWrong}), 20, false},
                      RegenerableCase{"WrongMode", K::WrongMode, 20, false},
                      RegenerableCase{"NoKindsAtAll", KindSet{}, 20, false},
                      RegenerableCase{"BadSync", K::BadSync, 20, false},
                      RegenerableCase{"Sound", K::CodesMatch, 20, false},
                      RegenerableCase{"NoCodes", K::NoCodes, 20, false},
                      RegenerableCase{"Form2WithoutEdc", K::Form2WithoutEdc, 20, false},
                      RegenerableCase{"Empty", K::Empty, 20, false},
                      RegenerableCase{"TruncatedTail", K::TruncatedTail, 20, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kitloom::health
