#pragma once

#include "engine/scene/component.hpp"
#include "engine/ui/refs.hpp"

namespace quorvel {

/// Keeps a conversation at its newest message while its reader is near it; a reader who has scrolled up stays where
/// they are.
class ChatScrollFollow {
public:
    /// Scrolls to the end when the reader is less than 90 units from it.
    static void IfNearBottom(engine::ScrollView& scroller);

    /// Once, in the next timer pass, after the layout has taken in the new rows, however many ask before it: to the
    /// end when any of them forced it, else only near it. Nothing is done once `owner` is gone.
    void Later(const engine::Component& owner, engine::ScrollViewRef scroller, bool force);

private:
    bool _pending = false;
    bool _force = false;
};

}  // namespace quorvel
