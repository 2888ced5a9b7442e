#pragma once

#include <functional>
#include <string>

#include "engine/ui/refs.hpp"

namespace quorvel {

/// What the notices need of widgets that are made elsewhere. Until they are filled the notices do without: no
/// tooltip, and a dark tile in place of a picture that must be downloaded.
struct NoticeHooks {
    std::function<void(engine::Object& target, const std::string& tooltip)> SetTooltip;
    /// Downloads the picture, keeps it for the run, and shows it keeping its shape.
    std::function<void(engine::Image& target, const std::string& url)> SetSpriteFromUrl;

    static NoticeHooks& Installed();
};

}  // namespace quorvel
