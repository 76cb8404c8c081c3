/*
 * Builds a raw-sector disc image carrying an ISO 9660 volume from a tree of directories and files
 * added by path. AddDirectory and AddFile register nodes through NodeFor, which creates any
 * missing parent directories. BuildUsed lays out directories breadth-first and places files after
 * them. It then writes directory records, path tables, the volume descriptor and the terminator,
 * and finally frames each sector and regenerates its error codes. Build and WriteTo pad the result
 * to a requested sector count. Find reports where a path was placed, which a build must have set.
 */
#include "disc/image_builder.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <span>
#include <system_error>

#include "disc/directory_record.h"
#include "disc/edc_ecc.h"
#include "disc/raw_image.h"

namespace kitloom::disc {
namespace {

constexpr std::size_t XaSystemUseSize = 14;
constexpr std::uint8_t SubmodeData = 0x08, SubmodeEndOfRecord = 0x01, SubmodeEndOfFile = 0x80;
// Sector 0 of the data track is two seconds into the disc.
constexpr std::uint32_t LeadInFrames = 150;

// Two decimal digits packed into one byte, valid for 0 to 99: 37 gives (3 << 4) | 7, that is 0x37.
std::uint8_t Bcd(std::uint32_t value) { return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10)); }

// Rounds up to whole blocks: one byte more than a block takes two blocks, and zero bytes take
// none.
std::uint32_t BlocksFor(std::uint64_t bytes) {
    return static_cast<std::uint32_t>((bytes + Sector::UserDataSize - 1) / Sector::UserDataSize);
}

// The padding byte is added before the XA system-use area, so that area starts at an even offset
// within the record.
std::size_t RecordLength(std::size_t identifierLength, bool xa) {
    std::size_t length = RecordOffset::Identifier + identifierLength;
    if (length % 2) ++length;  // pad to an even length
    return length + (xa ? XaSystemUseSize : 0);
}

// Both-byte-order fields: the little-endian copy first, then the big-endian copy of the same
// value, 8 bytes for 32 bits and 4 for 16.
void PutBoth32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    WriteLe32(b, at, v);
    WriteBe32(b, at + 4, v);
}
void PutBoth16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
    WriteLe16(b, at, v);
    WriteBe16(b, at + 2, v);
}
// Pads with spaces to the full width and cuts text longer than the width; an empty text fills the
// whole field with spaces.
void PutText(std::span<std::uint8_t> b, std::size_t at, std::size_t width, std::string_view text) {
    for (std::size_t i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
}

std::span<std::uint8_t> UserData(std::vector<std::uint8_t>& image, std::uint32_t sector) {
    return std::span<std::uint8_t>(image).subspan(BlockOffset(sector), Sector::UserDataSize);
}

} // namespace

// The buffer always has the real encoded length; lengthOverride changes only the length byte
// written into it, so a record can claim a length other than its own.
std::vector<std::uint8_t> EncodeDirectoryRecord(const RecordFields& fields) {
    const std::size_t length = RecordLength(fields.identifier.size(), fields.xaSystemUse);
    std::vector<std::uint8_t> bytes(length, 0);
    bytes[RecordOffset::Length] = fields.lengthOverride.value_or(static_cast<std::uint8_t>(length));
    bytes[RecordOffset::ExtendedAttributeLength] = fields.extendedAttributeLength;
    std::span<std::uint8_t> b(bytes);
    PutBoth32(b, 2, fields.extent);
    PutBoth32(b, 10, fields.size);
    // 1999-04-01 12:00:00, GMT+9: any plausible date will do.
    const std::uint8_t date[7] = {99, 4, 1, 12, 0, 0, 36};
    std::copy(std::begin(date), std::end(date), bytes.begin() + 18);
    bytes[25] = fields.flags;
    PutBoth16(b, 28, 1);
    bytes[RecordOffset::IdentifierLength] = static_cast<std::uint8_t>(fields.identifier.size());
    std::copy(fields.identifier.begin(), fields.identifier.end(), bytes.begin() + RecordOffset::Identifier);
    if (fields.xaSystemUse) {
        // Owner ids, attributes (big-endian), "XA", file number, five reserved bytes.
        const std::size_t at = length - XaSystemUseSize;
        // Flag bit 0x02 marks a directory and chooses between the two attribute words.
        const bool directory = (fields.flags & 0x02) != 0;
        WriteBe16(b, at + 4, directory ? 0x8D55 : 0x0D55);
        bytes[at + 6] = 'X';
        bytes[at + 7] = 'A';
    }
    return bytes;
}

