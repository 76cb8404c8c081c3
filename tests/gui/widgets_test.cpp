// The building blocks of every window: path compaction, help text splitting, the string
// table, dialog layouts, the hover button's drawing, tooltips, the Info dialog, and the Qt
// prompts and file dialogs.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "layouts/info_dialog_control.h"
#include "layouts/main_window_control.h"
#include "messages/compact_path.h"
#include "platform/program_folder.h"
#include "messages/string_table.h"
#include "platform/version.h"
#include "gui/widgets/help_text.h"
#include "gui/widgets/hover_button_widget.h"
#include "gui/widgets/info_dialog.h"
#include "gui/widgets/qt_dialog_layout.h"
#include "gui/widgets/qt_file_dialogs.h"
#include "gui/widgets/qt_path_label.h"
#include "gui/widgets/qt_prompts.h"
#include "gui/widgets/qt_string_table.h"
#include "gui/widgets/tip_control_widget.h"
#include "gui/widgets/up_down_widget.h"
#include "window_pictures.h"

using namespace kitloom;

// Data-driven slots come in pairs: the _data slot adds named rows, and the slot of the same name
// runs once per row, reading the row's columns with QFETCH.
class WidgetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void CompactPathKeepsTheFileName_data();
    void CompactPathKeepsTheFileName();
    void FitPathToWidthShortensByMeasure_data();
    void FitPathToWidthShortensByMeasure();
    void FitPathToWidthNeverSplitsACharacter();
    void SplitHelpTextLikeStrtok_data();
    void SplitHelpTextLikeStrtok();
    void SplitHelpTextStopsAtTheBufferSize();
    void HelpTextsHaveTheirLines();
    void StringTableHoldsTheNumberedTexts_data();
    void StringTableHoldsTheNumberedTexts();
    void StringTableHasNoTextForUnknownNumbers();
    void WindowsReadTheTableAsTheMessagesDo();
    void FilterListsBecomeQtFilters_data();
    void FilterListsBecomeQtFilters();
    void LayoutUsesDialogUnitsOfTheFont();
    void LayoutOfferedFactoryReplacesAKind();
    void BrokenLayoutFailsAsTheWindowIsBuilt_data();
    void BrokenLayoutFailsAsTheWindowIsBuilt();
    void ControlTheLayoutLacksOrMakesOtherwiseFails();
    void HoverButtonDrawsEachState();
    void HoverButtonIconPlacement_data();
    void HoverButtonIconPlacement();
    void HoverButtonTakesItsIconByNumber();
    void HoverButtonIgnoresDragsAndCountsDoubleClicksTwice();
    void HoverButtonFramesKeyboardFocusOnly_data();
    void HoverButtonFramesKeyboardFocusOnly();
    void TipControlKeepsOneRegistrationPerControl();
    void TipControlShowsNoTipOnDisabledControls();
    void UpDownReportsUpAsMinusOne();
    void UpDownStepsFromTheKeyboardAndRepeats();
    void InfoDialogListsTheHelpText_data();
    void InfoDialogListsTheHelpText();
    void InfoDialogClosesWithOk();
    void InfoDialogShowsEveryLineWhole_data();
    void InfoDialogShowsEveryLineWhole();
    void InfoDialogRefillsRatherThanAppends();
    void QtPromptsShowCaptionIconAndButtons_data();
    void QtPromptsShowCaptionIconAndButtons();
    void QtPromptsKeepLinesAndColumns_data();
    void QtPromptsKeepLinesAndColumns();
    void QtPromptsWrapOnlyLinesWiderThanTheScreen();
    void QtPromptsWrapSentencesToAReadableWidth();
    void QtPromptsLayTabbedRowsOutAsATable();
    void QtFileDialogsAskAsRequested();
    void QtFileDialogsShowEachPatternOnce_data();
    void QtFileDialogsShowEachPatternOnce();
};

// Each row gives a path, a limit and the expected result. The result has at most limit − 1
// characters, and the file name stays whole whenever it fits with ".../" in front.
void WidgetsTest::CompactPathKeepsTheFileName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");
    // 43 characters long, so a limit of 44 leaves it whole.
    const QString p43 = QStringLiteral("/home/player/games/we2000/olympic/IMAGE.BIN");
    QTest::newRow("43 characters fit a limit of 44") << p43 << 44 << p43;
    // 44 characters, so the folder is cut and "..." put in: /home/player/games/we2000/oly plus ...
    // plus /IMAGE.BINX gives 29 + 3 + 11 = 43 characters, one under the limit.
    QTest::newRow("44 characters are compacted") << p43 + "X" << 44 << QStringLiteral("/home/player/games/we2000/oly.../IMAGE.BINX");
    QTest::newRow("short path unchanged") << QStringLiteral("/a/b.bin") << 44 << QStringLiteral("/a/b.bin");
    QTest::newRow("windows separators") << QStringLiteral("C:\\Games\\Winning Eleven\\Images\\WE2000.BIN") << 25
                                        << QStringLiteral("C:\\Games\\W...\\WE2000.BIN");
    // ".../NAME.BIN" is 12 characters, the most a limit of 13 allows, so nothing of the folder
    // remains.
    QTest::newRow("only the name fits") << QStringLiteral("/very/long/folder/NAME.BIN") << 13
                                        << QStringLiteral(".../NAME.BIN");
    // When even the name does not fit, the folder is dropped and the name is cut: seven letters
    // and "..." make 10 characters under a limit of 11.
    QTest::newRow("name itself too long") << QStringLiteral("/x/ABCDEFGHIJKLMNOP.BIN") << 11 << QStringLiteral("ABCDEFG...");
    QTest::newRow("no separator") << QStringLiteral("ABCDEFGHIJKLMNOP.BIN") << 11 << QStringLiteral("ABCDEFG...");
    // A limit of 3 leaves two characters, both dots; limits of 1 and 0 leave nothing.
    QTest::newRow("tiny limit") << QStringLiteral("/x/ABCDEFGHIJ") << 3 << QStringLiteral("..");
    QTest::newRow("limit of one leaves nothing") << QStringLiteral("/x/A") << 1 << QString();
    QTest::newRow("limit of zero leaves nothing") << QStringLiteral("/x/A") << 0 << QString();
    // "/ho.../TEX_05.BIN" is 17 characters, one under the limit of 18.
    QTest::newRow("composer file label, 17 characters") << QStringLiteral("/home/me/tex/TEX_05.BIN") << 18
                                                         << QStringLiteral("/ho.../TEX_05.BIN");
    // Characters, not bytes, count, and none is ever cut in two.
    const QString senor = QStringLiteral("/home/player/games/señor/olympic/IMAGE.BIN"); // 42, 43 bytes
    QTest::newRow("ñ is one character") << senor << 43 << senor;
    // "/ñ.../IMAGE.BIN" is 15 characters, and the cut falls after a whole ñ.
    QTest::newRow("cut right after a two-byte character") << QStringLiteral("/ññññññññ/IMAGE.BIN") << 16
                                                          << QStringLiteral("/ñ.../IMAGE.BIN");
    // "/ゲーム/ウイ.../画像.BIN" is 17 characters for a limit of 18. The whole path is 21 characters, so
    // the limit of 22 in the next row keeps it.
    QTest::newRow("three-byte characters") << QStringLiteral("/ゲーム/ウイニングイレブン/画像.BIN") << 18
                                           << QStringLiteral("/ゲーム/ウイ.../画像.BIN");
    QTest::newRow("three-byte characters that fit") << QStringLiteral("/ゲーム/ウイニングイレブン/画像.BIN") << 22
                                                    << QStringLiteral("/ゲーム/ウイニングイレブン/画像.BIN");
    // Each shirt is one character of four bytes, so "/👕.../TEAM.BIN" is 14 characters for a limit
    // of 15.
    QTest::newRow("four-byte characters") << QStringLiteral("/👕👕👕👕👕/TEAM.BIN") << 15
                                          << QStringLiteral("/👕.../TEAM.BIN");
    // With the folder gone, seven of the name's two-byte characters and "..." make 10 characters.
    QTest::newRow("name of two-byte characters cut") << QStringLiteral("/x/ÄÖÜÄÖÜÄÖÜ.BIN") << 11
                                                     << QStringLiteral("ÄÖÜÄÖÜÄ...");
}

// CompactPath works on the UTF-8 bytes of a std::string, while the limit and the expected result
// count characters.
void WidgetsTest::CompactPathKeepsTheFileName() {
    QFETCH(QString, path);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    const std::string result = messages::CompactPath(path.toStdString(), static_cast<std::size_t>(limit));
    QCOMPARE(QString::fromStdString(result), expected);
    // Whole UTF-8 characters, at most limit - 1 of them.
    QCOMPARE(QString::fromStdString(result).toStdString(), result);
    // Counted in code points, so a four-byte character counts once. A limit of 0 is skipped
    // because limit − 1 would be negative; its result is empty anyway.
    QVERIFY(limit == 0 || QString::fromStdString(result).toUcs4().size() <= limit - 1);
}

