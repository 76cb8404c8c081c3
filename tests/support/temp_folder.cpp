#include "support/temp_folder.h"

#include <fstream>
#include <iterator>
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
    WriteBytes(platform::PathFromUtf8(file), bytes);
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
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    return static_cast<bool>(out);
}

} // namespace kitloom::testing
