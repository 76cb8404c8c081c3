#pragma once
// A fresh private folder per test under the system's temporary folder, removed with
// everything in it afterwards; and the byte helpers every test folder needs.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kitloom::testing {

using Bytes = std::vector<std::uint8_t>;

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The path of `name` in the folder, as UTF-8 text.
    std::string File(const std::string& name) const;
    // Writes `bytes` to `name` in the folder and gives its path.
    std::string Write(const std::string& name, const Bytes& bytes) const;
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// `size` bytes that differ with `seed`, so a misplaced copy is easy to spot.
Bytes Pattern(std::size_t size, std::uint8_t seed);
// The whole file; empty when it cannot be read.
Bytes ReadBytes(const std::filesystem::path& path);
// Replaces the file; false when it cannot be written.
bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes);
// The same for a path held as UTF-8 text, as the program holds paths.
Bytes ReadBytes(const std::string& path);
bool WriteBytes(const std::string& path, const Bytes& bytes);

} // namespace kitloom::testing
