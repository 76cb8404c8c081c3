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

using messages::Message;

// A refusal made before any byte of the image changed says so at its end.
Message Refusal(Message reason) { return reason.Append(" ").Append(StringId::NothingWritten); }

ChangeError Refused(Message reason) { return ChangeError{true, Refusal(std::move(reason))}; }
ChangeError Failure(Message reason) { return ChangeError{false, std::move(reason)}; }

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
messages::Result<void> WriteOutput(ByteSpan data, const std::string& outputPath) {
    std::error_code error;
    if (platform::ReplaceFileAtomically(platform::PathFromUtf8(outputPath), data, error)) return {};
    return Message(StringId::WriteError, {outputPath}).Append("\n").Append(error.message());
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
// order in which the bytes would be written. False when a sector cannot be read or the
// record does not lie within the user data of one sector.
bool PatchFile(SectorPatches& patches, const DiscFileEntry& entry, const DirectoryRecordBody& newBody, ByteSpan source) {
    if (newBody.dataLengthLE != entry.record.dataLengthLE) {
        const std::size_t inner = entry.recordOffset % Sector::RawSize;
        const auto raw = patches.Sector(SectorOf(entry.recordOffset));
        if (!raw || inner < Sector::UserDataOffset || inner + BodyOffset::Size > Sector::UserDataOffset + Sector::UserDataSize)
            return false;
        const auto body = newBody.Serialise();
        std::copy(body.begin(), body.end(), raw->begin() + static_cast<std::ptrdiff_t>(inner));
    }
    for (std::size_t done = 0, block = 0; done < source.size(); ++block) {
        const auto raw = patches.Sector(std::uint64_t{entry.record.extentLocationLE} + block);
        if (!raw) return false;
        const std::size_t count = std::min(Sector::UserDataSize, source.size() - done);
        std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(done), count, raw->begin() + Sector::UserDataOffset);
        done += count;
    }
    return true;
}

// The most the journal of a change of these files holds.
std::uint64_t ChangeJournalBytes(std::span<const FileReplacement> files) {
    std::uint64_t bytes = 0;
    for (const FileReplacement& file : files) bytes += JournalBytesAtMost(file.bytes.size());
    return bytes;
}

} // namespace

std::uint64_t JournalBytesAtMost(std::uint64_t size) {
    // Each original goes into the journal with its 12-byte range header.
    constexpr std::uint64_t PieceBytes = 12 + Sector::RawSize;
    return (BlocksFor(size) + 1) * PieceBytes;
}

std::uint64_t RoomOf(const DiscFileEntry& entry) {
    return std::min<std::uint64_t>(BlocksFor(entry.record.dataLengthLE) * Sector::UserDataSize, UINT32_MAX);
}

DiscCatalogue::DiscCatalogue() = default;

DiscCatalogue::~DiscCatalogue() = default;

messages::Result<void> DiscCatalogue::Open(const std::string& path) {
    ownStore = std::make_unique<FileImageStore>(path);
    return Open(*ownStore);
}

messages::Result<void> DiscCatalogue::Open(ImageStore& imageStore) {
    store = &imageStore;
    imagePath = store->ImagePath();
    entries.clear();
    order.clear();
    problems.clear();
    writeBlocked = false;

    auto opened = OpenForReading(*store);
    if (!opened) {
        OpenFailure& failure = opened.error();
        notices.insert(notices.end(), failure.notices.begin(), failure.notices.end());
        switch (failure.step) {
        case OpenStep::Open: return Message(StringId::ImageNotFound).Append("\n").Append(imagePath);
        case OpenStep::Recover: return *failure.message;
        case OpenStep::Lock: return Message(StringId::ImageInUse, {imagePath});
        case OpenStep::Size: return Message::Verbatim(imagePath).Append(" ").Append(StringId::NotRawImage);
        }
    }
    notices.insert(notices.end(), opened->notices.begin(), opened->notices.end());
    writeBlocked = opened->writeBlocked;
    return ReadTree(*opened->image);
}

messages::Result<void> DiscCatalogue::OpenHeld(SectorSource& image, const std::string& heldImagePath) {
    store = nullptr;
    imagePath = heldImagePath;
    entries.clear();
    order.clear();
    problems.clear();
    writeBlocked = false;
    return ReadTree(image);
}

messages::Result<void> DiscCatalogue::ReadTree(SectorSource& image) {
    ImageSignatureBytes signature{};
    if (!image.ReadExactly(0, signature) || signature != ImageSignature)
        return Message::Verbatim(imagePath).Append(" ").Append(StringId::NotRawImage);
    WalkDirectoryTree(image, entries, problems);
    order = IterationOrder(entries.size());
    return {};
}

