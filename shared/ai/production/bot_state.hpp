#pragma once

#include "shared/ai/ai_log.hpp"
#include "shared/ai/common/seat.hpp"
#include "shared/ai/production/weighted_draws.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/game/combat_roll.hpp"

namespace quorvel::Prod {

/// What the production bot knows and believes during one decision.
class BotState : public Seat {
public:
    const bool UseRandomness;
    /// The opponents still playing are not all on one side.
    const bool IsFFA;

    BotState(const BotView& view, bool useRandomness);

    /// Running out of time never stops the bot: each costly loop asks, and settles for what it has.
    bool PastTime(double seconds) const;

    /// What an opponent has along our border, less what we have facing it.
    int ThreatOf(PlayerIDType opponent) const { return SharedUtility::ValueOrZero(_weightedNeighbors, opponent); }
    /// The opponents still playing.
    std::vector<PlayerIDType> Opponents() const;

    bool PlayerControlsBonus(BonusIDType bonusID) const;
    /// As far as the fog lets us tell, one opponent holds it all.
    bool OpponentMightControlBonus(BonusIDType bonusID) const;
    /// A liking or dislike for the bonus that lasts for this decision.
    float BonusFuzz(BonusIDType bonusID) const;
    /// Ours, more than so many steps from every opponent.
    TerritoryList TerritoriesNotNearOpponent(int acceptableRangeFromOpponent) const;

    int Guard() const { return Settings.OneArmyMustStandGuardOneOrZero(); }
    /// The attackers that so many defenders kill.
    int LossesAgainst(int defensePower) const { return KillsWithoutLuck(defensePower, Settings.DefenseKillRate); }
    /// Armies planned for a capture: defenders over the kill rate less a half, halves away from zero, one more when
    /// the defence would kill them all, and the allowances for weighted rounding and luck. The count is this bot's
    /// own, not the other bots': its bonus plans and their weights are reckoned in it, and the flow bot's rounding up
    /// would send 4 against 2 defenders where this bot sends 3, and so change which bonuses it goes for.
    int ArmiesToTake(const Armies& defenseArmies) const;
    /// For one stack that takes them all in a row.
    int ArmiesToTakeMultiAttack(std::span<const Armies> defenseArmiesOnManyTerritories) const;

    // The two variants differ in how they choose.

    /// `usual`, or a draw between the bounds that favours their middle.
    double Vary(double usual, double least, double most) const {
        return UseRandomness ? RandomUtility::BellRandom(least, most) : usual;
    }
    /// The first, or any.
    auto Choose(const auto& options) const { return UseRandomness ? RandomUtility::Random(options) : options.front(); }
    /// The heaviest, or any with a chance in proportion to its weight.
    auto ChooseByWeight(const auto& options, auto weight) const {
        return UseRandomness ? RandomUtility::WeightedRandom(options, weight)
                             : *SharedUtility::MaxSelectorOrDefault(options, weight);
    }
    /// Puts all of them in the order in which `ChooseByWeight` would take them. The weights must be positive.
    void Rank(auto& options, auto weight) const {
        UseRandomness ? WeightedShuffle(options, weight) : SharedUtility::SortByDescending(options, weight);
    }

    // For the log.
    std::string BonusString(BonusIDType bonusID) const;
    std::string TerrStrings(std::span<const TerritoryIDType> territories, std::string_view separator) const;

private:
    void WeightNeighbors();

    Dictionary<PlayerIDType, int> _weightedNeighbors;
    mutable Dictionary<BonusIDType, float> _bonusFuzz;
};

/// Logs a line for each of the heaviest few, if anybody is listening.
void LogHeaviest(std::string_view area, const auto& items, auto weight, auto describe, int count = 10) {
    if (AILog::IsCapturing()) {
        const auto sorted = SharedUtility::OrderByDescending(items, weight);
        for (const auto& item : sorted | std::views::take(count)) {
            AILog::Log(area, " - {}", describe(item));
        }
    }
}

}  // namespace quorvel::Prod
