/*
 * Opens an image for verify or repair and reads its catalogue. What the disc engine says through
 * prompts is collected as messages instead of being shown. On a failed opening, the last message
 * becomes the error and the earlier ones stay notices. NoticesThen puts such notices in front of a
 * later error.
 */
#include "health/image_opening.h"

#include "disc/disc_catalogue.h"
#include "disc/image_journal.h"
#include "health/verify_image.h"
#include "messages/string_table.h"

namespace kitloom::health {
namespace {

using messages::Icon;
using messages::Message;
using messages::StringId;

// The disc engine still tells its own messages through prompts; here they become values, in
// the order it told them.
class Told : public messages::Prompts {
public:
    std::vector<messages::Message> said;
    // Records each message in order and answers No, so any question the engine asks through this
    // object is declined.
    messages::Answer Show(std::string_view text, std::string_view, Icon icon, messages::Buttons) override {
        said.push_back(Message::Verbatim(std::string(text), icon));
        return messages::Answer::No;
    }
};

// The last message is the reason; the ones before it stay notices.
OpenFailure Failure(std::vector<Message> notices) {
    Message last = notices.back();
    notices.pop_back();
    return {std::move(notices), messages::Error(std::move(last))};
}

} // namespace

// Example: notices a and b with an error of e give one error reading a, b, e. With no notices, the
// error comes back unchanged.
messages::Error NoticesThen(std::vector<Message> notices, messages::Error error) {
    if (notices.empty()) return error;
    messages::Error all(std::move(notices.front()));
    for (std::size_t i = 1; i < notices.size(); ++i) all.Then(std::move(notices[i]));
    for (const Message& message : error.Messages()) all.Then(message);
    return all;
}

messages::Result<OpenedImage, OpenFailure> OpenForReading(disc::ImageStore& store) {
    Told told;
    // Only an image in use stops here. Any other recovery outcome goes on to open the image, and
    // what recovery said is kept as notices.
    if (disc::RecoverInterruptedChange(store, told) == disc::RecoveryOutcome::InUse) return Failure(std::move(told.said));
    return OpenedImage{store.OpenImage(disc::ImageAccess::Read), std::move(told.said)};
}

messages::Result<OpenedImage, OpenFailure> OpenForChange(disc::ImageStore& store) {
    const std::string& imagePath = store.ImagePath();
    auto image = store.OpenImage(disc::ImageAccess::ReadWrite);
    if (!image) return OpenFailure{{}, WhyNotOpened(imagePath, StringId::RepairNotWritable)};
    // Locking comes before recovery, so recovery and everything after it run under the exclusive
    // lock.
    if (!image->TryLock(disc::ImageLock::Exclusive))
        return OpenFailure{{}, messages::Error(StringId::ImageInUse, {imagePath}, Icon::Error)};
    Told told;
    if (!disc::MayWrite(disc::RecoverLocked(store, *image, told))) return Failure(std::move(told.said));
    return OpenedImage{std::move(image), std::move(told.said)};
}

messages::Result<CatalogueOwners> ReadOwners(disc::ImageStore& store, std::uint64_t volumeDescriptorsEnd) {
    Told told;
    disc::DiscCatalogue catalogue(told);
    // When the catalogue cannot be opened and said nothing, the image is taken as having no
    // signature. Otherwise its last message becomes the error.
    if (catalogue.Open(store)) return CatalogueOwners{SectorOwners(volumeDescriptorsEnd, catalogue.Entries()), catalogue.Problems()};
    if (told.said.empty()) return messages::Error(StringId::HealthNoSignature);
    return Failure(std::move(told.said)).error;
}

} // namespace kitloom::health
