#include "gui/windows/health_progress_dialog.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include "health/repair_report.h"
#include "health/verify_report.h"
#include "messages/error.h"
#include "platform/program_folder.h"
#include "gui/widgets/qt_string_table.h"

namespace kitloom::gui {
namespace {

using messages::Icon;
using messages::StringId;

constexpr int ProgressSteps = 1000;

// The progress of one scan in a modal dialog, gone before any message of the check opens.
// The dialog is shown at the scan's first progress, never by a timer of its own, so it never
// opens over or beside a message box.
class HealthProgressDialog {
public:
    HealthProgressDialog(QWidget* parent, StringId label, const std::string& imagePath)
        : dialog(QString::fromStdString(messages::FormatString(label, {imagePath})),
                 widgets::LoadString(StringId::ProgressCancel), 0, ProgressSteps, parent) {
        dialog.setWindowTitle(QString::fromStdString(platform::ApplicationTitle()));
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        dialog.setMinimumDuration(0);
    }

    // Called on this thread between the workers' chunks: the dialog moves on, the window
    // stays alive, and Cancel is heard.
    health::ProgressCallback Callback() {
        return [this](const health::ScanProgress& now) {
            if (now.bytesTotal > 0) dialog.setValue(static_cast<int>(now.bytesDone * ProgressSteps / now.bytesTotal));
            // After setValue: a first value starts Qt's own timer to show the dialog, and
            // showing it stops that timer.
            if (!dialog.isVisible()) dialog.show();
            QCoreApplication::processEvents();
            return !dialog.wasCanceled();
        };
    }

private:
    QProgressDialog dialog;
};

void Verify(QWidget* parent, const std::string& imagePath, messages::Prompts& prompts) {
    auto opened = health::OpenToVerify(imagePath);
    if (!opened) {
        messages::Show(prompts, opened.error());
        return;
    }
    for (const messages::Message& notice : opened->notices) messages::Show(prompts, notice);
    const health::VerifyResult result = [&] {
        HealthProgressDialog progress(parent, StringId::VerifyProgressLabel, imagePath);
        return health::VerifyOpened(imagePath, *opened->image, progress.Callback());
    }();
    if (const auto end = health::ScanEndMessage(result.scan, imagePath)) messages::Show(prompts, *end);
    // A cancelled check has said so; what it read of the image is no summary of it.
    if (result.scan.outcome == health::ScanOutcome::Cancelled) return;
    std::string text = health::SummaryText(result, imagePath, health::Columns::Tabs);
    if (result.scan.outcome == health::ScanOutcome::Complete && !result.Sound()) {
        const std::uint64_t mendable = health::SectorsRepairCanMend(result.scan);
        // Appended piece by piece: "\n" + a temporary string trips GCC 12's -Wrestrict (a
        // false alarm it raises at -O2, MinGW's release build among them).
        text += '\n';
        text += mendable > 0 ? messages::FormatString(StringId::HealthRepairCanMend, {health::SectorCount(mendable)})
                             : messages::LoadStdString(StringId::HealthRepairCannotMend);
    }
    prompts.Message(text, result.Sound() ? Icon::Information : Icon::Error);
}

void Repair(QWidget* parent, const std::string& imagePath, messages::Prompts& prompts) {
    auto plan = health::OpenToRepair(imagePath);
    if (!plan) {
        messages::Show(prompts, plan.error());
        return;
    }
    for (const messages::Message& notice : plan->Notices()) messages::Show(prompts, notice);
    const auto scanned = [&] {
        HealthProgressDialog progress(parent, StringId::RepairProgressLabel, imagePath);
        return plan->Scan(progress.Callback());
    }();
    if (!scanned) {
        messages::Show(prompts, scanned.error());
        return;
    }
    // Asked with the image still locked: what the user says yes to is what gets written.
    const auto question = plan->Question();
    const health::RepairResult result = plan->Finish(question && messages::Ask(prompts, *question));
    if (result.why) messages::Show(prompts, *result.why);
    // A cancelled or refused repair has said so, and that nothing was written, in one message.
    if (result.outcome == health::RepairOutcome::Cancelled || result.outcome == health::RepairOutcome::Refused) return;
    prompts.Message(health::RepairSummaryText(result, imagePath, health::Columns::Tabs), Icon::Information);
}

} // namespace

void RunHealthAction(HealthAction action, QWidget* parent, const std::string& imagePath, messages::Prompts& prompts) {
    if (imagePath.empty()) {
        prompts.Message(messages::LoadString(StringId::HealthNoImage), Icon::Error);
        return;
    }
    if (action == HealthAction::Verify)
        Verify(parent, imagePath, prompts);
    else
        Repair(parent, imagePath, prompts);
}

} // namespace kitloom::gui
