#pragma once
// How verify and repair open an image and read its catalogue: any interrupted change rolled
// back first, and what that had to tell kept as notices for the shell to show first.
#include <memory>
#include <vector>

#include "disc/image_store.h"
#include "health/sector_owners.h"
#include "messages/error.h"

namespace kitloom::health {

struct OpenedImage {
    std::unique_ptr<disc::SectorSource> source;  // not locked yet; nothing when it cannot be opened
    std::vector<messages::Message> notices;
};
struct OpenFailure {
    std::vector<messages::Message> notices;
    messages::Error error;
};

// An error that the notices of the opening precede, as the user reads them.
messages::Error NoticesThen(std::vector<messages::Message> notices, messages::Error error);

// Recovery first, then the image opened for reading.
messages::Result<OpenedImage, OpenFailure> OpenForReading(disc::ImageStore& store);
// The image opened for writing and locked exclusively, then recovery under that lock.
messages::Result<OpenedImage, OpenFailure> OpenForChange(disc::ImageStore& store);

// The catalogue's files as owners of the sectors, and what it found wrong with the tree; the
// catalogue's own reasons when it cannot be read.
struct CatalogueOwners {
    SectorOwners owners;
    std::vector<std::string> treeProblems;
};
messages::Result<CatalogueOwners> ReadOwners(disc::ImageStore& store, std::uint64_t volumeDescriptorsEnd);

} // namespace kitloom::health