namespace {
// One fixed font for both fitting and measuring, so the widths computed in the tests are the ones
// FitPathToWidth sees.
QFontMetrics PathFont() {
    return QFontMetrics(QFont(QStringLiteral("DejaVu Sans"), 9));
}
} // namespace

// A maxCharacters of 1000 is larger than any text here, so only the width decides. The rows show
// the order in which parts give way: some of the folder, then all of it, then the ".../", then the
// middle of the name.
void WidgetsTest::FitPathToWidthShortensByMeasure_data() {
    QTest::addColumn<QString>("text");     // as CompactPath gave it
    QTest::addColumn<QString>("expected"); // the label is exactly as wide as this
    QTest::addColumn<int>("maxCharacters");
    const QString name = QStringLiteral("WE2000_JLEAGUE_MASTER_DISC_COPY.BIN");
    const int any = 1000;
    QTest::newRow("fits") << "/home/a/IMAGE.BIN" << "/home/a/IMAGE.BIN" << any;
    QTest::newRow("the folder gives way") << "/home/player/games/we2000/oly.../IMAGE.BIN" << "/home/pl.../IMAGE.BIN"
                                          << any;
    QTest::newRow("nothing left of the folder") << "/home/p.../" + name << ".../" + name << any;
    QTest::newRow("then the file name alone") << ".../" + name << name << any;
    // The name alone is too wide, so its start and end are kept with "..." between them.
    QTest::newRow("a name too wide loses its middle") << "/x/" + name << "WE2000_J...COPY.BIN" << any;
    QTest::newRow("no separator") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ.BIN" << "ABCDEFG...YZ.BIN" << any;
    QTest::newRow("windows separators") << "C:\\Games\\W...\\WE2000.BIN" << "C:\\G...\\WE2000.BIN" << any;
    // 20 characters: nine from the start, "...", and eight from the end. The width given allows
    // the whole name, so only the character limit shortens it.
    QTest::newRow("characters count too") << name << "WE2000_JL...COPY.BIN" << 20;
}

// The width is the expected text's own advance, so the result must be exactly the widest string
// that fits. For a character-limited row, the whole input's advance is given instead, so the width
// never decides.
void WidgetsTest::FitPathToWidthShortensByMeasure() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(int, maxCharacters);
    const QFontMetrics metrics = PathFont();
    // Where the characters decide, the width leaves room to spare.
    const int width = metrics.horizontalAdvance(maxCharacters < 1000 ? text : expected);
    QCOMPARE(widgets::FitPathToWidth(text, metrics, width, maxCharacters), expected);
}

void WidgetsTest::FitPathToWidthNeverSplitsACharacter() {
    const QFontMetrics metrics = PathFont();
    const QString text = QStringLiteral("/home/👕👕👕/señor/👕ÑANDÚ👕👕.BIN");
    // Every width from 0 up to the full advance is tried, so each possible cut point is reached,
    // including the middle of every surrogate pair.
    for (int width = 0; width <= metrics.horizontalAdvance(text); ++width) {
        const QString fitted = widgets::FitPathToWidth(text, metrics, width, 30);
        // Each 👕 takes two UTF-16 units, and a cut between them would make the string invalid.
        QVERIFY2(fitted.isValidUtf16(), qPrintable(fitted));
        QVERIFY2(metrics.horizontalAdvance(fitted) <= width, qPrintable(QStringLiteral("%1 at %2").arg(fitted).arg(width)));
        // Counted in code points, so each 👕 counts once toward the limit of 30.
        QVERIFY(fitted.toUcs4().size() <= 30);
    }
}

// Lines are split at '#' the way strtok splits tokens: a run of separators counts as one and empty
// tokens are dropped, but a line holding only a space is kept.
void WidgetsTest::SplitHelpTextLikeStrtok_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no separator is one line") << "one line" << QStringList{"one line"};
    QTest::newRow("plain") << "a#b#c" << QStringList{"a", "b", "c"};
    QTest::newRow("run of separators is one") << "a##b###c" << QStringList{"a", "b", "c"};
    QTest::newRow("leading and trailing") << "#a#b#" << QStringList{"a", "b"};
    QTest::newRow("blank line stays") << "a# #b" << QStringList{"a", " ", "b"};
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("only separators") << "####" << QStringList{};
}

// Each row's text goes in as UTF-8, and the lines come back as std::string in order.
void WidgetsTest::SplitHelpTextLikeStrtok() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QStringList result;
    for (const auto& line : widgets::SplitHelpText(text.toStdString())) result << QString::fromStdString(line);
    QCOMPARE(result, lines);
}

void WidgetsTest::SplitHelpTextStopsAtTheBufferSize() {
    // 1999 characters fit the working buffer; the 2000th and later are cut off.
    const std::string text = std::string(1990, 'a') + "#bcdefgh#ij";
    // 1990 'a's, '#', "bcdefgh", '#' and "ij" make 2001 characters. Keeping 1999 cuts off "ij",
    // leaving the run of 'a's and "bcdefgh" as the two lines.
    const auto lines = widgets::SplitHelpText(text);
    QCOMPARE(lines.size(), std::size_t{2});
    QCOMPARE(QString::fromStdString(lines[1]), QStringLiteral("bcdefgh"));
    // A zero byte ends the text as it ends a C string.
    QCOMPARE(widgets::SplitHelpText(std::string("a#b\0#c", 6)).size(), std::size_t{2});
}

// Checks both help texts line by line as SplitHelpText gives them, which is how the info dialog
// lists them.
void WidgetsTest::HelpTextsHaveTheirLines() {
    const std::string mainText(messages::LoadString(messages::StringId::MainHelp));
    const std::string composerText(messages::LoadString(messages::StringId::ComposerHelp));
    const auto main = widgets::SplitHelpText(mainText);
    const auto composer = widgets::SplitHelpText(composerText);
    QCOMPARE(main.size(), std::size_t{30});
    QCOMPARE(composer.size(), std::size_t{41});
    QCOMPARE(QString::fromStdString(main[0]), QStringLiteral("Infos about Kitloom"));
    // The second line is a rule of 62 hyphens, and the third is a single space, which the splitter
    // keeps.
    QCOMPARE(main[1], std::string(62, '-'));
    QCOMPARE(main[2], std::string(" "));
    QCOMPARE(QString::fromStdString(main[24]), QStringLiteral("first upper ComboBox menu."));
    QCOMPARE(QString::fromStdString(composer[0]), QStringLiteral("Informations about Make New Shirt"));
    QCOMPARE(composer[1], std::string(55, '-'));
    QCOMPARE(QString::fromStdString(composer[35]), QStringLiteral("The same is for indexes 2."));
    // The credit block: ours, with no address in it.
    for (const auto* lines : {&main, &composer}) {
        // The fourth line from the end names the contributors, and the line after it is a rule of
        // 11 hyphens. No line of either text holds '@'.
        QCOMPARE(QString::fromStdString((*lines)[lines->size() - 4]), QStringLiteral("Kitloom contributors"));
        QCOMPARE((*lines)[lines->size() - 3], std::string(11, '-'));
        for (const auto& line : *lines) QVERIFY2(line.find('@') == std::string::npos, line.c_str());
    }
    // Both texts fit within the 1999 characters SplitHelpText keeps, so none of their lines is
    // lost.
    QVERIFY(mainText.size() <= 1999);
    QVERIFY(composerText.size() <= 1999);
}

namespace {
// How much of a stored text a row pins down: all of it, its beginning, or its end.
enum class Match { Whole, Start, End };
} // namespace

// Each row pairs the resource number with its StringId, so both ways of reading the table are
// checked against one text.
void WidgetsTest::StringTableHoldsTheNumberedTexts_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<messages::StringId>("name");
    QTest::addColumn<Match>("match");
    QTest::addColumn<QString>("expected");
    using messages::StringId;
    QTest::newRow("101") << 101 << StringId::InformationsMenu << Match::Whole << "Infor&mations about Kitloom...";
    QTest::newRow("109") << 109 << StringId::ImageButtonTip << Match::Whole << "Select BIN imagefile to edit.";
    QTest::newRow("122") << 122 << StringId::GameListTip << Match::Whole << "Select the game to edit.";
    QTest::newRow("138") << 138 << StringId::SuccessCaption << Match::Whole << "Operation succesfully completed!";
    QTest::newRow("173") << 173 << StringId::SwapSummary << Match::Start << "Game name : %s\nImagefile name : %s";
    QTest::newRow("176") << 176 << StringId::ComposeSummary << Match::End
                         << "Refree Texture : \t\t\t%s\n\nOK to Proceed?";
    // KITLOOM_VERSION is joined to the literal at compile time, so the tip must start with the
    // built version.
    QTest::newRow("114") << 114 << StringId::LogoTip << Match::Start << "Kitloom " KITLOOM_VERSION;
    QTest::newRow("177") << 177 << StringId::MainHelp << Match::Start << "Infos about Kitloom#";
    QTest::newRow("178") << 178 << StringId::ComposerHelp << Match::Start << "Informations about Make New Shirt#";
}

