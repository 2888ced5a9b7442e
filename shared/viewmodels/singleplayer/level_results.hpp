#pragma once

#include <functional>
#include <optional>

#include "shared/protocol/games/end_game_records.hpp"
#include "shared/protocol/levels/level_records.hpp"
#include "shared/protocol/levels/level_results.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/singleplayer/local_game.hpp"

namespace quorvel {

struct SavedSPEGame;

enum class SaveToProfileResult { Success, FailedDueToConnection, NotSavableLevel, Skipped };

/// How recording a game went, for the window at its end.
struct RecordOutcome {
    SaveToProfileResult Result = SaveToProfileResult::Success;
    RecordSPEReturnType TopScore = RecordSPEReturnType::None;
    std::optional<EndGameWindowDataSPE> EndGameData;
};

/// The player's results. The device keeps those of the level path, and the server all those of a signed-in player.
/// What a reply brings for a player who has signed out meanwhile is dropped.
namespace SPEManager {

/// The data is the one cached copy: whoever changes it also saves it, through `LocalResultsVM`.
using GotSPEData = std::function<void(SPEData&)>;
using Recorded = std::function<void(const RecordOutcome&)>;

/// The current player's results. The first call for a signed-in player merges the server's with the device's.
void PathSPEData(StackRef stack, GotSPEData cont);
/// The same from the device alone.
void DeserializeLocalResults(const GotSPEData& cont);
void GetLevelResult(StackRef stack, TemplateIDType levelID, std::function<void(std::optional<LevelResults>)> cont);

void Record(StackRef stack, const LocalGamePtr& game, RecordSPEType type, Recorded contOpt = {});
/// Sends the server a saved game's win, if it has not had it.
void CheckRecordSavedWin(StackRef stack, const SavedSPEGame& saved, const LocalGamePtr& game);
/// Catches up on the saved games that were won but not recorded: for want of a connection, or because the
/// application closed while the last turn was playing.
void CheckForMissedRecords(StackRef stack);

/// Records the finished game and has its end shown. After that, a level that was being beaten to publish it is
/// published.
void GameEnded(StackRef stack, const LocalGamePtr& game, Recorded showEndGameWindow);

}  // namespace SPEManager
}  // namespace quorvel
