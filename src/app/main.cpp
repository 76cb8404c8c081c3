// Kitloom, the desktop program. It reads no command line and no settings.
#include <QApplication>
#include <QIcon>

#include "app/qt_application.h"

#if defined(KITLOOM_STARTUP_PROBE)
#include <QDialog>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// The start-up probe (bench/startup.sh) prints the wall clock once the main window has
// been shown and processed its first events, and the memory in use then; then it closes.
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
#endif

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QIcon icon(QStringLiteral(":/icons/128.png"));
    icon.addFile(QStringLiteral(":/icons/128-32.png"));
    QApplication::setWindowIcon(icon);
    QApplication::setDesktopFileName(QStringLiteral("kitloom"));

    kitloom::app::KitloomApp app;
#if defined(KITLOOM_STARTUP_PROBE)
    app.InitInstance(ReportOnceShown);
#else
    app.InitInstance();
#endif
    return 0;
}
