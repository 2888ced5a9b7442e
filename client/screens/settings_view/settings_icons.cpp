#include "client/screens/settings_view/settings_icons.hpp"

#include <fmt/format.h>

#include "client/platform/openers/openers.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/model/settings/pure_skill.hpp"
#include "shared/protocol/games/game_info.hpp"

namespace quorvel::SettingsIcons {
namespace {

using namespace engine;
using enum SettingsPanelCategory;

constexpr Color kPrizeColor = Color::FromRgb(0xffeb04);

}  // namespace

namespace {

std::vector<SettingIcon> IconsFor(const GameSettingsBase& s, std::optional<bool> pureSkill,
                                  std::optional<std::string> teamsText, bool isSinglePlayer,
                                  std::optional<int> tournamentID) {
    std::vector<SettingIcon> icons;
    const auto add = [&](std::string id, SettingsPanelCategory category, std::optional<std::string> tooltip = {}) {
        icons.push_back({std::move(id), std::move(tooltip), std::nullopt, category});
    };
    if (tournamentID) {
        icons.push_back({"Tournament", "Part of a tournament", tournamentID, Tournament});
    }
    if (pureSkill.value_or(false)) {
        add("AllSkill", Basic, "Pure skill: no randomness anywhere");
    }
    if (s.UsesCustomScenario()) {
        add("CustomScenario", InitialDistribution, "Custom scenario");
    } else {
        add(s.AutomaticTerritoryDistribution ? "AutoDist" : "ManualDistribution", InitialDistribution,
            s.AutomaticTerritoryDistribution ? "Automatic distribution" : "Manual distribution");
    }
    if (s.Commanders) {
        add("Commander", Army, "Commanders");
    }
    if (!s.Cards.empty()) {
        add("Cards", Cards, fmt::format("{} card type{}", s.Cards.size(), s.Cards.size() == 1 ? "" : "s"));
    }
    if (teamsText) {
        add("Teams", Basic, teamsText->empty() ? std::nullopt : teamsText);
    }
    if (s.CommerceArmyCostMultiplier) {
        add("Commerce", Army, "Commerce");
    }
    if (s.InitialBank > TimeSpan::Zero) {
        add("BankingBoot", BootSurrender, "Banking boot times");
    }
    if (s.NumberOfWastelands > 0 && !s.UsesCustomScenario()) {
        add("Wastelands", InitialDistribution,
            fmt::format("{} wasteland{} of {}", s.NumberOfWastelands, s.NumberOfWastelands == 1 ? "" : "s",
                        s.WastelandSize));
    }
    if (s.OneArmyStandsGuard) {
        add("OneArmyStandGuard", Army, "One army must stand guard");
    }
    if (s.LuckModifier != 0 || s.RoundingMode != RoundingModeEnum::StraightRound) {
        add("LuckModifier", Army,
            fmt::format("Luck modifier: {}%", static_cast<int>(std::lround(s.LuckModifier * 100))));
    }
    if (!isSinglePlayer && !s.RankedGame) {
        add("PracticeGame", Basic, "Practice game");
    }
    if (s.MinimumArmyBonus != 5) {
        add("MinArmies", Army, fmt::format("Base income: {}", s.MinimumArmyBonus));
    }
    if (s.FogLevel != GameFogLevel::Foggy) {
        add("Fog", Army, ZkUtility::ToFriendlyStringGameFogLevel(s.FogLevel));
    }
    if (s.BonusArmyPer > 0) {
        add("BonusArmiesPer", Army, fmt::format("An extra army for every {} territories", s.BonusArmyPer));
    }
    if (!s.OverriddenBonuses.empty()) {
        add("OverriddenBonuses", Army, "Bonus values have been changed");
    }
    if (s.AllowAttackOnly || s.AllowTransferOnly) {
        add("AttackTransferOnly", Army, "Attack-only or transfer-only orders are allowed");
    }
    if (!s.Mods.empty()) {
        add("Mods", Mods, "This game uses mods");
    }
    if (s.LocalDeployments) {
        add("LocalDeployment", Army, "Local deployments: armies from a bonus are deployed inside it");
    }
    if (s.NoSplit) {
        add("NoSplit", Army, "No-split mode: attacks and transfers use every army");
    }
    if (s.ArmyCap) {
        add("ArmyCap", Army, "A cap limits how many armies a player can have");
    }
    if (s.OffenseKillRate != GameSettingsBase::DefaultOffensiveKillRatio ||
        s.DefenseKillRate != GameSettingsBase::DefaultDefensiveKillRatio) {
        add("KillRate", Army, "Non-default kill rates");
    }
    if (s.MultiAttack) {
        add("MultiAttack", Army, "Multi-attack: armies can attack again after a win");
    }
    return icons;
}

}  // namespace

std::vector<SettingIcon> IconsOf(const GameSettingsBase& settings, const MapDetails* mapOpt,
                                 std::optional<std::string> teamsText, bool isSinglePlayer,
                                 std::optional<int> tournamentID) {
    return IconsFor(settings, mapOpt ? std::optional(IsPureSkill(settings, *mapOpt)) : std::nullopt,
                    std::move(teamsText), isSinglePlayer, tournamentID);
}

std::vector<SettingIcon> IconsOf(const GameInfo& game, bool isSinglePlayer) {
    if (!game.SettingsOpt) {
        return {};
    }
    const GameInfoSettings& info = *game.SettingsOpt;
    const GameInfoSettings::CachedFacts facts = info.ProcessCachedString();
    // The summary stands in for the settings that it sums up.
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
    s.FogLevel = game.FogLevel;
    for (const CardIDType card : facts.CardTypes) {
        s.Cards.emplace(card, nullptr);
    }
    if (facts.HasMods) {
        s.Mods.emplace(ModIDType(0), ModGame());
    }
    if (info.HasOverriddenBonuses) {
        s.OverriddenBonuses.emplace(BonusIDType(0), 0);
    }
    const bool pureSkill = info.DistributionIsPureSkill && facts.MapIsPureSkill &&
                           facts.OverriddenBonusesArePureSkill && facts.FixedCardDistribution &&
                           info.LuckModifier == 0 && !facts.HasMods;
    const auto tournament = game.TournamentOpt ? std::optional(game.TournamentOpt->TournamentID) : std::nullopt;
    return IconsFor(s, pureSkill, std::nullopt, isSinglePlayer, tournament);
}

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

Node CreateIcon(StackRef stack, const SettingIcon& icon, bool isSinglePlayer) {
    const bool spe = isSinglePlayer && icon.ID == "CustomScenario";
    Node glyph = Glyph(spe ? "person_pin_circle" : GlyphOf(icon.ID), 18).Named("Icon_" + icon.ID).Tint(Theme::kText);
    if (icon.LinkToTournamentID) {
        glyph = Column(glyph).OnClick([stack, id = *icon.LinkToTournamentID] { Open::Tournament(stack, id); });
    }
    return glyph;
}

void AddIcons(StackRef stack, Object& container, const std::vector<SettingIcon>& icons, bool isSinglePlayer) {
    for (const SettingIcon& icon : icons) {
        CreateIcon(stack, icon, isSinglePlayer).AddTo(container);
    }
}

Node CreateSmallCoinsIcon() {
    return Glyph("toll", 15).Tint(kPrizeColor).Named("CoinIcon");
}

void AddCoinPrize(const GameSettings& settings, Object& container) {
    if (!settings.IsCoinsGame()) {
        return;
    }
    CreateSmallCoinsIcon().AddTo(container);
    if (settings.CoinPrize >= 1) {
        Caption(fmt::format("{}", settings.CoinPrize)).Tint(kPrizeColor).Named("PrizeLabel").AddTo(container);
    }
}

}  // namespace quorvel::SettingsIcons
