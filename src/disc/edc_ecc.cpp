#include "disc/edc_ecc.h"

#include <algorithm>
#include <array>

#include "disc/crc_table.h"

namespace kitloom::disc {
namespace {

constexpr CrcTable EdcTable = ReflectedCrcTable(0xD8018001u);

// GF(2^8) with the polynomial x^8 + x^4 + x^3 + x^2 + 1: forward[i] is i times alpha,
// backward undoes the multiplication by (alpha + 1).
struct EccTables {
    std::array<std::uint8_t, 256> forward{};
    std::array<std::uint8_t, 256> backward{};
};
constexpr EccTables MakeEccTables() {
    EccTables tables;
    for (std::uint32_t i = 0; i < 256; ++i) {
        const std::uint32_t j = (i << 1) ^ ((i & 0x80) ? 0x11D : 0);
        tables.forward[i] = static_cast<std::uint8_t>(j);
        tables.backward[i ^ j] = static_cast<std::uint8_t>(i);
    }
    return tables;
}
constexpr EccTables Ecc = MakeEccTables();

// One parity set: the 2340 bytes from the header on are read as 1170 words of two bytes,
// arranged in vectors of minorCount words; each vector gets two parity bytes.
struct ParityCode {
    std::size_t majorCount;  // vectors: one per column or diagonal and byte plane
    std::size_t minorCount;  // words per vector
    std::size_t majorMult;   // bytes from one pair of vectors to the next
    std::size_t minorInc;    // bytes from one word of a vector to the next
};
// P runs down 43 columns of 24 words, Q along 26 diagonals of 43 words.
constexpr ParityCode PCode{86, 24, 2, 86};
constexpr ParityCode QCode{52, 43, 86, 88};

void ComputeParity(const std::uint8_t* src, const ParityCode& code, std::uint8_t* dest) {
    const std::size_t size = code.majorCount * code.minorCount;
    for (std::size_t major = 0; major < code.majorCount; ++major) {
        std::size_t index = (major >> 1) * code.majorMult + (major & 1);
        std::uint8_t eccA = 0;
        std::uint8_t eccB = 0;
        for (std::size_t minor = 0; minor < code.minorCount; ++minor) {
            const std::uint8_t value = src[index];
            index += code.minorInc;
            if (index >= size) index -= size;
            eccA ^= value;
            eccB ^= value;
            eccA = Ecc.forward[eccA];
        }
        eccA = Ecc.backward[Ecc.forward[eccA] ^ eccB];
        dest[major] = eccA;
        dest[major + code.majorCount] = static_cast<std::uint8_t>(eccA ^ eccB);
    }
}

// P and Q of a Form 1 sector into `out` (PSize + QSize bytes). Mode 2 computes them with
// the header taken as zero, so a copy is made rather than touching the sector's header.
void ComputeForm1Parity(ConstRawSector sector, std::array<std::uint8_t, CodeOffset::PSize + CodeOffset::QSize>& out) {
    std::array<std::uint8_t, Sector::RawSize> work;
    std::copy(sector.begin(), sector.end(), work.begin());
    std::fill_n(work.begin() + Sector::HeaderOffset, Sector::HeaderSize, std::uint8_t{0});
    ComputeParity(work.data() + Sector::HeaderOffset, PCode, work.data() + CodeOffset::Form1P);
    ComputeParity(work.data() + Sector::HeaderOffset, QCode, work.data() + CodeOffset::Form1Q);
    std::copy_n(work.begin() + CodeOffset::Form1P, out.size(), out.begin());
}

std::uint32_t Form1Edc(ConstRawSector sector) {
    return ComputeEdc(sector.subspan(Sector::SubheaderOffset, CodeOffset::Form1Edc - Sector::SubheaderOffset));
}
std::uint32_t Form2Edc(ConstRawSector sector) {
    return ComputeEdc(sector.subspan(Sector::SubheaderOffset, CodeOffset::Form2Edc - Sector::SubheaderOffset));
}

} // namespace

std::uint32_t ComputeEdc(std::span<const std::uint8_t> bytes, std::uint32_t edc) {
    for (const std::uint8_t byte : bytes) edc = CrcStep(EdcTable, edc, byte);
    return edc;
}

std::optional<SectorForm> Mode2FormOf(ConstRawSector sector) {
    if (sector[Sector::ModeOffset] != Sector::Mode2) return std::nullopt;
    return (sector[Sector::SubmodeOffset] & Sector::SubmodeForm2) ? SectorForm::Form2 : SectorForm::Form1;
}

bool RegenerateSectorCodes(RawSector sector) {
    const auto form = Mode2FormOf(sector);
    if (!form) return false;
    if (*form == SectorForm::Form2) {
        WriteLe32(sector, CodeOffset::Form2Edc, Form2Edc(sector));
        return true;
    }
    WriteLe32(sector, CodeOffset::Form1Edc, Form1Edc(sector));
    std::array<std::uint8_t, CodeOffset::PSize + CodeOffset::QSize> parity;
    ComputeForm1Parity(sector, parity);
    std::copy(parity.begin(), parity.end(), sector.begin() + CodeOffset::Form1P);
    return true;
}

bool SectorErrorCodesValid(ConstRawSector sector) {
    const auto form = Mode2FormOf(sector);
    if (!form) return false;
    if (*form == SectorForm::Form2) return ReadLe32(sector, CodeOffset::Form2Edc) == Form2Edc(sector);
    if (ReadLe32(sector, CodeOffset::Form1Edc) != Form1Edc(sector)) return false;
    std::array<std::uint8_t, CodeOffset::PSize + CodeOffset::QSize> parity;
    ComputeForm1Parity(sector, parity);
    return std::equal(parity.begin(), parity.end(), sector.begin() + CodeOffset::Form1P);
}

} // namespace kitloom::disc
