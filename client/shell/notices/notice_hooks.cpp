/*
 * Passes the notices' requests for tooltips and pictures straight on to the client's own
 * utilities, and keeps no state.
 */
#include "client/shell/notices/notice_hooks.hpp"

#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/utility/image_utility.hpp"

namespace quorvel {

void NoticeHooks::ShowTooltip(engine::Object& target, const std::string& tooltip) {
    Utility::SetTooltip(target, tooltip);
}

void NoticeHooks::ShowPictureOf(engine::Image& target, const std::string& url) {
    ImageUtility::SetSpriteFromUrl(target, url);
}

}  // namespace quorvel
