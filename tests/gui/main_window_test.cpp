// The main window driven through its real controls, with scripted message boxes and file
// dialogs: start state, image and custom TEX choices, game and read-list changes, the
// swap end to end on a synthetic image, and the help.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QScrollBar>
#include <QContextMenuEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "gui/app/qt_application.h"
#include "sample/sample_image.h"
#include "disc/disc_catalogue.h"
#include "messages/compact_path.h"
#include "platform/file.h"
#include "platform/version.h"
#include "scripted_file_dialogs.h"
#include "support/shown_catalogue.h"
#include "support/read_only_file.h"
#include "support/scripted_prompts.h"
#include "support/shell_steps.h"
#include "support/temp_folder.h"
#include "health/repair_image.h"
#include "health/sector_health.h"
#include "gui/windows/health_progress_dialog.h"
#include "gui/windows/main_window.h"
#include "gui/widgets/info_dialog.h"
#include "window_drops.h"
#include "window_keys.h"
#include "window_pictures.h"

using namespace kitloom;
using messages::Answer;
// An event handler, as a table column.
using Handler = std::function<void()>;
Q_DECLARE_METATYPE(Handler)
using Id = layouts::MainWindowControl;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Both path labels show this text, leading spaces included, while nothing is chosen; StartState,
// DecliningAnImageClearsTheImageSelection and GameChange compare the labels with it exactly.
const QString Placeholder = QStringLiteral("    No selected files");

// Paths are UTF-8, as the program holds them. (A std::ofstream given the same text reads
// it in the ANSI code page on Windows, so a name with "ñ" would go to another file.)
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return testing::WriteBytes(path, bytes);
}

// The whole file as bytes; the proceed, swap and repair tests compare copies taken before and
// after a command to show that nothing was written.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    return testing::ReadBytes(path);
}

// The raw sector signature followed by zeros: right start, wrong size for every game.
std::vector<std::uint8_t> SmallRawImage(std::size_t sectors) {
    // Each raw sector is 2352 bytes, so 20 sectors make 47040 bytes. No game expects that size,
    // and AcceptedSizeIsNotAskedAgain reads it back as the expected size once the user keeps the
    // image.
    std::vector<std::uint8_t> bytes(sectors * 2352, 0);
    const std::uint8_t signature[16] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x00, 0x02};
    // The 16 signature bytes go over the start of the first sector only; every later byte stays
    // zero.
    std::copy(std::begin(signature), std::end(signature), bytes.begin());
    return bytes;
}

// Messages as message boxes show them: an event loop runs while each is open, here for a
// few milliseconds. Notes whether a progress dialog of `window` was in view meanwhile.
class ReadingPrompts : public testing::ScriptedPrompts {
public:
    // Holds a reference, so the window must outlive these prompts; ProgressDialogWaitsForTheScan
    // builds them from the live test window.
    explicit ReadingPrompts(const QWidget& window) : window(window) {}

    messages::Answer Show(std::string_view text, std::string_view caption, messages::Icon icon,
                          messages::Buttons buttons) override {
        // Twenty milliseconds of event processing stand in for the modal loop a real box runs, so
        // timers fire and a progress dialog can show or hide while the message is up.
        QTest::qWait(20);
        // Any visible QProgressDialog child of the window at the moment a message appears sets the
        // flag, and it stays set for all later messages.
        for (const auto* progress : window.findChildren<QProgressDialog*>())
            progressInView = progressInView || progress->isVisible();
        // Answering and recording stay with the base class, so `shown`, answers and
        // unexpectedQuestions behave as in the plain scripted prompts.
        return ScriptedPrompts::Show(text, caption, icon, buttons);
    }

    // True once a progress dialog was visible while some message was open;
    // ProgressDialogWaitsForTheScan expects it to stay false.
    bool progressInView = false;

private:
    const QWidget& window;
};

} // namespace

// QtTest runs each private slot as a test, wrapped by init() and cleanup(), so every test starts
// from a new window with empty prompts and dialogs; a slot paired with a _data slot runs once per
// row of that table.
class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void StartState();
    void StartTips_data();
    void StartTips();
    void AcceptingAnImageFillsTheTeamLists();
    void CancelOrRefusalKeepsTheEarlierImage();
    void DecliningAnImageClearsTheImageSelection();
    void AcceptedSizeIsNotAskedAgain();
    void GameChange_data();
    void GameChange();
    void SameGameAgainOnlyResetsTheExpectedSize();
    void DropDownListsOpenAtTheLayoutsHeight_data();
    void DropDownListsOpenAtTheLayoutsHeight();
    void ReadListChangeSetsCustomControls_data();
    void ReadListChangeSetsCustomControls();
    void CustomTexChoice();
    void DroppedFileIsChosenAsTheImage_data();
    void DroppedFileIsChosenAsTheImage();
    void LongPathsAreCompactedInTheLabels_data();
    void LongPathsAreCompactedInTheLabels();
    void ProceedWithoutImageComplains();
    void ProceedNeedsListsThatDescribeASwap_data();
    void ProceedNeedsListsThatDescribeASwap();
    void ProceedSwapsTheShirtsInTheImage();
    void ProceedFromACustomFile();
    void FailedSwapSaysWhyAndLeavesTheImage_data();
    void FailedSwapSaysWhyAndLeavesTheImage();
    void InformationsOpensTheMainHelp();
    void ContextMenuOffersTheImageChecksOnceAnImageIsChosen();
    void VerifyTellsTheDamagedFile();
    void RepairAsksMendsAndAVerifyAfterIsClean();
    void CancelledRepairLeavesTheImageUntouched();
    void ImageChecksWithoutAnImageSaySo();
    void ProgressDialogWaitsForTheScan();
    void RefusedRepairIsOneMessage();
    void MakeShirtOpensTheComposerWindow();
    void ExitAndEscapeEndTheRun_data();
    void ExitAndEscapeEndTheRun();
    void UncaughtFailuresStopAtTheApplicationsEdge_data();
    void UncaughtFailuresStopAtTheApplicationsEdge();
    void EnterRunsTheFocusedButton_data();
    void EnterRunsTheFocusedButton();
    void MinimisedWindowShowsTheIcon();
    void PicturesAreDrawnForTheScreensScale();

private:
    // Null when the control is not a combo box; callers use it only on the three lists.
    QComboBox* Combo(Id id) const { return qobject_cast<QComboBox*>(window->Control(id)); }
    QLabel* Label(Id id) const { return qobject_cast<QLabel*>(window->Control(id)); }
    bool Enabled(Id id) const { return window->Control(id)->isEnabled(); }
    // A real mouse click, so a disabled control ignores it; tests that need a disabled button's
    // command call the window method directly.
    void Click(Id id) { QTest::mouseClick(window->Control(id), Qt::LeftButton); }
    // As the user picks an item: the list changes and reports the choice.
    void Pick(Id id, int index) {
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice.
        // The window reacts to activated, so the signal is emitted here by hand, also with -1 for
        // a cleared selection.
        Combo(id)->setCurrentIndex(index);
        Q_EMIT Combo(id)->activated(index);
    }
    // Joins a Latin-1 file name to the temporary folder; toStdString gives UTF-8, the form the
    // window takes and returns paths in.
    std::string Path(const char* name) const { return QDir(folder.path()).filePath(QString::fromLatin1(name)).toStdString(); }
    void AcceptImage(const std::string& path) {
        // The next file dialog returns this path; the click then runs the window's whole image
        // check.
        dialogs.Choosing(path);
        Click(Id::ImageButton);
        // Fails the calling test when the window refused the image, for example because the size
        // question got no scripted Yes.
        QVERIFY(window->ImageAccepted());
    }

    // Right-clicks the window; `use` gets the menu while it is open, then the menu closes.
    void WithContextMenu(const std::function<void(QMenu&)>& use) {
        // Set only inside the timer, which runs while the menu's own event loop spins; if no popup
        // menu was up, it stays false and QVERIFY fails.
        bool opened = false;
        // A zero-delay single shot runs at the next pass of an event loop, which here is the loop
        // the context menu opens from inside sendEvent.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            opened = true;
            use(*menu);
            // Closing the menu ends its loop, so sendEvent returns; after an action triggered
            // inside `use`, that action's own dialogs or messages have already run.
            menu->close();
        });
        // The point (5, 5) is given in the window's coordinates and also mapped to global ones, as
        // a real right-click event carries both.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), window->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(window.get(), &rightClick);
        QVERIFY(opened);
    }
    // A game 0 sample image in which a patch changed a byte of \BIN\TEX_00.BIN's first
    // sector and left its old codes; the sector's number.
    std::uint64_t WriteDamagedImage(const std::string& path) {
        // Separate prompts, so the sample image's own messages never reach the window's prompts
        // that the tests count.
        testing::ScriptedPrompts quiet;
        // An image left by an earlier test is replaced, as the question about it is answered.
        if (std::filesystem::exists(path)) quiet.Answering(Answer::Yes);
        testing::ShownCatalogue catalogue(quiet);
        // Zero signals failure, so callers check `sector != 0`; this relies on TEX_00.BIN never
        // starting at sector 0.
        if (!testing::MakeSampleImage(0, path, quiet) || !catalogue.Open(path)) return 0;
        // The file's first sector, read from its directory record in the catalogue, counted in raw
        // sectors from the start of the image.
        const std::uint64_t sector = catalogue.FindEntry("\\BIN\\TEX_00.BIN")->record.extentLocationLE;
        Bytes image = SectorOf(path, sector);
        // XOR with 0x5A changes one data byte 40 bytes into the user data while the sector's
        // stored error codes stay as they were; verify then counts this sector as bad, and repair
        // can recompute its codes.
        image[disc::Sector::UserDataOffset + 40] ^= 0x5A;
        auto file = platform::File::Open(platform::PathFromUtf8(path), platform::OpenMode::ReadWrite);
        // The damaged sector goes back at sector × 2352; any failed open, write or close returns 0
        // instead of the sector number.
        return file && file->WriteAt(sector * disc::Sector::RawSize, image) && file->Close() ? sector : 0;
    }
    // One raw sector of the file, or an empty vector when the file cannot be opened or is too
    // short; tests compare the result before and after a repair.
    static Bytes SectorOf(const std::string& path, std::uint64_t sector) {
        Bytes bytes(disc::Sector::RawSize);
        auto file = platform::File::Open(platform::PathFromUtf8(path), platform::OpenMode::Read);
        // ReadExactly at sector × RawSize: sector 3 starts at byte 7056.
        if (!file || !file->ReadExactly(sector * disc::Sector::RawSize, bytes)) return {};
        return bytes;
    }

    // All test files live here; QTemporaryDir deletes the folder and its contents when the test
    // object is destroyed.
    QTemporaryDir folder;
    // Written once in initTestCase and shared by every test; tests that change an image make their
    // own copy.
    std::string game0Image, game1Image, smallImage, otherSmallImage, goodTex, badTex;
    // Reset in init() before the new window is built, because the window is constructed with these
    // prompts and dialogs.
    testing::ScriptedPrompts prompts;
    testing::ScriptedFileDialogs dialogs;
    std::unique_ptr<gui::MainWindow> window;
};

