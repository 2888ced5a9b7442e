#include "engine/services/device.hpp"

#include <QCoreApplication>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QSysInfo>
#include <optional>
#include <utility>

#include <malloc.h>
#include <unistd.h>

#include "engine/qt/application.hpp"
#include "engine/qt/session_bus.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel::engine {
namespace {

/// Whether the screen should stay awake, and the desktop's ticket for keeping it so.
struct ScreenAwake {
    bool Wanted = false;
    std::optional<uint> Inhibition;
};

void EndInhibition(uint ticket) {
    qt::CallDesktopService("ScreenSaver", "UnInhibit", {ticket});
}

}  // namespace

std::string Device::UniqueIdentifier() {
    qt::EnsureStarted();
    const QByteArray machine = QSysInfo::machineUniqueId();
    if (machine.isEmpty()) {
        return {};
    }
    const QByteArray application = QCoreApplication::applicationName().toUtf8();
    return QMessageAuthenticationCode::hash(application, machine, QCryptographicHash::Sha256)
        .left(16)
        .toHex()
        .toStdString();
}

std::string Device::OperatingSystem() {
    return QSysInfo::prettyProductName().toStdString();
}

std::string Device::OperatingSystemFamily() {
    return QSysInfo::kernelType().toStdString();
}

std::string Device::EngineVersion() {
    return std::string("Qt ") + qVersion();
}

std::string Device::Name() {
    return QSysInfo::machineHostName().toStdString();
}

std::size_t Device::HeapBytesInUse() {
    const auto heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

std::string Device::Model() {
    return QSysInfo::currentCpuArchitecture().toStdString();
}

std::string Device::Language() {
    return QLocale::system().language() == QLocale::C ? "en" : QLocale::system().name().replace('_', '-').toStdString();
}

int Device::MemoryMegabytes() {
    return static_cast<int>(sysconf(_SC_PHYS_PAGES) * sysconf(_SC_PAGESIZE) >> 20);
}

void Device::KeepScreenAwake(bool awake) {
    ScreenAwake& state = RunState<ScreenAwake>();
    if (std::exchange(state.Wanted, awake) == awake) {
        return;
    }
    if (awake) {
        qt::CallDesktopService("ScreenSaver", "Inhibit", {QCoreApplication::applicationName(), QString("Playing")},
                               [&state](uint ticket) {
                                   // The wish may have changed, even twice, while the answer was on its way.
                                   if (state.Wanted && !state.Inhibition) {
                                       state.Inhibition = ticket;
                                   } else {
                                       EndInhibition(ticket);
                                   }
                               });
    } else if (const auto ticket = std::exchange(state.Inhibition, std::nullopt)) {
        EndInhibition(*ticket);
    }
}

}  // namespace quorvel::engine
