#include "shared/model/game/combat_roll.hpp"

#include <algorithm>
#include <cmath>

#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/game/game_zk.hpp"

namespace quorvel {
namespace {

/// More armies than this throw their dice together: a battle of an event's billions of armies would otherwise take a
/// draw for each, and hold the turn for minutes.
constexpr int kArmiesRolledOneByOne = 100'000;

double DrawPercentage(bool fast) {
    return fast ? RandomUtility::RandomPercentageFast() : RandomUtility::RandomPercentage();
}

/// The hits of so many armies, drawn from the normal curve that their count follows: its mean and spread are those of
/// a die for each army. Twelve draws, less six, make the standard normal draw, by sums alone, so that it comes out the
/// same on every device.
int CountHitsTogether(int numArmies, double killPercent, bool fast) {
    const double chance = killPercent >= 1 ? 1.0 : killPercent > 0 ? killPercent : 0.0;
    double normal = -6;
    for (int draw = 0; draw < 12; ++draw) {
        normal += DrawPercentage(fast);
    }
    const double mean = numArmies * chance;
    const double hits = std::round(mean + normal * std::sqrt(mean * (1 - chance)));
    return static_cast<int>(std::clamp(hits, 0.0, static_cast<double>(numArmies)));
}

/// Throws a die for every army.
int CountHits(int numArmies, double killPercent, bool fast) {
    if (numArmies > kArmiesRolledOneByOne) {
        return CountHitsTogether(numArmies, killPercent, fast);
    }
    int hits = 0;
    for (int army = 0; army < numArmies; ++army) {
        hits += DrawPercentage(fast) <= killPercent;
    }
    return hits;
}

/// 2.3 becomes 3 three times in ten, and otherwise 2.
int RoundByChance(double value) {
    const double whole = std::trunc(value);
    const bool roundsUp = value > whole && RandomUtility::RandomPercentage() < value - whole;
    return TruncateToInt(roundsUp ? whole + 1 : whole);
}

}  // namespace

int KillsWithoutLuck(int numArmies, double killRate) {
    return RoundHalfAway(killRate * numArmies);
}

int GameZk::Roll(int numArmies, double killPercent, double luckModifier, RoundingModeEnum roundingMode, bool fast) {
    double kills = numArmies * killPercent;
    if (luckModifier != 0 || roundingMode != RoundingModeEnum::StraightRound) {
        kills += (CountHits(numArmies, killPercent, fast) - kills) * luckModifier;
    }
    switch (roundingMode) {
        case RoundingModeEnum::WeightedRandom: return RoundByChance(kills);
        case RoundingModeEnum::StraightRound: return SharedUtility::Round(kills);
    }
    throw std::runtime_error("roundingMode");
}

int RollSimulator::PercentChanceOfSuccess(int attackingArmies, int defendingArmies, double offenseKillPercent,
                                          double defenseKillPercent, double luckPercent,
                                          RoundingModeEnum roundingMode) {
    constexpr int kTrials = 8000;
    const auto roll = [&](int armies, double killPercent) {
        return GameZk::Roll(armies, killPercent, luckPercent, roundingMode);
    };

    int successes = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        const bool defendersLeft = roll(attackingArmies, offenseKillPercent) < defendingArmies;
        if (defendersLeft) {
            continue;
        }
        // Every defender fell, so they were no more than the attackers, and they kill no more than their own number:
        // only as many as the attackers can leave nobody to move in, and only then is the defence rolled.
        const bool attackersLeft =
            attackingArmies != defendingArmies || roll(defendingArmies, defenseKillPercent) < attackingArmies;
        successes += TakesTerritory(attackersLeft, defendersLeft);
    }
    return SharedUtility::Round(100.0 * successes / kTrials, Halves::TowardZero);
}

}  // namespace quorvel
