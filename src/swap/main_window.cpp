#include "swap/main_window.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QSignalBlocker>

#include "platform/compact_path.h"
#include "composer/composer_window.h"
#include "widgets/hover_button_widget.h"
#include "widgets/info_dialog.h"
#include "widgets/qt_string_table.h"


namespace kitloom::swap {

namespace {

const QString Placeholder = QStringLiteral("    No selected files");
constexpr std::size_t PathLabelLimit = 44;
constexpr int FolderIcon = 151;

constexpr const char* ImageDialogTitle = "Open binary file of CD Image";
constexpr const char* ImageFilter =
    "All binary files|*.BIN; *.ISO|File BIN CDRWin (*.bin)|*.bin|File ISO BlindRead (*.iso)|*.brw|All files (*.*)|*.*|";
constexpr const char* TexDialogTitle = "Open TEX file to insert";
constexpr const char* TexFilter = "Tex BIN File (*.bin)|*.bin|All files (*.*)|*.*|";

QString CompactForLabel(const std::string& path) {
    return QString::fromStdString(platform::CompactPath(path, PathLabelLimit));
}

} // namespace

// A drop-down list as the team-table loader sees it. Filling and selecting from code
// never runs the window's own selection handlers.
class MainWindow::ComboList : public catalogue::TeamListControl {
public:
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

MainWindow::MainWindow(platform::Prompts& prompts, platform::FileDialogs& fileDialogs, QWidget* parent)
    : QDialog(parent), prompts(prompts), fileDialogs(fileDialogs) {
    using namespace MainControl;
    form.Build(*this, QStringLiteral(":/layouts/main_window.json"));

    // Linux desktops draw the window menu themselves, so the Info entry lives in the
    // window's context menu instead (and on F1).
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &MainWindow::ShowInformations);

    QIcon icon(QStringLiteral(":/icons/128.png"));
    icon.addFile(QStringLiteral(":/icons/128-32.png"));
    setWindowIcon(icon);

    workFolder = DefaultWorkFolder();

    readList = std::make_unique<ComboList>(Combo(ReadList));
    overwriteList = std::make_unique<ComboList>(Combo(OverwriteList));
    readList->Append(catalogue::CustomItemText);
    readList->SelectQuietly(0);
    ComboList games(Combo(GameList));
    for (const std::string_view name : catalogue::GameNames) games.Append(name);
    games.SelectQuietly(0);

    for (const int id : {ImageButton, CustomTexButton}) {
        if (auto* button = form.ControlAs<widgets::HoverButton>(id)) button->SetIcon(FolderIcon, 0);
    }

    const std::pair<int, int> tipTable[] = {
        {OverwriteList, 107}, {ReadList, 108}, {GameList, 122},        {ImageButton, 109},
        {CustomTexButton, 110}, {ProceedButton, 111}, {MakeShirtButton, 116}, {InformationsButton, 112},
        {ExitButton, 113},    {Logo, 114}};
    for (const auto& [id, text] : tipTable) tips.AddTip(Control(id), text);