void MainWindowTest::initTestCase() {
    // Each later path depends on the folder, so a failure here stops the whole run.
    QVERIFY(folder.isValid());
    // The sample builder's own messages go to these local prompts, not to the member prompts that
    // cleanup() checks.
    testing::ScriptedPrompts quiet;
    game0Image = Path("olympic.bin");
    game1Image = Path("jleague.bin");
    // Game 0 and game 1 sample images, each of the size its game expects, so accepting them asks
    // nothing.
    QVERIFY(testing::MakeSampleImage(0, game0Image, quiet));
    QVERIFY(testing::MakeSampleImage(1, game1Image, quiet));
    smallImage = Path("small.bin");
    otherSmallImage = Path("small2.bin");
    // Two different files of the same wrong size, used to show that a size the user accepted is
    // not questioned again.
    WriteBytes(smallImage, SmallRawImage(20));
    WriteBytes(otherSmallImage, SmallRawImage(20));
    goodTex = Path("good_tex.bin");
    // A sample TEX file that passes the window's TEX check; the 77 only picks the sample's
    // content.
    WriteBytes(goodTex, sample::MakeSampleTex(77));
    badTex = Path("bad_tex.bin");
    // One hundred 'A' bytes, which the TEX check rejects; the user can still keep the file by
    // answering Yes.
    WriteBytes(badTex, std::vector<std::uint8_t>(100, 0x41));
}

void MainWindowTest::init() {
    // The window is constructed with these two members and keeps using them, so they are cleared
    // before it is created, never while it lives.
    prompts = {};
    dialogs = {};
    window = std::make_unique<gui::MainWindow>(prompts, dialogs);
    // Swap work files go under the test folder; several tests then check that this folder does not
    // exist after a command.
    window->SetWorkFolder(Path("Temp"));
    window->show();
    // Waits until the window is on screen, so focus, popups, grabs and key events act on a shown
    // window.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void MainWindowTest::cleanup() {
    // Checked before the window is destroyed; any test that left unexpectedQuestions non-zero
    // fails here, after its own checks.
    QCOMPARE(prompts.unexpectedQuestions, 0);
    window.reset();
}

void MainWindowTest::StartState() {
    // Saves a picture of the window at startup; SavePicture reports whether that worked.
    QVERIFY(testing::SavePicture(*window, QStringLiteral("main_window_start")));
    for (const Id id : {Id::GameList, Id::ImageButton, Id::ProceedButton, Id::InformationsButton, Id::MakeShirtButton,
                         Id::ExitButton})
        QVERIFY2(Enabled(id), layouts::ControlName(id));
    for (const Id id : {Id::CustomTexButton, Id::ReadList, Id::OverwriteList, Id::ImageLabel, Id::CustomLabel})
        QVERIFY2(!Enabled(id), layouts::ControlName(id));
    QCOMPARE(Label(Id::ImageLabel)->text(), Placeholder);
    QCOMPARE(Label(Id::CustomLabel)->text(), Placeholder);
    // Five games, with game 0 selected; the read list holds only "Custom" and the overwrite list
    // is empty until an image is accepted.
    QCOMPARE(Combo(Id::GameList)->count(), 5);
    QCOMPARE(Combo(Id::GameList)->currentText(), QStringLiteral("Winning Eleven 2000 u-23 Olympic"));
    QCOMPARE(Combo(Id::ReadList)->count(), 1);
    QCOMPARE(Combo(Id::ReadList)->currentText(), QStringLiteral("Custom"));
    QCOMPARE(Combo(Id::OverwriteList)->count(), 0);
    // Game 0's image size, which the window expects before any image is accepted or any other game
    // is chosen.
    QCOMPARE(window->ExpectedImageSizeNow(), 471698304u);
    QCOMPARE(window->windowTitle(), QStringLiteral("Kitloom " KITLOOM_VERSION));
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!window->windowIcon().isNull());
    QVERIFY(Combo(Id::GameList)->hasFocus());

    QCOMPARE(window->Tips().Count(), 10);

    // Tab order as in the layout table (labels and frames take no focus).
    const auto nextTabStop = [](QWidget* from) {
        // Follows the focus chain and skips widgets that take no Tab focus; from a widget that is
        // the only tab stop, the loop ends back at that widget.
        QWidget* next = from->nextInFocusChain();
        while (next != from && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
        return next;
    };
    // GameList appears again at the end to check that Tab wraps from Exit to the first control.
    const Id order[] = {Id::GameList,      Id::ImageButton,        Id::CustomTexButton, Id::ReadList, Id::OverwriteList,
                         Id::ProceedButton, Id::InformationsButton, Id::MakeShirtButton, Id::ExitButton, Id::GameList};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QCOMPARE(nextTabStop(window->Control(order[i])), window->Control(order[i + 1]));

    QVERIFY(QString::fromStdString(window->WorkFolder()).endsWith(QStringLiteral("Temp")));
    // A second window, built without SetWorkFolder, shows the default work folder.
    gui::MainWindow fresh(prompts, dialogs);
    QCOMPARE(fresh.WorkFolder(), swap::DefaultWorkFolder());
}

void MainWindowTest::StartTips_data() {
    QTest::addColumn<Id>("control");
    QTest::addColumn<QString>("tip");
    // False only for the logo, whose tip goes on past the version with the credits.
    QTest::addColumn<bool>("whole"); // false: the tip starts with `tip`
    QTest::newRow("overwrite list") << Id::OverwriteList << "Select the team shirt to be overwritten." << true;
    QTest::newRow("read list") << Id::ReadList << "Select the team shirt to be read." << true;
    QTest::newRow("game list") << Id::GameList << "Select the game to edit." << true;
    QTest::newRow("image button") << Id::ImageButton << "Select BIN imagefile to edit." << true;
    QTest::newRow("custom TEX button") << Id::CustomTexButton << "Select custom TEX file to insert." << true;
    QTest::newRow("proceed") << Id::ProceedButton << "Proceed with modification!" << true;
    QTest::newRow("make shirt") << Id::MakeShirtButton << "Make custom shirt!" << true;
    QTest::newRow("informations") << Id::InformationsButton
                                  << "Show you some important informations about the use of the program." << true;
    QTest::newRow("exit") << Id::ExitButton << "Exit from Kitloom." << true;
    QTest::newRow("logo, credits follow") << Id::Logo << "Kitloom " KITLOOM_VERSION << false;
    // An empty expected tip: the labels carry a tip only once a path has been chosen, and then the
    // tip is the full path.
    QTest::newRow("image label, until an image is chosen") << Id::ImageLabel << "" << true;
    QTest::newRow("custom label, until a file is chosen") << Id::CustomLabel << "" << true;
}

void MainWindowTest::StartTips() {
    QFETCH(Id, control);
    QFETCH(QString, tip);
    QFETCH(bool, whole);
    // Tips() maps each control to its tip text; a control with no tip gives an empty string, which
    // the label rows rely on.
    const QString shown = window->Tips().TipFor(window->Control(control));
    if (whole)
        QCOMPARE(shown, tip);
    else
        QVERIFY2(shown.startsWith(tip), qPrintable(shown));
}

void MainWindowTest::AcceptingAnImageFillsTheTeamLists() {
    AcceptImage(game0Image);
    // A game 0 image of the right size is accepted without any message.
    QVERIFY(prompts.shown.empty());
    QCOMPARE(dialogs.calls.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(dialogs.calls[0].request.title), QStringLiteral("Open binary file of CD Image"));
    // The filter string uses '|' separators; only its first part is fixed here.
    QVERIFY(dialogs.calls[0].request.filter.starts_with("All binary files|*.BIN; *.ISO|"));
    QVERIFY(!dialogs.calls[0].save);

    QCOMPARE(window->ImagePath(), game0Image);
    // The label shows CompactPath with a limit of 44, while the tooltip keeps the full path.
    QCOMPARE(Label(Id::ImageLabel)->text(), QString::fromStdString(messages::CompactPath(game0Image, 44)));
    QCOMPARE(window->Tips().TipFor(Label(Id::ImageLabel)), QString::fromStdString(game0Image));
    for (const Id id : {Id::ImageLabel, Id::ReadList, Id::OverwriteList, Id::CustomTexButton}) QVERIFY(Enabled(id));
    QVERIFY(!Enabled(Id::CustomLabel));
    // 106 entries in the read list against 105 in the overwrite list: "Custom" comes first in the
    // read list, so read index i is team i−1 and overwrite index i is team i.
    QCOMPARE(Combo(Id::ReadList)->count(), 106);
    QCOMPARE(Combo(Id::OverwriteList)->count(), 105);
    QCOMPARE(Combo(Id::ReadList)->currentIndex(), 0);
    QCOMPARE(Combo(Id::OverwriteList)->currentIndex(), 0);
    QCOMPARE(window->Teams().size(), std::size_t{105});
}

