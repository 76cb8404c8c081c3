#include "gui/app/qt_application.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "messages/string_table.h"

#include "gui/windows/main_window.h"
#include "gui/widgets/qt_dialog_layout.h"
#include "gui/widgets/qt_file_dialogs.h"
#include "gui/widgets/qt_prompts.h"

namespace kitloom::app {

namespace {

void Report(const widgets::LayoutError& error, messages::Prompts& prompts) {
    std::fprintf(stderr, "Kitloom: %s\n", error.what());
    prompts.Message(error.what(), messages::Icon::Error);
}

void ReportFailure(const std::string& what, messages::Prompts& prompts) {
    std::fprintf(stderr, "Kitloom: %s\n", what.c_str());
    prompts.Message(messages::FormatString(messages::StringId::CommandFailed, {what}), messages::Icon::Error);
}

// Every window's handlers run inside notify: the Make New Shirt window and the Info dialog
// are built there, and every command runs there. A layout error ends every running loop,
// the main window's modal run included; any other failure ends only the handler it came from.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool Failed() const { return failed; }

    bool notify(QObject* receiver, QEvent* event) override {
        bool handled = true;
        widgets::QtPrompts prompts;
        switch (DeliverGuarded([&] { handled = QApplication::notify(receiver, event); }, prompts)) {
        case Uncaught::Nothing: return handled;
        case Uncaught::Other: return true;
        case Uncaught::LayoutError: break;
        }
        failed = true;
        exit(EXIT_FAILURE);
        return true;
    }

private:
    bool failed = false;
};

} // namespace

Uncaught DeliverGuarded(const std::function<void()>& deliver, messages::Prompts& prompts) {
    try {
        deliver();
        return Uncaught::Nothing;
    } catch (const widgets::LayoutError& error) {
        Report(error, prompts);
        return Uncaught::LayoutError;
    } catch (const std::bad_alloc&) {
        ReportFailure(messages::LoadStdString(messages::StringId::CommandOutOfMemory), prompts);
    } catch (const std::exception& error) {
        ReportFailure(error.what(), prompts);
    } catch (...) {
        ReportFailure(messages::LoadStdString(messages::StringId::CommandUnknownFailure), prompts);
    }
    return Uncaught::Other;
}

int KitloomApp::Run(const BeforeRun& beforeRun) {
    widgets::QtPrompts prompts;
    widgets::QtFileDialogs fileDialogs;
    gui::MainWindow mainWindow(prompts, fileDialogs);
    if (beforeRun) beforeRun(mainWindow);
    mainWindow.exec();
    return EXIT_SUCCESS;
}

int StartProgram(int argc, char** argv, const KitloomApp::BeforeRun& beforeRun) {
    GuardedApplication application(argc, argv);
    QIcon icon(QStringLiteral(":/icons/128.png"));
    icon.addFile(QStringLiteral(":/icons/128-32.png"));
    QApplication::setWindowIcon(icon);
    QApplication::setDesktopFileName(QStringLiteral("org.kitloom.Kitloom"));
    // X11 takes the window's class from the application name, which would otherwise be the
    // name the program was started by (the command kitloom); a desktop ties the window to
    // its launcher by the class the desktop entry names (StartupWMClass=Kitloom).
    QApplication::setApplicationName(QStringLiteral("Kitloom"));

    try {
        const int status = KitloomApp().Run(beforeRun);
        return application.Failed() ? EXIT_FAILURE : status;
    } catch (const widgets::LayoutError& error) {
        widgets::QtPrompts prompts;
        Report(error, prompts);
        return EXIT_FAILURE;
    }
}

} // namespace kitloom::app