    const auto clicked = [this](int id, void (MainWindow::*handler)()) {
        if (auto* button = form.ControlAs<QAbstractButton>(id))
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    clicked(ImageButton, &MainWindow::ChooseImage);
    clicked(CustomTexButton, &MainWindow::ChooseCustomTex);
    clicked(ProceedButton, &MainWindow::OnProceed);
    clicked(InformationsButton, &MainWindow::ShowInformations);
    clicked(MakeShirtButton, &MainWindow::MakeShirt);
    // "activated" is the user's choice only; filling the lists from code raises nothing.
    connect(Combo(ReadList), &QComboBox::activated, this, &MainWindow::OnReadListChange);
    connect(Combo(GameList), &QComboBox::activated, this, &MainWindow::OnGameChange);

    if (QWidget* first = Control(GameList)) first->setFocus();
}

MainWindow::~MainWindow() = default;

QString MainWindow::InformationsMenuText() {
    return widgets::LoadString(101);
}

QComboBox* MainWindow::Combo(int id) const {
    return form.ControlAs<QComboBox>(id);
}

QLabel* MainWindow::Label(int id) const {
    return form.ControlAs<QLabel>(id);
}

void MainWindow::Enable(int id, bool enabled) {
    if (QWidget* control = Control(id)) control->setEnabled(enabled);
}

void MainWindow::UpdatePathLabels(bool fromScreen) {
    QLabel* imageLabel = Label(MainControl::ImageLabel);
    QLabel* customLabel = Label(MainControl::CustomLabel);
    if (imageLabel == nullptr || customLabel == nullptr || !imageLabel->isEnabled()) return;
    if (!fromScreen) {
        imageLabel->setText(imagePath.empty() ? Placeholder : CompactForLabel(imagePath));
        customLabel->setText(customTexPath.empty() ? Placeholder : CompactForLabel(customTexPath));
        return;
    }
    if (imageLabel->text() == Placeholder) imagePath.clear();
    if (customLabel->text() == Placeholder) customTexPath.clear();
}

bool MainWindow::ValidateFile(catalogue::FileKind kind, const std::string& path) {
    if (kind == catalogue::FileKind::Tex)
        return catalogue::CheckCustomTexFile(path, prompts) == catalogue::CheckResult::Accepted;

    const catalogue::CheckResult result = catalogue::CheckImageFile(path, expectedImageSize, prompts);
    if (result == catalogue::CheckResult::Declined) {
        imageAccepted = false;
        imagePath.clear();
        UpdatePathLabels(false);
        Enable(MainControl::ImageLabel, false);
        Enable(MainControl::OverwriteList, false);
        Enable(MainControl::ReadList, false);
    }
    return result == catalogue::CheckResult::Accepted;
}

void MainWindow::ChooseImage() {
    platform::FileDialogRequest request;
    request.title = ImageDialogTitle;
    request.filter = ImageFilter;
    const auto chosen = fileDialogs.OpenFile(request);
    if (!chosen || !ValidateFile(catalogue::FileKind::Image, *chosen)) return;

    imagePath = *chosen;
    imageAccepted = true;
    Enable(MainControl::ImageLabel, true);
    UpdatePathLabels(false);
    if (Combo(MainControl::ReadList)->currentIndex() == 0) Enable(MainControl::CustomTexButton, true);
    Enable(MainControl::OverwriteList, true);
    Enable(MainControl::ReadList, true);
    tips.AddTip(Control(MainControl::ImageLabel), QString::fromStdString(imagePath));
    catalogue::LoadTeamTable(Combo(MainControl::GameList)->currentIndex(), teams, *readList, *overwriteList);
}

void MainWindow::ChooseCustomTex() {
    platform::FileDialogRequest request;
    request.title = TexDialogTitle;
    request.filter = TexFilter;
    const auto chosen = fileDialogs.OpenFile(request);
    if (!chosen || !ValidateFile(catalogue::FileKind::Tex, *chosen)) return;

    customTexPath = *chosen;
    Enable(MainControl::CustomLabel, true);
    UpdatePathLabels(false);
    tips.AddTip(Control(MainControl::CustomLabel), QString::fromStdString(customTexPath));
    readList->SelectQuietly(0);
}

void MainWindow::OnReadListChange() {
    UpdatePathLabels(true);
    const int selected = Combo(MainControl::ReadList)->currentIndex();
    if (selected == -1) readList->SelectQuietly(0);
    if (selected >= 1) {
        Enable(MainControl::CustomLabel, false);
        Enable(MainControl::CustomTexButton, false);
        return;
    }
    if (!customTexPath.empty()) Enable(MainControl::CustomLabel, true);
    Enable(MainControl::CustomTexButton, true);
}

void MainWindow::OnGameChange() {
    UpdatePathLabels(false);
    const catalogue::GameId game = Combo(MainControl::GameList)->currentIndex();
    if (const auto size = catalogue::ExpectedImageSize(game)) expectedImageSize = *size;
    if (game != lastGameId) {
        catalogue::LoadTeamTable(game, teams, *readList, *overwriteList);
        UpdatePathLabels(true);
        // The image is checked against the new game; its answer matters only when the user
        // declines it, which clears the selection.
        if (imageAccepted) ValidateFile(catalogue::FileKind::Image, std::string(imagePath));
    }
    lastGameId = game;
}

void MainWindow::OnProceed() {
    SwapRequest request;
    request.gameName = Combo(MainControl::GameList)->currentText().toStdString();
    request.imagePath = imagePath;
    request.customTexPath = customTexPath;
    request.imageAccepted = imageAccepted;
    request.readSelection = Combo(MainControl::ReadList)->currentIndex();
    request.overwriteSelection = Combo(MainControl::OverwriteList)->currentIndex();
    request.teams = &teams;
    request.workFolder = workFolder;
    RunSwapCommand(request, names, prompts);
}

void MainWindow::ShowInformations() {
    widgets::InfoDialog info(0, this);
    info.exec();
}

void MainWindow::MakeShirt() { composer::OpenComposer(this, prompts, fileDialogs); }

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    const QString text = InformationsMenuText();
    if (text.isEmpty()) return;
    QMenu menu(this);
    menu.addAction(text, this, &MainWindow::ShowInformations);
    menu.exec(event->globalPos());
}

void MainWindow::paintEvent(QPaintEvent* event) {
    if (!isMinimized()) {
        QDialog::paintEvent(event);
        return;
    }
    // Where the platform paints a minimised window's client area, it shows the icon centred.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QPixmap icon = windowIcon().pixmap(32, 32);
    painter.drawPixmap((width() - icon.width() + 1) / 2, (height() - icon.height() + 1) / 2, icon);
}

} // namespace kitloom::swap