void WidgetsTest::StringTableHoldsTheNumberedTexts() {
    QFETCH(int, number);
    QFETCH(messages::StringId, name);
    QFETCH(Match, match);
    QFETCH(QString, expected);
    // widgets::LoadString decodes as UTF-8, as WindowsReadTheTableAsTheMessagesDo shows, while the
    // last check reads the numbered text as Latin-1. The two agree only on ASCII, so these rows'
    // texts must be plain ASCII.
    const QString text = widgets::LoadString(name);
    if (match == Match::Whole) QCOMPARE(text, expected);
    if (match == Match::Start) QVERIFY2(text.startsWith(expected), qPrintable(text));
    if (match == Match::End) QVERIFY2(text.endsWith(expected), qPrintable(text));
    // The name and the resources' number lead to the same text.
    QCOMPARE(QString::fromLatin1(messages::LoadString(number)), text);
}

// A number with no text, such as 103 among the used ones, or a negative number, gives an empty
// view rather than an error.
void WidgetsTest::StringTableHasNoTextForUnknownNumbers() {
    QVERIFY(messages::LoadString(103).empty());
    QVERIFY(messages::LoadString(-1).empty());
}

// One encoding for the whole table: a window shows a text as the message carrying it would.
void WidgetsTest::WindowsReadTheTableAsTheMessagesDo() {
    // A text with non-ASCII characters must come out as the characters of the expected literal;
    // the loop below checks the same decoding for every text.
    QCOMPARE(widgets::FromTableText("\xC3\x89quipe \xC3\xB1"), QStringLiteral("\u00C9quipe \u00F1"));
    // For every StringId from 0 to StringCount − 1, converting the window's QString back to UTF-8
    // gives the table's bytes exactly.
    for (std::size_t id = 0; id < messages::StringCount; ++id) {
        const std::string_view text = messages::LoadString(static_cast<messages::StringId>(id));
        QCOMPARE(widgets::LoadString(static_cast<messages::StringId>(id)).toStdString(), std::string(text));
    }
}

// Stored filters are bar-separated pairs of description and pattern, and Qt wants "description
// (patterns)" joined with ";;". The "; " between patterns becomes a space, and a description that
// already holds a pattern keeps it, giving "(*.bin) (*.bin)".
void WidgetsTest::FilterListsBecomeQtFilters_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("qt");
    QTest::newRow("image filter")
        << "All binary files|*.BIN; *.ISO|File BIN CDRWin (*.bin)|*.bin|File ISO BlindRead (*.iso)|*.brw|All files (*.*)|*.*|"
        << "All binary files (*.BIN *.ISO);;File BIN CDRWin (*.bin) (*.bin);;File ISO BlindRead (*.iso) (*.brw);;"
           "All files (*.*) (*.*)";
    QTest::newRow("tex filter") << "Tex BIN File (*.bin)|*.bin|All files (*.*)|*.*|"
                                << "Tex BIN File (*.bin) (*.bin);;All files (*.*) (*.*)";
    // A final bar is optional, a description with no pattern after it is left out, and an empty
    // list gives an empty filter.
    QTest::newRow("no closing bar") << "A|*.a" << "A (*.a)";
    QTest::newRow("description without pattern is dropped") << "A|*.a|B|" << "A (*.a)";
    QTest::newRow("empty") << "" << "";
}

void WidgetsTest::FilterListsBecomeQtFilters() {
    QFETCH(QString, stored);
    QFETCH(QString, qt);
    QCOMPARE(QString::fromStdString(widgets::ToQtFilter(stored.toStdString())), qt);
}

