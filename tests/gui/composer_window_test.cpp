// The Make New Shirt window driven with scripted message boxes and file dialogs.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "gui/windows/composer_window.h"
#include "messages/compact_path.h"
#include "scripted_file_dialogs.h"
#include "support/scripted_prompts.h"
#include "support/tex_fixture.h"
#include "gui/widgets/hover_button_widget.h"
#include "gui/widgets/info_dialog.h"
#include "gui/widgets/qt_path_label.h"
#include "gui/widgets/tip_control_widget.h"
#include "gui/widgets/up_down_widget.h"
#include "window_drops.h"
#include "window_keys.h"
#include "window_pictures.h"

using namespace kitloom;
using gui::ComponentRows;
using gui::ComposerWindow;
using messages::Answer;
using testing::ScriptedFileDialogs;
using Id = layouts::ComposerWindowControl;

namespace {

// Gives the label's text, or a marker naming the control when the id is not a label, so a failed
// comparison shows which control was wrong instead of dereferencing null.
QString Text(const ComposerWindow& window, Id id) {
    const auto* label = qobject_cast<const QLabel*>(window.Control(id));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(layouts::ControlName(id)));
}

// What a file label shows for `path`: CompactPath's form within the label's limit, and
// shorter only where the label's font makes that wider than the label (Wine's Tahoma does
// so for "C:\...\TEX_08.BIN").
QString Shown(const ComposerWindow& window, Id id, const std::string& path, std::size_t limit) {
    const auto* label = qobject_cast<const QLabel*>(window.Control(id));
    if (label == nullptr) return QStringLiteral("<no label %1>").arg(QLatin1String(layouts::ControlName(id)));
    // The width handed over is the label's inner width less its margin on both sides. With a limit
    // of 18 the last argument is 17, the same bound that ChosenComponentEnablesItsRow checks on a
    // row label.
    return widgets::FitPathToWidth(QString::fromStdString(messages::CompactPath(path, limit)), label->fontMetrics(),
                                   label->contentsRect().width() - 2 * label->margin(),
                                   static_cast<qsizetype>(limit) - 1);
}

bool Enabled(const ComposerWindow& window, Id id) {
    // A missing control counts as disabled, so a wrong id fails the check instead of crashing.
    const QWidget* control = window.Control(id);
    return control != nullptr && control->isEnabled();
}

QCheckBox* Box(const ComposerWindow& window) {
    // Callers dereference this directly, so the layout must give a QCheckBox for SameFileCheck.
    return qobject_cast<QCheckBox*>(window.Control(Id::SameFileCheck));
}

void Click(const ComposerWindow& window, Id id) {
    auto* button = qobject_cast<QAbstractButton*>(window.Control(id));
    // QVERIFY2 returns only from this helper, so on failure the calling test goes on after the
    // failure is recorded.
    QVERIFY2(button != nullptr, qPrintable(QStringLiteral("no button %1").arg(QLatin1String(layouts::ControlName(id)))));
    button->click();
}

} // namespace

// QtTest calls initTestCase once, then init and cleanup around each private slot. The files are
// shared by all tests, and each test gets its own window.
class ComposerWindowTest : public QObject {
    Q_OBJECT

private:
    // Holds the fixture files for the whole run.
    testing::TempFolder folder;
    // Built from different block lengths and pattern seeds than otherGoodPath, so the two files'
    // bytes differ and a row's source can be told apart in the made file.
    std::string goodPath;
    std::string otherGoodPath;
    // One hundred bytes of 0x11. The tests expect the composer's check to refuse it, so a row
    // given it is marked not valid.
    std::string badPath;
    // Sits in a subfolder with a long name, so the file labels must shorten it.
    std::string longFolderPath;

    testing::ScriptedPrompts prompts;
    ScriptedFileDialogs dialogs;
    // Built over prompts and dialogs after both are reset, so no scripted answer or log carries
    // over from an earlier test.
    std::unique_ptr<ComposerWindow> window;

