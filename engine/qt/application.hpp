#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quorvel::engine::qt {

/// Starts Qt without a display, unless it is running already. Whatever uses Qt on the main thread calls this first.
void EnsureStarted();

/// Starts Qt on the user's display. Throws PlatformError when there is none.
void StartOnDisplay();
bool IsOnDisplay();

inline QString ToQt(std::string_view text) {
    return QString::fromUtf8(text.data(), std::ssize(text));
}

}  // namespace quorvel::engine::qt
