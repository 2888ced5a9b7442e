#pragma once

#include <string_view>

/// The desktop's notification service. Where there is none, or no real window, these do nothing.
namespace quorvel::engine::DesktopNotifications {

/// Both texts are shown literally.
void Show(std::string_view title, std::string_view body);
/// Takes back those that this run has shown.
void CloseAll();

}  // namespace quorvel::engine::DesktopNotifications
