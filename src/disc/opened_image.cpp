#include "disc/opened_image.h"

namespace kitloom::disc {
namespace {

OpenFailure Failed(OpenStep step, std::vector<messages::Message> notices = {},
                   std::optional<messages::Message> message = std::nullopt) {
    return OpenFailure{step, std::move(message), std::move(notices)};
}

} // namespace

OpenResult OpenForReading(ImageStore& store, Recover recover) {
    OpenedImage opened;
    opened.image = store.OpenImage(ImageAccess::Read);
    if (!opened.image) return Failed(OpenStep::Open);
    if (recover == Recover::First) {
        Recovery recovery = RecoverInterruptedChange(store);
        if (recovery.outcome == RecoveryOutcome::InUse) return Failed(OpenStep::Recover, {}, recovery.message);
        if (recovery.message) opened.notices.push_back(std::move(*recovery.message));
        opened.writeBlocked = !MayWrite(recovery.outcome);
    }
    if (!opened.image->TryLock(ImageLock::Shared)) return Failed(OpenStep::Lock, std::move(opened.notices));
    const auto size = opened.image->Size();
    if (!size) return Failed(OpenStep::Size, std::move(opened.notices));
    opened.size = *size;
    return opened;
}

OpenResult OpenForChange(ImageStore& store) {
    OpenedImage opened;
    opened.image = store.OpenImage(ImageAccess::ReadWrite);
    if (!opened.image) return Failed(OpenStep::Open);
    if (!opened.image->TryLock(ImageLock::Exclusive)) return Failed(OpenStep::Lock);
    Recovery recovery = RecoverLocked(store, *opened.image);
    if (!MayWrite(recovery.outcome)) return Failed(OpenStep::Recover, {}, std::move(recovery.message));
    if (recovery.message) opened.notices.push_back(std::move(*recovery.message));
    const auto size = opened.image->Size();
    if (!size) return Failed(OpenStep::Size, std::move(opened.notices));
    opened.size = *size;
    return opened;
}

} // namespace kitloom::disc
