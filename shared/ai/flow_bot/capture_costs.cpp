#include "shared/ai/flow_bot/capture_costs.hpp"

#include "shared/ai/common/armies_needed.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Malvik {
namespace {

using namespace SharedUtility;

class Appraiser {
public:
    Appraiser(const Seat& seat, const BotMap& map, const BonusAnalyzer& analyzer)
        : _seat(seat), _analyzer(analyzer), _deployments(OpponentDeployments(seat)) {
        const int fronts = std::max(1, CountWhere(Values(map.Territories), &BotTerritory::IsOpponents));
        _usualReinforcement = std::min(2, analyzer.GetEffectiveTroops() / fronts);
        for (const auto* move :
             PreviousOrders<GameOrderAttackTransfer>(seat, [&](PlayerIDType by) { return by == seat.PlayerID; })) {
            _attackedLastTurn.insert(move->To);
        }
    }

    int CostOf(const BotTerritory& territory) const {
        if (territory.IsNeutral()) {
            return ToCapture(territory.Armies);
        }
        if (!territory.IsOpponents()) {
            return CostToHold(territory);
        }
        const bool guardsBonus = _analyzer.IsInBonusThatMightBeOwned(territory);
        if (const int* deployed = GetValueOrNull(_deployments, territory.ID)) {
            // An opponent tends to deploy where it did before, all the more when it was attacked there.
            const int expected = *deployed / 2 * (_attackedLastTurn.contains(territory.ID) ? 2 : 1);
            return ToCapture(SaturatingAdd(territory.Armies, expected) + (guardsBonus ? 1.0 : 0.0));
        }
        return guardsBonus ? CostToBreakBonus(territory)
                           : ToCapture(SaturatingAdd(territory.Armies, _usualReinforcement));
    }

private:
    int ToCapture(double troops) const { return ArmiesNeededToCapture(_seat.Settings, troops); }

    int CostToHold(const BotTerritory& territory) const {
        return std::max({ToCapture(territory.Armies), SaturatingAdd(territory.GetStrongestNearestEnemy(), 2),
                         SaturatingAdd(territory.Armies, _analyzer.TroopEstimate() / 2)});
    }

    // The opponent will reinforce it to match what it sees of ours.
    int CostToBreakBonus(const BotTerritory& territory) const {
        const int ourStackInSight = MaxOrZero(territory.Neighbors, [](const BotTerritory* neighbor) {
            return neighbor->IsOurs() ? neighbor->Armies : 0;
        });
        const int cost = std::max(ourStackInSight - 1, ToCapture(territory.Armies + 2.0));

        const bool isOnlyWayIn =
            std::ranges::all_of(territory.Bonuses, [](const BotBonus* bonus) { return bonus->VisCount() == 1; });
        const bool isRich =
            std::ranges::any_of(territory.Bonuses, [](const BotBonus* bonus) { return bonus->ArmiesReward > 2; });
        if (!isOnlyWayIn || !isRich) {
            return cost;
        }
        const int income = std::min(_analyzer.TroopEstimate(), _seat.BaseIncome().Total());
        return std::max(cost, ToCapture(Ceiling(_seat.Settings.DefenseKillRate * income)));
    }

    const Seat& _seat;
    const BonusAnalyzer& _analyzer;
    const Dictionary<TerritoryIDType, int> _deployments;
    TerritorySet _attackedLastTurn;
    /// What an opponent's territory of no special interest can expect.
    int _usualReinforcement = 0;
};

}  // namespace

CaptureCosts ConstructCaptureCosts(const Seat& seat, const BotMap& map, const BonusAnalyzer& analyzer) {
    const Appraiser appraiser(seat, map, analyzer);
    CaptureCosts costs;
    for (const auto& [id, territory] : map.Territories) {
        if (territory.IsVisible()) {
            costs.emplace(id, appraiser.CostOf(territory));
        }
    }
    return costs;
}

int ArmiesNeededToCapture(const GameSettings& settings, double troops) {
    return Ceiling(AttackersToKill(troops, settings.OffenseKillRate));
}

}  // namespace quorvel::Malvik
