#include "disc/disc_catalogue.h"

#include <algorithm>
#include <array>
#include <map>
#include <new>
#include <optional>

#include "disc/edc_ecc.h"
#include "disc/image_file.h"
#include "disc/image_journal.h"
#include "disc/raw_image.h"
#include "platform/string_table.h"

namespace kitloom::disc {
namespace {

constexpr std::uint32_t BucketCount = 17;
constexpr std::uint32_t IndicesPerBucketRun = 16;

std::uint64_t RoundUpToBlocks(std::uint64_t bytes) {
    return (bytes + Sector::UserDataSize - 1) / Sector::UserDataSize * Sector::UserDataSize;
}

std::uint64_t SectorUserDataEnd(std::uint64_t position) {
    return (position - Sector::UserDataOffset) / Sector::RawSize * Sector::RawSize + Sector::UserDataOffset +
           Sector::UserDataSize;
}

// Reads the directory tree. Reads go through a one-sector cache: records never leave the
// user data of the sector they start in (the walk checks that), so each read lies within
// one sector. What is wrong with the tree is noted, never shown: a malformed record ends its
// directory, a directory that refers back to itself or an ancestor is not entered again, and
// the limits end the whole walk.
class DirectoryWalk {
public:
    DirectoryWalk(ImageFile& file, std::vector<DiscFileEntry>& entries, std::vector<std::string>& problems)
        : file(file), entries(entries), problems(problems) {}

    void Run() {
        std::vector<std::uint64_t> ancestors;
        Scan(RootDirectoryOffset, std::string(), 0, ancestors);
    }

private:
    bool Read(std::uint64_t at, std::span<std::uint8_t> out) {
        const std::uint64_t sector = at / Sector::RawSize;
        const std::size_t inner = static_cast<std::size_t>(at % Sector::RawSize);
        if (inner + out.size() > Sector::RawSize) return false;
        if (sector != cachedSector) {
            if (++sectorsRead > WalkLimit::SectorsRead) {
                Stop("the walk needs more than " + std::to_string(WalkLimit::SectorsRead) + " sector reads");
                return false;
            }
            cachedBytes = file.ReadAt(sector * Sector::RawSize, cache);
            cachedSector = sector;
        }
        if (inner + out.size() > cachedBytes) return false;
        std::copy_n(cache.begin() + static_cast<std::ptrdiff_t>(inner), out.size(), out.begin());
        return true;
    }
    std::optional<std::uint16_t> ReadW(std::uint64_t at) {
        std::array<std::uint8_t, 2> w;
        if (!Read(at, w)) return std::nullopt;
        return ReadLe16(w, 0);
    }
    void Note(std::string what) {
        if (problems.size() < MaxProblems) problems.push_back(std::move(what));
    }
    void Stop(std::string what) {
        if (!stopped) Note(std::move(what));
        stopped = true;
    }

