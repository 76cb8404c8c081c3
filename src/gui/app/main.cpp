// Kitloom, the desktop program. It reads no command line and no settings.
#include "gui/app/qt_application.h"

int main(int argc, char** argv) {
    return kitloom::app::StartProgram(argc, argv);
}
