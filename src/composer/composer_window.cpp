#include "composer/composer_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>

#include "platform/compact_path.h"
#include "widgets/hover_button_widget.h"
#include "widgets/info_dialog.h"
#include "widgets/qt_string_table.h"
#include "widgets/tip_control_widget.h"
#include "widgets/up_down_widget.h"

namespace kitloom::composer {

namespace {

constexpr const char* NoNewFileText = "    No file specified";
constexpr const char* NoSourceText = "No file spec.";
constexpr std::size_t NewFileLabelLimit = 54;
constexpr std::size_t SourceLabelLimit = 18;
constexpr int FileButtonIcon = 151;
constexpr int MakeCustomShirtString = 116;
constexpr int ComposerHelp = 1;

constexpr const char* FileFilter = "Tex BIN File (*.bin)|*.bin|All files (*.*)|*.*|";
constexpr const char* NewFileTitle = "Insert name of new TEX";
constexpr const char* FileButtonTip = "Select a TEX File to extract this block.";

constexpr std::array<const char*, 2> TextureTips{
    "Read from file Players Texture Shirt 1.",
    "Read from file Players Texture Shirt 2.",
};
constexpr std::array<const char*, 7> PaletteTips{
    "Read from file Players Palette Shirt 1.",     "Read from file Players Palette Shirt 2.",
    "Read from file Goalkeeper Palette Shirt 1.", "Read from file Goalkeeper Palette Shirt 2.",
    "Read from file Captain Strip Palette 1.",    "Read from file Captain Strip Palette 2.",
    "Read from file Mini Flags Palette.",
};

QString Qs(const std::string& text) { return QString::fromStdString(text); }

} // namespace

const std::array<ComponentRowIds, SlotCount> ComponentRows{{
    {1031, 1044, 1032, 1030},
    {1033, 1045, 1057, 1056},
    {1034, 1046, 1043, 1055},
    {1035, 1047, 1058, 1065},
    {1036, 1048, 1059, 1066},
    {1037, 1049, 1060, 1067},
    {1038, 1050, 1061, 1068},
    {1039, 1051, 1062, 1069},
    {1040, 1052, 0, 0},
    {1041, 1053, 1064, 1070},
    {1042, 1054, 0, 0},
}};

ComposerWindow::ComposerWindow(platform::Prompts& prompts, platform::FileDialogs& fileDialogs, QWidget* parent)
    : QDialog(parent), prompts(prompts), fileDialogs(fileDialogs) {
    using namespace ComposerControl;
    form.Build(*this, QStringLiteral(":/layouts/composer_window.json"));
    RefreshLabels();

    auto connectClick = [this](int id, auto handler) {
        if (auto* button = qobject_cast<QAbstractButton*>(form.Control(id)))
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    if (auto* button = form.ControlAs<widgets::HoverButton>(NewFileButton)) button->SetIcon(FileButtonIcon, 0);
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
        const ComponentRowIds& row = ComponentRows[slot];
        if (auto* button = form.ControlAs<widgets::HoverButton>(row.fileButton)) button->SetIcon(FileButtonIcon, 0);
        connectClick(row.fileButton, [this, slot] { ChooseComponent(slot, Slots[slot].dialogTitle); });
        if (auto* spinner = form.ControlAs<widgets::UpDownWidget>(row.spinner)) {
            // The arrows are worked with the mouse; they take no place in the tab order.
            spinner->setFocusPolicy(Qt::NoFocus);
            connect(spinner, &widgets::UpDownWidget::StepRequested, this,
                    [this, slot](int step) { StepPart(slot, Slots[slot].highestPart, step); });
        }
    }
    connectClick(NewFileButton, [this] { ChooseNewFile(); });
    connectClick(MakeFileButton, [this] { MakeFile(); });
    connectClick(InformationsButton, [this] { ShowInformations(); });

    tips = new widgets::TipControl(this);
    tips->AddTip(form.Control(NewFileButton), QStringLiteral("Insert a name for the new file."));
    for (const ComponentRowIds& row : ComponentRows) tips->AddTip(form.Control(row.fileButton), FileButtonTip);
    tips->AddTip(form.Control(SameFileCheck), QStringLiteral("Takes all components from the same file."));
    tips->AddTip(form.Control(MakeFileButton), widgets::LoadString(MakeCustomShirtString));
    tips->AddTip(form.Control(InformationsButton),
                 QStringLiteral("Show you some important informations about the use of this section."));
    tips->AddTip(form.Control(MainMenuButton), QStringLiteral("Go back at Main Menu of Kitloom."));

    if (QWidget* first = form.Control(NewFileButton)) first->setFocus();
}

QLabel* ComposerWindow::Label(int id) const { return form.ControlAs<QLabel>(id); }

void ComposerWindow::SetTip(int id, const QString& text) {
    if (QWidget* control = form.Control(id)) tips->AddTip(control, text);
}

void ComposerWindow::RefreshLabels() {
    if (QLabel* label = Label(ComposerControl::NewFileLabel)) {
        label->setText(inputs.newFilePath.empty() ? NoNewFileText
                                                  : Qs(platform::CompactPath(inputs.newFilePath, NewFileLabelLimit)));
    }
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
        const ComponentSlot& state = inputs.components[slot];
        if (QLabel* label = Label(ComponentRows[slot].fileLabel)) {
            label->setText(state.sourcePath.empty() ? NoSourceText
                                                    : Qs(platform::CompactPath(state.sourcePath, SourceLabelLimit)));
        }
        if (QLabel* part = Label(ComponentRows[slot].partLabel)) part->setText(Qs(state.partName));
    }
    // The box is only a one-shot request; every refresh shows it unticked again.
    if (auto* box = form.ControlAs<QCheckBox>(ComposerControl::SameFileCheck)) box->setChecked(sameFileTicked);
}

