// The start-up probe (bench/startup.sh): the desktop program, which prints the wall clock
// once the main window has been shown and processed its first events, and the memory in
// use then; then it closes.
#include <QDialog>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "gui/app/qt_application.h"

namespace {

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

void ReportOnceShown(QDialog& window) {
    QTimer::singleShot(0, &window, [&window] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("shown_ns %lld\nrss_kb %ld\nvisible %d\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                    ResidentKilobytes(), window.isVisible() ? 1 : 0);
        std::fflush(stdout);
        window.done(0);
    });
}

} // namespace

int main(int argc, char** argv) {
    return kitloom::app::StartProgram(argc, argv, ReportOnceShown);
}
