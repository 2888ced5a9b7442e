#include "shared/ai/flow_bot/bonus_analyzer.hpp"

#include "shared/ai/flow_bot/comparators/tolerant_sort.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Malvik {
namespace {

using namespace SharedUtility;

OpponentModel StartModel(const Seat& seat) {
    const GameStanding& start = seat.DistributionStanding ? *seat.DistributionStanding : seat.Standing;
    const auto armiesAtStart = [&](TerritoryIDType id) -> std::int64_t {
        const Armies& armies = start.Territories.at(id).NumArmies;
        return armies.Fogged() ? seat.Settings.InitialNonDistributionArmies : armies.NumArmies();
    };
    OpponentModel model{.TroopEstimate = seat.Settings.MinimumArmyBonus};
    for (const auto& [id, bonus] : seat.Map.Bonuses) {
        model.BonusBuckets[id] = 0;
        model.BonusCosts[id] = SaturateToInt(Sum(bonus.Territories, armiesAtStart));
    }
    return model;
}

}  // namespace

Dictionary<TerritoryIDType, int> OpponentDeployments(const Seat& seat) {
    Dictionary<TerritoryIDType, int> deployed;
    for (const auto* order : PreviousOrders<GameOrderDeploy>(seat, std::bind_front(&Seat::IsOpponent, &seat))) {
        deployed[order->DeployOn] = SaturatingAdd(ValueOrZero(deployed, order->DeployOn), order->NumArmies);
    }
    return deployed;
}

BonusAnalyzer::BonusAnalyzer(const Seat& seat, const BotMap& map, OpponentModel& model) : _map(map), _model(model) {
    if (_model.BonusCosts.empty()) {
        _model = StartModel(seat);
    } else {
        Process(seat);
    }
    FindSoonOwned();
}

void BonusAnalyzer::Process(const Seat& seat) {
    const Dictionary<TerritoryIDType, int> deployments = OpponentDeployments(seat);
    for (const auto* move : PreviousOrders<GameOrderAttackTransfer>(seat, std::bind_front(&Seat::IsOpponent, &seat))) {
        if (deployments.contains(move->From)) {
            for (const BonusIDType bonusID : seat.BonusesOf(move->To)) {
                int& bucket = _model.BonusBuckets.at(bonusID);
                bucket = SaturatingAdd(bucket, move->NumArmies.ArmiesOrZero());
            }
        }
    }

    // The income that was not seen is taken to have gone into the best bonuses.
    const int deployed = SaturateToInt(Sum(Values(deployments), [](std::int64_t armies) { return armies; }));
    _model.TroopEstimate = std::max(_model.TroopEstimate, deployed);
    int unseen = _model.TroopEstimate - deployed;
    for (const BotBonus* bonus : CandidateBonuses()) {
        const int share = std::clamp(Gap(*bonus), 0, unseen);
        _model.BonusBuckets.at(bonus->ID) += share;
        unseen -= share;
    }

    const auto rewards = Sum(Values(_map.Bonuses), [this](const BotBonus& bonus) -> std::int64_t {
        return MightBeOwned(bonus) ? bonus.ArmiesReward : 0;
    });
    _model.TroopEstimate = std::max(deployed, SaturateToInt(5 + rewards));
}

int BonusAnalyzer::GetEffectiveTroops() const {
    std::int64_t troops = TroopEstimate();
    for (const BotBonus* bonus : CandidateBonuses()) {
        const bool isTempting = RewardRatio(*bonus) > 0.3 && bonus->Size() < 6;
        if (isTempting || Gap(*bonus) <= TroopEstimate()) {
            troops -= std::min(TroopEstimate(), Gap(*bonus));
        }
    }
    return std::max(0, SaturateToInt(troops));
}

bool BonusAnalyzer::MightBeOwned(const BotBonus& bonus) const {
    return bonus.MightBeOwnedByOpponent() && (bonus.IsUnvisible() || Gap(bonus) <= 2);
}

bool BonusAnalyzer::IsInBonusThatMightBeOwned(const BotTerritory& territory) const {
    return std::ranges::any_of(territory.Bonuses, [this](const BotBonus* bonus) { return MightBeOwned(*bonus); });
}

// Those nearly paid for, with little in the way, and with no better bonus to distract the opponent.
void BonusAnalyzer::FindSoonOwned() {
    const auto rivals =
        Where(Select(Values(_map.Bonuses), [](const BotBonus& bonus) { return &bonus; }),
              [this](const BotBonus* bonus) { return bonus->VisCount() <= 1 && !MightBeOwned(*bonus); });
    for (const BotBonus& bonus : Values(_map.Bonuses)) {
        const int inTheWay = CountWhere(bonus.Territories, [](const BotTerritory* territory) {
            return territory->IsVisible() && !territory->IsOpponents();
        });
        if (inTheWay <= std::min(2, bonus.Size() / 2) &&
            std::ranges::none_of(bonus.Territories, &BotTerritory::IsOurs) && Gap(bonus) <= 4 &&
            std::ranges::all_of(rivals, [&](const BotBonus* rival) { return Compare(bonus, *rival) <= 0; })) {
            _soonOwned.insert(bonus.ID);
        }
    }
}

int BonusAnalyzer::Gap(const BotBonus& bonus) const {
    return SaturatingSubtract(_model.BonusCosts.at(bonus.ID), _model.BonusBuckets.at(bonus.ID));
}

double BonusAnalyzer::RewardRatio(const BotBonus& bonus) const {
    return static_cast<double>(bonus.ArmiesReward) / _model.BonusCosts.at(bonus.ID);
}

std::weak_ordering BonusAnalyzer::Compare(const BotBonus& first, const BotBonus& second) const {
    if (const auto byRatio = RewardRatio(second) <=> RewardRatio(first); byRatio < 0 || byRatio > 0) {
        return byRatio < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    return std::pair(first.Size(), second.UnvisCount()) <=> std::pair(second.Size(), first.UnvisCount());
}

std::vector<const BotBonus*> BonusAnalyzer::CandidateBonuses() const {
    std::vector<const BotBonus*> candidates;
    for (const BotBonus& bonus : Values(_map.Bonuses)) {
        if (bonus.UnvisCount() >= 1 && TroopEstimate() >= 2 * bonus.VisCount()) {
            candidates.push_back(&bonus);
        }
    }
    TolerantSort(candidates,
                 [this](const BotBonus* first, const BotBonus* second) { return Compare(*first, *second); });
    return candidates;
}

}  // namespace quorvel::Malvik
