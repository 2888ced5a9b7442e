#include "shared/model/game/game_enums.hpp"

namespace quorvel {

std::span<const EnumMember> EnumMembers(GameState) {
    using enum GameState;
    static constexpr EnumMember kMembers[] = {{WaitingForPlayers, "WaitingForPlayers"}, {Playing, "Playing"}, {Finished, "Finished"}, {DistributingTerritories, "DistributingTerritories"}};
    return kMembers;
}

std::span<const EnumMember> EnumMembers(GamePlayerState) {
    using enum GamePlayerState;
    static constexpr EnumMember kMembers[] = {{Invited, "Invited"}, {Playing, "Playing"}, {Eliminated, "Eliminated"}, {Won, "Won"}, {Declined, "Declined"}, {RemovedByHost, "RemovedByHost"}, {SurrenderAccepted, "SurrenderAccepted"}, {Booted, "Booted"}, {EndedByVote, "EndedByVote"}};
    return kMembers;
}

std::span<const EnumMember> EnumMembers(ResourceType) {
    using enum ResourceType;
    static constexpr EnumMember kMembers[] = {{Gold, "Gold"}};
    return kMembers;
}

std::span<const EnumMember> EnumMembers(AttackTransferEnum) {
    using enum AttackTransferEnum;
    static constexpr EnumMember kMembers[] = {{Attack, "Attack"}, {Transfer, "Transfer"}, {AttackTransfer, "AttackTransfer"}};
    return kMembers;
}

std::span<const EnumMember> EnumMembers(RoundingModeEnum) {
    using enum RoundingModeEnum;
    static constexpr EnumMember kMembers[] = {{WeightedRandom, "WeightedRandom"}, {StraightRound, "StraightRound"}};
    return kMembers;
}

std::span<const EnumMember> EnumMembers(MoveOrderEnum) {
    using enum MoveOrderEnum;
    static constexpr EnumMember kMembers[] = {{Random, "Random"}, {Cycle, "Cycle"}, {NoLuckCycle, "NoLuckCycle"}};
    return kMembers;
}

std::span<const EnumMember> EnumMembers(GameFogLevel) {
    using enum GameFogLevel;
    static constexpr EnumMember kMembers[] = {{NoFog, "NoFog"}, {LightFog, "LightFog"}, {ModerateFog, "ModerateFog"}, {Foggy, "Foggy"}, {VeryFoggy, "VeryFoggy"}, {ExtremeFog, "ExtremeFog"}};
    return kMembers;
}

}  // namespace quorvel
