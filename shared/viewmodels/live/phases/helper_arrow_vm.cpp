#include "shared/viewmodels/live/phases/helper_arrow_vm.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shared/foundation/time/clock.hpp"

namespace quorvel {

HelperArrowVM::HelperArrowVM(MapRenderVM& map, TerritoryIDType from, TerritoryIDType to, bool ownedByTeammate)
    : SpriteVM("HelperArrowVM", map), From(from), To(to) {
    for (const ArrowPath& path : ArrowPath::AcrossBorder(map, from, to)) {
        AddChild(_arrows.emplace_back(map, path, ownedByTeammate ? 0x0000FF : 0xFF0000, from, to));
    }
    DeHighlight();
    Tick();
    BeginTicks();
}

bool HelperArrowVM::HitTest(PointVM position) const {
    return std::ranges::any_of(_arrows, [&](const BasicArrowVM& arrow) { return arrow.HitTest(position); });
}

void HelperArrowVM::Tick() {
    constexpr double kPulseSeconds = 2;
    const double phase = std::fmod(TimeZk::Monotonic().TotalSeconds(), kPulseSeconds) / kPulseSeconds;
    const auto shortening = static_cast<float>(2 * std::cos(2 * std::numbers::pi * phase) + 1);
    for (BasicArrowVM& arrow : _arrows) {
        arrow.DrawBasicArrow(10, arrow.Path.Length - shortening, 0.75f);
    }
}

void HelperArrowVM::SetAlpha(float alpha) {
    for (BasicArrowVM& arrow : _arrows) {
        arrow.SetAlpha(alpha);
    }
}

}  // namespace quorvel
