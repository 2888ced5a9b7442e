#include "shared/idle/battles/kelv_battle_rewards.hpp"

namespace quorvel::KelvBattleRewards {
namespace {

using Rarity = KelvArtifactRarity;
using Power = KelvPowerType;

KelvPlayerReward Artifact(const char* id, Rarity rarity) {
    return {id, 0, rarity, std::nullopt, std::string()};
}
KelvPlayerReward APReward(const char* id, double ap) {
    return {id, ap, std::nullopt, std::nullopt, std::string()};
}
KelvPlayerReward PowerReward(const char* id, Power power) {
    return {id, 0, std::nullopt, power, std::string()};
}

}  // namespace

Dictionary<int, KelvPlayerReward> RankRewards() {
    Dictionary<int, KelvPlayerReward> rewards;
    rewards.emplace(1, Artifact("Rank1", Rarity::Epic));
    rewards.emplace(2, APReward("Rank2", 100));
    rewards.emplace(3, PowerReward("Rank3", Power::InspireMercenaries));
    rewards.emplace(4, Artifact("Rank4", Rarity::Rare));
    rewards.emplace(5, PowerReward("Rank5", Power::FreeCache));
    return rewards;
}

Dictionary<int, KelvPlayerReward> BattlePointAwards() {
    Dictionary<int, KelvPlayerReward> rewards;
    rewards.emplace(50, Artifact("BP1", Rarity::Poor));
    rewards.emplace(100, PowerReward("BP2", Power::AdvanceTimeHour));
    rewards.emplace(200, Artifact("BP3", Rarity::Common));
    rewards.emplace(400, PowerReward("BP4", Power::FreeCache));
    rewards.emplace(800, Artifact("BP5", Rarity::Uncommon));
    rewards.emplace(1600, APReward("BP6", 50));
    rewards.emplace(3200, Artifact("BP7", Rarity::Rare));
    rewards.emplace(6400, PowerReward("BP8", Power::InspireMercenaries));
    rewards.emplace(12800, APReward("BP9", 300));
    rewards.emplace(25600, Artifact("BP10", Rarity::Epic));
    rewards.emplace(51200, PowerReward("BP11", Power::MultiLevel));
    rewards.emplace(102400, Artifact("BP12", Rarity::Legendary));
    return rewards;
}

}  // namespace quorvel::KelvBattleRewards
