#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/singleplayer/local_game.hpp"

namespace quorvel {

class GameTemplate;
struct SavedSPEGame;

/// Starts, resumes and drives the games on the device. A flow that cannot go on says why in a popup, and never calls
/// its continuation. Results are in level_results.hpp, and publishing in community_levels.hpp.
namespace SPEManager {

/// The first call of a run catches up on the wins that were saved but never recorded.
void Init(StackRef stack);

// Starting.

/// Offers to resume the level's saved game first, and to skip the level if the player is stuck on it.
void StartLevel(StackRef stack, TemplateIDType levelID);
void SkipTutorial(StackRef stack);
/// Offers to resume the saved custom game first.
void CustomGameClicked(StackRef stack, Action startNewCustomGame);
/// No level means the custom game.
void PromptToResumeLevel(StackRef stack, std::optional<TemplateIDType> levelID, Action startNewGame);
/// Whether the saved game holds anything that starting afresh would lose.
bool WantToResume(const SavedSPEGame& saved);

void GetLevel(StackRef stack, TemplateIDType levelID, std::function<void(const GameTemplate&)> cont);
void StartLevelWithoutSaveCheck(StackRef stack, const GameTemplate& level);
void CreateLevelWithoutSaveCheck(StackRef stack, const GameTemplate& level, std::function<void(LocalGamePtr)> cont);

/// Fetches mods for local games to run.
void LoadModsIntoCache(StackRef stack, std::vector<ModIDType> modIDs, Action success);
/// Loads the game's mods and opens its screen.
void StartGame(StackRef stack, LocalGamePtr game);
/// `contOpt` runs also when the game cannot be opened.
void ResumeSavedGame(StackRef stack, const SavedSPEGame& saved, Action contOpt = {});

// While a game is open.

/// For when its screen has loaded: lets the AIs move and makes the first save. True when they were asked to move.
bool GameFinishedLoading(StackRef stack, const LocalGamePtr& game);
/// Lets the AIs move, and saves. They follow the human's commits while one is playing, and the screen's periodic
/// refresh after that. True when they were asked to move.
bool CheckTakeTurns(StackRef stack, const LocalGamePtr& game, bool isRefresh);
/// The human, if still playing.
std::optional<PlayerIDType> TryGetHumanInGame(const ServerGameSP& game);
/// Saves the game again if it has a save and has moved on from it.
void CheckSave(StackRef stack, const ServerGameSP& game);
/// False when the game's save is ahead of it, as when it was played on in another tab.
bool CanPlayGame(const ServerGameSP& game);

}  // namespace SPEManager
}  // namespace quorvel
