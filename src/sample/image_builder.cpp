#include "sample/image_builder.h"

#include <algorithm>
#include <array>
#include <deque>
#include <span>
#include <utility>

#include "disc/directory_record.h"
#include "disc/edc_ecc.h"
#include "platform/byte_order.h"
#include "platform/file.h"

namespace kitloom::sample {
namespace {

namespace RecordOffset = disc::RecordOffset;
namespace Sector = disc::Sector;

// Sectors 0-15 are the system area, 16 the volume descriptor, 17 the terminator, 18 and
// 19 the path tables; the root directory follows at 22.
constexpr std::uint32_t TerminatorSector = disc::PrimaryVolumeDescriptorSector + 1;
constexpr std::uint32_t LittleEndianPathTableSector = 18, BigEndianPathTableSector = 19;

constexpr std::uint8_t PrimaryVolumeDescriptorType = 1, TerminatorType = 0xFF, DescriptorVersion = 1;
constexpr std::string_view StandardId = "CD001";

namespace PathRecordOffset {
constexpr std::size_t IdentifierLength = 0, Extent = 2, ParentNumber = 6, Identifier = 8;
} // namespace PathRecordOffset

// The XA area after a record's identifier: owner ids, attributes (big-endian), "XA", file
// number, five reserved bytes.
namespace XaOffset {
constexpr std::size_t Attributes = 4, Signature = 6;
constexpr std::size_t Size = 14;
} // namespace XaOffset
namespace XaAttribute {
constexpr std::uint16_t ReadAndExecuteForAll = 0x0555, Mode2Form1 = 0x0800, Directory = 0x8000;
} // namespace XaAttribute

namespace HeaderByte {  // within the sector's header
constexpr std::size_t Minute = 0, Second = 1, Frame = 2;
} // namespace HeaderByte
namespace SubheaderOffset {  // within each of the two copies
constexpr std::size_t Submode = 2;
constexpr std::size_t CopySize = 4;
} // namespace SubheaderOffset
constexpr std::uint8_t SubmodeData = 0x08, SubmodeEndOfRecord = 0x01, SubmodeEndOfFile = 0x80;

// Sector 0 of the data track is two seconds into the disc.
constexpr std::uint32_t LeadInFrames = 150;
constexpr std::uint32_t FramesPerSecond = 75, SecondsPerMinute = 60;
// 1999-04-01 12:00:00, GMT+9: any plausible date will do.
constexpr std::array<std::uint8_t, 7> RecordingTime = {99, 4, 1, 12, 0, 0, 36};

std::uint8_t Bcd(std::uint32_t value) { return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10)); }

std::size_t RecordLength(std::size_t identifierLength, bool xa) {
    std::size_t length = RecordOffset::Identifier + identifierLength;
    if (length % 2) ++length;  // pad to an even length
    return length + (xa ? XaOffset::Size : 0);
}

// A number stored once per byte order, little-endian first.
void PutBoth32(MutableByteSpan b, std::size_t at, std::uint32_t v) {
    WriteLe32(b, at, v);
    WriteBe32(b, at + 4, v);
}
void PutBoth16(MutableByteSpan b, std::size_t at, std::uint16_t v) {
    WriteLe16(b, at, v);
    WriteBe16(b, at + 2, v);
}
// Text padded with spaces to its field's width.
void PutText(MutableByteSpan b, std::size_t at, std::size_t width, std::string_view text) {
    for (std::size_t i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
}

MutableByteSpan UserData(std::vector<std::uint8_t>& image, std::uint32_t sector) {
    return MutableByteSpan(image).subspan(disc::BlockOffset(sector), Sector::UserDataSize);
}

// Where each record of a directory goes. Records never straddle a block: one that would is
// moved to the next block.
struct RecordSlot {
    std::size_t block = 0;
    std::size_t at = 0;
};
std::vector<RecordSlot> PackRecords(const std::vector<std::size_t>& lengths) {
    std::vector<RecordSlot> slots;
    RecordSlot next;
    for (const std::size_t length : lengths) {
        if (next.at + length > Sector::UserDataSize) next = {next.block + 1, 0};
        slots.push_back(next);
        next.at += length;
    }
    return slots;
}


} // namespace

