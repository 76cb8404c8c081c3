#pragma once
// Makes a file read-only for whoever runs the test. Root may write any file whatever its
// mode, so for root the file gets the immutable flag instead, which stops root as well.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kitloom::testing {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::string path) : path(std::move(path)) {
        if (::geteuid() != 0) {
            std::filesystem::permissions(this->path, std::filesystem::perms::owner_read);
            active = true;
        } else {
            immutable = active = SetImmutable(true);
        }
    }
    ~ReadOnlyFile() {
        if (immutable) SetImmutable(false);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // False when this file system or this process can't make the file read-only.
    bool Active() const { return active; }

private:
    bool SetImmutable(bool on) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    std::string path;
    bool active = false;
    bool immutable = false;
};

} // namespace kitloom::testing
