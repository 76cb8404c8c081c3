#pragma once
// Images and byte checks shared by the disc tests.
#include <cstdint>
#include <string>
#include <vector>

#include "sample/image_builder.h"
#include "support/temp_folder.h"

namespace kitloom::testing {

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
sample::RawImageBuilder SmallDisc();

} // namespace kitloom::testing
