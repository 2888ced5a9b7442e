#include "shared/ai/production/defend_attack.hpp"

#include "shared/ai/production/map_analysis.hpp"
#include "shared/ai/production/weighted_draws.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Prod {
namespace {

using namespace SharedUtility;

constexpr double kOffenseSeconds = 8;
/// More defenders than this are placed a twentieth at a time.
constexpr int kMostPlacedSingly = 1000;

/// The stronger their side of the border is against ours, the more it matters. Small stacks tell nothing.
double StrengthRatio(const BotState& bot, const PossibleAttack& attack) {
    const int ours = bot.ArmiesOn(attack.From).NumArmies();
    const Armies& defenders = bot.ArmiesOn(attack.To);
    int theirs = defenders.DefensePowerOr(ours / 2);
    if (defenders.Fogged() && bot.UseRandomness) {
        theirs = RandomUtility::RandomNumber(SaturatingMultiply(2, std::max(0, ours)));
    }
    return SaturatingAdd(ours, theirs) < 10 ? 1 : static_cast<double>(theirs) / std::max(1, ours);
}

PossibleAttack Weigh(const BotState& bot, TerritoryIDType from, TerritoryIDType to) {
    const double threat = bot.ThreatOf(bot.OwnerOf(to)) / 10.0;
    PossibleAttack attack{from, to, threat, threat};

    // A bonus that contains an opponent's territory is never ours, so any bonus of `to` counts as a foreign one.
    if (!bot.BonusesOf(to).empty()) {
        for (const BonusIDType bonusID : bot.BonusesOf(from)) {
            attack.DefenseImportance += bot.PlayerControlsBonus(bonusID) ? 10.0 * bot.BonusValue(bonusID) : 0;
        }
    }
    for (const BonusIDType bonusID : bot.BonusesOf(to)) {
        if (bot.OpponentMightControlBonus(bonusID)) {
            attack.OffenseImportance += bot.BonusValue(bonusID) * (bot.IsFFA ? 4.0 : 10.0);
        }
    }
    const double ratio = StrengthRatio(bot, attack);
    attack.DefenseImportance *= ratio;
    attack.OffenseImportance *= ratio;
    return attack;
}

void NormalizeWeights(std::vector<PossibleAttack>& attacks) {
    double lowest = std::numeric_limits<double>::max();
    for (const PossibleAttack& attack : attacks) {
        lowest = std::min({lowest, attack.DefenseImportance, attack.OffenseImportance});
    }
    for (PossibleAttack& attack : attacks) {
        attack.DefenseImportance -= lowest - 10;
        attack.OffenseImportance -= lowest - 10;
    }
}

std::vector<PossibleAttack> WeightAttacks(const BotState& bot) {
    std::vector<PossibleAttack> attacks;
    for (const TerritoryIDType from : bot.OurTerritories()) {
        for (const TerritoryIDType to : bot.NeighborsOf(from)) {
            if (bot.IsOpponent(bot.OwnerOf(to))) {
                attacks.push_back(Weigh(bot, from, to));
            }
        }
    }
    NormalizeWeights(attacks);
    return attacks;
}

void LogMostImportant(const BotState& bot, std::string_view area, const std::vector<PossibleAttack>& attacks,
                      double PossibleAttack::*importance) {
    LogHeaviest(area, attacks, importance, [&](const PossibleAttack& attack) {
        return fmt::format("From {} to {}.  DefenseImportance={} OffensiveImportance={}", bot.TerrString(attack.From),
                           bot.TerrString(attack.To), attack.DefenseImportance, attack.OffenseImportance);
    });
}

struct AttackForce {
    int Size = 0;
    bool Commanders = true;
};

/// What it takes and a margin. One time in twenty the random variant tries with too few, as a human might.
AttackForce PlanForce(const BotState& bot, const PossibleAttack& attack) {
    const int needed = bot.ArmiesToTake(ExpansionHelper::GuessNumberOfArmies(bot, attack.To));
    const double margin = bot.UseRandomness ? RandomUtility::RandomPercentage() * 0.2 : 0.1;
    const int planned = SaturatingAdd(needed, RoundHalfAway(margin * needed));
    if (!bot.UseRandomness || RandomUtility::RandomNumber(20) != 0) {
        return {planned};
    }
    const int fewer = RoundHalfAway(RandomUtility::RandomPercentage() * planned);
    if (fewer != planned) {
        AILog::Log("Offense",
                   "Willing to do a \"stupid\" attack from {} to {}: attacking with {} instead of our planned {}",
                   bot.TerrString(attack.From), bot.TerrString(attack.To), fewer, planned);
    }
    return {.Size = fewer, .Commanders = false};
}

}  // namespace

DefendAttack::DefendAttack(const BotState& bot, OrdersManager& orders)
    : _bot(bot), _orders(orders), _weightedMoves(WeightAttacks(bot)) {}