// Builds the main window from its resource layout and checks that sizes and positions come from
// dialog units of the dialog's font.
void WidgetsTest::LayoutUsesDialogUnitsOfTheFont() {
    QDialog dialog;
    widgets::DialogForm form;
    QVERIFY_THROWS_NO_EXCEPTION(form.Build(dialog, QStringLiteral(":/layouts/main_window.json")));
    const widgets::DialogUnits& units = form.Units();
    // The layout asks for 203 by 282 dialog units, and X and Y turn them into pixels for the
    // current font.
    QCOMPARE(dialog.size(), QSize(units.X(203), units.Y(282)));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kitloom " KITLOOM_VERSION));
    QVERIFY(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
    // The minimum size equals the maximum, so the window cannot be resized.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    using Id = layouts::MainWindowControl;
    // The Proceed button's rectangle (17, 239, 50, 14) is in dialog units, and ToPixels converts
    // it as a whole.
    QCOMPARE(form.Get<QWidget>(Id::ProceedButton)->geometry(), units.ToPixels(QRect(17, 239, 50, 14)));
    QCOMPARE(form.Get<QPushButton>(Id::ProceedButton)->text(), QStringLiteral("&Proceed"));
    QVERIFY(form.Get<widgets::HoverButton>(Id::ImageButton) != nullptr);
    QVERIFY(form.Get<QComboBox>(Id::GameList) != nullptr);
    QVERIFY(!form.Get<QComboBox>(Id::GameList)->isEditable());
    // An identifier the layout lacks throws LayoutError rather than returning null.
    QVERIFY_THROWS_EXCEPTION(widgets::LayoutError, form.Get<QWidget>(static_cast<Id>(4242)));
    // A layout resource that does not exist throws while the form is being built.
    QVERIFY_THROWS_EXCEPTION(widgets::LayoutError, form.Build(dialog, QStringLiteral(":/layouts/no_such_layout.json")));

    // Proportions follow the font: a bigger font gives a proportionally bigger window.
    const auto small = widgets::DialogUnits::ForFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    const auto large = widgets::DialogUnits::ForFont(QFont(QStringLiteral("DejaVu Sans"), 16));
    QVERIFY(large.baseX > small.baseX && large.baseY > small.baseY);
    // X(4) equals baseX and Y(8) equals baseY, so X counts quarters of the base width and Y counts
    // eighths of the base height.
    QCOMPARE(small.X(4), small.baseX);
    QCOMPARE(small.Y(8), small.baseY);
}

namespace {
// Identifiers of layouts built in code here; they have no names.
enum class InCode : int { Spinner = 1030, OwnSpinner = 1031, Other = 5 };
} // namespace

// A factory set for a kind before Build makes every control of that kind; without one, the form
// makes its own widget for it.
void WidgetsTest::LayoutOfferedFactoryReplacesAKind() {
    widgets::DialogLayout layout;
    // The size, in dialog units, of the window built here.
    layout.units = QSize(100, 50);
    layout.controls.push_back({1030, widgets::ControlKind::UpDown, {}, QRect(10, 10, 11, 10), {}, {}});
    layout.controls.push_back({1031, widgets::ControlKind::UpDown, {}, QRect(30, 10, 11, 10), {}, {}});
    {
        QDialog dialog;
        widgets::DialogForm form;
        QVERIFY_THROWS_NO_EXCEPTION(form.Build(dialog, layout));
        QVERIFY(form.Get<widgets::UpDownWidget>(InCode::Spinner) != nullptr);
    }
    QDialog dialog;
    widgets::DialogForm form;
    // The factory receives the control's layout entry and the parent, and returns the widget to
    // place; the entry's id is control.id.
    form.SetFactory(widgets::ControlKind::UpDown, [](const widgets::ControlLayout& control, QWidget* parent) {
        auto* own = new QLabel(QStringLiteral("own %1").arg(control.id), parent);
        return own;
    });
    QVERIFY_THROWS_NO_EXCEPTION(form.Build(dialog, layout));
    // The widget the factory made is found under the control's id, with the text built from that
    // id.
    QCOMPARE(form.Get<QLabel>(InCode::OwnSpinner)->text(), QStringLiteral("own 1031"));
}

namespace {

// The message of the LayoutError that `run` throws; empty when it throws none.
template <class Run> QString LayoutErrorOf(Run run) {
    // Any other exception passes through to the caller.
    try {
        run();
    } catch (const widgets::LayoutError& error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

} // namespace

void WidgetsTest::BrokenLayoutFailsAsTheWindowIsBuilt_data() {
    QTest::addColumn<QByteArray>("json"); // written to the layout file; null: no file at all
    QTest::addColumn<QString>("reason");
    // A valid control, reused in the rows that need one ahead of the broken entry or twice over.
    const QByteArray button = R"({"id": 1, "kind": "button", "rect": [1, 2, 50, 14]})";
    QTest::newRow("missing file") << QByteArray() << "cannot be read";
    QTest::newRow("not JSON") << QByteArray(R"({"title": "x", "size": [10,)") << "is not JSON";
    QTest::newRow("not an object") << QByteArray("[1, 2]") << "is not a JSON object";
    QTest::newRow("no size") << QByteArray(R"({"controls": []})") << R"("size" is not [width, height])";
    QTest::newRow("size of text") << QByteArray(R"({"size": ["wide", 10], "controls": []})")
                                  << R"("size" is not [width, height])";
    QTest::newRow("no controls") << QByteArray(R"({"size": [10, 10]})") << R"("controls" is not a list)";
    // The broken control is second in the list, so the message calls it control 1: controls are
    // counted from 0 in tab order.
    QTest::newRow("unknown kind") << QByteArray(R"({"size": [10, 10], "controls": [)" + button +
                                                R"(, {"kind": "slider", "rect": [0, 0, 1, 1]}]})")
                                  << R"(control 1 in tab order has the unknown kind "slider")";
    QTest::newRow("rect of three")
        << QByteArray(R"({"size": [10, 10], "controls": [{"kind": "label", "rect": [0, 0, 1]}]})")
        << R"(control 0 in tab order: "rect" is not [x, y, width, height])";
    QTest::newRow("id as text")
        << QByteArray(R"({"size": [10, 10], "controls": [{"id": "7", "kind": "label", "rect": [0, 0, 1, 1]}]})")
        << R"(control 0 in tab order: "id" is not a number)";
    // The same button twice, so identifier 1 is reported as a duplicate.
    QTest::newRow("identifier twice") << QByteArray(R"({"size": [10, 10], "controls": [)" + button + ", " + button + "]}")
                                      << "two controls have the identifier 1";
}

// Each row writes its JSON into a new temporary folder and builds from that file's path.
void WidgetsTest::BrokenLayoutFailsAsTheWindowIsBuilt() {
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("broken.json"));
    if (!json.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
    QDialog dialog;
    widgets::DialogForm form;
    const QString message = LayoutErrorOf([&] { form.Build(dialog, path); });
    // Every message starts with the layout's path in quotes, followed by the reason.
    QVERIFY2(message.startsWith(QStringLiteral("Layout \"%1\": ").arg(path)), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    // Nothing of the broken layout reaches the dialog.
    QVERIFY(dialog.children().isEmpty());
    QVERIFY(dialog.windowTitle().isEmpty());
}

// Get on a built form throws LayoutError when the id is unknown, or when the widget is neither of
// the type asked for nor derived from it.
void WidgetsTest::ControlTheLayoutLacksOrMakesOtherwiseFails() {
    QDialog dialog;
    widgets::DialogForm form;
    form.Build(dialog, QStringLiteral(":/layouts/main_window.json"));
    using Id = layouts::MainWindowControl;
    const QString layout = QStringLiteral("Layout \":/layouts/main_window.json\": ");
    // An identifier of another layout, say.
    QCOMPARE(LayoutErrorOf([&] { form.Get<QWidget>(static_cast<Id>(4242)); }), layout + QStringLiteral("no control 4242"));
    // A type mismatch names the control, its number, and both class names.
    QCOMPARE(LayoutErrorOf([&] { form.Get<QComboBox>(Id::ProceedButton); }),
             layout + QStringLiteral("control ProceedButton (1010) is a QPushButton, not a QComboBox"));
    // A base type of the widget made is fine.
    QVERIFY(LayoutErrorOf([&] { form.Get<QAbstractButton>(Id::ImageButton); }).isEmpty());

    // A layout built in code says so.
    widgets::DialogLayout inCode;
    // A layout built in code has no path and no control names, so the message says "Layout built
    // in code", gives the bare number, and names the class in full.
    inCode.units = QSize(10, 10);
    inCode.controls.push_back({5, widgets::ControlKind::UpDown, {}, QRect(0, 0, 5, 5), {}, {}});
    QDialog other;
    widgets::DialogForm otherForm;
    otherForm.SetFactory(widgets::ControlKind::UpDown,
                         [](const widgets::ControlLayout&, QWidget* parent) { return new QLabel(parent); });
    // The factory makes a QLabel for an UpDown control, so asking for an UpDownWidget afterwards
    // must fail.
    otherForm.Build(other, inCode);
    QCOMPARE(LayoutErrorOf([&] { otherForm.Get<widgets::UpDownWidget>(InCode::Other); }),
             QStringLiteral("Layout built in code: control 5 is a QLabel, not a kitloom::widgets::UpDownWidget"));
}

namespace {

// A 16 by 16 pixmap of one colour, so any pixel in the icon's area shows whether the icon was
// drawn there.
QPixmap SolidIcon(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return pixmap;
}

// Colours compared as plain RGB values, whatever colour model each side carries.
QRgb At(const QImage& image, int x, int y) {
    // pixel() gives ARGB, and the mask keeps only red, green and blue, so differences in alpha do
    // not fail comparisons.
    return image.pixel(x, y) & 0xFFFFFFu;
}
// QColor::rgb() carries alpha too, and the same mask removes it.
QRgb Rgb(const QColor& colour) {
    return colour.rgb() & 0xFFFFFFu;
}

// Filled black before rendering, so a pixel the widget does not paint shows up as black rather
// than as whatever the new image held.
QImage Render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

// Shown in an active window, as hovering needs.
struct ButtonInWindow {
    // 100 by 60 pixels, room for every button the tests place at (10, 10).
    QWidget window;
    // The button has the window as its parent, which deletes it. It is declared after the window,
    // so the window already exists when this initialiser runs.
    widgets::HoverButton* button = new widgets::HoverButton(&window);
    ButtonInWindow(int width, int height) {
        window.resize(100, 60);
        button->setGeometry(10, 10, width, height);
        button->SetIcon(SolidIcon(Qt::red));
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The window's first focus goes to the button, which would show its focus frame.
        window.setFocus();
    }
    // Local (5, 5) is inside the button, and (15, 15) is the same point in the window, since the
    // button sits at (10, 10).
    void Enter() {
        QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QApplication::sendEvent(button, &enter);
    }
};

} // namespace

// A 23 by 20 button: the icon covers x 3 to 18 and y 2 to 17, so (3, 2) and (18, 17) are its
// corners, while (2, 2) and (19, 18) lie just outside it.
void WidgetsTest::HoverButtonDrawsEachState() {
    ButtonInWindow fixture(23, 20);
    widgets::HoverButton& button = *fixture.button;
    const QColor face = button.palette().color(QPalette::Button);
    const QColor light = button.palette().color(QPalette::Light);
    const QColor dark = button.palette().color(QPalette::Dark);
    // The frame checks need the two colours to differ, or raised and sunken frames could not be
    // told apart.
    QVERIFY(light != dark);

    // Resting: no frame; icon centred: (23 - 16) / 2 = 3, (20 - 16) / 2 = 2.
    QImage image = Render(button);
    QCOMPARE(At(image, 0, 0), Rgb(face));
    QCOMPARE(At(image, 22, 19), Rgb(face));
    QCOMPARE(At(image, 3, 2), Rgb(QColor(Qt::red)));
    QCOMPARE(At(image, 2, 2), Rgb(face));
    QCOMPARE(At(image, 18, 17), Rgb(QColor(Qt::red)));
    QCOMPARE(At(image, 19, 18), Rgb(face));

    // Hovered: raised frame, light top and left, dark bottom and right.
    fixture.Enter();
    QVERIFY(button.IsHovering());
    image = Render(button);
    // The left and top edges are light, while x 22, the right edge, and y 19, the bottom edge, are
    // dark.
    QCOMPARE(At(image, 0, 0), Rgb(light));
    QCOMPARE(At(image, 0, 10), Rgb(light));
    QCOMPARE(At(image, 10, 0), Rgb(light));
    QCOMPARE(At(image, 22, 10), Rgb(dark));
    QCOMPARE(At(image, 10, 19), Rgb(dark));
    QCOMPARE(At(image, 3, 2), Rgb(QColor(Qt::red)));

    // Pressed: sunken frame and the icon one pixel right and down.
    button.setDown(true);
    image = Render(button);
    QCOMPARE(At(image, 0, 0), Rgb(dark));
    QCOMPARE(At(image, 22, 10), Rgb(light));
    QCOMPARE(At(image, 10, 19), Rgb(light));
    // (3, 2), the icon's corner at rest, now shows the face colour, and red starts at (4, 3).
    QCOMPARE(At(image, 3, 2), Rgb(face));
    QCOMPARE(At(image, 4, 3), Rgb(QColor(Qt::red)));
    // Released again, so the states after this one start unpressed.
    button.setDown(false);

    // Leaving removes the frame.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QVERIFY(!button.IsHovering());
    QCOMPARE(At(Render(button), 0, 0), Rgb(face));

    // Losing the focus while hovered draws it resting.
    fixture.Enter();
    QVERIFY(button.IsHovering());
    QFocusEvent focusOut(QEvent::FocusOut);
    // Focus leaving while the button is hovered also ends the hover, with no Leave event sent.
    QApplication::sendEvent(&button, &focusOut);
    QVERIFY(!button.IsHovering());

    // Disabled: the icon gets the disabled look, and no focus rectangle ever shows.
    button.setEnabled(false);
    image = Render(button);
    // The disabled icon is drawn differently, so its centre is no longer pure red. (1, 1) showing
    // the face colour means no focus rectangle was drawn.
    QVERIFY(At(image, 8, 8) != Rgb(Qt::red));
    QCOMPARE(At(image, 0, 0), Rgb(face));
    QCOMPARE(At(image, 1, 1), Rgb(face));
}

// The icon's top-left is half the spare room, rounded toward zero: (23 − 16) / 2 = 3, (21 − 16) /
// 2 = 2 and (24 − 16) / 2 = 4. For a width of 11, (11 − 16) / 2 = −2.5 gives −2, and a height of
// 16 gives 0.
void WidgetsTest::HoverButtonIconPlacement_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("23 wide: 3 in") << 23 << 21 << QPoint(3, 2);
    QTest::newRow("even room") << 24 << 20 << QPoint(4, 2);
    QTest::newRow("narrower than the icon: 2 out") << 11 << 16 << QPoint(-2, 0);
}

// Checks one row inside the icon pixel by pixel: red on exactly the 16 columns from topLeft.x(),
// the face colour elsewhere. Then, when there is a row above the icon, it must show the face
// colour.
void WidgetsTest::HoverButtonIconPlacement() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QPoint, topLeft);
    widgets::HoverButton button;
    button.resize(width, height);
    button.SetIcon(SolidIcon(Qt::red));
    const QImage image = Render(button);
    const QColor face = button.palette().color(QPalette::Button);
    for (int x = 0; x < width; ++x) {
        const bool inIcon = x >= topLeft.x() && x < topLeft.x() + 16;
        QCOMPARE(At(image, x, topLeft.y() + 1), inIcon ? Rgb(Qt::red) : Rgb(face));
    }
    // std::max keeps x inside the image when the icon starts left of the button.
    if (topLeft.y() > 0) QCOMPARE(At(image, std::max(0, topLeft.x()), topLeft.y() - 1), Rgb(face));
}

void WidgetsTest::HoverButtonTakesItsIconByNumber() {
    // The icon's own file gives its size on every screen; its "@2x" picture does not.
    widgets::HoverButton button;
    button.SetIcon(151, 0);
    // Six pixels are added to the icon's 16 in each direction; with no icon, the hint is those six
    // alone.
    QCOMPARE(button.sizeHint(), QSize(16 + 6, 16 + 6));
    // An icon that cannot be loaded leaves the button without one.
    button.SetIcon(999, 0);
    QCOMPARE(button.sizeHint(), QSize(6, 6));
}

void WidgetsTest::HoverButtonIgnoresDragsAndCountsDoubleClicksTwice() {
    ButtonInWindow fixture(23, 20);
    widgets::HoverButton& button = *fixture.button;
    // A drag that started elsewhere reaches the button with the left button held.
    QMouseEvent drag(QEvent::MouseMove, QPointF(5, 5), QPointF(15, 15), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &drag);
    // A move with the left button already held is a drag that started elsewhere, and it does not
    // start the hover.
    QVERIFY(!button.IsHovering());
    // With no button held the same move shows the hover look.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(15, 15), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &move);
    QVERIFY(button.IsHovering());

    // What the system sends for a double-click: press, release, double-click, release.
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseDClick(&button, Qt::LeftButton);
    QTest::mouseRelease(&button, Qt::LeftButton);
    // One click for the first press and release, and one for the double-click that follows: two in
    // all.
    QCOMPARE(clicks.count(), 2);
}

namespace {

// Pixels of the one-pixel ring just inside a control's edge that differ from `face`.
int InkOnInnerRing(const QImage& image, const QColor& face) {
    int ink = 0;
    // The ring is row 1 and row height − 2 for x from 1 to width − 2, plus columns 1 and width − 2
    // for the rows between, so no corner is counted twice. On a 30 by 24 button that is 28 + 28 +
    // 20 + 20 = 96 pixels.
    const int right = image.width() - 2, bottom = image.height() - 2;
    for (int x = 1; x <= right; ++x) ink += (At(image, x, 1) != Rgb(face)) + (At(image, x, bottom) != Rgb(face));
    for (int y = 2; y < bottom; ++y) ink += (At(image, 1, y) != Rgb(face)) + (At(image, right, y) != Rgb(face));
    return ink;
}

enum class FocusBy { Tab, Backtab, Shortcut, MouseClick, TabThenMouseClick, MouseClickThenOtherWindow };

} // namespace

// Only focus from the keyboard draws the frame. A click keeps a frame that is already there, and a
// window that becomes active again after a click draws none.
void WidgetsTest::HoverButtonFramesKeyboardFocusOnly_data() {
    QTest::addColumn<FocusBy>("by");
    QTest::addColumn<bool>("framed");
    QTest::newRow("Tab") << FocusBy::Tab << true;
    QTest::newRow("Shift+Tab") << FocusBy::Backtab << true;
    QTest::newRow("mnemonic") << FocusBy::Shortcut << true;
    QTest::newRow("mouse click") << FocusBy::MouseClick << false;
    // The click finds the focus there already; the frame stays, as on push buttons.
    QTest::newRow("Tab, then a click") << FocusBy::TabThenMouseClick << true;
    QTest::newRow("a click, then back from another window") << FocusBy::MouseClickThenOtherWindow << false;
}

void WidgetsTest::HoverButtonFramesKeyboardFocusOnly() {
    QFETCH(FocusBy, by);
    QFETCH(bool, framed);
    // Wide enough that the icon keeps clear of the ring.
    ButtonInWindow fixture(30, 24);
    widgets::HoverButton& button = *fixture.button;
    const QColor face = button.palette().color(QPalette::Button);
    QVERIFY(!button.hasFocus());
    // Before any focus the ring holds no ink, so ink found later comes only from the frame.
    QCOMPARE(InkOnInnerRing(Render(button), face), 0);
    // Sends focus events by hand with a chosen reason, as the platform does when another window
    // takes the focus and gives it back.
    const auto sendFocus = [&button](QEvent::Type type, Qt::FocusReason reason) {
        QFocusEvent event(type, reason);
        QApplication::sendEvent(&button, &event);
    };
    switch (by) {
    case FocusBy::Tab: button.setFocus(Qt::TabFocusReason); break;
    case FocusBy::Backtab: button.setFocus(Qt::BacktabFocusReason); break;
    case FocusBy::Shortcut: button.setFocus(Qt::ShortcutFocusReason); break;
    // Tab focus first, then falls through into the click.
    case FocusBy::TabThenMouseClick: button.setFocus(Qt::TabFocusReason); [[fallthrough]];
    case FocusBy::MouseClick: QTest::mouseClick(&button, Qt::LeftButton); break;
    case FocusBy::MouseClickThenOtherWindow:
        QTest::mouseClick(&button, Qt::LeftButton);
        sendFocus(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        sendFocus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        break;
    }
    QVERIFY(button.hasFocus());
    const int ink = InkOnInnerRing(Render(button), face);
    // A frame puts well over 10 of the ring's 96 pixels off the face colour; no frame leaves all
    // of them on it.
    QVERIFY2(framed ? ink > 10 : ink == 0, qPrintable(QString::number(ink)));
    // Leaving takes the frame away.
    fixture.window.setFocus();
    QCOMPARE(InkOnInnerRing(Render(button), face), 0);
}

// A second AddTip for the label replaces the first, so two controls give a count of 2. A deleted
// control's tip is dropped.
void WidgetsTest::TipControlKeepsOneRegistrationPerControl() {
    QWidget window;
    auto* label = new QLabel(QStringLiteral("path"), &window);
    auto* button = new QPushButton(&window);
    widgets::TipControl tips;
    tips.AddTip(label, QStringLiteral("/first/path.bin"));
    // With a StringId, the tip text is read from the string table.
    tips.AddTip(button, messages::StringId::ImageButtonTip);
    tips.AddTip(label, QStringLiteral("/second/path.bin"));
    QCOMPARE(tips.Count(), 2);
    QCOMPARE(tips.TipFor(label), QStringLiteral("/second/path.bin"));
    QCOMPARE(tips.TipFor(button), QStringLiteral("Select BIN imagefile to edit."));
    delete button;
    // Deleting the button removes its registration without any call to the tip control.
    QCOMPARE(tips.Count(), 1);
}

void WidgetsTest::TipControlShowsNoTipOnDisabledControls() {
    QWidget window;
    window.resize(200, 100);
    auto* label = new QLabel(QStringLiteral("path"), &window);
    label->setGeometry(10, 10, 100, 20);
    widgets::TipControl tips;
    tips.AddTip(label, QStringLiteral("the tip"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A disabled label receives the tooltip request but shows nothing.
    label->setEnabled(false);
    QHelpEvent disabledAsk(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(label, &disabledAsk);
    QVERIFY(!QToolTip::isVisible());

    label->setEnabled(true);
    QHelpEvent ask(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(label, &ask);
    // QTRY_VERIFY waits, since the tooltip may appear only once events have been processed.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("the tip"));
    // Hidden so that it cannot show in later tests.
    QToolTip::hideText();
}

// An 18 by 16 spinner: a click in the upper half, at y 2, requests −1, and a click in the lower
// half, at y 14, requests +1.
void WidgetsTest::UpDownReportsUpAsMinusOne() {
    widgets::UpDownWidget spinner;
    spinner.resize(18, 16);
    QSignalSpy steps(&spinner, &widgets::UpDownWidget::StepRequested);
    QTest::mouseClick(&spinner, Qt::LeftButton, {}, QPoint(9, 2));
    QTest::mouseClick(&spinner, Qt::LeftButton, {}, QPoint(9, 14));
    QCOMPARE(steps.count(), 2);
    QCOMPARE(steps.at(0).at(0).toInt(), -1);
    QCOMPARE(steps.at(1).at(0).toInt(), 1);
    spinner.setEnabled(false);
    // A disabled spinner emits nothing, even when asked from code.
    spinner.RequestStep(1);
    QCOMPARE(steps.count(), 2);
}

void WidgetsTest::UpDownStepsFromTheKeyboardAndRepeats() {
    QWidget window;
    auto* spinner = new widgets::UpDownWidget(&window);
    spinner->setGeometry(10, 10, 18, 16);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.setFocus(); // the window's first focus went to the spinner
    QSignalSpy steps(spinner, &widgets::UpDownWidget::StepRequested);
    const QColor face = spinner->palette().color(QPalette::Button);
    const auto ringInk = [&] { return InkOnInnerRing(Render(*spinner), face); };
    const int unfocusedInk = ringInk(); // the arrows' bevels
    QVERIFY(spinner->focusPolicy() & Qt::TabFocus);
    spinner->setFocus(Qt::TabFocusReason);
    // The arrows' bevels already ink the ring, so focus shows as more ink than before rather than
    // as any ink.
    QVERIFY(ringInk() > unfocusedInk);

    // Arrow keys step, and so does each repeat of a held key.
    QTest::keyClick(spinner, Qt::Key_Down);
    QTest::keyClick(spinner, Qt::Key_Up);
    // The last argument marks the event as an auto-repeat of a held key, and each repeat steps
    // too.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(spinner, &repeat);
    QApplication::sendEvent(spinner, &repeat);
    QList<int> got;
    for (const auto& step : steps) got << step.at(0).toInt();
    // Down gives +1 and Up gives −1, matching clicks on the lower and upper halves.
    QCOMPARE(got, (QList<int>{1, -1, 1, 1}));

    // A held mouse button repeats after a pause, and stops when it is let go.
    steps.clear();
    QTest::mousePress(spinner, Qt::LeftButton, {}, QPoint(9, 14));
    // The press steps at once, before any repeat.
    QCOMPARE(steps.count(), 1);
    const int threshold = spinner->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold);
    const int rate = spinner->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate);
    // The first repeat comes after the threshold, then one per rate. Waiting up to the threshold
    // plus ten rates leaves time for the press and two repeats.
    QTRY_VERIFY_WITH_TIMEOUT(steps.count() >= 3, threshold + 10 * rate);
    QTest::mouseRelease(spinner, Qt::LeftButton, {}, QPoint(9, 14));
    const qsizetype held = steps.count();
    // Waiting a threshold and three rates after the release would catch any repeat that had not
    // stopped.
    QTest::qWait(threshold + 3 * rate);
    QCOMPARE(steps.count(), held);
    // Every step came from the lower half, so each one is +1.
    for (const auto& step : steps) QCOMPARE(step.at(0).toInt(), 1);
}

// The line counts match HelpTextsHaveTheirLines: the dialog shows one item per split line.
void WidgetsTest::InfoDialogListsTheHelpText_data() {
    QTest::addColumn<messages::StringId>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("first");
    QTest::newRow("main window") << messages::StringId::MainHelp << 30 << "Infos about Kitloom";
    QTest::newRow("composer") << messages::StringId::ComposerHelp << 41 << "Informations about Make New Shirt";
}

void WidgetsTest::InfoDialogListsTheHelpText() {
    QFETCH(messages::StringId, text);
    QFETCH(int, lines);
    QFETCH(QString, first);
    widgets::InfoDialog help(text);
    // The title is the same whichever text is shown.
    QCOMPARE(help.windowTitle(), QStringLiteral("Informations about Kitloom"));
    QCOMPARE(help.Lines()->count(), lines);
    QCOMPARE(help.Lines()->item(0)->text(), first);
    QCOMPARE(help.Lines()->selectionMode(), QAbstractItemView::NoSelection);
    QStringList labels;
    for (const QLabel* label : help.findChildren<QLabel*>()) labels << label->text();
    // One of the dialog's labels shows the program name with the built version.
    QVERIFY2(labels.contains(QStringLiteral("Kitloom " KITLOOM_VERSION)), qPrintable(labels.join(QLatin1Char('|'))));
}

void WidgetsTest::InfoDialogClosesWithOk() {
    // OK closes it, as the platform's default handling does.
    widgets::InfoDialog mainHelp(messages::StringId::MainHelp);
    mainHelp.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainHelp));
    // OK holds the focus as soon as the dialog shows.
    QVERIFY(mainHelp.Control(layouts::InfoDialogControl::OkButton)->hasFocus());
    QVERIFY(testing::SavePicture(mainHelp, QStringLiteral("info_dialog")));
    QTest::mouseClick(mainHelp.Control(layouts::InfoDialogControl::OkButton), Qt::LeftButton);
    QCOMPARE(mainHelp.result(), int(QDialog::Accepted));

    // Enter in the list goes to the default button, OK.
    widgets::InfoDialog again(messages::StringId::MainHelp);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    // The dialog must be the active window for the key press to reach its list.
    QApplication::setActiveWindow(&again);
    QVERIFY(QTest::qWaitForWindowActive(&again));
    again.Lines()->setFocus(Qt::TabFocusReason);
    // Return in the list goes to the default button, so the dialog closes as accepted.
    QTest::keyClick(again.Lines(), Qt::Key_Return);
    QVERIFY(!again.isVisible());
    QCOMPARE(again.result(), int(QDialog::Accepted));
}

void WidgetsTest::InfoDialogShowsEveryLineWhole_data() {
    QTest::addColumn<messages::StringId>("text");
    QTest::newRow("main window") << messages::StringId::MainHelp;
    QTest::newRow("composer") << messages::StringId::ComposerHelp;
}

void WidgetsTest::InfoDialogShowsEveryLineWhole() {
    QFETCH(messages::StringId, text);
    widgets::InfoDialog help(text);
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QListWidget* list = help.Lines();
    // The list keeps the layout's place and size.
    const auto units = widgets::DialogUnits::ForFont(help.font());
    // The list's rectangle is the layout's (19, 65, 151, 73) in dialog units of the dialog's own
    // font.
    QCOMPARE(list->geometry(), units.ToPixels(QRect(19, 65, 151, 73)));
    // No line is cut short: the list scrolls sideways as far as the widest line needs
    // (the rule of 62 hyphens), margins included, and each line has room for its text.
    const int reach = list->horizontalScrollBar()->maximum() + list->viewport()->width();
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        QVERIFY2(list->visualItemRect(item).width() <= reach, qPrintable(item->text()));
        // Strictly wider than the text's own advance, so the margins fit as well.
        QVERIFY2(list->visualItemRect(item).width() > list->fontMetrics().horizontalAdvance(item->text()),
                 qPrintable(item->text()));
    }
    // Scrolled fully right, so the saved picture shows the end of the widest line.
    list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    if (text == messages::StringId::MainHelp) QVERIFY(testing::SavePicture(help, QStringLiteral("info_dialog_scrolled")));
}

void WidgetsTest::InfoDialogRefillsRatherThanAppends() {
    widgets::InfoDialog info(messages::StringId::MainHelp);
    // "#one##two#" gives two lines, and showing it again still gives two, not four.
    info.ShowText(QStringLiteral("#one##two#"));
    info.ShowText(QStringLiteral("#one##two#"));
    QCOMPARE(info.Lines()->count(), 2);
    // An empty text clears the list.
    info.ShowText(QString());
    QCOMPARE(info.Lines()->count(), 0);
}

// The icon is stored as an int so it can be a column; the test maps it to a QMessageBox icon
// through an array.
void WidgetsTest::QtPromptsShowCaptionIconAndButtons_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("yesNo");
    QTest::addColumn<bool>("pressYes");
    // An empty caption means the box shows the application title instead.
    QTest::newRow("application title, error, OK") << QString() << int(messages::Icon::Error) << false << false;
    QTest::newRow("own caption, information, Yes") << "Warning, error!" << int(messages::Icon::Information) << true << true;
    QTest::newRow("no icon, No") << QString() << int(messages::Icon::None) << true << false;
}