void MainWindowTest::CancelOrRefusalKeepsTheEarlierImage() {
    AcceptImage(game0Image);
    // nullopt scripts a cancelled dialog: no message, and the earlier image stays.
    dialogs.Choosing(std::nullopt);
    Click(Id::ImageButton);
    dialogs.Choosing(Path("no_such_image.bin"));
    Click(Id::ImageButton);
    // A missing file gives one error message and leaves the accepted image and its lists as they
    // were.
    QCOMPARE(prompts.Texts(), std::vector<std::string>{"Error opening imagefile!\nFile not found!"});
    QCOMPARE(prompts.shown[0].icon, messages::Icon::Error);
    QVERIFY(prompts.shown[0].caption.empty()); // the application's title
    QCOMPARE(window->ImagePath(), game0Image);
    QVERIFY(window->ImageAccepted());
    QVERIFY(Enabled(Id::ReadList));
}

void MainWindowTest::DecliningAnImageClearsTheImageSelection() {
    AcceptImage(game0Image);
    // The small image raises a Yes/No size question; No drops the image chosen before as well.
    prompts.Answering(Answer::No);
    dialogs.Choosing(smallImage);
    Click(Id::ImageButton);
    QCOMPARE(prompts.shown.size(), std::size_t{1});
    QVERIFY(prompts.shown[0].text.starts_with("Error opening imagefilefile SOULD BE exatcly 471698304 bytes.\n\n"));
    QCOMPARE(prompts.shown[0].buttons, messages::Buttons::YesNo);

    QVERIFY(!window->ImageAccepted());
    QVERIFY(window->ImagePath().empty());
    QCOMPARE(Label(Id::ImageLabel)->text(), Placeholder);
    for (const Id id : {Id::ImageLabel, Id::ReadList, Id::OverwriteList}) QVERIFY(!Enabled(id));
    // Declining the new image clears the image selection, but the custom TEX button keeps the
    // state that accepting game0Image gave it.
    QVERIFY(Enabled(Id::CustomTexButton)); // keeps its state

    // A custom file accepted now enables its label, but the label is not refreshed while
    // the image label is disabled.
    dialogs.Choosing(goodTex);
    Click(Id::CustomTexButton);
    QCOMPARE(window->CustomTexPath(), goodTex);
    QVERIFY(Enabled(Id::CustomLabel));
    // The custom path is stored and its label enabled, but the label's text stays the placeholder.
    QCOMPARE(Label(Id::CustomLabel)->text(), Placeholder);
}

void MainWindowTest::AcceptedSizeIsNotAskedAgain() {
    // The Yes answers the size question for smallImage, the only question this test expects.
    prompts.Answering(Answer::Yes);
    AcceptImage(smallImage);
    // Keeping the image makes its own size the expected one: 20 × 2352 = 47040 bytes.
    QCOMPARE(window->ExpectedImageSizeNow(), 20u * 2352u);
    // Same size as the image just accepted, same game: no question.
    AcceptImage(otherSmallImage);
    // Still only the first question: otherSmallImage has the accepted size and is taken silently.
    QCOMPARE(prompts.shown.size(), std::size_t{1});
    QCOMPARE(window->ImagePath(), otherSmallImage);
}

void MainWindowTest::GameChange_data() {
    QTest::addColumn<bool>("withImage");
    // Answer values go through an int column and are cast back; -1 marks a row with no image and
    // so no question.
    QTest::addColumn<int>("answer"); // to the re-check's size question; -1 when none is asked
    QTest::addColumn<bool>("stillAccepted");
    QTest::newRow("before any image") << false << -1 << false;
    QTest::newRow("image kept at the user's risk") << true << int(Answer::Yes) << true;
    QTest::newRow("image declined on the re-check") << true << int(Answer::No) << false;
}

void MainWindowTest::GameChange() {
    QFETCH(bool, withImage);
    QFETCH(int, answer);
    QFETCH(bool, stillAccepted);
    if (withImage) AcceptImage(game0Image);
    // Scripted before the pick, because choosing another game checks the accepted image again
    // straight away.
    if (answer >= 0) prompts.Answering(static_cast<Answer>(answer));
    // Game 1 expects 460683888 bytes, so the game 0 image no longer fits and the window asks about
    // it.
    Pick(Id::GameList, 1);

    // Yes keeps the image and makes its size, 471698304, the expected size; otherwise the expected
    // size is game 1's.
    QCOMPARE(window->ExpectedImageSizeNow(), answer == int(Answer::Yes) ? 471698304u : 460683888u);
    // The team lists reload for the new game whether or not the image survives: 41 teams, plus
    // "Custom" in the read list.
    QCOMPARE(Combo(Id::ReadList)->count(), 42);
    QCOMPARE(Combo(Id::OverwriteList)->count(), 41);
    QCOMPARE(Combo(Id::ReadList)->itemText(1), QStringLiteral("Kashima Antlers"));
    QCOMPARE(window->ImageAccepted(), stillAccepted);
    QCOMPARE(Enabled(Id::ReadList), stillAccepted);
    QCOMPARE(Enabled(Id::OverwriteList), stillAccepted);
    if (answer >= 0) {
        QCOMPARE(prompts.shown.size(), std::size_t{1});
        // The question names the new game's size, which is how the test tells it apart from the
        // earlier one.
        QVERIFY(prompts.shown[0].text.find(" 460683888 bytes.") != std::string::npos);
    } else {
        QVERIFY(prompts.shown.empty());
    }
    QCOMPARE(Label(Id::ImageLabel)->text(),
             stillAccepted ? QString::fromStdString(messages::CompactPath(game0Image, 44)) : Placeholder);

    // A J-League image is now accepted without a question and loads the same table again.
    if (!stillAccepted) {
        // game1Image matches the size game 1 expects, so no new message is added; the count stays
        // at 1 when the re-check asked one question, else 0.
        AcceptImage(game1Image);
        QCOMPARE(prompts.shown.size(), std::size_t{withImage ? 1u : 0u});
        QCOMPARE(Combo(Id::OverwriteList)->count(), 41);
    }
}

void MainWindowTest::SameGameAgainOnlyResetsTheExpectedSize() {
    prompts.Answering(Answer::Yes);
    AcceptImage(smallImage);
    // A team is selected so the test can see whether the lists get reloaded.
    Pick(Id::ReadList, 5);
    // Choosing game 0 again resets the expected size from the accepted 47040 back to game 0's
    // size, but neither reloads the lists nor asks about the image.
    Pick(Id::GameList, 0);
    QCOMPARE(window->ExpectedImageSizeNow(), 471698304u);
    QCOMPARE(Combo(Id::ReadList)->currentIndex(), 5); // not reloaded
    QCOMPARE(prompts.shown.size(), std::size_t{1});   // not checked again
}

void MainWindowTest::DropDownListsOpenAtTheLayoutsHeight_data() {
    QTest::addColumn<Id>("list");
    // Layout heights are in dialog units that cover the closed box and its dropped list; the test
    // converts them to pixels for the window's font.
    QTest::addColumn<int>("layoutHeight"); // in dialog units: the closed box and its dropped list
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    QTest::newRow("game list") << Id::GameList << 67 << "is" << "ISSPro Evolution 2 (English)";
    QTest::newRow("read list") << Id::ReadList << 102 << "swe" << "Sweden";
    QTest::newRow("overwrite list") << Id::OverwriteList << 101 << "swe" << "Sweden";
}

