/*
 * Runs the main window's shirt-set actions. Each action first checks that an image has been
 * accepted, then gets a folder from the folder dialog or a drop, and asks the core for a plan. The
 * plan's notices are shown before any question. Every question is asked before the core writes
 * anything, and any refusal ends the action with a message and no write. The menu apply and the
 * dropped folder both go through the same Apply helper, so they ask the same questions in the same
 * order.
 */
#include "gui/windows/shirt_set_actions.h"

#include <optional>

#include "messages/error.h"
#include "messages/string_table.h"
#include "shirt_sets/shirt_set_image.h"

namespace kitloom::gui {
namespace {

using messages::Icon;
using messages::Message;
using messages::StringId;

// Puts the localized title on the request. An empty result means no folder was chosen, and the
// public actions then return without a message.
std::optional<std::string> ChooseFolder(messages::FileDialogs& dialogs, StringId title) {
    messages::FileDialogRequest request;
    request.title = messages::LoadStdString(title);
    return dialogs.ChooseFolder(request);
}

// An empty image path means no image was accepted. The user is told here, so callers can simply
// return.
bool HaveImage(const ShirtSetChoice& choice, messages::Prompts& prompts) {
    if (!choice.imagePath.empty()) return true;
    messages::Show(prompts, Message(StringId::ShirtSetNoImage, {}, Icon::Error));
    return false;
}

void ShowAll(messages::Prompts& prompts, const std::vector<Message>& notices) {
    for (const Message& notice : notices) messages::Show(prompts, notice);
}

void Declined(messages::Prompts& prompts) { messages::Show(prompts, Message(StringId::ShirtSetDeclined)); }

// Questions come in a fixed order: header, summary, backup, backup folder, replacing files there.
// The core's Apply runs only after each one asked was answered yes.
void Apply(const ShirtSetChoice& choice, const std::string& folder, messages::Prompts& prompts,
           messages::FileDialogs& dialogs) {
    auto plan = shirt_sets::PlanApply(choice.game, choice.imagePath, folder);
    if (!plan) return messages::Show(prompts, plan.error());
    ShowAll(prompts, plan->notices);
    if (const auto question = shirt_sets::HeaderQuestion(*plan); question && !messages::Ask(prompts, *question))
        return messages::Show(prompts, shirt_sets::HeaderRefusal(*plan));
    std::optional<std::string> backup;
    // When nothing changes, neither the summary nor the backup is asked, and Apply runs with no
    // backup folder.
    if (plan->ChangedCount() > 0) {
        if (!messages::Ask(prompts, shirt_sets::Summary(*plan))) return Declined(prompts);
        if (messages::Ask(prompts, Message(StringId::ShirtSetBackupQuestion, {}, Icon::Information))) {
            backup = ChooseFolder(dialogs, StringId::BackupFolderTitle);
            // No folder, no backup the user asked for: nothing is written.
            if (!backup) return Declined(prompts);
            const auto replaced = shirt_sets::BackupWouldReplace(*plan, *backup);
            if (!replaced) return messages::Show(prompts, replaced.error());
            if (const auto question = shirt_sets::ReplaceQuestion(*backup, *replaced);
                question && !messages::Ask(prompts, *question))
                return Declined(prompts);
        }
    }
    // backup stays empty unless the user asked for a backup and chose a folder for it.
    const auto done = shirt_sets::Apply(*plan, true, backup);
    if (!done) return messages::Show(prompts, done.error());
    messages::Show(prompts, *done);
}

} // namespace

void ExportAllShirts(const ShirtSetChoice& choice, messages::Prompts& prompts, messages::FileDialogs& dialogs) {
    if (!HaveImage(choice, prompts)) return;
    const auto folder = ChooseFolder(dialogs, StringId::ExportFolderTitle);
    if (!folder) return;
    auto plan = shirt_sets::PlanExport(choice.game, choice.imagePath, *folder);
    if (!plan) return messages::Show(prompts, plan.error());
    ShowAll(prompts, plan->notices);
    // ReplaceQuestion gives a question only when there is something to replace. With none, the
    // export goes ahead without asking.
    if (const auto question = shirt_sets::ReplaceQuestion(*folder, plan->replaced);
        question && !messages::Ask(prompts, *question))
        return Declined(prompts);
    const auto done = shirt_sets::Export(*plan);
    if (!done) return messages::Show(prompts, done.error());
    messages::Show(prompts, *done);
}

void ApplyShirtsFromFolder(const ShirtSetChoice& choice, messages::Prompts& prompts, messages::FileDialogs& dialogs) {
    if (!HaveImage(choice, prompts)) return;
    const auto folder = ChooseFolder(dialogs, StringId::ApplyFolderTitle);
    if (!folder) return;
    Apply(choice, *folder, prompts, dialogs);
}

// The image is checked before the drop question, so a user with no image is not asked and then
// refused.
void OfferToApplyFolder(const ShirtSetChoice& choice, const std::string& folder, messages::Prompts& prompts,
                        messages::FileDialogs& dialogs) {
    if (!HaveImage(choice, prompts)) return;
    if (!messages::Ask(prompts, Message(StringId::ShirtSetDropQuestion, {folder}, Icon::Information))) return;
    Apply(choice, folder, prompts, dialogs);
}

} // namespace kitloom::gui
