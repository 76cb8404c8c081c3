// Shirt sets from the main window: "Export all shirts..." and "Apply shirts from folder..."
// in its menu, and a folder dropped on it, with scripted message boxes and folder dialogs
// on the sample J-League image.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "disc/disc_catalogue.h"
#include "games/team_table.h"
#include "gui/windows/main_window.h"
#include "sample/sample_image.h"
#include "scripted_file_dialogs.h"
#include "support/scripted_prompts.h"
#include "support/temp_folder.h"
#include "window_drops.h"

using namespace kitloom;
using messages::Answer;
using Id = layouts::MainWindowControl;
using Bytes = std::vector<std::uint8_t>;

// Each slot drives a real MainWindow built in init() from the shared prompts and dialogs. The
// scripts are reset between tests, and cleanup() fails any test that left a question without an
// answer.
class ShirtSetWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void ExportWritesEveryTeamIntoTheChosenFolder();
    void ApplyShowsTheSummaryAsksForABackupAndApplies();
    void ApplyWithoutABackupAndCancelledChoices();
    void ADroppedFolderIsOfferedForApplying();
    void WithoutAnImageNothingIsAsked();

private:
    // Every file the tests make, the image included, goes into the one temporary folder, so all of
    // it is removed with the QTemporaryDir.
    std::string Path(const char* name) const { return QDir(folder.path()).filePath(QString::fromLatin1(name)).toStdString(); }
    // Right-clicks the window and chooses the entry with this text.
    void ChooseFromMenu(const QString& entry) {
        // Stays false unless the entry is found and enabled. The QVERIFY2 below then fails, naming
        // the entry, when the menu lacks it, shows it disabled, or never opens.
        bool chosen = false;
        // Queued before the right-click is sent, so it runs once events are processed while the
        // menu is up. It captures chosen by reference, and chosen is read only after sendEvent
        // returns.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            for (QAction* action : menu->actions()) {
                if (action->text() != entry) continue;
                chosen = action->isEnabled();
                // The popup is closed before the action is triggered, so the work the entry
                // starts, with its dialogs and prompts, runs with no menu open.
                menu->close();
                if (chosen) action->trigger();
                return;
            }
            menu->close();
        });
        // Local (5, 5) and its global position are the same point, as for a real right-click near
        // the window's top-left corner.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), window->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(window.get(), &rightClick);
        QVERIFY2(chosen, qPrintable(entry));
    }
    // Reads a team's shirt file back out of the image with a fresh catalogue, so it shows what
    // reached the disc image rather than what the window holds. An image that cannot be opened, or
    // a file that cannot be read, gives empty bytes, which no expected value equals.
    Bytes DiscFile(unsigned team) const {
        disc::DiscCatalogue catalogue;
        if (!catalogue.Open(image).has_value()) return {};
        const std::vector<std::string> keys{"\\BIN\\" + games::TexFileName(team)};
        auto files = catalogue.ReadFiles(keys);
        return files ? files->front() : Bytes{};
    }
    // A set in which Gamba Osaka (team 11) has other shirts of the size it has now.
    std::string WriteSet(const char* name) const {
        const std::string set = Path(name);
        std::filesystem::create_directory(set);
        testing::WriteBytes(set + "/TEX_11.BIN", NewGamba());
        // Team 12's file equals the sample's own, so applying the set changes one team only. The
        // tests expect a count of 1 and Cerezo Osaka reported unchanged.
        testing::WriteBytes(set + "/TEX_12.BIN", sample::MakeSampleTex(12));
        return set;
    }
    // The result differs from team 11's shirts but has exactly their length: the sample texture
    // made for 311 is cut down, or padded with 0x33, to team 11's size.
    static Bytes NewGamba() {
        Bytes bytes = sample::MakeSampleTex(311);
        bytes.resize(sample::MakeSampleTex(11).size(), 0x33);
        return bytes;
    }

    QTemporaryDir folder;
    std::string image;
    // The window is built on these two objects. Tests reset them by assignment, so the objects the
    // tests read are still the ones the window records into.
    testing::ScriptedPrompts prompts;
    testing::ScriptedFileDialogs dialogs;
    // Declared last, so it is destroyed before the prompts and dialogs it was built with.
    std::unique_ptr<gui::MainWindow> window;
};

void ShirtSetWindowTest::initTestCase() { QVERIFY(folder.isValid()); }

