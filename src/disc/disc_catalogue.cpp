#include "disc/disc_catalogue.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <new>

#include "disc/edc_ecc.h"
#include "disc/file_image_store.h"
#include "disc/image_journal.h"
#include "disc/raw_image.h"
#include "disc/sector_runs.h"
#include "platform/file.h"
#include "messages/string_table.h"

namespace kitloom::disc {
namespace {

using messages::FormatString;
using messages::StringId;

constexpr std::uint32_t BucketCount = 17;
constexpr std::uint32_t IndicesPerBucketRun = 16;

// The map's iteration order over `count` entries: bucket 0 to 16; within a bucket the
// newest entry heads the chain.
//
// Why not simply discovery order: Kitloom has always kept its entries in a 17-bucket
// chained hash map and searched and listed them in the map's order, and that order is
// behaviour users see. It is the order `ls` prints. And it decides which entry a key
// finds when the catalogue holds that key twice: the walk reads on past a directory's
// last block into whatever records follow and catalogues them under that directory's
// path too, and some rips and patched images carry two records of one name. The first
// entry in this order is the copy that extraction reads and that insertion overwrites;
// in discovery order a swap would read or patch the other copy, and the image would no
// longer be patched where it always was. Keep the order exactly, odd as it looks.
std::vector<std::uint32_t> IterationOrder(std::size_t count) {
    std::vector<std::uint32_t> order;
    order.reserve(count);
    for (std::uint32_t bucket = 0; bucket < BucketCount; ++bucket) {
        for (auto k = static_cast<std::uint32_t>(count); k-- > 0;) {
            if ((k / IndicesPerBucketRun) % BucketCount == bucket) order.push_back(k);
        }
    }
    return order;
}

// A refusal made before any byte of the image changed says so at its end.
std::string Refusal(std::string reason) {
    return reason + " " + std::string(messages::LoadString(StringId::NothingWritten));
}

// How much of its last sector a file needs: a reader only the file's own bytes, a writer
// the whole sector, since it rewrites the sector with fresh codes.
enum class LastSector { FileBytes, Whole };

// Whether the blocks a file of `size` bytes covers from `extent` on lie in an image of
// `imageSize` bytes.
bool ExtentInsideImage(std::uint32_t extent, std::uint64_t size, std::uint64_t imageSize, LastSector last) {
    if (size == 0) return true;
    const std::uint64_t blocks = BlocksFor(size);
    const std::uint64_t lastBlockBytes = size - (blocks - 1) * Sector::UserDataSize;
    const std::uint64_t end = last == LastSector::Whole ? SectorOffset(extent + blocks)
                                                        : BlockOffset(extent + blocks - 1) + lastBlockBytes;
    return end <= imageSize;
}

// The user data of the blocks from `extent` on into `data`, whole runs of sectors at a
// time; nothing of the framing reaches it.
bool ReadUserData(SectorSource& image, std::uint32_t extent, std::span<std::uint8_t> data) {
    if (data.empty()) return true;
    const std::uint64_t blocks = BlocksFor(data.size());
    const std::size_t lastBytes = data.size() - static_cast<std::size_t>(blocks - 1) * Sector::UserDataSize;
    std::size_t done = 0;
    const RunReadEnd read =
        ReadSectorRun(image, extent, blocks, Sector::UserDataOffset + lastBytes, [&](std::uint64_t, ByteSpan piece) {
            for (std::size_t at = 0; at < piece.size(); at += Sector::RawSize) {
                const std::size_t count = std::min(Sector::UserDataSize, data.size() - done);
                std::copy_n(piece.begin() + static_cast<std::ptrdiff_t>(at + Sector::UserDataOffset), count,
                            data.begin() + static_cast<std::ptrdiff_t>(done));
                done += count;
            }
            return true;
        });
    return read.how == RunRead::Whole;
}

// A new file of exactly these bytes, or none: a partial copy is worse than none, as it
// looks like the file. A file that was there stays as it was until the new one is whole.
bool WriteOutput(ByteSpan data, const std::string& outputPath, messages::Prompts& prompts) {
    std::error_code error;
    if (platform::ReplaceFileAtomically(platform::PathFromUtf8(outputPath), data, error)) return true;
    prompts.Message(FormatString(StringId::WriteError, {outputPath}) + "\n" + error.message());
    return false;
}

// Whole raw sectors, read once and patched in memory, so that their EDC and ECC can follow
// the new user data.
class SectorPatches {
public:
    explicit SectorPatches(SectorSource& image) : image(image) {}

