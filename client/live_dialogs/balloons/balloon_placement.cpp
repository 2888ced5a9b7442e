#include "client/live_dialogs/balloons/balloon_placement.hpp"

#include <limits>

namespace quorvel {

using namespace engine;

namespace {

/// Room kept for the arrow and a margin, on each axis.
constexpr float kArrowRoom = 65;

}  // namespace

BalloonPlacement PlaceBalloon(const Rect& target, Vector2 balloonSize, Vector2 screenSize, BalloonPointAt pointAt,
                              bool isPhone, bool isPortrait, std::optional<Rect> keepClear) {
    const Rect clear =
        keepClear ? Rect::FromMinMax(glm::min(keepClear->Min(), target.Min()), glm::max(keepClear->Max(), target.Max()))
                  : target;
    const auto fits = [&](float room) { return room >= 0; };
    const float w = balloonSize.x + kArrowRoom;
    const float h = balloonSize.y + kArrowRoom;
    float left = clear.XMin() - w;
    float below = clear.YMin() - h;
    float right = screenSize.x - clear.XMax() - w;
    switch (pointAt) {
        case BalloonPointAt::EuropeBonusLink:
        case BalloonPointAt::ArmiesSlider: right = -100; break;
        case BalloonPointAt::AttackOkayButton: left = -70; break;
        case BalloonPointAt::CommitButton:
            if (!(isPhone && isPortrait)) {
                below = std::numeric_limits<float>::lowest();
            }
            break;
        case BalloonPointAt::OrdersList:
            if (isPhone) {
                below = -100;
            }
            break;
        case BalloonPointAt::AlertYesButton: right = 0; break;
        default: break;
    }
    const Vector2 centre = target.Center();
    // Where it fits on none of those sides, as over the panels at the foot of a narrow window, it stands above, where
    // it still leaves its target in sight.
    const float above = screenSize.y - clear.YMax() - h;
    if (keepClear && !fits(below) && !fits(left) && !fits(right) && !fits(above)) {
        // Where the holder leaves room nowhere, the target alone is kept clear.
        return PlaceBalloon(target, balloonSize, screenSize, pointAt, isPhone, isPortrait);
    }
    if (!fits(below) && !fits(left) && !fits(right) && fits(above)) {
        return {BalloonSide::Above, {centre.x, clear.YMax()}, {0.5f, 0}};
    }
    if (below >= right && below >= left) {
        return {BalloonSide::Below, {centre.x, clear.YMin()}, {0.5f, 1}};
    }
    if (left >= right) {
        return {BalloonSide::LeftOf, {clear.XMin(), centre.y}, {1, 0.5f}};
    }
    return {BalloonSide::RightOf, {clear.XMax(), centre.y}, {0, 0.5f}};
}

}  // namespace quorvel