    // The new file chosen through the window's own button.
    void ChooseNewFile(const std::string& path) {
        // The scripted answer must be set before the click, since the click opens the save dialog
        // at once.
        dialogs.Choosing(path);
        Click(*window, Id::NewFileButton);
    }

private Q_SLOTS:
    void initTestCase() {
        goodPath = folder.File("TEX_08.BIN");
        // These files are only read by the tests; tests that write use other names, so the
        // fixtures stay the same for every test.
        testing::WriteBytes(goodPath, testing::MakeTexFile(testing::PatternBlocks(testing::SmallTexBlockLengths, 1)));
        otherGoodPath = folder.File("TEX_09.BIN");
        testing::WriteBytes(otherGoodPath, testing::MakeTexFile(testing::PatternBlocks(
                                               {40, 24, 26, 28, 30, 32, 34, 36, 38, 22, 44}, 2)));
        badPath = folder.File("NOT_TEX.BIN");
        testing::WriteBytes(badPath, testing::Bytes(100, 0x11));
        std::filesystem::create_directories(folder.Path() / "a rather long folder name");
        // "Jubilo.bin" is ten characters, which FileButtonsWaitForTheNewFile relies on when it
        // cuts this path back to its folder.
        longFolderPath = (folder.Path() / "a rather long folder name" / "Jubilo.bin").string();
        testing::WriteBytes(longFolderPath, testing::MakeTexFile(testing::PatternBlocks(testing::SmallTexBlockLengths, 3)));
    }

    // A fresh window for every test, as every opening makes one.
    void init() {
        prompts = {};
        dialogs = {};
        window = std::make_unique<ComposerWindow>(prompts, dialogs);
    }

    void cleanup() {
        // A question the test did not script fails it here, after its body has run.
        QCOMPARE(prompts.unexpectedQuestions, 0);
        window.reset();
    }

    void StartsEmptyAndRefusesMakeFile() {

        QCOMPARE(window->windowTitle(), QStringLiteral("Make New Shirt"));
        QCOMPARE(Text(*window, Id::NewFileLabel), QStringLiteral("    No file specified"));
        QVERIFY(!Enabled(*window, Id::NewFileLabel));
        // One entry per slot, in slot order; an empty entry marks a row without a part spinner.
        const QStringList parts{"P1", "P1", "P2", "P2", "G1", "G2", "S1", "S2", "", "MF", ""};
        for (std::size_t slot = 0; slot < composer::SlotCount; ++slot) {
            const auto& row = ComponentRows[slot];
            QCOMPARE(Text(*window, row.fileLabel), QStringLiteral("No file spec."));
            QVERIFY(!Enabled(*window, row.fileLabel));
            QVERIFY(!Enabled(*window, row.fileButton));
            QCOMPARE(window->Tips().TipFor(window->Control(row.fileButton)),
                     QStringLiteral("Select a TEX File to extract this block."));
            // A row has a part spinner exactly when its entry is not empty.
            QCOMPARE(row.part.has_value(), !parts[static_cast<int>(slot)].isEmpty());
            if (row.part) {
                QCOMPARE(Text(*window, row.part->label), parts[static_cast<int>(slot)]);
                QVERIFY(!Enabled(*window, row.part->label));
                QVERIFY(!Enabled(*window, row.part->spinner));
            }
        }
        for (const Id id : {Id::NewFileButton, Id::SameFileCheck, Id::MakeFileButton, Id::InformationsButton, Id::MainMenuButton})
            QVERIFY(Enabled(*window, id));
        QVERIFY(!Box(*window)->isChecked());
        // Main Menu is the default button, so Enter runs it when no other push button has focus.
        QVERIFY(qobject_cast<QPushButton*>(window->Control(Id::MainMenuButton))->isDefault());

        // With nothing chosen, Make File shows a single warning and does nothing else.
        Click(*window, Id::MakeFileButton);
        QCOMPARE(prompts.shown.size(), std::size_t{1});
        QCOMPARE(prompts.shown[0].text,
                 std::string("Invalid Params!\n\nNew TEX file name and shirte files missed or incorrect!"));
        QCOMPARE(prompts.shown[0].caption, std::string("Warning, error!"));
    }

    void StartTips_data() {
        QTest::addColumn<Id>("control");
        QTest::addColumn<QString>("tip");
        QTest::newRow("new file button") << Id::NewFileButton << "Insert a name for the new file.";
        QTest::newRow("same file box") << Id::SameFileCheck << "Takes all components from the same file.";
        QTest::newRow("make file") << Id::MakeFileButton << "Make custom shirt!";
        QTest::newRow("informations") << Id::InformationsButton
                                      << "Show you some important informations about the use of this section.";
        QTest::newRow("main menu") << Id::MainMenuButton << "Go back at Main Menu of Kitloom.";
        // The new file label has no tip until a file is named; after that its tip is the full
        // path.
        QTest::newRow("new file label, until a file is named") << Id::NewFileLabel << "";
    }

