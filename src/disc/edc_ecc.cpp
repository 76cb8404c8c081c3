#include "disc/edc_ecc.h"

#include <algorithm>
#include <cstring>

#include "disc/crc_table.h"

namespace kitloom::disc {
namespace {

// The EDC is a CRC with the reflected polynomial 0xD8018001, started at 0 and not inverted.
// It is taken sixteen bytes at a time: slice k holds the CRC of one byte followed by k zero
// bytes, so the sixteen lookups of a step are independent of each other.
constexpr std::size_t EdcSliceCount = 16;
using EdcSlices = std::array<std::array<std::uint32_t, 256>, EdcSliceCount>;

constexpr EdcSlices MakeEdcSlices() {
    EdcSlices slices{};
    slices[0] = ReflectedCrcTable(0xD8018001u);
    for (std::size_t k = 1; k < EdcSliceCount; ++k)
        for (std::uint32_t i = 0; i < 256; ++i)
            slices[k][i] = (slices[k - 1][i] >> 8) ^ slices[0][slices[k - 1][i] & 0xFF];
    return slices;
}
constexpr EdcSlices EdcLookup = MakeEdcSlices();

// GF(2^8) with the polynomial x^8 + x^4 + x^3 + x^2 + 1 and alpha = 2.
struct GaloisTables {
    std::array<std::uint8_t, 256> log{};
    std::array<std::uint8_t, 2 * 255> exp{};  // twice round, so a sum of two logs needs no reduction
    std::array<std::uint8_t, 256> overAlphaPlusOne{};  // x / (alpha + 1)
};
constexpr std::uint8_t TimesAlpha(std::uint8_t x) {
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1D : 0));
}
constexpr GaloisTables MakeGaloisTables() {
    GaloisTables tables;
    std::uint8_t power = 1;
    for (std::size_t n = 0; n < 255; ++n) {
        tables.exp[n] = tables.exp[n + 255] = power;
        tables.log[power] = static_cast<std::uint8_t>(n);
        power = TimesAlpha(power);
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
        const auto x = static_cast<std::uint8_t>(i);
        tables.overAlphaPlusOne[x ^ TimesAlpha(x)] = x;
    }
    return tables;
}
constexpr GaloisTables Galois = MakeGaloisTables();

// x times alpha^power, power 0 to 254.
std::uint8_t TimesAlphaPower(std::uint8_t x, std::size_t power) {
    return x == 0 ? 0 : Galois.exp[Galois.log[x] + power];
}

// Sixteen bytes worked on at once, each a GF(2^8) value of its own, in two 64-bit words:
// plain C++ that every compiler turns into wide registers where the machine has them.
struct Lanes {
    std::array<std::uint64_t, 2> words{};
    friend Lanes operator^(Lanes a, Lanes b) { return {{a.words[0] ^ b.words[0], a.words[1] ^ b.words[1]}}; }
    Lanes& operator^=(Lanes b) { return *this = *this ^ b; }
};
constexpr std::size_t LaneBytes = sizeof(Lanes);
static_assert(LaneBytes == 16);

Lanes LoadLanes(const std::uint8_t* at) {
    Lanes lanes;
    std::memcpy(lanes.words.data(), at, LaneBytes);
    return lanes;
}
void StoreLanes(std::uint8_t* at, Lanes lanes) { std::memcpy(at, lanes.words.data(), LaneBytes); }
// Each byte times alpha: shifted left within its byte, and 0x1D added where its top bit
// fell out (the mask of those bits times 0x1D stays within each byte).
Lanes TimesAlpha(Lanes x) {
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full, Ones = 0x0101010101010101ull;
    const auto times = [](std::uint64_t w) { return ((w & Low7) << 1) ^ (((w >> 7) & Ones) * 0x1D); };
    return {{times(x.words[0]), times(x.words[1])}};
}

// P and Q protect the 2236 bytes from the header on (header taken as zero), seen as 26 rows
// of 43 two-byte words. The two bytes of a word belong to two independent codes (planes).
// P: each byte column down all 26 rows is a code word; rows 24 and 25 are the P bytes.
// Q: diagonal d takes word k (0 to 42) from row (d + k) mod 26 and ends with the Q words
// d and 26 + d. In every code word the sum of the bytes and the sum weighted by alpha^i
// (i counted from the word's last byte, 0 up) are both zero: the two syndromes.
namespace Area {
constexpr std::size_t Offset = Sector::HeaderOffset;
constexpr std::size_t Rows = 26, RowBytes = 86, DataRows = 24;
constexpr std::size_t Diagonals = 26, DiagonalLength = 43;
constexpr std::size_t QBytes = 2 * Diagonals;
// Row r is copied to byte 2 * (25 - r) of a zeroed line, so that the word k of row r lands
// at word j = 25 - r + k: a diagonal then stays in one column j (wrapping to j mod 26), and
// Horner's rule down the lines sums it.
constexpr std::size_t MaxShift = 2 * (Rows - 1);
constexpr std::size_t RowLanes = (RowBytes + LaneBytes - 1) / LaneBytes;  // the row and zeros after it
constexpr std::size_t LineLanes = (MaxShift + RowLanes * LaneBytes + LaneBytes - 1) / LaneBytes;
constexpr std::size_t LineBytes = LineLanes * LaneBytes;
constexpr std::size_t ColumnCount = MaxShift / 2 + DiagonalLength;  // 68 values of j
constexpr std::size_t Shift(std::size_t row) { return MaxShift - 2 * row; }
} // namespace Area
static_assert(Area::Offset + Area::Rows * Area::RowBytes == CodeOffset::Form1Q);

