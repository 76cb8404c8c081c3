#pragma once
// The Make New Shirt window: the user names the TEX file to make, picks a source file for
// each of the eleven components (and, for most, which part of it), and runs Make File.
// Message boxes and file dialogs come in through the platform interfaces so that tests
// can script them.
#include <QDialog>
#include <QPoint>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "composer/composer.h"
#include "layouts/composer_window_control.h"
#include "messages/file_dialogs.h"
#include "messages/prompts.h"
#include "gui/widgets/qt_dialog_layout.h"

class QCheckBox;
class QLabel;

namespace kitloom::widgets {
class HoverButton;
class TipControl;
class UpDownWidget;
} // namespace kitloom::widgets

namespace kitloom::gui {

// Control identifiers of one component row. Only the rows that take a chosen part of
// their source have a part label and a spinner.
struct PartControlIds {
    layouts::ComposerWindowControl label;
    layouts::ComposerWindowControl spinner;
};
struct ComponentRowIds {
    layouts::ComposerWindowControl fileLabel;
    layouts::ComposerWindowControl fileButton;
    std::optional<PartControlIds> part;
};
extern const std::array<ComponentRowIds, composer::SlotCount> ComponentRows;

class ComposerWindow : public QDialog {
    Q_OBJECT
public:
    ComposerWindow(messages::Prompts& prompts, messages::FileDialogs& fileDialogs, QWidget* parent = nullptr);

    void RefreshLabels();
    void ChooseNewFile();
    void ChooseComponent(std::size_t slot, const std::string& titleText);
    // What choosing a slot's file does once its path is known: from the row's file dialog,
    // or a file dropped on the row.
    void UseComponent(std::size_t slot, const std::string& path);
    void UseSameFileForAll(const std::string& path);
    // step: -1 (up arrow) or +1 (down arrow)
    void StepPart(std::size_t slot, std::uint8_t highestPart, int step);
    void ShowPartTip(std::size_t slot);
    void MakeFile();
    void ShowInformations();

    // What the window holds: the new file's path and chosen flag and the eleven slots.
    const composer::ComposerInputs& Inputs() const { return inputs; }

    QWidget* Control(layouts::ComposerWindowControl id) const { return form.Get<QWidget>(id); }
    const widgets::TipControl& Tips() const { return *tips; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // One component row's controls, looked up once while the window is built.
    struct PartControls {
        QLabel* label;
        widgets::UpDownWidget* spinner;
    };
    struct RowControls {
        QLabel* fileLabel;
        widgets::HoverButton* fileButton;
        std::optional<PartControls> part;
    };

    void EnableRow(const RowControls& row);
    // The row whose file label or file button is at `point`, if its button is enabled.
    std::optional<std::size_t> DropRowAt(QPoint point) const;

    messages::Prompts& prompts;
    messages::FileDialogs& fileDialogs;
    widgets::DialogForm form;
    widgets::TipControl* tips = nullptr;
    QLabel* newFileLabel = nullptr;
    QCheckBox* sameFileBox = nullptr;
    std::array<RowControls, composer::SlotCount> rows{};

    composer::ComposerInputs inputs;
};

// The main window's Make Shirt command: one modal run of a fresh window.
void OpenComposer(QWidget* owner, messages::Prompts& prompts, messages::FileDialogs& fileDialogs);

} // namespace kitloom::gui
