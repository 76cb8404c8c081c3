// The file layer on Linux and macOS.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#include <cerrno>

#include "platform/console.h"
#include "platform/file.h"
#include "platform/file_os.h"
#include "platform/program_folder.h"

namespace kitloom::platform {
namespace {

using os::LastError;

// The stored handle is the file descriptor itself, widened to intptr_t, with -1 for none.
int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// Retries while a signal interrupts the call (EINTR), so a signal never turns into a failed open;
// mode counts only when flags include O_CREAT.
int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int descriptor;
    do {
        descriptor = ::open(path, flags, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

bool FlushFolder(const fs::path& folder) {
    // parent_path of a bare file name is empty, which means the current folder, so "." is flushed
    // then; O_DIRECTORY makes the open fail for anything but a folder.
    const int descriptor = OpenRetrying(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    // fsync on a folder makes the entries made, renamed or removed in it durable; the descriptor
    // is closed whatever fsync says.
    const bool flushed = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return flushed;
}

// New files get the usual permissions; a replaced file keeps its own.
mode_t ModeFor(const fs::path& path) {
    struct stat existing {};
    // stat follows links, and only a regular file's mode is kept, masked to the permission,
    // setuid, setgid and sticky bits so the type bits drop out.
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) return existing.st_mode & 07777;
    // The umask can only be read by setting it, so it is set to 0 and put back at once; a umask of
    // 022 gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// pwrite may write fewer bytes than asked, so it loops, each round at offset + done and never at
// the file position.
bool WriteAll(int descriptor, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(descriptor, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A write that makes no progress sets errno to EIO, so the caller's LastError gives a
            // reason and not a stale value.
            if (put == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

} // namespace

// On POSIX a path is bytes, so the UTF-8 text is copied as it stands.
fs::path PathFromUtf8(std::string_view text) { return fs::path(std::string(text)); }

std::string PathToUtf8(const fs::path& path) { return path.native(); }

std::optional<File> File::Open(const fs::path& path, OpenMode mode, std::error_code& error) {
    // O_CLOEXEC keeps the descriptor out of programs this process starts.
    int flags = O_CLOEXEC;
    // Only a request, used only with O_CREAT: the umask still narrows it when the file is made.
    mode_t permissions = 0666;
    switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    case OpenMode::CreateNewPrivate:
        flags |= O_RDWR | O_CREAT | O_EXCL;
        permissions = 0600;
        break;
    case OpenMode::CreateOrTruncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    const int descriptor = OpenRetrying(path.c_str(), flags, permissions);
    if (descriptor < 0) {
        error = LastError();
        return std::nullopt;
    }
    // A folder opens for reading on POSIX; it is no file to read or write.
    struct stat st {};
    // A failed fstat and a folder alike close the descriptor and report is_a_directory.
    if (::fstat(descriptor, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(descriptor);
        error = std::make_error_code(std::errc::is_a_directory);
        return std::nullopt;
    }
    // Cleared on success, so a caller's leftover value never reads as a failure.
    error.clear();
    return File(descriptor);
}

// LOCK_NB makes a conflicting lock fail at once instead of waiting; asking again with the other
// kind changes the lock this descriptor holds.
bool File::TryLock(Lock lock) {
    int result;
    do {
        result = ::flock(Descriptor(handle), (lock == Lock::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

std::optional<std::uint64_t> File::Size() const {
    struct stat st {};
    if (::fstat(Descriptor(handle), &st) != 0) return std::nullopt;
    // st_size is the logical size, holes included.
    return static_cast<std::uint64_t>(st.st_size);
}

// pread may return fewer bytes than asked, so it loops; a zero return is the end of the file.
// Asking 100 bytes at offset 90 of a 120-byte file gives 30, while an error other than EINTR drops
// what was read.
std::optional<std::size_t> File::ReadUpTo(std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::pread(Descriptor(handle), out.data() + done, out.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool File::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    return WriteAll(Descriptor(handle), bytes, offset);
}

// POSIX file systems leave unwritten ranges as holes unasked, so there is nothing to do and the
// answer is always true.
bool File::AllowHoles() { return true; }

bool File::Flush() { return ::fsync(Descriptor(handle)) == 0; }

// The handle becomes NoHandle whether or not close succeeded, so a second Close does nothing and
// returns true.
bool File::Close() {
    if (handle == NoHandle) return true;
    const int result = ::close(Descriptor(handle));
    handle = NoHandle;
    return result == 0;
}

bool FlushFolderOf(const fs::path& path) { return FlushFolder(path.parent_path()); }

std::optional<FileIdentity> File::Identity() const {
    struct stat st {};
    if (::fstat(Descriptor(handle), &st) != 0) return std::nullopt;
    // Device and inode together tell files apart; an inode number alone can repeat on another
    // device.
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileIdentity> IdentityOf(const fs::path& path) {
    struct stat st {};
    // stat follows links, so a link and the file it names share one identity; a dangling link has
    // none.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileStatus> GetFileStatus(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;

    FileStatus status;
    // Only a regular file reports a size; folders and other kinds keep 0.
    if (S_ISDIR(st.st_mode)) {
        status.attributes |= Attribute::Directory;
    } else if (S_ISREG(st.st_mode)) {
        status.size = static_cast<std::uint64_t>(st.st_size);
    } else {
        status.attributes |= Attribute::System;
    }
    // A file without a single write permission bit is read-only for everybody, as the
    // read-only attribute is, even for root, whom access() would let write it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
        status.attributes |= Attribute::ReadOnly;
    const std::string name = path.filename().string();
    // The "." and ".." entries begin with a dot but are not counted as hidden.
    if (!name.empty() && name.front() == '.' && name != "." && name != "..") status.attributes |= Attribute::Hidden;
    return status;
}

std::optional<FolderLock> FolderLock::TryAcquire(const fs::path& folder) {
    // The folder itself is opened and locked, so no lock file is left inside; the exclusive flock
    // lasts while the descriptor is open and ends when the destructor closes it.
    const int descriptor = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    // A lock held elsewhere fails at once, and the descriptor is closed before nothing is
    // returned.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return std::nullopt;
    }
    return FolderLock(descriptor);
}

FolderLock::~FolderLock() {
    if (handle >= 0) ::close(Descriptor(handle));
}

std::optional<fs::path> MakePrivateFolder(std::string_view prefix) {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) return std::nullopt;
    // mkdtemp overwrites the trailing XXXXXX in place, so the pattern has to be a writable buffer
    // that ends in those six letters.
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp makes the folder with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
    // The buffer now holds the name mkdtemp chose.
    return fs::path(pattern);
}

// Arguments arrive as bytes and are taken as the UTF-8 text the path rule expects.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

// POSIX builds have no work folder beside the program, so callers always get nothing.
std::optional<fs::path> WorkFolderBesideProgram() { return std::nullopt; }

// A null stream counts as no terminal, and fileno is reached only for a real stream.
bool IsTerminal(std::FILE* stream) { return stream != nullptr && ::isatty(::fileno(stream)) != 0; }

// Terminals here take UTF-8 as it comes, and a terminal program's window belongs to the
// terminal, which stays open after it.
void WriteText(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }
bool OwnsFreshConsole() { return false; }
void WaitForKey() {}

namespace os {

// errno goes with the generic category, so these codes compare equal to std::errc values.
std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

bool MayReplace(const fs::path& target, std::error_code& error) {
    struct stat st {};
    // A target that cannot be looked up, as when it does not exist yet, may be made, so true comes
    // back with error untouched.
    if (::stat(target.c_str(), &st) != 0) return true;
    if (S_ISDIR(st.st_mode)) {
        error = std::make_error_code(std::errc::is_a_directory);
        return false;
    }
    // A device, pipe or socket holds no file to keep; renaming over its name would put a
    // plain file in its place.
    if (!S_ISREG(st.st_mode)) {
        error = std::make_error_code(std::errc::not_supported);
        return false;
    }
    // Renaming over a file the user may not write would sidestep its protection.
    if (::access(target.c_str(), W_OK) != 0) {
        error = std::make_error_code(std::errc::permission_denied);
        return false;
    }
    return true;
}

std::optional<std::intptr_t> MakeTemporaryBeside(const fs::path& target, fs::path& temp, std::error_code& error) {
    // A leading dot hides the name and mkstemp fills the six letters, so "notes.txt" becomes
    // something like ".notes.txt.a1B2c3" in the same folder, and the later rename stays on one
    // file system.
    std::string name = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp makes the file exclusively, so it never opens a file that already exists.
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) {
        error = LastError();
        return std::nullopt;
    }
    // fchmod is not narrowed by the umask, so the temporary file has the target's mode (or the
    // usual new-file mode) before any byte is written; on failure the half-made file is removed.
    if (::fchmod(descriptor, ModeFor(target)) != 0) {
        error = LastError();
        ::close(descriptor);
        ::unlink(name.c_str());
        return std::nullopt;
    }
    // Set only on success, so the caller's path is unchanged after a failure.
    temp = name;
    return descriptor;
}

bool MoveOver(const fs::path& temp, const fs::path& target, std::error_code& error) {
    // rename replaces an existing target in one step: other processes see the old file or the new
    // one, never a mix.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = LastError();
        return false;
    }
    // Make the rename itself durable; a failure here no longer changes the result.
    FlushFolder(target.parent_path());
    return true;
}

fs::path ExecutablePath() {
#if defined(__APPLE__)
    char buffer[4096] = {};
    std::uint32_t size = sizeof buffer;
    // _NSGetExecutablePath fails when the buffer is too small, and then the empty path is
    // returned.
    if (_NSGetExecutablePath(buffer, &size) != 0) return {};
    std::error_code error;
    const fs::path resolved = fs::canonical(buffer, error);
    // canonical resolves links and relative parts; when it fails the unresolved path is returned.
    return error ? fs::path(buffer) : resolved;
#else
    std::error_code error;
    // /proc/self/exe links to the running executable; read_symlink gives an empty path on error,
    // as ExecutablePath promises.
    return fs::read_symlink("/proc/self/exe", error);
#endif
}

} // namespace os
} // namespace kitloom::platform
