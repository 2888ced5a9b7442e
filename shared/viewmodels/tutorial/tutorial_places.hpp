#pragma once

#include <optional>
#include <string_view>

#include "shared/viewmodels/live/live_enums.hpp"

namespace quorvel {

/// The places of the tutorial's map that its balloons wait on, by the names of its territories and bonuses, so that the
/// rules of the game need not know them. Each gives nothing for a place that the tutorial does not wait on.
namespace TutorialPlaces {

/// Every army of the turn has been deployed on the territory.
std::optional<BalloonTrigger> AllArmiesDeployedOn(std::string_view territory);
/// The territory has been chosen as the source of an attack.
std::optional<BalloonTrigger> AttackFrom(std::string_view territory);
std::optional<BalloonTrigger> BonusSelected(std::string_view bonus);

}  // namespace TutorialPlaces

}  // namespace quorvel
