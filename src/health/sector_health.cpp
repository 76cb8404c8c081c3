/*
 * Sorts one raw sector into sound or damaged kinds and decides which damaged sectors repair may
 * give fresh codes. ClassifySector checks in a fixed order: sync, the header address against the
 * sector's position, the Mode 2 form, the subheader copies, and last the EDC and, for Form 1, the
 * P/Q parity. A failed sync ends the checks, and a wrong address or missing form skips the code
 * checks. CodesRegenerable then reads the resulting KindSet, and only sets made purely of code
 * faults past the system area qualify.
 */
#include "health/sector_health.h"

#include <algorithm>

namespace kitloom::health {
namespace {

namespace CodeOffset = disc::CodeOffset;
namespace Sector = disc::Sector;

// The sync every sector starts with: the first bytes of the image's signature.
constexpr auto SyncPattern = std::span(disc::ImageSignature).first<Sector::SyncSize>();
// 150 frames are the two seconds before sector 0, at 75 frames per second.
constexpr std::uint64_t LeadInFrames = 150;
constexpr std::uint64_t FramesPerSecond = 75, SecondsPerMinute = 60;
constexpr std::uint32_t LargestBcd = 99;
constexpr std::size_t SubheaderCopySize = 4;

// Puts the tens in the high nibble and the units in the low one, so 42 becomes 0x42. It is only
// meaningful up to 99, which is why AddressRight tests the minute before comparing it.
constexpr std::uint8_t Bcd(std::uint32_t value) { return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10)); }

bool AddressRight(disc::ConstRawSector sector, std::uint64_t position) {
    const Msf address = AddressOf(position);
    return address.minute <= LargestBcd && sector[Sector::HeaderOffset] == Bcd(address.minute) &&
           sector[Sector::HeaderOffset + 1] == Bcd(address.second) && sector[Sector::HeaderOffset + 2] == Bcd(address.frame);
}

} // namespace

// Sector 16 is frame 166, which is 0:02:16. Sector 4350 is frame 4500, which is 1:00:00. Minutes
// are clamped to UINT32_MAX so a huge position cannot wrap to a small minute.
Msf AddressOf(std::uint64_t sector) {
    const std::uint64_t frames = sector + LeadInFrames;
    const std::uint64_t minutes = frames / (FramesPerSecond * SecondsPerMinute);
    return {static_cast<std::uint32_t>(std::min<std::uint64_t>(minutes, UINT32_MAX)),
            static_cast<std::uint32_t>(frames / FramesPerSecond % SecondsPerMinute),
            static_cast<std::uint32_t>(frames % FramesPerSecond)};
}

KindSet ClassifySector(disc::ConstRawSector sector, std::uint64_t position) {
    // Without the sync nothing else is examined. An all-zero sector is the sound Empty kind;
    // anything else is BadSync alone.
    if (!std::equal(SyncPattern.begin(), SyncPattern.end(), sector.begin()))
        return disc::AllZero(sector) ? SectorKind::Empty : SectorKind::BadSync;

    KindSet damage;
    if (!AddressRight(sector, position)) damage.Add(SectorKind::WrongAddress);
    const auto form = disc::Mode2FormOf(sector);
    // With no Mode 2 form there is no known place for the subheader or codes, so WrongMode, plus
    // any WrongAddress, is the whole answer.
    if (!form) {
        damage.Add(SectorKind::WrongMode);
        return damage;
    }
    const auto subheader = sector.subspan(Sector::SubheaderOffset, 2 * SubheaderCopySize);
    if (!std::equal(subheader.begin(), subheader.begin() + SubheaderCopySize, subheader.begin() + SubheaderCopySize))
        damage.Add(SectorKind::SubheaderMismatch);
    // The subheader copies were still compared, but codes at a wrong address are never checked. So
    // the set returned here always holds WrongAddress and can never pass as codes-only damage.
    if (damage.Has(SectorKind::WrongAddress)) return damage;

    SectorKind soundKind = SectorKind::CodesMatch;
    if (*form == disc::SectorForm::Form2) {
        // A zero Form 2 EDC means none was written, which the format allows, so it counts as sound
        // rather than as a wrong EDC.
        if (ReadLe32(sector, CodeOffset::Form2Edc) == 0) {
            soundKind = SectorKind::Form2WithoutEdc;
        } else if (!disc::CheckSectorCodes(sector, disc::SectorForm::Form2).edc) {
            damage.Add(SectorKind::Form2EdcWrong);
        }
    } else if (ReadLe32(sector, CodeOffset::Form1Edc) == 0 && disc::AllZero(sector.subspan(CodeOffset::Form1Edc))) {
        soundKind = SectorKind::NoCodes;
    } else {
        const auto codes = disc::CheckSectorCodes(sector, disc::SectorForm::Form1);
        if (!codes.edc) damage.Add(SectorKind::Form1EdcWrong);
        if (!codes.parity) damage.Add(SectorKind::Form1ParityWrong);
    }
    // A sound kind is returned only when no damage was found, so a set never mixes sound and
    // damage kinds.
    return damage.Empty() ? KindSet(soundKind) : damage;
}

// Keeps only the three code-fault kinds and requires that subset to equal the whole set.
// {Form1EdcWrong, Form1ParityWrong} qualifies, while {Form1EdcWrong, SubheaderMismatch} does not.
// An empty or sound set gives an empty subset and so never qualifies.
bool CodesRegenerable(KindSet kinds, std::uint64_t position) {
    if (position < disc::SystemAreaSectors) return false;
    KindSet codesOnly;
    for (const SectorKind kind : {SectorKind::Form1EdcWrong, SectorKind::Form1ParityWrong, SectorKind::Form2EdcWrong})
        if (kinds.Has(kind)) codesOnly.Add(kind);
    return !codesOnly.Empty() && codesOnly == kinds;
}

} // namespace kitloom::health
