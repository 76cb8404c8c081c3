#include "support/directory_record_bytes.h"

#include <algorithm>
#include <array>

#include "disc/directory_record.h"
#include "platform/byte_order.h"

namespace kitloom::testing {
namespace {

namespace RecordOffset = disc::RecordOffset;

// The XA area: owner ids, attributes (big-endian), "XA", file number, five reserved bytes.
constexpr std::size_t XaAttributesAt = 4, XaSignatureAt = 6, XaSize = 14;
constexpr std::uint16_t XaReadAndExecuteForAll = 0x0555, XaMode2Form1 = 0x0800, XaDirectory = 0x8000;
// 1999-04-01 12:00:00, GMT+9: any plausible date will do.
constexpr std::array<std::uint8_t, 7> RecordingTime = {99, 4, 1, 12, 0, 0, 36};

} // namespace

std::vector<std::uint8_t> EncodeDirectoryRecord(const RecordFields& fields) {
    std::size_t length = RecordOffset::Identifier + fields.identifier.size();
    if (length % 2) ++length;
    if (fields.xaSystemUse) length += XaSize;
    std::vector<std::uint8_t> bytes(length, 0);
    bytes[RecordOffset::Length] = fields.lengthOverride.value_or(static_cast<std::uint8_t>(length));
    bytes[RecordOffset::ExtendedAttributeLength] = fields.extendedAttributeLength;
    disc::DirectoryRecordBody body;
    body.extentLocationLE = body.extentLocationBE = fields.extent;
    body.SetDataLength(fields.size);
    body.recordingTime = RecordingTime;
    body.fileFlags = fields.flags;
    body.volumeSequenceNumberLE = body.volumeSequenceNumberBE = 1;
    const auto bodyBytes = body.Serialise();
    std::copy(bodyBytes.begin(), bodyBytes.end(), bytes.begin() + RecordOffset::Body);
    bytes[RecordOffset::IdentifierLength] = static_cast<std::uint8_t>(fields.identifier.size());
    std::copy(fields.identifier.begin(), fields.identifier.end(), bytes.begin() + RecordOffset::Identifier);
    if (fields.xaSystemUse) {
        const std::size_t at = length - XaSize;
        const bool directory = (fields.flags & disc::FileFlag::Directory) != 0;
        WriteBe16(bytes, at + XaAttributesAt,
                  static_cast<std::uint16_t>((directory ? XaDirectory : 0) | XaMode2Form1 | XaReadAndExecuteForAll));
        bytes[at + XaSignatureAt] = 'X';
        bytes[at + XaSignatureAt + 1] = 'A';
    }
    return bytes;
}

} // namespace kitloom::testing