void WidgetsTest::QtPromptsShowCaptionIconAndButtons() {
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(bool, yesNo);
    QFETCH(bool, pressYes);
    QString title, text;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Runs once the box's modal loop is going. It records what the box shows, then presses the
    // row's button, which ends Show.
    QTimer::singleShot(0, this, [&] {
        // No modal message box is found, so nothing is recorded and the comparisons below fail.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        title = box->windowTitle();
        text = box->text();
        shownIcon = box->icon();
        buttons = box->standardButtons();
        box->button(yesNo ? (pressYes ? QMessageBox::Yes : QMessageBox::No) : QMessageBox::Ok)->click();
    });
    widgets::QtPrompts prompts;
    const messages::Answer answer =
        prompts.Show("Line one\nline two", caption.toStdString(), static_cast<messages::Icon>(icon),
                     yesNo ? messages::Buttons::YesNo : messages::Buttons::Ok);
    QCOMPARE(title, caption.isEmpty() ? QString::fromStdString(platform::ApplicationTitle()) : caption);
    QCOMPARE(text, QStringLiteral("Line one\nline two"));
    // Indexed by the icon's value, so None, Error and Information must be 0, 1 and 2.
    const QMessageBox::Icon expectedIcon[] = {QMessageBox::NoIcon, QMessageBox::Critical, QMessageBox::Information};
    QCOMPARE(shownIcon, expectedIcon[icon]);
    QCOMPARE(buttons, yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::StandardButtons(QMessageBox::Ok));
    // The pressed button comes back as the Answer.
    QCOMPARE(answer, yesNo ? (pressYes ? messages::Answer::Yes : messages::Answer::No) : messages::Answer::Ok);
}

