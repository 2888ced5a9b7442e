#include "shared/viewmodels/singleplayer/local_game.hpp"

#include <mutex>

#include "shared/authority/local/server_game_sp.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {

std::optional<PlayerIDType> HumanOf(const ServerGameSP& game) {
    for (const auto& [id, player] : game.ClientPlayers) {
        if (!player.IsAI) {
            return id;
        }
    }
    return std::nullopt;
}

bool HumanHasWon(const ServerGameSP& game) {
    const std::optional<PlayerIDType> human = HumanOf(game);
    return human && game.Game.Players.at(*human).State == GamePlayerState::Won;
}

GameIDType SPEIdentity::NextGameID() {
    constexpr const char* kKey = "GameIdentity";
    // Two games made at once must not share an id: the counter is read and moved on in one step.
    static std::mutex counterLock;
    const std::scoped_lock lock(counterLock);
    const LocalStorageVM::Bucket bucket = LocalStorageVM::SharedBucket();
    const GameIDType stored(bucket->Get<int>(kKey).value_or(MinIdentity));
    const GameIDType next = IsSinglePlayer(stored) ? stored : GameIDType(MinIdentity);
    bucket->SetValue(kKey, next.GetValue() + 1);
    return next;
}

}  // namespace quorvel
