#pragma once
// The application object: shows the main window modally and ends the program when it
// closes. The main window's modal run is the program's only event loop.
#include <functional>

#include "messages/prompts.h"

class QDialog;

namespace kitloom::app {

enum class Uncaught { Nothing, LayoutError, Other };
// The edge of every event handler: runs one event's delivery and stops any exception there,
// so none unwinds through Qt's event loop. A layout error is reported and returned, for the
// caller to end the program; any other failure (out of memory, a file-layer error) is shown
// through prompts, naming what failed, and the program goes on. A change to the image that
// it cut short is rolled back from the image's journal, so the image stays as it was.
Uncaught DeliverGuarded(const std::function<void()>& deliver, messages::Prompts& prompts);

class KitloomApp {
public:
    // Called with the main window just before its modal run, e.g. to measure start-up.
    using BeforeRun = std::function<void(QDialog& mainWindow)>;

    // Builds the main window and runs it modally. Returns the program's exit status, 0
    // however the window was closed; how its run ended is not looked at. Throws
    // widgets::LayoutError when the main window's layout does not match its code.
    int Run(const BeforeRun& beforeRun = {});
};

// The desktop program: starts Qt, runs the application object and returns the exit status.
// A window that cannot be built from its layout, the main window or one that a command
// opens later, is reported to the user and ends the program with status 1.
int StartProgram(int argc, char** argv, const KitloomApp::BeforeRun& beforeRun = {});

} // namespace kitloom::app