namespace {

// What is wrong with how `box` shows `text`, line by line; empty when nothing is. Every
// line has its own labels (the part after a line's tabs one of its own), none wraps,
// each is wide enough for its text and inside the box, the box fits the screen, and the
// parts after the tabs all start at one x.
QString LayoutProblem(const QMessageBox& box, const QString& text) {
    QList<const QLabel*> unused;
    for (const QLabel* label : box.findChildren<const QLabel*>())
        if (label->isVisible() && !label->text().isEmpty()) unused << label;
    // A label is removed once it is matched, so two lines with the same text need two labels.
    const auto take = [&unused](const QString& wanted) -> const QLabel* {
        for (const QLabel* label : unused)
            if (label->text() == wanted) {
                unused.removeOne(label);
                return label;
            }
        return nullptr;
    };
    // The box must fit the screen's available width, whatever its lines hold.
    if (box.frameGeometry().width() > box.screen()->availableGeometry().width())
        return QStringLiteral("the box is wider than the screen");
    QList<int> columns;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Blank lines need no label.
        if (line.trimmed().isEmpty()) continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        QStringList parts{line.left(tab)};
        // Only the first run of tabs splits a line; any later tabs stay inside the second part.
        if (tab >= 0) parts << line.mid(tab).remove(QRegularExpression(QStringLiteral("^\t+")));
        for (const QString& part : parts) {
            const QLabel* label = take(part);
            if (label == nullptr) return QStringLiteral("no label of its own shows \"%1\"").arg(part);
            if (label->wordWrap()) return QStringLiteral("\"%1\" wraps").arg(part);
            if (label->fontMetrics().horizontalAdvance(part) > label->contentsRect().width())
                return QStringLiteral("\"%1\" is wider than its label").arg(part);
            if (label->mapTo(&box, QPoint(label->width(), 0)).x() > box.width())
                return QStringLiteral("\"%1\" ends outside the box").arg(part);
            // Compared by address, so only a line's second part adds a column position.
            if (&part != &parts.front()) columns << label->mapTo(&box, QPoint(0, 0)).x();
        }
    }
    // Every second part must start at the same x as the first one.
    if (!columns.isEmpty() && columns.count(columns.front()) != columns.size())
        return QStringLiteral("the tabbed columns start at several x positions");
    return {};
}

} // namespace