    // The sector's bytes to patch; nothing when it cannot be read whole.
    std::optional<RawSector> Sector(std::uint64_t sector) {
        auto [it, added] = sectors.try_emplace(sector);
        if (added && !image.ReadSector(sector, it->second.original)) return std::nullopt;
        if (added) it->second.patched = it->second.original;
        return RawSector(it->second.patched);
    }

    // One change per sector that differs from the image, codes made fresh. An unchanged
    // sector keeps every byte, codes included; a sector that is not Mode 2 keeps its old codes.
    std::vector<ImageChange> Changes() {
        std::vector<ImageChange> changes;
        for (auto& [sector, bytes] : sectors) {
            if (bytes.patched == bytes.original) continue;
            RegenerateSectorCodes(bytes.patched);
            changes.push_back({SectorOffset(sector), {bytes.original.begin(), bytes.original.end()},
                               {bytes.patched.begin(), bytes.patched.end()}});
        }
        return changes;
    }

private:
    struct Patched {
        std::array<std::uint8_t, Sector::RawSize> original{};
        std::array<std::uint8_t, Sector::RawSize> patched{};
    };
    SectorSource& image;
    std::map<std::uint64_t, Patched> sectors;
};

// The new record body, if the size changed, then the source over the file's blocks: the
// order in which the bytes would be written. Nothing when a sector cannot be read or the
// record does not lie within the user data of one sector.
std::optional<std::vector<ImageChange>> PatchSectors(SectorSource& image, const DiscFileEntry& entry,
                                                     const DirectoryRecordBody& newBody, ByteSpan source) {
    SectorPatches patches(image);
    if (newBody.dataLengthLE != entry.record.dataLengthLE) {
        const std::size_t inner = entry.recordOffset % Sector::RawSize;
        const auto raw = patches.Sector(SectorOf(entry.recordOffset));
        if (!raw || inner < Sector::UserDataOffset || inner + BodyOffset::Size > Sector::UserDataOffset + Sector::UserDataSize)
            return std::nullopt;
        const auto body = newBody.Serialise();
        std::copy(body.begin(), body.end(), raw->begin() + static_cast<std::ptrdiff_t>(inner));
    }
    for (std::size_t done = 0, block = 0; done < source.size(); ++block) {
        const auto raw = patches.Sector(std::uint64_t{entry.record.extentLocationLE} + block);
        if (!raw) return std::nullopt;
        const std::size_t count = std::min(Sector::UserDataSize, source.size() - done);
        std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(done), count, raw->begin() + Sector::UserDataOffset);
        done += count;
    }
    return patches.Changes();
}

} // namespace

DiscCatalogue::DiscCatalogue(messages::Prompts& prompts) : prompts(prompts) {}

DiscCatalogue::~DiscCatalogue() = default;

bool DiscCatalogue::Open(const std::string& path) {
    ownStore = std::make_unique<FileImageStore>(path);
    return Open(*ownStore);
}

