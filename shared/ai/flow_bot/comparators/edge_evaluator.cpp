#include "shared/ai/flow_bot/comparators/edge_evaluator.hpp"

#include "shared/foundation/collections/sequences.hpp"

namespace quorvel::Malvik {
namespace {

using namespace SharedUtility;

/// A neutral of no more than this is worth taking just for where it leads.
constexpr int kSteppingStoneArmies = 3;

}  // namespace

Edge EdgeEvaluator::Rate(const BotTerritory& start, const BotTerritory& end) const {
    // Where the move comes from matters only when it attacks an opponent.
    const std::pair key(end.IsOpponents() ? start.ID : end.ID, end.ID);
    if (const auto known = _cache.find(key); known != _cache.end()) {
        return {&start, &end, known->second.Score, known->second.IsDump};
    }
    Edge edge{&start, &end};
    const double worth = Sum(end.Bonuses, [&](const BotBonus* bonus) {
        return end.IsNeutral()     ? ScoreOfExpanding(edge, *bonus)
               : end.IsOpponents() ? ScoreOfAttacking(edge, *bonus)
                                   : ScoreOfHolding(end, *bonus);
    });
    edge.Score = worth / _costs.at(end.ID);
    _cache.emplace(key, edge);
    return edge;
}

double EdgeEvaluator::ScoreOfExpanding(Edge& edge, const BotBonus& bonus) const {
    const BotTerritory& neutral = *edge.End;
    double score = ProgressTowards(bonus, neutral);
    if (neutral.Armies <= kSteppingStoneArmies) {
        if (_analyzer.SoonBeOwned(bonus) && bonus.ArmiesReward >= 2) {
            score += IsFirstTurn() ? 0.1 * bonus.ArmiesReward : 0.2 * bonus.ArmiesReward / bonus.Size();
        }
        if (const double hiddenRewards = HiddenRewardsBehind(neutral); hiddenRewards > 0) {
            score += 0.25 * hiddenRewards;
            edge.IsDump = true;
        }
    }
    for (const BotTerritory* neighbor : neutral.Neighbors) {
        score += ScoutingValue(*neighbor);
    }
    return score;
}

// The territory's share of the reward, discounted where the bonus is dear, poor or contested.
double EdgeEvaluator::ProgressTowards(const BotBonus& bonus, const BotTerritory& neutral) const {
    const int reward = bonus.ArmiesReward;
    const int inTheWay = bonus.GuessedArmiesNotOwnedByUs;
    double score = static_cast<double>(reward) * neutral.Armies / inTheWay;
    if (inTheWay >= 7) {
        score *= 0.7 - 0.05 * (inTheWay - 7);
    }
    if (bonus.ArmiesToNeutralsRatio() < 0.3) {
        score *= 0.35;
    }
    if (!bonus.IsSafe()) {
        return score * 0.65 * (inTheWay >= 5 ? 0.25 : 1);
    }
    if (reward < 1) {
        return score;
    }
    const bool isQuickWin = bonus.Size() <= 4 && reward >= 2 && inTheWay < _seat.BaseIncome().Total();
    return score * 1.1 * (isQuickWin ? 1.3 : 1);
}

double EdgeEvaluator::HiddenRewardsBehind(const BotTerritory& neutral) const {
    for (const BotTerritory* neighbor : neutral.Neighbors) {
        const double rewards = Sum(neighbor->Bonuses, [](const BotBonus* bonus) -> double {
            return bonus->ArmiesReward > 1 && bonus->IsUnvisible() ? bonus->ArmiesReward : 0;
        });
        if (rewards > 0) {
            return rewards;
        }
    }
    return 0;
}

double EdgeEvaluator::ScoutingValue(const BotTerritory& neighbor) const {
    if (std::ranges::any_of(neighbor.Bonuses, &BotBonus::MightBeOwnedByOpponent)) {
        return 0.03;
    }
    if (!neighbor.IsVisible()) {
        return 0.01;
    }
    return IsFirstTurn() && neighbor.IsOpponents() ? 0.02 : 0;
}

double EdgeEvaluator::ScoreOfAttacking(Edge& edge, const BotBonus& bonus) const {
    const double reward = bonus.ArmiesReward;
    double score = reward / std::max(1, bonus.GuessedArmiesNotOwnedByUs);
    if (_analyzer.SoonBeOwned(bonus) && _analyzer.MightBeOwned(bonus)) {
        score += 0.8 * reward;
        edge.IsDump = edge.IsDump || reward >= 2;
    } else if (_analyzer.SoonBeOwned(bonus) || bonus.MightBeOwnedByOpponent()) {
        score += 0.1 * reward;
    }

    // It pushes the opponent back from a bonus of ours.
    const BotBonus* adjacent = edge.End->GetBestAdjacentBonus();
    if (adjacent->GuessedArmiesNotOwnedByUs <= 0 && Contains(edge.Start->Bonuses, adjacent)) {
        score += static_cast<double>(adjacent->ArmiesReward) / bonus.GuessedArmiesNotOwnedByUs;
    }

    // It opens the way to others of the opponent's.
    for (const BotTerritory* neighbor : edge.End->Neighbors) {
        for (const BotBonus* beyond : neighbor->Bonuses) {
            if (!neighbor->IsOurs() && beyond != &bonus && _analyzer.MightBeOwned(*beyond)) {
                score += 0.03 * beyond->ArmiesReward;
            }
        }
    }
    return score;
}

double EdgeEvaluator::ScoreOfHolding(const BotTerritory& territory, const BotBonus& bonus) const {
    const double reward = bonus.ArmiesReward;
    const bool isThreatened = territory.GetStrongestNearestEnemy() > 0;
    double score = 0;
    if (territory.IsFoothold()) {
        score += 0.5 * reward + 0.5 * reward / bonus.Size() * CountWhere(bonus.Territories, &BotTerritory::IsOpponents);
    }
    if (isThreatened && bonus.GuessedArmiesNotOwnedByUs <= 0) {
        const int fronts = CountWhere(bonus.Territories, [](const BotTerritory* other) {
            return other->IsOurs() && other->GetStrongestNearestEnemy() > 0;
        });
        score += 1.2 * reward / std::max(1, fronts);
    }
    for (const BotTerritory* neighbor : territory.Neighbors) {
        if (neighbor->IsNeutral() || neighbor->IsOpponents()) {
            score += (neighbor->IsNeutral() ? 0.1 : 0.4) * Rate(territory, *neighbor).Score;
        }
    }
    if (isThreatened) {
        score += bonus.ArmiesToNeutralsRatio() * 2 * reward / bonus.Size();
    }
    return score;
}

}  // namespace quorvel::Malvik