// Each row fills one of the string table's summaries with long paths and names the picture saved
// of it.
void WidgetsTest::QtPromptsKeepLinesAndColumns_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("text");
    const std::string home = "/home/giulia.rossi/Documenti/PlayStation/Winning Eleven 2000 J-League/";
    const std::string image = home + "Immagini disco/WE2000_JLEAGUE_MASTER_DISC_COPY.BIN";
    const std::string shirts = home + "Maglie personalizzate/";
    QTest::newRow("swap summary") << "message_swap_summary"
                                  << QString::fromStdString(messages::FormatString(
                                         messages::StringId::SwapSummary,
                                         {"Winning Eleven 2000 J-League", image, "Custom",
                                          shirts + "Jubilo Iwata 2000 (casa).BIN", "Gamba Osaka", "TEX_11.BIN"}));
    const std::string a = shirts + "Kashima Antlers.BIN", b = shirts + "Yokohama F. Marinos (trasferta).BIN";
    const std::string c = shirts + "TEX_08.BIN";
    QTest::newRow("composer summary") << "message_compose_summary"
                                      << QString::fromStdString(messages::FormatString(
                                             messages::StringId::ComposeSummary,
                                             {shirts + "Nuova maglia.BIN", a, "P1", b, "P1", a, "P2", c, "P2", b, "G1",
                                              c, "G2", a, "S1", b, "S2", c, a, "MF", b}));
}

void WidgetsTest::QtPromptsKeepLinesAndColumns() {
    QFETCH(QString, picture);
    QFETCH(QString, text);
    // The rows need a screen at least 1280 pixels wide for their lines to show unwrapped.
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().width() >= 1280);
    // Remains the failure unless the timer finds the box.
    QString problem = QStringLiteral("no message box showed");
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        problem = LayoutProblem(*box, text);
        testing::SavePicture(*box, picture);
        // Yes ends the box; the answer itself is not checked here.
        box->button(QMessageBox::Yes)->click();
    });
    widgets::QtPrompts prompts;
    prompts.Show(text.toStdString(), {}, messages::Icon::Information, messages::Buttons::YesNo);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void WidgetsTest::QtPromptsWrapOnlyLinesWiderThanTheScreen() {
    QString deep;
    // Thirty folders of about ten characters each give a path line wider than the screen.
    for (int i = 0; i < 30; ++i) deep += QStringLiteral("/folder_%1").arg(i);
    const QString text =
        QStringLiteral("Error opening imagefile!\nFile not found!\n") + deep + QStringLiteral("/IMAGE.BIN");
    QString problem = QStringLiteral("no message box showed");
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        problem.clear();
        // The long line must wrap, so the box stays within the screen.
        if (box->frameGeometry().width() > box->screen()->availableGeometry().width())
            problem = QStringLiteral("the box is wider than the screen");
        // Every label keeps the height its wrapped text needs.
        for (const QLabel* label : box->findChildren<const QLabel*>())
            if (label->isVisible() && label->wordWrap() && label->height() < label->heightForWidth(label->width()))
                problem = QStringLiteral("\"%1\" is cut").arg(label->text());
        testing::SavePicture(*box, QStringLiteral("message_wider_than_the_screen"));
        box->button(QMessageBox::Ok)->click();
    });
    // Shown as a message with the error icon, closed by OK.
    widgets::QtPrompts().Message(text.toStdString(), messages::Icon::Error);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// A refused repair: one sentence with a long path in it. The box stays at a readable width
// instead of stretching across the screen, and no line of it is cut.
void WidgetsTest::QtPromptsWrapSentencesToAReadableWidth() {
    const std::string image =
        "/home/giulia.rossi/Documenti/PlayStation/Winning Eleven 2000 J-League/Immagini disco/WE2000_JLEAGUE_MASTER.BIN";
    // Filled with the path and two counts, the text is a single sentence.
    const QString text = QString::fromStdString(
        messages::FormatString(messages::StringId::RepairTooMany, {image, "195,869 sectors", "28532 sectors"}));
    QString problem = QStringLiteral("no message box showed");
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        problem.clear();
        const int readable = 80 * box->fontMetrics().averageCharWidth() + 200;  // the text, the icon and the margins
        if (box->width() > readable)
            problem = QStringLiteral("the box is %1 pixels wide, more than %2").arg(box->width()).arg(readable);
        int wrapping = 0;
        for (const QLabel* label : box->findChildren<const QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty()) continue;
            // Counts the labels that wrap; only the sentence's label should.
            if (label->wordWrap()) ++wrapping;
            if (label->wordWrap() && label->height() < label->heightForWidth(label->width()))
                problem = QStringLiteral("\"%1\" is cut").arg(label->text());
        }
        // No wrapping label means the sentence was laid out on one line; more than one means the
        // text was split up.
        if (wrapping != 1) problem = QStringLiteral("%1 labels wrap, not the one sentence").arg(wrapping);
        testing::SavePicture(*box, QStringLiteral("message_repair_refused"));
        box->button(QMessageBox::Ok)->click();
    });
    widgets::QtPrompts().Message(text.toStdString(), messages::Icon::Error);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Verify's counts in a window: each run of tabs starts the next column, the columns start at
