/*
 * Supplies the rows for how territories, armies and wastelands are laid out at the start, with the
 * rules that check them. DistributionModeID decides which rules do the work: in custom scenario
 * mode CustomScenarioRule fills and checks the scenario, while DistributionModeRule and the rules
 * from NotNegativeRule step aside. In the other modes CustomScenarioRule steps aside and the mode
 * and plain numbers are checked instead. Invalid values throw, whereas a right the player lacks
 * comes back as a returned error.
 */
#include <algorithm>
#include <map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "shared/authority/setup/settings_table/row_support.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/units/special_unit.hpp"

namespace quorvel::CreateSettingRows {
namespace {

constexpr int kMaxScenarioArmies = 100'000;
constexpr int kMaxSpecialUnitsPerSlot = 3;

bool UsesScenarioMode(const GameSettingsBase& settings) {
    return settings.DistributionModeID == DistributionMode::CustomScenario;
}

bool HasCommander(const CustomScenarioTerritory& territory) {
    // The list may hold null units, which are skipped.
    return std::ranges::any_of(territory.Units(),
                               [](const auto& unit) { return unit && unit->Kind() == SpecialUnitKind::Commander; });
}

// Throws at the first territory that breaks a rule. It expects a scenario that has already been
// through FillMissing, since the last check allows no gaps.
void CheckScenarioTerritories(const CustomScenario& scenario, const MapDetails& map) {
    for (const auto& [id, territory] : scenario.Territories) {
        // The ID is held twice, as the map key and inside the territory, and the two must agree
        // because later code may read either.
        if (id != territory.TerritoryID) {
            throw ServerException(ErrorTypes::InvalidTerritory, "CustomScenario mismatch");
        }
        if (!map.Territories.contains(id)) {
            throw ServerException(ErrorTypes::InvalidTerritory, fmt::format("Custom Scenario {}", id));
        }
        Require(territory.InitialArmies >= 0, ErrorTypes::CannotPassNegativeScenarioArmies);
        Require(territory.InitialArmies <= kMaxScenarioArmies, ErrorTypes::TooManyArmies);
        // A territory without a slot is neutral and has no slot number to check. Slots count from
        // 0, so MaxPlayersInAGame itself is already out of range.
        if (territory.Slot) {
            const int slot = territory.Slot->GetValue();
            Require(slot >= 0 && slot < Constants::MaxPlayersInAGame, ErrorTypes::InvalidSlot);
        }
    }
    // Every key was found on the map above and keys can't repeat, so equal sizes prove that both
    // hold the same territories. A scenario with 39 of a map's 40 territories fails here.
    Require(scenario.Territories.size() == map.Territories.size(), ErrorTypes::CannotOmitCustomScenarioTerritory);
}

// Commanders: none at all, or one for a slot; in a multi-player game then one for every slot.
void CheckScenarioUnits(const CustomScenario& scenario, bool isMultiPlayer) {
    std::map<SlotType, int> unitsPerSlot;
    std::map<SlotType, int> commandersPerSlot;
    bool anyCommander = false;
    for (const CustomScenarioTerritory& territory : Values(scenario.Territories)) {
        if (territory.Slot) {
            // Indexing creates the entry even when the territory has no units and adds 0. The map
            // therefore has a key for every slot that holds a territory, and the commander check
            // at the end relies on that.
            unitsPerSlot[*territory.Slot] += static_cast<int>(territory.Units().size());
        }
        anyCommander = anyCommander || HasCommander(territory);
    }
    // The limit is for the whole slot, not for one territory, and commanders count towards it: two
    // units on one territory and two on another make 4 and throw. Units on neutral territories are
    // not counted.
    for (const auto& [slot, units] : unitsPerSlot) {
        Require(units <= kMaxSpecialUnitsPerSlot, ErrorTypes::SlotCannotHaveMoreThanThreeSpecialUnits);
    }
    if (!anyCommander) {
        return;
    }
    for (const CustomScenarioTerritory& territory : Values(scenario.Territories)) {
        if (HasCommander(territory)) {
            // This must come before the next line, which reads the slot without testing it.
            Require(territory.Slot.has_value(), ErrorTypes::NeutralCannotHaveCommander);
            commandersPerSlot[*territory.Slot]++;
        }
    }
    for (const auto& [slot, commanders] : commandersPerSlot) {
        Require(commanders <= 1, ErrorTypes::CannotSpecifyMultipleCommanders);
    }
    if (isMultiPlayer) {
        // Slots with a commander are a subset of the slots counted in unitsPerSlot, so this holds
        // only when the two sets are equal. With territories for slots 0, 1 and 2 but commanders
        // for 0 and 1 only, 2 >= 3 is false and it throws.
        Require(commandersPerSlot.size() >= unitsPerSlot.size(), ErrorTypes::CannotOmitCommanders);
    }
}

// Changes the record as well as checking it, because the scenario is filled in place. The steps
// build on each other: the scenario must exist before it is filled, and be filled before its
// territories and units are judged.
Outcome CustomScenarioRule(GameSettingsBase& settings, const CheckComplianceArgs& args) {
    if (!UsesScenarioMode(settings)) {
        return std::nullopt;
    }
    Require(static_cast<bool>(settings.CustomScenario), ErrorTypes::CannotSpecifyCustomScenarioWithoutSupplyingOne);
    // The right is asked for only in multi-player games, and the map's creator needs no flag. The
    // error is returned before the fill, so a refused record is left unchanged.
    if (args.IsMultiPlayer && !args.IsMapCreator() && !Skip(args) &&
        !args.HasFlag(PlayerFlags::CanUseCustomScenariosInMP)) {
        return ServerException(ErrorTypes::CustomScenariosInMultiplayerLocked);
    }
    Assert::Fatal(args.Map, "Map is null");
    // Runs before the two checks so that they judge the scenario as it will be used, not as it was
    // sent.
    settings.CustomScenario->FillMissing(*args.Map, settings.InitialNonDistributionArmies);
    CheckScenarioTerritories(*settings.CustomScenario, *args.Map);
    CheckScenarioUnits(*settings.CustomScenario, args.IsMultiPlayer);
    return std::nullopt;
}

std::string DescribeRecord(const GameSettingsBase& settings) {
    // GameStartSettings is tried first because TemplateIDUsed is read through it. The narrower
    // types are then told apart only to name them, and a record that used no template shows a
    // blank ID.
    if (const auto* start = dynamic_cast<const GameStartSettings*>(&settings)) {
        const std::string used = start->TemplateIDUsed ? fmt::format("{}", *start->TemplateIDUsed) : "";
        const char* type = dynamic_cast<const GameSettings*>(&settings)         ? "GameSettings"
                           : dynamic_cast<const TournamentSettings*>(&settings) ? "TournamentSettings"
                                                                                : "GameStartSettings";
        return fmt::format("type={}, TemplateIDUsed={}", type, used);
    }
    if (const auto* templ = dynamic_cast<const GameTemplate*>(&settings)) {
        return fmt::format("type=GameTemplate, TemplateID={}", templ->ID);
    }
    return "type=GameSettingsBase, not GameStartSettings or GameTemplate";
}

// Accepts a mode that is built in or that the chosen map offers. Scenario mode is left to
// CustomScenarioRule, and in any other mode the record must not still carry a scenario.
Outcome DistributionModeRule(GameSettingsBase& settings, const CheckComplianceArgs& args) {
    if (UsesScenarioMode(settings)) {
        return std::nullopt;
    }
    if (settings.CustomScenario) {
        std::vector<std::string> territories;
        for (const CustomScenarioTerritory& territory : Values(settings.CustomScenario->Territories)) {
            territories.push_back(territory.ToString());
        }
        // The error carries what an error report needs to tell how the record came to be so. It is not left in
        // the breadcrumb, which belongs to the device's main thread, since a game server runs these rules on its
        // workers.
        throw ServerException(
            ErrorTypes::CannotSupplyCustomScenarioUnlessDistributionModeIsCustom,
            fmt::format("Throwing CannotSupplyCustomScenarioUnlessDistributionModeIsCustom: DistributionModeID={}, {}, "
                        "scenario={}, MapID={}",
                        settings.DistributionModeID, DescribeRecord(settings), fmt::join(territories, "; "),
                        settings.MapID));
    }
    const auto& builtIn = DistributionMode::BuiltInDistributionModes;
    // Without a map only the built-in modes can pass, since there is no list of the map's own
    // modes to look in.
    if (std::ranges::find(builtIn, settings.DistributionModeID) != builtIn.end() ||
        (args.Map && args.Map->DistributionModes.contains(settings.DistributionModeID))) {
        return std::nullopt;
    }
    throw ServerException(ErrorTypes::InvalidDistributionMode);
}

/// A custom scenario fixes these values, so they are only checked without one.
ComplianceRule NotNegativeRule(int GameSettingsBase::*field, ErrorTypes error) {
    // The field pointer and the error are captured by value because the rule outlives this call:
    // the table keeps it.
    return [=](GameSettingsBase& settings, const CheckComplianceArgs&) -> Outcome {
        if (!UsesScenarioMode(settings)) {
            Require(settings.*field >= 0, error);
        }
        return std::nullopt;
    };
}

// Both numbers are checked before the right, so a negative value throws even for a player who
// lacks the flag. Only the count decides whether the flag is needed: 0 wastelands of size 10 pass
// without it, while 1 wasteland returns WastelandsLocked. Custom scenario mode does not skip this
// rule.
Outcome WastelandsRule(GameSettingsBase& settings, const CheckComplianceArgs& args) {
    Require(settings.WastelandSize >= 0, ErrorTypes::WastelandSizeCannotBeLessThanZero);
    Require(settings.NumberOfWastelands >= 0, ErrorTypes::NumberOfWastelandsCannotBeLessThanZero);
    return LockedUnless(settings.NumberOfWastelands == 0 || args.HasFlag(PlayerFlags::CanUseWastelands) || Skip(args),
                        ErrorTypes::WastelandsLocked);
}

// Decides who is offered the row, while CustomScenarioRule decides who may use the record. Keep
// the two in step: both let in the flag's holders, the map's creator and single-player games.
bool MayUseCustomScenario(const HasAccessArgs& args) {
    return args.HasFlag(PlayerFlags::CanUseCustomScenariosInMP) || args.Mode == CreateMode::CustomSinglePlayerGame ||
           args.Mode == CreateMode::SinglePlayerLevel || args.IsMapCreator;
}

}  // namespace

void AddInitialDistributionSettings(std::vector<CreateSettingInfo>& rows) {
    constexpr Category kPage = Category::InitialDistribution;
    rows.emplace_back("AutomaticTerritoryDistribution", "Automatic territory distribution", kPage, Everyone);
    rows.emplace_back("CustomScenario", "Custom scenario", kPage, MayUseCustomScenario, CustomScenarioRule,
                      [](GameTemplate& t) {
                          // Both fields must change together. Scenario mode without a scenario
                          // fails in CustomScenarioRule, and a scenario left under another mode
                          // fails in DistributionModeRule.
                          t.CustomScenario = nullptr;
                          t.DistributionModeID = DistributionMode::RandomWarlordsDistribution;
                      });
    rows.emplace_back("DistributionMode", "Distribution mode", kPage, Everyone, DistributionModeRule);
    rows.emplace_back(
        "TerritoryLimit", "Territory limit", kPage, Everyone,
        NotNegativeRule(&GameSettingsBase::LimitDistributionTerritories, ErrorTypes::LimitCannotBeNegative));
    rows.emplace_back("InitialPlayerArmiesPerTerritory", "Number of armies each player territory starts with", kPage,
                      Everyone,
                      NotNegativeRule(&GameSettingsBase::InitialPlayerArmiesPerTerritory,
                                      ErrorTypes::InitialPlayerArmiesPerTerritoryCannotBeLessThanZero));
    rows.emplace_back(
        "InitialNonDistributionArmies", "Number of armies non-distribution neutrals start with", kPage, Everyone,
        NotNegativeRule(&GameSettingsBase::InitialNonDistributionArmies, ErrorTypes::InitialNeutralsCannotBeNegative));
    rows.emplace_back(
        "InitialNeutralsInDistribution", "Number of armies in-distribution neutrals start with", kPage, Everyone,
        NotNegativeRule(&GameSettingsBase::InitialNeutralsInDistribution, ErrorTypes::InitialNeutralsCannotBeNegative));
    // The revert clears only the count, which is enough for the rule to stop asking for the flag.
    // The size keeps its value.
    rows.emplace_back("Wastelands", "Wastelands", kPage, WithFlag(PlayerFlags::CanUseWastelands), WastelandsRule,
                      [](GameTemplate& t) { t.NumberOfWastelands = 0; });
}

}  // namespace quorvel::CreateSettingRows
