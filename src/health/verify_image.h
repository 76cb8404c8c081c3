#pragma once
// Verify: every sector of an image read once and classified, and the bad ones told by the
// file they belong to. The image is only read, never written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disc/image_store.h"
#include "health/image_scan.h"
#include "health/sector_owners.h"
#include "messages/error.h"

namespace kitloom::health {

struct VerifyResult {
    // What opening the image had to tell before anything else (an interrupted change rolled
    // back), in order.
    std::vector<messages::Message> notices;
    ScanReport scan;
    // Why no file could be named (the catalogue could not be read); empty when they can be.
    std::string unnamedReason;
    // What the catalogue found wrong with the directory tree.
    std::vector<std::string> treeProblems;
    SectorOwners owners{disc::SystemAreaSectors};
    std::vector<OwnerGroup> groups;

    bool Sound() const { return scan.Sound(); }
};

// Rolls back an interrupted change first, like every operation that opens an image, then
// reads the image under a shared lock, so no Kitloom process writes it meanwhile. An error
// when the image cannot be verified at all (missing, a folder, empty, in use, an image of
// 2048-byte sectors), after the notices of the opening; a scan that ends early (a read
// error, cancelled) gives its partial result, and ScanEndMessage tells how it ended.
messages::Result<VerifyResult> VerifyImage(disc::ImageStore& store, const ProgressCallback& progress,
                                           const ScanOptions& options = {});
// The same for the image file at imagePath.
messages::Result<VerifyResult> VerifyImage(const std::string& imagePath, const ProgressCallback& progress,
                                           const ScanOptions& options = {});

// The same for an operation that already holds the image open and locked, with any
// interrupted change rolled back; `image` reads it, from several threads at once.
messages::Result<VerifyResult> VerifyHeldImage(const std::string& imagePath, disc::SectorSource& image,
                                               const ProgressCallback& progress, const ScanOptions& options = {});

// How a scan that ended early is told in verify's words (cancelled, a read failed, out of
// memory); nothing for a scan that read the whole image.
std::optional<messages::Message> ScanEndMessage(const ScanReport& scan, const std::string& imagePath);

// An error that the notices of the opening precede, as the user reads them.
messages::Error NoticesThen(std::vector<messages::Message> notices, messages::Error error);

// Why the image at imagePath could not be opened, as verify and repair both tell it: there
// is no such file, it is a folder, or else `otherwise`, filled with the path and then
// `reason`.
messages::Message WhyNotOpened(const std::string& imagePath, messages::StringId otherwise, std::string_view reason = {});

} // namespace kitloom::health