void MainWindowTest::DropDownListsOpenAtTheLayoutsHeight() {
    QFETCH(Id, list);
    QFETCH(int, layoutHeight);
    QFETCH(QString, typed);
    QFETCH(QString, found);
    AcceptImage(game0Image); // 106 entries in the read list
    QComboBox* combo = Combo(list);
    // Pixels left for the popup: the layout height in pixels minus the closed box's own height.
    const int drop = widgets::DialogUnits::ForFont(window->font()).Y(layoutHeight) - combo->height();
    combo->showPopup();
    QWidget* popup = combo->view()->window();
    // The popup opens asynchronously, so QTRY_VERIFY keeps processing events until it is visible.
    QTRY_VERIFY(popup->isVisible());
    const int row = combo->view()->sizeHintForRow(0);
    QVERIFY(row > 0);
    QVERIFY2(popup->height() <= drop, qPrintable(QStringLiteral("%1 > %2").arg(popup->height()).arg(drop)));
    // With 106 rows the read list overflows its room; the five games may fit, and then every row
    // must be shown.
    if (combo->count() * row > drop) {
        // As many rows as the drop height holds, and the scroll bar for the rest.
        QVERIFY2(popup->height() > drop - row,
                 qPrintable(QStringLiteral("%1 <= %2").arg(popup->height()).arg(drop - row)));
        QVERIFY(combo->view()->verticalScrollBar()->isVisible());
    } else {
        QVERIFY(popup->height() >= combo->count() * row);
    }
    QCOMPARE(combo->view()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    if (list == Id::ReadList) QVERIFY(testing::SavePicture(*popup, QStringLiteral("main_window_read_list")));

    // Typing in the open list jumps to the first entry that starts so.
    QTest::keyClicks(combo->view(), typed);
    QCOMPARE(combo->view()->currentIndex().data().toString(), found);
    // Escape closes the popup without changing the selection the search made.
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    QTRY_VERIFY(!popup->isVisible());
    // And so does typing in the closed one; another game checks the image again.
    if (list == Id::GameList) prompts.Answering(Answer::Yes);
    combo->setCurrentIndex(0);
    // Waits past the keyboard search interval, so the typed letters start a new search instead of
    // extending the one made in the popup.
    QTest::qWait(QApplication::keyboardInputInterval() + 10);
    QTest::keyClicks(combo, typed);
    QCOMPARE(combo->currentText(), found);
}

void MainWindowTest::ReadListChangeSetsCustomControls_data() {
    QTest::addColumn<int>("readSel");
    QTest::addColumn<bool>("hasCustomFile");
    QTest::addColumn<bool>("buttonEnabled");
    QTest::addColumn<bool>("labelEnabled");
    QTest::newRow("team") << 3 << true << false << false;
    QTest::newRow("custom, no file yet") << 0 << false << true << false;
    QTest::newRow("custom with a file") << 0 << true << true << true;
    // Row index -1 clears the selection; the window puts "Custom" back, and both custom controls
    // come on.
    QTest::newRow("nothing selected") << -1 << true << true << true;
}

void MainWindowTest::ReadListChangeSetsCustomControls() {
    QFETCH(int, readSel);
    QFETCH(bool, hasCustomFile);
    QFETCH(bool, buttonEnabled);
    QFETCH(bool, labelEnabled);
    AcceptImage(game0Image);
    if (hasCustomFile) {
        dialogs.Choosing(goodTex);
        Click(Id::CustomTexButton);
    }
    // A team in between makes the final pick a real change, starting from both custom controls
    // turned off.
    Pick(Id::ReadList, 7); // a team first: both custom controls off
    QVERIFY(!Enabled(Id::CustomTexButton));
    QVERIFY(!Enabled(Id::CustomLabel));
    Pick(Id::ReadList, readSel);
    QCOMPARE(Enabled(Id::CustomTexButton), buttonEnabled);
    QCOMPARE(Enabled(Id::CustomLabel), labelEnabled);
    // A cleared read selection comes back as index 0, "Custom".
    if (readSel == -1) QCOMPARE(Combo(Id::ReadList)->currentIndex(), 0);
    // Picking rows never changes the stored custom path: it is goodTex when one was chosen, else
    // empty.
    QCOMPARE(window->CustomTexPath(), hasCustomFile ? goodTex : std::string());
}

void MainWindowTest::CustomTexChoice() {
    AcceptImage(game0Image);
    dialogs.Choosing(goodTex);
    Click(Id::CustomTexButton);
    // calls.back() is the TEX dialog, since the image dialog was called first.
    QCOMPARE(QString::fromStdString(dialogs.calls.back().request.title), QStringLiteral("Open TEX file to insert"));
    QCOMPARE(dialogs.calls.back().request.filter, std::string("Tex BIN File (*.bin)|*.bin|All files (*.*)|*.*|"));
    QCOMPARE(window->CustomTexPath(), goodTex);
    QCOMPARE(Label(Id::CustomLabel)->text(), QString::fromStdString(messages::CompactPath(goodTex, 44)));
    QCOMPARE(window->Tips().TipFor(Label(Id::CustomLabel)), QString::fromStdString(goodTex));
    QVERIFY(testing::SavePicture(*window, QStringLiteral("main_window")));

    // A file the user declines never becomes the custom file.
    prompts.Answering(Answer::No);
    dialogs.Choosing(badTex);
    // Called directly; the outcome does not depend on the button being enabled, and here the
    // window is in the same state as if it were clicked.
    window->ChooseCustomTex();
    // The bad file raises a question; No leaves the earlier custom path and tip in place.
    QVERIFY(prompts.shown.back().text.starts_with("Error opening TEX file!"));
    QCOMPARE(window->CustomTexPath(), goodTex);
    QCOMPARE(window->Tips().TipFor(Label(Id::CustomLabel)), QString::fromStdString(goodTex));

    // With a team chosen, accepting a custom file selects "Custom" again; the button keeps
    // its state until the read list next changes.
    Pick(Id::ReadList, 4);
    // Yes keeps the file that fails the check, so badTex becomes the custom file.
    prompts.Answering(Answer::Yes);
    dialogs.Choosing(badTex);
    window->ChooseCustomTex();
    QCOMPARE(window->CustomTexPath(), badTex);
    QCOMPARE(Combo(Id::ReadList)->currentIndex(), 0);
    QVERIFY(!Enabled(Id::CustomTexButton));
    QVERIFY(Enabled(Id::CustomLabel));
}

namespace {
// The kinds of drag data DroppedFileIsChosenAsTheImage builds, one per table row.
enum class Drag { OneFile, TwoFiles, Folder, WebAddress, Text };
} // namespace

void MainWindowTest::DroppedFileIsChosenAsTheImage_data() {
    QTest::addColumn<Drag>("drag");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("answer"); // to the size question; -1 when none is asked
    QTest::addColumn<bool>("taken");
    // A file name column entry that is empty in the folder row, which drags the folder itself
    // instead of a file in it.
    QTest::newRow("an image") << Drag::OneFile << "olympic.bin" << -1 << true;
    // The same checks and questions as a file from the dialog.
    QTest::newRow("an image of another size, kept") << Drag::OneFile << "small.bin" << int(Answer::Yes) << true;
    QTest::newRow("an image of another size, declined") << Drag::OneFile << "small.bin" << int(Answer::No) << false;
    // Two files are refused as a whole, even though the first would be a valid image.
    QTest::newRow("two files") << Drag::TwoFiles << "olympic.bin" << -1 << false;
    QTest::newRow("a folder") << Drag::Folder << "" << -1 << false;
    QTest::newRow("a web address") << Drag::WebAddress << "" << -1 << false;
    QTest::newRow("text") << Drag::Text << "" << -1 << false;
}

void MainWindowTest::DroppedFileIsChosenAsTheImage() {
    QFETCH(Drag, drag);
    QFETCH(QString, file);
    QFETCH(int, answer);
    QFETCH(bool, taken);
    // A dropped file is taken in the system's own form (C:\...\olympic.bin on Windows).
    const QString path = QDir::toNativeSeparators(QDir(folder.path()).filePath(file));
    std::unique_ptr<QMimeData> data;
    switch (drag) {
    case Drag::OneFile: data.reset(testing::FilesDrag({path})); break;
    // The second file is a valid image too, so only the number of files can cause the refusal.
    case Drag::TwoFiles: data.reset(testing::FilesDrag({path, QString::fromStdString(game1Image)})); break;
    case Drag::Folder: data.reset(testing::FilesDrag({folder.path()})); break;
    case Drag::WebAddress:
        data = std::make_unique<QMimeData>();
        // An http URL is not a local file, so the drop is refused before any check of the file.
        data->setUrls({QUrl(QStringLiteral("https://example.org/olympic.bin"))});
        break;
    case Drag::Text:
        data = std::make_unique<QMimeData>();
        data->setText(QString::fromStdString(game0Image));
        break;
    }
    // Only the small image asks about its size, so only those two rows script an answer.
    if (answer >= 0) prompts.Answering(static_cast<Answer>(answer));
    // Anywhere on the window: here on the logo.
    const QPoint point = window->Control(Id::Logo)->geometry().center();
    // DropOn returns whether the window accepted the drop; only a single local file is accepted,
    // even when the size question then declines it.
    const bool accepted = testing::DropOn(*window, point, *data);
    QCOMPARE(accepted, drag == Drag::OneFile);
    // A dropped image never opens the file dialog.
    QVERIFY(dialogs.calls.empty());
    QCOMPARE(window->ImageAccepted(), taken);
    QCOMPARE(window->ImagePath(), taken ? path.toStdString() : std::string());
    QCOMPARE(prompts.shown.size(), std::size_t{answer >= 0 ? 1u : 0u});
    if (taken) {
        QCOMPARE(Combo(Id::ReadList)->count(), 106);
        QCOMPARE(window->Tips().TipFor(Label(Id::ImageLabel)), path);
    }
}

void MainWindowTest::LongPathsAreCompactedInTheLabels_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("wholeName");
    QTest::newRow("long folders") << "a_rather_long_folder_name/and_another_one" << "MY_SHIRT.BIN" << true;
    // Names with two-byte UTF-8 characters check that compacting counts and cuts characters rather
    // than bytes.
    QTest::newRow("two-byte characters") << "señor_ñandú_camisetas/más_camisetas_de_fútbol" << "CAMISETA_ÑANDÚ.BIN"
                                         << true;
    // Upper-case letters are wide: CompactPath's 43 characters are wider than the label.
    QTest::newRow("a wide upper-case name") << "images" << "WE2000_JLEAGUE_MASTER_DISC_COPY_OF_2000.BIN" << false;
}

void MainWindowTest::LongPathsAreCompactedInTheLabels() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, wholeName);
    // this->folder is the temporary folder; the local `folder` is the row's subfolder path and
    // shadows the member.
    const QString deep = QDir(this->folder.path()).filePath(folder);
    QVERIFY(QDir().mkpath(deep));
    const std::string longTex = QDir(deep).filePath(name).toStdString();
    QVERIFY(WriteBytes(longTex, sample::MakeSampleTex(3)));
    AcceptImage(game0Image);
    dialogs.Choosing(longTex);
    Click(Id::CustomTexButton);
    QLabel* label = Label(Id::CustomLabel);
    const QString shown = label->text();
    // The compacted text must fit in the label's content area in the label's own font.
    QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(), qPrintable(shown));
    // toUcs4 counts code points, so "ñ" counts as one character, not two bytes.
    QVERIFY(shown.toUcs4().size() <= 43);
    // A cut through the middle of a UTF-8 sequence would decode to U+FFFD; none may appear.
    QVERIFY(!shown.contains(QChar::ReplacementCharacter));
    QVERIFY2(shown.contains(QStringLiteral("...")), qPrintable(shown));
    // Folders shrink to "..." first, so a name that fits is kept whole after its '/'.
    if (wholeName)
        QVERIFY2(shown.endsWith(QLatin1Char('/') + name), qPrintable(shown));
    else
        QVERIFY2(shown.endsWith(QStringLiteral(".BIN")) && !shown.contains(QLatin1Char('/')), qPrintable(shown));
    QCOMPARE(window->Tips().TipFor(label), QString::fromStdString(longTex));
}

