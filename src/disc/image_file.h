#pragma once
// A file opened for one operation: positioned reads and writes, flushing, and an advisory
// lock that keeps a second Kitloom process from writing an image while one changes it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kitloom::disc {

class ImageFile {
public:
    enum class Access { Read, ReadWrite, CreateWrite, CreateExclusive };
    enum class Lock { Shared, Exclusive };

    static std::optional<ImageFile> Open(const std::string& path, Access access);
    ImageFile(ImageFile&& other) noexcept;
    ImageFile& operator=(ImageFile&& other) noexcept;
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
    ~ImageFile();

    // Without waiting; false when another process holds a conflicting lock.
    bool TryLock(Lock lock);
    std::optional<std::uint64_t> Size() const;
    // Number of bytes read; fewer than asked only at the end of the file (or on an error,
    // which `ReadFully` tells apart).
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out);
    bool ReadFully(std::uint64_t offset, std::span<std::uint8_t> out);
    bool WriteFully(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    bool Truncate(std::uint64_t size);
    bool Flush();
    bool Close();  // false when closing reported an error

private:
    explicit ImageFile(int descriptor) : descriptor(descriptor) {}
    int descriptor = -1;
};

// Makes a created or removed entry of the folder that holds `path` durable.
bool FlushFolderOf(const std::string& path);
bool RemoveFile(const std::string& path);
bool FileExists(const std::string& path);

} // namespace kitloom::disc
