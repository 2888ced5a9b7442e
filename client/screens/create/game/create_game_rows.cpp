/*
 * Turns game settings into the text of each settings row. Each function gathers its lines in a
 * vector and joins them with Lines, so an option that is off simply adds no line. They read the
 * settings, change nothing and keep no state between calls. InitialDistribution, Army and
 * BootAndSurrender always have something to say, while Prerequisites, Cards and Mods answer "None"
 * when no line was gathered.
 */
#include "client/screens/create/game/create_game_rows.hpp"

#include <cmath>

#include <fmt/format.h>

#include "shared/foundation/time/time_text.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/map/distribution_mode.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings_base.hpp"
#include "shared/viewmodels/create/settings_pages/boot_simplifier_vm.hpp"

namespace quorvel::CreateGameRows {

namespace {

// Puts a line break before each line once there is text, so none trails at the end: "a" and "b"
// give "a\nb". Empty strings at the front leave no trace, while a later one makes a blank line.
std::string Lines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        joined += joined.empty() ? line : "\n" + line;
    }
    return joined;
}

// Only a count of exactly 1 takes the singular, so 0 would read "0 wastelands".
std::string Plural(int count, std::string_view one, std::string_view many) {
    return fmt::format("{} {}", count, count == 1 ? one : many);
}

}  // namespace

// Halves round away from zero: 0.125 becomes 12.5 and shows as 13.
int LuckPercent(double luckModifier) {
    // Truncating would show 0.29 as 28 %, since it is stored a hair below.
    return static_cast<int>(std::round(luckModifier * 100));
}

std::string InitialDistribution(const GameSettingsBase& settings, const MapDetails& map) {
    std::vector<std::string> lines{settings.AutomaticTerritoryDistribution
                                       ? "Automatically Distribute Starting Territories"
                                       : "Players Choose Starting Territories"};
    // The lookup returns a reference into the map's own modes and throws if the map lacks the id,
    // so the settings and the map must belong together.
    lines.push_back(DistributionMode::GetName(
        settings.DistributionModeID, [&](DistributionIDType id) -> const auto& {
            return map.DistributionModes.at(id);
        }));
    // A custom scenario gets no wasteland line even if the settings hold a number for it.
    // Otherwise 3 wastelands of size 10 read "3 wastelands of size 10".
    if (settings.NumberOfWastelands > 0 && settings.DistributionModeID != DistributionMode::CustomScenario) {
        lines.push_back(fmt::format("{} of size {}", Plural(settings.NumberOfWastelands, "wasteland", "wastelands"),
                                    settings.WastelandSize));
    }
    return Lines(lines);
}

std::string Army(const GameSettingsBase& settings) {
    std::vector<std::string> lines{fmt::format("Base income: {}", settings.MinimumArmyBonus),
                                   "Fog: " + ZkUtility::ToFriendlyStringGameFogLevel(settings.FogLevel)};
    if (settings.MultiAttack) {
        lines.emplace_back("Multi-attack");
    }
    lines.push_back("Move order: " + ZkUtility::ToFriendlyStringMoveOrder(settings.MoveOrder));
    if (settings.Commanders) {
        lines.emplace_back("Commanders");
    }
    // Tests whether a multiplier is present, not how large it is. The city cost is nested because
    // it is mentioned only for a commerce game, and there only if it is set.
    if (settings.CommerceArmyCostMultiplier) {
        lines.push_back(fmt::format("Commerce game.  Army multiplier = {}", *settings.CommerceArmyCostMultiplier));
        if (settings.CommerceCityBaseCost) {
            lines.push_back(fmt::format("City base cost is {}", *settings.CommerceCityBaseCost));
        }
    }
    lines.push_back(fmt::format("Luck modifier: {}%", LuckPercent(settings.LuckModifier)));
    lines.push_back("Rounding mode: " + ZkUtility::ToFriendlyStringRoundingMode(settings.RoundingMode));
    if (settings.BonusArmyPer > 0) {
        lines.push_back(fmt::format("Bonus army for every {} {}", settings.BonusArmyPer,
                                    settings.BonusArmyPer == 1 ? "territory" : "territories"));
    }
    if (settings.ArmyCap) {
        lines.emplace_back("Army cap");
    }
    if (settings.LocalDeployments) {
        lines.emplace_back("Local Deployments");
    }
    if (settings.NoSplit) {
        lines.emplace_back("No-Split");
    }
    // Taken as an int once, for both the test and Plural. The bonuses are counted here, not named.
    if (const auto overridden = static_cast<int>(settings.OverriddenBonuses.size()); overridden > 0) {
        lines.push_back(Plural(overridden, "bonus overridden", "bonuses overridden"));
    }
    return Lines(lines);
}

std::string BootAndSurrender(const GameSettingsBase& settings) {
    // When automatic boot is on with the same time as direct boot, both share one line ending in
    // "(auto)". With different times the automatic one gets a line of its own below, and when it
    // is off it is not mentioned.
    const bool autoSame = settings.AutoBootEnabled() && settings.AutoBootTime == settings.DirectBootTime;
    std::vector<std::string> lines{"Direct boot: " + SharedUtility::BootTimeFriendlyString(settings.DirectBootTime) +
                                   (autoSame ? " (auto)" : "")};
    if (settings.AutoBootEnabled() && !autoSame) {
        lines.push_back("Automatic boot: " + SharedUtility::BootTimeFriendlyString(settings.AutoBootTime));
    }
    if (settings.BankingBootTimes && settings.InitialBank > TimeSpan::Zero) {
        lines.push_back("Initial Bank: " + SharedUtility::BootTimeFriendlyString(settings.InitialBank));
    }
    // BankingBootTimes may be absent, which counts as 0 here. A value of 0 with an initial bank
    // therefore shows the bank above but not this line.
    if (settings.BankingBootTimes.value_or(0) > 0) {
        lines.push_back(
            BankingBootSettingVM::ReceivesBankDescription(*settings.BankingBootTimes, settings.RealTimeGame));
    }
    if (!settings.InstantSurrender) {
        lines.emplace_back("Surrenders must be accepted");
    }
    return Lines(lines);
}

std::string Prerequisites(const GameSettingsBase& settings) {
    std::vector<std::string> lines;
    for (const OpenSeatPrerequisite& prerequisite : settings.OpenSeatPrerequisites) {
        // A prerequisite may have no description and is then passed over; if that is true of all
        // of them, the row reads "None".
        if (auto description = prerequisite.Description()) {
            lines.push_back(std::move(*description));
        }
    }
    return lines.empty() ? "None" : Lines(lines);
}

std::string Cards(const GameSettingsBase& settings) {
    std::vector<std::string> lines;
    // The lines follow the order in which settings.Cards is iterated.
    for (const auto& [id, card] : settings.Cards) {
        lines.push_back(fmt::format("{}: {}", CardType::GetByID(id).Name, card->Description()));
    }
    return lines.empty() ? "None" : Lines(lines);
}

std::string Mods(const GameSettingsBase& settings, const Dictionary<ModIDType, std::string>& modNames) {
    std::vector<std::string> lines;
    for (const auto& [id, mod] : settings.Mods) {
        // A mod whose id is not in modNames gets no line, so the row lists just the mods that can
        // be named.
        if (const auto name = modNames.find(id); name != modNames.end()) {
            lines.push_back("Mod: " + name->second);
        }
    }
    return lines.empty() ? "None" : Lines(lines);
}

}  // namespace quorvel::CreateGameRows
