#pragma once
// Verify: every sector of an image read once and classified, and the bad ones told by the
// file they belong to. The image is only read, never written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "health/image_scan.h"
#include "health/sector_owners.h"
#include "messages/prompts.h"
#include "messages/string_table.h"

namespace kitloom::health {

struct VerifyResult {
    ScanReport scan;
    // Why no file could be named (the catalogue could not be read); empty when they can be.
    std::string unnamedReason;
    // What the catalogue found wrong with the directory tree.
    std::vector<std::string> treeProblems;
    SectorOwners owners{DiscLayout::SystemAreaSectors};
    std::vector<OwnerGroup> groups;

    bool Sound() const { return scan.Sound(); }
};

// Rolls back an interrupted change first, like every operation that opens an image, then
// reads the image under a shared lock, so no Kitloom process writes it meanwhile. Nothing
// when the image cannot be verified at all (missing, a folder, empty, in use, an image of
// 2048-byte sectors); a scan that ends early (a read error, cancelled) gives its partial
// result. Either way the reason has gone through `prompts`.
std::optional<VerifyResult> VerifyImage(const std::string& imagePath, messages::Prompts& prompts,
                                        const ProgressCallback& progress, const ScanOptions& options = {});

// How a scan that ended early is told: by verify's own messages, or not at all, for an
// operation that tells it in its own words.
enum class ScanEndMessages { Verify, None };

// The same for an operation that already holds the image open and locked, with any
// interrupted change rolled back; `source` reads it.
std::optional<VerifyResult> VerifyHeldImage(const std::string& imagePath, ScanSource& source, messages::Prompts& prompts,
                                            const ProgressCallback& progress, const ScanOptions& options = {},
                                            ScanEndMessages endMessages = ScanEndMessages::Verify);

// Says why the image at imagePath could not be opened, as verify and repair both tell it:
// there is no such file, it is a folder, or else `otherwise`, filled with the path and
// then `reason`.
void TellWhyNotOpened(const std::string& imagePath, messages::Prompts& prompts, messages::StringId otherwise,
                      std::string_view reason = {});

} // namespace kitloom::health
