#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shared/model/settings/game_settings_base.hpp"

// A game is pure-skill when luck plays no part in it.

namespace quorvel {

/// The most that such a game may add to a bonus.
inline constexpr int MaxBonusIncreaseForPureSkill = 2;

/// All that the test depends on, for lists that know these facts without having the settings or the map.
struct PureSkillFacts {
    double LuckModifier = 0;
    bool AutoDistribution = false;
    RoundingModeEnum RoundingMode = RoundingModeEnum::StraightRound;
    MoveOrderEnum MoveOrder = MoveOrderEnum::NoLuckCycle;
    bool FixedCardDistribution = true;
    bool DistributionIsPureSkill = true;
    bool MapIsBlacklisted = false;
    bool OverriddenBonusesArePureSkill = true;
    bool HasMods = false;

    /// The facts that the settings tell by themselves; those that need the map are left favourable.
    static PureSkillFacts Of(const GameSettingsBase& settings);
    static PureSkillFacts Of(const GameSettingsBase& settings, const MapDetails& map);
};

bool IsPureSkill(const PureSkillFacts& facts);
bool IsPureSkill(const GameSettingsBase& settings, const MapDetails& map);

/// Whether everybody gets the same pieces, none being left to chance.
bool IsFixedCardDistribution(const CardGames& cards, int numCardsPerTurn);
bool OverriddenBonusesArePureSkill(const Dictionary<BonusIDType, int>& overriddenBonuses, const MapDetails& map);
int MaxBonusesCanReduceForPureSkill(int numBonuses);

/// The changes that bring some settings as close to pure skill as they can come, for the player to agree to.
struct PureSkillPlan {
    struct Change {
        std::string Description;
        std::function<void(GameSettingsBase&)> Apply;
    };

    std::vector<Change> Changes;
    /// What no change of the rules can mend, a sentence each: the player is told after the changes are made.
    std::vector<std::string> Obstacles;

    /// One line for each change.
    std::string Description() const;
    void MakeChanges(GameSettingsBase& settings) const;
};

PureSkillPlan MakePureSkill(const GameSettingsBase& settings, const MapDetails& map);

}  // namespace quorvel