std::vector<messages::Message> DiscCatalogue::TakeNotices() { return std::exchange(notices, {}); }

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

messages::Result<void> DiscCatalogue::ExtractFile(std::string_view key, const std::string& outputPath) {
    const DiscFileEntry* entry = FindEntry(key);
    if (entry == nullptr) return messages::Error::WithoutWords();
    if ((entry->record.fileFlags & FileFlag::Directory) != 0) {
        // Its extent holds records, not a file: what came out would look like a file and be none.
        Message refusal = Refusal(Message(StringId::ExtractDirectory, {ReadableKey(key), imagePath}));
        refusal.icon = messages::Icon::Error;
        return refusal;
    }
    // By identity: "./x", "../d/x", a link or another letter case all name the image too.
    if (platform::SameFile(platform::PathFromUtf8(outputPath), platform::PathFromUtf8(imagePath)))
        return Message(StringId::OutputIsInput, {outputPath, imagePath}, messages::Icon::Error);
    const std::string keyText(key);
    auto data = ReadFiles(std::span(&keyText, 1));
    if (!data) return data.error();
    return WriteOutput(data->front(), outputPath);
}

messages::Result<std::vector<std::vector<std::uint8_t>>> DiscCatalogue::ReadFiles(std::span<const std::string> keys) {
    const Message readError(StringId::ImageReadError, {imagePath});
    std::vector<const DiscFileEntry*> wanted;
    for (const std::string& key : keys) {
        const DiscFileEntry* entry = FindEntry(key);
        if (entry == nullptr) return messages::Error::WithoutWords();
        wanted.push_back(entry);
    }
    // A catalogue over a held image reads its tree and nothing more.
    if (store == nullptr) return messages::Error::WithoutWords();
    auto opened = OpenForReading(*store, BlockedByReportedJournal() ? Recover::Skip : Recover::First);
    const auto runsPast = [&](std::string_view key) {
        return Message(readError).Append("\n").Append(StringId::FileRunsPastImageEnd, {std::string(key)});
    };
    if (!opened) {
        OpenFailure& failure = opened.error();
        notices.insert(notices.end(), failure.notices.begin(), failure.notices.end());
        switch (failure.step) {
        case OpenStep::Open: return readError;
        case OpenStep::Recover: return *failure.message;
        case OpenStep::Lock: return Message(StringId::ImageInUse, {imagePath});
        case OpenStep::Size: return runsPast(keys.front());
        }
    }
    notices.insert(notices.end(), opened->notices.begin(), opened->notices.end());
    std::vector<std::vector<std::uint8_t>> files;
    files.reserve(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const std::uint32_t size = wanted[i]->record.dataLengthLE;
        const std::uint32_t extent = wanted[i]->record.extentLocationLE;
        // Checked before any buffer is sized from the record, so no allocation exceeds the image.
        if (!ExtentInsideImage(extent, size, opened->size, LastSector::FileBytes)) return runsPast(keys[i]);
        std::vector<std::uint8_t> data;
        try {
            data.resize(size);
        } catch (const std::bad_alloc&) {
            return messages::Error::WithoutWords();
        }
        if (!ReadUserData(*opened->image, extent, data)) return readError;
        files.push_back(std::move(data));
    }
    return files;
}

messages::Result<void, ChangeError> DiscCatalogue::InsertFile(std::string_view key, const std::string& sourcePath) {
    return Insert(key, sourcePath, sourcePath);
}

messages::Result<void, ChangeError> DiscCatalogue::Insert(std::string_view key, const std::string& sourcePath,
                                                          std::string_view sourceName) {
    DiscFileEntry* entry = FindMutable(key);
    if (entry == nullptr) return ChangeError{false, messages::Error::WithoutWords()};
    auto image = OpenForWriting();
    if (!image) return image.error();
    if ((entry->record.fileFlags & FileFlag::Directory) != 0)
        return Refused(Message(StringId::InsertOverDirectory, {std::string(key), imagePath}));
    // The source is read whole before the image is touched, once it is known to fit.
    auto source = platform::File::Open(platform::PathFromUtf8(sourcePath), platform::OpenMode::Read);
    const auto sourceSize = source ? source->Size() : std::nullopt;
    if (!sourceSize) return Failure(Message(StringId::ReadError, {sourcePath}));
    if (*sourceSize > RoomOf(*entry)) {
        // Writing on would run over whatever the disc stores after this file.
        return Refused(Message(StringId::InsertLargerThanRoom, {std::string(sourceName), std::to_string(*sourceSize),
                                                                std::string(key), std::to_string(RoomOf(*entry))}));
    }
    FileReplacement file{std::string(key), {}, std::string(sourceName)};
    try {
        file.bytes.resize(static_cast<std::size_t>(*sourceSize));
    } catch (const std::bad_alloc&) {
        return ChangeError{false, messages::Error::WithoutWords()};
    }
    if (!source->ReadExactly(0, file.bytes)) return Failure(Message(StringId::ReadError, {sourcePath}));
    return Write(**image, std::span(&file, 1));
}

