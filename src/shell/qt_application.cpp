#include "shell/qt_application.h"

#include "platform/qt_file_dialogs.h"
#include "platform/qt_prompts.h"
#include "swap/main_window.h"

namespace kitloom::shell {

bool KitloomApp::InitInstance(const BeforeRun& beforeRun) {
    platform::QtPrompts prompts;
    platform::QtFileDialogs fileDialogs;
    swap::MainWindow mainWindow(prompts, fileDialogs);
    if (beforeRun) beforeRun(mainWindow);
    mainWindow.exec();
    return false;
}

} // namespace kitloom::shell
