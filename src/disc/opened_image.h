#pragma once
// The one way an operation opens an image: the image file opened, any interrupted change
// rolled back first, then locked for the operation (shared to read, exclusive to change)
// until the opened image is closed or dropped. The catalogue, verify and repair all come
// through here, so an image is never read or written past a journal that must be dealt
// with first.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "disc/image_journal.h"
#include "disc/image_store.h"
#include "disc/sector_source.h"
#include "messages/error.h"

namespace kitloom::disc {

struct OpenedImage {
    std::unique_ptr<SectorSource> image;
    std::uint64_t size = 0;
    // What recovery has to tell, shown before anything else the operation says: a change
    // rolled back, or a journal that must stay (the image is then read but never written).
    std::vector<messages::Message> notices;
    bool writeBlocked = false;
};

// The step that failed; each caller words Open, Lock and Size in its own texts, since an
// extraction, a repair and a verify say them differently. Recover brings the recovery's
// own message.
enum class OpenStep { Open, Recover, Lock, Size };

struct OpenFailure {
    OpenStep step = OpenStep::Open;
    std::optional<messages::Message> message;
    std::vector<messages::Message> notices; // said before the failure
};

using OpenResult = messages::Result<OpenedImage, OpenFailure>;

// Whether reading first rolls back a journal it finds. Skip: the caller has already told
// the user about the journal lying there, and must not tell it twice.
enum class Recover { First, Skip };

// For reading, under a shared lock. A journal that must stay does not stop reading: its
// message becomes a notice and writeBlocked is set. Fails at Recover only when another
// Kitloom holds the image while it has a change to roll back.
OpenResult OpenForReading(ImageStore& store, Recover recover = Recover::First);

// For a change, under an exclusive lock with any interrupted change rolled back. A journal
// that must stay fails at Recover: nothing may be written while it is there.
OpenResult OpenForChange(ImageStore& store);

} // namespace kitloom::disc
