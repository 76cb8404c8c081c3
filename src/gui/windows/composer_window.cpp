/*
 * Runs the dialog that gathers a new file's path and, for each component slot, a source file and a
 * part, then makes the file. Every choice writes into inputs and then calls RefreshLabels, which
 * redraws all labels from inputs; the controls hold nothing of their own but their enabled flags
 * and tips. Choosing the new file enables the rows' file buttons; a source accepted by the check,
 * through its button or a drop, enables its row's label and part controls. The spinners step each
 * part within its slot's highest part, and MakeFile checks the inputs, asks, and makes the file.
 */
#include "gui/windows/composer_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>

#include "gui/widgets/hover_button_widget.h"
#include "gui/widgets/info_dialog.h"
#include "gui/widgets/qt_dropped_file.h"
#include "gui/widgets/qt_path_label.h"
#include "gui/widgets/qt_string_table.h"
#include "gui/widgets/tip_control_widget.h"
#include "gui/widgets/up_down_widget.h"
#include "messages/check_conclusion.h"
#include "messages/error.h"

namespace kitloom::gui {

namespace {

using messages::LoadStdString;
using messages::StringId;
using enum layouts::ComposerWindowControl;

// Character limits passed to CompactPath for the new file's label and for each row's source label.
constexpr std::size_t NewFileLabelLimit = 54;
constexpr std::size_t SourceLabelLimit = 18;
constexpr int FileButtonIcon = 151;

// The tip of a part label names the block that will be read, by part index.
constexpr std::array TexturePartTips{StringId::PlayersTexture1PartTip, StringId::PlayersTexture2PartTip};
// Indexed by part; a palette part past the seventh gets no tip of its own, so ShowPartTip leaves
// the previous one.
constexpr std::array PalettePartTips{
    StringId::PlayersPalette1PartTip,    StringId::PlayersPalette2PartTip, StringId::GoalkeeperPalette1PartTip,
    StringId::GoalkeeperPalette2PartTip, StringId::CaptainStrip1PartTip,   StringId::CaptainStrip2PartTip,
    StringId::MiniFlagsPalettePartTip,
};

QString Qs(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// One entry per slot, in slot order; the rows of slots 8 and 10 have no part label or spinner, so
// they get no part controls, steps or part tips.
const std::array<ComponentRowIds, composer::SlotCount> ComponentRows{{
    {FileLabel0, FileButton0, PartControlIds{PartLabel0, Spinner0}},
    {FileLabel1, FileButton1, PartControlIds{PartLabel1, Spinner1}},
    {FileLabel2, FileButton2, PartControlIds{PartLabel2, Spinner2}},
    {FileLabel3, FileButton3, PartControlIds{PartLabel3, Spinner3}},
    {FileLabel4, FileButton4, PartControlIds{PartLabel4, Spinner4}},
    {FileLabel5, FileButton5, PartControlIds{PartLabel5, Spinner5}},
    {FileLabel6, FileButton6, PartControlIds{PartLabel6, Spinner6}},
    {FileLabel7, FileButton7, PartControlIds{PartLabel7, Spinner7}},
    {FileLabel8, FileButton8, std::nullopt},
    {FileLabel9, FileButton9, PartControlIds{PartLabel9, Spinner9}},
    {FileLabel10, FileButton10, std::nullopt},
}};

ComposerWindow::ComposerWindow(messages::Prompts& prompts, messages::FileDialogs& fileDialogs, QWidget* parent)
    : QDialog(parent), prompts(prompts), fileDialogs(fileDialogs) {
    // Build must come first: every Get below looks up a control of the built layout by its id.
    form.Build(*this, QStringLiteral(":/layouts/composer_window.json"));
    newFileLabel = form.Get<QLabel>(NewFileLabel);
    sameFileBox = form.Get<QCheckBox>(SameFileCheck);
    for (std::size_t slot = 0; slot < composer::SlotCount; ++slot) {
        const ComponentRowIds& ids = ComponentRows[slot];
        RowControls& row = rows[slot];
        row.fileLabel = form.Get<QLabel>(ids.fileLabel);
        row.fileButton = form.Get<widgets::HoverButton>(ids.fileButton);
        if (ids.part) {
            row.part = PartControls{form.Get<QLabel>(ids.part->label),
                                    form.Get<widgets::UpDownWidget>(ids.part->spinner)};
        }
    }
    auto* newFileButton = form.Get<widgets::HoverButton>(NewFileButton);
    auto* makeFileButton = form.Get<QAbstractButton>(MakeFileButton);
    auto* informationsButton = form.Get<QAbstractButton>(InformationsButton);
    auto* mainMenuButton = form.Get<QAbstractButton>(MainMenuButton);
    RefreshLabels();

    newFileButton->SetIcon(FileButtonIcon, 0);
    for (std::size_t slot = 0; slot < composer::SlotCount; ++slot) {
        const RowControls& row = rows[slot];
        row.fileButton->SetIcon(FileButtonIcon, 0);
        connect(row.fileButton, &QAbstractButton::clicked, this,
                [this, slot] { ChooseComponent(slot, composer::Slots[slot].dialogTitle); });
        if (row.part) {
            connect(row.part->spinner, &widgets::UpDownWidget::StepRequested, this,
                    [this, slot](int step) { StepPart(slot, composer::Slots[slot].highestPart, step); });
        }
    }
    connect(newFileButton, &QAbstractButton::clicked, this, [this] { ChooseNewFile(); });
    connect(makeFileButton, &QAbstractButton::clicked, this, [this] { MakeFile(); });
    connect(informationsButton, &QAbstractButton::clicked, this, [this] { ShowInformations(); });

    // Parented to the window, the TipControl is deleted with it.
    tips = new widgets::TipControl(this);
    tips->AddTip(newFileButton, StringId::NewFileButtonTip);
    for (const RowControls& row : rows) tips->AddTip(row.fileButton, StringId::ComponentButtonTip);
    tips->AddTip(sameFileBox, StringId::SameFileTip);
    tips->AddTip(makeFileButton, StringId::MakeShirtTip);
    tips->AddTip(informationsButton, StringId::ComposerInformationsTip);
    tips->AddTip(mainMenuButton, StringId::MainMenuTip);

    // A TEX file dropped on a row's file label or button is chosen for that row.
    setAcceptDrops(true);
    newFileButton->setFocus();
}

// The file button is left alone; only ChooseNewFile enables it.
void ComposerWindow::EnableRow(const RowControls& row) {
    row.fileLabel->setEnabled(true);
    if (!row.part) return;
    row.part->label->setEnabled(true);
    row.part->spinner->setEnabled(true);
}

// Redraws every label from inputs, so each change to inputs must be followed by a call here to
// show it.
void ComposerWindow::RefreshLabels() {
    widgets::ShowPathOr(*newFileLabel, inputs.newFilePath, NewFileLabelLimit, widgets::LoadString(StringId::NoNewFile));
    for (std::size_t slot = 0; slot < composer::SlotCount; ++slot) {
        const composer::ComponentSlot& state = inputs.components[slot];
        const RowControls& row = rows[slot];
        widgets::ShowPathOr(*row.fileLabel, state.sourcePath, SourceLabelLimit,
                            widgets::LoadString(StringId::NoSourceFile));
        // The part label shows the stored abbreviation, which StepPart keeps in step with the part
        // number.
        if (row.part) row.part->label->setText(Qs(state.partName));
    }
    // The box is only a one-shot request; every refresh shows it unticked again.
    sameFileBox->setChecked(false);
}

void ComposerWindow::ChooseNewFile() {
    const auto chosen = fileDialogs.SaveFile({LoadStdString(StringId::NewFileDialogTitle), LoadStdString(StringId::TexFilter),
                                              "bin", LoadStdString(StringId::NewFileProposedName)});
    if (!chosen) return;
    inputs.newFilePath = *chosen;
    newFileLabel->setEnabled(true);
    // Only now can rows choose a source, by button or, through DropRowAt, by a drop.
    for (const RowControls& row : rows) row.fileButton->setEnabled(true);
    RefreshLabels();
    // The label may show a shortened path; its tip holds the whole one.
    tips->AddTip(newFileLabel, Qs(inputs.newFilePath));
    inputs.newFileChosen = true;
}

void ComposerWindow::ChooseComponent(std::size_t slot, const std::string& titleText) {
    // A slot out of range is ignored rather than indexing past the arrays.
    if (slot >= composer::SlotCount) return;
    // A cancelled dialog leaves the slot as it was.
    if (const auto chosen = fileDialogs.OpenFile({titleText, LoadStdString(StringId::TexFilter), "", ""}))
        UseComponent(slot, *chosen);
}

void ComposerWindow::UseComponent(std::size_t slot, const std::string& path) {
    if (slot >= composer::SlotCount) return;
    composer::ComponentSlot& state = inputs.components[slot];
    state.sourcePath = path;
    if (messages::Conclude(prompts, composer::CheckTexFile(state.sourcePath)) != messages::CheckResult::Accepted) {
        // The rejected path stays stored and shows at the next refresh; Make File refuses.
        state.valid = false;
        return;
    }
    // With the box ticked the accepted file goes to every slot, and UseSameFileForAll takes over
    // enabling, labels and tips.
    if (sameFileBox->isChecked()) {
        UseSameFileForAll(state.sourcePath);
        return;
    }
    EnableRow(rows[slot]);
    ShowPartTip(slot);
    // This also unticks the same-file box, so it applies to one choice only.
    RefreshLabels();
    tips->AddTip(rows[slot].fileLabel, Qs(state.sourcePath));
    // Set last, only once the check has accepted the file.
    state.valid = true;
}

// Returns the first row whose enabled file button, or whose label, contains the point by its
// geometry; none for a point outside them all.
std::optional<std::size_t> ComposerWindow::DropRowAt(QPoint point) const {
    for (std::size_t slot = 0; slot < composer::SlotCount; ++slot) {
        const RowControls& row = rows[slot];
        // A row takes a file only once its button could choose one.
        if (row.fileButton->isEnabled() &&
            (row.fileLabel->geometry().contains(point) || row.fileButton->geometry().contains(point)))
            return slot;
    }
    return std::nullopt;
}

void ComposerWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Where it may land is for the moves to say.
    if (widgets::DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void ComposerWindow::dragMoveEvent(QDragMoveEvent* event) {
    // A move carrying no file, or over no row that takes one, is refused, so the drop is not
    // offered there.
    if (widgets::DroppedFile(event->mimeData()) && DropRowAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ComposerWindow::dropEvent(QDropEvent* event) {
    const auto dropped = widgets::DroppedFile(event->mimeData());
    const auto slot = DropRowAt(event->position().toPoint());
    // A drop outside the rows is left unaccepted and changes nothing.
    if (!dropped || !slot) return;
    event->acceptProposedAction();
    // A drop goes the same way as a chosen file, so the check and the same-file box apply to it
    // too.
    UseComponent(*slot, *dropped);
}

// Gives every slot the one path already accepted by UseComponent, marks all of them valid and
// enables every row.
void ComposerWindow::UseSameFileForAll(const std::string& path) {
    for (const RowControls& row : rows) EnableRow(row);
    for (composer::ComponentSlot& state : inputs.components) {
        state.sourcePath = path;
        state.valid = true;
    }
    RefreshLabels();
    for (const RowControls& row : rows) tips->AddTip(row.fileLabel, Qs(path));
    // Part tips follow each slot's own part, which this does not change.
    for (std::size_t slot = 0; slot < composer::SlotCount; ++slot) ShowPartTip(slot);
}

// Moves the slot's part by one within 0 to highestPart; other step values, or a step past either
// end, as -1 at part 0, leave it unchanged.
void ComposerWindow::StepPart(std::size_t slot, std::uint8_t highestPart, int step) {
    if (slot >= composer::SlotCount) return;
    composer::ComponentSlot& state = inputs.components[slot];
    bool changed = false;
    if (step == -1 && state.part > 0) {
        --state.part;
        changed = true;
    } else if (step == 1 && state.part < highestPart) {
        ++state.part;
        changed = true;
    }
    if (changed) {
        state.partName = composer::PartAbbreviation(state.part);
        ShowPartTip(slot);
    }
    // Even an unchanged step refreshes, which also unticks the same-file box.
    RefreshLabels();
}

void ComposerWindow::ShowPartTip(std::size_t slot) {
    // Rows without part controls, as those of slots 8 and 10, have no part label to tip.
    if (slot >= composer::SlotCount || !rows[slot].part) return;
    const std::uint8_t part = inputs.components[slot].part;
    std::optional<StringId> text;
    // A part with no tip in its slot kind's array keeps the label's previous tip.
    if (composer::Slots[slot].kind == composer::SlotKind::Texture && part < TexturePartTips.size()) text = TexturePartTips[part];
    if (composer::Slots[slot].kind == composer::SlotKind::Palette && part < PalettePartTips.size()) text = PalettePartTips[part];
    if (text) tips->AddTip(rows[slot].part->label, *text);
}

// Each step may end it: unusable inputs show their error, a No to either question stops, and a
// failed make shows its error instead of the result.
void ComposerWindow::MakeFile() {
    if (const auto usable = composer::CheckComposeInputs(inputs); !usable) return messages::Show(prompts, usable.error());
    if (!messages::Ask(prompts, composer::ComposeQuestion(inputs))) return;
    // The replace question is asked only when ReplaceQuestion gives one for the new file's path.
    if (const auto replace = composer::ReplaceQuestion(inputs.newFilePath); replace && !messages::Ask(prompts, *replace)) return;
    const auto made = composer::MakeTexFile(inputs);
    if (!made) return messages::Show(prompts, made.error());
    messages::Show(prompts, *made);
}

void ComposerWindow::ShowInformations() {
    // Modal over this window; exec returns when it closes.
    widgets::InfoDialog info(StringId::ComposerHelp, this);
    info.exec();
}

// The window lives on the stack, so it and its inputs are gone once exec returns.
void OpenComposer(QWidget* owner, messages::Prompts& prompts, messages::FileDialogs& fileDialogs) {
    ComposerWindow window(prompts, fileDialogs, owner);
    window.exec();
}

} // namespace kitloom::gui
