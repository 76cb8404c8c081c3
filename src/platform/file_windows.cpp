// The file layer on Windows. Only the wide-character calls are used: a path's native form
// is UTF-16 there, so path.c_str() goes straight to the system and no name is ever read
// in the ANSI code page.
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#include <winioctl.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file.h"
#include "platform/file_os.h"
#include "platform/program_folder.h"

namespace kitloom::platform {
namespace {

using os::LastError;

HANDLE Native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t Stored(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// ReadFile and WriteFile count in 32 bits; longer spans go in pieces.
constexpr std::size_t MaxTransfer = std::size_t{1} << 30;

// New names are tried this often before giving up; a clash means another name is drawn.
constexpr int NameAttempts = 100;

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(offset);
    overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return overlapped;
}

bool WriteAll(HANDLE handle, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto want = static_cast<DWORD>(std::min(bytes.size() - done, MaxTransfer));
        OVERLAPPED overlapped = At(offset + done);
        DWORD put = 0;
        if (!::WriteFile(handle, bytes.data() + done, want, &put, &overlapped)) return false;
        if (put == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        done += put;
    }
    return true;
}

bool IsFolderPath(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Six letters or digits, as mkstemp and mkdtemp put in place of XXXXXX.
std::wstring RandomName() {
    static constexpr wchar_t Letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::wstring name(6, L'0');
    for (wchar_t& c : name) c = Letters[random() % (std::size(Letters) - 1)];
    return name;
}

// A replaced file keeps its access list, as a replaced file keeps its mode on POSIX. A
// file system without access lists has none to keep.
bool CopyAccessList(const fs::path& from, HANDLE to) {
    DWORD needed = 0;
    ::GetFileSecurityW(from.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0) return true;
    std::vector<std::uint8_t> descriptor(needed);
    if (!::GetFileSecurityW(from.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed)) return true;
    return ::SetKernelObjectSecurity(to, DACL_SECURITY_INFORMATION, descriptor.data()) != 0;
}

// The attributes a replacement takes over from the file it replaces.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

} // namespace

fs::path PathFromUtf8(std::string_view text) {
    // Longer texts than an int can count are no path either.
    if (text.empty() || text.size() > INT_MAX) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return fs::path(std::move(wide));
}

std::string PathToUtf8(const fs::path& path) {
    const std::wstring& wide = path.native();
    if (wide.empty() || wide.size() > INT_MAX) return {};
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // argv holds the arguments in the ANSI code page, which cannot spell every name; the
    // wide command line can.
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(PathToUtf8(fs::path(wide[i])));
    ::LocalFree(wide);
    return arguments;
}

std::optional<File> File::Open(const fs::path& path, OpenMode mode, std::error_code& error) {
    // A writer shares the file with readers only, so the system itself turns a second
    // writer away; readers share with everyone.
    DWORD access = GENERIC_READ | GENERIC_WRITE;
    DWORD share = FILE_SHARE_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
    case OpenMode::Read:
        access = GENERIC_READ;
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    case OpenMode::ReadWrite: break;
    // A new file takes its folder's access list; a private file goes in a private folder
    // (the user's temporary folder, or one the user made).
    case OpenMode::CreateNew:
    case OpenMode::CreateNewPrivate: disposition = CREATE_NEW; break;
    case OpenMode::CreateOrTruncate: disposition = CREATE_ALWAYS; break;
    }
    const HANDLE handle =
        ::CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        // Windows answers "access denied" for a folder; say what it is, as POSIX does.
        if (error.value() == ERROR_ACCESS_DENIED && IsFolderPath(path))
            error = std::make_error_code(std::errc::is_a_directory);
        // Another handle's sharing mode refused this one: a writer holds the file (or a
        // program that shares it with nobody). Callers tell that apart from a file they
        // may never open.
        if (error.value() == ERROR_SHARING_VIOLATION) error = std::make_error_code(std::errc::device_or_resource_busy);
        return std::nullopt;
    }
    error.clear();
    return File(Stored(handle));
}

