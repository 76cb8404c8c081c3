#include "swap/swap_command.h"

#include <optional>

#include "disc/disc_catalogue.h"
#include "messages/error.h"
#include "platform/file.h"
#include "platform/program_folder.h"
#include "messages/string_table.h"

namespace kitloom::swap {
namespace {

using messages::Icon;
using messages::LoadStdString;
using platform::PathFromUtf8;
using messages::StringId;

constexpr char Separator = static_cast<char>(platform::fs::path::preferred_separator);

// A team's file name becomes part of a disc key and of a path in the work folder, so it
// must be a bare name.
bool IsBareFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

const games::TeamEntry* TeamAt(const SwapRequest& request, int position) {
    if (request.teams == nullptr || position < 0 || static_cast<std::size_t>(position) >= request.teams->size())
        return nullptr;
    const games::TeamEntry& entry = (*request.teams)[static_cast<std::size_t>(position)];
    return IsBareFileName(entry.texFileName) ? &entry : nullptr;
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
std::optional<std::string> WorkFileClash(const SwapRequest& request, const SwapNames& names) {
    if (names.customChosen || request.workFolder.empty()) return std::nullopt;
    const std::string workFile = request.workFolder + Separator + names.insertTexName;
    for (const std::string* input : {&request.imagePath, &request.customTexPath}) {
        if (!input->empty() && platform::SameFile(PathFromUtf8(workFile), PathFromUtf8(*input)))
            return messages::FormatString(StringId::OutputIsInput, {workFile, *input});
    }
    return std::nullopt;
}

} // namespace

std::string DefaultWorkFolder() {
    const auto folder = platform::WorkFolderBesideProgram();
    return folder ? platform::PathToUtf8(*folder) : std::string();
}

bool ConfirmSwap(const SwapRequest& request, SwapNames& names, messages::Prompts& prompts) {
    const int readSel = request.readSelection;
    const int writeSel = request.overwriteSelection;
    const games::TeamEntry* readTeam = readSel >= 1 ? TeamAt(request, readSel - 1) : nullptr;
    const games::TeamEntry* writeTeam = TeamAt(request, writeSel);
    // A position without a team behind it is treated like no selection at all.
    if (readSel < 0 || writeSel < 0 || (readSel >= 1 && readTeam == nullptr) || writeTeam == nullptr) {
        prompts.Message(messages::LoadString(StringId::SelectionInvalid), Icon::Error);
        return false;
    }

    std::string readName;
    if (readSel == 0) {
        readName = games::CustomItemText;
        names.insertTexName = request.customTexPath;
        names.customChosen = true;
    } else {
        readName = readTeam->displayName;
        names.insertTexName = readTeam->texFileName;
        names.customChosen = false;
    }
    names.overwriteTexName = writeTeam->texFileName;

    const std::string summary =
        messages::FormatString(messages::LoadString(StringId::SwapSummary),
                               {request.gameName, request.imagePath, readName, names.insertTexName,
                                writeTeam->displayName, names.overwriteTexName});
    return prompts.Show(summary, {}, Icon::Information, messages::Buttons::YesNo) != messages::Answer::No;
}

bool RunSwapCommand(const SwapRequest& request, SwapNames& names, messages::Prompts& prompts) {
    const bool customMissing = request.readSelection == 0 && request.customTexPath.empty();
    if (!request.imageAccepted || customMissing) {
        prompts.Message(LoadStdString(StringId::InvalidParams) + "\n\n" +
                            LoadStdString(!request.imageAccepted ? StringId::ImageMissing : StringId::CustomMissing),
                        Icon::Error, messages::LoadString(StringId::WarningCaption));
        return false;
    }
    if (!ConfirmSwap(request, names, prompts)) return false;
    if (const auto clash = WorkFileClash(request, names)) {
        prompts.Message(*clash, Icon::Error);
        return false;
    }

    disc::DiscCatalogue catalogue;
    // What the catalogue said on the way comes first, then a failure, as the user meets them.
    const auto tell = [&](const messages::Error* failure) {
        for (const messages::Message& notice : catalogue.TakeNotices()) messages::Show(prompts, notice);
        if (failure != nullptr) messages::Show(prompts, *failure);
    };
    // A failed Open leaves the catalogue empty; the steps below then fail and say so in turn.
    const auto opened = catalogue.Open(request.imagePath);
    tell(opened ? nullptr : &opened.error());

    // That it exists already, or can't be made, is no failure here.
    if (!request.workFolder.empty()) platform::CreateFolder(PathFromUtf8(request.workFolder));

    const std::string overwriteKey = "\\BIN\\" + names.overwriteTexName;
    // A refusal (the source does not fit) has said what was wrong and left the image as it
    // was; only a real failure earns the warning about the file system.
    const auto insert = [&](const std::string& sourcePath, std::string_view sourceName) {
        const auto inserted = catalogue.Insert(overwriteKey, sourcePath, sourceName);
        tell(inserted ? nullptr : &inserted.error().error);
        if (!inserted && !inserted.error().refused)
            prompts.Message(messages::LoadString(StringId::InsertFailed), Icon::Error);
        return inserted.has_value();
    };
    bool inserted = false;
    std::optional<WorkPlace> work; // holds the work folder's lock until the clean-up is done
    if (names.customChosen) {
        inserted = insert(names.insertTexName, names.insertTexName);
    } else {
        // Whatever an earlier run left in the work folder is gone before the extraction, so
        // only bytes read from this image can ever be written back into it.
        work = PrepareWorkFile(request.workFolder, names.insertTexName);
        bool extracted = false;
        if (work) {
            const auto extraction = catalogue.ExtractFile("\\BIN\\" + names.insertTexName, work->file);
            tell(extraction ? nullptr : &extraction.error());
            extracted = extraction.has_value();
        }
        if (!work) {
            prompts.Message(messages::FormatString(StringId::WriteError,
                                                   {request.workFolder + Separator + names.insertTexName}));
        }
        if (!extracted) {
            prompts.Message(messages::LoadString(StringId::ExtractFailed), Icon::Error);
        } else {
            inserted = insert(work->file, "\\BIN\\" + names.insertTexName);
        }
        if (work) {
            platform::RemoveFile(PathFromUtf8(work->file));
            if (work->privateFolder) platform::RemoveEmptyFolder(PathFromUtf8(work->folder));
        }
    }
    platform::RemoveEmptyFolder(PathFromUtf8(request.workFolder));

    if (inserted) {
        // Built by appending: GCC 12 misreads "\n" + std::string at -O3 (-Wrestrict).
        const std::string succeeded = std::string("\n").append(LoadStdString(StringId::SwapSucceeded)).append("\n\n");
        prompts.Message(succeeded, Icon::Information, messages::LoadString(StringId::SuccessCaption));
    }
    return inserted;
}

} // namespace kitloom::swap
