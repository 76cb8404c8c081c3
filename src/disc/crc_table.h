#pragma once
// The lookup table of a CRC processed least significant bit first, for the reflected
// form of its generator polynomial. The sectors' EDC and the journal's checksum both
// use one.
#include <array>
#include <cstdint>

namespace kitloom::disc {

using CrcTable = std::array<std::uint32_t, 256>;

constexpr CrcTable ReflectedCrcTable(std::uint32_t polynomial) {
    CrcTable table{};
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? polynomial : 0u);
        table[i] = crc;
    }
    return table;
}

// One step of such a CRC over one byte.
constexpr std::uint32_t CrcStep(const CrcTable& table, std::uint32_t crc, std::uint8_t byte) {
    return (crc >> 8) ^ table[(crc ^ byte) & 0xFF];
}

} // namespace kitloom::disc
