/*
 * Spends armies on chains of attacks in which one stack walks to a bonus and through it. `Go`
 * weighs the bonuses once, then has `TryExpand` look for one affordable chain at a time until none
 * is found. Each candidate is first priced roughly, then planned as a real walk and priced again,
 * and only then deployed for and ordered. The captures are written to `_multiAttackStanding`, a
 * copy of the bot's standing, so a later chain can start where an earlier one ended.
 */
#include "shared/ai/production/multi_attack_expand.hpp"

#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Prod {
namespace {

using namespace SharedUtility;

constexpr std::string_view kMultiAttackArea = "ExpandMultiAttack";
constexpr double kFarSearchSeconds = 5;
constexpr double kPlanningSeconds = 8;

/// Mostly one army more than must stand guard; the random variant sometimes expects none, or up to four.
Armies GuessOpponentNumberOfArmiesInFog(const BotState& bot) {
    if (!bot.UseRandomness) {
        return Armies(bot.Guard() + 1);
    }
    // With two draws of 0 to 5, a sum of 0 adds nothing to the guard, 1 to 7 add one army, 8 adds
    // two and 10 adds four.
    const int dice = RandomUtility::RandomNumber(6) + RandomUtility::RandomNumber(6);
    return Armies(bot.Guard() + (dice == 0 ? 0 : std::max(1, dice - 6)));
}

// `Path` points into the `MultiAttackReach` that found it, so it must not outlive that object.
struct WeighedPath {
    const MultiAttackPathToBonus* Path;
    float Weight;
};

std::vector<WeighedPath> BestFirst(const BotState& bot, const MultiAttackReach& reach,
                                   const Dictionary<BonusIDType, float>& bonusWeights) {
    const float perArmy = ExpansionHelper::ArmyMultiplier(bot.Settings.DefenseKillRate);
    std::vector<WeighedPath> paths;
    for (const auto& [bonusID, weight] : bonusWeights) {
        if (const MultiAttackPathToBonus* path = reach.PathTo(bonusID)) {
            // Only the defence before the bonus is charged here. If an army costs 15, a bonus of
            // weight 1200 behind 10 armies drops to 1050 and falls behind an adjacent one of 1100.
            paths.push_back({path, weight - perArmy * static_cast<float>(path->ArmiesNeedToKillToGetThere)});
        }
    }
    SortByDescending(paths, &WeighedPath::Weight);
    return paths;
}

}  // namespace

MultiAttackExpand::MultiAttackExpand(const BotState& bot, OrdersManager& orders)
    : _bot(bot), _orders(orders), _multiAttackStanding(bot.Standing), _normal(bot, orders) {}

// The loop ends because each success makes at least one more territory ours in the planned
// standing, and a bonus that is all ours there has no path any more.
void MultiAttackExpand::Go(int remainingUndeployed, Targets targets) {
    // A map of 300 territories is searched 30 steps out, one of 42 only 5.
    Pass pass{.ArmiesLeft = remainingUndeployed,
              .MaxDistance = targets == Targets::All ? std::max(5, Count(_bot.Map.Territories) / 10) : 1,
              .BonusWeights = WeighBonuses()};
    const auto& weights = pass.BonusWeights;
    AILog::Log(kMultiAttackArea, "remainingUndeployed={}. {} base weights: ", remainingUndeployed, weights.size());
    LogHeaviest(
        kMultiAttackArea, Keys(weights), [&](BonusIDType id) { return weights.at(id); },
        [&](BonusIDType id) { return fmt::format("{} Weight={}", _bot.BonusString(id), weights.at(id)); });

    // The end of each chain is a new border with a stack on it, so the search starts afresh every time.
    while (TryExpand(pass)) {
    }
    if (targets == Targets::All) {
        _normal.Go(pass.ArmiesLeft, targets);
    }
}

OrderBook::Move* MultiAttackExpand::HelpExpansion(const TerritorySet& territories) const {
    return _normal.HelpExpansion(territories);
}

Dictionary<BonusIDType, float> MultiAttackExpand::WeighBonuses() const {
    const TerritoryTest weOwn = [this](TerritoryIDType id) { return _bot.Owns(id); };
    Dictionary<BonusIDType, float> weights;
    for (const BonusIDType bonusID : Keys(_bot.Map.Bonuses)) {
        if (_bot.BonusValue(bonusID) > 0) {
            // One turn, because a chain takes the whole bonus in the turn it is ordered.
            weights.emplace(bonusID, ExpansionHelper::WeighBonus(_bot, bonusID, weOwn, 1));
        }
    }
    return weights;
}

bool MultiAttackExpand::TryExpand(Pass& pass) {
    const GameStanding& standing = _multiAttackStanding;
    TerritoryList borders =
        Where(Keys(standing.Territories), [&](TerritoryIDType id) { return _bot.IsBorderTerritory(standing, id); });
    SortByDescending(borders, [&](TerritoryIDType id) { return standing.Territories.at(id).NumArmies.NumArmies(); });

    for (const TerritoryIDType border : borders) {
        // Returning false also ends the loop in `Go`, so no other chain is tried after this.
        if (_bot.PastTime(kPlanningSeconds)) {
            return false;
        }
        // The shorter distance is stored in the pass, so it holds for all later searches of this
        // `Go` as well.
        if (pass.MaxDistance > 1 && _bot.PastTime(kFarSearchSeconds)) {
            AILog::Log("MultiAttackExpand", "Due to slow speed, reducing bonus search distance from {} to 1",
                       pass.MaxDistance);
            pass.MaxDistance = 1;
        }
        // Our own territory can start a chain without a stack, since armies can be deployed on it.
        // One that is only captured in the plan needs armies to spare.
        if ((_bot.Owns(border) || StackOn(border) > 0) && TryExpandFrom(border, pass)) {
            return true;
        }
    }
    return false;
}

