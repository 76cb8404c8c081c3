#pragma once
// The one way Kitloom touches files and folders. Each operating system has its own source
// file (file_posix.cpp, file_windows.cpp); nothing outside this folder needs to know which
// one is built.
//
// The path rule: the calls here take std::filesystem::path. Everywhere above this layer a
// path travels as UTF-8 text in a std::string, the form a dialog answers with, a command
// line holds and a message shows, and it becomes a path through PathFromUtf8 only where it
// is handed to a call here (PathToUtf8 goes back). So a name such as "Équipe ñ" works on
// every system, and a std::string is never read in the system's narrow code page.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace kitloom::platform {

namespace fs = std::filesystem;

// UTF-8 text to a path and back; on POSIX systems the bytes pass through unchanged. Neither
// throws: on Windows, bytes that are no UTF-8 (or a name that is no UTF-16) turn into U+FFFD.
fs::path PathFromUtf8(std::string_view text);
std::string PathToUtf8(const fs::path& path);

enum class OpenMode {
    Read,             // an existing file, for reading
    ReadWrite,        // an existing file, read and written in place
    CreateNew,        // a file that must not exist yet, read and written
    CreateNewPrivate, // the same, readable and writable by this user only
    CreateOrTruncate, // a new file, or an existing one emptied, read and written (not for what
                      // the program writes for the user: that goes through WholeFileWriter)
};

// What tells one file from every other, however it is named: the device and inode on POSIX,
// the volume serial number and file index on Windows. Every name of one file (another
// spelling of its path, a link to it, a hard link, another letter case where names ignore
// case) has the same identity.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

// An open file: positioned reads and writes, flushing to the disk, and an advisory lock
// between Kitloom processes. A folder never opens as a file. Closed when destroyed.
//
// Writers share the file with readers only: on Windows a second writer is refused by the
// system when it opens the file; everywhere TryLock tells a reader or writer that another
// process is changing it.
class File {
public:
    static std::optional<File> Open(const fs::path& path, OpenMode mode, std::error_code& error);
    static std::optional<File> Open(const fs::path& path, OpenMode mode);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    enum class Lock { Shared, Exclusive };
    // Without waiting; false when another process holds a conflicting lock.
    bool TryLock(Lock lock);

    std::optional<std::uint64_t> Size() const;
    // Bytes read: fewer than asked only at the end of the file; nothing on a read error.
    std::optional<std::size_t> ReadUpTo(std::uint64_t offset, std::span<std::uint8_t> out);
    // Bytes read: fewer than asked at the end of the file or on an error.
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
        return ReadUpTo(offset, out).value_or(0);
    }
    bool ReadExactly(std::uint64_t offset, std::span<std::uint8_t> out) { return ReadAt(offset, out) == out.size(); }
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Lets ranges never written stay holes that take no room on the disk. POSIX file
    // systems do so of their own accord; NTFS only for a file that asks. False where the
    // file system has no holes (the file then works as before, only larger on the disk).
    bool AllowHoles();
    bool Flush();
    bool Close(); // false when closing reported an error
    std::optional<FileIdentity> Identity() const;

private:
    friend class WholeFileWriter;
    explicit File(std::intptr_t handle) : handle(handle) {}
    static constexpr std::intptr_t NoHandle = -1;
    std::intptr_t handle = NoHandle;
};

// The first out.size() bytes of a file, or as many as it has; nothing when it cannot be
// opened or read. The count comes from reading, not from the size the file system reports.
std::optional<std::size_t> ReadFileStart(const fs::path& path, std::span<std::uint8_t> out);

// A whole file of at most maxSize bytes; nothing when it is larger, or cannot be read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& path, std::uint64_t maxSize,
                                                       std::error_code& error);

// The identity of the file a path names, links followed; nothing when there is no such file
// (or it cannot be looked up).
std::optional<FileIdentity> IdentityOf(const fs::path& path);
// Whether two paths name one existing file, decided by identity, not by the text of the paths.
bool SameFile(const fs::path& a, const fs::path& b);

