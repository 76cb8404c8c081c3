/*
 * Implements ImageFile over an owned file descriptor, with a Windows branch (CRT descriptor calls
 * and LockFileEx) and a POSIX branch (open, pread/pwrite, flock, fsync) behind one interface. Open
 * maps each access kind to open flags and yields nothing on failure. Moving leaves the source at
 * -1, and the destructor closes whatever is still held. Reads and writes loop until the whole span
 * is done, so partial transfers are resumed. Folder flushing, removal and an existence test are
 * provided beside the class.
 */
#include "disc/image_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kitloom::disc {

#ifdef _WIN32
namespace {
// CreateWrite empties an existing file, while CreateExclusive fails when the file already exists.
int OpenDescriptor(const std::string& path, ImageFile::Access access) {
    int flags = _O_BINARY;
    switch (access) {
    case ImageFile::Access::Read: flags |= _O_RDONLY; break;
    case ImageFile::Access::ReadWrite: flags |= _O_RDWR; break;
    case ImageFile::Access::CreateWrite: flags |= _O_RDWR | _O_CREAT | _O_TRUNC; break;
    case ImageFile::Access::CreateExclusive: flags |= _O_RDWR | _O_CREAT | _O_EXCL; break;
    }
    int descriptor = -1;
    // A writer shares only reading, so a second writer is turned away by the system.
    const int share = access == ImageFile::Access::Read ? _SH_DENYNO : _SH_DENYWR;
    if (_sopen_s(&descriptor, path.c_str(), flags, share, _S_IREAD | _S_IWRITE) != 0) return -1;
    return descriptor;
}
} // namespace

bool ImageFile::TryLock(Lock lock) {
    // Locks the widest range, from offset 0 with MAXDWORD in both halves of the length, so the
    // lock covers the whole file however long it grows.
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    OVERLAPPED overlapped{};
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (lock == Lock::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    return LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &overlapped) != 0;
}
std::optional<std::uint64_t> ImageFile::Size() const {
    struct _stat64 st;
    if (_fstat64(descriptor, &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}
std::size_t ImageFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    // _read uses the descriptor's position, so this branch seeks first; the POSIX branch passes
    // the offset to pread instead.
    if (_lseeki64(descriptor, static_cast<__int64>(offset), SEEK_SET) < 0) return 0;
    std::size_t done = 0;
    while (done < out.size()) {
        // Chunks are capped at 1 << 30 bytes because _read takes an unsigned count and returns an
        // int. Zero marks the end of the file and a negative value an error; both end the loop
        // with the count read so far.
        const int got = _read(descriptor, out.data() + done, static_cast<unsigned>(std::min<std::size_t>(out.size() - done, 1 << 30)));
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}
bool ImageFile::WriteFully(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (_lseeki64(descriptor, static_cast<__int64>(offset), SEEK_SET) < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const int put = _write(descriptor, bytes.data() + done, static_cast<unsigned>(std::min<std::size_t>(bytes.size() - done, 1 << 30)));
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}
bool ImageFile::Truncate(std::uint64_t size) { return _chsize_s(descriptor, static_cast<__int64>(size)) == 0; }
bool ImageFile::Flush() { return _commit(descriptor) == 0; }
bool ImageFile::Close() {
    if (descriptor < 0) return true;
    const int result = _close(descriptor);
    descriptor = -1;
    return result == 0;
}
bool FlushFolderOf(const std::string&) { return true; }  // NTFS makes directory changes durable itself
#else
namespace {
int OpenDescriptor(const std::string& path, ImageFile::Access access) {
    // O_CLOEXEC keeps the descriptor out of any child process started later.
    int flags = O_CLOEXEC;
    switch (access) {
    case ImageFile::Access::Read: flags |= O_RDONLY; break;
    case ImageFile::Access::ReadWrite: flags |= O_RDWR; break;
    case ImageFile::Access::CreateWrite: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case ImageFile::Access::CreateExclusive: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    int descriptor;
    // Retries when a signal interrupts the open.
    do {
        descriptor = ::open(path.c_str(), flags, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return -1;
    // A folder opens for reading on POSIX; it is no image and no file to write.
    struct stat st {};
    if (::fstat(descriptor, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}
} // namespace

// flock covers the whole file; only an interrupted call is retried, and a conflicting lock fails
// at once.
bool ImageFile::TryLock(Lock lock) {
    int result;
    do {
        result = ::flock(descriptor, (lock == Lock::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}
std::optional<std::uint64_t> ImageFile::Size() const {
    struct stat st {};
    if (::fstat(descriptor, &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}
std::size_t ImageFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // pread at offset + done leaves the file position untouched, so no seek is needed and
        // reads and writes never move each other.
        const ssize_t got = ::pread(descriptor, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}
bool ImageFile::WriteFully(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin forever.
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}
bool ImageFile::Truncate(std::uint64_t size) { return ::ftruncate(descriptor, static_cast<off_t>(size)) == 0; }
bool ImageFile::Flush() { return ::fsync(descriptor) == 0; }
// Repeated calls are harmless: after the first the descriptor is -1, and later calls, including
// the destructor's, return true.
bool ImageFile::Close() {
    if (descriptor < 0) return true;
    const int result = ::close(descriptor);
    descriptor = -1;
    return result == 0;
}
// Syncs the containing folder so an entry created or removed there survives a crash; a bare file
// name means the current folder.
bool FlushFolderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool flushed = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return flushed;
}
#endif

std::optional<ImageFile> ImageFile::Open(const std::string& path, Access access) {
    const int descriptor = OpenDescriptor(path, access);
    if (descriptor < 0) return std::nullopt;
    return ImageFile(descriptor);
}

// The source is left at -1, so its destructor closes nothing.
ImageFile::ImageFile(ImageFile&& other) noexcept : descriptor(std::exchange(other.descriptor, -1)) {}
ImageFile& ImageFile::operator=(ImageFile&& other) noexcept {
    if (this != &other) {
        // Closes the descriptor held before taking over the other one; any error from that close
        // is dropped.
        Close();
        descriptor = std::exchange(other.descriptor, -1);
    }
    return *this;
}
ImageFile::~ImageFile() { Close(); }

bool ImageFile::ReadFully(std::uint64_t offset, std::span<std::uint8_t> out) { return ReadAt(offset, out) == out.size(); }

bool RemoveFile(const std::string& path) {
    std::error_code error;
    // remove returns false when nothing was there, so removing a missing file reports failure.
    return std::filesystem::remove(path, error) && !error;
}
bool FileExists(const std::string& path) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error)) && !error;
}

} // namespace kitloom::disc