bool MultiAttackExpand::TryExpandFrom(TerritoryIDType border, Pass& pass) {
    const int stack = StackOn(border);
    const int deployable = _bot.Owns(border) ? pass.ArmiesLeft : 0;
    const MultiAttackReach reach(_bot, _multiAttackStanding, border, pass.MaxDistance,
                                 SaturatingAdd(stack, deployable));

    for (const auto& [path, weight] : BestFirst(_bot, reach, pass.BonusWeights)) {
        // This estimate needs no walkable order, so it weeds out paths before the costlier search
        // in `TryPlan`. With an estimate of 12 and a stack of 5, 7 must be deployable; if not, a
        // path of lower weight may still be cheap enough.
        const int estimate = ArmiesToTake(reach.EverythingToTake(*path));
        const int toDeploy = std::max(0, estimate - stack);
        if (toDeploy > deployable) {
            continue;
        }
        if (AILog::IsCapturing()) {
            AILog::Log(
                kMultiAttackArea,
                "Considering expansion to bonus {} from {}.  stackSize={} estimatedArmiesNeedToDeploy={} weight={} "
                "ArmiesNeedToKillToGetThere={} EstArmiesNeededToCapture={} armiesLeft={} PathToGetThere={}",
                _bot.BonusString(path->BonusID), _bot.TerrString(border), stack, toDeploy, weight,
                path->ArmiesNeedToKillToGetThere, estimate, pass.ArmiesLeft,
                _bot.TerrStrings(reach.Approach(*path), " -> "));
        }
        const std::optional<TerritoryList> plan = reach.TryPlan(*path);
        if (!plan) {
            AILog::Log(kMultiAttackArea, " - Could not find a plan");
        } else if (TryCapture(border, *plan, pass)) {
            return true;
        }
    }
    return false;
}

bool MultiAttackExpand::TryCapture(TerritoryIDType border, const TerritoryList& plan, Pass& pass) {
    // Priced anew on the actual walk; with randomness on, the guesses for fogged opponents are
    // also drawn again, so the result can differ from the estimate.
    const int toDeploy = std::max(0, ArmiesToTake(plan) - StackOn(border));
    if (toDeploy > pass.ArmiesLeft) {
        AILog::Log(kMultiAttackArea, " - actualArmiesNeedToDeploy={} is not enough, have {}", toDeploy,
                   pass.ArmiesLeft);
        return false;
    }
    // A border captured by an earlier chain is not ours yet and would be refused, so its armies go
    // where that chain's were deployed. If a chain from A ends at B, whatever a chain from B lacks
    // is put on A.
    const TerritoryIDType deployOn = GetOr(_stackStartedFrom, border, border);
    // Must come before the changes below: a refusal then leaves the pass, the orders and the
    // planned standing untouched, and the next path can be tried.
    if (!_orders.TryDeploy(deployOn, toDeploy)) {
        AILog::Log(kMultiAttackArea, " - Could not deploy armies");
        return false;
    }
    pass.ArmiesLeft -= toDeploy;
    AILog::Log(kMultiAttackArea, " - Attempting to capture. actualArmiesNeedToDeploy={} plan={}", toDeploy,
               _bot.TerrStrings(plan, " -> "));
    Execute(border, plan, deployOn);
    return true;
}

void MultiAttackExpand::Execute(TerritoryIDType border, const TerritoryList& plan, TerritoryIDType deployedOn) {
    TerritoryIDType from = border;
    for (const TerritoryIDType to : plan) {
        _orders.AddAttack(from, to, 100, {.ByPercent = true});

        const int losses = _bot.LossesAgainst(ExpansionHelper::GuessNumberOfArmies(_bot, to).DefensePower());
        const Armies stack = std::exchange(_multiAttackStanding.Territories.at(from).NumArmies, Armies(_bot.Guard()));
        _multiAttackStanding.Territories.at(to) = {to, _bot.PlayerID, stack.Subtract(Armies(losses))};
        // Storing the first origin rather than `from` keeps the link right over several chains:
        // from A to B, then from B to C, C still leads to A.
        _stackStartedFrom[to] = deployedOn;
        from = to;
    }
}

// With a guard of 1, 7 armies make a stack of 6; a territory at or below its guard gives 0.
int MultiAttackExpand::StackOn(TerritoryIDType id) const {
    return std::max(0, _multiAttackStanding.Territories.at(id).NumArmies.NumArmies() - _bot.Guard());
}

int MultiAttackExpand::ArmiesToTake(const TerritoryList& chain) const {
    return _bot.ArmiesToTakeMultiAttack(Select(chain, [this](TerritoryIDType id) {
        const TerritoryStanding& territory = _multiAttackStanding.Territories.at(id);
        return territory.NumArmies.Fogged() && _bot.IsOpponent(territory.OwnerPlayerID)
                   ? GuessOpponentNumberOfArmiesInFog(_bot)
                   : ExpansionHelper::GuessNumberOfArmies(_bot, territory);
    }));
}

}  // namespace quorvel::Prod