// Unlike flock, these locks are enforced: while one handle holds an exclusive lock, no
// other handle may read or write the file, and a shared lock keeps other writers out.
bool File::TryLock(Lock lock) {
    OVERLAPPED whole = At(0);
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (lock == Lock::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    return ::LockFileEx(Native(handle), flags, 0, MAXDWORD, MAXDWORD, &whole) != 0;
}

std::optional<std::uint64_t> File::Size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(Native(handle), &size)) return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<std::size_t> File::ReadUpTo(std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const auto want = static_cast<DWORD>(std::min(out.size() - done, MaxTransfer));
        OVERLAPPED overlapped = At(offset + done);
        DWORD got = 0;
        if (!::ReadFile(Native(handle), out.data() + done, want, &got, &overlapped)) {
            // A read that starts at or past the end fails this way; it is no error.
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            return std::nullopt;
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

bool File::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    return WriteAll(Native(handle), bytes, offset);
}

bool File::AllowHoles() {
    DWORD returned = 0;
    return ::DeviceIoControl(Native(handle), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr) != 0;
}

bool File::Flush() { return ::FlushFileBuffers(Native(handle)) != 0; }

bool File::Close() {
    if (handle == NoHandle) return true;
    const bool closed = ::CloseHandle(Native(handle)) != 0;
    handle = NoHandle;
    return closed;
}

// NTFS journals its own metadata: a file made, renamed or removed stays so after a crash
// without flushing the folder, and the rename below asks for write-through besides.
bool FlushFolderOf(const fs::path&) { return true; }

namespace {
std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information)) return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}
} // namespace

std::optional<FileIdentity> File::Identity() const { return IdentityOfHandle(Native(handle)); }

std::optional<FileIdentity> IdentityOf(const fs::path& path) {
    if (path.empty()) return std::nullopt;
    // No access asked, so no sharing mode of another handle stands in the way; backup
    // semantics open a folder as well, and a link is followed to its file.
    const HANDLE handle = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const auto identity = IdentityOfHandle(handle);
    ::CloseHandle(handle);
    return identity;
}

std::optional<FileStatus> GetFileStatus(const fs::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    FileStatus status;
    status.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    // FILE_ATTRIBUTE_NORMAL (0x80) only ever stands alone, meaning "none of the others":
    // the attribute byte says that with 0x00.
    status.attributes = static_cast<std::uint8_t>(data.dwFileAttributes & 0xFF & ~DWORD{FILE_ATTRIBUTE_NORMAL});
    return status;
}

// The lock is the folder opened for listing and shared for deletion only. Another holder's
// open asks for listing too, which that share mode refuses at once with a sharing
// violation: the counterpart of flock(LOCK_EX | LOCK_NB), and it needs no lock file that
// could be left behind in the folder. Sharing governs opens of the folder itself, not of
// the files in it, so the work file is made and removed as usual; deletion is shared so
// that the holder can remove the emptied folder before it lets go, as on POSIX. A program
// that has the folder open for listing (Explorer showing it) keeps the lock from being
// taken; the caller then works elsewhere, as it does when another Kitloom holds it.
std::optional<FolderLock> FolderLock::TryAcquire(const fs::path& folder) {
    const HANDLE handle = ::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    // FILE_FLAG_BACKUP_SEMANTICS opens files too; only a folder is locked this way.
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::CloseHandle(handle);
        return std::nullopt;
    }
    return FolderLock(Stored(handle));
}

FolderLock::~FolderLock() {
    if (handle != -1) ::CloseHandle(Native(handle));
}

