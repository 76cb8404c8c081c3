#include "fuzz/fuzz_scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/file.h"

namespace kitloom::fuzz {

namespace {

// Files are small; anything larger was never written here.
constexpr std::uint64_t MaxScratchFile = 64 << 20;

[[noreturn]] void Abort(const char* what, const std::string& path) {
    std::fprintf(stderr, "%s %s\n", what, path.c_str());
    std::abort();
}

struct Scratch {
    std::filesystem::path folder;
    Scratch() {
        const auto made = platform::MakePrivateFolder("kitloom-fuzz");
        if (!made) Abort("cannot create a scratch folder in", std::filesystem::temp_directory_path().string());
        folder = *made;
    }
    ~Scratch() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

const std::filesystem::path& ScratchFolder() {
    static Scratch scratch;
    return scratch.folder;
}

} // namespace

std::string ScratchPath(const std::string& name) { return platform::PathToUtf8(ScratchFolder() / name); }

std::string WriteScratchFile(const std::string& name, std::span<const std::uint8_t> bytes) {
    const std::string path = ScratchPath(name);
    auto file = platform::File::Open(ScratchFolder() / name, platform::OpenMode::CreateOrTruncate);
    if (!file || !file->WriteAt(0, bytes) || !file->Close()) Abort("cannot write", path);
    return path;
}

std::optional<std::vector<std::uint8_t>> ReadScratchFile(const std::string& path) {
    std::error_code ignored;
    return platform::ReadWholeFile(platform::PathFromUtf8(path), MaxScratchFile, ignored);
}

void RemoveScratchFile(const std::string& name) { platform::RemoveFile(ScratchFolder() / name); }

} // namespace kitloom::fuzz
