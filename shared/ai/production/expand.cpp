/*
 * Plans captures of neutral and fogged territories beside ours, deploying what each attack lacks.
 * The constructor does the weighing: it collects candidates, weighs the bonuses they belong to and
 * then notes which of those bonuses count for each candidate. Go ranks these targets and spends a
 * budget on them, heaviest first. HelpExpansion uses the same weights to choose among attacks
 * already in the order book. Deployments made here raise the weight of their bonuses, so later
 * calls see earlier spending.
 */
#include "shared/ai/production/expand.hpp"

#include <fmt/ranges.h>

namespace quorvel::Prod {
namespace {

using namespace SharedUtility;

constexpr std::string_view kExpandArea = "Expand";
constexpr double kWeighingSeconds = 7;

TerritoryList FindCandidates(const BotState& bot) {
    TerritorySet nextToUs;
    for (const TerritoryIDType ours : bot.OurTerritories()) {
        AddRange(nextToUs, bot.NeighborsOf(ours));
    }
    TerritoryList candidates;
    for (const auto& [id, territory] : bot.Standing.Territories) {
        if ((territory.IsNeutral() || territory.OwnerPlayerID == TerritoryStanding::FogPlayerID) &&
            nextToUs.contains(id)) {
            candidates.push_back(id);
        }
    }
    return candidates;
}

// The threshold is exclusive, since Go keeps only weights above it. The lowest float therefore
// admits any target of ordinary weight, negative ones included.
float MinWeight(const BotState& bot, Expand::Targets targets) {
    if (targets == Expand::Targets::All) {
        return std::numeric_limits<float>::lowest();
    }
    return ExpansionHelper::BaseBonusWeight - (bot.IsFFA ? 10.0f : 0.0f) + static_cast<float>(bot.Vary(0, -9, 9));
}

}  // namespace

ExpandNormal::ExpandNormal(const BotState& bot, OrdersManager& orders) : _bot(bot), _orders(orders) {
    const TerritoryList candidates = FindCandidates(bot);
    WeighBonuses(candidates);
    // CreateTarget looks bonuses up in _bonuses, so WeighBonuses has to come first; otherwise no
    // target would have a bonus or any weight.
    _attackableNeutrals =
        ToDictionary(candidates, std::identity(), [this](TerritoryIDType id) { return CreateTarget(id); });

    AILog::Log(kExpandArea, "Finished weighing {} territories:", candidates.size());
    LogHeaviest(
        kExpandArea, Values(_attackableNeutrals), [this](const auto& target) { return Weight(target); },
        [this](const auto& target) {
            return fmt::format("{} Weight={}", _bot.TerrString(target.ID), Describe(target));
        });
}

void ExpandNormal::WeighBonuses(const TerritoryList& candidates) {
    HashSet<BonusIDType> touched;
    for (const TerritoryIDType id : candidates) {
        AddRange(touched, _bot.BonusesOf(id));
    }
    for (const BonusIDType bonusID : touched) {
        if (auto bonus = TryWeigh(bonusID)) {
            _bonuses.emplace(bonusID, std::move(*bonus));
        }
    }
    AILog::Log(kExpandArea, "GetExpansionWeights called with {} territories.  Weighted {} bonuses:", candidates.size(),
               _bonuses.size());
    LogHeaviest(kExpandArea, Values(_bonuses), &PossibleExpandTargetBonus::BaseWeight, [this](const auto& bonus) {
        return fmt::format("{} Weight={} {} {} CriticalPath={}", _bot.BonusString(bonus.ID), bonus.BaseWeight,
                           bonus.ToTake.ToString(), bonus.Path.ToString(),
                           _bot.TerrStrings(bonus.Path.TerritoriesOnCriticalPath.values_container(), ", "));
    });
}

// A bonus is declined if it is worth nothing, if time has run out, or if no path or number of
// turns can be found for it. The test of its value also keeps WeighBonus from throwing. Targets
// whose bonuses were all declined weigh 0.
auto ExpandNormal::TryWeigh(BonusIDType bonusID) const -> std::optional<PossibleExpandTargetBonus> {
    if (_bot.BonusValue(bonusID) <= 0 || _bot.PastTime(kWeighingSeconds)) {
        return std::nullopt;
    }
    const TerritoryTest weOwn = [this](TerritoryIDType id) { return _bot.Owns(id); };
    std::optional<BonusPath> path = BonusPath::TryCreate(_bot, bonusID, weOwn);
    const auto toTake = path ? TurnsToTake(bonusID, *path) : std::nullopt;
    if (!toTake) {
        return std::nullopt;
    }
    return PossibleExpandTargetBonus{bonusID, ExpansionHelper::WeighBonus(_bot, bonusID, weOwn, toTake->NumTurns),
                                     std::move(*path), *toTake};
}

// Counts the armies on our territories inside the bonus and on our neighbors of its territories.
// The set keeps a territory from counting twice: one with 5 available armies that touches three
// defenders still adds 5.
std::optional<CaptureTerritories> ExpandNormal::TurnsToTake(BonusIDType bonusID, const BonusPath& path) const {
    std::vector<int> defenders;
    TerritorySet inOrAround;
    for (const TerritoryIDType id : _bot.TerritoriesOf(bonusID)) {
        if (_bot.Owns(id)) {
            inOrAround.insert(id);
        } else {
            defenders.push_back(ExpansionHelper::GuessNumberOfArmies(_bot, id).DefensePower());
        }
        AddRange(inOrAround, _bot.OurNeighborsOf(id));
    }
    const auto atHand =
        Sum(inOrAround, [this](TerritoryIDType id) -> std::int64_t { return _orders.GetArmiesAvailable(id); });
    return CaptureTerritories::TryFindTurnsToTake(_bot, path, SaturateToInt(atHand), _bot.BaseIncome().FreeArmies,
                                                  defenders);
}

// Keeps only bonuses present in _bonuses, which is what lets Weight, TryTake and Describe use at()
// without a check. Each of them whose critical path holds the territory adds 1.
ExpandNormal::PossibleExpandTarget ExpandNormal::CreateTarget(TerritoryIDType id) const {
    PossibleExpandTarget target{id};
    for (const BonusIDType bonusID : _bot.BonusesOf(id)) {
        if (const auto* bonus = GetValueOrNull(_bonuses, bonusID)) {
            target.Bonuses.push_back(bonusID);
            target.WeightFromCriticalPath += bonus->Path.TerritoriesOnCriticalPath.contains(id) ? 1.0f : 0.0f;
        }
    }
    return target;
}

// Computed afresh on each call, because TryTake changes the bonus weights. Bonuses of 30 and 20
// and a place on one critical path give 30 + 2 + 1 = 33.
float ExpandNormal::Weight(const PossibleExpandTarget& target) const {
    const auto weights = Select(target.Bonuses, [this](BonusIDType id) { return _bonuses.at(id).Weight(); });
    return ExpansionHelper::WeighMultipleBonuses(weights) + target.WeightFromCriticalPath;
}

void ExpandNormal::Go(int remainingUndeployed, Targets targets) {
    const float minWeight = MinWeight(_bot, targets);
    AILog::Log(kExpandArea, "Expand called with useArmies={}, minWeight={}", remainingUndeployed, minWeight);

    const auto weight = [this](const PossibleExpandTarget& target) { return Weight(target); };
    auto worthwhile =
        Where(Values(_attackableNeutrals), [&](const auto& target) { return weight(target) > minWeight; });
    // Negating the weight puts the heaviest first, and the ID settles ties.
    SortBy(worthwhile, [&](const auto& target) { return std::pair(-weight(target), target.ID); });
    AILog::Log(kExpandArea, "{} items over weight {} ({} total), top:", worthwhile.size(), minWeight,
               _attackableNeutrals.size());
    LogHeaviest(kExpandArea, worthwhile, weight, [this](const auto& target) { return Describe(target); });

    // A budget of 0 still allows attacks from armies already in place, because those need no
    // deployment.
    int budget = std::max(0, remainingUndeployed);
    for (const PossibleExpandTarget& target : worthwhile) {
        // Passing over targets that already have a move into them keeps a second run from
        // attacking them again.
        if (_orders.Book().MovesInto(target.ID).empty()) {
            TryTake(target, budget);
        }
    }
}

// Attacks from a single neighbor, the one with the most available armies, and deploys just the
// difference. If the attack takes 6 and the source has 4, need is 2 and a budget of 5 drops to 3.
// A target that needs more than the budget is skipped with nothing changed, and the caller goes on
// to lighter ones that may cost less.
void ExpandNormal::TryTake(const PossibleExpandTarget& target, int& budget) {
    const auto sources =
        Where(_bot.OurNeighborsOf(target.ID), [this](TerritoryIDType id) { return !_orders.Avoids(id); });
    const TerritoryIDType* source =
        MaxSelectorOrDefault(sources, [this](TerritoryIDType id) { return _orders.GetArmiesAvailable(id); });
    if (!source) {
        return;
    }
    const int attackWith = _bot.ArmiesToTake(ExpansionHelper::GuessNumberOfArmies(_bot, target.ID));
    const int available = _orders.GetArmiesAvailable(*source);
    const int need = std::max(0, attackWith - available);
    if (need > budget) {
        return;
    }
    budget -= need;
    if (!_orders.TryDeploy(*source, need)) {
        return;
    }
    // The whole deployment is credited to each of the target's weighed bonuses. A need of 0 adds
    // nothing, so it does not earn the tie-breaking edge.
    for (const BonusIDType bonusID : target.Bonuses) {
        _bonuses.at(bonusID).DeployedTowardsCapturing += need;
    }
    AILog::Log(kExpandArea, "Expanding into {} from {} with {} by deploying {}, already had {} available",
               _bot.TerrString(target.ID), _bot.TerrString(*source), attackWith, need, available);
    _orders.AddAttack(*source, target.ID, attackWith);
}

// Considers targets that a move from one of the given territories already enters, and picks the
// heaviest. The result points at a move from the order book, so that the caller can reinforce it
// in place.
OrderBook::Move* ExpandNormal::HelpExpansion(const TerritorySet& territories) const {
    const auto attacksOn = [&](TerritoryIDType target) {
        return Where(_orders.Book().MovesInto(target),
                     [&](const OrderBook::Move* move) { return territories.contains(move->From); });
    };
    TerritoryList underAttack;
    for (const TerritoryIDType id : territories) {
        AddRange(underAttack, Where(_bot.NeighborsOf(id), [&](TerritoryIDType target) {
                     return _attackableNeutrals.contains(target) && !attacksOn(target).empty();
                 }));
    }
    const TerritoryIDType* best =
        MaxSelectorOrDefault(underAttack, [this](TerritoryIDType id) { return Weight(_attackableNeutrals.at(id)); });
    // The filter above demanded at least one attack on the target, so there is something to choose
    // from.
    return best ? _bot.Choose(attacksOn(*best)) : nullptr;
}

std::string ExpandNormal::Describe(const PossibleExpandTarget& target) const {
    const auto bonuses = Select(target.Bonuses, [this](BonusIDType id) {
        const PossibleExpandTargetBonus& bonus = _bonuses.at(id);
        return fmt::format("{} weight={} turnsToTake={} armiesNeededToDeploy={} deployed={}", _bot.BonusString(id),
                           bonus.Weight(), bonus.ToTake.NumTurns, bonus.ToTake.ArmiesNeededToDeploy,
                           bonus.DeployedTowardsCapturing);
    });
    return fmt::format("{} Weight={}, CriticalPath={}, Bonuses: {}", _bot.TerrString(target.ID), Weight(target),
                       target.WeightFromCriticalPath, fmt::join(bonuses, ", "));
}

}  // namespace quorvel::Prod
