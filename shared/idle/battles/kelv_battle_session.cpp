#include "shared/idle/battles/kelv_battle_session.hpp"

#include <algorithm>
#include <stdexcept>

#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/idle/assets/kelv_asset.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

KelvBattleTargetMode KelvBattleAttackData::RandomTargetMode(bool allowFewestUnconquered) {
    if (allowFewestUnconquered) {
        return static_cast<KelvBattleTargetMode>(RandomUtility::RandomNumber(4));
    }
    constexpr KelvBattleTargetMode kModes[] = {KelvBattleTargetMode::MostTerritories,
                                               KelvBattleTargetMode::MostArmiesPerSec, KelvBattleTargetMode::Random};
    return kModes[RandomUtility::RandomNumber(3)];
}

std::vector<TerritoryIDType> KelvBattleAttackData::AttackTerrs(KelvBattleAttack attack, const KelvSession& session) {
    const KelvSessionPlayer& sp = session.SP();
    const MapDetails& map = session.Map();
    const KelvLevel& level = session.Level();
    std::vector<TerritoryIDType> owned(sp.TerritoriesOwned().begin(), sp.TerritoriesOwned().end());
    const auto first = [](std::vector<TerritoryIDType> list, std::size_t count) {
        list.resize(std::min(list.size(), count));
        return list;
    };
    const auto sortedBy = [&](auto key, bool descending) {
        std::vector<TerritoryIDType> list = owned;
        std::ranges::stable_sort(list, [&](TerritoryIDType a, TerritoryIDType b) {
            const double ka = key(map.Territory(a));
            const double kb = key(map.Territory(b));
            return descending ? ka > kb : ka < kb;
        });
        return first(list, 5);
    };
    const auto withAsset = [&](KelvAssetKind kind) {
        std::vector<TerritoryIDType> list;
        for (const TerritoryIDType t : owned) {
            const auto reward = level.TerritoryReward.find(t);
            if (reward != level.TerritoryReward.end() && reward->second.Asset && reward->second.Asset->Kind() == kind) {
                list.push_back(t);
            }
        }
        return list;
    };
    const auto x = [](const TerritoryDetails& t) { return t.MiddlePointX; };
    const auto y = [](const TerritoryDetails& t) { return t.MiddlePointY; };
    switch (attack) {
        case KelvBattleAttack::RandomTerritories: return first(RandomUtility::OrderByRandom(owned), 5);
        case KelvBattleAttack::NorthernTerritories: return sortedBy(y, false);
        case KelvBattleAttack::WesternTerritories: return sortedBy(x, false);
        case KelvBattleAttack::SouthernTerritories: return sortedBy(y, true);
        case KelvBattleAttack::EasternTerritories: return sortedBy(x, true);
        case KelvBattleAttack::LastTerritories: {
            std::vector<TerritoryIDType> list;
            for (auto t = level.TerritoryOrder.rbegin(); t != level.TerritoryOrder.rend() && list.size() < 5; ++t) {
                if (sp.Owns(*t)) {
                    list.push_back(*t);
                }
            }
            return list;
        }
        case KelvBattleAttack::ArmyCamps: {
            const std::vector<TerritoryIDType> camps = withAsset(KelvAssetKind::ArmyCamp);
            if (camps.empty()) {
                return {};
            }
            return {RandomUtility::Random(camps)};
        }
        case KelvBattleAttack::Mines: return first(withAsset(KelvAssetKind::Mine), 2);
        case KelvBattleAttack::SmelterCrafters: return first(withAsset(KelvAssetKind::SmelterOrCrafter), 2);
    }
    throw std::runtime_error("attack " + EnumName(attack));
}

int KelvBattleSession::EnforceAttack(KelvSession& session, const KelvBattle& battle, KelvBattleAttack attack,
                                     const KelvPlayer& player) {
    const double strength =
        std::min(battle.AttackMaximum,
                 std::max(battle.AttackMinimum, session.Age * battle.AttackSlope + battle.AttackIntercept));
    const double clanProtection = player.GetClanRewardValue(ClanWarRewardType::BattleProtection);
    const bool protectionFlag = player.BattleProtection10();
    std::vector<TerritoryIDType> candidates = KelvBattleAttackData::AttackTerrs(attack, session);
    std::erase_if(candidates, [&](TerritoryIDType t) { return session.Level().StartingTerritories.contains(t); });
    if (candidates.empty()) {
        return 0;
    }
    if (!session.TerritoryDiscountOpt) {
        session.TerritoryDiscountOpt.emplace();
    }
    KelvSessionPlayer& sp = session.SP();
    std::vector<KelvConquerData> conquests;
    const double each =
        strength * (1 - clanProtection) * (protectionFlag ? 0.9 : 1.0) / static_cast<double>(candidates.size());
    for (const TerritoryIDType terrID : candidates) {
        sp.RemoveTerritory(terrID);
        session.ResetTerritoryCostTo(terrID, each);
        KelvReward reward = session.Level().TerritoryReward.at(terrID).WithoutConsumables();
        if (reward.Asset) {
            sp.AssetsOwned.erase(reward.Asset->ID);
        }
        conquests.push_back({std::nullopt, KelvRewardLocation::FromTerritory(terrID), std::move(reward), &sp});
    }
    if (session.TerritoryConqueredOpt) {
        session.TerritoryConqueredOpt(conquests, true);
    }
    return static_cast<int>(candidates.size());
}

}  // namespace quorvel
