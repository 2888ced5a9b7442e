#pragma once

#include <functional>

#include "client/ui/navigation/scene_stack.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

namespace quorvel {

class KelvSessionScene;

/// Spends one power (or five at once as a superpower, multiplier 10) on the session of the screen. `onUse` runs
/// exactly once, when the power is really spent; a refusal or a cancelled list never runs it.
namespace KelvUsePower {

void UsePower(StackRef stack, int powerMultiplier, KelvSessionScene& root, KelvPowerType power,
              std::function<void()> onUse);

void PopMercenaryBalloon(StackRef stack, KelvSessionScene& root, double mercs);
void PopMarketRaidBalloon(StackRef stack, KelvSessionScene& root,
                          const Dictionary<KelvResourceType, double>& resourcesRaided);

/// Makes the powers tab and the daily bonus spend their powers through this flow.
void Install();

}  // namespace KelvUsePower
}  // namespace quorvel
