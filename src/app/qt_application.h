#pragma once
// The application object: shows the main window modally and ends the program when it
// closes. The main window's modal run is the program's only event loop.
#include <functional>

class QDialog;

namespace kitloom::app {

class KitloomApp {
public:
    // Called with the main window just before its modal run, e.g. to measure start-up.
    using BeforeRun = std::function<void(QDialog& mainWindow)>;

    // Runs the main window; the result of the run is not looked at. Always false, as the
    // program ends when the window closes.
    bool InitInstance(const BeforeRun& beforeRun = {});
};

} // namespace kitloom::app