void MainWindowTest::ProceedWithoutImageComplains() {
    Click(Id::ProceedButton);
    QCOMPARE(prompts.shown.size(), std::size_t{1});
    // With no image, Proceed only warns; nothing is asked and nothing is written.
    QCOMPARE(prompts.shown[0].text, std::string("Invalid Params!\n\nImageFile missing or incorrect!"));
    QCOMPARE(prompts.shown[0].caption, std::string("Warning, error!"));
}

// The lists' rules, which are the window's: an image accepted, "Custom" with a file, and a
// team behind each selection. Each ends the command with one message and changes nothing.
void MainWindowTest::ProceedNeedsListsThatDescribeASwap_data() {
    QTest::addColumn<bool>("imageAccepted");
    // Positions at or past the count get "nobody" items added first, so the list can select a row
    // that matches no team.
    QTest::addColumn<int>("read");      // -1: no selection; past the teams: an item added beyond them
    QTest::addColumn<int>("overwrite");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    const QString imageMissing = QStringLiteral("Invalid Params!\n\nImageFile missing or incorrect!");
    const QString selectionInvalid = QStringLiteral("Error reading combo menu.\nSelected position invalid.");
    const QString warning = QStringLiteral("Warning, error!");
    // The image message wins over the custom one.
    QTest::newRow("no_image_custom_missing") << false << 0 << 1 << imageMissing << warning;
    QTest::newRow("no_image") << false << 2 << 1 << imageMissing << warning;
    QTest::newRow("custom_missing") << true << 0 << 1 << QStringLiteral("Invalid Params!\n\nCustom file not specified!")
                                    << warning;
    QTest::newRow("no_read_selection") << true << -1 << 1 << selectionInvalid << QString();
    QTest::newRow("no_overwrite_selection") << true << 1 << -1 << selectionInvalid << QString();
    // 106 is one past the read list's last row: one "nobody" item is added and selected.
    QTest::newRow("read_past_the_list") << true << 106 << 1 << selectionInvalid << QString();
    QTest::newRow("overwrite_past_the_list") << true << 1 << 105 << selectionInvalid << QString();
}

void MainWindowTest::ProceedNeedsListsThatDescribeASwap() {
    QFETCH(bool, imageAccepted);
    QFETCH(int, read);
    QFETCH(int, overwrite);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    const std::string image = Path("lists.bin");
    testing::ScriptedPrompts quiet;
    // Shared by all rows and never changed by them, so it is made once and reused.
    QVERIFY(std::filesystem::exists(image) || testing::MakeSampleImage(0, image, quiet));
    const Bytes before = ReadBytes(image);
    if (imageAccepted) AcceptImage(image);
    // Items the lists never hold, for positions without a team behind them.
    for (const Id id : {Id::ReadList, Id::OverwriteList}) {
        QComboBox* combo = Combo(id);
        const int wanted = id == Id::ReadList ? read : overwrite;
        while (combo->count() <= wanted) combo->addItem(QStringLiteral("nobody"));
        combo->setCurrentIndex(wanted);
    }
    Click(Id::ProceedButton);

    QCOMPARE(prompts.shown.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(prompts.shown[0].text), text);
    QCOMPARE(QString::fromStdString(prompts.shown[0].caption), caption);
    QCOMPARE(prompts.shown[0].icon, messages::Icon::Error);
    QCOMPARE(prompts.shown[0].buttons, messages::Buttons::Ok);
    // Each of these refusals leaves the image byte-for-byte as it was and creates no work folder.
    QVERIFY(ReadBytes(image) == before);
    QVERIFY(!std::filesystem::exists(window->WorkFolder()));
}

void MainWindowTest::ProceedSwapsTheShirtsInTheImage() {
    const std::string image = Path("swap_me.bin");
    testing::ScriptedPrompts quiet;
    // The image is made before the game change, so the pick below has no accepted image to check
    // again.
    QVERIFY(testing::MakeSampleImage(1, image, quiet));
    // Game 1 is chosen first so the J-League image is accepted without a size question.
    Pick(Id::GameList, 1);
    AcceptImage(image);
    Pick(Id::ReadList, 9);       // Jubilo Iwata, TEX_08.BIN
    Pick(Id::OverwriteList, 11); // Gamba Osaka, TEX_11.BIN
    QCOMPARE(Combo(Id::ReadList)->currentText(), QStringLiteral("Jubilo Iwata"));
    QCOMPARE(Combo(Id::OverwriteList)->currentText(), QStringLiteral("Gamba Osaka"));
    // Yes confirms the summary; the success message then needs no answer.
    prompts.Answering(Answer::Yes);
    Click(Id::ProceedButton);

    // Exactly two messages: the summary to confirm and the success note.
    QCOMPARE(prompts.shown.size(), std::size_t{2});
    const std::string& summary = prompts.shown[0].text;
    QVERIFY(summary.starts_with("Game name : Winning Eleven 2000 J-League\nImagefile name : " + image));
    QVERIFY(summary.find("Team to insert : Jubilo Iwata\nTEX file name to insert : TEX_08.BIN\n") != std::string::npos);
    QVERIFY(summary.find("Team shirt to overwrite : Gamba Osaka\nTEX file name to overwrite : TEX_11.BIN") !=
            std::string::npos);
    QCOMPARE(prompts.shown[1].text, std::string("\nEditing successful!\n\n"));
    QCOMPARE(prompts.shown[1].caption, std::string("Operation succesfully completed!"));
    // LastSwapNames records the TEX names of the finished swap.
    QCOMPARE(window->LastSwapNames().insertTexName, std::string("TEX_08.BIN"));
    // The work folder does not exist once the swap has ended.
    QVERIFY(!std::filesystem::exists(window->WorkFolder()));

    testing::ShownCatalogue catalogue(quiet);
    QVERIFY(catalogue.Open(image));
    const std::string out = Path("tex11_after.bin");
    QVERIFY(catalogue.ExtractFile("\\BIN\\TEX_11.BIN", out));
    // TEX_11 now holds what the sample builder wrote for TEX_08, so the read team's shirt replaced
    // the overwritten one.
    QVERIFY(ReadBytes(out) == sample::MakeSampleTex(8));
    // The window stays as it was, ready for the next swap.
    QVERIFY(window->ImageAccepted());
    // A successful swap keeps the image accepted and the lists where they were, ready for another
    // swap.
    QCOMPARE(Combo(Id::ReadList)->currentIndex(), 9);
    // The image is removed so later tests do not find a changed copy.
    std::filesystem::remove(image);
}

void MainWindowTest::ProceedFromACustomFile() {
    const std::string image = Path("custom_into.bin");
    testing::ScriptedPrompts quiet;
    QVERIFY(testing::MakeSampleImage(0, image, quiet));
    AcceptImage(image);
    dialogs.Choosing(goodTex);
    Click(Id::CustomTexButton);
    // With "Custom" left as the read choice, overwrite index 2 targets TEX_02.BIN.
    Pick(Id::OverwriteList, 2);
    // No to the summary ends the command with nothing else shown and nothing written.
    prompts.Answering(Answer::No);
    Click(Id::ProceedButton);
    QCOMPARE(prompts.shown.size(), std::size_t{1}); // No: nothing more
    prompts.Answering(Answer::Yes);
    Click(Id::ProceedButton);
    // After the second Proceed: the first summary, the second summary at index 1 and the success
    // message last.
    QCOMPARE(prompts.shown.back().text, std::string("\nEditing successful!\n\n"));
    QVERIFY(prompts.shown[1].text.find("Team to insert : Custom\nTEX file name to insert : " + goodTex) !=
            std::string::npos);

    testing::ShownCatalogue catalogue(quiet);
    QVERIFY(catalogue.Open(image));
    const std::string out = Path("tex02_after.bin");
    QVERIFY(catalogue.ExtractFile("\\BIN\\TEX_02.BIN", out));
    // The overwritten TEX now equals the custom file's bytes exactly.
    QVERIFY(ReadBytes(out) == ReadBytes(goodTex));
    // The custom file is still in place after the swap.
    QVERIFY(std::filesystem::exists(goodTex));
    std::filesystem::remove(image);
}

// A swap that cannot be made says why, in the same words on every system (this test runs on
// Linux and under Wine alike), and leaves the image exactly as it was.
enum class SwapFailure { MissingImage, ReadOnlyImage, ImageInUse, TooLargeReplacement };
// Lets the enum serve as a QTest column type.
Q_DECLARE_METATYPE(SwapFailure)

void MainWindowTest::FailedSwapSaysWhyAndLeavesTheImage_data() {
    QTest::addColumn<SwapFailure>("failure");
    QTest::newRow("missing image") << SwapFailure::MissingImage;
    QTest::newRow("read-only image") << SwapFailure::ReadOnlyImage;
    QTest::newRow("image in use") << SwapFailure::ImageInUse;
    QTest::newRow("too-large replacement") << SwapFailure::TooLargeReplacement;
}