void ComposerWindow::ChooseNewFile() {
    const auto chosen = fileDialogs.SaveFile({NewFileTitle, FileFilter, "bin", "Custom"});
    if (!chosen) return;
    inputs.newFilePath = *chosen;
    if (QWidget* label = form.Control(ComposerControl::NewFileLabel)) label->setEnabled(true);
    for (const ComponentRowIds& row : ComponentRows)
        if (QWidget* button = form.Control(row.fileButton)) button->setEnabled(true);
    RefreshLabels();
    SetTip(ComposerControl::NewFileLabel, Qs(inputs.newFilePath));
    inputs.newFileChosen = true;
}

void ComposerWindow::ChooseComponent(std::size_t slot, const std::string& titleText) {
    if (slot >= SlotCount) return;
    const auto chosen = fileDialogs.OpenFile({titleText, FileFilter, "", ""});
    if (!chosen) return;
    ComponentSlot& state = inputs.components[slot];
    state.sourcePath = *chosen;
    if (!CheckTexFile(state.sourcePath, prompts)) {
        // The rejected path stays stored and shows at the next refresh; Make File refuses.
        state.valid = false;
        return;
    }
    auto* box = form.ControlAs<QCheckBox>(ComposerControl::SameFileCheck);
    if (box != nullptr && box->isChecked()) {
        UseSameFileForAll(state.sourcePath);
        return;
    }
    const ComponentRowIds& row = ComponentRows[slot];
    for (int id : {row.fileLabel, row.partLabel, row.spinner})
        if (QWidget* control = form.Control(id)) control->setEnabled(true);
    if (row.partLabel != 0) ShowPartTip(slot);
    RefreshLabels();
    SetTip(row.fileLabel, Qs(state.sourcePath));
    state.valid = true;
}

void ComposerWindow::UseSameFileForAll(const std::string& path) {
    for (const ComponentRowIds& row : ComponentRows)
        for (int id : {row.fileLabel, row.partLabel, row.spinner})
            if (QWidget* control = form.Control(id)) control->setEnabled(true);
    for (ComponentSlot& state : inputs.components) {
        state.sourcePath = path;
        state.valid = true;
    }
    sameFileTicked = false;
    RefreshLabels();
    for (const ComponentRowIds& row : ComponentRows) SetTip(row.fileLabel, Qs(path));
    for (std::size_t slot = 0; slot < SlotCount; ++slot)
        if (ComponentRows[slot].partLabel != 0) ShowPartTip(slot);
}

void ComposerWindow::StepPart(std::size_t slot, std::uint8_t highestPart, int step) {
    if (slot >= SlotCount) return;
    ComponentSlot& state = inputs.components[slot];
    bool changed = false;
    if (step == -1 && state.part > 0) {
        --state.part;
        changed = true;
    } else if (step == 1 && state.part < highestPart) {
        ++state.part;
        changed = true;
    }
    if (changed) {
        state.partName = PartAbbreviation(state.part);
        ShowPartTip(slot);
    }
    RefreshLabels();
}

void ComposerWindow::ShowPartTip(std::size_t slot) {
    if (slot >= SlotCount || ComponentRows[slot].partLabel == 0) return;
    const std::uint8_t part = inputs.components[slot].part;
    const char* text = nullptr;
    if (Slots[slot].kind == SlotKind::Texture && part < TextureTips.size()) text = TextureTips[part];
    if (Slots[slot].kind == SlotKind::Palette && part < PaletteTips.size()) text = PaletteTips[part];
    if (text != nullptr) SetTip(ComponentRows[slot].partLabel, text);
}

void ComposerWindow::MakeFile() { ComposeTexFile(inputs, prompts); }

void ComposerWindow::ShowInformations() {
    widgets::InfoDialog info(ComposerHelp, this);
    info.exec();
}

void OpenComposer(QWidget* owner, platform::Prompts& prompts, platform::FileDialogs& fileDialogs) {
    ComposerWindow window(prompts, fileDialogs, owner);
    window.exec();
}

} // namespace kitloom::composer
