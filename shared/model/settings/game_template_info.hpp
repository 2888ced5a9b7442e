/*
 * Two plain value records stand in for whole settings: one for the rules and one for a template,
 * which may hold the first. Each passes its fields by name to an IO object through `Fields`. The
 * rules summary keeps the cheap facts as ordinary fields and packs the costly ones into a string,
 * which is decoded only on request. Both are snapshots and do not follow later changes to their
 * source.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/settings/template_category.hpp"

// The summaries that lists of games and templates carry in place of whole settings.

namespace quorvel {

// Declarations are enough for these four, since this header names them only in references and in a
// shared pointer.
class GameSettingsBase;
class GameTemplate;
struct MapDetails;
struct PlayerInfo2;
// The fixed underlying type makes the enum complete here, so that `std::optional` can hold it by
// value. The enum's definition must name the same type.
enum class SinglePlayerLevelState : std::int32_t;

/// As much of the rules as a list shows in icons.
struct GameInfoSettings {
    /// What `CachedSettingsString` tells.
    struct CachedFacts {
        bool FixedCardDistribution = false;
        // In ascending order when the string came from `BuildCachedString`.
        std::vector<CardIDType> CardTypes;
        // This and the next default to true, which is what a version 1 string yields, as it tells
        // neither.
        bool MapIsPureSkill = true;
        bool OverriddenBonusesArePureSkill = true;
        // Told only by version 3; older strings leave it false.
        bool HasMods = false;
    };

    std::optional<double> ArmyCap;
    bool AutoDistribution = false;
    int BonusArmyPer = 0;
    /// The facts that are costly to work out, in a form such as "3;f;1,5;p;p;n".
    std::string CachedSettingsString;
    bool CanAttackOnly = false;
    bool CanTransferOnly = false;
    // Holds a value only for a commerce game, as it is copied from the setting that defines one.
    std::optional<int> CommerceArmyModifier;
    double DefensiveKillRate = 0;
    // Also false when the summary was made without a map.
    bool DistributionIsPureSkill = false;
    DistributionIDType DistributionMode;
    bool HasCommanders = false;
    // Tells only that there are some; which bonuses and what values stays in the full settings.
    bool HasOverriddenBonuses = false;
    TimeSpan InitialBank;
    bool LocalDeployments = false;
    double LuckModifier = 0;
    int MinimumArmyBonus = 0;
    MoveOrderEnum MoveOrder{};
    bool MultiAttack = false;
    bool NoSplit = false;
    int NumberOfWastelands = 0;
    double OffensiveKillRate = 0;
    bool OneArmyStandsGuard = false;
    bool RankedGame = false;
    RoundingModeEnum RoundingMode{};

    static GameInfoSettings Create(const GameSettingsBase& settings, const MapDetails* mapOpt);
    // A null map is allowed, and the overridden bonuses then count as not pure skill.
    static std::string BuildCachedString(const GameSettingsBase& settings, const MapDetails* mapOpt);
    /// Throws when the string is corrupt.
    CachedFacts ProcessCachedString() const;

    // Defined in the header so that it compiles for whichever IO type a caller brings. A new
    // member must be listed here too, or it is not carried.
    void Fields(auto& io) {
        io("ArmyCap", ArmyCap);
        io("AutoDistribution", AutoDistribution);
        io("BonusArmyPer", BonusArmyPer);
        io("CachedSettingsString", CachedSettingsString);
        io("CanAttackOnly", CanAttackOnly);
        io("CanTransferOnly", CanTransferOnly);
        io("CommerceArmyModifier", CommerceArmyModifier);
        io("DefensiveKillRate", DefensiveKillRate);
        io("DistributionIsPureSkill", DistributionIsPureSkill);
        io("DistributionMode", DistributionMode);
        io("HasCommanders", HasCommanders);
        io("HasOverriddenBonuses", HasOverriddenBonuses);
        io("InitialBank", InitialBank);
        io("LocalDeployments", LocalDeployments);
        io("LuckModifier", LuckModifier);
        io("MinimumArmyBonus", MinimumArmyBonus);
        io("MoveOrder", MoveOrder);
        io("MultiAttack", MultiAttack);
        io("NoSplit", NoSplit);
        io("NumberOfWastelands", NumberOfWastelands);
        io("OffensiveKillRate", OffensiveKillRate);
        io("OneArmyStandsGuard", OneArmyStandsGuard);
        io("RankedGame", RankedGame);
        io("RoundingMode", RoundingMode);
    }
};

/// A template as a list shows it.
struct GameTemplateInfo {
    TemplateIDType ID;
    std::optional<PlayerIDType> Owner;
    // Shared with the template that the summary was made from, and read-only through this pointer.
    std::shared_ptr<const PlayerInfo2> OwnerInfoOpt;
    std::string Name;
    std::string Description;
    MapIDType MapID;
    int MapRevision = 0;
    TemplateCategoryType Category = TemplateCategoryType::PlayerOwnedMP;
    // Settled when the summary is made and not worked out again from `SettingsOpt`.
    bool IsPureSkill = false;
    GameFogLevel FogLevel = GameFogLevel::Foggy;
    bool HasTeams = false;
    /// These two are for single-player levels.
    std::optional<SinglePlayerLevelState> State;
    std::optional<TemplateIDType> ParentLevelID;
    // Empty when whoever made the summary passed no rules.
    std::optional<GameInfoSettings> SettingsOpt;

    /// The summary of a template that the client holds, perhaps without holding its map.
    static GameTemplateInfo CreateFromExisting(const GameTemplate& gameTemplate,
                                               std::optional<GameInfoSettings> settingsOpt,
                                               bool isPureSkillDistribution, bool mapIsBlacklisted,
                                               bool overriddenBonusesArePureSkill, GameFogLevel fogLevel,
                                               bool hasTeams);

    template <class IO>
    void Fields(IO& io);
};

}  // namespace quorvel