bool DiscCatalogue::Open(ImageStore& imageStore) {
    store = &imageStore;
    imagePath = store->ImagePath();
    entries.clear();
    order.clear();
    problems.clear();
    writeBlocked = false;

    auto image = store->OpenImage(ImageAccess::Read);
    if (!image) {
        prompts.Message(std::string(messages::LoadString(StringId::ImageNotFound)) + "\n" + imagePath);
        return false;
    }
    const RecoveryOutcome recovery = RecoverInterruptedChange(*store, prompts);
    if (recovery == RecoveryOutcome::InUse) return false;
    writeBlocked = !MayWrite(recovery);
    if (!image->TryLock(ImageLock::Shared)) {
        prompts.Message(FormatString(StringId::ImageInUse, {imagePath}));
        return false;
    }
    ImageSignatureBytes signature{};
    if (!image->ReadExactly(0, signature) || signature != ImageSignature) {
        prompts.Message(imagePath + " " + std::string(messages::LoadString(StringId::NotRawImage)));
        return false;
    }
    WalkDirectoryTree(*image, entries, problems);
    order = IterationOrder(entries.size());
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
    if ((entry->record.fileFlags & FileFlag::Directory) != 0) {
        // Its extent holds records, not a file: what came out would look like a file and be none.
        prompts.Message(Refusal(FormatString(StringId::ExtractDirectory, {ReadableKey(key), imagePath})),
                        messages::Icon::Error);
        return false;
    }
    // By identity: "./x", "../d/x", a link or another letter case all name the image too.
    if (platform::SameFile(platform::PathFromUtf8(outputPath), platform::PathFromUtf8(imagePath))) {
        prompts.Message(FormatString(StringId::OutputIsInput, {outputPath, imagePath}), messages::Icon::Error);
        return false;
    }
    const auto data = ReadFile(*entry, key);
    return data && WriteOutput(*data, outputPath, prompts);
}