// one x on every row, and the counts line up on the right.
void WidgetsTest::QtPromptsLayTabbedRowsOutAsATable() {
    // The first and last lines have no tab. The three middle rows each have a count and a kind,
    // and the last of them has a third part.
    const QString text = QStringLiteral(
        "/games/we2000.bin: 195869 sectors of 2352 bytes (440.3 MiB)\n"
        "149\tsound, codes match\n"
        "195719\tempty (all zero), sound\n"
        "1\tForm 1 EDC wrong\t(of these, also Form 1 ECC (P/Q parity) wrong: 1)\n"
        "1 sector is not sound.");
    QString problem = QStringLiteral("no message box showed");
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        problem.clear();
        // Looks a label up by its exact visible text.
        const auto find = [box](const QString& wanted) -> const QLabel* {
            for (const QLabel* label : box->findChildren<const QLabel*>())
                if (label->isVisible() && label->text() == wanted) return label;
            return nullptr;
        };
        const auto left = [box](const QLabel* label) { return label->mapTo(box, QPoint(0, 0)).x(); };
        // A right-aligned label's text ends at its contents' right edge; otherwise it ends its
        // drawn width from the label's left.
        const auto right = [box](const QLabel* label) {
            const QRect drawn = label->fontMetrics().boundingRect(label->text());
            const QPoint at = label->mapTo(box, QPoint(0, 0));
            return (label->alignment() & Qt::AlignRight) ? at.x() + label->contentsRect().right()
                                                         : at.x() + drawn.width();
        };
        // The kinds are each row's second part; the third row's third part is checked on its own
        // below.
        const QStringList counts{"149", "195719", "1"}, kinds{"sound, codes match", "empty (all zero), sound", "Form 1 EDC wrong"};
        QList<int> countEnds, kindStarts;
        // Stops at the first row that has no labels of its own.
        for (int i = 0; i < counts.size() && problem.isEmpty(); ++i) {
            const QLabel* count = find(counts[i]);
            const QLabel* kind = find(kinds[i]);
            if (count == nullptr || kind == nullptr) {
                problem = QStringLiteral("row %1 has no cells of its own").arg(i);
                break;
            }
            countEnds << right(count);
            kindStarts << left(kind);
        }
        if (problem.isEmpty() && countEnds.count(countEnds.front()) != countEnds.size())
            problem = QStringLiteral("the counts do not end at one x");
        if (problem.isEmpty() && kindStarts.count(kindStarts.front()) != kindStarts.size())
            problem = QStringLiteral("the kinds do not start at one x");
        const QLabel* also = find(QStringLiteral("(of these, also Form 1 ECC (P/Q parity) wrong: 1)"));
        // The third part must start to the right of the kinds' column.
        if (problem.isEmpty() && (also == nullptr || left(also) <= kindStarts.front()))
            problem = QStringLiteral("the other faults are not in a third column");
        testing::SavePicture(*box, QStringLiteral("message_verify_summary"));
        box->button(QMessageBox::Ok)->click();
    });
    widgets::QtPrompts().Message(text.toStdString(), messages::Icon::Error);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

namespace {

// Qt's own file dialog while it lives: the one Linux shows, whose list of file types and
// folder a test can read and set. On Windows Qt shows the system's dialog instead, which
// takes the same request (title, modes, filters without their details, default extension)
// but is not a widget of the program; the window probe drives that one.
class QtOwnFileDialog {
public:
    QtOwnFileDialog() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true); }
    ~QtOwnFileDialog() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, was); }
    // Not copyable, so the setting is restored exactly once.
    QtOwnFileDialog(const QtOwnFileDialog&) = delete;
    QtOwnFileDialog& operator=(const QtOwnFileDialog&) = delete;

private:
    // Read when the object is made, before the constructor body sets the attribute, so the
    // destructor puts back what was there before.
    bool was = QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
};

} // namespace

void WidgetsTest::QtFileDialogsAskAsRequested() {
    const QtOwnFileDialog qtOwn;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    widgets::QtFileDialogs dialogs;
    messages::FileDialogRequest request;
    // A stored filter, converted the same way as in FilterListsBecomeQtFilters.
    request.filter = "Tex BIN File (*.bin)|*.bin|All files (*.*)|*.*|";

    // Open: the file must exist; cancelling gives nothing.
    QFileDialog::FileMode openMode = QFileDialog::AnyFile;
    QString openTitle;
    QStringList openFilters;
    // Runs inside the dialog's modal loop: records its mode, title and filters, then rejects it.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        openMode = dialog->fileMode();
        openTitle = dialog->windowTitle();
        openFilters = dialog->nameFilters();
        dialog->reject();
    });
    request.title = "Open TEX file to insert";
    // Rejected, so OpenFile gives no path.
    QVERIFY(!dialogs.OpenFile(request).has_value());
    // ExistingFile means that only a file that exists can be chosen for opening.
    QCOMPARE(openMode, QFileDialog::ExistingFile);
    QCOMPARE(openTitle, QStringLiteral("Open TEX file to insert"));
    QCOMPARE(openFilters, (QStringList{"Tex BIN File (*.bin) (*.bin)", "All files (*.*) (*.*)"}));

    // Save: a name that does not exist yet is taken, with the default extension added.
    QString suffix;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        suffix = dialog->defaultSuffix();
        // The name is chosen in the temporary folder, where no file of that name exists yet.
        dialog->setDirectory(folder.path());
        dialog->selectFile(QStringLiteral("NewShirt"));
        static_cast<QDialog*>(dialog)->accept(); // as the Save button does
    });
    request.title = "Insert name of new TEX";
    request.defaultExtension = "bin";
    // The proposed name is replaced by the one selected in the dialog.
    request.proposedName = "Custom";
    const auto saved = dialogs.SaveFile(request);
    // The request's default extension reaches the dialog as its default suffix, which Qt adds to a
    // name without one: NewShirt becomes NewShirt.bin.
    QCOMPARE(suffix, QStringLiteral("bin"));
    QVERIFY(saved.has_value());
    // In the system's own form: C:\...\NewShirt.bin on Windows.
    QCOMPARE(QString::fromStdString(*saved),
             QDir::toNativeSeparators(QDir(folder.path()).filePath(QStringLiteral("NewShirt.bin"))));
}

// The dialog lists descriptions only: "All binary files" appears without the patterns the
// conversion adds, while the first filter's patterns still decide which files are listed.
void WidgetsTest::QtFileDialogsShowEachPatternOnce_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");        // the names in the dialog's list of file types
    QTest::addColumn<QStringList>("firstPatterns"); // what the first of them lets through
    QTest::newRow("TEX files") << QString::fromLatin1(messages::LoadString(messages::StringId::TexFilter))
                               << QStringList{"Tex BIN File (*.bin)", "All files (*.*)"} << QStringList{"*.bin"};
    // The description is all the platform shows; the pattern may even differ from it.
    QTest::newRow("images") << QString::fromLatin1(messages::LoadString(messages::StringId::ImageFilter))
                            << QStringList{"All binary files", "File BIN CDRWin (*.bin)", "File ISO BlindRead (*.iso)",
                                           "All files (*.*)"}
                            << QStringList{"*.BIN", "*.ISO"};
}

void WidgetsTest::QtFileDialogsShowEachPatternOnce() {
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, firstPatterns);
    const QtOwnFileDialog qtOwn;
    QStringList names, patterns;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        // fileTypeCombo is the object name of the file type list in Qt's own dialog.
        if (const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < types->count(); ++i) names << types->itemText(i);
        // The file system model holds the patterns of the selected filter, which is the first one.
        if (const auto* files = dialog->findChild<QFileSystemModel*>()) patterns = files->nameFilters();
        dialog->reject();
    });
    messages::FileDialogRequest request;
    request.title = "Open";
    request.filter = filter.toStdString();
    // The timer rejects the dialog, so the value returned is not needed.
    widgets::QtFileDialogs().OpenFile(request);
    QCOMPARE(names, shown);
    QCOMPARE(patterns, firstPatterns);
}

QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
