#include "disc/directory_record.h"

#include <algorithm>

#include "platform/byte_order.h"

namespace kitloom::disc {

DirectoryRecordBody DirectoryRecordBody::Parse(std::span<const std::uint8_t, BodyOffset::Size> bytes) {
    DirectoryRecordBody body;
    body.extentLocationLE = ReadLe32(bytes, BodyOffset::ExtentLocationLE);
    body.extentLocationBE = ReadBe32(bytes, BodyOffset::ExtentLocationBE);
    body.dataLengthLE = ReadLe32(bytes, BodyOffset::DataLengthLE);
    body.dataLengthBE = ReadBe32(bytes, BodyOffset::DataLengthBE);
    std::copy_n(bytes.begin() + BodyOffset::RecordingTime, body.recordingTime.size(), body.recordingTime.begin());
    body.fileFlags = bytes[BodyOffset::FileFlags];
    body.fileUnitSize = bytes[BodyOffset::FileUnitSize];
    body.interleaveGapSize = bytes[BodyOffset::InterleaveGapSize];
    body.volumeSequenceNumberLE = ReadLe16(bytes, BodyOffset::VolumeSequenceNumberLE);
    body.volumeSequenceNumberBE = ReadBe16(bytes, BodyOffset::VolumeSequenceNumberBE);
    return body;
}

std::array<std::uint8_t, BodyOffset::Size> DirectoryRecordBody::Serialise() const {
    std::array<std::uint8_t, BodyOffset::Size> bytes{};
    WriteLe32(bytes, BodyOffset::ExtentLocationLE, extentLocationLE);
    WriteBe32(bytes, BodyOffset::ExtentLocationBE, extentLocationBE);
    WriteLe32(bytes, BodyOffset::DataLengthLE, dataLengthLE);
    WriteBe32(bytes, BodyOffset::DataLengthBE, dataLengthBE);
    std::copy(recordingTime.begin(), recordingTime.end(), bytes.begin() + BodyOffset::RecordingTime);
    bytes[BodyOffset::FileFlags] = fileFlags;
    bytes[BodyOffset::FileUnitSize] = fileUnitSize;
    bytes[BodyOffset::InterleaveGapSize] = interleaveGapSize;
    WriteLe16(bytes, BodyOffset::VolumeSequenceNumberLE, volumeSequenceNumberLE);
    WriteBe16(bytes, BodyOffset::VolumeSequenceNumberBE, volumeSequenceNumberBE);
    return bytes;
}

void DirectoryRecordBody::SetDataLength(std::uint32_t size) {
    dataLengthLE = size;
    dataLengthBE = size;
}

} // namespace kitloom::disc
