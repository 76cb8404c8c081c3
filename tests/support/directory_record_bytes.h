#pragma once
// Directory records for tests and fuzz seeds that assemble directories by hand, well
// formed or not: the image builder's true record, with the malformations a test asks for.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kitloom::testing {

struct RecordFields {
    std::string identifier;          // bytes as stored (e.g. "TEX_00.BIN;1", "\x00", "\x01")
    std::uint32_t extent = 0;
    std::uint32_t size = 0;
    std::uint8_t flags = 0;
    bool xaSystemUse = false;                    // the 14-byte XA area after the identifier
    std::optional<std::uint8_t> lengthOverride;  // byte 0 of the record, when not the true length
    std::uint8_t extendedAttributeLength = 0;
};

// The record's bytes: padded to an even length, then the XA area if asked for.
std::vector<std::uint8_t> EncodeDirectoryRecord(const RecordFields& fields);

} // namespace kitloom::testing
