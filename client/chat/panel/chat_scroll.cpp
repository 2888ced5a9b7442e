/*
 * Two ways of keeping a scroll view at its end. Later gathers the requests made before the next
 * timer pass into one scroll, through the flags _pending and _force, and either jumps to the end
 * or leaves the choice to IfNearBottom, which measures how far the reader is from it.
 */
#include "client/chat/panel/chat_scroll.hpp"

#include <utility>

#include "engine/controls/scroll_view.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

namespace {

/// A reader who has scrolled up further than this stays where they are when a message arrives.
constexpr float kChatFollowDistance = 90;

}  // namespace

void ChatScrollFollow::IfNearBottom(engine::ScrollView& scroller) {
    const float pos = scroller.NormalizedPosition().y;
    const float mainScrollerHeight = scroller.RectTransform().Size().y;
    const float contentHeight = scroller.Content().RectTransform().Size().y;
    const float heightDiff = scroller.Range().y;
    // Position 0 is the bottom. With a range of 600, position 0.1 is 60 away and scrolls, while
    // 0.2 is 120 away and stays.
    const float distanceFromBottom = heightDiff * pos;
    const bool scroll = distanceFromBottom < kChatFollowDistance;
    LoggingVM::Log("ChatTab",
                   "ScrollToBottom pos={} mainScrollerHeight={} contentHeight={} heightDiff={} distanceFromBottom={} "
                   "scroll={}",
                   pos, mainScrollerHeight, contentHeight, heightDiff, distanceFromBottom, LoggingVM::Bool(scroll));
    if (scroll) {
        scroller.ScrollToBottom();
    }
}

void ChatScrollFollow::Later(const engine::Component& owner, engine::ScrollViewRef scroller, bool force) {
    _force = _force || force;
    // The force flag is merged first, so a request that returns here still counts.
    if (std::exchange(_pending, true)) {
        return;
    }
    TimerVM::Delay("ChatTab.ScrollToBottom", 0, owner.Bind([this, scroller] {
        _pending = false;
        if (!scroller) {
            return;
        }
        if (std::exchange(_force, false)) {
            scroller->ScrollToBottom();
        } else {
            IfNearBottom(*scroller);
        }
    }));
}

}  // namespace quorvel
