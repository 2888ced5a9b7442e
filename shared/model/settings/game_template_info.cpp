/*
 * Condenses full settings and templates into the small records that lists show. Facts about skill,
 * cards and mods are packed into one versioned string by `BuildCachedString` and unpacked by
 * `ProcessCachedString`, so the two must agree on the position and the letters of each part. A
 * summary can be made without the map at hand; what depends on it then comes from the caller or
 * falls back to a fixed answer.
 */
#include "shared/model/settings/game_template_info.hpp"

#include <algorithm>
#include <utility>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/pure_skill.hpp"

namespace quorvel {

// Without a map `DistributionIsPureSkill` is false, which then means unknown rather than
// disproved. Designated initializers must follow the order in which the struct declares its
// fields, so a new field goes to the same place in both.
GameInfoSettings GameInfoSettings::Create(const GameSettingsBase& settings, const MapDetails* mapOpt) {
    return {.ArmyCap = settings.ArmyCap,
            .AutoDistribution = settings.AutomaticTerritoryDistribution,
            .BonusArmyPer = settings.BonusArmyPer,
            .CachedSettingsString = BuildCachedString(settings, mapOpt),
            .CanAttackOnly = settings.AllowAttackOnly,
            .CanTransferOnly = settings.AllowTransferOnly,
            .CommerceArmyModifier = settings.CommerceArmyCostMultiplier,
            .DefensiveKillRate = settings.DefenseKillRate,
            .DistributionIsPureSkill = mapOpt && mapOpt->IsPureSkillDistribution(settings.DistributionModeID),
            .DistributionMode = settings.DistributionModeID,
            .HasCommanders = settings.Commanders,
            .HasOverriddenBonuses = !settings.OverriddenBonuses.empty(),
            .InitialBank = settings.InitialBank,
            .LocalDeployments = settings.LocalDeployments,
            .LuckModifier = settings.LuckModifier,
            .MinimumArmyBonus = settings.MinimumArmyBonus,
            .MoveOrder = settings.MoveOrder,
            .MultiAttack = settings.MultiAttack,
            .NoSplit = settings.NoSplit,
            .NumberOfWastelands = settings.NumberOfWastelands,
            .OffensiveKillRate = settings.OffenseKillRate,
            .OneArmyStandsGuard = settings.OneArmyStandsGuard,
            .RankedGame = settings.RankedGame,
            .RoundingMode = settings.RoundingMode};
}

// Writes version 3 of the string. Fixed card distribution, cards 5 and 1 in play, a map that is
// not blacklisted, bonuses that are not pure skill and no mods give "3;f;1,5;p;p;n".
std::string GameInfoSettings::BuildCachedString(const GameSettingsBase& settings, const MapDetails* mapOpt) {
    const PureSkillFacts facts = mapOpt ? PureSkillFacts::Of(settings, *mapOpt) : PureSkillFacts::Of(settings);
    std::vector<CardIDType> cards = SharedUtility::ToVector(Keys(settings.Cards));
    // Sorting makes the same set of cards give the same text, whatever order the dictionary yields
    // its keys in.
    std::ranges::sort(cards);
    // Overridden bonuses can earn their 'o' only when there was a map to judge them by; without
    // one that part is 'p'.
    return fmt::format("3;{};{};{};{};{}", facts.FixedCardDistribution ? 'f' : 'r', fmt::join(cards, ","),
                       facts.MapIsBlacklisted ? 'b' : 'p', mapOpt && facts.OverriddenBonusesArePureSkill ? 'o' : 'p',
                       facts.HasMods ? 'm' : 'n');
}

// Reads all three versions. Version 1 needs only the card distribution, version 2 also the cards,
// the map and the bonuses, and version 3 the mods. What an older string does not tell keeps the
// default from `CachedFacts`.
GameInfoSettings::CachedFacts GameInfoSettings::ProcessCachedString() const {
    const std::vector<std::string> parts = Split(CachedSettingsString, ";");
    const std::string& version = parts.front();
    // These minimum lengths are what allows the fixed indexes below. Extra parts are accepted, but
    // an unknown version is not.
    const bool isWhole = (version == "1" && parts.size() >= 2) || (version == "2" && parts.size() >= 5) ||
                         (version == "3" && parts.size() >= 6);
    if (!isWhole) {
        throw FormatError("Corrupt settings string: " + CachedSettingsString);
    }

    // The version is tested before `parts[5]` is read, because a version 2 string may end at
    // `parts[4]`.
    CachedFacts facts{.FixedCardDistribution = parts[1] == "f", .HasMods = version == "3" && parts[5] == "m"};
    // A version 1 string may stop after the distribution, and its card list then counts as empty.
    for (const std::string& card : SharedUtility::SplitOnChar(parts.size() > 2 ? parts[2] : "", ',')) {
        facts.CardTypes.emplace_back(SharedUtility::ParseInt(card));
    }
    // The letter 'p' means yes for the map but no for the bonuses: "2;r;3;p;p" has a pure-skill
    // map and bonuses that are not.
    if (version != "1") {
        facts.MapIsPureSkill = parts[3] == "p";
        facts.OverriddenBonusesArePureSkill = parts[4] == "o";
    }
    return facts;
}

GameTemplateInfo GameTemplateInfo::CreateFromExisting(const GameTemplate& gameTemplate,
                                                      std::optional<GameInfoSettings> settingsOpt,
                                                      bool isPureSkillDistribution, bool mapIsBlacklisted,
                                                      bool overriddenBonusesArePureSkill, GameFogLevel fogLevel,
                                                      bool hasTeams) {
    // The facts are first worked out without a map, and then the three that depend on one are
    // replaced by the caller's answers. This has to happen before `IsPureSkill` weighs them all
    // together.
    PureSkillFacts facts = PureSkillFacts::Of(gameTemplate);
    facts.DistributionIsPureSkill = isPureSkillDistribution;
    facts.MapIsBlacklisted = mapIsBlacklisted;
    facts.OverriddenBonusesArePureSkill = overriddenBonusesArePureSkill;

    const auto& level = gameTemplate.SinglePlayerLevelData;
    return {.ID = gameTemplate.ID,
            .Owner = gameTemplate.TemplateOwner,
            .OwnerInfoOpt = gameTemplate.TemplateOwnerInfo,
            .Name = gameTemplate.TemplateName,
            .Description = gameTemplate.TemplateDescription,
            .MapID = gameTemplate.MapID,
            .MapRevision = gameTemplate.MapRevision,
            .Category = gameTemplate.TemplateCategory,
            .IsPureSkill = quorvel::IsPureSkill(facts),
            .FogLevel = fogLevel,
            .HasTeams = hasTeams,
            .State = level ? std::optional(level->State) : std::nullopt,
            .ParentLevelID = level ? level->ParentLevelID : std::nullopt,
            .SettingsOpt = std::move(settingsOpt)};
}

template <class IO>
void GameTemplateInfo::Fields(IO& io) {
    io("Category", Category);
    io("Description", Description);
    io("FogLevel", FogLevel);
    io("HasTeams", HasTeams);
    io("ID", ID);
    io("IsPureSkill", IsPureSkill);
    io("MapID", MapID);
    io("MapRevision", MapRevision);
    io("Name", Name);
    io("Owner", Owner);
    io("OwnerInfoOpt", OwnerInfoOpt);
    io("ParentLevelID", ParentLevelID);
    io("SettingsOpt", SettingsOpt);
    io("State", State);
}

// The template's body lives in this source file, so other files can link only to the
// instantiations listed here. Another kind of IO needs a line of its own.
template void GameTemplateInfo::Fields(BinaryIO&);

}  // namespace quorvel
