#pragma once
// What a drive or an accurate emulator would make of one raw sector of a PlayStation
// image: its sync, its address, its mode, its two subheader copies and its EDC/ECC.
//
// A sector is SOUND when it carries none of the damage kinds. A sound sector is exactly
// one of:
//   - codes match: Mode 2 at the right address with agreeing subheader copies, and its EDC
//     (and P and Q for Form 1) match its bytes;
//   - empty: all 2352 bytes zero, a sector never written (padding at the end of an image);
//   - no codes: a Form 1 sector whose EDC, P and Q (bytes 2072 to 2351) are all zero. Discs
//     are pressed so on purpose (PlayStation sectors 12 to 15) and copy protection checks
//     it, so it is left alone;
//   - Form 2 without EDC: a Form 2 sector whose EDC is zero, which Form 2 allows.
// A damaged sector carries one or more damage kinds and none of the above. A bad sync ends
// the checks; a wrong address or a mode other than 2 leaves its codes unchecked (they
// cannot be trusted to mean anything); the subheader copies are compared whenever the
// mode is 2.
#include <cstddef>
#include <cstdint>

#include "disc/edc_ecc.h"

namespace kitloom::health {

enum class SectorKind : std::uint8_t {
    // Sound.
    CodesMatch,
    Empty,
    NoCodes,
    Form2WithoutEdc,
    // Damage.
    BadSync,
    WrongAddress,       // minute, second or frame (BCD) not this sector's position
    WrongMode,          // the mode byte is not 2
    SubheaderMismatch,  // bytes 16-19 differ from bytes 20-23
    Form1EdcWrong,
    Form1ParityWrong,   // P or Q
    Form2EdcWrong,
    TruncatedTail,      // no sector: the image ends part-way through one
};
constexpr std::size_t SectorKindCount = 12;

// The kinds found in one sector.
class KindSet {
public:
    constexpr KindSet() = default;
    constexpr KindSet(SectorKind kind) { Add(kind); }
    constexpr void Add(SectorKind kind) { bits = static_cast<std::uint16_t>(bits | Bit(kind)); }
    constexpr bool Has(SectorKind kind) const { return (bits & Bit(kind)) != 0; }
    constexpr bool Empty() const { return bits == 0; }
    constexpr bool Damaged() const { return (bits & ~SoundBits) != 0; }
    // The kind a sector is counted under: its first in the order of SectorKind (a sound
    // sector has only one; a damaged one, its first fault).
    constexpr SectorKind First() const {
        for (unsigned kind = 0; kind < 16; ++kind)
            if ((bits & (1u << kind)) != 0) return static_cast<SectorKind>(kind);
        return SectorKind::CodesMatch;
    }
    constexpr bool operator==(const KindSet&) const = default;

private:
    static constexpr std::uint16_t Bit(SectorKind kind) { return static_cast<std::uint16_t>(1u << static_cast<unsigned>(kind)); }
    static constexpr std::uint16_t SoundBits = 0x000F;
    std::uint16_t bits = 0;
};

// A CD address: minute, second (0-59), frame (0-74).
struct Msf {
    std::uint32_t minute = 0;
    std::uint32_t second = 0;
    std::uint32_t frame = 0;
    bool operator==(const Msf&) const = default;
};
// The address a sector's header must carry: sector 0 lies two seconds into the disc.
// Past 99:59:74 there is no BCD address at all, so every header there is wrong.
Msf AddressOf(std::uint64_t sector);

// The kinds of the sector found at `position` (its index in the image).
KindSet ClassifySector(disc::ConstRawSector sector, std::uint64_t position);

// True for a damaged sector that fresh codes alone would make sound, the one kind of sector
// repair writes: only its codes are wrong (Form 1 EDC or P/Q, Form 2 EDC), its frame is right
// (sync, address, Mode 2, subheader copies that agree, so its form is certain), and it lies
// past the system area (sectors 0 to 15), whose sectors are pressed as they are on purpose.
// Never for a sound sector, so an empty sector, a Form 1 sector without codes and a Form 2
// sector whose EDC is zero are left alone; never for a truncated last sector.
bool CodesRegenerable(KindSet kinds, std::uint64_t position);

} // namespace kitloom::health