    void StartTips() {
        QFETCH(Id, control);
        QFETCH(QString, tip);
        QCOMPARE(window->Tips().TipFor(window->Control(control)), tip);
    }

    void TabOrderAndFirstFocus() {
        // Naming a new file enables the file buttons. Disabled buttons are skipped by Tab, so
        // without this the order below would be shorter.
        ChooseNewFile(folder.File("new.bin"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(QApplication::focusWidget(), window->Control(Id::NewFileButton));

        // From the new file button Tab goes to Make File, Informations and Main Menu, then each
        // row's file button in slot order, then the check box, and wraps back to the new file
        // button. The spinners are still disabled here and are not visited.
        QList<Id> expected{Id::MakeFileButton, Id::InformationsButton, Id::MainMenuButton};
        for (const auto& row : ComponentRows) expected << row.fileButton;
        expected << Id::SameFileCheck << Id::NewFileButton;
        for (const Id id : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), window->Control(id));
        }
    }

    void EnterRunsTheFocusedButtonElseMainMenu_data() {
        // Each control is focused in turn, and Enter is pressed on the last one.
        QTest::addColumn<QList<Id>>("focusPath"); // focused in turn; Enter goes to the last
        QTest::addColumn<Id>("runs");
        QTest::newRow("Make File") << QList<Id>{Id::MakeFileButton} << Id::MakeFileButton;
        QTest::newRow("Informations") << QList<Id>{Id::InformationsButton} << Id::InformationsButton;
        QTest::newRow("Main Menu") << QList<Id>{Id::MainMenuButton} << Id::MainMenuButton;
        QTest::newRow("new file button") << QList<Id>{Id::NewFileButton} << Id::NewFileButton;
        QTest::newRow("a file button") << QList<Id>{ComponentRows[4].fileButton} << ComponentRows[4].fileButton;
        // A check box is not a push button, so Enter falls to the default button.
        QTest::newRow("check box: the default button")
            << QList<Id>{Id::SameFileCheck} << Id::MainMenuButton;
        // Focusing Make File takes the default away from Main Menu; moving to the check box must
        // give it back.
        QTest::newRow("check box after Make File: the default again")
            << QList<Id>{Id::MakeFileButton, Id::SameFileCheck} << Id::MainMenuButton;
    }

    void EnterRunsTheFocusedButtonElseMainMenu() {
        QFETCH(QList<Id>, focusPath);
        QFETCH(Id, runs);
        ChooseNewFile(folder.File("new.bin")); // enables the file buttons
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const testing::ModalCloser closer(window.get());
        auto* mainMenu = qobject_cast<QPushButton*>(window->Control(Id::MainMenuButton));
        for (const Id id : focusPath) {
            QVERIFY(testing::FocusByKeyboard(window->Control(id)));
            // A focused button is the one Enter runs, and looks it.
            if (id != Id::MainMenuButton) QCOMPARE(mainMenu->isDefault(), id == Id::SameFileCheck);
        }
        const testing::ClickLog log(*window);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(log.Clicked(), QList<QWidget*>{window->Control(runs)});
        // Only Main Menu hides the window; every other button leaves it shown.
        QCOMPARE(window->isVisible(), runs != Id::MainMenuButton);
        QVERIFY(!Box(*window)->isChecked());
        // Make File's warning may have been shown; clearing keeps it out of what later checks
        // would count.
        prompts.shown.clear();
    }

