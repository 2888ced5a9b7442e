#pragma once

#include <cstdint>
#include <stdexcept>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

enum class GameState : std::int32_t { WaitingForPlayers = 2, Playing, Finished, DistributingTerritories };

enum class GamePlayerState : std::uint8_t {
    Invited = 1,
    Playing,
    Eliminated,
    Won,
    Declined,
    RemovedByHost,
    SurrenderAccepted,
    Booted,
    EndedByVote,
};

enum class ResourceType : std::int32_t { Gold = 1 };
enum class AttackTransferEnum : std::uint8_t { Attack = 1, Transfer, AttackTransfer };
enum class RoundingModeEnum : std::uint8_t { WeightedRandom, StraightRound };
enum class MoveOrderEnum : std::uint8_t { Random, Cycle, NoLuckCycle };
enum class GameFogLevel : std::uint8_t { NoFog = 1, LightFog, ModerateFog, Foggy, VeryFoggy, ExtremeFog };
enum class BootTimer : std::int32_t { Direct = 1, Auto };

using ResourceAmounts = Dictionary<ResourceType, int>;

/// The team of a player who has none.
inline constexpr TeamIDType NoTeam{-1};

namespace ZkUtility {

/// The player left, or was sent away, before the game began.
constexpr bool RemovedAtLobby(GamePlayerState state) {
    return state == GamePlayerState::Declined || state == GamePlayerState::RemovedByHost;
}

constexpr bool Lost(GamePlayerState state) {
    return state == GamePlayerState::Eliminated || state == GamePlayerState::SurrenderAccepted ||
           state == GamePlayerState::Booted;
}

/// The history counts one step more than there are turns, so counters 0 and 1 both stand for turn 0.
constexpr int ToTurnNumber(TurnCounter turn) {
    return turn.GetValue() > 0 ? turn.GetValue() - 1 : turn.GetValue();
}

constexpr TurnCounter ToTurnCounter(int turnNumber) {
    return TurnCounter(turnNumber > 0 ? turnNumber + 1 : turnNumber);
}

/// Whether the fog hides some territories altogether, and not just their armies.
constexpr bool ContainsFoggedTerritories(GameFogLevel fog) {
    if (fog < GameFogLevel::NoFog || fog > GameFogLevel::ExtremeFog) {
        throw std::runtime_error("ContainsFoggedTerritories");
    }
    return fog >= GameFogLevel::Foggy;
}

}  // namespace ZkUtility
}  // namespace quorvel