void MainWindowTest::FailedSwapSaysWhyAndLeavesTheImage() {
    QFETCH(SwapFailure, failure);
    const std::string image = Path("fails.bin");
    testing::ScriptedPrompts quiet;
    // An image left by an earlier row is replaced once its question is answered Yes.
    if (std::filesystem::exists(platform::PathFromUtf8(image))) quiet.Answering(Answer::Yes);
    QVERIFY(testing::MakeSampleImage(0, image, quiet));
    const std::vector<std::uint8_t> original = ReadBytes(image);
    // The image is accepted and the lists set while the file is intact; each failure is arranged
    // just before Proceed.
    AcceptImage(image);
    if (failure == SwapFailure::TooLargeReplacement) {
        // A file that keeps the TEX header rule but is far larger than any team's room.
        std::vector<std::uint8_t> big = sample::MakeSampleTex(77);
        // 64 KiB of filler after a valid sample TEX: still accepted as a TEX, but larger than the
        // room of TEX_02.BIN.
        big.resize(big.size() + 64 * 1024, 0x11);
        WriteBytes(Path("big_tex.bin"), big);
        dialogs.Choosing(Path("big_tex.bin"));
        Click(Id::CustomTexButton);
    } else {
        // Read index 2 is team 1, TEX_01.BIN, because "Custom" occupies row 0.
        Pick(Id::ReadList, 2); // TEX_01.BIN
    }
    Pick(Id::OverwriteList, 2); // TEX_02.BIN

    std::unique_ptr<testing::ReadOnlyFile> readOnly;
    std::optional<platform::File> otherKitloom;
    switch (failure) {
    case SwapFailure::MissingImage:
        // Moved aside, not deleted, so the test can put it back and compare it with the original
        // bytes.
        std::filesystem::rename(platform::PathFromUtf8(image), platform::PathFromUtf8(image + ".away"));
        break;
    case SwapFailure::ReadOnlyImage:
        readOnly = std::make_unique<testing::ReadOnlyFile>(image);
        // The test is skipped, with ReadOnlyFile's reason, when it could not make the file
        // read-only.
        if (!readOnly->Active()) QSKIP(readOnly->WhyNot().c_str());
        break;
    case SwapFailure::ImageInUse:
        // Another Kitloom changing the image holds it locked; a second open conflicts with
        // the lock as one in another process does.
        otherKitloom = platform::File::Open(platform::PathFromUtf8(image), platform::OpenMode::Read);
        // This handle holds an exclusive lock during the Proceed click, so the window's open of
        // the image conflicts with it.
        QVERIFY(otherKitloom && otherKitloom->TryLock(platform::File::Lock::Exclusive));
        break;
    case SwapFailure::TooLargeReplacement:
        break;
    }
    // Yes confirms the summary, so the swap is actually attempted.
    prompts.Answering(Answer::Yes);
    Click(Id::ProceedButton);
    // The lock and the read-only state are released before the image is renamed back and read for
    // comparison.
    otherKitloom.reset();
    readOnly.reset();
    if (failure == SwapFailure::MissingImage)
        std::filesystem::rename(platform::PathFromUtf8(image + ".away"), platform::PathFromUtf8(image));

    std::vector<std::string> texts;
    for (const auto& shown : prompts.shown) texts.push_back(shown.text);
    // At least the summary and the failure message; when that fails, the last message shown is the
    // report.
    QVERIFY2(texts.size() >= 2, texts.empty() ? "nothing shown" : texts.back().c_str());
    // True when any message shown contains `part`, so the failure text may sit in any message, not
    // only the last.
    const auto said = [&](const std::string& part) {
        for (const auto& text : texts)
            if (text.find(part) != std::string::npos) return true;
        return false;
    };
    // No message may claim success, whichever way the swap failed.
    for (const auto& text : texts) QVERIFY2(text.find("Editing successful!") == std::string::npos, text.c_str());
    switch (failure) {
    case SwapFailure::MissingImage:
        QVERIFY2(said(std::string("Error opening imagefile!\nFile not found!\n") + image), texts.back().c_str());
        break;
    case SwapFailure::ReadOnlyImage:
        // A read-only image is reported with the inserting error as the last message.
        QCOMPARE(texts.back(), std::string("Error inserting a file inside the imagefile.\n"
                                           "Probably imagefile has the filesystem corrupted."));
        break;
    case SwapFailure::ImageInUse:
        QVERIFY2(said("The image is in use by another Kitloom process; nothing was changed.\n" + image),
                 texts.back().c_str());
        break;
    case SwapFailure::TooLargeReplacement:
        QVERIFY2(said("The file " + Path("big_tex.bin") + " ("), texts.back().c_str());
        QVERIFY2(said("is larger than the room of \\BIN\\TEX_02.BIN"), texts.back().c_str());
        break;
    }
    // Every failure leaves the image bytes exactly as they were before the command.
    QVERIFY(ReadBytes(image) == original);
    QVERIFY(!std::filesystem::exists(platform::PathFromUtf8(window->WorkFolder())));
    std::filesystem::remove(platform::PathFromUtf8(image));
}

void MainWindowTest::InformationsOpensTheMainHelp() {
    int lines = -1;
    QString title;
    // Runs inside the help dialog's modal loop: records its line count and title, then closes it
    // so the command returns.
    const auto closeHelp = [&] {
        auto* info = qobject_cast<widgets::InfoDialog*>(QApplication::activeModalWidget());
        // Does nothing when no InfoDialog is active; `lines` then stays -1 and the comparison
        // fails.
        if (info == nullptr) return;
        lines = info->Lines()->count();
        title = info->windowTitle();
        info->accept();
    };
    // Armed before the click, because the click does not return until the modal help closes.
    QTimer::singleShot(0, this, closeHelp);
    Click(Id::InformationsButton);
    QCOMPARE(lines, 30);
    QCOMPARE(title, QStringLiteral("Informations about Kitloom"));

    // F1 opens the same text; the context menu offers the same entry.
    lines = -1;
    // F1 goes to the active window, so the window is made active before the key is sent.
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTimer::singleShot(0, this, closeHelp);
    QTest::keyClick(window.get(), Qt::Key_F1);
    QCOMPARE(lines, 30);
    QCOMPARE(gui::MainWindow::InformationsMenuText(), QStringLiteral("Infor&mations about Kitloom..."));

    // The window's context menu carries the entry first; choosing it opens the same help.
    QStringList entries;
    lines = -1;
    WithContextMenu([&](QMenu& menu) {
        for (QAction* action : menu.actions()) entries << action->text();
        QTimer::singleShot(0, this, closeHelp);
        // The first action is the help entry; triggering it inside the menu's loop opens the help,
        // which closeHelp closes.
        menu.actions().constFirst()->trigger();
    });
    // Five entries in this order; VerifyTellsTheDamagedFile and
    // RepairAsksMendsAndAVerifyAfterIsClean reach Verify and Repair by their indexes 1 and 2.
    QCOMPARE(entries, (QStringList{QStringLiteral("Infor&mations about Kitloom..."), QStringLiteral("Verify image..."),
                                   QStringLiteral("Repair image..."), QStringLiteral("Export all shirts..."),
                                   QStringLiteral("Apply shirts from folder...")}));
    QCOMPARE(lines, 30);
    QVERIFY(prompts.shown.empty());
}

void MainWindowTest::ContextMenuOffersTheImageChecksOnceAnImageIsChosen() {
    // Opens the menu, records each entry's enabled state and closes it again.
    const auto enabledEntries = [this] {
        QList<bool> enabled;
        WithContextMenu([&](QMenu& menu) {
            for (QAction* action : menu.actions()) enabled << action->isEnabled();
        });
        return enabled;
    };
    // Before an image is accepted only the help entry is enabled; once it is, all five are.
    QCOMPARE(enabledEntries(), (QList<bool>{true, false, false, false, false}));
    AcceptImage(game0Image);
    QCOMPARE(enabledEntries(), (QList<bool>{true, true, true, true, true}));
}

void MainWindowTest::VerifyTellsTheDamagedFile() {
    const std::string image = Path("damaged.bin");
    const std::uint64_t sector = WriteDamagedImage(image);
    QVERIFY(sector != 0);
    AcceptImage(image);
    // Entry 1 is "Verify image...", which reports with one message.
    WithContextMenu([&](QMenu& menu) { menu.actions().at(1)->trigger(); });
    QCOMPARE(prompts.shown.size(), std::size_t{1});
    const std::string& summary = prompts.shown[0].text;
    // 471698304 / 2352 = 200552 sectors in a game 0 image.
    QVERIFY2(summary.starts_with(image + ": " + std::to_string(471698304 / disc::Sector::RawSize) + " sectors of 2352 bytes"),
             summary.c_str());
    QVERIFY2(summary.find("Bad sectors by file:\n  \\BIN\\TEX_00.BIN: 1 sector, " + std::to_string(sector) + "\n") !=
                 std::string::npos,
             summary.c_str());
    // The counts as a table the box lays out in columns, and what repair can do about it.
    QVERIFY2(summary.find("\n1\tForm 1 EDC wrong\t(of these, also Form 1 ECC (P/Q parity) wrong: 1)\n") != std::string::npos,
             summary.c_str());
    // The closing sentence says how many of the bad sectors repair can mend.
    QVERIFY2(summary.ends_with("\n1 sector is not sound.\n\"Repair image...\" in this window's menu can mend 1 sector of "
                               "these, whose codes alone are wrong; it leaves the others as they are."),
             summary.c_str());
    QCOMPARE(prompts.shown[0].icon, messages::Icon::Error);
}

