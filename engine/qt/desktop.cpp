#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QUrl>

#include <malloc.h>
#include <unistd.h>

#include "engine/platform/main_thread.hpp"
#include "engine/qt/application.hpp"
#include "engine/services/browser.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/services/device.hpp"
#include "engine/services/file_dialog.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel::engine {
namespace {

struct BrowserState {
    std::function<void(const std::string&)> Opener;
};

void ShowFileDialog(const std::string& title, FileDialog::Callback onClosed,
                    const std::function<void(QFileDialog&)>& configure) {
    const auto report = [onClosed = std::move(onClosed)](std::optional<std::filesystem::path> path) {
        MainThread::Post([=] { onClosed(path); });
    };
    if (!qt::IsOnDisplay()) {
        report(std::nullopt);
        return;
    }
    auto* dialog = new QFileDialog(nullptr, qt::ToQt(title), QDir::homePath());
    configure(*dialog);
    QObject::connect(dialog, &QDialog::finished, [dialog, report](int result) {
        const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
        report(files.empty() ? std::nullopt : std::optional(QFile(files.front()).filesystemFileName()));
        dialog->deleteLater();
    });
    dialog->setModal(true);
    dialog->show();
}

}  // namespace

std::string Clipboard::Text() {
    qt::EnsureStarted();
    return QGuiApplication::clipboard()->text().toStdString();
}

void Clipboard::SetText(std::string_view text) {
    qt::EnsureStarted();
    QGuiApplication::clipboard()->setText(qt::ToQt(text));
}

void FileDialog::Open(const std::string& title, const std::vector<std::string>& extensions, Callback onClosed) {
    ShowFileDialog(title, std::move(onClosed), [&](QFileDialog& dialog) {
        dialog.setFileMode(QFileDialog::ExistingFile);
        QStringList patterns;
        for (const std::string& extension : extensions) {
            patterns += "*." + qt::ToQt(extension);
        }
        if (!patterns.empty()) {
            dialog.setNameFilter(patterns.join(' '));
        }
    });
}

void FileDialog::Save(const std::string& title, const std::string& suggestedName, Callback onClosed) {
    ShowFileDialog(title, std::move(onClosed), [&](QFileDialog& dialog) {
        const QFileInfo suggested(qt::ToQt(suggestedName));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suggested.suffix());
        dialog.selectFile(suggested.fileName());
    });
}

bool Browser::Open(std::string_view address) {
    const QUrl url(qt::ToQt(address));
    const bool isWeb = (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty();
    if (!url.isValid() || (!isWeb && url.scheme() != "mailto")) {
        return false;
    }
    if (const auto& opener = RunState<BrowserState>().Opener) {
        opener(std::string(address));
        return true;
    }
    return qt::IsOnDisplay() && QDesktopServices::openUrl(url);
}

void Browser::SetOpener(std::function<void(const std::string&)> opener) {
    RunState<BrowserState>().Opener = std::move(opener);
}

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

}  // namespace quorvel::engine
