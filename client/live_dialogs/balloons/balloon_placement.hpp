#pragma once

#include <optional>

#include "engine/math/rect.hpp"
#include "shared/viewmodels/tutorial/balloon_step.hpp"

namespace quorvel {

/// Which side of its target a balloon stands on, named for the arrow that it shows.
enum class BalloonSide { Below, LeftOf, RightOf, Above };

struct BalloonPlacement {
    BalloonSide Side = BalloonSide::Below;
    /// The screen point that the arrow's tip touches.
    engine::Vector2 Tip;
    /// The point of the balloon, (0, 1) being its top left, that goes there.
    engine::Vector2 Pivot;
};

/// Puts the balloon on the side of the target with the most room; y points up. Some targets rule a side out, where
/// the balloon would hide what the player is to use next. Where it fits on none of those sides, as over the status
/// panel at the foot of a phone's screen, it stands above. It keeps off `keepClear` too, such as the dialog that holds
/// the target, whose other controls the player is to use with it.
BalloonPlacement PlaceBalloon(const engine::Rect& target, engine::Vector2 balloonSize, engine::Vector2 screenSize,
                              BalloonPointAt pointAt, bool isPhone, bool isPortrait,
                              std::optional<engine::Rect> keepClear = std::nullopt);

}  // namespace quorvel