struct ParityLines {
    alignas(LaneBytes) std::array<std::uint8_t, Area::Rows * Area::LineBytes> bytes;
    std::uint8_t* Line(std::size_t row) { return bytes.data() + row * Area::LineBytes; }
    std::uint8_t* Row(std::size_t row) { return Line(row) + Area::Shift(row); }
};

void FillLines(ConstRawSector sector, ParityLines& lines) {
    lines.bytes.fill(0);
    for (std::size_t row = 0; row < Area::Rows; ++row)
        std::memcpy(lines.Row(row), sector.data() + Area::Offset + row * Area::RowBytes, Area::RowBytes);
    // Mode 2 leaves the header out of its codes.
    std::fill_n(lines.Row(0), 4, std::uint8_t{0});
}

struct Syndromes {
    std::array<std::uint8_t, Area::LineBytes> plain{};
    std::array<std::uint8_t, Area::LineBytes> weighted{};
};

// Both syndromes of LaneCount lanes from each row start on, down the rows by Horner's
// rule: row r is weighted by alpha^(25 - r). A few lanes at a time, so that the sums stay
// in registers.
template <std::size_t LaneCount, std::size_t Width, typename RowStart>
void SumDownTheRows(RowStart rowStart, Syndromes& out) {
    static_assert(LaneCount % Width == 0);
    for (std::size_t first = 0; first < LaneCount; first += Width) {
        std::array<Lanes, Width> plain{}, weighted{};
        for (std::size_t row = 0; row < Area::Rows; ++row) {
            const std::uint8_t* bytes = rowStart(row) + LaneBytes * first;
            for (std::size_t lane = 0; lane < Width; ++lane) {
                const Lanes value = LoadLanes(bytes + LaneBytes * lane);
                plain[lane] ^= value;
                weighted[lane] = TimesAlpha(weighted[lane]) ^ value;
            }
        }
        for (std::size_t lane = 0; lane < Width; ++lane) {
            StoreLanes(out.plain.data() + LaneBytes * (first + lane), plain[lane]);
            StoreLanes(out.weighted.data() + LaneBytes * (first + lane), weighted[lane]);
        }
    }
}

// P's syndromes over the lines as they are, one byte column at a time down the rows.
void PSyndromes(ParityLines& lines, Syndromes& out) {
    SumDownTheRows<Area::RowLanes, Area::RowLanes>([&](std::size_t row) { return lines.Row(row); }, out);
}

// Where column j of the lines goes: its diagonal, (25 - j) mod 26, and the power of alpha
// that puts its weight right, (44 - j) mod 255.
struct QColumn {
    std::uint8_t diagonal;
    std::uint8_t power;
};
constexpr std::array<QColumn, Area::ColumnCount> MakeQColumns() {
    std::array<QColumn, Area::ColumnCount> columns{};
    for (std::size_t j = 0; j < Area::ColumnCount; ++j)
        columns[j] = {static_cast<std::uint8_t>((3 * Area::Diagonals - 1 - j) % Area::Diagonals),
                      static_cast<std::uint8_t>((255 + 44 - j) % 255)};
    return columns;
}
constexpr auto QColumns = MakeQColumns();

// Q's syndromes over the lines, leaving out the Q bytes themselves (the first QBytes of
// `out`). Row r comes weighted by alpha^(25 - r); the diagonal wants alpha^(44 - k), so
// column j is put right by alpha^(44 - j) before it is added to its diagonal.
void QSyndromesWithoutQ(ParityLines& lines, Syndromes& out) {
    Syndromes columns;
    SumDownTheRows<Area::LineLanes, Area::LineLanes / 2>([&](std::size_t row) { return lines.Line(row); }, columns);
    out.plain.fill(0);
    out.weighted.fill(0);
    for (std::size_t j = 0; j < Area::ColumnCount; ++j) {
        const auto [diagonal, power] = QColumns[j];
        for (std::size_t plane = 0; plane < 2; ++plane) {
            out.plain[2 * diagonal + plane] ^= columns.plain[2 * j + plane];
            out.weighted[2 * diagonal + plane] ^= TimesAlphaPower(columns.weighted[2 * j + plane], power);
        }
    }
}

bool ParityValid(ConstRawSector sector) {
    ParityLines lines;
    FillLines(sector, lines);
    Syndromes syndromes;
    PSyndromes(lines, syndromes);
    if (!AllZero(std::span(syndromes.plain).first(Area::RowBytes)) ||
        !AllZero(std::span(syndromes.weighted).first(Area::RowBytes)))
        return false;
    QSyndromesWithoutQ(lines, syndromes);
    for (std::size_t i = 0; i < Area::QBytes; ++i) {
        const std::uint8_t q0 = sector[CodeOffset::Form1Q + i], q1 = sector[CodeOffset::Form1Q + Area::QBytes + i];
        if ((syndromes.plain[i] ^ q0 ^ q1) != 0 || (syndromes.weighted[i] ^ TimesAlpha(q0) ^ q1) != 0) return false;
    }
    return true;
}

