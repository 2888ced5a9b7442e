#include "engine/services/file_dialog.hpp"

#include <QDir>
#include <QFileDialog>

#include "engine/platform/main_thread.hpp"
#include "engine/qt/application.hpp"

namespace quorvel::engine {
namespace {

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

}  // namespace quorvel::engine