// The user's temporary folder belongs to the user: a folder made in it inherits an access
// list that keeps other users out, which mode 0700 does on POSIX.
std::optional<fs::path> MakePrivateFolder(std::string_view prefix) {
    std::wstring base(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = ::GetTempPathW(static_cast<DWORD>(base.size()), base.data());
        if (length == 0) return std::nullopt;
        if (length < base.size()) {
            base.resize(length);
            break;
        }
        base.resize(length + 1); // the length asked for, terminating zero included
    }
    const std::wstring stem = PathFromUtf8(prefix).wstring() + L"-";
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const fs::path candidate = fs::path(base) / (stem + RandomName());
        if (::CreateDirectoryW(candidate.c_str(), nullptr)) return candidate;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<fs::path> WorkFolderBesideProgram() { return ProgramFolder() / L"Temp"; }

// _isatty says yes for every character device, the NUL device among them; only a console
// has a console mode.
bool IsTerminal(std::FILE* stream) {
    if (stream == nullptr) return false;
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

void WriteText(std::FILE* stream, std::string_view text) {
    if (text.empty()) return;
    if (IsTerminal(stream) && text.size() <= INT_MAX) {
        // What the C library still holds for this stream goes first, so the order stays.
        std::fflush(stream);
        const int size = static_cast<int>(text.size());
        const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
        const auto console = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
        // Older consoles refuse long writes; a few thousand characters at a time always pass.
        // A piece never ends between the two halves of a surrogate pair.
        constexpr std::size_t Piece = 8192;
        std::size_t at = 0;
        while (at < wide.size()) {
            std::size_t count = std::min(Piece, wide.size() - at);
            if (count > 1 && IS_HIGH_SURROGATE(wide[at + count - 1])) --count;
            DWORD done = 0;
            if (!::WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(count), &done, nullptr) || done == 0)
                break;
            at += done;
        }
        // Once part of it is on the screen, the rest is not repeated through the C library.
        if (at > 0) return;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
}

bool OwnsFreshConsole() {
    DWORD processes[2] = {};
    return ::GetConsoleProcessList(processes, 2) == 1;
}

void WaitForKey() {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == INVALID_HANDLE_VALUE || input == nullptr || !::GetConsoleMode(input, &mode)) return;
    ::FlushConsoleInputBuffer(input);
    for (;;) {
        INPUT_RECORD record{};
        DWORD read = 0;
        if (!::ReadConsoleInputW(input, &record, 1, &read) || read == 0) return;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
    }
}

namespace os {

std::error_code LastError() { return std::error_code(static_cast<int>(::GetLastError()), std::system_category()); }

bool MayReplace(const fs::path& target, std::error_code& error) {
    WIN32_FILE_ATTRIBUTE_DATA existing{};
    if (!::GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &existing)) return true;
    if ((existing.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = std::make_error_code(std::errc::is_a_directory);
        return false;
    }
    // Renaming over a file the user may not write (read-only, or barred by its access
    // list) would sidestep its protection. The attribute is looked at on its own as
    // well: an administrator's open may pass where the rename would not.
    if ((existing.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        error = std::make_error_code(std::errc::permission_denied);
        return false;
    }
    const HANDLE probe = ::CreateFileW(target.c_str(), FILE_WRITE_DATA,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        error = ::GetLastError() == ERROR_ACCESS_DENIED ? std::make_error_code(std::errc::permission_denied)
                                                        : LastError();
        return false;
    }
    ::CloseHandle(probe);
    return true;
}

std::optional<std::intptr_t> MakeTemporaryBeside(const fs::path& target, fs::path& temp, std::error_code& error) {
    WIN32_FILE_ATTRIBUTE_DATA existing{};
    const bool replacing = ::GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &existing) != 0;
    const DWORD attributes =
        replacing && (existing.dwFileAttributes & KeptAttributes) != 0 ? existing.dwFileAttributes & KeptAttributes
                                                                       : FILE_ATTRIBUTE_NORMAL;
    const fs::path folder = target.parent_path();
    HANDLE handle = INVALID_HANDLE_VALUE;
    fs::path name;
    for (int attempt = 0; attempt < NameAttempts && handle == INVALID_HANDLE_VALUE; ++attempt) {
        name = folder / (L"." + target.filename().wstring() + L"." + RandomName());
        handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC, 0, nullptr, CREATE_NEW,
                               attributes, nullptr);
        if (handle == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        return std::nullopt;
    }
    if (replacing && !CopyAccessList(target, handle)) {
        error = LastError();
        ::CloseHandle(handle);
        ::DeleteFileW(name.c_str());
        return std::nullopt;
    }
    temp = name;
    return Stored(handle);
}

// One rename, which NTFS makes all at once. ReplaceFileW would keep more of the old file,
// but some of its failures leave the target renamed away.
bool MoveOver(const fs::path& temp, const fs::path& target, std::error_code& error) {
    if (::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    error = LastError();
    return false;
}

fs::path ExecutablePath() {
    // Long paths may exceed MAX_PATH; a full buffer means the name was cut, so it grows.
    constexpr std::size_t LongestPath = 32768;
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return fs::path(buffer);
        }
        if (buffer.size() >= LongestPath) return {};
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace os
} // namespace kitloom::platform
