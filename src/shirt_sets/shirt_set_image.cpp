#include "shirt_sets/shirt_set_image.h"

#include <algorithm>
#include <memory>

#include "composer/tex_format.h"
#include "disc/disc_catalogue.h"
#include "disc/raw_image.h"
#include "platform/file.h"

namespace kitloom::shirt_sets {
namespace {

using messages::Error;
using messages::Icon;
using messages::Message;
using messages::StringId;
using platform::PathFromUtf8;

std::string TeamKey(std::size_t team) { return "\\BIN\\" + games::TexFileName(static_cast<unsigned>(team)); }

std::string GameName(games::GameId game) { return std::string(games::GameNames[static_cast<std::size_t>(game)]); }

std::string NameList(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += "\n" + name;
    return list;
}

messages::Result<void> CheckGame(games::GameId game) {
    if (games::TeamTableOf(game).empty()) return Error(StringId::NoSuchGame, {std::to_string(game)}, Icon::Error);
    return {};
}

// The image's catalogue, open, with whatever it said on the way kept for the shell.
struct OpenImage {
    disc::DiscCatalogue catalogue;
    std::vector<Message> notices;
};

// The image file at the path, or the one a store holds when there is a store.
messages::Result<std::unique_ptr<OpenImage>> Open(const std::string& imagePath, disc::ImageStore* store = nullptr) {
    auto image = std::make_unique<OpenImage>();
    auto opened = store != nullptr ? image->catalogue.Open(*store) : image->catalogue.Open(imagePath);
    image->notices = image->catalogue.TakeNotices();
    if (!opened) return opened.error();
    return image;
}

// What opening the image said on the way (an interrupted change rolled back) comes before
// what went wrong afterwards, as the user would have read it.
Error AfterNotices(const std::vector<Message>& notices, const Error& error) {
    if (notices.empty()) return error;
    Error all(notices.front());
    for (std::size_t k = 1; k < notices.size(); ++k) all.Then(notices[k]);
    for (const Message& message : error.Messages()) all.Then(message);
    return all;
}

// The team's file on the disc, or why there is none to replace.
messages::Result<const disc::DiscFileEntry*> TeamEntry(const disc::DiscCatalogue& catalogue, std::size_t team,
                                                       const std::string& imagePath) {
    const std::string key = TeamKey(team);
    const disc::DiscFileEntry* entry = catalogue.FindEntry(key);
    if (entry == nullptr) return Error(StringId::NoSuchDiscFile, {key, imagePath}, Icon::Error);
    if ((entry->record.fileFlags & disc::FileFlag::Directory) != 0)
        return Error(StringId::InsertOverDirectory, {key, imagePath}, Icon::Error);
    return entry;
}

// The most the journal of changing these teams may hold, reckoned as the catalogue reckons
// it before it writes, so that a set it would refuse is refused here, before a backup is
// written.
std::uint64_t JournalBytesAtMost(const std::vector<TeamChange>& teams) {
    std::uint64_t bytes = 0;
    for (const TeamChange& change : teams)
        if (!change.Unchanged()) bytes += disc::JournalBytesAtMost(change.bytes.size());
    return bytes;
}

// A set file's bytes when it fits the room of its team's file; else what is wrong with it.
// The size is known before a byte is read, so a huge file is never read into memory: one
// larger than a whole change may hold is left unread for the journal's bound to refuse.
messages::Result<std::optional<std::vector<std::uint8_t>>> ReadSetFile(const SetFile& file, const std::string& key,
                                                                       std::uint64_t room) {
    std::error_code error;
    auto opened = platform::File::Open(PathFromUtf8(file.path), platform::OpenMode::Read, error);
    const auto size = opened ? opened->Size() : std::nullopt;
    if (!size) {
        const std::string reason = error ? error.message() : std::make_error_code(std::errc::io_error).message();
        return Error(StringId::ShirtSetFileUnreadable, {file.path, reason}, Icon::Error);
    }
    // Writing on would run over whatever the disc stores after this file.
    if (*size > room)
        return Error(StringId::InsertLargerThanRoom, {file.path, std::to_string(*size), key, std::to_string(room)},
                     Icon::Error);
    if (*size > disc::MaxChangeJournalBytes) return std::optional<std::vector<std::uint8_t>>();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
    if (!opened->ReadExactly(0, bytes))
        return Error(StringId::ShirtSetFileUnreadable,
                     {file.path, std::make_error_code(std::errc::io_error).message()}, Icon::Error);
    return std::optional(std::move(bytes));
}

Error JournalBoundError(const std::string& folder, std::uint64_t journal) {
    return Error(StringId::ShirtSetTooLargeForJournal,
                 {folder, std::to_string(journal), std::to_string(disc::MaxChangeJournalBytes)}, Icon::Error);
}

Message Faults(const std::string& folder, const std::vector<Message>& faults) {
    Message message(StringId::ShirtSetFilesAtFault, {folder, ""}, Icon::Error);
    for (const Message& fault : faults) message.Append("\n").Append(fault);
    return message;
}

} // namespace

// ---- Export

messages::Result<ExportPlan> PlanExport(games::GameId game, const std::string& imagePath, const std::string& folder) {
    if (auto known = CheckGame(game); !known) return known.error();
    const auto table = games::TeamTableOf(game);
    auto image = Open(imagePath);
    if (!image) return image.error();
    ExportPlan plan{game, imagePath, folder, {}, {}, (*image)->notices};
    std::vector<std::string> keys;
    for (std::size_t team = 0; team < table.size(); ++team) {
        auto entry = TeamEntry((*image)->catalogue, team, imagePath);
        if (!entry) return AfterNotices(plan.notices, entry.error());
        keys.push_back(TeamKey(team));
    }
    auto files = (*image)->catalogue.ReadFiles(keys);
    if (!files) return AfterNotices(plan.notices, files.error());
    for (std::size_t team = 0; team < table.size(); ++team) plan.entries.push_back({team, std::move((*files)[team])});
    auto replaced = FilesWritingWouldReplace(game, folder, plan.entries);
    if (!replaced) return AfterNotices(plan.notices, replaced.error());
    plan.replaced = std::move(*replaced);
    return plan;
}

std::optional<Message> ReplaceQuestion(const std::string& folder, const std::vector<std::string>& replaced) {
    if (replaced.empty()) return std::nullopt;
    return Message(StringId::ShirtSetReplaceQuestion, {folder, NameList(replaced)}, Icon::Information);
}

messages::Result<Message> Export(const ExportPlan& plan) {
    auto written = WriteSet(plan.game, plan.folder, plan.entries, plan.imagePath);
    if (!written) return written.error();
    return Message(StringId::ShirtSetExported, {plan.folder, std::to_string(plan.entries.size())}, Icon::Information)
        .WithCaption(StringId::SuccessCaption);
}

// ---- Apply

std::size_t ApplyPlan::ChangedCount() const {
    return static_cast<std::size_t>(
        std::count_if(teams.begin(), teams.end(), [](const TeamChange& change) { return !change.Unchanged(); }));
}

messages::Result<ApplyPlan> PlanApply(games::GameId game, const std::string& imagePath, const std::string& folder) {
    if (auto known = CheckGame(game); !known) return known.error();
    auto set = ReadSetFolder(game, folder);
    if (!set) return set.error();
    auto image = Open(imagePath);
    if (!image) return image.error();
    const disc::DiscCatalogue& catalogue = (*image)->catalogue;

    ApplyPlan plan{game, imagePath, folder, {}, {}, (*image)->notices};
    if (set->indexNotice) plan.notices.push_back(*set->indexNotice);
    if (!set->ignored.empty()) {
        std::string list;
        for (const std::string& name : set->ignored) list += (list.empty() ? "" : ", ") + name;
        plan.notices.emplace_back(StringId::ShirtSetIgnoredFiles, std::vector<std::string>{folder, GameName(game), list},
                                  Icon::Information);
    }

    // Every file at fault is named, not only the first.
    std::vector<Message> faults;
    bool tooLargeForAChange = false;
    for (const SetFile& file : set->files) {
        const std::string key = TeamKey(file.team);
        auto entry = TeamEntry(catalogue, file.team, imagePath);
        if (!entry) {
            faults.push_back(entry.error().Messages().front());
            continue;
        }
        auto bytes = ReadSetFile(file, key, disc::RoomOf(**entry));
        if (!bytes) {
            faults.push_back(bytes.error().Messages().front());
            continue;
        }
        if (!*bytes) {
            tooLargeForAChange = true;
            continue;
        }
        if (!composer::CheckTexHeader(**bytes)) plan.headerRuleBroken.push_back(file.path);
        plan.teams.push_back({file.team, file.name, key, std::move(**bytes), {}});
    }
    if (!faults.empty()) return AfterNotices(plan.notices, Error(Faults(folder, faults)));
    if (tooLargeForAChange) return AfterNotices(plan.notices, JournalBoundError(folder, disc::MaxChangeJournalBytes + 1));

    std::vector<std::string> keys;
    for (const TeamChange& change : plan.teams) keys.push_back(change.key);
    auto originals = (*image)->catalogue.ReadFiles(keys);
    if (!originals) return AfterNotices(plan.notices, originals.error());
    for (std::size_t k = 0; k < plan.teams.size(); ++k) plan.teams[k].original = std::move((*originals)[k]);

    if (const std::uint64_t journal = JournalBytesAtMost(plan.teams); journal > disc::MaxChangeJournalBytes)
        return AfterNotices(plan.notices, JournalBoundError(folder, journal));
    return plan;
}

std::optional<Message> HeaderQuestion(const ApplyPlan& plan) {
    if (plan.headerRuleBroken.empty()) return std::nullopt;
    return Message(StringId::ShirtSetHeaderRuleBroken, {NameList(plan.headerRuleBroken)}, Icon::Error)
        .Append(StringId::TexNotStandard);
}

Error HeaderRefusal(const ApplyPlan& plan) {
    return Error(StringId::ShirtSetHeaderRefused, {NameList(plan.headerRuleBroken)}, Icon::Error);
}

Message Summary(const ApplyPlan& plan) {
    const auto table = games::TeamTableOf(plan.game);
    Message summary(StringId::ShirtSetSummaryHead, {GameName(plan.game), plan.imagePath, plan.folder},
                    Icon::Information);
    for (const TeamChange& change : plan.teams) {
        const std::string team(table[change.team]);
        const std::string file = games::TexFileName(static_cast<unsigned>(change.team));
        if (change.Unchanged())
            summary.Append(StringId::ShirtSetSummaryUnchanged, {team, file});
        else
            summary.Append(StringId::ShirtSetSummaryChanged, {team, file, std::to_string(change.original.size()),
                                                              std::to_string(change.bytes.size())});
    }
    return summary.Append(StringId::ShirtSetSummaryAsk);
}

messages::Result<std::vector<std::string>> BackupWouldReplace(const ApplyPlan& plan, const std::string& backupFolder) {
    const auto backup = PathFromUtf8(backupFolder);
    if (platform::SameFile(backup, PathFromUtf8(plan.folder)))
        return Error(StringId::ShirtSetBackupIsSet, {backupFolder}, Icon::Error);
    std::vector<SetEntry> entries;
    for (const TeamChange& change : plan.teams)
        if (!change.Unchanged()) entries.push_back({change.team, {}});
    return FilesWritingWouldReplace(plan.game, backupFolder, entries);
}

messages::Result<Message> Apply(const ApplyPlan& plan, bool headerRuleAccepted,
                                const std::optional<std::string>& backupFolder) {
    return Apply(plan, headerRuleAccepted, backupFolder, nullptr);
}

messages::Result<Message> Apply(const ApplyPlan& plan, bool headerRuleAccepted,
                                const std::optional<std::string>& backupFolder, disc::ImageStore* store) {
    if (!plan.headerRuleBroken.empty() && !headerRuleAccepted) return HeaderRefusal(plan);
    if (plan.ChangedCount() == 0)
        return Message(StringId::ShirtSetNothingToChange, {plan.folder}, Icon::Information);

    std::vector<SetEntry> backup;
    std::vector<disc::FileReplacement> files;
    for (const TeamChange& change : plan.teams) {
        if (change.Unchanged()) continue;
        backup.push_back({change.team, change.original});
        const auto source = PathFromUtf8(plan.folder) / PathFromUtf8(change.fileName);
        files.push_back({change.key, change.bytes, platform::PathToUtf8(source)});
    }
    auto image = Open(plan.imagePath, store);
    if (!image) return image.error();
    // What the plan read must still be there: the backup and the summary were made from it.
    std::vector<std::string> keys;
    for (const disc::FileReplacement& file : files) keys.push_back(file.key);
    auto now = (*image)->catalogue.ReadFiles(keys);
    if (!now) return AfterNotices((*image)->notices, now.error());
    for (std::size_t k = 0; k < backup.size(); ++k)
        if ((*now)[k] != backup[k].bytes)
            return AfterNotices((*image)->notices, Error(StringId::ShirtSetImageChanged, {plan.imagePath}, Icon::Error));

    if (backupFolder) {
        if (auto replaced = BackupWouldReplace(plan, *backupFolder); !replaced) return replaced.error();
        auto written = WriteSet(plan.game, *backupFolder, backup, plan.imagePath);
        if (!written) return Error(written.error()).Then(Message(StringId::ShirtSetBackupFailed, {}, Icon::Error));
    }
    auto replaced = (*image)->catalogue.Replace(files);
    if (!replaced) return AfterNotices((*image)->notices, replaced.error().error);
    Message done(StringId::ShirtSetApplied, {plan.imagePath, std::to_string(files.size())}, Icon::Information);
    if (backupFolder) done.Append(StringId::ShirtSetBackupKept, {*backupFolder});
    return done.WithCaption(StringId::SuccessCaption);
}

} // namespace kitloom::shirt_sets
