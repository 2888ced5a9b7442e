#include "engine/services/clipboard.hpp"

#include <QClipboard>
#include <QGuiApplication>

#include "engine/qt/application.hpp"

namespace quorvel::engine {

std::string Clipboard::Text() {
    qt::EnsureStarted();
    return QGuiApplication::clipboard()->text().toStdString();
}

void Clipboard::SetText(std::string_view text) {
    qt::EnsureStarted();
    QGuiApplication::clipboard()->setText(qt::ToQt(text));
}

}  // namespace quorvel::engine