    void Scan(std::uint64_t start, const std::string& dirPath, int depth, std::vector<std::uint64_t>& ancestors) {
        const std::string shownPath = dirPath.empty() ? "\\" : dirPath;
        ancestors.push_back(start);
        std::uint64_t p = start;
        std::vector<std::uint8_t> record;
        while (!stopped) {
            if ((p - Sector::UserDataOffset) % Sector::RawSize == Sector::UserDataSize) p += Sector::BlockStep;
            auto w = ReadW(p);
            if (!w) {
                Note("the image ends inside the directory " + shownPath);
                break;
            }
            p += 2;
            if (*w == 0) {
                // The records of this block have run out; the directory goes on only when the
                // next sector begins with a record. An image that ends here simply ends it.
                p = ((p - Sector::UserDataOffset) / Sector::RawSize + 1) * Sector::RawSize + Sector::UserDataOffset;
                w = ReadW(p);
                if (!w || *w == 0 || *w > 256) break;
                p += 2;
            }
            const std::uint64_t bodyAt = p;
            const std::uint64_t recordStart = p - 2;
            if (*w < RecordOffset::Identifier || recordStart + *w > SectorUserDataEnd(recordStart)) {
                Note("a record of the directory " + shownPath + " crosses the end of its block");
                break;
            }
            record.resize(*w - 2);
            if (!Read(bodyAt, record)) {
                Note("the image ends inside the directory " + shownPath);
                break;
            }
            const std::size_t identifierLength = record[RecordOffset::IdentifierLength - 2];
            if (RecordOffset::Identifier + identifierLength > *w) {
                Note("a record of the directory " + shownPath + " is shorter than its identifier");
                break;
            }
            if (entries.size() >= WalkLimit::Entries) {
                Stop("the tree holds more than " + std::to_string(WalkLimit::Entries) + " records");
                break;
            }
            if (bodyAt > UINT32_MAX) {
                Note("the directory " + shownPath + " lies beyond the first 4 GB of the image");
                break;
            }

            const auto body = DirectoryRecordBody::Parse(std::span<const std::uint8_t, BodyOffset::Size>(record.data(), BodyOffset::Size));
            const auto* identifierBegin = record.data() + (RecordOffset::Identifier - 2);
            std::string identifier(identifierBegin, identifierBegin + identifierLength);
            const std::uint8_t firstByte = identifierLength > 0 ? static_cast<std::uint8_t>(identifier[0]) : 0;
            // Plain files lose their version suffix (;1). Identifiers too short to carry one stay whole.
            if (body.fileFlags == 0 && identifierLength >= 2) identifier.resize(identifierLength - 2);
            identifier.resize(std::min(identifier.size(), identifier.find('\0')));

            DiscFileEntry entry;
            entry.path = dirPath + "\\" + identifier;
            entry.recordOffset = static_cast<std::uint32_t>(bodyAt);
            entry.record = body;
            entries.push_back(entry);
            p = recordStart + *w;

            // Records 0x00 and 0x01 are the directory itself and its parent.
            if (body.fileFlags == 2 && firstByte != 0x00 && firstByte != 0x01) {
                const std::string childPath = entries.back().path;  // entries may grow and move
                const std::uint64_t childStart = BlockOffset(body.extentLocationLE);
                if (std::find(ancestors.begin(), ancestors.end(), childStart) != ancestors.end()) {
                    Note("the directory " + childPath + " refers back to itself or to a directory that holds it");
                } else if (depth + 1 > WalkLimit::Depth) {
                    Note("directories nest deeper than " + std::to_string(WalkLimit::Depth) + " levels at " + childPath);
                } else {
                    Scan(childStart, childPath, depth + 1, ancestors);
                }
            }
        }
        ancestors.pop_back();
    }