std::vector<std::uint8_t> EncodeDirectoryRecord(const DirectoryRecordFields& fields) {
    const std::size_t length = RecordLength(fields.identifier.size(), fields.xaSystemUse);
    std::vector<std::uint8_t> bytes(length, 0);
    bytes[RecordOffset::Length] = static_cast<std::uint8_t>(length);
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
        const std::size_t at = length - XaOffset::Size;
        const bool directory = (fields.flags & disc::FileFlag::Directory) != 0;
        WriteBe16(bytes, at + XaOffset::Attributes,
                  (directory ? XaAttribute::Directory : 0) | XaAttribute::Mode2Form1 | XaAttribute::ReadAndExecuteForAll);
        bytes[at + XaOffset::Signature] = 'X';
        bytes[at + XaOffset::Signature + 1] = 'A';
    }
    return bytes;
}

void WriteSectorFrame(disc::RawSector sector, std::uint32_t sectorIndex, bool form2) {
    std::copy_n(disc::ImageSignature.begin(), Sector::SyncSize, sector.begin());
    const std::uint32_t frames = sectorIndex + LeadInFrames;
    sector[Sector::HeaderOffset + HeaderByte::Minute] = Bcd(frames / (SecondsPerMinute * FramesPerSecond));
    sector[Sector::HeaderOffset + HeaderByte::Second] = Bcd((frames / FramesPerSecond) % SecondsPerMinute);
    sector[Sector::HeaderOffset + HeaderByte::Frame] = Bcd(frames % FramesPerSecond);
    sector[Sector::ModeOffset] = Sector::Mode2;
    const std::uint8_t submode = form2 ? static_cast<std::uint8_t>(Sector::SubmodeForm2 | SubmodeData) : SubmodeData;
    for (std::size_t copy = 0; copy < 2; ++copy) {
        const std::size_t at = Sector::SubheaderOffset + copy * SubheaderOffset::CopySize;
        std::fill_n(sector.begin() + static_cast<std::ptrdiff_t>(at), SubheaderOffset::CopySize, std::uint8_t{0});
        sector[at + SubheaderOffset::Submode] = submode;
    }
}

RawImageBuilder::RawImageBuilder(VolumeOptions volume) : volume(std::move(volume)) {}

std::size_t RawImageBuilder::NodeFor(std::string_view path, bool createDirectories) {
    std::string key(path);
    if (!key.empty() && key.front() == '\\') key.erase(0, 1);
    if (const auto found = byPath.find(key); found != byPath.end()) return found->second;
    const std::size_t slash = key.rfind('\\');
    const std::string parentKey = slash == std::string::npos ? std::string() : key.substr(0, slash);
    std::size_t parent = 0;
    if (const auto found = byPath.find(parentKey); found != byPath.end()) {
        parent = found->second;
    } else {
        parent = NodeFor("\\" + parentKey, true);
    }
    Node node;
    node.name = slash == std::string::npos ? key : key.substr(slash + 1);
    node.directory = createDirectories;
    node.parent = parent;
    nodes.push_back(std::move(node));
    const std::size_t index = nodes.size() - 1;
    nodes[parent].children.push_back(index);
    byPath[key] = index;
    return index;
}

void RawImageBuilder::AddDirectory(std::string_view path, DirectoryOptions options) {
    const std::size_t index = NodeFor(path, true);
    nodes[index].directory = true;
    nodes[index].directoryOptions = options;
}

void RawImageBuilder::AddFile(std::string_view path, std::vector<std::uint8_t> bytes, FileOptions options) {
    const std::size_t index = NodeFor(path, false);
    nodes[index].directory = false;
    nodes[index].bytes = std::move(bytes);
    nodes[index].fileOptions = options;
}

std::string RawImageBuilder::IdentifierOf(const Node& node) const {
    if (node.directory || !node.fileOptions.versionSuffix) return node.name;
    return node.name + ";1";
}

