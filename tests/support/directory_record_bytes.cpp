#include "support/directory_record_bytes.h"

#include "disc/directory_record.h"
#include "sample/image_builder.h"

namespace kitloom::testing {

std::vector<std::uint8_t> EncodeDirectoryRecord(const RecordFields& fields) {
    std::vector<std::uint8_t> bytes = sample::EncodeDirectoryRecord(
        {fields.identifier, fields.extent, fields.size, fields.flags, fields.xaSystemUse});
    if (fields.lengthOverride) bytes[disc::RecordOffset::Length] = *fields.lengthOverride;
    bytes[disc::RecordOffset::ExtendedAttributeLength] = fields.extendedAttributeLength;
    return bytes;
}

} // namespace kitloom::testing