// The two parity bytes that end a code word whose other bytes give these syndromes: the
// first is weighted by alpha, the last by 1, and both sums must come to zero.
void SolveParity(std::uint8_t plain, std::uint8_t weighted, std::uint8_t& first, std::uint8_t& last) {
    first = Galois.overAlphaPlusOne[plain ^ weighted];
    last = static_cast<std::uint8_t>(plain ^ first);
}

void WriteParity(RawSector sector) {
    ParityLines lines;
    FillLines(sector, lines);
    for (std::size_t row = Area::DataRows; row < Area::Rows; ++row) std::fill_n(lines.Row(row), Area::RowBytes, std::uint8_t{0});
    Syndromes syndromes;
    PSyndromes(lines, syndromes);
    std::uint8_t* p0 = lines.Row(Area::DataRows);
    std::uint8_t* p1 = lines.Row(Area::DataRows + 1);
    for (std::size_t i = 0; i < Area::RowBytes; ++i) SolveParity(syndromes.plain[i], syndromes.weighted[i], p0[i], p1[i]);
    std::copy_n(p0, Area::RowBytes, sector.begin() + CodeOffset::Form1P);
    std::copy_n(p1, Area::RowBytes, sector.begin() + CodeOffset::Form1P + Area::RowBytes);
    // Q covers the P bytes just written.
    QSyndromesWithoutQ(lines, syndromes);
    for (std::size_t i = 0; i < Area::QBytes; ++i)
        SolveParity(syndromes.plain[i], syndromes.weighted[i], sector[CodeOffset::Form1Q + i],
                    sector[CodeOffset::Form1Q + Area::QBytes + i]);
}

std::uint32_t Form1Edc(ConstRawSector sector) {
    return ComputeEdc(sector.subspan(Sector::SubheaderOffset, CodeOffset::Form1Edc - Sector::SubheaderOffset));
}
std::uint32_t Form2Edc(ConstRawSector sector) {
    return ComputeEdc(sector.subspan(Sector::SubheaderOffset, CodeOffset::Form2Edc - Sector::SubheaderOffset));
}

} // namespace

bool AllZero(std::span<const std::uint8_t> bytes) {
    // Word by word: most sectors of a padded image are zero, and this is their whole check.
    std::size_t at = 0;
    std::uint64_t seen = 0;
    for (; at + sizeof seen <= bytes.size(); at += sizeof seen) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        seen |= word;
    }
    for (; at < bytes.size(); ++at) seen |= bytes[at];
    return seen == 0;
}


std::uint32_t ComputeEdc(std::span<const std::uint8_t> bytes, std::uint32_t edc) {
    const auto& s = EdcLookup;
    std::size_t at = 0;
    for (; bytes.size() - at >= 16; at += 16) {
        const std::uint32_t a = edc ^ ReadLe32(bytes, at);
        const std::uint32_t b = ReadLe32(bytes, at + 4);
        const std::uint32_t c = ReadLe32(bytes, at + 8);
        const std::uint32_t d = ReadLe32(bytes, at + 12);
        edc = s[15][a & 0xFF] ^ s[14][(a >> 8) & 0xFF] ^ s[13][(a >> 16) & 0xFF] ^ s[12][a >> 24] ^
              s[11][b & 0xFF] ^ s[10][(b >> 8) & 0xFF] ^ s[9][(b >> 16) & 0xFF] ^ s[8][b >> 24] ^
              s[7][c & 0xFF] ^ s[6][(c >> 8) & 0xFF] ^ s[5][(c >> 16) & 0xFF] ^ s[4][c >> 24] ^
              s[3][d & 0xFF] ^ s[2][(d >> 8) & 0xFF] ^ s[1][(d >> 16) & 0xFF] ^ s[0][d >> 24];
    }
    for (; at < bytes.size(); ++at) edc = (edc >> 8) ^ s[0][(edc ^ bytes[at]) & 0xFF];
    return edc;
}

std::optional<SectorForm> Mode2FormOf(ConstRawSector sector) {
    if (sector[Sector::ModeOffset] != 2) return std::nullopt;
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
    WriteParity(sector);
    return true;
}

SectorCodeCheck CheckSectorCodes(ConstRawSector sector, SectorForm form) {
    if (form == SectorForm::Form2) return {ReadLe32(sector, CodeOffset::Form2Edc) == Form2Edc(sector), true};
    return {ReadLe32(sector, CodeOffset::Form1Edc) == Form1Edc(sector), ParityValid(sector)};
}

bool SectorErrorCodesValid(ConstRawSector sector) {
    const auto form = Mode2FormOf(sector);
    if (!form) return false;
    const SectorCodeCheck check = CheckSectorCodes(sector, *form);
    return check.edc && check.parity;
}

} // namespace kitloom::disc
