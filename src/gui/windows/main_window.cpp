/*
 * Builds the main window from its layout, wires its buttons, lists, shortcut, context menu and
 * drops to the handlers below, and keeps the state the swap reads: image path and accepted flag,
 * custom TEX path, expected image size, the team table and the work folder. An image must pass
 * ValidateFile before UseImage stores it; declining it clears that state and disables the lists
 * again. LoadTeamTable fills the team table and both lists together, so a list position maps to a
 * team by index. Proceed turns the lists into a Swap through SwapFromLists, asks for confirmation,
 * runs it and shows each message it returns.
 */
#include "gui/windows/main_window.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QSignalBlocker>

#include "gui/windows/composer_window.h"
#include "gui/windows/health_progress_dialog.h"
#include "gui/windows/team_lists.h"
#include "gui/widgets/hover_button_widget.h"
#include "gui/widgets/info_dialog.h"
#include "gui/widgets/qt_dropped_file.h"
#include "gui/widgets/qt_path_label.h"
#include "gui/widgets/qt_string_table.h"
#include "messages/check_conclusion.h"
#include "messages/error.h"

namespace kitloom::gui {

namespace {

using messages::StringId;

// The limit ShowPathOr gets for both path labels; the full path goes into the label's tip instead.
constexpr std::size_t PathLabelLimit = 44;
// Passed unchanged to SetIcon for both folder buttons.
constexpr int FolderIcon = 151;

// Shown by a path label with no file; UpdatePathLabels(true) compares label text against it to
// decide that a path is gone.
QString Placeholder() { return widgets::LoadString(StringId::NoSelectedFiles); }

messages::FileDialogRequest OpenRequest(StringId title, StringId filter) {
    messages::FileDialogRequest request;
    request.title = messages::LoadString(title);
    request.filter = messages::LoadString(filter);
    return request;
}

} // namespace

// A drop-down list as the team-table loader sees it. Filling and selecting from code
// never runs the window's own selection handlers.
class MainWindow::ComboList : public TeamListControl {
public:
    // The combo is not owned here; each method blocks its signals only for its own scope.
    explicit ComboList(QComboBox* combo) : combo(combo) {}
    void Clear() override {
        const QSignalBlocker quiet(combo);
        combo->clear();
    }
    void Append(std::string_view text) override {
        const QSignalBlocker quiet(combo);
        combo->addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    void SelectQuietly(int index) override {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(index);
    }

private:
    QComboBox* combo;
};

MainWindow::MainWindow(messages::Prompts& prompts, messages::FileDialogs& fileDialogs, QWidget* parent)
    : QDialog(parent), prompts(prompts), fileDialogs(fileDialogs) {
    using enum layouts::MainWindowControl;
    // Built first: every form.Get below looks its control up in what this builds.
    form.Build(*this, QStringLiteral(":/layouts/main_window.json"));
    gameCombo = form.Get<QComboBox>(GameList);
    readCombo = form.Get<QComboBox>(ReadList);
    overwriteCombo = form.Get<QComboBox>(OverwriteList);
    imageLabel = form.Get<QLabel>(ImageLabel);
    customLabel = form.Get<QLabel>(CustomLabel);
    customTexButton = form.Get<widgets::HoverButton>(CustomTexButton);

    // Linux desktops draw the window menu themselves, so the Info entry lives in the
    // window's context menu instead (and on F1).
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &MainWindow::ShowInformations);

    QIcon icon(QStringLiteral(":/icons/128.png"));
    icon.addFile(QStringLiteral(":/icons/128-32.png"));
    setWindowIcon(icon);

    workFolder = swap::DefaultWorkFolder();

    readList = std::make_unique<ComboList>(readCombo);
    overwriteList = std::make_unique<ComboList>(overwriteCombo);
    // Position 0 of the read list is the custom entry, so SwapFromLists maps read position n (n >=
    // 1) to teams[n - 1].
    readList->Append(games::CustomItemText);
    readList->SelectQuietly(0);
    // A local wrapper used only to fill and select the game list; no pointer to it is kept.
    ComboList games(gameCombo);
    for (const std::string_view name : games::GameNames) games.Append(name);
    games.SelectQuietly(0);

    for (const auto id : {ImageButton, CustomTexButton}) form.Get<widgets::HoverButton>(id)->SetIcon(FolderIcon, 0);

