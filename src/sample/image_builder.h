#pragma once
// Builds small raw Mode 2 images in code: system area, a Primary Volume Descriptor that tells
// the truth, a terminator, path tables, the root directory at sector 22, subdirectories and
// files laid out one after another, every sector with correct EDC/ECC. Used by tests, fuzz
// seeds, benchmarks and the sample image command.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "disc/raw_image.h"

namespace kitloom::sample {

// One directory record as the builder writes it: padded to an even length, then the XA
// area if asked for.
struct DirectoryRecordFields {
    std::string identifier;  // bytes as stored (e.g. "TEX_00.BIN;1", "\x00", "\x01")
    std::uint32_t extent = 0;
    std::uint32_t size = 0;
    std::uint8_t flags = 0;
    bool xaSystemUse = false;
};
std::vector<std::uint8_t> EncodeDirectoryRecord(const DirectoryRecordFields& fields);

// Offsets within the user data of the Primary Volume Descriptor (sector 16).
namespace VolumeDescriptorOffset {
constexpr std::size_t Type = 0, StandardId = 1, Version = 6, SystemId = 8, VolumeId = 40, VolumeSpaceSize = 80,
                      VolumeSetSize = 120, VolumeSequenceNumber = 124, LogicalBlockSize = 128, PathTableSize = 132,
                      LittleEndianPathTable = 140, BigEndianPathTable = 148, RootDirectoryRecord = 156,
                      VolumeSetId = 190, CreationDate = 813, ModificationDate = 830, ExpirationDate = 847,
                      EffectiveDate = 864, FileStructureVersion = 881;
constexpr std::size_t IdSize = 32;
constexpr std::size_t DateDigits = 16;  // then one byte: the offset from GMT
} // namespace VolumeDescriptorOffset

struct FileOptions {
    bool form2 = false;            // the file's sectors are Mode 2 Form 2
    std::uint8_t flags = 0;        // the record's fileFlags (1 hidden, 3, ...)
    bool versionSuffix = true;     // identifier NAME;1
    bool xaSystemUse = false;      // 14-byte XA area after the identifier
};

struct DirectoryOptions {
    std::uint8_t flags = 2;
    bool xaSystemUse = false;
};

struct VolumeOptions {
    std::string systemId = "PLAYSTATION";
    std::string volumeId = "KITLOOM_TEST";
};

// Where the builder put a file or directory.
struct Placement {
    std::uint32_t extent = 0;       // first block
    std::uint32_t size = 0;         // bytes
    std::uint32_t recordOffset = 0; // image offset of byte 2 of its record in its parent
};

// Sync, BCD address (sector 0 is 00:02:00), mode 2 and a subheader for Form 1 or 2;
// user data left as it is. Codes are not computed here.
void WriteSectorFrame(disc::RawSector sector, std::uint32_t sectorIndex, bool form2);

class RawImageBuilder {
public:
    explicit RawImageBuilder(VolumeOptions volume = {});

    // Paths use '\' and begin with it: "\\BIN", "\\BIN\\TEX_00.BIN".
    void AddDirectory(std::string_view path, DirectoryOptions options = {});
    void AddFile(std::string_view path, std::vector<std::uint8_t> bytes, FileOptions options = {});

    // The whole image, with at least totalSectors sectors (0: just what is used).
    std::vector<std::uint8_t> Build(std::uint64_t totalSectors = 0);
    // Writes the used sectors and makes the file totalSectors long; the tail is left
    // sparse where the file system allows. The file is written whole: a file that was there
    // stays as it was until the new one is complete. False, with the reason, when the file
    // cannot be written.
    bool WriteTo(const std::string& path, std::uint64_t totalSectors, std::error_code& error);
    bool WriteTo(const std::string& path, std::uint64_t totalSectors = 0);

    // After Build or WriteTo: where each path went, and the number of sectors in use.
    std::optional<Placement> Find(std::string_view path) const;
    std::uint64_t UsedSectors() const { return usedSectors; }

private:
    struct Node {
        std::string name;        // identifier without version
        bool directory = false;
        std::vector<std::uint8_t> bytes;
        FileOptions fileOptions;
        DirectoryOptions directoryOptions;
        std::vector<std::size_t> children;
        std::size_t parent = 0;
        Placement placement;
    };
    // Where things go and how their sectors are framed, worked out before any byte is written.
    struct Layout {
        std::vector<std::size_t> directories;      // breadth-first, the root first
        std::vector<std::uint16_t> directoryNumber; // by node, from 1 in that order
        std::vector<std::size_t> files;
        std::vector<bool> form2;                    // by sector
        std::vector<bool> lastOfFile;               // by sector: ends a file, directory or descriptor set
    };

    std::size_t NodeFor(std::string_view path, bool createDirectories);
    std::string IdentifierOf(const Node& node) const;
    bool XaOf(const Node& node) const;
    std::vector<std::size_t> RecordLengths(std::size_t directory) const;
    Layout PlaceEverything();
    std::vector<std::uint8_t> RecordFor(const Node& directory, std::size_t recordNumber) const;
    void WriteDirectory(std::vector<std::uint8_t>& image, std::size_t index, Layout& layout);
    void WriteFile(std::vector<std::uint8_t>& image, const Node& file, Layout& layout) const;
    std::size_t WritePathTables(std::vector<std::uint8_t>& image, const Layout& layout) const;
    void WriteVolumeDescriptors(std::vector<std::uint8_t>& image, std::uint64_t volumeSectors,
                                std::size_t pathTableSize, Layout& layout) const;
    std::vector<std::uint8_t> BuildUsed(std::uint64_t totalSectors);

    VolumeOptions volume;
    std::vector<Node> nodes{Node{"", true, {}, {}, {}, {}, 0, {}}};
    std::map<std::string, std::size_t> byPath{{"", 0}};
    std::uint64_t usedSectors = 0;
};

} // namespace kitloom::sample
