#include "app/qt_application.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "swap/main_window.h"
#include "widgets/qt_dialog_layout.h"
#include "widgets/qt_file_dialogs.h"
#include "widgets/qt_prompts.h"

namespace kitloom::app {

namespace {

void Report(const widgets::LayoutError& error) {
    std::fprintf(stderr, "Kitloom: %s\n", error.what());
    widgets::QtPrompts().Message(error.what(), platform::Icon::Error);
}

// The Make New Shirt window and the Info dialog are built inside event handlers, and an
// exception must not unwind through Qt's event loop. A layout error is stopped here,
// reported, and ends every running loop, the main window's modal run included.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool Failed() const { return failed; }

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const widgets::LayoutError& error) {
            Report(error);
            failed = true;
            exit(EXIT_FAILURE);
            return true;
        }
    }

private:
    bool failed = false;
};

} // namespace

int KitloomApp::Run(const BeforeRun& beforeRun) {
    widgets::QtPrompts prompts;
    widgets::QtFileDialogs fileDialogs;
    swap::MainWindow mainWindow(prompts, fileDialogs);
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
        Report(error);
        return EXIT_FAILURE;
    }
}

} // namespace kitloom::app