    const std::pair<layouts::MainWindowControl, StringId> tipTable[] = {
        {OverwriteList, StringId::OverwriteListTip},     {ReadList, StringId::ReadListTip},
        {GameList, StringId::GameListTip},               {ImageButton, StringId::ImageButtonTip},
        {CustomTexButton, StringId::CustomTexButtonTip}, {ProceedButton, StringId::ProceedTip},
        {MakeShirtButton, StringId::MakeShirtTip},       {InformationsButton, StringId::InformationsTip},
        {ExitButton, StringId::ExitTip},                 {Logo, StringId::LogoTip},
    };
    for (const auto& [id, text] : tipTable) tips.AddTip(form.Get<QWidget>(id), text);

    // Connects a button's clicked signal to a handler that takes no arguments.
    const auto clicked = [this](layouts::MainWindowControl id, void (MainWindow::*handler)()) {
        connect(form.Get<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
    };
    clicked(ImageButton, &MainWindow::ChooseImage);
    clicked(CustomTexButton, &MainWindow::ChooseCustomTex);
    clicked(ProceedButton, &MainWindow::OnProceed);
    clicked(InformationsButton, &MainWindow::ShowInformations);
    clicked(MakeShirtButton, &MainWindow::MakeShirt);
    // "activated" is the user's choice only; filling the lists from code raises nothing.
    connect(readCombo, &QComboBox::activated, this, &MainWindow::OnReadListChange);
    connect(gameCombo, &QComboBox::activated, this, &MainWindow::OnGameChange);

    // An image file dropped anywhere on the window is chosen as the image.
    setAcceptDrops(true);
    gameCombo->setFocus();
}

MainWindow::~MainWindow() = default;

QString MainWindow::InformationsMenuText() {
    return widgets::LoadString(StringId::InformationsMenu);
}

// fromScreen false writes both stored paths to their labels, or the placeholder when empty;
// fromScreen true reads them back, clearing a path whose label shows the placeholder. Both
// directions are skipped while the image label is disabled, and that skip covers the custom label
// too.
void MainWindow::UpdatePathLabels(bool fromScreen) {
    if (!imageLabel->isEnabled()) return;
    if (!fromScreen) {
        widgets::ShowPathOr(*imageLabel, imagePath, PathLabelLimit, Placeholder());
        widgets::ShowPathOr(*customLabel, customTexPath, PathLabelLimit, Placeholder());
        return;
    }
    if (imageLabel->text() == Placeholder()) imagePath.clear();
    if (customLabel->text() == Placeholder()) customTexPath.clear();
}

// A TEX file counts only when Accepted. An image is checked against expectedImageSize; if
// accepted, its own size becomes the expected size. Declined clears the image and disables the
// lists; any other result changes nothing and returns false.
bool MainWindow::ValidateFile(games::FileKind kind, const std::string& path) {
    if (kind == games::FileKind::Tex)
        return messages::Conclude(prompts, games::CheckCustomTexFile(path)) == games::CheckResult::Accepted;

    const games::CheckAnswer check = games::CheckImageFile(path, expectedImageSize);
    const games::CheckResult result = messages::Conclude(prompts, check);
    if (result == games::CheckResult::Accepted) expectedImageSize = check->size;
    if (result == games::CheckResult::Declined) {
        imageAccepted = false;
        imagePath.clear();
        UpdatePathLabels(false);
        imageLabel->setEnabled(false);
        overwriteCombo->setEnabled(false);
        readCombo->setEnabled(false);
    }
    return result == games::CheckResult::Accepted;
}

// A cancelled dialog returns nothing, and the current image stays.
void MainWindow::ChooseImage() {
    if (const auto chosen = fileDialogs.OpenFile(OpenRequest(StringId::ImageDialogTitle, StringId::ImageFilter)))
        UseImage(*chosen);
}

// Validation comes first, so a rejected file leaves the previous image in place.
void MainWindow::UseImage(const std::string& path) {
    if (!ValidateFile(games::FileKind::Image, path)) return;

    imagePath = path;
    imageAccepted = true;
    imageLabel->setEnabled(true);
    UpdatePathLabels(false);
    // The custom file button comes back only while the read list is on its custom entry.
    if (readCombo->currentIndex() == 0) customTexButton->setEnabled(true);
    overwriteCombo->setEnabled(true);
    readCombo->setEnabled(true);
    tips.AddTip(imageLabel, QString::fromStdString(imagePath));
    // The lists are refilled for the current game now that an image is accepted.
    LoadTeamTable(gameCombo->currentIndex(), teams, *readList, *overwriteList);
}

// A cancelled dialog or a refused file leaves the current custom path untouched.
void MainWindow::ChooseCustomTex() {
    const auto chosen = fileDialogs.OpenFile(OpenRequest(StringId::CustomTexDialogTitle, StringId::TexFilter));
    if (!chosen || !ValidateFile(games::FileKind::Tex, *chosen)) return;

    customTexPath = *chosen;
    customLabel->setEnabled(true);
    UpdatePathLabels(false);
    tips.AddTip(customLabel, QString::fromStdString(customTexPath));
    // The custom entry is selected without raising signals, so OnReadListChange does not run for
    // it.
    readList->SelectQuietly(0);
}

// Labels are read back first so a path whose label shows the placeholder is dropped before the
// lists are judged.
void MainWindow::OnReadListChange() {
    UpdatePathLabels(true);
    const int selected = readCombo->currentIndex();
    // selected stays -1 here, so the code below still enables the custom controls as for position
    // 0.
    if (selected == -1) readList->SelectQuietly(0);
    // A team is read, so the custom file controls stay off until the custom entry is picked again.
    if (selected >= 1) {
        customLabel->setEnabled(false);
        customTexButton->setEnabled(false);
        return;
    }
    if (!customTexPath.empty()) customLabel->setEnabled(true);
    customTexButton->setEnabled(true);
}

void MainWindow::OnGameChange() {
    UpdatePathLabels(false);
    const games::GameId game = gameCombo->currentIndex();
    // The new game's size is set before the image is checked again, so that check runs against it;
    // with no size for the game, the previous one stays.
    if (const auto size = games::ExpectedImageSize(game)) expectedImageSize = *size;
    // Choosing the same game again reloads nothing and checks nothing again.
    if (game != lastGameId) {
        LoadTeamTable(game, teams, *readList, *overwriteList);
        UpdatePathLabels(true);
        // The image is checked against the new game; its answer matters only when the user
        // declines it, which clears the selection.
        if (imageAccepted) ValidateFile(games::FileKind::Image, std::string(imagePath));
    }
    lastGameId = game;
}

// The lists' rules: an image accepted, "Custom" with a file, a team behind each selection.
messages::Result<swap::Swap> MainWindow::SwapFromLists() const {
    const int readSelection = readCombo->currentIndex();
    const int overwriteSelection = overwriteCombo->currentIndex();
    const bool customMissing = readSelection == 0 && customTexPath.empty();
    if (!imageAccepted || customMissing) {
        return messages::Message(StringId::InvalidParams, {}, messages::Icon::Error)
            .Append("\n\n")
            .Append(!imageAccepted ? StringId::ImageMissing : StringId::CustomMissing)
            .WithCaption(StringId::WarningCaption);
    }
    // Any position outside the table, -1 included, gives nullptr.
    const auto teamAt = [this](int position) {
        return position >= 0 && static_cast<std::size_t>(position) < teams.size() ? &teams[static_cast<std::size_t>(position)]
                                                                                  : nullptr;
    };
    // For example read position 3 gives teams[2]; the overwrite list has no custom entry, so its
    // position indexes teams directly.
    const games::TeamEntry* readTeam = readSelection >= 1 ? teamAt(readSelection - 1) : nullptr;
    const games::TeamEntry* target = teamAt(overwriteSelection);
    // A position without a team behind it is treated like no selection at all.
    if (readSelection < 0 || (readSelection >= 1 && readTeam == nullptr) || target == nullptr)
        return messages::Message(StringId::SelectionInvalid, {}, messages::Icon::Error);
    swap::Swap swap;
    swap.game = gameCombo->currentIndex();
    swap.imagePath = imagePath;
    swap.source = readTeam != nullptr ? swap::ShirtSource(*readTeam) : swap::ShirtSource(swap::CustomFile{customTexPath});
    swap.target = *target;
    swap.workFolder = workFolder;
    // A held custom path is put in keep even when a team is the source.
    if (!customTexPath.empty()) swap.keep.push_back(customTexPath);
    return swap;
}

// Each step stops at the first failure and shows why: the lists, the summary, the user's
// confirmation, then the run.
void MainWindow::OnProceed() {
    const auto swap = SwapFromLists();
    if (!swap) return messages::Show(prompts, swap.error());
    const auto summary = swap::SwapSummary(*swap);
    if (!summary) return messages::Show(prompts, summary.error());
    // Recorded before confirmation, so LastSwapNames reflects a swap the user then declines.
    names = swap::NamesOf(*swap);
    if (!messages::Confirm(prompts, *summary)) return;
    const auto done = swap::RunSwap(*swap);
    if (!done) return messages::Show(prompts, done.error());
    for (const messages::Message& message : *done) messages::Show(prompts, message);
}

void MainWindow::ShowInformations() {
    widgets::InfoDialog info(StringId::MainHelp, this);
    info.exec();
}

// Runs one modal composer window and returns when it closes.
void MainWindow::MakeShirt() { OpenComposer(this, prompts, fileDialogs); }

// Without an accepted image the path is empty, which RunHealthAction answers with its no-image
// message.
void MainWindow::VerifyChosenImage() {
    RunHealthAction(HealthAction::Verify, this, imageAccepted ? imagePath : "", prompts);
}

void MainWindow::RepairChosenImage() {
    RunHealthAction(HealthAction::Repair, this, imageAccepted ? imagePath : "", prompts);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    const QString text = InformationsMenuText();
    // An empty menu text means no context menu opens at all, so the other entries are not offered
    // either.
    if (text.isEmpty()) return;
    QMenu menu(this);
    menu.addAction(text, this, &MainWindow::ShowInformations);
    // The image checks work on the chosen image, so they wait for one.
    menu.addAction(widgets::LoadString(StringId::VerifyImageMenu), this, &MainWindow::VerifyChosenImage)
        ->setEnabled(imageAccepted);
    menu.addAction(widgets::LoadString(StringId::RepairImageMenu), this, &MainWindow::RepairChosenImage)
        ->setEnabled(imageAccepted);
    menu.addAction(widgets::LoadString(StringId::ExportShirtsMenu), this, [this] {
        ExportAllShirts(ShirtSetChoiceNow(), prompts, fileDialogs);
    })->setEnabled(imageAccepted);
    menu.addAction(widgets::LoadString(StringId::ApplyShirtsMenu), this, [this] {
        ApplyShirtsFromFolder(ShirtSetChoiceNow(), prompts, fileDialogs);
    })->setEnabled(imageAccepted);
    menu.exec(event->globalPos());
}

ShirtSetChoice MainWindow::ShirtSetChoiceNow() const {
    // Without an accepted image the path is empty even if one is stored.
    return {gameCombo->currentIndex(), imageAccepted ? imagePath : std::string()};
}

// A file is accepted at any time; a folder is accepted only once an image has been accepted.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // A folder is a set of shirts to apply, which needs an image to apply it to.
    if (widgets::DroppedFile(event->mimeData()) || (imageAccepted && widgets::DroppedFolder(event->mimeData())))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    // A folder is tried first; without an accepted image it falls through to the file check below.
    if (const auto folder = widgets::DroppedFolder(event->mimeData()); folder && imageAccepted) {
        event->acceptProposedAction();
        return OfferToApplyFolder(ShirtSetChoiceNow(), *folder, prompts, fileDialogs);
    }
    const auto dropped = widgets::DroppedFile(event->mimeData());
    if (!dropped) return;
    event->acceptProposedAction();
    // The dropped file goes through the same validation as one chosen in the dialog.
    UseImage(*dropped);
}

void MainWindow::paintEvent(QPaintEvent* event) {
    if (!isMinimized()) {
        QDialog::paintEvent(event);
        return;
    }
    // Where the platform paints a minimised window's client area, it shows the icon centred.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QPixmap icon = windowIcon().pixmap(QSize(32, 32), devicePixelRatioF());
    const QSize size = icon.deviceIndependentSize().toSize(); // in the window's pixels, as is its size
    // The odd pixel of slack goes to the left or top: width 101 with a 32-pixel icon gives (69 +
    // 1) / 2 = 35, width 100 gives 69 / 2 = 34.
    painter.drawPixmap((width() - size.width() + 1) / 2, (height() - size.height() + 1) / 2, icon);
}

} // namespace kitloom::gui
