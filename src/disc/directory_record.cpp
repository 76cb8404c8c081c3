#include "disc/directory_record.h"

#include "disc/raw_image.h"

namespace kitloom::disc {

DirectoryRecordBody DirectoryRecordBody::Parse(std::span<const std::uint8_t, BodyOffset::Size> bytes) {
    DirectoryRecordBody body;
    body.extentLocationLE = ReadLe32(bytes, BodyOffset::ExtentLocationLE);
    body.extentLocationBE = ReadLe32(bytes, BodyOffset::ExtentLocationBE);
    body.dataLengthLE = ReadLe32(bytes, BodyOffset::DataLengthLE);
    body.dataLengthBE = ReadLe32(bytes, BodyOffset::DataLengthBE);
    for (std::size_t i = 0; i < body.recordingTime.size(); ++i) body.recordingTime[i] = bytes[BodyOffset::RecordingTime + i];
    body.fileFlags = bytes[BodyOffset::FileFlags];
    body.fileUnitSize = bytes[BodyOffset::FileUnitSize];
    body.interleaveGapSize = bytes[BodyOffset::InterleaveGapSize];
    body.volumeSequenceNumberLE = ReadLe16(bytes, BodyOffset::VolumeSequenceNumberLE);
    body.volumeSequenceNumberBE = ReadLe16(bytes, BodyOffset::VolumeSequenceNumberBE);
    return body;
}

std::array<std::uint8_t, BodyOffset::Size> DirectoryRecordBody::Serialise() const {
    std::array<std::uint8_t, BodyOffset::Size> bytes{};
    WriteLe32(bytes, BodyOffset::ExtentLocationLE, extentLocationLE);
    WriteLe32(bytes, BodyOffset::ExtentLocationBE, extentLocationBE);
    WriteLe32(bytes, BodyOffset::DataLengthLE, dataLengthLE);
    WriteLe32(bytes, BodyOffset::DataLengthBE, dataLengthBE);
    for (std::size_t i = 0; i < recordingTime.size(); ++i) bytes[BodyOffset::RecordingTime + i] = recordingTime[i];
    bytes[BodyOffset::FileFlags] = fileFlags;
    bytes[BodyOffset::FileUnitSize] = fileUnitSize;
    bytes[BodyOffset::InterleaveGapSize] = interleaveGapSize;
    WriteLe16(bytes, BodyOffset::VolumeSequenceNumberLE, volumeSequenceNumberLE);
    WriteLe16(bytes, BodyOffset::VolumeSequenceNumberBE, volumeSequenceNumberBE);
    return bytes;
}

} // namespace kitloom::disc
