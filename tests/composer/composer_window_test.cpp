// The Make New Shirt window driven with scripted message boxes and file dialogs.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <optional>

#include "composer/composer_window.h"
#include "platform/compact_path.h"
#include "shell/hover_button_widget.h"
#include "shell/info_dialog.h"
#include "shell/tip_control_widget.h"
#include "shell/up_down_widget.h"
#include "support/scripted_prompts.h"
#include "support/tex_fixture.h"

using namespace kitloom;
using composer::ComponentRows;
using composer::ComposerWindow;
using platform::Answer;
namespace Id = composer::ComposerControl;

namespace {

class ScriptedFileDialogs : public platform::FileDialogs {
public:
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::vector<platform::FileDialogRequest> openRequests;
    std::vector<platform::FileDialogRequest> saveRequests;

    std::optional<std::string> OpenFile(const platform::FileDialogRequest& request) override {
        openRequests.push_back(request);
        return Next(openAnswers);
    }
    std::optional<std::string> SaveFile(const platform::FileDialogRequest& request) override {
        saveRequests.push_back(request);
        return Next(saveAnswers);
    }

private:
    static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

QString Text(const ComposerWindow& window, int id) {
    const auto* label = qobject_cast<const QLabel*>(window.Control(id));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(id);
}

bool Enabled(const ComposerWindow& window, int id) {
    const QWidget* control = window.Control(id);
    return control != nullptr && control->isEnabled();
}

QCheckBox* Box(const ComposerWindow& window) {
    return qobject_cast<QCheckBox*>(window.Control(Id::SameFileCheck));
}

void Click(const ComposerWindow& window, int id) {
    auto* button = qobject_cast<QAbstractButton*>(window.Control(id));
    QVERIFY2(button != nullptr, qPrintable(QStringLiteral("no button %1").arg(id)));
    button->click();
}

} // namespace

class ComposerWindowTest : public QObject {
    Q_OBJECT

private:
    testing::TempFolder folder;
    std::string goodPath;
    std::string otherGoodPath;
    std::string badPath;
    std::string longFolderPath;

    // A window with the new file already chosen.
    void ChooseNewFile(ComposerWindow& window, ScriptedFileDialogs& dialogs, const std::string& path) {
        dialogs.saveAnswers.push_back(path);
        Click(window, Id::NewFileButton);
    }

private Q_SLOTS:
    void initTestCase() {
        goodPath = folder.File("TEX_08.BIN");
        testing::WriteBytes(goodPath, testing::MakeTexFile(testing::PatternBlocks(testing::SmallTexBlockLengths, 1)));
        otherGoodPath = folder.File("TEX_09.BIN");
        testing::WriteBytes(otherGoodPath, testing::MakeTexFile(testing::PatternBlocks(
                                               {40, 24, 26, 28, 30, 32, 34, 36, 38, 22, 44}, 2)));
        badPath = folder.File("NOT_TEX.BIN");
        testing::WriteBytes(badPath, testing::Bytes(100, 0x11));
        std::filesystem::create_directories(folder.Path() / "a rather long folder name");
        longFolderPath = (folder.Path() / "a rather long folder name" / "Jubilo.bin").string();
        testing::WriteBytes(longFolderPath, testing::MakeTexFile(testing::PatternBlocks(testing::SmallTexBlockLengths, 3)));
    }

    void StartsEmptyAndRefusesMakeFile() {
        testing::ScriptedPrompts prompts;
        ScriptedFileDialogs dialogs;
        ComposerWindow window(prompts, dialogs);

        QCOMPARE(window.windowTitle(), QStringLiteral("Make New Shirt"));
        QCOMPARE(Text(window, Id::NewFileLabel), QStringLiteral("    No file specified"));
        QVERIFY(!Enabled(window, Id::NewFileLabel));
        const QStringList parts{"P1", "P1", "P2", "P2", "G1", "G2", "S1", "S2", "", "MF", ""};
        for (std::size_t slot = 0; slot < composer::SlotCount; ++slot) {
            const auto& row = ComponentRows[slot];
            QCOMPARE(Text(window, row.fileLabel), QStringLiteral("No file spec."));
            QVERIFY(!Enabled(window, row.fileLabel));
            QVERIFY(!Enabled(window, row.fileButton));
            QCOMPARE(window.Tips().TipFor(window.Control(row.fileButton)),
                     QStringLiteral("Select a TEX File to extract this block."));
            if (row.partLabel != 0) {
                QCOMPARE(Text(window, row.partLabel), parts[static_cast<int>(slot)]);
                QVERIFY(!Enabled(window, row.partLabel));
                QVERIFY(!Enabled(window, row.spinner));
            }
        }
        for (int id : {Id::NewFileButton, Id::SameFileCheck, Id::MakeFileButton, Id::InformationsButton, Id::MainMenuButton})
            QVERIFY(Enabled(window, id));
        QVERIFY(!Box(window)->isChecked());
        QCOMPARE(window.Tips().TipFor(window.Control(Id::MainMenuButton)), QStringLiteral("Go back at Main Menu of Kitloom."));
        QCOMPARE(window.Tips().TipFor(window.Control(Id::MakeFileButton)), QStringLiteral("Make custom shirt!"));
        QVERIFY(qobject_cast<QPushButton*>(window.Control(Id::MainMenuButton))->isDefault());

        Click(window, Id::MakeFileButton);
        QCOMPARE(prompts.shown.size(), std::size_t{1});
        QCOMPARE(prompts.shown[0].text,
                 std::string("Invalid Params!\n\nNew TEX file name and shirte files missed or incorrect!"));
        QCOMPARE(prompts.shown[0].caption, std::string("Warning, error!"));
    }