// Order matters here. The game is chosen before the image, and the dialogs are cleared only after
// the image is accepted, so each test starts with an image loaded and no recorded dialog calls.
void ShirtSetWindowTest::init() {
    // Every test changes the image, so each has a fresh one.
    image = Path("jleague.bin");
    std::filesystem::remove(image);
    QVERIFY(sample::WriteSampleImage(1, image).has_value());
    prompts = {};
    dialogs = {};
    window = std::make_unique<gui::MainWindow>(prompts, dialogs);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* games = qobject_cast<QComboBox*>(window->Control(Id::GameList));
    games->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice. It is
    // emitted by hand so that the window loads game 1's teams.
    Q_EMIT games->activated(1);
    dialogs.Choosing(image);
    QTest::mouseClick(window->Control(Id::ImageButton), Qt::LeftButton);
    QVERIFY(window->ImageAccepted());
    // Drops the image button's call, so Folders() in a test counts only that test's requests.
    dialogs = {};
}

// unexpectedQuestions counts questions asked with no scripted answer left; it must be zero after
// every test.
void ShirtSetWindowTest::cleanup() {
    QCOMPARE(prompts.unexpectedQuestions, 0);
    window.reset();
}

// The first export goes into a new folder. Game 1 has 41 teams, hence the count in the message,
// and TEX_40.BIN is the last of them.
void ShirtSetWindowTest::ExportWritesEveryTeamIntoTheChosenFolder() {
    const std::string set = Path("exported");
    dialogs.Choosing(set);
    ChooseFromMenu(QStringLiteral("Export all shirts..."));
    QCOMPARE(dialogs.Folders().size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(dialogs.Folders()[0].title), QStringLiteral("Folder to export every team's shirts to"));
    QCOMPARE(prompts.Texts(), std::vector<std::string>{"Teams whose shirts were exported to " + set + ": 41."});
    QCOMPARE(prompts.shown[0].caption, std::string("Operation succesfully completed!"));
    QCOMPARE(testing::ReadBytes(set + "/TEX_40.BIN"), sample::MakeSampleTex(40));
    QVERIFY(std::filesystem::exists(set + "/teams.txt"));

    // Again into the same folder: the files there are named and replaced only after Yes.
    prompts = {};
    // No answers the question about replacing the files; the prompt after it is a plain message
    // that needs no scripted answer.
    prompts.Answering(Answer::No);
    dialogs.Choosing(set);
    ChooseFromMenu(QStringLiteral("Export all shirts..."));
    // Two prompts: the list of files that would be replaced, asked Yes or No, then the report that
    // nothing was written.
    QCOMPARE(prompts.shown.size(), std::size_t{2});
    QVERIFY(prompts.shown[0].text.starts_with("These files in " + set + " exist already and would be replaced:\nTEX_00.BIN\n"));
    QCOMPARE(prompts.shown[0].buttons, messages::Buttons::YesNo);
    QCOMPARE(prompts.shown[1].text, std::string("Nothing was written."));
}

// Two folders are scripted in order, the set and then the backup. The two Yes answers are for the
// summary and for the backup question, and the third prompt is the report.
void ShirtSetWindowTest::ApplyShowsTheSummaryAsksForABackupAndApplies() {
    const std::string set = WriteSet("set");
    const std::string backup = Path("backup");
    dialogs.Choosing(set).Choosing(backup);
    prompts.Answering(Answer::Yes).Answering(Answer::Yes);
    ChooseFromMenu(QStringLiteral("Apply shirts from folder..."));
    QCOMPARE(dialogs.Folders().size(), std::size_t{2});
    QCOMPARE(QString::fromStdString(dialogs.Folders()[0].title), QStringLiteral("Folder of shirts to apply"));
    QCOMPARE(QString::fromStdString(dialogs.Folders()[1].title), QStringLiteral("Folder to keep the overwritten shirts in"));
    QCOMPARE(prompts.shown.size(), std::size_t{3});
    const std::string& summary = prompts.shown[0].text;
    QVERIFY2(summary.starts_with("Game name : Winning Eleven 2000 J-League\nImagefile name : " + image +
                                 "\nShirt set folder : " + set + "\n\nGamba Osaka : TEX_11.BIN : "),
             summary.c_str());
    QVERIFY2(summary.find("\nCerezo Osaka : TEX_12.BIN : unchanged\n") != std::string::npos, summary.c_str());
    QCOMPARE(prompts.shown[0].icon, messages::Icon::Information);
    QCOMPARE(prompts.shown[1].text,
             std::string("Keep a backup of the shirts that will be overwritten? Applying the backup later puts them back."));
    QCOMPARE(prompts.shown[2].text, "Teams whose shirts were written into " + image + ": 1.\nThe shirts they replaced are kept in " +
                                        backup + ": applying that folder puts them back.");
    // The image now holds the set's team 11 shirts, and the backup folder holds, byte for byte,
    // the ones they replaced.
    QCOMPARE(DiscFile(11), NewGamba());
    QCOMPARE(testing::ReadBytes(backup + "/TEX_11.BIN"), sample::MakeSampleTex(11));
}