bool RawImageBuilder::XaOf(const Node& node) const {
    return node.directory ? node.directoryOptions.xaSystemUse : node.fileOptions.xaSystemUse;
}

// A directory's records: itself, its parent, then its children in the order they were added.
std::vector<std::size_t> RawImageBuilder::RecordLengths(std::size_t directory) const {
    const bool xa = XaOf(nodes[directory]);
    std::vector<std::size_t> lengths{RecordLength(1, xa), RecordLength(1, xa)};
    for (const std::size_t child : nodes[directory].children)
        lengths.push_back(RecordLength(IdentifierOf(nodes[child]).size(), XaOf(nodes[child])));
    return lengths;
}

RawImageBuilder::Layout RawImageBuilder::PlaceEverything() {
    Layout layout;
    // Directories in breadth-first order: the path table wants them so, and the root comes first.
    layout.directoryNumber.assign(nodes.size(), 0);
    for (std::deque<std::size_t> queue{0}; !queue.empty(); queue.pop_front()) {
        layout.directories.push_back(queue.front());
        layout.directoryNumber[queue.front()] = static_cast<std::uint16_t>(layout.directories.size());
        for (const std::size_t child : nodes[queue.front()].children)
            if (nodes[child].directory) queue.push_back(child);
    }
    std::uint32_t next = disc::RootDirectorySector;
    for (const std::size_t index : layout.directories) {
        const std::uint32_t blocks = static_cast<std::uint32_t>(PackRecords(RecordLengths(index)).back().block + 1);
        nodes[index].placement.extent = next;
        nodes[index].placement.size = blocks * static_cast<std::uint32_t>(Sector::UserDataSize);
        next += blocks;
    }
    // One empty sector after the directories: a directory's walk reads on into the next sector
    // while that sector begins with a record, and file data must not look like one.
    ++next;
    for (const std::size_t directory : layout.directories)
        for (const std::size_t child : nodes[directory].children)
            if (!nodes[child].directory) layout.files.push_back(child);
    for (const std::size_t index : layout.files) {
        nodes[index].placement.extent = next;
        nodes[index].placement.size = static_cast<std::uint32_t>(nodes[index].bytes.size());
        next += static_cast<std::uint32_t>(disc::BlocksFor(nodes[index].bytes.size()));
    }
    usedSectors = next;
    layout.form2.assign(usedSectors, false);
    layout.lastOfFile.assign(usedSectors, false);
    return layout;
}

std::vector<std::uint8_t> RawImageBuilder::RecordFor(const Node& directory, std::size_t recordNumber) const {
    constexpr std::size_t Self = 0, Parent = 1, FirstChild = 2;
    if (recordNumber == Self || recordNumber == Parent) {
        const Node& target = recordNumber == Self ? directory : nodes[directory.parent];
        const char identifier = recordNumber == Self ? '\0' : '\1';
        return EncodeDirectoryRecord({std::string(1, identifier), target.placement.extent, target.placement.size,
                             disc::FileFlag::Directory, XaOf(directory)});
    }
    const Node& child = nodes[directory.children[recordNumber - FirstChild]];
    DirectoryRecordFields fields;
    fields.identifier = IdentifierOf(child);
    fields.extent = child.placement.extent;
    fields.size = child.placement.size;
    fields.flags = child.directory ? child.directoryOptions.flags : child.fileOptions.flags;
    fields.xaSystemUse = XaOf(child);
    return EncodeDirectoryRecord(fields);
}

void RawImageBuilder::WriteDirectory(std::vector<std::uint8_t>& image, std::size_t index, Layout& layout) {
    constexpr std::size_t FirstChild = 2;
    const Node& dir = nodes[index];
    const std::vector<RecordSlot> slots = PackRecords(RecordLengths(index));
    for (std::size_t n = 0; n < slots.size(); ++n) {
        const auto bytes = RecordFor(dir, n);
        const std::uint32_t sector = dir.placement.extent + static_cast<std::uint32_t>(slots[n].block);
        std::copy(bytes.begin(), bytes.end(), UserData(image, sector).begin() + static_cast<std::ptrdiff_t>(slots[n].at));
        if (n >= FirstChild) {
            nodes[dir.children[n - FirstChild]].placement.recordOffset =
                static_cast<std::uint32_t>(disc::BlockOffset(sector) + slots[n].at + RecordOffset::Body);
        }
    }
    layout.lastOfFile[dir.placement.extent + dir.placement.size / Sector::UserDataSize - 1] = true;
}

