#pragma once
// Little- and big-endian numbers in byte buffers, the one place they are read and
// written. Every offset is checked by the caller before the call.
#include <cstddef>
#include <cstdint>
#include <span>

namespace kitloom {

using ByteSpan = std::span<const std::uint8_t>;
using MutableByteSpan = std::span<std::uint8_t>;

constexpr std::uint16_t ReadLe16(ByteSpan b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
constexpr std::uint16_t ReadBe16(ByteSpan b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
constexpr std::uint32_t ReadLe32(ByteSpan b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
           (std::uint32_t{b[at + 3]} << 24);
}
constexpr std::uint32_t ReadBe32(ByteSpan b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           std::uint32_t{b[at + 3]};
}
constexpr std::uint64_t ReadLe64(ByteSpan b, std::size_t at) {
    return ReadLe32(b, at) | (std::uint64_t{ReadLe32(b, at + 4)} << 32);
}

constexpr void WriteLe16(MutableByteSpan b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
constexpr void WriteBe16(MutableByteSpan b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
constexpr void WriteLe32(MutableByteSpan b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
constexpr void WriteBe32(MutableByteSpan b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
constexpr void WriteLe64(MutableByteSpan b, std::size_t at, std::uint64_t v) {
    WriteLe32(b, at, static_cast<std::uint32_t>(v));
    WriteLe32(b, at + 4, static_cast<std::uint32_t>(v >> 32));
}

} // namespace kitloom
