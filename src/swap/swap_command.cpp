#include "swap/swap_command.h"

#include <optional>
#include <vector>

#include "disc/disc_catalogue.h"
#include "messages/error.h"
#include "platform/file.h"
#include "platform/program_folder.h"
#include "messages/string_table.h"

namespace kitloom::swap {
namespace {

using messages::Icon;
using messages::Message;
using platform::PathFromUtf8;
using messages::StringId;

constexpr char Separator = static_cast<char>(platform::fs::path::preferred_separator);

// A team's file name becomes part of a disc key and of a path in the work folder, so it
// must be a bare name.
bool IsBareFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// Whether a new file can be made in the folder: the work file itself is created empty,
// exclusively, so nothing that was there before can be mistaken for it.
bool CreateEmptyWorkFile(const std::string& path) {
    return platform::File::Open(PathFromUtf8(path), platform::OpenMode::CreateNewPrivate).has_value();
}

// Removes a work file that an earlier run left behind; false when there is one and it
// cannot be removed.
bool RemoveStaleFile(const std::string& path) {
    const auto file = PathFromUtf8(path);
    if (!platform::FileExists(file)) return true;
    return !platform::IsFolder(file) && platform::RemoveFile(file);
}

struct WorkPlace {
    std::string folder;
    std::string file;
    bool privateFolder = false;
    // The shared work folder is locked while a swap uses it: a second Kitloom running a swap
    // at the same moment must not take the first one's work file for a stale one and replace it.
    std::optional<platform::FolderLock> lock;
};

// The folder the work file goes in. A shared work folder, where there is one, is tried
// first; where there is none (Linux, macOS), where it can't be created or written (a
// program installed in a system folder), or where another swap holds it, a private folder
// is made for this command.
std::optional<WorkPlace> PrepareWorkFile(const std::string& workFolder, const std::string& fileName) {
    if (!workFolder.empty()) {
        WorkPlace place{workFolder, workFolder + Separator + fileName, false,
                        platform::FolderLock::TryAcquire(PathFromUtf8(workFolder))};
        if (place.lock && RemoveStaleFile(place.file) && CreateEmptyWorkFile(place.file)) return place;
    }
    const auto made = platform::MakePrivateFolder("kitloom");
    if (!made) return std::nullopt;
    const std::string folder = platform::PathToUtf8(*made);
    WorkPlace place{folder, folder + Separator + fileName, true, std::nullopt};
    if (!CreateEmptyWorkFile(place.file)) {
        platform::RemoveEmptyFolder(*made);
        return std::nullopt;
    }
    return place;
}

// The shared work folder may hold, under the work file's name, the very image or custom
// file the user chose (an image stored as TEX_05.BIN in "Temp"): the stale work file
// removed before the extraction would be that file. Told by file identity, not by the
// text of the paths; a private folder is new, so nothing in it can be the user's.
std::optional<messages::Message> WorkFileClash(const Swap& swap, const SwapNames& names) {
    if (names.customChosen || swap.workFolder.empty()) return std::nullopt;
    const std::string workFile = swap.workFolder + Separator + names.insertTexName;
    std::vector<const std::string*> inputs{&swap.imagePath};
    for (const std::string& kept : swap.keep) inputs.push_back(&kept);
    for (const std::string* input : inputs) {
        if (!input->empty() && platform::SameFile(PathFromUtf8(workFile), PathFromUtf8(*input)))
            return Message(StringId::OutputIsInput, {workFile, *input}, Icon::Error);
    }
    return std::nullopt;
}

// The catalogue's notices, then the failure's own messages.
void Collect(std::vector<Message>& said, disc::DiscCatalogue& catalogue, const messages::Error* failure) {
    for (Message& notice : catalogue.TakeNotices()) said.push_back(std::move(notice));
    if (failure != nullptr) said.insert(said.end(), failure->Messages().begin(), failure->Messages().end());
}

messages::Error Failed(std::vector<Message> said) {
    messages::Error error = messages::Error::WithoutWords();
    for (Message& message : said) error.Then(std::move(message));
    return error;
}

} // namespace

std::string DefaultWorkFolder() {
    const auto folder = platform::WorkFolderBesideProgram();
    return folder ? platform::PathToUtf8(*folder) : std::string();
}

SwapNames NamesOf(const Swap& swap) {
    SwapNames names;
    if (const auto* custom = std::get_if<CustomFile>(&swap.source)) {
        names.insertTexName = custom->path;
        names.customChosen = true;
    } else {
        names.insertTexName = std::get<games::TeamEntry>(swap.source).texFileName;
    }
    names.overwriteTexName = swap.target.texFileName;
    return names;
}

messages::Result<Message> SwapSummary(const Swap& swap) {
    const auto* readTeam = std::get_if<games::TeamEntry>(&swap.source);
    // A team without a file of its own on the disc is treated like no selection at all.
    if ((readTeam != nullptr && !IsBareFileName(readTeam->texFileName)) || !IsBareFileName(swap.target.texFileName))
        return messages::Error(StringId::SelectionInvalid, {}, Icon::Error);
    const SwapNames names = NamesOf(swap);
    const std::string readName = readTeam != nullptr ? readTeam->displayName : std::string(games::CustomItemText);
    const auto gameName = swap.game >= 0 && swap.game < games::GameCount ? games::GameNames[static_cast<std::size_t>(swap.game)]
                                                                         : std::string_view();
    return Message(StringId::SwapSummary, {std::string(gameName), swap.imagePath, readName, names.insertTexName,
                                           swap.target.displayName, names.overwriteTexName},
                   Icon::Information);
}

messages::Result<std::vector<Message>> RunSwap(const Swap& swap) {
    const SwapNames names = NamesOf(swap);
    if (auto clash = WorkFileClash(swap, names)) return messages::Error(std::move(*clash));

    std::vector<Message> said;
    disc::DiscCatalogue catalogue;
    // A failed Open leaves the catalogue empty; the steps below then fail and say so in turn.
    const auto opened = catalogue.Open(swap.imagePath);
    Collect(said, catalogue, opened ? nullptr : &opened.error());

    // That it exists already, or can't be made, is no failure here.
    if (!swap.workFolder.empty()) platform::CreateFolder(PathFromUtf8(swap.workFolder));

    const std::string overwriteKey = "\\BIN\\" + names.overwriteTexName;
    // A refusal (the source does not fit) has said what was wrong and left the image as it
    // was; only a real failure earns the warning about the file system.
    const auto insert = [&](const std::string& sourcePath, std::string_view sourceName) {
        const auto inserted = catalogue.Insert(overwriteKey, sourcePath, sourceName);
        Collect(said, catalogue, inserted ? nullptr : &inserted.error().error);
        if (!inserted && !inserted.error().refused) said.emplace_back(StringId::InsertFailed, std::vector<std::string>{}, Icon::Error);
        return inserted.has_value();
    };
    bool inserted = false;
    std::optional<WorkPlace> work; // holds the work folder's lock until the clean-up is done
    if (names.customChosen) {
        inserted = insert(names.insertTexName, names.insertTexName);
    } else {
        // Whatever an earlier run left in the work folder is gone before the extraction, so
        // only bytes read from this image can ever be written back into it.
        work = PrepareWorkFile(swap.workFolder, names.insertTexName);
        bool extracted = false;
        if (work) {
            const auto extraction = catalogue.ExtractFile("\\BIN\\" + names.insertTexName, work->file);
            Collect(said, catalogue, extraction ? nullptr : &extraction.error());
            extracted = extraction.has_value();
        } else {
            said.emplace_back(StringId::WriteError, std::vector<std::string>{swap.workFolder + Separator + names.insertTexName});
        }
        if (!extracted) {
            said.emplace_back(StringId::ExtractFailed, std::vector<std::string>{}, Icon::Error);
        } else {
            inserted = insert(work->file, "\\BIN\\" + names.insertTexName);
        }
        if (work) {
            platform::RemoveFile(PathFromUtf8(work->file));
            if (work->privateFolder) platform::RemoveEmptyFolder(PathFromUtf8(work->folder));
        }
    }
    platform::RemoveEmptyFolder(PathFromUtf8(swap.workFolder));

    if (!inserted) return Failed(std::move(said));
    said.push_back(Message::Verbatim("\n", Icon::Information)
                       .Append(StringId::SwapSucceeded)
                       .Append("\n\n")
                       .WithCaption(StringId::SuccessCaption));
    return said;
}

} // namespace kitloom::swap
