#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/tutorial/balloon_step.hpp"

namespace quorvel {

class BalloonManager;
class LiveVM;

/// The scripts of the balloons: the tutorial, the surrender tutorial, and the intro of any other level that has one.
namespace BalloonStepCreator {

/// What the tutorial asks of its game while it runs.
struct TutorialGame {
    /// The name of the player's colour, as the second balloon says it.
    std::string ColorName;
    bool IsKelvArena = false;
    bool IsTouchscreen = false;
    /// Whether an attack or transfer to the territory of that name is among the orders being built.
    std::function<bool(std::string_view)> AttackExistsTo;
    /// Whether the territory of that name is neutral in the latest standing.
    std::function<bool(std::string_view)> IsNeutral;
    std::function<int()> NumberOfTurns;
    std::function<bool()> IsBuildingTurn;
};

/// The steps for the game, or none.
std::vector<BalloonStep> CreateSteps(BalloonManager& manager, LiveVM& root, TemplateIDType templateID);

std::vector<BalloonStep> TutorialSteps(BalloonManager& manager, const TutorialGame& game);
/// From the record that the server keeps of the player's last boot. Throws for a record without its two required
/// members. A menu closed or a surrender called off on the way sends the practice back to the menu's step.
std::vector<BalloonStep> SurrenderSteps(BalloonManager& manager,
                                        const std::optional<std::string>& pendingSurrenderTutorial);

/// Whether the last surrender script that was built was for a player booted from a multi-day game without a turn.
bool IsMultiDaySurrenderTutorial();

}  // namespace BalloonStepCreator

}  // namespace quorvel