void RawImageBuilder::WriteFile(std::vector<std::uint8_t>& image, const Node& file, Layout& layout) const {
    const auto blocks = static_cast<std::uint32_t>(disc::BlocksFor(file.bytes.size()));
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const std::size_t from = std::size_t{b} * Sector::UserDataSize;
        const std::size_t count = std::min(Sector::UserDataSize, file.bytes.size() - from);
        std::copy_n(file.bytes.begin() + static_cast<std::ptrdiff_t>(from), count,
                    UserData(image, file.placement.extent + b).begin());
        layout.form2[file.placement.extent + b] = file.fileOptions.form2;
    }
    if (blocks) layout.lastOfFile[file.placement.extent + blocks - 1] = true;
}

// Both path tables, one per byte order; their size in bytes.
std::size_t RawImageBuilder::WritePathTables(std::vector<std::uint8_t>& image, const Layout& layout) const {
    std::vector<std::uint8_t> little, big;
    for (const std::size_t index : layout.directories) {
        const Node& dir = nodes[index];
        const std::string id = index == 0 ? std::string(1, '\0') : dir.name;
        const std::uint16_t parentNumber = layout.directoryNumber[index == 0 ? 0 : dir.parent];
        const std::size_t length = PathRecordOffset::Identifier + id.size() + (id.size() % 2);
        std::vector<std::uint8_t> le(length, 0), be(length, 0);
        le[PathRecordOffset::IdentifierLength] = be[PathRecordOffset::IdentifierLength] = static_cast<std::uint8_t>(id.size());
        WriteLe32(le, PathRecordOffset::Extent, dir.placement.extent);
        WriteBe32(be, PathRecordOffset::Extent, dir.placement.extent);
        WriteLe16(le, PathRecordOffset::ParentNumber, parentNumber);
        WriteBe16(be, PathRecordOffset::ParentNumber, parentNumber);
        std::copy(id.begin(), id.end(), le.begin() + PathRecordOffset::Identifier);
        std::copy(id.begin(), id.end(), be.begin() + PathRecordOffset::Identifier);
        little.insert(little.end(), le.begin(), le.end());
        big.insert(big.end(), be.begin(), be.end());
    }
    const std::size_t stored = std::min(little.size(), Sector::UserDataSize);
    std::copy_n(little.begin(), stored, UserData(image, LittleEndianPathTableSector).begin());
    std::copy_n(big.begin(), stored, UserData(image, BigEndianPathTableSector).begin());
    return little.size();
}