    void TabOrderAndFirstFocus() {
        testing::ScriptedPrompts prompts;
        ScriptedFileDialogs dialogs;
        ComposerWindow window(prompts, dialogs);
        ChooseNewFile(window, dialogs, folder.File("new.bin"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), window.Control(Id::NewFileButton));

        QList<int> expected{Id::MakeFileButton, Id::InformationsButton, Id::MainMenuButton};
        for (const auto& row : ComponentRows) expected << row.fileButton;
        expected << Id::SameFileCheck << Id::NewFileButton;
        for (int id : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), window.Control(id));
        }
    }

    void FileButtonsWaitForTheNewFile() {
        testing::ScriptedPrompts prompts;
        ScriptedFileDialogs dialogs;
        ComposerWindow window(prompts, dialogs);

        dialogs.saveAnswers.push_back(std::nullopt); // cancelled
        Click(window, Id::NewFileButton);
        QVERIFY(!window.Inputs().newFileChosen);
        QVERIFY(!Enabled(window, ComponentRows[0].fileButton));

        const std::string newPath = longFolderPath.substr(0, longFolderPath.size() - 10) + "And a new shirt file name that is long.bin";
        ChooseNewFile(window, dialogs, newPath);
        QCOMPARE(dialogs.saveRequests.size(), std::size_t{2});
        QCOMPARE(dialogs.saveRequests[1].title, std::string("Insert name of new TEX"));
        QCOMPARE(dialogs.saveRequests[1].filter, std::string("Tex BIN File (*.bin)|*.bin|All files (*.*)|*.*|"));
        QCOMPARE(dialogs.saveRequests[1].defaultExtension, std::string("bin"));
        QCOMPARE(dialogs.saveRequests[1].proposedName, std::string("Custom"));
        QVERIFY(window.Inputs().newFileChosen);
        QCOMPARE(window.Inputs().newFilePath, newPath);
        QVERIFY(Enabled(window, Id::NewFileLabel));
        const QString shown = Text(window, Id::NewFileLabel);
        QVERIFY(shown.size() <= 53);
        QVERIFY(shown.contains(QStringLiteral("...")));
        QVERIFY(shown.endsWith(QStringLiteral("long.bin")));
        QCOMPARE(window.Tips().TipFor(window.Control(Id::NewFileLabel)), QString::fromStdString(newPath));
        for (const auto& row : ComponentRows) {
            QVERIFY(Enabled(window, row.fileButton));
            QVERIFY(!Enabled(window, row.fileLabel));
        }
        QVERIFY(prompts.shown.empty());
    }

    void ChosenComponentEnablesItsRow() {
        testing::ScriptedPrompts prompts;
        ScriptedFileDialogs dialogs;
        ComposerWindow window(prompts, dialogs);
        ChooseNewFile(window, dialogs, folder.File("new.bin"));

        dialogs.openAnswers.push_back(longFolderPath);
        Click(window, ComponentRows[4].fileButton);
        QCOMPARE(dialogs.openRequests.back().title, std::string("Open TEX file containing Palette of GoalKeepers Shirt 1"));
        QCOMPARE(dialogs.openRequests.back().defaultExtension, std::string());
        QVERIFY(window.Inputs().slots[4].valid);
        const auto& row = ComponentRows[4];
        for (int id : {row.fileLabel, row.partLabel, row.spinner}) QVERIFY(Enabled(window, id));
        QVERIFY(!Enabled(window, ComponentRows[5].fileLabel));
        const QString shown = Text(window, row.fileLabel);
        QVERIFY(shown.size() <= 17);
        QVERIFY(shown.contains(QStringLiteral("...")));
        QVERIFY(shown.endsWith(QStringLiteral("Jubilo.bin")));
        QCOMPARE(window.Tips().TipFor(window.Control(row.fileLabel)), QString::fromStdString(longFolderPath));
        QCOMPARE(window.Tips().TipFor(window.Control(row.partLabel)),
                 QStringLiteral("Read from file Goalkeeper Palette Shirt 1."));
    }

    void SameFileForAllFillsEveryRowKeepingParts() {
        testing::ScriptedPrompts prompts;
        ScriptedFileDialogs dialogs;
        ComposerWindow window(prompts, dialogs);
        ChooseNewFile(window, dialogs, folder.File("new.bin"));
        window.StepPart(1, 6, +1); // players' palette 1 now takes P2

        Box(window)->setChecked(true);
        dialogs.openAnswers.push_back(goodPath);
        Click(window, ComponentRows[3].fileButton);
        QVERIFY(!Box(window)->isChecked());
        QVERIFY(!window.SameFileTicked());
        for (std::size_t slot = 0; slot < composer::SlotCount; ++slot) {
            const auto& state = window.Inputs().slots[slot];
            QCOMPARE(state.sourcePath, goodPath);
            QVERIFY(state.valid);
            const auto& row = ComponentRows[slot];
            for (int id : {row.fileLabel, row.partLabel, row.spinner})
                if (id != 0) QVERIFY(Enabled(window, id));
            QCOMPARE(window.Tips().TipFor(window.Control(row.fileLabel)), QString::fromStdString(goodPath));
        }
        QCOMPARE(window.Inputs().slots[1].partName, std::string("P2"));
        QCOMPARE(Text(window, ComponentRows[1].partLabel), QStringLiteral("P2"));
        QCOMPARE(window.Inputs().slots[4].partName, std::string("G1"));
        QCOMPARE(window.Tips().TipFor(window.Control(ComponentRows[1].partLabel)),
                 QStringLiteral("Read from file Players Palette Shirt 2."));

        // A file that fails the check lands in its own row only, and the box stays ticked.
        Box(window)->setChecked(true);
        prompts.Answering(Answer::No);
        dialogs.openAnswers.push_back(badPath);
        Click(window, ComponentRows[5].fileButton);
        QVERIFY(Box(window)->isChecked());
        QCOMPARE(window.Inputs().slots[5].sourcePath, badPath);
        QVERIFY(!window.Inputs().slots[5].valid);
        for (std::size_t slot : {0u, 4u, 6u, 10u}) QCOMPARE(window.Inputs().slots[slot].sourcePath, goodPath);
        QCOMPARE(prompts.unexpectedQuestions, 0);
    }

    void SteppingUnticksTheBox() {
        testing::ScriptedPrompts prompts;
        ScriptedFileDialogs dialogs;
        ComposerWindow window(prompts, dialogs);
        window.UseSameFileForAll(goodPath); // enables the spinners
        Box(window)->setChecked(true);
        qobject_cast<shell::UpDownWidget*>(window.Control(ComponentRows[0].spinner))->RequestStep(-1);
        QVERIFY(!Box(window)->isChecked());
    }

    void SpinnerStopsAtTheEnds_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("tip");
        QTest::newRow("texture up from P1 stays") << 0 << QList<int>{-1} << "P1" << "Read from file Players Texture Shirt 1.";
        QTest::newRow("texture down twice stops at P2")
            << 0 << QList<int>{1, 1} << "P2" << "Read from file Players Texture Shirt 2.";
        QTest::newRow("texture P2 up to P1") << 2 << QList<int>{-1} << "P1" << "Read from file Players Texture Shirt 1.";
        QTest::newRow("palette down to MF and beyond")
            << 1 << QList<int>{1, 1, 1, 1, 1, 1, 1, 1} << "MF" << "Read from file Mini Flags Palette.";
        QTest::newRow("mini flags palette down stays MF") << 9 << QList<int>{1} << "MF" << "Read from file Mini Flags Palette.";
        QTest::newRow("mini flags palette up to S2")
            << 9 << QList<int>{-1} << "S2" << "Read from file Captain Strip Palette 2.";
        QTest::newRow("palette up past P1 stays")
            << 4 << QList<int>{-1, -1, -1, -1} << "P1" << "Read from file Players Palette Shirt 1.";
    }

    void SpinnerStopsAtTheEnds() {
        QFETCH(int, slot);
        QFETCH(QList<int>, steps);
        QFETCH(QString, part);
        QFETCH(QString, tip);
        testing::ScriptedPrompts prompts;
        ScriptedFileDialogs dialogs;
        ComposerWindow window(prompts, dialogs);
        window.UseSameFileForAll(goodPath); // enables the spinners
        const auto& row = ComponentRows[static_cast<std::size_t>(slot)];
        auto* spinner = qobject_cast<shell::UpDownWidget*>(window.Control(row.spinner));
        QVERIFY(spinner != nullptr);
        for (int step : steps) spinner->RequestStep(step);
        QCOMPARE(QString::fromStdString(window.Inputs().slots[static_cast<std::size_t>(slot)].partName), part);
        QCOMPARE(Text(window, row.partLabel), part);
        QCOMPARE(window.Tips().TipFor(window.Control(row.partLabel)), tip);
    }

    void RejectedSourceForAValidRow() {
        testing::ScriptedPrompts prompts;
        ScriptedFileDialogs dialogs;
        ComposerWindow window(prompts, dialogs);
        ChooseNewFile(window, dialogs, folder.File("new.bin"));
        Box(window)->setChecked(true);
        dialogs.openAnswers.push_back(goodPath);
        Click(window, ComponentRows[0].fileButton);

        prompts.Answering(Answer::No);
        dialogs.openAnswers.push_back(badPath);
        Click(window, ComponentRows[7].fileButton);
        const auto& row = ComponentRows[7];
        for (int id : {row.fileLabel, row.partLabel, row.spinner}) QVERIFY(Enabled(window, id));
        QCOMPARE(Text(window, row.fileLabel), QString::fromStdString(platform::CompactPath(goodPath, 18))); // not yet
        window.RefreshLabels();
        QCOMPARE(Text(window, row.fileLabel), QString::fromStdString(platform::CompactPath(badPath, 18)));

        prompts.shown.clear();
        Click(window, Id::MakeFileButton);
        QCOMPARE(prompts.shown.size(), std::size_t{1});
        QCOMPARE(prompts.shown[0].text, std::string("Invalid Params!\n\nNew TEX file missed or not all shirts specified!"));
    }

    void MakeFileWritesWhatTheCommandLineWrites() {
        testing::ScriptedPrompts prompts;
        ScriptedFileDialogs dialogs;
        ComposerWindow window(prompts, dialogs);
        const std::string windowFile = folder.File("from window.bin");
        ChooseNewFile(window, dialogs, windowFile);
        Box(window)->setChecked(true);
        dialogs.openAnswers.push_back(otherGoodPath);
        Click(window, ComponentRows[0].fileButton);
        dialogs.openAnswers.push_back(goodPath);
        Click(window, ComponentRows[0].fileButton);
        dialogs.openAnswers.push_back(goodPath);
        Click(window, ComponentRows[9].fileButton);
        window.StepPart(0, 1, +1);  // P2
        for (int i = 0; i < 6; ++i) window.StepPart(9, 6, -1); // MF up to P1

        prompts.Answering(Answer::Yes);
        Click(window, Id::MakeFileButton);
        QCOMPARE(prompts.shown.size(), std::size_t{2});
        QVERIFY(prompts.shown[0].text.find("Mini Flags Palette : \t\t" + goodPath + " [P1]") != std::string::npos);
        QCOMPARE(prompts.shown[1].text, std::string("\nNew TEX file succesully created!\n\n"));
        const testing::Bytes made = testing::ReadBytes(windowFile);

        const std::string cliFile = folder.File("from cli.bin");
        QProcess cli;
        cli.start(QStringLiteral(KITLOOM_CLI_PATH),
                  {"compose", "--out", QString::fromStdString(cliFile), "--from", QString::fromStdString(otherGoodPath),
                   "--slot", QString::fromStdString("p1-texture=" + goodPath + ":P2"), "--slot",
                   QString::fromStdString("mf-palette=" + goodPath + ":P1"), "--yes"});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(testing::ReadBytes(cliFile), made);

        // Make File changes nothing in the window and may run again at once.
        prompts.Answering(Answer::Yes);
        Click(window, Id::MakeFileButton);
        QCOMPARE(testing::ReadBytes(windowFile), made);
    }

    void InformationsShowsTheComposerHelp() {
        testing::ScriptedPrompts prompts;
        ScriptedFileDialogs dialogs;
        ComposerWindow window(prompts, dialogs);
        QString firstLine;
        QTimer::singleShot(0, this, [&firstLine] {
            auto* info = qobject_cast<shell::InfoDialog*>(QApplication::activeModalWidget());
            if (info == nullptr) return;
            if (info->Lines() != nullptr && info->Lines()->count() > 0) firstLine = info->Lines()->item(0)->text();
            info->accept();
        });
        Click(window, Id::InformationsButton);
        QCOMPARE(firstLine, QStringLiteral("Informations about Make New Shirt"));
    }

    void RendersToAPicture() {
        testing::ScriptedPrompts prompts;
        ScriptedFileDialogs dialogs;
        ComposerWindow window(prompts, dialogs);
        ChooseNewFile(window, dialogs, folder.File("Custom.bin"));
        dialogs.openAnswers.push_back(longFolderPath);
        Click(window, ComponentRows[2].fileButton);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString path = QStringLiteral(KITLOOM_TEST_OUTPUT_DIR "/composer_window.png");
        QVERIFY(window.grab().save(path));
    }
};

QTEST_MAIN(ComposerWindowTest)
#include "composer_window_test.moc"