    void SpinnersFollowTheCheckBoxInTheTabOrder() {
        // This loads the same source into every row, so each part spinner becomes enabled and
        // takes a place in the tab order.
        window->UseSameFileForAll(goodPath); // enables the spinners
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(testing::FocusByKeyboard(window->Control(Id::SameFileCheck)));
        // Where the layout lists them: after the check box, before the tab order starts again.
        QList<Id> expected;
        // Only rows that have a part spinner contribute one.
        for (const auto& row : ComponentRows)
            if (row.part) expected << row.part->spinner;
        expected << Id::NewFileButton;
        for (const Id id : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), window->Control(id));
        }
        // A focused spinner steps its part with the arrow keys.
        QVERIFY(testing::FocusByKeyboard(window->Control(ComponentRows[1].part->spinner)));
        // Down steps forward through the parts. Slot 1 starts at P1, so two presses give P1, then
        // P2, then G1, and Up brings it back to P2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(Text(*window, ComponentRows[1].part->label), QStringLiteral("G1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(window->Inputs().components[1].partName, std::string("P2"));
    }

    void FileButtonsWaitForTheNewFile() {

        // A cancelled save dialog still counts as a dialog shown, which is why two saves are
        // logged below.
        dialogs.Choosing(std::nullopt); // cancelled
        Click(*window, Id::NewFileButton);
        QVERIFY(!window->Inputs().newFileChosen);
        QVERIFY(!Enabled(*window, ComponentRows[0].fileButton));

        // Cuts the ten characters of "Jubilo.bin" to keep the long folder and its separator, then
        // appends a long file name, so the label has to shorten the path.
        const std::string newPath = longFolderPath.substr(0, longFolderPath.size() - 10) + "And a new shirt file name that is long.bin";
        ChooseNewFile(newPath);
        QCOMPARE(dialogs.Saves().size(), std::size_t{2});
        QCOMPARE(dialogs.Saves()[1].title, std::string("Insert name of new TEX"));
        QCOMPARE(dialogs.Saves()[1].filter, std::string("Tex BIN File (*.bin)|*.bin|All files (*.*)|*.*|"));
        QCOMPARE(dialogs.Saves()[1].defaultExtension, std::string("bin"));
        // The save dialog proposes the name "Custom" with the extension "bin".
        QCOMPARE(dialogs.Saves()[1].proposedName, std::string("Custom"));
        QVERIFY(window->Inputs().newFileChosen);
        QCOMPARE(window->Inputs().newFilePath, newPath);
        QVERIFY(Enabled(*window, Id::NewFileLabel));
        const QString shown = Text(*window, Id::NewFileLabel);
        // The new file label shows at most 53 characters. The "..." marks the cut, and the end of
        // the file name stays in view.
        QVERIFY(shown.size() <= 53);
        QVERIFY(shown.contains(QStringLiteral("...")));
        QVERIFY(shown.endsWith(QStringLiteral("long.bin")));
        QCOMPARE(window->Tips().TipFor(window->Control(Id::NewFileLabel)), QString::fromStdString(newPath));
        for (const auto& row : ComponentRows) {
            QVERIFY(Enabled(*window, row.fileButton));
            // Row labels stay disabled until each row has a source of its own.
            QVERIFY(!Enabled(*window, row.fileLabel));
        }
        QVERIFY(prompts.shown.empty());
    }

    void ChosenComponentEnablesItsRow() {
        ChooseNewFile(folder.File("new.bin"));

        dialogs.Choosing(longFolderPath);
        Click(*window, ComponentRows[4].fileButton);
        // The open dialog's title names the row's block, and unlike the save dialog it sets no
        // default extension.
        QCOMPARE(dialogs.Opens().back().title, std::string("Open TEX file containing Palette of GoalKeepers Shirt 1"));
        QCOMPARE(dialogs.Opens().back().defaultExtension, std::string());
        QVERIFY(window->Inputs().components[4].valid);
        const auto& row = ComponentRows[4];
        for (const Id id : {row.fileLabel, row.part->label, row.part->spinner}) QVERIFY(Enabled(*window, id));
        // Only the chosen row is enabled; the row after it stays disabled.
        QVERIFY(!Enabled(*window, ComponentRows[5].fileLabel));
        const QString shown = Text(*window, row.fileLabel);
        // Row labels get a shorter bound than the new file label: 17 characters against 53.
        QVERIFY(shown.size() <= 17);
        QVERIFY(shown.contains(QStringLiteral("...")));
        QVERIFY(shown.endsWith(QStringLiteral("Jubilo.bin")));
        QCOMPARE(window->Tips().TipFor(window->Control(row.fileLabel)), QString::fromStdString(longFolderPath));
        QCOMPARE(window->Tips().TipFor(window->Control(row.part->label)),
                 QStringLiteral("Read from file Goalkeeper Palette Shirt 1."));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(testing::SavePicture(*window, QStringLiteral("composer_window")));
    }

    void PathLabelsKeepTheExtensionInView() {
        // Upper-case names are wide: the characters CompactPath keeps do not fit the labels.
        const std::string wide = folder.File("WE2000_JLEAGUE_SHIRT_COLLECTION_2000.BIN");
        testing::WriteBytes(wide, testing::MakeTexFile(testing::PatternBlocks(testing::SmallTexBlockLengths, 4)));
        ChooseNewFile(folder.File("A_NEW_SHIRT_FILE_WITH_A_VERY_LONG_UPPER_CASE_NAME.BIN"));
        dialogs.Choosing(wide);
        Click(*window, ComponentRows[6].fileButton);
        for (const Id id : {Id::NewFileLabel, ComponentRows[6].fileLabel}) {
            const auto* label = qobject_cast<const QLabel*>(window->Control(id));
            const QString shown = label->text();
            // Each label's text must fit its inner width in pixels, not just the character limit,
            // and still end with the extension.
            QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(), qPrintable(shown));
            QVERIFY2(shown.endsWith(QStringLiteral(".BIN")) && shown.contains(QStringLiteral("...")),
                     qPrintable(shown));
        }
        QCOMPARE(window->Tips().TipFor(window->Control(ComponentRows[6].fileLabel)), QString::fromStdString(wide));
    }

    void DroppedTexFileIsChosenForItsRow_data() {
        // Without a named new file the rows are disabled and refuse drops.
        QTest::addColumn<bool>("named"); // a new file is named first, which enables the rows
        QTest::addColumn<Id>("target");
        QTest::addColumn<int>("files");  // dragged together
        QTest::addColumn<bool>("sameForAll");
        QTest::addColumn<int>("slot");   // that takes the file; -1 for none
        QTest::newRow("on a row's file label") << true << ComponentRows[3].fileLabel << 1 << false << 3;
        QTest::newRow("on a row's file button") << true << ComponentRows[7].fileButton << 1 << false << 7;
        // With the box ticked, a drop on one row fills every row.
        QTest::newRow("with the box ticked: every row") << true << ComponentRows[9].fileLabel << 1 << true << 9;
        QTest::newRow("before a new file is named") << false << ComponentRows[3].fileLabel << 1 << false << -1;
        QTest::newRow("outside the rows") << true << Id::NewFileLabel << 1 << false << -1;
        // Two files dragged together are refused as a whole; no row takes either one.
        QTest::newRow("two files") << true << ComponentRows[3].fileLabel << 2 << false << -1;
    }

    void DroppedTexFileIsChosenForItsRow() {
        QFETCH(bool, named);
        QFETCH(Id, target);
        QFETCH(int, files);
        QFETCH(bool, sameForAll);
        QFETCH(int, slot);
        if (named) ChooseNewFile(folder.File("new.bin"));
        Box(*window)->setChecked(sameForAll);
        QStringList paths{QString::fromStdString(goodPath)};
        if (files == 2) paths << QString::fromStdString(otherGoodPath);
        const std::unique_ptr<QMimeData> data(testing::FilesDrag(paths));
        const QPoint point = window->Control(target)->geometry().center();
        // DropOn reports whether the window accepted the drop, which must hold exactly when some
        // slot takes the file.
        QCOMPARE(testing::DropOn(*window, point, *data), slot >= 0);
        // A drop chooses the file directly and never opens a dialog.
        QVERIFY(dialogs.Opens().empty());
        for (std::size_t row = 0; row < composer::SlotCount; ++row) {
            // A row takes the file when a slot was hit and either the box is ticked or this is the
            // slot that was hit.
            const bool takes = slot >= 0 && (sameForAll || row == static_cast<std::size_t>(slot));
            QCOMPARE(window->Inputs().components[row].sourcePath, takes ? goodPath : std::string());
            QCOMPARE(window->Inputs().components[row].valid, takes);
            QCOMPARE(Enabled(*window, ComponentRows[row].fileLabel), takes);
        }
        if (slot >= 0)
            QCOMPARE(window->Tips().TipFor(window->Control(ComponentRows[slot].fileLabel)),
                     QString::fromStdString(goodPath));
    }

    void DroppedFolderOrOtherThingIsIgnored() {
        ChooseNewFile(folder.File("new.bin"));
        const QPoint point = window->Control(ComponentRows[0].fileLabel)->geometry().center();
        const std::unique_ptr<QMimeData> folderDrag(testing::FilesDrag({QString::fromStdString(folder.Path().string())}));
        // Both a folder and a web link are refused before any check runs, so no prompt is shown
        // and the row stays empty.
        QVERIFY(!testing::DropOn(*window, point, *folderDrag));
        QMimeData web;
        web.setUrls({QUrl(QStringLiteral("https://example.org/TEX_08.BIN"))});
        QVERIFY(!testing::DropOn(*window, point, web));
        QVERIFY(window->Inputs().components[0].sourcePath.empty());
        QVERIFY(prompts.shown.empty());
    }

    void SameFileForAllFillsEveryRowKeepingParts() {
        ChooseNewFile(folder.File("new.bin"));
        // Part choices made before the fill must survive it.
        window->StepPart(1, 6, +1); // players' palette 1 now takes P2

        Box(*window)->setChecked(true);
        dialogs.Choosing(goodPath);
        // With the box ticked, one row's button fills every row with the file and then unticks the
        // box.
        Click(*window, ComponentRows[3].fileButton);
        QVERIFY(!Box(*window)->isChecked());
        for (std::size_t slot = 0; slot < composer::SlotCount; ++slot) {
            const auto& state = window->Inputs().components[slot];
            QCOMPARE(state.sourcePath, goodPath);
            QVERIFY(state.valid);
            const auto& row = ComponentRows[slot];
            QVERIFY(Enabled(*window, row.fileLabel));
            if (row.part) {
                QVERIFY(Enabled(*window, row.part->label));
                QVERIFY(Enabled(*window, row.part->spinner));
            }
            QCOMPARE(window->Tips().TipFor(window->Control(row.fileLabel)), QString::fromStdString(goodPath));
        }
        // The fill keeps parts already chosen: slot 1 stays on P2 and slot 4 keeps its default G1.
        // The part label's tip follows the chosen part.
        QCOMPARE(window->Inputs().components[1].partName, std::string("P2"));
        QCOMPARE(Text(*window, ComponentRows[1].part->label), QStringLiteral("P2"));
        QCOMPARE(window->Inputs().components[4].partName, std::string("G1"));
        QCOMPARE(window->Tips().TipFor(window->Control(ComponentRows[1].part->label)),
                 QStringLiteral("Read from file Players Palette Shirt 2."));

        // A file that fails the check lands in its own row only, and the box stays ticked.
        Box(*window)->setChecked(true);
        // No answers the question the refused file brings up. The file is still recorded in its
        // row, but that row is marked not valid.
        prompts.Answering(Answer::No);
        dialogs.Choosing(badPath);
        Click(*window, ComponentRows[5].fileButton);
        // A refused file does not untick the box, and the other rows keep goodPath.
        QVERIFY(Box(*window)->isChecked());
        QCOMPARE(window->Inputs().components[5].sourcePath, badPath);
        QVERIFY(!window->Inputs().components[5].valid);
        for (std::size_t slot : {0u, 4u, 6u, 10u}) QCOMPARE(window->Inputs().components[slot].sourcePath, goodPath);
        QCOMPARE(prompts.unexpectedQuestions, 0);
    }

    void SteppingUnticksTheBox() {
        window->UseSameFileForAll(goodPath); // enables the spinners
        Box(*window)->setChecked(true);
        // Stepping a spinner, even at an end where nothing moves, unticks the box.
        qobject_cast<widgets::UpDownWidget*>(window->Control(ComponentRows[0].part->spinner))->RequestStep(-1);
        QVERIFY(!Box(*window)->isChecked());
    }

    void SpinnerStopsAtTheEnds_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("tip");
        // Texture rows offer only P1 and P2, so stepping up from P1 leaves P1.
        QTest::newRow("texture up from P1 stays") << 0 << QList<int>{-1} << "P1" << "Read from file Players Texture Shirt 1.";
        QTest::newRow("texture down twice stops at P2")
            << 0 << QList<int>{1, 1} << "P2" << "Read from file Players Texture Shirt 2.";
        QTest::newRow("texture P2 up to P1") << 2 << QList<int>{-1} << "P1" << "Read from file Players Texture Shirt 1.";
        // Palette parts run P1, P2, G1, G2, S1, S2, MF. Six steps reach MF from P1, and the two
        // extra steps leave it there.
        QTest::newRow("palette down to MF and beyond")
            << 1 << QList<int>{1, 1, 1, 1, 1, 1, 1, 1} << "MF" << "Read from file Mini Flags Palette.";
        QTest::newRow("mini flags palette down stays MF") << 9 << QList<int>{1} << "MF" << "Read from file Mini Flags Palette.";
        QTest::newRow("mini flags palette up to S2")
            << 9 << QList<int>{-1} << "S2" << "Read from file Captain Strip Palette 2.";
        // Four steps up from the start stay on P1, the first part.
        QTest::newRow("palette up past P1 stays")
            << 4 << QList<int>{-1, -1, -1, -1} << "P1" << "Read from file Players Palette Shirt 1.";
    }

    void SpinnerStopsAtTheEnds() {
        QFETCH(int, slot);
        QFETCH(QList<int>, steps);
        QFETCH(QString, part);
        QFETCH(QString, tip);
        window->UseSameFileForAll(goodPath); // enables the spinners
        const auto& row = ComponentRows[static_cast<std::size_t>(slot)];
        auto* spinner = qobject_cast<widgets::UpDownWidget*>(window->Control(row.part->spinner));
        QVERIFY(spinner != nullptr);
        // Steps go straight to the spinner, as its arrows would, so the window's stepping code
        // runs without keyboard focus.
        for (int step : steps) spinner->RequestStep(step);
        QCOMPARE(QString::fromStdString(window->Inputs().components[static_cast<std::size_t>(slot)].partName), part);
        QCOMPARE(Text(*window, row.part->label), part);
        QCOMPARE(window->Tips().TipFor(window->Control(row.part->label)), tip);
    }

    void RejectedSourceForAValidRow() {
        ChooseNewFile(folder.File("new.bin"));
        Box(*window)->setChecked(true);
        dialogs.Choosing(goodPath);
        Click(*window, ComponentRows[0].fileButton);

        prompts.Answering(Answer::No);
        dialogs.Choosing(badPath);
        // The box was unticked by the fill, so the refused file lands in row 7 alone. The row
        // stays enabled because it was valid before.
        Click(*window, ComponentRows[7].fileButton);
        const auto& row = ComponentRows[7];
        for (const Id id : {row.fileLabel, row.part->label, row.part->spinner}) QVERIFY(Enabled(*window, id));
        // The label keeps the old path until the labels are refreshed.
        QCOMPARE(Text(*window, row.fileLabel), Shown(*window, row.fileLabel, goodPath, 18)); // not yet
        window->RefreshLabels();
        QCOMPARE(Text(*window, row.fileLabel), Shown(*window, row.fileLabel, badPath, 18));

        prompts.shown.clear();
        Click(*window, Id::MakeFileButton);
        QCOMPARE(prompts.shown.size(), std::size_t{1});
        // A filled but not valid row gives a different warning than an empty window.
        QCOMPARE(prompts.shown[0].text, std::string("Invalid Params!\n\nNew TEX file missed or not all shirts specified!"));
    }

    void MakeFileWritesWhatTheCommandLineWrites() {
        const std::string windowFile = folder.File("from window.bin");
        ChooseNewFile(windowFile);
        Box(*window)->setChecked(true);
        dialogs.Choosing(otherGoodPath);
        // With the box ticked, otherGoodPath fills every row and unticks the box. The next two
        // choices then change only rows 0 and 9.
        Click(*window, ComponentRows[0].fileButton);
        dialogs.Choosing(goodPath);
        Click(*window, ComponentRows[0].fileButton);
        dialogs.Choosing(goodPath);
        Click(*window, ComponentRows[9].fileButton);
        window->StepPart(0, 1, +1);  // P2
        // Each step of -1 moves slot 9 one part back, so six steps take MF to P1.
        for (int i = 0; i < 6; ++i) window->StepPart(9, 6, -1); // MF up to P1

        // Yes answers the summary question, which lists each row's source and part. The second
        // prompt is the success message.
        prompts.Answering(Answer::Yes);
        Click(*window, Id::MakeFileButton);
        QCOMPARE(prompts.shown.size(), std::size_t{2});
        QVERIFY(prompts.shown[0].text.find("Mini Flags Palette : \t\t" + goodPath + " [P1]") != std::string::npos);
        QCOMPARE(prompts.shown[1].text, std::string("\nNew TEX file succesully created!\n\n"));
        const testing::Bytes made = testing::ReadBytes(windowFile);

        const std::string cliFile = folder.File("from cli.bin");
        QProcess cli;
        // The command-line tool is given the same inputs: otherGoodPath for every slot, then row
        // 0's texture from goodPath as P2 and the mini flags palette from goodPath as P1. Its
        // output must match byte for byte.
        cli.start(QStringLiteral(KITLOOM_CLI_PATH),
                  {"compose", "--out", QString::fromStdString(cliFile), "--from", QString::fromStdString(otherGoodPath),
                   "--slot", QString::fromStdString("p1-texture=" + goodPath + ":P2"), "--slot",
                   QString::fromStdString("mf-palette=" + goodPath + ":P1"), "--yes"});
        // Waits at most 30000 ms for the tool to finish.
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(testing::ReadBytes(cliFile), made);

        // Make File changes nothing in the window and may run again at once.
        prompts.Answering(Answer::Yes);
        Click(*window, Id::MakeFileButton);
        QCOMPARE(testing::ReadBytes(windowFile), made);
    }

    // Make File reads every source whole before it writes, so the new file may be one of its
    // sources: the bytes are those it makes as a new file.
    void MakeFileOverOneOfItsSourcesWritesWhatANewFileGets() {
        const std::string ownSource = folder.File("own source.bin");
        // A copy of otherGoodPath, so the new file can replace it without touching the shared
        // fixture.
        testing::WriteBytes(ownSource, testing::ReadBytes(otherGoodPath));
        const std::string newFile = folder.File("own source made anew.bin");
        ChooseNewFile(newFile);
        Box(*window)->setChecked(true);
        dialogs.Choosing(ownSource);
        Click(*window, ComponentRows[0].fileButton);
        dialogs.Choosing(goodPath);
        // The fill unticked the box, so only row 2 takes goodPath. The made file therefore differs
        // from its source.
        Click(*window, ComponentRows[2].fileButton); // shirt 2 texture from another file
        prompts.Answering(Answer::Yes);
        Click(*window, Id::MakeFileButton);
        const testing::Bytes made = testing::ReadBytes(newFile);
        QVERIFY(!made.empty());
        QVERIFY(made != testing::ReadBytes(ownSource));

        // Same sources, now writing over one of them; the result must equal what the new file got.
        ChooseNewFile(ownSource);
        prompts.Answering(Answer::Yes);
        Click(*window, Id::MakeFileButton);
        QCOMPARE(prompts.shown.back().text, std::string("\nNew TEX file succesully created!\n\n"));
        QCOMPARE(testing::ReadBytes(ownSource), made);
    }

    // A file that is no TEX file where the new one goes (an image chosen by mistake) is
    // replaced only after a question naming it and its size; No leaves it as it was.
    void MakeFileAsksBeforeReplacingAFileThatIsNoTexFile() {
        const std::string image = folder.File("GAME.BIN");
        // 70000 bytes of pattern, so the question can quote the size.
        const testing::Bytes imageBytes = testing::Pattern(70000, 9);
        testing::WriteBytes(image, imageBytes);
        ChooseNewFile(image);
        Box(*window)->setChecked(true);
        dialogs.Choosing(goodPath);
        Click(*window, ComponentRows[0].fileButton);
        // Yes answers the summary question and No refuses the replacement, so the file must be
        // left untouched.
        prompts.Answering(Answer::Yes).Answering(Answer::No);
        Click(*window, Id::MakeFileButton);
        QCOMPARE(prompts.shown.size(), std::size_t{2});
        QCOMPARE(prompts.shown[1].text,
                 image + " exists already and is not a TEX file (70000 bytes). Replace it with the new TEX file?");
        QCOMPARE(testing::ReadBytes(image), imageBytes);
    }

    void InformationsShowsTheComposerHelp() {
        QString firstLine;
        // A zero-delay timer runs inside the modal dialog's event loop. It reads the first help
        // line and accepts the dialog so that Click returns. If no info dialog is active,
        // firstLine stays empty and the comparison fails.
        QTimer::singleShot(0, this, [&firstLine] {
            auto* info = qobject_cast<widgets::InfoDialog*>(QApplication::activeModalWidget());
            if (info == nullptr) return;
            if (info->Lines() != nullptr && info->Lines()->count() > 0) firstLine = info->Lines()->item(0)->text();
            info->accept();
        });
        Click(*window, Id::InformationsButton);
        QCOMPARE(firstLine, QStringLiteral("Informations about Make New Shirt"));
    }
};

// The class is declared in this file with Q_OBJECT, so its moc output is included here.
QTEST_MAIN(ComposerWindowTest)
#include "composer_window_test.moc"
