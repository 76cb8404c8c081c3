#pragma once
// Crash safety for changes to an image. Before the first byte of an image changes, the
// original bytes of every range about to be written go into a journal beside it
// (IMAGE.kitloom-journal). A journal that survives a crash is rolled back by the next
// operation that opens the image.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disc/image_store.h"
#include "messages/error.h"

namespace kitloom::disc {

enum class RecoveryOutcome {
    NothingToDo,        // no journal
    RolledBack,         // an interrupted change was undone
    DiscardedIncomplete,// the journal was never completed, so the image was never touched
    ForeignJournal,     // a journal for another image size; left alone, image must not be written
    InUse,              // another process holds the image
    Failed,             // the journal could not be read or applied, or is not one Kitloom writes
                        // for this image; left alone, image must not be written
};

// True when after this outcome the image may be opened for writing.
constexpr bool MayWrite(RecoveryOutcome outcome) {
    return outcome == RecoveryOutcome::NothingToDo || outcome == RecoveryOutcome::RolledBack ||
           outcome == RecoveryOutcome::DiscardedIncomplete;
}

// What recovery did, and what the user must be told of it once: an interrupted change
// undone, or a journal that must stay where it is (and why).
struct Recovery {
    RecoveryOutcome outcome = RecoveryOutcome::NothingToDo;
    std::optional<messages::Message> message;
};

// Every operation that opens an image calls this first. The journal is checked whole before
// the first byte of it is written back.
Recovery RecoverInterruptedChange(ImageStore& store);
// The same for the image file at imagePath.
Recovery RecoverInterruptedChange(const std::string& imagePath);

// The same, for a caller that already holds the image open for writing and locked.
Recovery RecoverLocked(ImageStore& store, SectorSource& image);

// New bytes for one range of an image.
struct ImageChange {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> original;
    std::vector<std::uint8_t> replacement;
};

// Writes the changes all or nothing: journal of the originals, flushed with its folder; then the
// image, flushed; then the journal is removed. On failure the image is left as it was (or, when
// even restoring fails, the journal stays for the next open to roll back) and the error says
// what failed and which of the two came of it.
messages::Result<void> ApplyChanges(ImageStore& store, SectorSource& image, const std::vector<ImageChange>& changes);

} // namespace kitloom::disc
