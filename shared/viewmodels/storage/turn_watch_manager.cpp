#include "shared/viewmodels/storage/turn_watch_manager.hpp"

#include <map>

#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::TurnWatchManager {
namespace {

struct ViewedTurnsByBucket : std::map<std::string, std::map<GameIDType, int>> {};

std::map<GameIDType, int>& ViewedTurns() {
    return RunState<ViewedTurnsByBucket>()[LocalStorageVM::PlayerSpecificBucketName()];
}

std::string Key(GameIDType gameID) {
    return fmt::format("TurnWatchManager_{}", gameID);
}

}  // namespace

bool HasViewedTurn(GameIDType gameID, int turnNumber) {
    auto& viewed = ViewedTurns();
    if (!viewed.contains(gameID)) {
        const auto stored = LocalStorageVM::PlayerSpecificBucket()->Get<int>(Key(gameID));
        if (!stored) {
            return false;
        }
        viewed[gameID] = *stored;
    }
    return viewed[gameID] >= turnNumber;
}

void RecordTurnViewed(GameIDType gameID, int numberOfTurns) {
    auto& viewed = ViewedTurns();
    if (!viewed.contains(gameID) || viewed[gameID] < numberOfTurns) {
        LocalStorageVM::PlayerSpecificBucket()->SetValue(Key(gameID), numberOfTurns);
        viewed[gameID] = numberOfTurns;
    }
}

}  // namespace quorvel::TurnWatchManager