void RawImageBuilder::WriteVolumeDescriptors(std::vector<std::uint8_t>& image, std::uint64_t volumeSectors,
                                             std::size_t pathTableSize, Layout& layout) const {
    namespace At = VolumeDescriptorOffset;
    const auto pvd = UserData(image, disc::PrimaryVolumeDescriptorSector);
    pvd[At::Type] = PrimaryVolumeDescriptorType;
    PutText(pvd, At::StandardId, StandardId.size(), StandardId);
    pvd[At::Version] = DescriptorVersion;
    PutText(pvd, At::SystemId, At::IdSize, volume.systemId);
    PutText(pvd, At::VolumeId, At::IdSize, volume.volumeId);
    PutBoth32(pvd, At::VolumeSpaceSize, static_cast<std::uint32_t>(volumeSectors));
    PutBoth16(pvd, At::VolumeSetSize, 1);
    PutBoth16(pvd, At::VolumeSequenceNumber, 1);
    PutBoth16(pvd, At::LogicalBlockSize, static_cast<std::uint16_t>(Sector::UserDataSize));
    PutBoth32(pvd, At::PathTableSize, static_cast<std::uint32_t>(pathTableSize));
    WriteLe32(pvd, At::LittleEndianPathTable, LittleEndianPathTableSector);
    WriteBe32(pvd, At::BigEndianPathTable, BigEndianPathTableSector);
    const Node& root = nodes[0];
    const auto rootRecord = EncodeDirectoryRecord(
        {std::string(1, '\0'), root.placement.extent, root.placement.size, disc::FileFlag::Directory, false});
    std::copy(rootRecord.begin(), rootRecord.end(), pvd.begin() + At::RootDirectoryRecord);
    // Volume set, publisher, data preparer, application and the three file identifiers: blank.
    PutText(pvd, At::VolumeSetId, At::CreationDate - At::VolumeSetId, "");
    for (const std::size_t at : {At::CreationDate, At::ModificationDate, At::ExpirationDate, At::EffectiveDate}) {
        PutText(pvd, at, At::DateDigits, std::string(At::DateDigits, '0'));
        pvd[at + At::DateDigits] = 0;
    }
    pvd[At::FileStructureVersion] = 1;

    const auto terminator = UserData(image, TerminatorSector);
    terminator[At::Type] = TerminatorType;
    PutText(terminator, At::StandardId, StandardId.size(), StandardId);
    terminator[At::Version] = DescriptorVersion;
    layout.lastOfFile[TerminatorSector] = true;
}

std::vector<std::uint8_t> RawImageBuilder::BuildUsed(std::uint64_t totalSectors) {
    Layout layout = PlaceEverything();
    std::vector<std::uint8_t> image(usedSectors * Sector::RawSize, 0);
    for (const std::size_t index : layout.directories) WriteDirectory(image, index, layout);
    for (const std::size_t index : layout.files) WriteFile(image, nodes[index], layout);
    const std::size_t pathTableSize = WritePathTables(image, layout);
    WriteVolumeDescriptors(image, std::max<std::uint64_t>(totalSectors, usedSectors), pathTableSize, layout);

    for (std::uint32_t sector = 0; sector < usedSectors; ++sector) {
        const disc::RawSector raw(image.data() + disc::SectorOffset(sector), Sector::RawSize);
        WriteSectorFrame(raw, sector, layout.form2[sector]);
        if (layout.lastOfFile[sector]) {
            raw[Sector::SubmodeOffset] |= SubmodeEndOfRecord | SubmodeEndOfFile;
            raw[Sector::SubmodeOffset + SubheaderOffset::CopySize] = raw[Sector::SubmodeOffset];
        }
        disc::RegenerateSectorCodes(raw);
    }
    return image;
}

std::vector<std::uint8_t> RawImageBuilder::Build(std::uint64_t totalSectors) {
    std::vector<std::uint8_t> image = BuildUsed(totalSectors);
    if (totalSectors > usedSectors) image.resize(totalSectors * Sector::RawSize, 0);
    return image;
}

bool RawImageBuilder::WriteTo(const std::string& path, std::uint64_t totalSectors, std::error_code& error) {
    const std::vector<std::uint8_t> image = BuildUsed(totalSectors);
    auto file = platform::WholeFileWriter::Begin(platform::PathFromUtf8(path), error);
    if (!file || !file->WriteAt(0, image, error)) return false;
    // The tail is made by writing its last byte only, so the bytes before it stay a hole
    // (where the file system keeps holes; without them the file is merely larger).
    file->AllowHoles();
    const std::uint8_t lastByte = 0;
    if (totalSectors > usedSectors && !file->WriteAt(totalSectors * Sector::RawSize - 1, {&lastByte, 1}, error))
        return false;
    return file->Commit(error);
}

bool RawImageBuilder::WriteTo(const std::string& path, std::uint64_t totalSectors) {
    std::error_code ignored;
    return WriteTo(path, totalSectors, ignored);
}

std::optional<Placement> RawImageBuilder::Find(std::string_view path) const {
    std::string key(path);
    if (!key.empty() && key.front() == '\\') key.erase(0, 1);
    const auto found = byPath.find(key);
    if (found == byPath.end()) return std::nullopt;
    return nodes[found->second].placement;
}

} // namespace kitloom::sample