std::optional<std::vector<std::uint8_t>> DiscCatalogue::ReadFile(const DiscFileEntry& entry, std::string_view key) {
    const std::uint32_t size = entry.record.dataLengthLE;
    const std::uint32_t extent = entry.record.extentLocationLE;
    const std::string readError = FormatString(StringId::ImageReadError, {imagePath});
    if (!BlockedByReportedJournal() && RecoverInterruptedChange(*store, prompts) == RecoveryOutcome::InUse)
        return std::nullopt;
    auto image = store->OpenImage(ImageAccess::Read);
    if (!image) {
        prompts.Message(readError);
        return std::nullopt;
    }
    if (!image->TryLock(ImageLock::Shared)) {
        prompts.Message(FormatString(StringId::ImageInUse, {imagePath}));
        return std::nullopt;
    }
    const auto imageSize = image->Size();
    // Checked before any buffer is sized from the record, so no allocation exceeds the image.
    if (!imageSize || !ExtentInsideImage(extent, size, *imageSize, LastSector::FileBytes)) {
        prompts.Message(readError + "\n" + FormatString(StringId::FileRunsPastImageEnd, {key}));
        return std::nullopt;
    }
    std::vector<std::uint8_t> data;
    try {
        data.resize(size);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (!ReadUserData(*image, extent, data)) {
        prompts.Message(readError);
        return std::nullopt;
    }
    return data;
}

bool DiscCatalogue::InsertFile(std::string_view key, const std::string& sourcePath) {
    return Insert(key, sourcePath, sourcePath) == InsertResult::Inserted;
}

InsertResult DiscCatalogue::Insert(std::string_view key, const std::string& sourcePath, std::string_view sourceName) {
    DiscFileEntry* entry = FindMutable(key);
    if (entry == nullptr) return InsertResult::Failed;
    auto image = OpenForWriting();
    if (!image) return InsertResult::Failed;
    if (!MayWriteOver(*entry, key)) return InsertResult::Refused;
    // The whole source is read before the image is touched, once it is known to fit.
    auto source = platform::File::Open(platform::PathFromUtf8(sourcePath), platform::OpenMode::Read);
    const auto sourceSize = source ? source->Size() : std::nullopt;
    if (!sourceSize) {
        prompts.Message(FormatString(StringId::ReadError, {sourcePath}));
        return InsertResult::Failed;
    }
    if (const auto unfit = WhyItDoesNotFit(*entry, key, sourceName, *sourceSize, *image)) return *unfit;
    const auto data = ReadSource(*source, *sourceSize, sourcePath);
    if (!data) return InsertResult::Failed;
    DirectoryRecordBody newBody = entry->record;
    newBody.SetDataLength(static_cast<std::uint32_t>(data->size()));
    if (!WriteChanges(*image, *entry, newBody, *data)) return InsertResult::Failed;
    entry->record = newBody;
    return InsertResult::Inserted;
}

// The image, open for writing and locked, with any interrupted change rolled back.
std::unique_ptr<SectorSource> DiscCatalogue::OpenForWriting() {
    auto image = store->OpenImage(ImageAccess::ReadWrite);
    if (!image) {
        prompts.Message(FormatString(StringId::ReadError, {imagePath}));
        return nullptr;
    }
    if (!image->TryLock(ImageLock::Exclusive)) {
        prompts.Message(FormatString(StringId::ImageInUse, {imagePath}));
        return nullptr;
    }
    if (BlockedByReportedJournal() || !MayWrite(RecoverLocked(*store, *image, prompts))) return nullptr;
    return image;
}

bool DiscCatalogue::BlockedByReportedJournal() { return writeBlocked && store->JournalExists(); }

bool DiscCatalogue::MayWriteOver(const DiscFileEntry& entry, std::string_view key) {
    if ((entry.record.fileFlags & FileFlag::Directory) == 0) return true;
    // A directory's extent holds its records; file bytes written there would cut off
    // everything below it.
    prompts.Message(Refusal(FormatString(StringId::InsertOverDirectory, {key, imagePath})));
    return false;
}

std::optional<std::vector<std::uint8_t>> DiscCatalogue::ReadSource(platform::File& source, std::uint64_t size,
                                                                   const std::string& sourcePath) {
    std::vector<std::uint8_t> data;
    try {
        data.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (!source.ReadExactly(0, data)) {
        prompts.Message(FormatString(StringId::ReadError, {sourcePath}));
        return std::nullopt;
    }
    return data;
}

// Nothing when the source fits; Refused when it is larger than the room of the file it
// would replace (the image is sound, the choice is wrong); Failed when that room does not
// lie in the image.
std::optional<InsertResult> DiscCatalogue::WhyItDoesNotFit(const DiscFileEntry& entry, std::string_view key,
                                                           std::string_view sourceName, std::uint64_t sourceSize,
                                                           SectorSource& image) {
    // The directory record holds the size in 32 bits, so no room is larger than that.
    const std::uint64_t room =
        std::min<std::uint64_t>(BlocksFor(entry.record.dataLengthLE) * Sector::UserDataSize, UINT32_MAX);
    if (sourceSize > room) {
        // Writing on would run over whatever the disc stores after this file.
        prompts.Message(Refusal(FormatString(StringId::InsertLargerThanRoom, {sourceName, std::to_string(sourceSize), key,
                                                                             std::to_string(room)})));
        return InsertResult::Refused;
    }
    const auto imageSize = image.Size();
    if (!imageSize || !ExtentInsideImage(entry.record.extentLocationLE, sourceSize, *imageSize, LastSector::Whole)) {
        prompts.Message(FormatString(StringId::WriteError, {imagePath}) + "\n" +
                        Refusal(FormatString(StringId::FileRunsPastImageEnd, {key})));
        return InsertResult::Failed;
    }
    return std::nullopt;
}

// The patched sectors through the journal, then the image closed: the change is whole
// only once closing reported no error.
bool DiscCatalogue::WriteChanges(SectorSource& image, const DiscFileEntry& entry, const DirectoryRecordBody& newBody,
                                 const std::vector<std::uint8_t>& source) {
    const auto changes = PatchSectors(image, entry, newBody, source);
    if (!changes) {
        prompts.Message(FormatString(StringId::ReadError, {imagePath}));
        return false;
    }
    std::string failure;
    if (!changes->empty() && !ApplyChanges(*store, image, *changes, failure)) {
        prompts.Message(FormatString(StringId::WriteError, {imagePath}) + "\n" + failure);
        return false;
    }
    if (!image.Close()) {
        prompts.Message(FormatString(StringId::WriteError, {imagePath}));
        return false;
    }
    return true;
}

std::string KeyFromTypedPath(std::string_view typed) {
    std::string key(typed);
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

std::string ReadableKey(std::string_view key) {
    std::string shown;
    for (const char c : key) {
        if (static_cast<unsigned char>(c) >= 0x20) {
            shown += c;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
        shown += escaped;
    }
    return shown;
}

} // namespace kitloom::disc
