/*
 * Turns the names of places on the tutorial's map into balloon triggers by exact, case-sensitive
 * comparison, keeping no state between calls.
 */
#include "shared/viewmodels/tutorial/tutorial_places.hpp"

namespace quorvel::TutorialPlaces {

std::optional<BalloonTrigger> AllArmiesDeployedOn(std::string_view territory) {
    if (territory == "Scandinavia") {
        return BalloonTrigger::DeployToScandinaviaComplete;
    }
    if (territory == "Ukraine") {
        return BalloonTrigger::DeployToUkraineComplete;
    }
    return std::nullopt;
}

std::optional<BalloonTrigger> AttackFrom(std::string_view territory) {
    if (territory == "Scandinavia") {
        return BalloonTrigger::ScandinaviaSelectedAsSourceOfAttack;
    }
    if (territory == "Ukraine") {
        return BalloonTrigger::UkraineSelectedAsSourceOfAttack;
    }
    return std::nullopt;
}

std::optional<BalloonTrigger> BonusSelected(std::string_view bonus) {
    // The trigger is wrapped in an optional so that both arms share a type; a bare trigger and
    // nullopt would not compile.
    return bonus == "Europe" ? std::optional(BalloonTrigger::EuropeBonusSelected) : std::nullopt;
}

}  // namespace quorvel::TutorialPlaces