messages::Result<void, ChangeError> DiscCatalogue::Replace(std::span<const FileReplacement> files,
                                                           std::optional<std::uint64_t> journalBound) {
    for (const FileReplacement& file : files)
        if (FindEntry(file.key) == nullptr) return ChangeError{false, messages::Error::WithoutWords()};
    auto image = OpenForWriting();
    if (!image) return image.error();
    // Every file at fault is named, not only the first: the user mends them all at once.
    std::optional<Message> refusal;
    const auto refuse = [&](Message reason) {
        if (refusal) refusal->Append("\n").Append(reason);
        else refusal = std::move(reason);
    };
    for (const FileReplacement& file : files) {
        const DiscFileEntry& entry = *FindEntry(file.key);
        if ((entry.record.fileFlags & FileFlag::Directory) != 0)
            refuse(Message(StringId::InsertOverDirectory, {file.key, imagePath}));
        else if (file.bytes.size() > RoomOf(entry))
            refuse(Message(StringId::InsertLargerThanRoom, {file.sourceName, std::to_string(file.bytes.size()), file.key,
                                                            std::to_string(RoomOf(entry))}));
    }
    if (refusal) return Refused(std::move(*refusal));
    if (journalBound && ChangeJournalBytes(files) > *journalBound)
        return Refused(Message(StringId::ChangeTooLarge, {std::to_string(files.size()), std::to_string(*journalBound >> 20)}));
    return Write(**image, files);
}

// The patched sectors through the journal, then the image closed: the change is whole only
// once closing reported no error. Each file must fit its room (checked by the caller).
messages::Result<void, ChangeError> DiscCatalogue::Write(SectorSource& image, std::span<const FileReplacement> files) {
    const auto imageSize = image.Size();
    SectorPatches patches(image);
    std::vector<DirectoryRecordBody> bodies;
    for (const FileReplacement& file : files) {
        const DiscFileEntry& entry = *FindEntry(file.key);
        if (!imageSize || !ExtentInsideImage(entry.record.extentLocationLE, file.bytes.size(), *imageSize, LastSector::Whole))
            return Failure(Message(StringId::WriteError, {imagePath}).Append("\n").Append(
                Refusal(Message(StringId::FileRunsPastImageEnd, {file.key}))));
        DirectoryRecordBody newBody = entry.record;
        newBody.SetDataLength(static_cast<std::uint32_t>(file.bytes.size()));
        if (!PatchFile(patches, entry, newBody, file.bytes)) return Failure(Message(StringId::ReadError, {imagePath}));
        bodies.push_back(newBody);
    }
    const auto changes = patches.Changes();
    if (!changes.empty()) {
        if (auto applied = ApplyChanges(*store, image, changes); !applied) {
            Message failure(StringId::WriteError, {imagePath});
            for (const Message& why : applied.error().Messages()) failure.Append("\n").Append(why);
            return Failure(std::move(failure));
        }
    }
    if (!image.Close()) return Failure(Message(StringId::WriteError, {imagePath}));
    for (std::size_t i = 0; i < files.size(); ++i) FindMutable(files[i].key)->record = bodies[i];
    return {};
}

// The image, open for writing and locked, with any interrupted change rolled back.
messages::Result<std::unique_ptr<SectorSource>, ChangeError> DiscCatalogue::OpenForWriting() {
    if (store == nullptr) return ChangeError{false, messages::Error::WithoutWords()};
    auto opened = OpenForChange(*store);
    if (!opened) {
        OpenFailure& failure = opened.error();
        switch (failure.step) {
        case OpenStep::Open: return Failure(Message(StringId::ReadError, {imagePath}));
        case OpenStep::Lock: return Failure(Message(StringId::ImageInUse, {imagePath}));
        case OpenStep::Size: return Failure(Message(StringId::ReadError, {imagePath}));
        case OpenStep::Recover:
            // A journal Open told the user about already fails without a second word.
            if (BlockedByReportedJournal() || !failure.message) return ChangeError{false, messages::Error::WithoutWords()};
            return Failure(*failure.message);
        }
    }
    notices.insert(notices.end(), opened->notices.begin(), opened->notices.end());
    return std::move(opened->image);
}

bool DiscCatalogue::BlockedByReportedJournal() { return writeBlocked && store->JournalExists(); }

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
