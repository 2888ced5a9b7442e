#include "engine/qt/application.hpp"

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "engine/platform/window.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine::qt {
namespace {

constexpr const char* kNoDisplay = "Cannot open a window: no display is available (check DISPLAY).";

/// Never destroyed, so that fonts and sockets held in statics may outlive main().
QApplication* application = nullptr;
bool isOnDisplay = false;

void Start(bool onDisplay) {
    static char program[] = "quorvel";
    static char option[] = "-platform";
    static char offscreen[] = "offscreen";
    static char* arguments[] = {program, option, offscreen, nullptr};
    static int count = onDisplay ? 1 : 3;

    // Qt adopts the user's locale, which would change how the C library reads and prints numbers.
    const std::string numericLocale = std::setlocale(LC_NUMERIC, nullptr);
    application = new QApplication(count, arguments);
    std::setlocale(LC_NUMERIC, numericLocale.c_str());
    QApplication::setQuitOnLastWindowClosed(false);
    isOnDisplay = onDisplay;
}

/// Qt aborts, after a page of advice, when it cannot reach the display. There is no way to be told instead.
void ExitQuietlyOnFatal(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", kNoDisplay);
        std::_Exit(EXIT_FAILURE);
    }
}

void DropChatter(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg || qEnvironmentVariableIsSet("QT_LOGGING_RULES")) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    }
}

}  // namespace

void EnsureStarted() {
    if (!application) {
        qInstallMessageHandler(DropChatter);
        Start(false);
    }
}

void StartOnDisplay() {
    if (application) {
        Assert::Fatal(isOnDisplay, "The window must be opened before text or services are used");
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        throw PlatformError(kNoDisplay);
    }
    qInstallMessageHandler(ExitQuietlyOnFatal);
    Start(true);
    qInstallMessageHandler(DropChatter);
}

bool IsOnDisplay() {
    return isOnDisplay;
}

}  // namespace quorvel::engine::qt

#ifdef __SANITIZE_ADDRESS__
/// Fontconfig keeps offsets in place of pointers, so its live patterns look lost, and libdbus loses a buffer when Qt
/// unloads it. We allocate through neither.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif
