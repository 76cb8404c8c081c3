#include "fuzz/fuzz_scratch.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace kitloom::fuzz {

namespace {

struct Scratch {
    std::filesystem::path folder;
    Scratch() {
        folder = std::filesystem::temp_directory_path() / ("kitloom-fuzz-" + std::to_string(::getpid()));
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            std::fprintf(stderr, "cannot create %s\n", folder.c_str());
            std::abort();
        }
    }
    ~Scratch() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

} // namespace

const std::filesystem::path& ScratchFolder() {
    static Scratch scratch;
    return scratch.folder;
}

std::string WriteScratchFile(const std::string& name, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path path = ScratchFolder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
    return path.string();
}

void RemoveScratchFile(const std::string& name) {
    std::error_code error;
    std::filesystem::remove(ScratchFolder() / name, error);
}

} // namespace kitloom::fuzz