// Writes the sync pattern, the BCD address, mode 2 and the subheader. The address counts from
// sectorIndex + 150: sector 16 gives 166 frames, so the minute, second and frame bytes are 0x00,
// 0x02 and 0x16. The four-byte subheader is written twice, identically, with only the submode set;
// form 2 adds its bit to the data bit.
void WriteSectorFrame(std::uint8_t* sector, std::uint32_t sectorIndex, bool form2) {
    sector[0] = 0x00;
    std::memset(sector + 1, 0xFF, 10);
    sector[11] = 0x00;
    const std::uint32_t frames = sectorIndex + LeadInFrames;
    sector[12] = Bcd(frames / (60 * 75));
    sector[13] = Bcd((frames / 75) % 60);
    sector[14] = Bcd(frames % 75);
    sector[15] = 2;
    const std::uint8_t submode = form2 ? static_cast<std::uint8_t>(Sector::SubmodeForm2 | SubmodeData) : SubmodeData;
    for (std::size_t copy = 0; copy < 2; ++copy) {
        sector[16 + copy * 4 + 0] = 0;
        sector[16 + copy * 4 + 1] = 0;
        sector[16 + copy * 4 + 2] = submode;
        sector[16 + copy * 4 + 3] = 0;
    }
}

// Keys carry no leading backslash. An existing node is returned as it is, so createDirectories
// affects only new nodes. On a miss the parent chain is created first, each parent as a directory:
// "A\B\C.BIN" with nothing registered creates A, then A\B, then C.BIN. The recursion ends at the
// empty key, so the root is expected to be node 0 registered under "".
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
        // The leading backslash added here is stripped again inside, so the recursive key equals
        // parentKey.
        parent = NodeFor("\\" + parentKey, true);
    }
    Node node;
    node.name = slash == std::string::npos ? key : key.substr(slash + 1);
    node.directory = createDirectories;
    node.parent = parent;
    nodes.push_back(std::move(node));
    const std::size_t index = nodes.size() - 1;
    // push_back may reallocate nodes, so the parent is reached by index and no reference into the
    // vector is held across it.
    nodes[parent].children.push_back(index);
    byPath[key] = index;
    return index;
}

void RawImageBuilder::AddDirectory(std::string_view path, DirectoryOptions options) {
    const std::size_t index = NodeFor(path, true);
    // The kind is overwritten, so re-adding an existing path as a directory turns that node into
    // one.
    nodes[index].directory = true;
    nodes[index].directoryOptions = options;
}

void RawImageBuilder::AddFile(std::string_view path, std::vector<std::uint8_t> bytes, FileOptions options) {
    const std::size_t index = NodeFor(path, false);
    nodes[index].directory = false;
    nodes[index].bytes = std::move(bytes);
    nodes[index].fileOptions = options;
}

