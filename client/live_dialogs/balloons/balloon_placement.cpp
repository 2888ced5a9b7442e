#include "client/live_dialogs/balloons/balloon_placement.hpp"

#include <limits>

namespace quorvel {

using namespace engine;

namespace {

/// Room kept for the arrow and a margin, on each axis.
constexpr float kArrowRoom = 65;

}  // namespace

BalloonPlacement PlaceBalloon(const Rect& target, Vector2 balloonSize, Vector2 screenSize, BalloonPointAt pointAt,
                              bool isPhone, bool isPortrait) {
    const float w = balloonSize.x + kArrowRoom;
    const float h = balloonSize.y + kArrowRoom;
    float left = target.XMin() - w;
    float below = target.YMin() - h;
    float right = screenSize.x - target.XMax() - w;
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
    // On a phone held upright the status panel sits at the foot of the screen, with no room beside or below it.
    const bool inStatusPanel = pointAt == BalloonPointAt::CommitButton || pointAt == BalloonPointAt::DeploymentArmies;
    const float above = screenSize.y - target.YMax() - h;
    if (inStatusPanel && isPhone && isPortrait && below < 0 && left < 0 && right < 0 && above >= 0) {
        return {BalloonSide::Above, {centre.x, target.YMax()}, {0.5f, 0}};
    }
    if (below >= right && below >= left) {
        return {BalloonSide::Below, {centre.x, target.YMin()}, {0.5f, 1}};
    }
    if (left >= right) {
        return {BalloonSide::LeftOf, {target.XMin(), centre.y}, {1, 0.5f}};
    }
    return {BalloonSide::RightOf, {target.XMax(), centre.y}, {0, 0.5f}};
}

}  // namespace quorvel