void DefendAttack::Go(int incomeToUse) {
    if (_weightedMoves.empty()) {
        AILog::Log("DefendAttack", "No attacks or defenses to do, skipping DefendAttack");
        return;
    }
    // With multi-attack it is the expansion stage that goes on the offensive.
    const double usualRatio = _bot.Settings.MultiAttack ? 0 : _bot.IsFFA ? 0.3 : 0.6;
    const double offenseRatio = usualRatio + _bot.Vary(0, -0.15, 0.15);
    const int offense = RoundHalfAway(offenseRatio * incomeToUse);
    const int defense = SaturatingSubtract(incomeToUse, offense);
    AILog::Log("DefendAttack", "offenseRatio={}: {} armies go to offense, {} armies go to defense", offenseRatio,
               offense, defense);
    DoDefense(defense);
    DoOffense(offense);
}

void DefendAttack::DoDefense(int armies) {
    AILog::Log("Defense", "{} defend ops:", _weightedMoves.size());
    LogMostImportant(_bot, "Defense", _weightedMoves, &PossibleAttack::DefenseImportance);

    const Tally tally = _bot.UseRandomness ? DefendAtRandom(armies) : DefendInRounds(armies);
    if (AILog::IsCapturing()) {
        const auto mostFirst = OrderByDescending(Keys(tally), [&](TerritoryIDType id) { return tally.at(id); });
        const auto describe = [&](TerritoryIDType id) {
            return fmt::format("{} with {}", _bot.TerrString(id), tally.at(id));
        };
        AILog::Log("Defense", "Defended {} territories: {}", tally.size(),
                   JoinStrings(Select(mostFirst, describe), ", "));
    }
}

// An army at a time to each border of at least average importance, in rounds. More armies than are placed singly
// are shared out between the borders a round at a time, each border taking as large a share as it can, so that the
// rounds are few however many armies there are.
DefendAttack::Tally DefendAttack::DefendInRounds(int armies) {
    auto defenses = OrderByDescending(_weightedMoves, &PossibleAttack::DefenseImportance);
    const double average = Sum(defenses, &PossibleAttack::DefenseImportance) / Count(defenses);
    std::erase_if(defenses, [average](const PossibleAttack& defense) { return defense.DefenseImportance < average; });

    Tally tally;
    for (int before = 0; armies > 0 && armies != before;) {
        before = armies;
        const int borders = std::max(1, static_cast<int>(defenses.size()));
        const int share = armies > kMostPlacedSingly ? std::max(1, armies / borders) : 1;
        for (const PossibleAttack& defense : defenses) {
            for (int step = std::min(share, armies); step >= 1; step /= 2) {
                if (_orders.TryDeploy(defense.From, step)) {
                    tally[defense.From] += step;
                    armies -= step;
                    break;
                }
            }
        }
    }
    return tally;
}

DefendAttack::Tally DefendAttack::DefendAtRandom(int armies) {
    const WeightedUrn urn(Select(_weightedMoves, &PossibleAttack::DefenseImportance));
    const int chunk = armies / 20;
    Tally tally;
    for (int left = armies; left > 0;) {
        const TerritoryIDType id = _weightedMoves[urn.Draw()].From;
        if (armies > kMostPlacedSingly && _orders.TryDeploy(id, chunk)) {
            tally[id] += chunk;
            left -= chunk;
            continue;
        }
        if (_orders.TryDeploy(id, 1)) {
            ++tally[id];
        }
        --left;
    }
    return tally;
}

void DefendAttack::DoOffense(int armiesToOffense) {
    AILog::Log("Offense", "{} attack ops: ", _weightedMoves.size());
    LogMostImportant(_bot, "Offense", _weightedMoves, &PossibleAttack::OffenseImportance);

    std::vector<PossibleAttack> attacks = _weightedMoves;
    _bot.Rank(attacks, &PossibleAttack::OffenseImportance);
    for (const PossibleAttack& attack : attacks) {
        if (_bot.UseRandomness && armiesToOffense == 0 && _bot.PastTime(kOffenseSeconds)) {
            return;
        }
        TryDoAttack(attack, armiesToOffense);
    }
}

void DefendAttack::TryDoAttack(const PossibleAttack& attack, int& armiesToOffense) {
    const AttackForce force = PlanForce(_bot, attack);
    const int need = std::max(0, force.Size - _orders.GetArmiesAvailable(attack.From));
    if (armiesToOffense >= need) {
        if (need > 0 && !_orders.TryDeploy(attack.From, need)) {
            return;
        }
        armiesToOffense -= need;
        _orders.AddAttack(attack.From, attack.To, force.Size, {.Commanders = force.Commanders});
        AILog::Log("Offense", "Attacking from {} to {} with {} by deploying {}", _bot.TerrString(attack.From),
                   _bot.TerrString(attack.To), force.Size, need);
    } else if (armiesToOffense >= 1 && _orders.TryDeploy(attack.From, armiesToOffense)) {
        AILog::Log("Offense", "Could not attack from {} to {} with {}. Short by {}.  Just deploying {} to the source.",
                   _bot.TerrString(attack.From), _bot.TerrString(attack.To), force.Size, need, armiesToOffense);
        armiesToOffense = 0;
    }
}

}  // namespace quorvel::Prod
