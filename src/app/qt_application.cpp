#include "app/qt_application.h"

#include "widgets/qt_file_dialogs.h"
#include "widgets/qt_prompts.h"
#include "swap/main_window.h"

namespace kitloom::app {

bool KitloomApp::InitInstance(const BeforeRun& beforeRun) {
    widgets::QtPrompts prompts;
    widgets::QtFileDialogs fileDialogs;
    swap::MainWindow mainWindow(prompts, fileDialogs);
    if (beforeRun) beforeRun(mainWindow);
    mainWindow.exec();
    return false;
}

} // namespace kitloom::app
