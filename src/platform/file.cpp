// The parts of the file layer that need nothing from the operating system beyond File
// and the standard library.
#include "platform/file.h"

#include <utility>

#include "platform/file_os.h"
#include "platform/program_folder.h"

namespace kitloom::platform {

std::optional<File> File::Open(const fs::path& path, OpenMode mode) {
    std::error_code ignored;
    return Open(path, mode, ignored);
}

File::File(File&& other) noexcept : handle(std::exchange(other.handle, NoHandle)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        handle = std::exchange(other.handle, NoHandle);
    }
    return *this;
}

File::~File() { Close(); }

std::optional<std::size_t> ReadFileStart(const fs::path& path, std::span<std::uint8_t> out) {
    auto file = File::Open(path, OpenMode::Read);
    if (!file) return std::nullopt;
    // Special files report a size of 0 and still hold bytes (or fail to give them).
    return file->ReadUpTo(0, out);
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& path, std::uint64_t maxSize,
                                                       std::error_code& error) {
    auto file = File::Open(path, OpenMode::Read, error);
    if (!file) return std::nullopt;
    const auto size = file->Size();
    if (!size) {
        error = std::make_error_code(std::errc::io_error);
        return std::nullopt;
    }
    if (*size > maxSize) {
        error = std::make_error_code(std::errc::file_too_large);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
    if (!file->ReadExactly(0, bytes)) {
        error = std::make_error_code(std::errc::io_error);
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<std::string>> FolderEntryNames(const fs::path& folder, std::error_code& error) {
    std::vector<std::string> names;
    fs::directory_iterator it(folder, error);
    if (error) return std::nullopt;
    for (; it != fs::directory_iterator(); it.increment(error)) names.push_back(PathToUtf8(it->path().filename()));
    if (error) return std::nullopt;
    return names;
}

bool SameFile(const fs::path& a, const fs::path& b) {
    const auto first = IdentityOf(a);
    return first && IdentityOf(b) == first;
}

namespace {
WriteStepHook& StepHook() {
    static WriteStepHook hook;
    return hook;
}
} // namespace

bool LockedByAnother(const fs::path& path) {
    // Only a file is locked; opening a pipe to look would wait for its writer.
    const auto status = GetFileStatus(path);
    if (!status || (status->attributes & (Attribute::Directory | Attribute::System)) != 0) return false;
    auto existing = File::Open(path, OpenMode::Read);
    return existing && !existing->TryLock(File::Lock::Exclusive);
}

void SetWriteStepHook(WriteStepHook hook) { StepHook() = std::move(hook); }

std::optional<WholeFileWriter> WholeFileWriter::Begin(const fs::path& path, std::error_code& error) {
    // A link is written through: the file it names is replaced, and the link stays.
    fs::path target = path;
    std::error_code unresolved;
    if (fs::is_symlink(fs::symlink_status(path, unresolved))) {
        const fs::path resolved = fs::weakly_canonical(path, unresolved);
        if (!unresolved) target = resolved;
    }
    if (!os::MayReplace(target, error)) return std::nullopt;
    // The lock taken here is let go at once: a rename cannot replace a file held open on
    // Windows, and the other Kitloom would keep its own handle on the old file anyway.
    if (LockedByAnother(target)) {
        error = std::make_error_code(std::errc::device_or_resource_busy);
        return std::nullopt;
    }
    const WriteStepHook& hook = StepHook();
    if (hook && !hook(1)) {
        error = std::make_error_code(std::errc::io_error);
        return std::nullopt;
    }
    fs::path temp;
    const auto handle = os::MakeTemporaryBeside(target, temp, error);
    if (!handle) return std::nullopt;
    WholeFileWriter writer(target, temp, File(*handle));
    writer.steps = 1;
    error.clear();
    return writer;
}

WholeFileWriter::WholeFileWriter(WholeFileWriter&& other) noexcept
    : target(std::move(other.target)), temp(std::exchange(other.temp, {})), file(std::exchange(other.file, std::nullopt)),
      steps(other.steps) {}

WholeFileWriter::~WholeFileWriter() {
    if (file) file->Close();
    if (!temp.empty()) RemoveFile(temp);
}

bool WholeFileWriter::Step(std::error_code& error) {
    const WriteStepHook& hook = StepHook();
    if (!hook || hook(++steps)) return true;
    return Fail(std::make_error_code(std::errc::io_error), error);
}

bool WholeFileWriter::Fail(std::error_code code, std::error_code& error) {
    error = code;
    if (file) file->Close();
    file.reset();
    if (!temp.empty()) RemoveFile(temp);
    temp.clear();
    return false;
}

bool WholeFileWriter::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes, std::error_code& error) {
    if (!file) return Fail(std::make_error_code(std::errc::bad_file_descriptor), error);
    if (!Step(error)) return false;
    if (!file->WriteAt(offset, bytes)) return Fail(os::LastError(), error);
    return true;
}

bool WholeFileWriter::AllowHoles() { return file && file->AllowHoles(); }

bool WholeFileWriter::Commit(std::error_code& error) {
    if (!file) return Fail(std::make_error_code(std::errc::bad_file_descriptor), error);
    if (!Step(error)) return false;
    if (!file->Flush()) return Fail(os::LastError(), error);
    if (!Step(error)) return false;
    const bool closed = file->Close();
    file.reset();
    if (!closed) return Fail(os::LastError(), error);
    if (!Step(error)) return false;
    if (!os::MoveOver(temp, target, error)) return Fail(error, error);
    temp.clear();
    error.clear();
    return true;
}

bool ReplaceFileAtomically(const fs::path& target, std::span<const std::uint8_t> bytes, std::error_code& error) {
    auto writer = WholeFileWriter::Begin(target, error);
    return writer && writer->WriteAt(0, bytes, error) && writer->Commit(error);
}

bool RemoveFile(const fs::path& path) {
    std::error_code error;
    return fs::remove(path, error) && !error;
}

bool FileExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error)) && !error;
}

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error)) && !error;
}

bool CreateFolder(const fs::path& path) {
    std::error_code error;
    return fs::create_directory(path, error) && !error;
}

void RemoveEmptyFolder(const fs::path& path) {
    // Removing a folder that still holds anything fails on every system; listing it first
    // would not do on Windows, where the work folder's lock keeps others from listing it.
    std::error_code error;
    if (IsFolder(path)) fs::remove(path, error);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : handle(std::exchange(other.handle, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        FolderLock released(std::move(*this));
        handle = std::exchange(other.handle, -1);
    }
    return *this;
}

namespace {
std::string& TitleOverride() {
    static std::string title;
    return title;
}
} // namespace

fs::path ProgramFolder() {
    fs::path folder = os::ExecutablePath().parent_path();
    if (folder.empty()) {
        std::error_code error;
        folder = fs::current_path(error);
    }
    return folder;
}

std::string ApplicationTitle() {
    if (!TitleOverride().empty()) return TitleOverride();
    const std::string stem = PathToUtf8(os::ExecutablePath().stem());
    return stem.empty() ? std::string("Kitloom") : stem;
}

void SetApplicationTitle(std::string title) { TitleOverride() = std::move(title); }

} // namespace kitloom::platform
