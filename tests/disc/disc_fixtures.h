#pragma once
// Temporary folders, image files and byte helpers shared by the disc tests.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "disc/image_builder.h"

namespace kitloom::testing {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder per test, removed again afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string File(const std::string& name) const { return (path / name).string(); }
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

Bytes Pattern(std::size_t size, std::uint8_t seed);
Bytes ReadAll(const std::string& path);
void WriteAll(const std::string& path, const Bytes& bytes);

// The user data of block n of a raw image held in memory.
std::size_t BlockAt(std::uint32_t block);
// Recomputes the codes of every Mode 2 sector, after a test edited bytes by hand.
void RegenerateAllCodes(Bytes& image);
// Indices of sectors whose stored codes do not match (Mode 2 sectors only).
std::vector<std::size_t> SectorsFailingCodes(const Bytes& image);
// Indices of sectors that differ between two images of the same size.
std::vector<std::size_t> ChangedSectors(const Bytes& before, const Bytes& after);

// A small disc like the supported games': SYSTEM.CNF in the root, \BIN with TEX files of
// 0, 4096 and 5000 bytes, records with flags 1 and 3, XA system use areas, one Form 2 file.
disc::RawImageBuilder SmallDisc();

} // namespace kitloom::testing
