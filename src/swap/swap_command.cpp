#include "swap/swap_command.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <random>
#else
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "disc/disc_catalogue.h"
#include "platform/program_folder.h"
#include "platform/string_table.h"

namespace kitloom::swap {
namespace {

namespace fs = std::filesystem;
using platform::Icon;

using platform::StringId;

std::string Str(StringId id) { return std::string(platform::LoadString(id)); }

constexpr char Separator = static_cast<char>(fs::path::preferred_separator);

// A team's file name becomes part of a disc key and of a path in the work folder, so it
// must be a bare name.
bool IsBareFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

const catalogue::TeamEntry* TeamAt(const SwapRequest& request, int position) {
    if (request.teams == nullptr || position < 0 || static_cast<std::size_t>(position) >= request.teams->size())
        return nullptr;
    const catalogue::TeamEntry& entry = (*request.teams)[static_cast<std::size_t>(position)];
    return IsBareFileName(entry.texFileName) ? &entry : nullptr;
}

// A folder made for this one command, readable by this user only.
std::optional<std::string> MakePrivateFolder() {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) return std::nullopt;
#ifdef _WIN32
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path candidate = base / ("kitloom-" + std::to_string(random()));
        if (fs::create_directory(candidate, error) && !error) return candidate.string();
    }
    return std::nullopt;
#else
    std::string pattern = (base / "kitloom-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
    return pattern;
#endif
}

// Whether a new file can be made in the folder: the work file itself is created empty,
// exclusively, so nothing that was there before can be mistaken for it.
bool CreateEmptyWorkFile(const std::string& path) {
#ifdef _WIN32
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
#endif
}

// Removes a work file that an earlier run left behind; false when there is one and it
// cannot be removed.
bool RemoveStaleFile(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::exists(status)) return true;
    if (fs::is_directory(status)) return false;
    return fs::remove(path, error) && !error;
}

// The shared work folder is locked while a swap uses it: a second Kitloom running a swap
// at the same moment must not take the first one's work file for a stale one and replace it.
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(FolderLock&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    FolderLock& operator=(FolderLock&& other) noexcept {
        if (this != &other) {
            Release();
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    ~FolderLock() { Release(); }
    bool Acquire(const std::string& folder) {
#ifdef _WIN32
        (void)folder;
        return true;
#else
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
#endif
    }

private:
    void Release() {
#ifndef _WIN32
        if (fd >= 0) ::close(fd);
#endif
        fd = -1;
    }

    int fd = -1;
};

struct WorkPlace {
    std::string folder;
    std::string file;
    bool privateFolder = false;
    FolderLock lock;
};

// The folder the work file goes in. The work folder beside the program is tried first;
// where it can't be created or written (a program installed in a system folder), or
// another swap holds it, a private folder is made for this command.
std::optional<WorkPlace> PrepareWorkFile(const std::string& workFolder, const std::string& fileName) {
    if (!workFolder.empty()) {
        WorkPlace place{workFolder, workFolder + Separator + fileName, false, {}};
        if (place.lock.Acquire(workFolder) && RemoveStaleFile(place.file) && CreateEmptyWorkFile(place.file))
            return place;
    }
    const auto folder = MakePrivateFolder();
    if (!folder) return std::nullopt;
    WorkPlace place{*folder, *folder + Separator + fileName, true, {}};
    if (!CreateEmptyWorkFile(place.file)) {
        std::error_code error;
        fs::remove(*folder, error);
        return std::nullopt;
    }
    return place;
}

// Only an empty folder goes: one that holds other files stays, and a file or link of
// that name is never touched.
void RemoveEmptyFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(folder, error)) && fs::is_empty(folder, error) && !error)
        fs::remove(folder, error);
}

} // namespace

std::string DefaultWorkFolder() { return (platform::ProgramFolder() / "Temp").string(); }

bool ConfirmSwap(const SwapRequest& request, SwapNames& names, platform::Prompts& prompts) {
    const int readSel = request.readSelection;
    const int writeSel = request.overwriteSelection;
    const catalogue::TeamEntry* readTeam = readSel >= 1 ? TeamAt(request, readSel - 1) : nullptr;
    const catalogue::TeamEntry* writeTeam = TeamAt(request, writeSel);
    // A position without a team behind it is treated like no selection at all.
    if (readSel < 0 || writeSel < 0 || (readSel >= 1 && readTeam == nullptr) || writeTeam == nullptr) {
        prompts.Message(Str(StringId::SelectionInvalid), Icon::Error);
        return false;
    }

    std::string readName;
    if (readSel == 0) {
        readName = catalogue::CustomItemText;
        names.insertTexName = request.customTexPath;
        names.customChosen = true;
    } else {
        readName = readTeam->displayName;
        names.insertTexName = readTeam->texFileName;
        names.customChosen = false;
    }
    names.overwriteTexName = writeTeam->texFileName;

    const std::string summary =
        platform::FormatString(platform::LoadString(StringId::SwapSummary),
                               {request.gameName, request.imagePath, readName, names.insertTexName,
                                writeTeam->displayName, names.overwriteTexName});
    return prompts.Show(summary, {}, Icon::Information, platform::Buttons::YesNo) != platform::Answer::No;
}

bool RunSwapCommand(const SwapRequest& request, SwapNames& names, platform::Prompts& prompts) {
    const bool customMissing = request.readSelection == 0 && request.customTexPath.empty();
    if (!request.imageAccepted || customMissing) {
        prompts.Message(Str(StringId::InvalidParams) + "\n\n" +
                            Str(!request.imageAccepted ? StringId::ImageMissing : StringId::CustomMissing),
                        Icon::Error, Str(StringId::WarningCaption));
        return false;
    }
    if (!ConfirmSwap(request, names, prompts)) return false;

    disc::DiscCatalogue catalogue(prompts);
    // A failed Open reports itself and leaves the catalogue empty; the steps below then
    // fail and report in turn.
    catalogue.Open(request.imagePath);

    // That it exists already, or can't be made, is no failure here.
    std::error_code error;
    if (!request.workFolder.empty()) fs::create_directory(request.workFolder, error);

    const std::string overwriteKey = "\\BIN\\" + names.overwriteTexName;
    bool inserted = false;
    std::optional<WorkPlace> work; // holds the work folder's lock until the clean-up is done
    if (names.customChosen) {
        inserted = catalogue.InsertFile(overwriteKey, names.insertTexName);
        if (!inserted) prompts.Message(Str(StringId::InsertFailed), Icon::Error);
    } else {
        // Whatever an earlier run left in the work folder is gone before the extraction, so
        // only bytes read from this image can ever be written back into it.
        work = PrepareWorkFile(request.workFolder, names.insertTexName);
        const bool extracted = work && catalogue.ExtractFile("\\BIN\\" + names.insertTexName, work->file);
        if (!work) prompts.Message("Error writing " + request.workFolder + Separator + names.insertTexName);
        if (!extracted) {
            prompts.Message(Str(StringId::ExtractFailed), Icon::Error);
        } else {
            inserted = catalogue.InsertFile(overwriteKey, work->file);
            if (!inserted) prompts.Message(Str(StringId::InsertFailed), Icon::Error);
        }
        if (work) {
            fs::remove(work->file, error);
            if (work->privateFolder) RemoveEmptyFolder(work->folder);
        }
    }
    RemoveEmptyFolder(request.workFolder);

    if (inserted) prompts.Message("\n" + Str(StringId::SwapSucceeded) + "\n\n", Icon::Information, Str(StringId::SuccessCaption));
    return inserted;
}

} // namespace kitloom::swap