void MainWindowTest::RepairAsksMendsAndAVerifyAfterIsClean() {
    const std::string image = Path("damaged.bin");
    const std::uint64_t sector = WriteDamagedImage(image);
    QVERIFY(sector != 0);
    AcceptImage(image);
    // Yes answers repair's confirmation question, the first message.
    prompts.Answering(Answer::Yes);
    // Entry 2 is "Repair image...": one question, then one result.
    WithContextMenu([&](QMenu& menu) { menu.actions().at(2)->trigger(); });

    QCOMPARE(prompts.shown.size(), std::size_t{2});
    QCOMPARE(prompts.shown[0].buttons, messages::Buttons::YesNo);
    // The question lists the sector, grouped under the file it belongs to.
    QCOMPARE(prompts.shown[0].text, "Repair will write fresh EDC/ECC into 1 sector of " + image +
                                        ", changing no data byte:\n  \\BIN\\TEX_00.BIN: 1 sector (" +
                                        std::to_string(sector) +
                                        ")\nRepair trusts the data: it makes a patched image consistent, but a "
                                        "sector damaged by a bad read keeps its damage (for that, rip the disc "
                                        "again).\nRepair these sectors?");
    QVERIFY2(prompts.shown[1].text.ends_with("\nRepaired 1 sector: fresh EDC/ECC, data as it was."),
             prompts.shown[1].text.c_str());
    QCOMPARE(prompts.shown[1].icon, messages::Icon::Information);

    // A verify run straight after the repair adds a third message, which reports every sector
    // sound.
    window->VerifyChosenImage();
    QCOMPARE(prompts.shown.size(), std::size_t{3});
    QVERIFY2(prompts.shown[2].text.ends_with("\nEvery sector is sound."), prompts.shown[2].text.c_str());
}

void MainWindowTest::CancelledRepairLeavesTheImageUntouched() {
    const std::string image = Path("damaged.bin");
    const std::uint64_t sector = WriteDamagedImage(image);
    QVERIFY(sector != 0);
    const Bytes before = SectorOf(image, sector);
    AcceptImage(image);
    // Cancel as soon as the progress dialog is there, however quick the scan.
    bool cancelled = false;
    QTimer watch;
    // Interval 0 fires on each pass of the event loop, which runs inside RepairChosenImage while
    // its progress dialog is up.
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* progress = window->findChild<QProgressDialog*>();
        if (progress == nullptr) return;
        // The progress dialog blocks the window, either as a modal dialog or through window
        // modality.
        QVERIFY(progress->isModal() || progress->windowModality() != Qt::NonModal);
        // Cancels as soon as the dialog appears, so the scan stops before the repair question is
        // reached.
        progress->cancel();
        cancelled = true;
        // Stopped after the first cancel so the handler does not run again.
        watch.stop();
    });
    watch.start();
    window->RepairChosenImage();
    // Stopped again in case no progress dialog ever appeared.
    watch.stop();

    QVERIFY(cancelled);
    // Only the cancellation message: no question and no scan summary.
    QCOMPARE(prompts.shown.size(), std::size_t{1});
    QVERIFY2(prompts.shown[0].text.find("cancelled") != std::string::npos, prompts.shown[0].text.c_str());
    // One message, repair's own: the check stopped, and nothing was written.
    QCOMPARE(prompts.shown[0].text, "The repair of " + image + " was cancelled: nothing was written.");
    QVERIFY(SectorOf(image, sector) == before);
    // The repair leaves no journal file next to the image.
    QVERIFY(!std::filesystem::exists(image + ".kitloom-journal"));
    // The progress dialog is gone once the command returns.
    QVERIFY(window->findChild<QProgressDialog*>() == nullptr);
}

void MainWindowTest::ImageChecksWithoutAnImageSaySo() {
    // Both commands are called directly: without an accepted image their menu entries are
    // disabled.
    window->VerifyChosenImage();
    window->RepairChosenImage();
    const std::string text = "Choose a disc image first: Verify and Repair work on the image chosen in this window.";
    // Each command shows the same single message and opens no progress dialog.
    QCOMPARE(prompts.Texts(), (std::vector<std::string>{text, text}));
    QVERIFY(window->findChild<QProgressDialog*>() == nullptr);
}

void MainWindowTest::ProgressDialogWaitsForTheScan() {
    // An image that is not there: each check says so before any scan, and the progress
    // dialog stays out of sight while the message is open.
    ReadingPrompts boxes(*window);
    const std::string gone = Path("gone.bin");
    // RunHealthAction is called directly with a path, so the window needs no accepted image.
    gui::RunHealthAction(gui::HealthAction::Verify, window.get(), gone, boxes);
    gui::RunHealthAction(gui::HealthAction::Repair, window.get(), gone, boxes);
    QCOMPARE(boxes.shown.size(), std::size_t{2});
    for (const auto& message : boxes.shown)
        QVERIFY2(message.text.find(gone) != std::string::npos, message.text.c_str());
    // The missing-file messages came while no progress dialog was visible.
    QVERIFY(!boxes.progressInView);
    // Neither check creates the missing file.
    QVERIFY(!std::filesystem::exists(gone));

    // While the scan runs, the dialog is in view; the summary comes after it has gone.
    bool inView = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        // Polled on every event-loop pass during the scan to see whether the progress dialog was
        // ever visible.
        for (const auto* progress : window->findChildren<QProgressDialog*>()) inView = inView || progress->isVisible();
    });
    watch.start();
    // game0Image was never damaged, so the third message is the clean summary.
    gui::RunHealthAction(gui::HealthAction::Verify, window.get(), game0Image, boxes);
    watch.stop();
    QVERIFY(inView);
    QCOMPARE(boxes.shown.size(), std::size_t{3});
    QVERIFY2(boxes.shown[2].text.ends_with("\nEvery sector is sound."), boxes.shown[2].text.c_str());
    // The summary came after the progress dialog had gone.
    QVERIFY(!boxes.progressInView);
    QCOMPARE(boxes.unexpectedQuestions, 0);
}

// More sectors with stale codes than one repair mends: Form 1 sectors, framed right, whose
// EDC is not that of their bytes.
void WriteTooManyToRepair(const std::string& path) {
    // 16 leading sectors plus one more than RepairLimit::MaxSectors; the expected message counts
    // 28533 to repair against a limit of 28532, so the first 16 are not among them.
    constexpr std::uint64_t Sectors = 16 + health::RepairLimit::MaxSectors + 1;
    constexpr std::size_t Raw = disc::Sector::RawSize;
    // Opened with truncation, so a rerun overwrites the earlier file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<std::uint8_t> chunk;
    // Two decimal digits packed into one byte: 37 gives (3 << 4) | 7 = 0x37.
    const auto bcd = [](std::uint32_t value) { return static_cast<std::uint8_t>((value / 10) << 4 | value % 10); };
    for (std::uint64_t sector = 0; sector < Sectors; ++sector) {
        // Each sector starts as one signature sector, then gets its own address and header bytes.
        std::vector<std::uint8_t> bytes = SmallRawImage(1);
        const health::Msf address = health::AddressOf(sector);
        // Bytes 12–14 hold the sector's address as minute, second and frame in BCD.
        bytes[12] = bcd(address.minute);
        bytes[13] = bcd(address.second);
        bytes[14] = bcd(address.frame);
        bytes[18] = bytes[22] = 0x08;  // data, Form 1, in both subheader copies
        bytes[2072] = 0x01;            // an EDC, and not this sector's
        chunk.insert(chunk.end(), bytes.begin(), bytes.end());
        // Sectors are gathered and written 512 at a time, 512 × 2352 = 1204224 bytes, with the
        // last write taking what remains.
        if (chunk.size() >= 512 * Raw || sector + 1 == Sectors) {
            out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
            chunk.clear();
        }
    }
}

void MainWindowTest::RefusedRepairIsOneMessage() {
    const std::string image = Path("too_many.bin");
    WriteTooManyToRepair(image);
    const Bytes before = ReadBytes(image);
    testing::ScriptedPrompts boxes;
    // Yes is scripted, but the refusal asks nothing; unexpectedQuestions stays 0.
    boxes.Answering(Answer::Yes);
    gui::RunHealthAction(gui::HealthAction::Repair, window.get(), image, boxes);
    // Over the limit, repair shows only its refusal: no question and no summary.
    QCOMPARE(boxes.shown.size(), std::size_t{1});
    QCOMPARE(boxes.shown[0].text, image + " has 28533 sectors to repair, more than one repair mends (28532 sectors). So many "
                                          "bad codes point to a bad rip rather than a patch: rip the disc again. Nothing was "
                                          "written.");
    QCOMPARE(boxes.unexpectedQuestions, 0);
    // The refusal writes nothing.
    QVERIFY(ReadBytes(image) == before);
    std::filesystem::remove(image);
}

void MainWindowTest::MakeShirtOpensTheComposerWindow() {
    QString opened;
    // Runs inside the composer's modal loop: records its title and rejects it so the click
    // returns.
    QTimer::singleShot(0, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        opened = modal->windowTitle();
        static_cast<QDialog*>(modal)->reject();
    });
    Click(Id::MakeShirtButton);
    QCOMPARE(opened, QStringLiteral("Make New Shirt"));
    QVERIFY(prompts.shown.empty());
    // Closing the composer leaves the window's state as it was, still without an image.
    QVERIFY(!window->ImageAccepted()); // nothing passes back
}

void MainWindowTest::ExitAndEscapeEndTheRun_data() {
    QTest::addColumn<bool>("useEscape");
    QTest::newRow("Exit button") << false;
    QTest::newRow("Escape key") << true;
}

void MainWindowTest::ExitAndEscapeEndTheRun() {
    QFETCH(bool, useEscape);
    // The application object's one modal run ends however the window is closed.
    bool ran = false;
    // Run shows the main window as a modal dialog and passes it to the callback before the loop
    // starts; it returns the exit status.
    const int status = app::KitloomApp().Run([&](QDialog& mainWindow) {
        // Parented to the dialog, the single shot fires once its modal loop is running.
        QTimer::singleShot(0, &mainWindow, [&] {
            ran = true;
            if (useEscape)
                QTest::keyClick(&mainWindow, Qt::Key_Escape);
            else
                QTest::mouseClick(static_cast<gui::MainWindow&>(mainWindow).Control(Id::ExitButton), Qt::LeftButton);
        });
    });
    QVERIFY(ran);
    // Both Escape and the Exit button end the run with status 0.
    QCOMPARE(status, 0);
}

