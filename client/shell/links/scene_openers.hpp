#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {
class SceneInfo;
}

/// Opens what has to be fetched first. A screen that needs only an id is opened through `Open::` itself.
namespace quorvel::SendrakSceneController {

/// The Idle mode, in one tab at a time. `isKelvMainMenu` tells its main menu among a stack's entries.
void StartKelv(StackRef stack);
std::function<bool(const SceneInfo&)>& IsKelvMainMenu();

/// With a map, checks first that it exists.
void StartCreateGame(StackRef stack, bool singlePlayer, std::optional<MapIDType> mapID);

/// The current season, and on top of it the time slot that the player may join, if there is one.
void ClanWarBtnClicked(StackRef stack);

/// Without `singlePlayer` the template's own category decides.
void StartTemplate(StackRef stack, std::optional<bool> singlePlayer, TemplateIDType templateID,
                   bool editTemplate = false);
void StartEditLevel(StackRef stack, TemplateIDType levelID);
void ViewTournamentCustomScenario(StackRef stack, int tournamentID);

/// The developers' memory test: the local player and three AIs on the standard rules, with a mod, played as a level
/// without asking to resume a save. The memory-test build plays one such game after another.
void StartGCTest(StackRef stack);

/// No level means the custom game.
void StartSavedGame(StackRef stack, std::optional<TemplateIDType> levelID);
void StartServerSavedGame(StackRef stack, int savedGameID);
void StartAutoGame(StackRef stack, const std::string& autoGameID);

}  // namespace quorvel::SendrakSceneController