// Returns only the used sectors and sets usedSectors, which Build and WriteTo read right after.
// totalSectors only raises the volume size recorded in the descriptor.
std::vector<std::uint8_t> RawImageBuilder::BuildUsed(std::uint64_t totalSectors) {
    // Directories in breadth-first order: the path table wants them so, and the root comes first.
    std::vector<std::size_t> directories;
    std::vector<std::uint16_t> directoryNumber(nodes.size(), 0);
    std::deque<std::size_t> queue{0};
    while (!queue.empty()) {
        const std::size_t index = queue.front();
        queue.pop_front();
        directories.push_back(index);
        // Numbers start at 1 for the root, in breadth-first order. Path-table entries name their
        // parent by this number, and the root names itself.
        directoryNumber[index] = static_cast<std::uint16_t>(directories.size());
        for (const std::size_t child : nodes[index].children)
            if (nodes[child].directory) queue.push_back(child);
    }

    // Files get the ";1" suffix only when their options ask for it; directories never do.
    auto identifierOf = [&](const Node& node) {
        if (node.directory || !node.fileOptions.versionSuffix) return node.name;
        return node.name + ";1";
    };
    auto xaOf = [&](const Node& node) {
        return node.directory ? node.directoryOptions.xaSystemUse : node.fileOptions.xaSystemUse;
    };
    // Records never straddle a block: one that would is moved to the next block.
    auto layOut = [&](std::size_t directory, auto&& place) {
        std::size_t block = 0, at = 0;
        auto put = [&](std::size_t length) {
            if (at + length > Sector::UserDataSize) {
                ++block;
                at = 0;
            }
            place(block, at);
            at += length;
        };
        const bool xa = xaOf(nodes[directory]);
        put(RecordLength(1, xa));
        put(RecordLength(1, xa));
        for (const std::size_t child : nodes[directory].children) put(RecordLength(identifierOf(nodes[child]).size(), xaOf(nodes[child])));
        return block + 1;
    };

    // Sectors 0-15 system area, 16 volume descriptor, 17 terminator, 18 and 19 path tables.
    std::uint32_t next = RootDirectorySector;
    for (const std::size_t index : directories) {
        const std::size_t blocks = layOut(index, [](std::size_t, std::size_t) {});
        nodes[index].placement.extent = next;
        // Sizes are whole blocks, so a directory's last sector is extent + size / UserDataSize -
        // 1, which is used below for the end flags.
        nodes[index].placement.size = static_cast<std::uint32_t>(blocks * Sector::UserDataSize);
        next += static_cast<std::uint32_t>(blocks);
    }
    // One empty sector after the directories: a directory's walk reads on into the next sector
    // while that sector begins with a record, and file data must not look like one.
    ++next;
    std::vector<std::size_t> files;
    for (const std::size_t directory : directories)
        for (const std::size_t child : nodes[directory].children)
            if (!nodes[child].directory) files.push_back(child);
    // Files follow in directory order and then in child order, each starting a new sector. An
    // empty file takes no sector and shares its extent with the next file.
    for (const std::size_t index : files) {
        nodes[index].placement.extent = next;
        nodes[index].placement.size = static_cast<std::uint32_t>(nodes[index].bytes.size());
        next += BlocksFor(nodes[index].bytes.size());
    }
    usedSectors = next;
    // The recorded volume size never falls below the used sectors, even when a smaller total is
    // asked for.
    const std::uint64_t volumeSectors = std::max<std::uint64_t>(totalSectors, usedSectors);

    std::vector<std::uint8_t> image(usedSectors * Sector::RawSize, 0);
    std::vector<bool> form2(usedSectors, false);
    // Marks the sectors whose subheader gets the end-of-record and end-of-file bits: the last
    // sector of each directory and of each non-empty file, and the terminator.
    std::vector<std::uint8_t> lastOfFile(usedSectors, 0);

    // Directories.
    for (const std::size_t index : directories) {
        const Node& dir = nodes[index];
        std::size_t recordNumber = 0;
        // Record 0 is the directory itself and record 1 its parent, both with flags 2 and the
        // directory's own XA setting. Record n from 2 on describes children[n - 2], the order
        // layOut walks.
        auto recordFor = [&](std::size_t n) {
            RecordFields fields;
            fields.xaSystemUse = xaOf(dir);
            if (n == 0) {
                fields = {std::string(1, '\0'), dir.placement.extent, dir.placement.size, 2, xaOf(dir), {}, 0};
            } else if (n == 1) {
                const Node& parent = nodes[dir.parent];
                fields = {std::string(1, '\1'), parent.placement.extent, parent.placement.size, 2, xaOf(dir), {}, 0};
            } else {
                const Node& child = nodes[dir.children[n - 2]];
                fields.identifier = identifierOf(child);
                fields.extent = child.placement.extent;
                fields.size = child.placement.size;
                fields.flags = child.directory ? child.directoryOptions.flags : child.fileOptions.flags;
                fields.xaSystemUse = xaOf(child);
            }
            return fields;
        };
        layOut(index, [&](std::size_t block, std::size_t at) {
            const auto bytes = EncodeDirectoryRecord(recordFor(recordNumber));
            const std::uint32_t sector = dir.placement.extent + static_cast<std::uint32_t>(block);
            std::copy(bytes.begin(), bytes.end(), UserData(image, sector).begin() + static_cast<std::ptrdiff_t>(at));
            // recordOffset is counted from the start of the raw image to the child's record body,
            // so a caller can find the record again through Find.
            if (recordNumber >= 2) {
                nodes[dir.children[recordNumber - 2]].placement.recordOffset =
                    static_cast<std::uint32_t>(BlockOffset(sector) + at + RecordOffset::Body);
            }
            ++recordNumber;
        });
        lastOfFile[dir.placement.extent + dir.placement.size / Sector::UserDataSize - 1] = 1;
    }
    // Files.
    for (const std::size_t index : files) {
        const Node& file = nodes[index];
        const std::uint32_t blocks = BlocksFor(file.bytes.size());
        for (std::uint32_t b = 0; b < blocks; ++b) {
            const std::size_t from = std::size_t{b} * Sector::UserDataSize;
            // The last block copies only the remainder; the rest of its user data stays zero from
            // the image's initialisation.
            const std::size_t count = std::min(Sector::UserDataSize, file.bytes.size() - from);
            std::copy_n(file.bytes.begin() + static_cast<std::ptrdiff_t>(from), count, UserData(image, file.placement.extent + b).begin());
            form2[file.placement.extent + b] = file.fileOptions.form2;
        }
        if (blocks) lastOfFile[file.placement.extent + blocks - 1] = 1;
    }

    // Path tables: little-endian at 18, big-endian at 19.
    std::vector<std::uint8_t> pathTableLe, pathTableBe;
    for (const std::size_t index : directories) {
        const Node& dir = nodes[index];
        // The root's identifier is a single zero byte; other entries use the stored name, without
        // the version suffix.
        const std::string id = index == 0 ? std::string(1, '\0') : dir.name;
        // Eight header bytes plus the name, padded to even: "DATA" gives 12, and "ABC" gives 12
        // too.
        const std::size_t length = 8 + id.size() + (id.size() % 2);
        std::vector<std::uint8_t> le(length, 0), be(length, 0);
        le[0] = be[0] = static_cast<std::uint8_t>(id.size());
        WriteLe32(le, 2, dir.placement.extent);
        WriteBe32(be, 2, dir.placement.extent);
        WriteLe16(le, 6, directoryNumber[index == 0 ? 0 : dir.parent]);
        WriteBe16(be, 6, directoryNumber[index == 0 ? 0 : dir.parent]);
        std::copy(id.begin(), id.end(), le.begin() + 8);
        std::copy(id.begin(), id.end(), be.begin() + 8);
        pathTableLe.insert(pathTableLe.end(), le.begin(), le.end());
        pathTableBe.insert(pathTableBe.end(), be.begin(), be.end());
    }
    // Each table has one sector, so no more than one block of either table is copied, while the
    // descriptor records the table's full length.
    const std::size_t pathTableBytes = std::min(pathTableLe.size(), Sector::UserDataSize);
    std::copy_n(pathTableLe.begin(), pathTableBytes, UserData(image, 18).begin());
    std::copy_n(pathTableBe.begin(), pathTableBytes, UserData(image, 19).begin());

    // Primary Volume Descriptor and terminator.
    auto pvd = UserData(image, PrimaryVolumeDescriptorSector);
    // Writes the descriptor's fields at fixed offsets, among them the volume size, the block size,
    // the path-table length, the table sectors 18 and 19, and a copy of the root record.
    pvd[0] = 1;
    PutText(pvd, 1, 5, "CD001");
    pvd[6] = 1;
    PutText(pvd, 8, 32, "PLAYSTATION");
    PutText(pvd, 40, 32, "KITLOOM_TEST");
    PutBoth32(pvd, 80, static_cast<std::uint32_t>(volumeSectors));
    PutBoth16(pvd, 120, 1);
    PutBoth16(pvd, 124, 1);
    PutBoth16(pvd, 128, static_cast<std::uint16_t>(Sector::UserDataSize));
    PutBoth32(pvd, 132, static_cast<std::uint32_t>(pathTableLe.size()));
    WriteLe32(pvd, 140, 18);
    WriteBe32(pvd, 148, 19);
    // The descriptor's copy of the root record never carries the XA area, whatever the root's
    // options say.
    const auto rootRecord = EncodeDirectoryRecord({std::string(1, '\0'), nodes[0].placement.extent, nodes[0].placement.size, 2, false, {}, 0});
    std::copy(rootRecord.begin(), rootRecord.end(), pvd.begin() + 156);
    // This run of spaces spans 751 bytes from offset 190 and so reaches past 813. It must
    // therefore come before the date fields and byte 881, which overwrite part of it.
    PutText(pvd, 190, 128 * 5 + 37 * 3, "");
    // Four 17-byte date fields, each sixteen '0' digits followed by a zero byte.
    for (std::size_t at : {813u, 830u, 847u, 864u}) {
        PutText(pvd, at, 16, "0000000000000000");
        pvd[at + 16] = 0;
    }
    pvd[881] = 1;
    auto terminator = UserData(image, PrimaryVolumeDescriptorSector + 1);
    terminator[0] = 0xFF;
    PutText(terminator, 1, 5, "CD001");
    terminator[6] = 1;
    lastOfFile[PrimaryVolumeDescriptorSector + 1] = 1;

    // Framing runs last because it overwrites the header and subheader bytes. raw[18] and raw[22]
    // are the submode bytes of the two subheader copies and are kept equal. The codes are
    // regenerated only once every byte of the sector is final.
    for (std::uint32_t sector = 0; sector < usedSectors; ++sector) {
        std::uint8_t* raw = image.data() + std::size_t{sector} * Sector::RawSize;
        WriteSectorFrame(raw, sector, form2[sector]);
        if (lastOfFile[sector]) {
            raw[18] |= SubmodeEndOfRecord | SubmodeEndOfFile;
            raw[22] = raw[18];
        }
        RegenerateSectorCodes(RawSector(raw, Sector::RawSize));
    }
    return image;
}