void MainWindowTest::UncaughtFailuresStopAtTheApplicationsEdge_data() {
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<int>("caught");
    QTest::addColumn<QString>("shown");  // the one message, or empty for none
    // Appended to every message of the Other kind; a LayoutError shows its own text alone.
    const QString after = QStringLiteral(
        ".\nThe image is as it was: a change to it that was cut short is rolled back from its journal, at the latest when "
        "the image is next opened.");
    const QString failed = QStringLiteral("Kitloom could not finish the last command: ");
    QTest::newRow("nothing thrown") << Handler([] {}) << int(app::Uncaught::Nothing) << QString();
    // A std::bad_alloc is reported as "out of memory".
    QTest::newRow("out of memory") << Handler([] { throw std::bad_alloc(); }) << int(app::Uncaught::Other)
                                   << failed + QStringLiteral("out of memory") + after;
    QTest::newRow("file layer") << Handler([] {
        throw std::filesystem::filesystem_error("cannot write", std::make_error_code(std::errc::no_space_on_device));
    }) << int(app::Uncaught::Other)
                                << failed + QString::fromStdString(std::filesystem::filesystem_error(
                                                "cannot write", std::make_error_code(std::errc::no_space_on_device))
                                                                       .what()) +
                                       after;
    // A thrown value that is no std::exception is reported as "an unexpected error".
    QTest::newRow("anything else") << Handler([] { throw 42; }) << int(app::Uncaught::Other)
                                   << failed + QStringLiteral("an unexpected error") + after;
    QTest::newRow("layout") << Handler([] { throw widgets::LayoutError("main_window.json: no control 4242"); })
                            << int(app::Uncaught::LayoutError) << QStringLiteral("main_window.json: no control 4242");
}

void MainWindowTest::UncaughtFailuresStopAtTheApplicationsEdge() {
    QFETCH(Handler, handler);
    QFETCH(int, caught);
    QFETCH(QString, shown);
    // Separate prompts for DeliverGuarded; the member prompts stay empty and cleanup() still finds
    // no unexpected question.
    testing::ScriptedPrompts prompts;
    // DeliverGuarded runs the handler, catches what it throws and returns the kind of failure.
    QCOMPARE(int(app::DeliverGuarded(handler, prompts)), caught);
    if (shown.isEmpty()) {
        QVERIFY(prompts.shown.empty());
        return;
    }
    QCOMPARE(prompts.shown.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(prompts.shown[0].text), shown);
    QCOMPARE(prompts.shown[0].icon, messages::Icon::Error);
}

void MainWindowTest::EnterRunsTheFocusedButton_data() {
    // Focused in turn by keyboard; the last one holds focus when the key is sent.
    QTest::addColumn<QList<Id>>("focusPath"); // focused in turn; the key goes to the last
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("withImage"); // the custom TEX button is enabled by an accepted image
    QTest::addColumn<QList<Id>>("runs");
    // Qt::Key_Return is the main Enter key; the keypad Enter is Qt::Key_Enter, sent in its own
    // row.
    const int enter = Qt::Key_Return;
    using Ids = QList<Id>;
    QTest::newRow("Proceed") << Ids{Id::ProceedButton} << enter << false << Ids{Id::ProceedButton};
    QTest::newRow("Informations") << Ids{Id::InformationsButton} << enter << false << Ids{Id::InformationsButton};
    QTest::newRow("Make Shirt") << Ids{Id::MakeShirtButton} << enter << false << Ids{Id::MakeShirtButton};
    QTest::newRow("Exit") << Ids{Id::ExitButton} << enter << false << Ids{Id::ExitButton};
    QTest::newRow("keypad Enter on Proceed") << Ids{Id::ProceedButton} << int(Qt::Key_Enter) << false
                                             << Ids{Id::ProceedButton};
    QTest::newRow("image button") << Ids{Id::ImageButton} << enter << false << Ids{Id::ImageButton};
    // Only with an accepted image is the custom TEX button enabled and able to take focus.
    QTest::newRow("custom TEX button") << Ids{Id::CustomTexButton} << enter << true << Ids{Id::CustomTexButton};
    // The layout names no default button, so Enter elsewhere runs nothing.
    QTest::newRow("game list") << Ids{Id::GameList} << enter << false << Ids{};
    QTest::newRow("overwrite list") << Ids{Id::OverwriteList} << enter << true << Ids{};
    // Focus on Proceed first leaves no default button behind: Enter in the game list still runs
    // nothing.
    QTest::newRow("game list after Proceed") << Ids{Id::ProceedButton, Id::GameList} << enter << false << Ids{};
}

void MainWindowTest::EnterRunsTheFocusedButton() {
    QFETCH(QList<Id>, focusPath);
    QFETCH(int, key);
    QFETCH(bool, withImage);
    QFETCH(QList<Id>, runs);
    if (withImage) AcceptImage(game0Image);
    // The No is there in case a question comes; Proceed without an image shows only a warning.
    prompts.Answering(Answer::No); // Proceed without an image complains; nothing is asked
    // A modal that a button opens would block keyClick, so the closer shuts it as soon as it
    // appears.
    const testing::ModalCloser closer(window.get());
    // The buttons log.Clicked() reports are compared with the row's `runs`.
    const testing::ClickLog log(*window);
    for (const Id id : focusPath) QVERIFY(testing::FocusByKeyboard(window->Control(id)));
    // Keypad Enter carries the keypad modifier, as a real keypad key does.
    const auto modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    QList<QWidget*> expected;
    for (const Id id : runs) expected << window->Control(id);
    QCOMPARE(log.Clicked(), expected);
    // Only the Exit row closes the window.
    QCOMPARE(window->isVisible(), focusPath.back() != Id::ExitButton);
    // Drops the scripted No that rows which ask no question leave unused.
    prompts.answers.clear();
}

void MainWindowTest::MinimisedWindowShowsTheIcon() {
    window->setWindowState(Qt::WindowMinimized);
    QVERIFY(window->isMinimized());
    // grab() renders the window's widgets into a picture, so the check uses what the window itself
    // draws, not the screen.
    const QImage image = window->grab().toImage();
    const QRgb background = window->palette().color(QPalette::Window).rgb();
    // A corner pixel shows the plain background.
    QCOMPARE(image.pixel(2, 2), background);
    // The icon sits in the middle; no control is drawn.
    const QPoint middle = image.rect().center();
    int iconPixels = 0;
    // 17 pixels across the middle: more than 8 differing from the background show an icon there.
    for (int dx = -8; dx <= 8; ++dx) iconPixels += image.pixel(middle.x() + dx, middle.y()) != background ? 1 : 0;
    QVERIFY(iconPixels > 8);
    // A pixel near the top edge, where controls would otherwise be drawn, is still background.
    QCOMPARE(image.pixel(middle.x(), 5), background);
}

void MainWindowTest::PicturesAreDrawnForTheScreensScale() {
    const qreal scale = window->devicePixelRatioF();
    const QImage shot = window->grab().toImage();
    // The grab carries the screen's pixel ratio, so shot coordinates below are device pixels.
    QCOMPARE(shot.devicePixelRatio(), scale);
    auto* button = window->Control(Id::ImageButton);
    // Where the button draws its 16-pixel icon, in the screen's own pixels.
    const QPoint corner = button->mapTo(window.get(), QPoint((button->width() - 16) / 2, (button->height() - 16) / 2));
    // Scaled to device pixels: at a scale of 2, a 32×32 area of the shot.
    const QRect icon(corner * scale, QSize(16, 16) * scale);
    // The colours the icon is drawn in, and the button's face around it.
    QList<QRgb> pure{button->palette().color(QPalette::Button).rgb()};
    const QImage drawn(QStringLiteral(":/icons/151.png"));
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qAlpha(drawn.pixel(x, y)) == 255 && !pure.contains(drawn.pixel(x, y))) pure << drawn.pixel(x, y);
    // Sharp: no edge is blended over more than one pixel of the screen...
    for (int y = icon.top(); y <= icon.bottom(); ++y) {
        int blended = 0;
        for (int x = icon.left(); x <= icon.right(); ++x) {
            // A pixel whose colour is not in the list counts as blended; the count resets on any
            // pure colour. OR with 0xFF000000 sets full alpha so the shot's pixel compares like an
            // opaque one.
            blended = pure.contains(shot.pixel(x, y) | 0xFF000000u) ? 0 : blended + 1;
            QVERIFY2(blended <= 1, qPrintable(QStringLiteral("blended at %1, %2").arg(x).arg(y)));
        }
    }
    // ...and, on a scaled screen, drawn at its resolution rather than enlarged: somewhere
    // a pixel of the icon's own size is not one colour.
    if (scale > 1.0) {
        bool finer = false;
        // Checks 2×2 blocks of device pixels; an icon merely enlarged from 16 pixels shows each
        // block in a single colour at a scale of 2.
        for (int y = icon.top(); y < icon.bottom() && !finer; y += 2)
            for (int x = icon.left(); x < icon.right() && !finer; x += 2)
                finer = shot.pixel(x, y) != shot.pixel(x + 1, y) || shot.pixel(x, y) != shot.pixel(x, y + 1) ||
                        shot.pixel(x, y) != shot.pixel(x + 1, y + 1);
        QVERIFY2(finer, "the icon is the small one enlarged");
    }
    // The logo is a picture of the screen's resolution too.
    const auto* logo = qobject_cast<QLabel*>(window->Control(Id::Logo));
    // The logo pixmap was made for the screen's pixel ratio, not scaled up from a lower
    // resolution.
    QCOMPARE(logo->pixmap().devicePixelRatio(), scale);
}

// Builds the QApplication and runs every private slot of MainWindowTest as a test.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
