#pragma once
// The walk of an image's directory tree from the root at sector 22. Every record met is
// catalogued in discovery order; what is wrong with the tree is noted, never shown: a
// malformed record ends its directory, a directory that refers back to itself or an
// ancestor is not entered again, and the limits end the whole walk.
#include <cstddef>
#include <string>
#include <vector>

#include "disc/directory_record.h"
#include "disc/sector_source.h"

namespace kitloom::disc {

// Limits that keep the walk finite on any bytes. Real discs stay far below them.
namespace WalkLimit {
constexpr int Depth = 64;
constexpr std::size_t Entries = 200000;
constexpr std::size_t SectorsRead = 400000;
constexpr std::size_t Problems = 32;
} // namespace WalkLimit

// Appends the entries found to `entries` and what stopped or skipped the walk to `problems`.
void WalkDirectoryTree(SectorSource& image, std::vector<DiscFileEntry>& entries, std::vector<std::string>& problems);

} // namespace kitloom::disc
