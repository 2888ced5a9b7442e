#include "client/screens/main_menu/play_now_arrow.hpp"

#include <numbers>

#include "client/platform/application/device.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/layout/layout_element.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kArrowSize = 56;
constexpr int kPeriodMs = 4000;

}  // namespace

float MultiPlayerPlayNowArrow::Bob(float cycle) {
    return kBobShare * std::sin(cycle * std::numbers::pi_v<float>);
}

void MultiPlayerPlayNowArrow::Build() {
    Content(Glyph("north_west", kArrowSize).Tint(Theme::kWarning).Size(kArrowSize));
    Owner().GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
    RectTransform().SetSize({kArrowSize, kArrowSize});
    // The tip of the glyph's arrow is near its top left corner.
    MagicSpot = Object::CreateUi("MagicSpot", &Owner());
    MagicSpot->Add<LayoutElement>().SetIgnoreLayout(true);
    MagicSpot->RectTransform().Pin({0.2f, 0.8f});
    MagicSpot->RectTransform().SetSize({0, 0});
}

MultiPlayerPlayNowArrow& MultiPlayerPlayNowArrow::Init(Object& target) {
    Target = target;
    Place();
    return *this;
}

void MultiPlayerPlayNowArrow::Update() {
    Place();
}

void MultiPlayerPlayNowArrow::Place() {
    if (!Target || !MagicSpot) {
        return;
    }
    // Moving by where the tip is from the target, plus the bob, leaves the tip beside the target whatever the last
    // frame's bob was.
    const float bob = Bob(Utility::Cycle(kPeriodMs, 0)) * RectTransform().ScreenRect().Height;
    const Vector3 offset = Target->Transform().Position() - MagicSpot->Transform().Position();
    Transform().SetPosition(Transform().Position() + offset + Vector3(bob, -bob, 0));
}

}  // namespace quorvel
