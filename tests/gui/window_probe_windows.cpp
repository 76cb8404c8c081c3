// The window probe (Windows): the desktop program itself, started as Kitloom.exe starts,
// driven through its window as a user drives it. It picks a game, presses the image
// button and answers the platform's own file dialog (the Windows one, a separate native
// window) with the image's path, picks the team to read and the team to overwrite,
// presses Proceed, answers Yes, takes note of every message and closes the window with
// Exit. It reports each step on standard output:
//   window <title>
//   file-dialog <dialog class> <title>
//   message <text, line breaks as " | ">
// Exit status: 0 when the swap reported success, 1 when a step went otherwise, 3 when the
// whole run took longer than two minutes (the program is then ended).
//
//   kitloom_window_probe IMAGE GAME READ_TEAM OVERWRITE_TEAM
#include <windows.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "gui/app/qt_application.h"
#include "platform/program_folder.h"
#include "gui/windows/main_window.h"

using namespace kitloom;
using Id = layouts::MainWindowControl;

namespace {

std::wstring Wide(const std::string& text) {
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8(const std::wstring& text) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                             nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                          nullptr);
    return narrow;
}

std::wstring WindowText(HWND window) {
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

void Report(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// A visible dialog-class window of this process: the file dialog once it is open.
HWND FindOwnDialog() {
    struct Search {
        DWORD process;
        HWND found;
    } search{::GetCurrentProcessId(), nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD process = 0;
            ::GetWindowThreadProcessId(window, &process);
            if (process == s.process && ::IsWindowVisible(window) && ClassOf(window) == L"#32770") {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The file name box: the edit control with the common dialogs' file name id (edt1 in a
// combo, cmb13), else the first visible edit control.
HWND FindFileNameEdit(HWND dialog) {
    struct Search {
        HWND byId;
        HWND first;
    } search{nullptr, nullptr};
    ::EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            if (ClassOf(child) != L"Edit" || !::IsWindowVisible(child)) return TRUE;
            const HWND parent = ::GetParent(child);
            if (::GetDlgCtrlID(child) == 0x480 || ::GetDlgCtrlID(child) == 0x47c ||
                (parent != nullptr && ::GetDlgCtrlID(parent) == 0x47c))
                s.byId = child;
            if (s.first == nullptr) s.first = child;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.byId != nullptr ? search.byId : search.first;
}

// Answers the file dialog from a thread of its own: the program's thread is inside the
// dialog's own message loop until it closes. Gives up after `limit`.
void AnswerFileDialog(const std::wstring path, std::atomic<bool>* answered, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (const HWND dialog = FindOwnDialog()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500)); // let it finish filling itself
            const HWND edit = FindFileNameEdit(dialog);
            if (edit == nullptr) continue;
            Report("file-dialog " + Utf8(ClassOf(dialog)) + " " + Utf8(WindowText(dialog)));
            ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
            ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
            *answered = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

QString OneLine(QString text) {
    return text.replace(QLatin1Char('\n'), QStringLiteral(" | "));
}

struct Probe {
    std::string imagePath;
    int game = 0;
    QString readTeam;
    QString overwriteTeam;
    std::vector<QString> messages;
    bool failed = false;
};

void Fail(Probe& probe, const std::string& why) {
    Report("failed " + why);
    probe.failed = true;
}

void Pick(gui::MainWindow& window, Id id, int index) {
    auto* combo = qobject_cast<QComboBox*>(window.Control(id));
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

void Press(gui::MainWindow& window, Id id) {
    qobject_cast<QAbstractButton*>(window.Control(id))->click();
}

// Answers each message box as it opens: Yes to a question, OK otherwise.
void AnswerMessages(Probe& probe, QObject& owner) {
    auto* timer = new QTimer(&owner);
    QObject::connect(timer, &QTimer::timeout, [&probe] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || box->property("kitloomProbeAnswered").toBool()) return;
        box->setProperty("kitloomProbeAnswered", true);
        probe.messages.push_back(box->text());
        Report("message " + OneLine(box->text()).toStdString());
        QAbstractButton* answer = box->button(QMessageBox::Yes);
        if (answer == nullptr) answer = box->button(QMessageBox::Ok);
        if (answer == nullptr && !box->buttons().isEmpty()) answer = box->buttons().front();
        if (answer != nullptr) answer->click();
    });
    timer->start(100);
}

void Drive(Probe& probe, gui::MainWindow& window) {
    Report("window " + window.windowTitle().toStdString());
    AnswerMessages(probe, window);

    Pick(window, Id::GameList, probe.game);
    std::atomic<bool> answered{false};
    std::thread filler(AnswerFileDialog, Wide(probe.imagePath), &answered, std::chrono::seconds(60));
    Press(window, Id::ImageButton);
    filler.join();
    if (!answered) Fail(probe, "no file dialog of the platform opened");
    if (!window.ImageAccepted()) Fail(probe, "the image was not accepted");

    auto* read = qobject_cast<QComboBox*>(window.Control(Id::ReadList));
    auto* overwrite = qobject_cast<QComboBox*>(window.Control(Id::OverwriteList));
    const int readIndex = read->findText(probe.readTeam);
    const int overwriteIndex = overwrite->findText(probe.overwriteTeam);
    if (readIndex < 0 || overwriteIndex < 0) {
        Fail(probe, "a team is not in the lists");
    } else if (!probe.failed) {
        Pick(window, Id::ReadList, readIndex);
        Pick(window, Id::OverwriteList, overwriteIndex);
        Press(window, Id::ProceedButton);
    }
    Press(window, Id::ExitButton);
}

} // namespace

int main(int argc, char** argv) {
    const auto arguments = platform::ProgramArguments(argc, argv);
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: kitloom_window_probe IMAGE GAME READ_TEAM OVERWRITE_TEAM\n");
        return 2;
    }
    Probe probe;
    probe.imagePath = arguments[1];
    probe.game = std::atoi(arguments[2].c_str());
    probe.readTeam = QString::fromStdString(arguments[3]);
    probe.overwriteTeam = QString::fromStdString(arguments[4]);

    // A run that hangs is ended: nothing here may wait for ever.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::minutes(2));
        Report("failed the run took longer than two minutes");
        std::_Exit(3);
    }).detach();

    app::StartProgram(argc, argv, [&probe](QDialog& dialog) {
        auto& window = static_cast<gui::MainWindow&>(dialog);
        QTimer::singleShot(0, &window, [&probe, &window] { Drive(probe, window); });
    });

    bool swapped = false;
    for (const QString& message : probe.messages) swapped = swapped || message.contains(QStringLiteral("Editing successful!"));
    if (!swapped) Fail(probe, "the swap did not report success");
    return probe.failed ? EXIT_FAILURE : EXIT_SUCCESS;
}
