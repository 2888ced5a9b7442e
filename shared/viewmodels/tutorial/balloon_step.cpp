/*
 * Carries one balloon's data and answers what the player may do while it is on screen. Each
 * question first looks at Permissions: without a list the answer is yes, with one it is yes only
 * if Allows finds an entry of the right kind that also fits the request.
 */
#include "shared/viewmodels/tutorial/balloon_step.hpp"

#include "shared/foundation/core/assert.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/units/armies.hpp"

namespace quorvel {

BalloonStep::BalloonStep(BalloonStepEnum name, BalloonType type, BalloonPointAt pointAt, std::string content,
                         std::optional<std::vector<BalloonPermission>> permissions, BalloonTrigger trigger,
                         std::optional<std::string> triggerText, std::optional<float> sleepInSeconds)
    : PointAt(pointAt),
      Trigger(trigger),
      Name(name),
      Type(type),
      ContentString(std::move(content)),
      TriggerTextOpt(std::move(triggerText)),
      SleepInSeconds(sleepInSeconds),
      Permissions(std::move(permissions)) {}

// Keeps one action per trigger: a second call with the same trigger replaces the first. None is
// refused because it marks a step without a trigger.
void BalloonStep::AddTrigger(BalloonTrigger trigger, std::function<void()> action) {
    Assert::Fatal(trigger != BalloonTrigger::None);
    ExtraTriggers[trigger] = std::move(action);
}

template <class Kind, class Predicate>
bool BalloonStep::Allows(Predicate predicate) const {
    // Dereferences Permissions unchecked, so callers must settle the null case first. An empty
    // list falls through to false.
    for (const BalloonPermission& permission : *Permissions) {
        if (const Kind* kind = std::get_if<Kind>(&permission); kind && predicate(*kind)) {
            return true;
        }
    }
    return false;
}

bool BalloonStep::CanSelectTerritory(const MapDetails& map, TerritoryIDType territoryID) const {
    if (!Permissions) {
        return true;
    }
    const auto found = map.Territories.find(territoryID);
    // An id that the map lacks matches no name, and testing for it first keeps found->second from
    // being read. A select-any entry still allows such an id.
    const bool named = found != map.Territories.end() &&
                       Allows<BalloonPermissionSelectTerritory>([&](const BalloonPermissionSelectTerritory& p) {
                           return p.TerritoryName == found->second.Name;
                       });
    return named || Allows<BalloonPermissionSelectAnyTerritory>([](const auto&) { return true; });
}

bool BalloonStep::CanSubmitAttack(const Armies& armies) const {
    if (!Permissions) {
        return true;
    }
    // With AtLeast 4, a count of 6 passes and 3 does not; with ExactArmies 3, only 3 passes.
    const int count = armies.NumArmies();
    return Allows<BalloonPermissionSubmitAttackWithAtLeast>([&](const auto& p) { return p.AtLeast <= count; }) ||
           Allows<BalloonPermissionSubmitAttackWithExactly>([&](const auto& p) { return p.ExactArmies == count; });
}

bool BalloonStep::CanChangeToPhase(TakingTurnPhase phase) const {
    return !Permissions || Allows<BalloonPermissionSwitchToPhase>([&](const auto& p) { return p.Phase == phase; });
}

bool BalloonStep::CanCommit() const {
    return !Permissions || Allows<BalloonPermissionCommitTurn>([](const auto&) { return true; });
}

bool BalloonStep::CanSurrender() const {
    return !Permissions || Allows<BalloonPermissionSurrender>([](const auto&) { return true; });
}

}  // namespace quorvel
