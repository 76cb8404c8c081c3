#include "support/temp_folder.h"

#include <limits>
#include <stdexcept>
#include <system_error>

#include "platform/file.h"

namespace kitloom::testing {

TempFolder::TempFolder() {
    const auto made = platform::MakePrivateFolder("kitloom-test");
    if (!made) throw std::runtime_error("no temporary folder could be made for a test");
    path = *made;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string TempFolder::File(const std::string& name) const {
    return platform::PathToUtf8(path / platform::PathFromUtf8(name));
}

std::string TempFolder::Write(const std::string& name, const Bytes& bytes) const {
    const std::string file = File(name);
    WriteBytes(file, bytes);
    return file;
}

Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(state >> 16);
    }
    return bytes;
}

Bytes ReadBytes(const std::filesystem::path& path) {
    std::error_code error;
    return platform::ReadWholeFile(path, std::numeric_limits<std::uint64_t>::max(), error).value_or(Bytes{});
}

bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    auto file = platform::File::Open(path, platform::OpenMode::CreateOrTruncate);
    return file && file->WriteAt(0, bytes) && file->Close();
}

Bytes ReadBytes(const std::string& path) { return ReadBytes(platform::PathFromUtf8(path)); }

bool WriteBytes(const std::string& path, const Bytes& bytes) { return WriteBytes(platform::PathFromUtf8(path), bytes); }

} // namespace kitloom::testing
