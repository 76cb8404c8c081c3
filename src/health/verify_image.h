#pragma once
// Verify: every sector of an image read once and classified, and the bad ones told by the
// file they belong to. The image is only read, never written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disc/image_store.h"
#include "disc/opened_image.h"
#include "health/image_scan.h"
#include "health/sector_owners.h"
#include "messages/error.h"

namespace kitloom::health {

struct VerifyResult {
    // What opening the image had to tell before anything else (an interrupted change rolled
    // back), in order, when both steps ran at once.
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

// Verify in two steps, so that the shell shows what the opening has to tell (an interrupted
// change rolled back) before the scan, as it happens.
//
// First the image is opened the one way every operation opens it: any interrupted change
// rolled back, then a shared lock, so no Kitloom process writes it meanwhile. An error when
// the image cannot be verified at all (missing, a folder, empty, in use, an image of
// 2048-byte sectors), after the notices of the opening.
messages::Result<disc::OpenedImage> OpenToVerify(disc::ImageStore& store);
messages::Result<disc::OpenedImage> OpenToVerify(const std::string& imagePath);
// Then every sector is read and classified. A scan that ends early (a read error, cancelled)
// gives its partial result, and ScanEndMessage tells how it ended.
VerifyResult VerifyOpened(const std::string& imagePath, disc::SectorSource& image, const ProgressCallback& progress,
                          const ScanOptions& options = {});

// Both steps at once, the notices of the opening in the result.
messages::Result<VerifyResult> VerifyImage(disc::ImageStore& store, const ProgressCallback& progress,
                                           const ScanOptions& options = {});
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