void ShirtSetWindowTest::ApplyWithoutABackupAndCancelledChoices() {
    // No folder chosen: nothing happens.
    ChooseFromMenu(QStringLiteral("Apply shirts from folder..."));
    // The dialog queue is empty, which cancels the folder dialog, so no prompt appears.
    QVERIFY(prompts.shown.empty());

    // Yes to the backup, then no folder for it: nothing is written.
    const std::string set = WriteSet("set");
    // Only the set folder is scripted, so the backup folder dialog after the second Yes finds the
    // queue empty and is cancelled.
    dialogs.Choosing(set);
    prompts.Answering(Answer::Yes).Answering(Answer::Yes);
    ChooseFromMenu(QStringLiteral("Apply shirts from folder..."));
    QCOMPARE(prompts.shown.back().text, std::string("Nothing was written."));
    QCOMPARE(DiscFile(11), sample::MakeSampleTex(11));

    // No to the backup: applied without one.
    prompts = {};
    dialogs.Choosing(set);
    // Yes to the summary and No to the backup question, so no backup folder is asked for.
    prompts.Answering(Answer::Yes).Answering(Answer::No);
    ChooseFromMenu(QStringLiteral("Apply shirts from folder..."));
    QCOMPARE(prompts.shown.back().text, "Teams whose shirts were written into " + image + ": 1.");
    QCOMPARE(DiscFile(11), NewGamba());
}

// The folder is dropped rather than chosen, so no file dialog opens at any point. The offer to
// apply the folder is one more prompt before the summary.
void ShirtSetWindowTest::ADroppedFolderIsOfferedForApplying() {
    const std::string set = WriteSet("dropped set");
    // The offer names the folder with the platform's separators, so the expected text is built the
    // same way.
    const QString native = QDir::toNativeSeparators(QString::fromStdString(set));
    std::unique_ptr<QMimeData> data(testing::FilesDrag({QString::fromStdString(set)}));
    const QPoint point = window->Control(Id::Logo)->geometry().center();

    prompts.Answering(Answer::No);
    QVERIFY(testing::DropOn(*window, point, *data));
    QCOMPARE(prompts.Texts(), std::vector<std::string>{"Apply the shirts in the folder " + native.toStdString() + " to the image?"});
    QCOMPARE(DiscFile(11), sample::MakeSampleTex(11));

    prompts = {};
    // Yes to the offer, Yes to the summary, No to the backup; the fourth prompt is the report.
    prompts.Answering(Answer::Yes).Answering(Answer::Yes).Answering(Answer::No);
    QVERIFY(testing::DropOn(*window, point, *data));
    QCOMPARE(prompts.shown.size(), std::size_t{4});
    QCOMPARE(prompts.shown.back().text, "Teams whose shirts were written into " + image + ": 1.");
    QCOMPARE(DiscFile(11), NewGamba());
    QVERIFY(dialogs.calls.empty());
    QCOMPARE(window->ImagePath(), image);
}

// Called with game 1 and an empty image path, as if the menu entries had been used before any
// image was chosen.
void ShirtSetWindowTest::WithoutAnImageNothingIsAsked() {
    // The menu entries wait for an image; called all the same, each says what is missing.
    gui::ExportAllShirts({1, ""}, prompts, dialogs);
    gui::ApplyShirtsFromFolder({1, ""}, prompts, dialogs);
    gui::OfferToApplyFolder({1, ""}, Path("set"), prompts, dialogs);
    QCOMPARE(prompts.shown.size(), std::size_t{3});
    for (const auto& shown : prompts.shown) {
        QCOMPARE(shown.text, std::string("Choose a game and its disc image first: shirts are exported from and applied "
                                         "to the image chosen in this window."));
        QCOMPARE(shown.icon, messages::Icon::Error);
    }
    QVERIFY(dialogs.calls.empty());
    QCOMPARE(DiscFile(11), sample::MakeSampleTex(11));
}

QTEST_MAIN(ShirtSetWindowTest)
#include "shirt_set_window_test.moc"