    static constexpr std::size_t MaxProblems = 32;
    ImageFile& file;
    std::vector<DiscFileEntry>& entries;
    std::vector<std::string>& problems;
    std::array<std::uint8_t, Sector::RawSize> cache{};
    std::uint64_t cachedSector = UINT64_MAX;
    std::size_t cachedBytes = 0;
    std::size_t sectorsRead = 0;
    bool stopped = false;
};

// The blocks a file of `size` bytes covers from `extent` on, and whether they lie in an image
// of `imageSize` bytes; the last block needs only as many bytes as it holds of the file.
bool ExtentInsideImage(std::uint32_t extent, std::uint64_t size, std::uint64_t imageSize, bool wholeSectors) {
    if (size == 0) return true;
    const std::uint64_t blocks = (size + Sector::UserDataSize - 1) / Sector::UserDataSize;
    const std::uint64_t lastBlockBytes = size - (blocks - 1) * Sector::UserDataSize;
    const std::uint64_t end = wholeSectors ? (extent + blocks) * Sector::RawSize
                                           : BlockOffset(extent + blocks - 1) + lastBlockBytes;
    return end <= imageSize;
}

} // namespace

DiscCatalogue::DiscCatalogue(platform::Prompts& prompts) : prompts(prompts) {}

bool DiscCatalogue::Open(const std::string& path) {
    imagePath = path;
    nextIndex = 0;
    entries.clear();
    order.clear();
    problems.clear();
    writeBlocked = false;

    auto image = ImageFile::Open(imagePath, ImageFile::Access::Read);
    if (!image) {
        prompts.Message(std::string(platform::LoadString(platform::StringId::ImageNotFound)) + "\n" + imagePath);
        return false;
    }
    const RecoveryOutcome recovery = RecoverInterruptedChange(imagePath, prompts);
    if (recovery == RecoveryOutcome::InUse) return false;
    writeBlocked = !MayWrite(recovery);
    if (!image->TryLock(ImageFile::Lock::Shared)) {
        prompts.Message("The image is in use by another Kitloom process; nothing was changed.\n" + imagePath);
        return false;
    }

    ImageSignatureBytes signature{};
    if (!image->ReadFully(0, signature) || signature != ImageSignature) {
        prompts.Message(imagePath + " " + std::string(platform::LoadString(platform::StringId::NotRawImage)));
        return false;
    }

    try {
        DirectoryWalk(*image, entries, problems).Run();
    } catch (const std::bad_alloc&) {
        problems.push_back("the directory tree does not fit in memory");
    }

    nextIndex = static_cast<std::uint32_t>(entries.size());
    // Bucket 0 to 16; within a bucket the newest entry heads the chain.
    order.reserve(entries.size());
    for (std::uint32_t bucket = 0; bucket < BucketCount; ++bucket) {
        for (std::uint32_t k = nextIndex; k-- > 0;) {
            if ((k / IndicesPerBucketRun) % BucketCount == bucket) order.push_back(k);
        }
    }
    return true;
}

const DiscFileEntry* DiscCatalogue::FindEntry(std::string_view key) const {
    for (const std::uint32_t k : order)
        if (entries[k].path == key) return &entries[k];
    return nullptr;
}

DiscFileEntry* DiscCatalogue::FindMutable(std::string_view key) {
    return const_cast<DiscFileEntry*>(FindEntry(key));
}

std::vector<const DiscFileEntry*> DiscCatalogue::Entries() const {
    std::vector<const DiscFileEntry*> result;
    result.reserve(order.size());
    for (const std::uint32_t k : order) result.push_back(&entries[k]);
    return result;
}

bool DiscCatalogue::ExtractFile(std::string_view key, const std::string& outputPath) {
    const DiscFileEntry* entry = FindEntry(key);
    if (entry == nullptr) return false;
    const std::uint32_t size = entry->record.dataLengthLE;
    const std::uint32_t extent = entry->record.extentLocationLE;

    const std::string readError = "Error Reading In BIN Image File " + imagePath;
    if (RecoverInterruptedChange(imagePath, prompts) == RecoveryOutcome::InUse) return false;
    auto image = ImageFile::Open(imagePath, ImageFile::Access::Read);
    if (!image) {
        prompts.Message(readError);
        return false;
    }
    if (!image->TryLock(ImageFile::Lock::Shared)) {
        prompts.Message("The image is in use by another Kitloom process; nothing was changed.\n" + imagePath);
        return false;
    }
    const auto imageSize = image->Size();
    // Checked before any buffer is sized from the record, so no allocation exceeds the image.
    if (!imageSize || !ExtentInsideImage(extent, size, *imageSize, false)) {
        prompts.Message(readError + "\nThe file " + std::string(key) + " runs past the end of the image.");
        return false;
    }

    std::vector<std::uint8_t> data;
    try {
        data.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Whole runs of sectors at a time; only the user data of each reaches the buffer.
    constexpr std::size_t SectorsPerRead = 64;
    std::vector<std::uint8_t> raw(SectorsPerRead * Sector::RawSize);
    std::size_t done = 0;
    std::uint64_t sector = extent;
    while (done < size) {
        const std::size_t remaining = size - done;
        const std::size_t sectors = std::min<std::size_t>(SectorsPerRead, (remaining + Sector::UserDataSize - 1) / Sector::UserDataSize);
        const std::size_t lastBytes = std::min(Sector::UserDataSize, remaining - (sectors - 1) * Sector::UserDataSize);
        const std::size_t want = (sectors - 1) * Sector::RawSize + Sector::UserDataOffset + lastBytes;
        if (!image->ReadFully(sector * Sector::RawSize, std::span(raw).first(want))) {
            prompts.Message(readError);
            return false;
        }
        for (std::size_t s = 0; s < sectors; ++s) {
            const std::size_t count = std::min(Sector::UserDataSize, size - done);
            std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(s * Sector::RawSize + Sector::UserDataOffset), count,
                        data.begin() + static_cast<std::ptrdiff_t>(done));
            done += count;
        }
        sector += sectors;
    }
    image->Close();

    auto output = ImageFile::Open(outputPath, ImageFile::Access::CreateWrite);
    if (!output) {
        prompts.Message("Error writing " + outputPath);
        return false;
    }
    if (!output->WriteFully(0, data) || !output->Close()) {
        output->Close();
        // A partial copy is worse than none: it looks like the file.
        RemoveFile(outputPath);
        prompts.Message("Error writing " + outputPath);
        return false;
    }
    return true;
}

bool DiscCatalogue::InsertFile(std::string_view key, const std::string& sourcePath) {
    DiscFileEntry* entry = FindMutable(key);
    if (entry == nullptr) return false;

    auto image = ImageFile::Open(imagePath, ImageFile::Access::ReadWrite);
    if (!image) {
        prompts.Message("Error reading " + imagePath);
        return false;
    }
    if (!image->TryLock(ImageFile::Lock::Exclusive)) {
        prompts.Message("The image is in use by another Kitloom process; nothing was changed.\n" + imagePath);
        return false;
    }
    if (!MayWrite(RecoverLocked(*image, imagePath, prompts))) return false;
    if (writeBlocked && FileExists(JournalPath(imagePath))) return false;
    if ((entry->record.fileFlags & FileFlag::Directory) != 0) {
        // A directory's extent holds its records; file bytes written there would cut off
        // everything below it.
        prompts.Message(std::string(key) + " is a directory, not a file, in " + imagePath + ". Nothing was written.");
        return false;
    }

    auto source = ImageFile::Open(sourcePath, ImageFile::Access::Read);
    const auto sourceSize = source ? source->Size() : std::nullopt;
    if (!sourceSize) {
        prompts.Message("Error reading " + sourcePath);
        return false;
    }
    const std::uint64_t room = RoundUpToBlocks(entry->record.dataLengthLE);
    if (*sourceSize > room) {
        // Writing on would run over whatever the disc stores after this file.
        prompts.Message("The file " + sourcePath + " (" + std::to_string(*sourceSize) + " bytes) is larger than the room of " +
                        std::string(key) + " in the image (" + std::to_string(room) + " bytes). Nothing was written.");
        return false;
    }
    const auto imageSize = image->Size();
    const std::uint32_t extent = entry->record.extentLocationLE;
    if (!imageSize || !ExtentInsideImage(extent, *sourceSize, *imageSize, true)) {
        prompts.Message("Error writing " + imagePath + "\nThe file " + std::string(key) +
                        " runs past the end of the image. Nothing was written.");
        return false;
    }
    const std::uint32_t newSize = static_cast<std::uint32_t>(*sourceSize);

    // The whole source is read before the image is touched.
    std::vector<std::uint8_t> data;
    try {
        data.resize(newSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!source->ReadFully(0, data)) {
        prompts.Message("Error reading " + sourcePath);
        return false;
    }
    source->Close();

    // Whole raw sectors are rewritten so that their EDC and ECC can follow the new user data.
    // Patches are applied in the order the bytes would be written: the record, then the data.
    std::map<std::uint64_t, std::vector<std::uint8_t>> sectors;
    auto sectorFor = [&](std::uint64_t sector) -> std::vector<std::uint8_t>* {
        auto [it, added] = sectors.try_emplace(sector);
        if (added) {
            it->second.resize(Sector::RawSize);
            if (!image->ReadFully(sector * Sector::RawSize, it->second)) return nullptr;
        }
        return &it->second;
    };
    DirectoryRecordBody newBody = entry->record;
    newBody.dataLengthLE = newSize;
    newBody.dataLengthBE = SwapBytes32(newSize);
    if (newSize != entry->record.dataLengthLE) {
        const std::uint64_t sector = entry->recordOffset / Sector::RawSize;
        const std::size_t inner = entry->recordOffset % Sector::RawSize;
        auto* raw = sectorFor(sector);
        if (raw == nullptr || inner < Sector::UserDataOffset || inner + BodyOffset::Size > Sector::UserDataOffset + Sector::UserDataSize) {
            prompts.Message("Error reading " + imagePath);
            return false;
        }
        const auto body = newBody.Serialise();
        std::copy(body.begin(), body.end(), raw->begin() + static_cast<std::ptrdiff_t>(inner));
    }
    for (std::size_t done = 0, block = 0; done < data.size(); ++block) {
        auto* raw = sectorFor(std::uint64_t{extent} + block);
        if (raw == nullptr) {
            prompts.Message("Error reading " + imagePath);
            return false;
        }
        const std::size_t count = std::min(Sector::UserDataSize, data.size() - done);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(done), count, raw->begin() + Sector::UserDataOffset);
        done += count;
    }

    std::vector<ImageChange> changes;
    for (auto& [sector, patched] : sectors) {
        std::vector<std::uint8_t> original(Sector::RawSize);
        if (!image->ReadFully(sector * Sector::RawSize, original)) {
            prompts.Message("Error reading " + imagePath);
            return false;
        }
        if (patched == original) continue;  // an unchanged sector keeps every byte, codes included
        // Codes follow the form in the sector's own subheader; a sector that is not Mode 2 keeps its old ones.
        RegenerateSectorCodes(RawSector(patched.data(), Sector::RawSize));
        changes.push_back({sector * Sector::RawSize, std::move(original), std::move(patched)});
    }
    if (!changes.empty()) {
        std::string failure;
        if (!ApplyChanges(*image, imagePath, changes, failure)) {
            prompts.Message("Error writing " + imagePath + "\n" + failure);
            return false;
        }
    }
    if (!image->Close()) {
        prompts.Message("Error writing " + imagePath);
        return false;
    }
    entry->record = newBody;
    return true;
}

std::string KeyFromTypedPath(std::string_view typed) {
    std::string key(typed);
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

} // namespace kitloom::disc
