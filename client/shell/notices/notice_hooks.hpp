#pragma once

#include <functional>
#include <string>

#include "engine/ui/refs.hpp"

namespace quorvel {

/// What the notices need of widgets, here the shared hover hint and picture download. Tests may put their own.
struct NoticeHooks {
    std::function<void(engine::Object& target, const std::string& tooltip)> SetTooltip = ShowTooltip;
    /// Downloads the picture, keeps it for the run, and shows it keeping its shape.
    std::function<void(engine::Image& target, const std::string& url)> SetSpriteFromUrl = ShowPictureOf;

    static void ShowTooltip(engine::Object& target, const std::string& tooltip);
    static void ShowPictureOf(engine::Image& target, const std::string& url);

    static NoticeHooks& Installed();
};

}  // namespace quorvel
