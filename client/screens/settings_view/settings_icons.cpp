/*
 * Turns the settings of a game, template or tournament into a row of icons, and draws that row.
 * Full settings go straight to IconsFor, which decides the icons and their order. The summaries
 * that lists carry are first copied by IconsOfSummary into a temporary GameSettings, so both
 * routes share the same tests. The resulting SettingIcon values are plain data; AddIcons and
 * CreateIcon later turn them into nodes, with GlyphOf matching each string ID to a picture. The
 * coin picture and prize are added separately by AddCoinPrize and are not part of that list.
 */
#include "client/screens/settings_view/settings_icons.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "client/platform/openers/tournaments.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/authority/setup/settings_table/create_setting_info.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/coins.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/model/settings/pure_skill.hpp"
#include "shared/protocol/games/game_info.hpp"
#include "shared/protocol/tournaments/tournament_coin_structure.hpp"
#include "shared/protocol/tournaments/tournament_info.hpp"
#include "shared/viewmodels/live/game_links.hpp"

namespace quorvel::SettingsIcons {
namespace {

using namespace engine;

/// A setting's icon stands in a row of many beside a heading, a step smaller than an icon beside text.
constexpr float kSettingIconSize = 18;
using enum SettingsPanelCategory;
using Create = CreateSettingInfoCategory;

// Shared by the coin picture and the prize number beside it, so that the two match.
constexpr Color kPrizeColor = Theme::kPrize;

// Joins the names with commas in the order that Keys yields them. Only the keys are read, which
// lets IconsOfSummary store null as the value of each card.
std::string CardNames(const GameSettingsBase& s) {
    std::vector<std::string> names;
    for (const CardIDType card : Keys(s.Cards)) {
        names.emplace_back(CardType::GetByID(card).Name);
    }
    return fmt::format("{}", fmt::join(names, ", "));
}

// A modifier of 0 is still a commerce game: it reads "Commerce game (No army multiplier)", while 3
// reads "Commerce game (army multiplier of 3)".
std::string CommerceText(int modifier) {
    return "Commerce game (" +
           (modifier != 0 ? fmt::format("army multiplier of {}", modifier) : std::string("No army multiplier")) + ")";
}

// Either part may be absent: a luck of 0.16 with straight rounding gives just "Luck modifier:
// 16%". With no luck and straight rounding the text would be empty, so IconsFor asks for it only
// when one of these two tests holds.
std::string LuckText(const GameSettingsBase& s) {
    std::vector<std::string> parts;
    if (s.LuckModifier != 0) {
        parts.push_back(fmt::format("Luck modifier: {}%", SettingsIcons::LuckPercent(s.LuckModifier)));
    }
    if (s.RoundingMode != RoundingModeEnum::StraightRound) {
        parts.push_back("Rounding mode: " + ZkUtility::ToFriendlyStringRoundingMode(s.RoundingMode));
    }
    return fmt::format("{}", fmt::join(parts, ", "));
}

}  // namespace

namespace {

// The order of the tests is the order of the row. A setting tested here must also be copied in
// IconsOfSummary, or the icons of lists would go by its default value.
std::vector<SettingIcon> IconsFor(const GameSettingsBase& s, std::optional<bool> pureSkill,
                                  std::optional<std::string> teamsText, bool isSinglePlayer,
                                  std::optional<int> tournamentID) {
    std::vector<SettingIcon> icons;
    // Each icon names the page of the create screen that changes it, then its section of the settings panel.
    const auto add = [&](std::string id, std::optional<Create> createCategory, SettingsPanelCategory category,
                         std::optional<std::string> tooltip) {
        // The values follow the field order of SettingIcon. The nullopt is the tournament link, so
        // icons added through this helper are not clickable.
        icons.push_back({std::move(id), std::move(tooltip), std::nullopt, createCategory, category});
    };
    if (tournamentID) {
        icons.push_back({"Tournament", "Tournament game", tournamentID, std::nullopt, Tournament});
    }
    // An unknown answer, which a caller without a map passes, is treated like false and shows
    // nothing.
    if (pureSkill.value_or(false)) {
        add("AllSkill", std::nullopt, Basic, "Pure skill");
    }
    // Exactly one of three icons comes out of this choice: a custom scenario hides whether
    // distribution is automatic or manual.
    if (s.UsesCustomScenario()) {
        add("CustomScenario", Create::InitialDistribution, InitialDistribution, "Custom Scenario");
    } else {
        add(s.AutomaticTerritoryDistribution ? "AutoDist" : "ManualDistribution", Create::InitialDistribution,
            InitialDistribution, s.AutomaticTerritoryDistribution ? "Automatic Distribution" : "Manual Distribution");
    }
    if (s.Commanders) {
        add("Commander", Create::Army, Army, "Commanders");
    }
    if (!s.Cards.empty()) {
        add("Cards", Create::Card, Cards, CardNames(s));
    }
    if (teamsText) {
        // An empty text still adds the icon but leaves the tooltip unset, so CreateIcon attaches
        // none.
        add("Teams", Create::Players, Basic, teamsText->empty() ? std::nullopt : teamsText);
    }
    // Tests whether a multiplier is present, not its value, so a multiplier of 0 still shows the
    // icon.
    if (s.CommerceArmyCostMultiplier) {
        add("Commerce", Create::Army, Army, CommerceText(*s.CommerceArmyCostMultiplier));
    }
    if (s.InitialBank > TimeSpan::Zero) {
        add("BankingBoot", Create::BootSurrender, BootSurrender,
            "Start with " + SharedUtility::BootTimeFriendlyString(s.InitialBank, false, true, false) + " banked");
    }
    // A custom scenario suppresses this icon even when the wasteland count is above zero.
    if (s.NumberOfWastelands > 0 && !s.UsesCustomScenario()) {
        add("Wastelands", Create::InitialDistribution, InitialDistribution, "Wastelands");
    }
    if (s.OneArmyStandsGuard) {
        add("OneArmyStandGuard", Create::Army, Army, "One army must stand guard");
    }
    // Keep this condition in step with the tests in LuckText, or the tooltip could come out empty.
    if (s.LuckModifier != 0 || s.RoundingMode != RoundingModeEnum::StraightRound) {
        add("LuckModifier", Create::Army, Army, LuckText(s));
    }
    // The two categories differ here: the icon leads to the boot page of the create screen but to
    // the basic section of the settings panel.
    if (!isSinglePlayer && !s.RankedGame) {
        add("PracticeGame", Create::BootSurrender, Basic, "Practice Game (no points/achievements)");
    }
    if (s.MinimumArmyBonus != 5) {
        add("MinArmies", Create::Army, Army,
            fmt::format("Minimum armies per turn is {} (normally 5)", s.MinimumArmyBonus));
    }
    if (s.FogLevel != GameFogLevel::Foggy) {
        add("Fog", Create::Army, Army, "Fog level: " + ZkUtility::ToFriendlyStringGameFogLevel(s.FogLevel));
    }
    if (s.BonusArmyPer > 0) {
        add("BonusArmiesPer", Create::Army, Army,
            fmt::format("Extra army for every {} {}", s.BonusArmyPer,
                        s.BonusArmyPer == 1 ? "territory" : "territories"));
    }
    if (!s.OverriddenBonuses.empty()) {
        add("OverriddenBonuses", Create::Army, Army, "Overridden bonuses");
    }
    // Since at least one of the two is set here, the last branch of the choice below can only mean
    // transfer-only.
    if (s.AllowAttackOnly || s.AllowTransferOnly) {
        add("AttackTransferOnly", Create::Army, Army,
            s.AllowAttackOnly && s.AllowTransferOnly ? "Can attack-only and transfer-only"
            : s.AllowAttackOnly                      ? "Can attack-only"
                                                     : "Can transfer-only");
    }
    // Only emptiness matters, so a single placeholder entry from a summary is enough. The same
    // goes for the overridden bonuses above.
    if (!s.Mods.empty()) {
        add("Mods", Create::Mods, Mods, "Has mods");
    }
    if (s.LocalDeployments) {
        add("LocalDeployment", Create::Army, Army, "Local Deployments");
    }
    if (s.NoSplit) {
        add("NoSplit", Create::Army, Army, "No-split mode");
    }
    if (s.ArmyCap) {
        add("ArmyCap", Create::Army, Army, "Army cap");
    }
    // Either rate differing from its default is enough, and the tooltip does not say which one.
    if (s.OffenseKillRate != GameSettingsBase::DefaultOffensiveKillRatio ||
        s.DefenseKillRate != GameSettingsBase::DefaultDefensiveKillRatio) {
        add("KillRate", Create::Army, Army, "Non-default kill rates");
    }
    if (s.MultiAttack) {
        add("MultiAttack", Create::Army, Army, "Multi-attack");
    }
    return icons;
}

}  // namespace

std::vector<SettingIcon> IconsOf(const GameSettingsBase& settings, const MapDetails* mapOpt,
                                 std::optional<std::string> teamsText, bool isSinglePlayer,
                                 std::optional<int> tournamentID) {
    // Another map would answer for it whether the game is pure skill.
    Assert::Fatal(!mapOpt || mapOpt->ID == settings.MapID, "MapID mismatch");
    // The map is dereferenced only when given; otherwise the pure skill answer stays empty rather
    // than false.
    return IconsFor(settings, mapOpt ? std::optional(IsPureSkill(settings, *mapOpt)) : std::nullopt,
                    std::move(teamsText), isSinglePlayer, tournamentID);
}

namespace {

/// The summary of a list stands in for the settings that it sums up.
std::vector<SettingIcon> IconsOfSummary(const GameInfoSettings& info, GameFogLevel fog,
                                        std::optional<std::string> teamsText, bool isSinglePlayer,
                                        std::optional<int> tournamentID) {
    // Unpacked once, then used both for the settings below and for the pure skill test.
    const GameInfoSettings::CachedFacts facts = info.ProcessCachedString();
    GameSettings s;
    s.ArmyCap = info.ArmyCap;
    s.AutomaticTerritoryDistribution = info.AutoDistribution;
    s.BonusArmyPer = info.BonusArmyPer;
    s.AllowAttackOnly = info.CanAttackOnly;
    s.AllowTransferOnly = info.CanTransferOnly;
    s.CommerceArmyCostMultiplier = info.CommerceArmyModifier;
    s.DefenseKillRate = info.DefensiveKillRate;
    s.OffenseKillRate = info.OffensiveKillRate;
    s.DistributionModeID = info.DistributionMode;
    s.Commanders = info.HasCommanders;
    s.InitialBank = info.InitialBank;
    s.LocalDeployments = info.LocalDeployments;
    s.LuckModifier = info.LuckModifier;
    s.MinimumArmyBonus = info.MinimumArmyBonus;
    s.MultiAttack = info.MultiAttack;
    s.NoSplit = info.NoSplit;
    s.NumberOfWastelands = info.NumberOfWastelands;
    s.OneArmyStandsGuard = info.OneArmyStandsGuard;
    s.RankedGame = info.RankedGame;
    s.RoundingMode = info.RoundingMode;
    s.FogLevel = fog;
    for (const CardIDType card : facts.CardTypes) {
        // The null value is never read on this path: IconsFor checks for emptiness and CardNames
        // takes the keys.
        s.Cards.emplace(card, nullptr);
    }
    if (facts.HasMods) {
        // The summary only says that there are mods, so one entry with ID 0 makes the collection
        // non-empty.
        s.Mods.emplace(ModIDType(0), ModGame());
    }
    if (info.HasOverriddenBonuses) {
        s.OverriddenBonuses.emplace(BonusIDType(0), 0);
    }
    // No map is at hand, so the answer is built from facts the summary carries. Note the
    // inversion: MapIsBlacklisted is the opposite of MapIsPureSkill.
    const bool pureSkill =
        IsPureSkill(PureSkillFacts{.LuckModifier = info.LuckModifier,
                                   .AutoDistribution = info.AutoDistribution,
                                   .RoundingMode = info.RoundingMode,
                                   .MoveOrder = info.MoveOrder,
                                   .FixedCardDistribution = facts.FixedCardDistribution,
                                   .DistributionIsPureSkill = info.DistributionIsPureSkill,
                                   .MapIsBlacklisted = !facts.MapIsPureSkill,
                                   .OverriddenBonusesArePureSkill = facts.OverriddenBonusesArePureSkill,
                                   .HasMods = facts.HasMods});
    return IconsFor(s, pureSkill, std::move(teamsText), isSinglePlayer, tournamentID);
}

}  // namespace

std::vector<SettingIcon> IconsOf(const GameInfo& game, bool isSinglePlayer) {
    if (!game.SettingsOpt) {
        return {};
    }
    const auto tournament = game.TournamentOpt ? std::optional(game.TournamentOpt->TournamentID) : std::nullopt;
    return IconsOfSummary(*game.SettingsOpt, game.FogLevel, TeamsText(game), isSinglePlayer, tournament);
}

// Converts the links to the GameInfo form, so an open game takes the same route as one in a list.
// The check comes first because both arguments read the links.
std::vector<SettingIcon> IconsOf(const GameLinks& links) {
    Assert::Fatal(links.IsDonePopulating(), "The game's links are not populated");
    return IconsOf(links.CreateGameInfoWithoutChatInfo(), links.Settings->SinglePlayer);
}

std::vector<SettingIcon> IconsOf(const GameTemplateInfo& summary, bool isSinglePlayer) {
    if (!summary.SettingsOpt) {
        return {};
    }
    // A template names no teams, only that it has them.
    const auto teams = summary.HasTeams ? std::optional(std::string()) : std::nullopt;
    return IconsOfSummary(*summary.SettingsOpt, summary.FogLevel, teams, isSinglePlayer, std::nullopt);
}

// A team size of 1 gives no teams icon. No tournament ID is passed on, so the row of a tournament
// has no icon linking to itself.
std::vector<SettingIcon> IconsOf(const TournamentInfo& tournament) {
    const auto teams =
        tournament.TeamSize >= 2 ? std::optional(fmt::format("Teams of {}", tournament.TeamSize)) : std::nullopt;
    return IconsOfSummary(tournament.Settings, tournament.FogLevel, teams, false, std::nullopt);
}

int LuckPercent(double luck) {
    // A luck of 0.29 is 28.999999999999996 once multiplied: a little slack keeps it 29, while 0.155 stays 15.
    constexpr double kSlack = 1e-9;
    const double percent = luck * 100;
    // The slack takes the sign of the value, pushing it away from zero before the cut: -0.29 gives
    // -29, and -0.155 gives -15.
    return static_cast<int>(std::trunc(percent + (percent < 0 ? -kSlack : kSlack)));
}

// Random teams take precedence over assigned ones: a size of 3 gives "Team Game (random teams of
// 3)" without looking at any player.
std::optional<std::string> TeamsText(const GameInfo& game) {
    if (game.AtStartDivideIntoTeamsOfIfOpenGame >= 1) {
        return fmt::format("Team Game (random teams of {})", game.AtStartDivideIntoTeamsOfIfOpenGame);
    }
    // Open seats count too, so a game is a team game even before anyone with a team has joined.
    const bool anyTeam = std::ranges::any_of(game.Players, [](const auto& player) { return player.Team != NoTeam; }) ||
                         std::ranges::any_of(game.OpenSeats, [](TeamIDType team) { return team != NoTeam; });
    return anyTeam ? std::optional<std::string>("Team Game") : std::nullopt;
}

// The keys must match the IDs given out in IconsFor. An ID without an entry draws "help" instead
// of failing, so a misspelt one shows up only on screen.
std::string GlyphOf(const std::string& id) {
    static const Dictionary<std::string, std::string> kGlyphs = {
        {"Tournament", "emoji_events"},
        {"AllSkill", "psychology"},
        {"CustomScenario", "edit_location_alt"},
        {"AutoDist", "shuffle"},
        {"ManualDistribution", "touch_app"},
        {"Commander", "military_tech"},
        {"Cards", "style"},
        {"Teams", "groups"},
        {"Commerce", "paid"},
        {"BankingBoot", "savings"},
        {"Wastelands", "landscape"},
        {"OneArmyStandGuard", "shield"},
        {"LuckModifier", "casino"},
        {"PracticeGame", "school"},
        {"MinArmies", "add_circle"},
        {"Fog", "foggy"},
        {"BonusArmiesPer", "add_location"},
        {"OverriddenBonuses", "tune"},
        {"AttackTransferOnly", "call_split"},
        {"Mods", "extension"},
        {"LocalDeployment", "my_location"},
        {"NoSplit", "merge"},
        {"ArmyCap", "vertical_align_top"},
        {"KillRate", "percent"},
        {"MultiAttack", "double_arrow"},
    };
    const auto found = kGlyphs.find(id);
    return found == kGlyphs.end() ? "help" : found->second;
}

namespace {

// Length is counted in UTF-16 units: "Automatic Distribution" has 22 and stays on one line, while
// "Can attack-only and transfer-only" has 33 and wraps.
void SetIconTooltip(Object& icon, const std::string& text) {
    // A short hint is as wide as its words; a long one wraps at the usual width.
    constexpr int kIconTooltipLongestUnwrapped = 29;
    constexpr float kIconTooltipFitsText = -1;
    Utility::SetTooltip(
        icon, text,
        Utf16Length(text) > kIconTooltipLongestUnwrapped ? TooltipTrigger::kDefaultWidth : kIconTooltipFitsText);
}

}  // namespace

// Returns the node unattached; the caller places it. In single player a custom scenario gets a
// picture of its own, though its ID and node name stay the same.
Node CreateIcon(StackRef stack, const SettingIcon& icon, bool isSinglePlayer) {
    const bool spe = isSinglePlayer && icon.ID == "CustomScenario";
    Node glyph = Glyph(spe ? "person_pin_circle" : GlyphOf(icon.ID), kSettingIconSize).Tint(Theme::kText);
    if (icon.LinkToTournamentID) {
        // The column wraps the glyph to take the click. The ID is captured by value because the
        // icon may be gone by the time of the click.
        glyph = Column(glyph).OnClick([stack, id = *icon.LinkToTournamentID] { Open::Tournament(stack, id); });
    }
    // Done after the wrapping, so that the name and the tooltip land on the outermost node.
    glyph.Named("Icon_" + icon.ID);
    if (icon.TooltipOpt) {
        SetIconTooltip(glyph.Get(), *icon.TooltipOpt);
    }
    return glyph;
}

// Keeps the order of the list and does not clear the container, so whatever was put there earlier,
// such as the coin prize, stays.
void AddIcons(StackRef stack, Object& container, const std::vector<SettingIcon>& icons, bool isSinglePlayer) {
    for (const SettingIcon& icon : icons) {
        CreateIcon(stack, icon, isSinglePlayer).AddTo(container);
    }
}

Node CreateSmallCoinsIcon() {
    return Glyph("toll", Theme::kSwatchSize).Tint(kPrizeColor).Named("CoinIcon");
}

// Prizes, when set, replace the fee and prize line altogether. Otherwise a fee of 10 and a prize
// of 18 read "Entry fee: 10 coins.  Prize: 18 coins".
std::string CoinPrizeText(const GameSettings& settings) {
    if (settings.TournamentPrizesOpt) {
        return TournamentCoinStructure::ToText(TournamentState::Playing, 0, 0,
                                               ParsePrizes(*settings.TournamentPrizesOpt), true, false, false);
    }
    return fmt::format("Entry fee: {} coins.  Prize: {} coins", settings.CoinEntryFee, settings.CoinPrize);
}

// Adds nothing for a game without coins. With a prize below 1 only the picture appears, and its
// tooltip still gives the full text.
void AddCoinPrize(const GameSettings& settings, Object& container) {
    if (!settings.IsCoinsGame()) {
        return;
    }
    const std::string tooltip = CoinPrizeText(settings);
    SetIconTooltip(CreateSmallCoinsIcon().AddTo(container), tooltip);
    if (settings.CoinPrize >= 1) {
        SetIconTooltip(
            Caption(fmt::format("{}", settings.CoinPrize)).Tint(kPrizeColor).Named("PrizeLabel").AddTo(container),
            tooltip);
    }
}

}  // namespace quorvel::SettingsIcons