std::vector<std::uint8_t> RawImageBuilder::Build(std::uint64_t totalSectors) {
    std::vector<std::uint8_t> image = BuildUsed(totalSectors);
    // Padding sectors are all zero, with no sync pattern, header or codes.
    if (totalSectors > usedSectors) image.resize(totalSectors * Sector::RawSize, 0);
    return image;
}

// Only the used sectors are written, then the file is extended. The stream's scope ends before
// resize_file, so the resize acts on the closed, complete file.
bool RawImageBuilder::WriteTo(const std::string& path, std::uint64_t totalSectors) {
    const std::vector<std::uint8_t> image = BuildUsed(totalSectors);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        out.flush();
        if (!out) return false;
    }
    if (totalSectors > usedSectors) {
        // Extending by truncation leaves the tail as a hole: no bytes are written for it.
        std::error_code error;
        std::filesystem::resize_file(path, totalSectors * Sector::RawSize, error);
        if (error) return false;
    }
    return true;
}

// Uses the same key normalisation as NodeFor; placements are set only by a build, so Find is
// meaningful after one.
std::optional<Placement> RawImageBuilder::Find(std::string_view path) const {
    std::string key(path);
    if (!key.empty() && key.front() == '\\') key.erase(0, 1);
    const auto found = byPath.find(key);
    if (found == byPath.end()) return std::nullopt;
    return nodes[found->second].placement;
}

} // namespace kitloom::disc