// Every file Kitloom writes is written whole, through this one path: the bytes go to a
// temporary file in the target's folder, which Commit flushes and renames over the target
// in one step, then flushes the folder. Until Commit the target is exactly as it was; a
// writer dropped without Commit, or any failed step, removes the temporary file, so a
// failure leaves the old target and nothing else. A replaced file keeps its permissions; a
// link is written through to the file it names. A target this user may not write, a folder,
// a device or pipe (not_supported) and a file another Kitloom holds locked
// (device_or_resource_busy) are refused before anything is made.
class WholeFileWriter {
public:
    static std::optional<WholeFileWriter> Begin(const fs::path& target, std::error_code& error);

    WholeFileWriter(WholeFileWriter&& other) noexcept;
    WholeFileWriter& operator=(WholeFileWriter&& other) = delete;
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;
    ~WholeFileWriter();

    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes, std::error_code& error);
    // As File::AllowHoles: a large file of mostly zeros stays small on the disk.
    bool AllowHoles();
    bool Commit(std::error_code& error);

private:
    WholeFileWriter(fs::path target, fs::path temp, File file)
        : target(std::move(target)), temp(std::move(temp)), file(std::move(file)) {}
    // One more step towards the disk; false (with `error` set) when it is to fail.
    bool Step(std::error_code& error);
    bool Fail(std::error_code code, std::error_code& error);

    fs::path target;
    fs::path temp; // empty once renamed or removed
    std::optional<File> file;
    int steps = 0;
};

// Whether another Kitloom holds the file locked, reading or changing it right now.
bool LockedByAnother(const fs::path& path);

// For tests: asked before each step by which a WholeFileWriter reaches the disk (making the
// temporary file, each write, flushing, closing, the rename), numbered from 1 for each
// writer. False makes that step fail as an input/output error would; a test that wants a
// crash ends the process there instead. An empty hook lets every step run.
using WriteStepHook = std::function<bool(int step)>;
void SetWriteStepHook(WriteStepHook hook);

// Replaces `target` with `bytes` in one step, through a WholeFileWriter. A failure at any
// point leaves the target as it was and the reason in `error`.
bool ReplaceFileAtomically(const fs::path& target, std::span<const std::uint8_t> bytes, std::error_code& error);

// The names (UTF-8) of the entries of a folder, in no particular order; nothing, with the
// reason in `error`, when it is no folder or cannot be read.
std::optional<std::vector<std::string>> FolderEntryNames(const fs::path& folder, std::error_code& error);

// Makes a file created in or removed from `path`'s folder durable.
bool FlushFolderOf(const fs::path& path);
bool RemoveFile(const fs::path& path);
// True for any directory entry of that name, a dangling link included.
bool FileExists(const fs::path& path);
// A folder itself; a link to one is not.
bool IsFolder(const fs::path& path);
// False when the folder was not made, an existing one included.
bool CreateFolder(const fs::path& path);
// Removes the folder only when it is empty; a file or link of that name is never touched.
void RemoveEmptyFolder(const fs::path& path);

namespace Attribute {
constexpr std::uint8_t Normal = 0x00, ReadOnly = 0x01, Hidden = 0x02, System = 0x04, Directory = 0x10,
                       Archive = 0x20;
}

struct FileStatus {
    std::uint64_t size = 0;
    std::uint8_t attributes = Attribute::Normal; // the low byte of the Windows attributes
};

// Nothing when there is no such file (or it cannot be looked up at all).
// On POSIX systems: read-only when the file has no write permission bit at all or this user
// may not write it, hidden when the name
// begins with '.', directory for a directory, system for anything that is neither a regular
// file nor a directory. Archive is never set there.
std::optional<FileStatus> GetFileStatus(const fs::path& path);

// A lock on a folder, held while this object lives, so two Kitloom processes never share
// a work folder at the same moment. Files in the folder can be made and removed as usual,
// and the holder may remove the folder itself once it is empty.
class FolderLock {
public:
    // Without waiting; nothing when another process holds it or the folder cannot be opened.
    static std::optional<FolderLock> TryAcquire(const fs::path& folder);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

private:
    explicit FolderLock(std::intptr_t handle) : handle(handle) {}
    std::intptr_t handle = -1;
};

// A new folder in the user's temporary folder that only this user may enter
// ("<prefix>-XXXXXX", mode 0700 on POSIX). Nothing when none could be made.
std::optional<fs::path> MakePrivateFolder(std::string_view prefix);

// Whether a stream is a terminal a person can answer at.
bool IsTerminal(std::FILE* stream);

} // namespace kitloom::platform
