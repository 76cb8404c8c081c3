#pragma once
// The main window: game, disc image, shirt to read (a team or a custom TEX file) and shirt
// to overwrite, then Proceed, which runs the swap command shared with kitloom-cli. The
// window keeps the choices the command reads and the rules for which control is enabled.
// Prompts and file dialogs are injected, so tests can drive every path.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "games/file_check.h"
#include "games/team_table.h"
#include "layouts/main_window_control.h"
#include "messages/file_dialogs.h"
#include "messages/prompts.h"
#include "swap/swap_command.h"
#include "gui/windows/shirt_set_actions.h"
#include "gui/widgets/qt_dialog_layout.h"
#include "gui/widgets/tip_control_widget.h"

class QComboBox;
class QLabel;

namespace kitloom::gui {

class MainWindow : public QDialog {
    Q_OBJECT
public:
    MainWindow(messages::Prompts& prompts, messages::FileDialogs& fileDialogs, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The commands of the window's controls, callable directly.
    void ChooseImage();
    // What choosing an image does once its path is known: from the file dialog, or a file
    // dropped on the window.
    void UseImage(const std::string& path);
    void ChooseCustomTex();
    void OnReadListChange();
    void OnGameChange();
    void OnProceed();
    void ShowInformations();
    void MakeShirt();
    // From the context menu, on the chosen image.
    void VerifyChosenImage();
    void RepairChosenImage();
    // The game and accepted image that "Export all shirts..." and "Apply shirts from folder..." use.
    ShirtSetChoice ShirtSetChoiceNow() const;

    // The swap the lists describe, or why they describe none.
    messages::Result<swap::Swap> SwapFromLists() const;
    // Checks a chosen file; declining an image also clears the image selection.
    bool ValidateFile(games::FileKind kind, const std::string& path);
    void UpdatePathLabels(bool fromScreen);

    QWidget* Control(layouts::MainWindowControl id) const { return form.Get<QWidget>(id); }
    const widgets::TipControl& Tips() const { return tips; }
    const std::string& ImagePath() const { return imagePath; }
    const std::string& CustomTexPath() const { return customTexPath; }
    bool ImageAccepted() const { return imageAccepted; }
    std::uint64_t ExpectedImageSizeNow() const { return expectedImageSize; }
    const std::string& WorkFolder() const { return workFolder; }
    const games::TeamList& Teams() const { return teams; }
    const swap::SwapNames& LastSwapNames() const { return names; }
    // Tests put the scratch folder somewhere of their own.
    void SetWorkFolder(std::string folder) { workFolder = std::move(folder); }

    // The text of the extra menu entry that opens the Info dialog (InformationsMenu).
    static QString InformationsMenuText();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class ComboList;

    messages::Prompts& prompts;
    messages::FileDialogs& fileDialogs;

    games::TeamList teams;
    std::string imagePath;
    std::string customTexPath;
    swap::SwapNames names; // insertTexName, overwriteTexName, customChosen: written by the swap
    std::string workFolder;
    games::GameId lastGameId = 0;
    bool imageAccepted = false;
    std::uint64_t expectedImageSize = *games::ExpectedImageSize(0);  // game 0 is selected at start

    widgets::DialogForm form;
    widgets::TipControl tips;
    // The controls the commands work on, looked up once while the window is built.
    QComboBox* gameCombo = nullptr;
    QComboBox* readCombo = nullptr;
    QComboBox* overwriteCombo = nullptr;
    QLabel* imageLabel = nullptr;
    QLabel* customLabel = nullptr;
    QWidget* customTexButton = nullptr;
    std::unique_ptr<ComboList> readList;
    std::unique_ptr<ComboList> overwriteList;
};

} // namespace kitloom::gui
