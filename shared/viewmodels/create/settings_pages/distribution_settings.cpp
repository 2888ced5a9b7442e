/*
 * Offers the ways a map's territories can be handed out, and checks a custom scenario before it
 * goes into the settings. `DistributionSettingVM` lists the map's own modes and the built-in ones,
 * and writes the chosen id. `CustomScenarioSettingVM` then overrides that id when it is switched
 * on. Both write `DistributionModeID` and `CustomScenario`, so the distribution has to be
 * submitted first: submitted last, a listed mode would replace the id and drop the scenario. Both
 * need `InitVMI` before they are populated or submitted.
 */
#include "shared/viewmodels/create/settings_pages/distribution_settings.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/units/armies.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel {
namespace {

using AlertVM::DoPopupIf;

constexpr int kMaxScenarioArmies = 100'000;
// Inclusive, and for all of a slot's territories together. The alert spells the number out as a
// word.
constexpr int kMaxSpecialUnitsPerSlot = 3;

// Tolerates null entries, so it can be used as a predicate over any list of units.
bool IsCommander(const std::shared_ptr<const SpecialUnit>& unit) {
    return unit && unit->Kind() == SpecialUnitKind::Commander;
}

// Builds the distribution just to count it, for example "12 of 40" when a normal mode hands out 12
// of a map's 40 territories. A mode that isn't normal is taken to be a scenario and described by
// its number of names.
std::string Summary(const MapDetails& map, DistributionIDType id) {
    const DistributionMode mode = map.BuildDistribution(id, [&](BonusIDType bonus) {
        const auto found = map.Bonuses.find(bonus);
        // A bonus that the map doesn't know counts as 0 instead of failing.
        return found == map.Bonuses.end() ? 0 : found->second.Amount;
    });
    if (const NormalDistribution* normal = mode.Normal()) {
        return fmt::format("{} of {}", normal->Territories.size(), map.Territories.size());
    }
    return fmt::format("Scenario for {} players/teams", mode.Scenario()->Names.size());
}

}  // namespace

void DistributionSettingVM::InitVMI(
    std::function<DistributionIDType()> getState,
    std::function<void(DistributionIDType, const Choices&, const MapDetails&)> setState) {
    _getState = std::move(getState);
    _setState = std::move(setState);
}

// Needs the details of the map, since the choices depend on it; `SetState` can be called again
// with another map to rebuild them.
void DistributionSettingVM::Populate(const GameTemplate& settings) {
    SetState(settings.DistributionModeID, *MapDetailsCacheManager::GetSynchronous(settings.MapID));
}

void DistributionSettingVM::SetState(DistributionIDType distIDToSetTo, const MapDetails& map) {
    std::vector<DistributionIDType> ids;
    for (const auto& [id, mode] : map.DistributionModes) {
        ids.push_back(id);
    }
    // These are offered on every map, after its own modes. `CustomScenario` isn't added, as it has
    // its own setting.
    ids.insert(ids.end(), {DistributionMode::FullDistribution, DistributionMode::RandomWarlordsDistribution,
                           DistributionMode::RandomCitiesDistribution});
    // An id that isn't among the choices, such as one kept from another map, falls back to the
    // map's default, so the control isn't asked to select something it doesn't list.
    const DistributionIDType selected =
        std::ranges::find(ids, distIDToSetTo) != ids.end() ? distIDToSetTo : map.DefaultDistributionMode;
    // The written return type matters: a deduced one would return a copy of the mode, not the
    // map's own object. `at` throws for an id that isn't one of the map's own modes.
    const DistributionMode::Lookup lookup = [&map](DistributionIDType id) -> const DistributionMode& {
        return map.DistributionModes.at(id);
    };
    Choices choices;
    for (const DistributionIDType id : ids) {
        std::string label = DistributionMode::GetName(id, lookup);
        if (const std::string description = DistributionMode::GetDescription(id, lookup); !description.empty()) {
            label += ": " + description;
        }
        choices.emplace_back(id, label + " [" + Summary(map, id) + "]");
    }
    _setState(selected, choices, map);
}

// Has nothing to refuse, so it passes every time.
bool DistributionSettingVM::ValidateAndSubmit(StackRef, GameTemplate& settings, bool) {
    settings.DistributionModeID = _getState();
    // A scenario left over from an earlier choice must not stay behind a mode that doesn't use it.
    if (settings.DistributionModeID != DistributionMode::CustomScenario) {
        settings.CustomScenario = nullptr;
    }
    return true;
}

void CustomScenarioSettingVM::InitVMI(std::function<bool()> getOnOff, std::function<void(bool)> setOnOff,
                                      std::function<std::shared_ptr<const CustomScenario>()> getCustomScenario,
                                      std::function<void(const CustomScenario&)> setCustomScenario) {
    _getOnOff = std::move(getOnOff);
    _setOnOff = std::move(setOnOff);
    _getCustomScenario = std::move(getCustomScenario);
    _setCustomScenario = std::move(setCustomScenario);
}

// The switch follows the mode and not the presence of a scenario; with the mode set but no
// scenario stored, the control is on and receives none.
void CustomScenarioSettingVM::Populate(const GameTemplate& settings) {
    const bool on = settings.DistributionModeID == DistributionMode::CustomScenario;
    _setOnOff(on);
    if (on && settings.CustomScenario) {
        _setCustomScenario(*settings.CustomScenario);
    }
}

bool CustomScenarioSettingVM::ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) {
    // Off only removes the scenario; the mode written by `DistributionSettingVM` stands.
    if (!_getOnOff()) {
        settings.CustomScenario = nullptr;
        return true;
    }
    const std::shared_ptr<const CustomScenario> chosen = _getCustomScenario();
    if (!chosen) {
        return DoPopupIf(stack, showAlerts,
                         "In order to use the \"Custom Scenario\" option, you must supply a scenario by clicking the "
                         "\"Launch Custom Scenario Builder\" button.");
    }
    // Works on a copy, because the control's scenario is shared and const while `ValidateScenario`
    // takes a mutable one. The settings are changed only after all checks have passed, when the
    // copy is moved in.
    CustomScenario scenario = *chosen;
    if (!scenario.IsForMap(*MapDetailsCacheManager::GetSynchronous(settings.MapID))) {
        return DoPopupIf(stack, showAlerts,
                         "The custom scenario defined does not match the selected map.  On the Initial Distribution "
                         "tab, please remove the custom scenario or define a valid one.");
    }
    if (!ValidateScenario(stack, showAlerts, scenario, IsAutomaticDistribution(), IsLevel())) {
        return false;
    }
    settings.CustomScenario = std::move(scenario);
    settings.DistributionModeID = DistributionMode::CustomScenario;
    return true;
}

// Stops at the first problem, so at most one alert is shown. The order runs from single
// territories to slots, then commanders, then the total of special units.
bool CustomScenarioSettingVM::ValidateScenario(StackRef stack, bool showAlerts, CustomScenario& scenario,
                                               bool automaticDistribution, bool isLevel) {
    for (const CustomScenarioTerritory& territory : Values(scenario.Territories)) {
        if (territory.InitialArmies < 0) {
            return DoPopupIf(stack, showAlerts, "You cannot assign negative armies to territories");
        }
        if (territory.InitialArmies > kMaxScenarioArmies) {
            return DoPopupIf(stack, showAlerts, "You cannot assign more than 100,000 armies to a territory");
        }
    }
    // Tested before the number of players, so that a map without any slot gets its own message and
    // not the one about two slots.
    if (scenario.SlotsAvailable().empty()) {
        return DoPopupIf(stack, showAlerts, "The map cannot be completely neutral.");
    }
    if (scenario.MaxPlayers(automaticDistribution) < 2) {
        return DoPopupIf(stack, showAlerts, "The custom scenario must define at least two slots.");
    }
    // Slots in the order in which they first appear.
    std::vector<std::pair<SlotType, int>> commanders;
    std::vector<std::pair<SlotType, int>> units;
    bool anyCommander = false;
    for (const CustomScenarioTerritory& territory : Values(scenario.Territories)) {
        const int count = static_cast<int>(std::ranges::count_if(territory.Units(), IsCommander));
        if (count == 0) {
            continue;
        }
        anyCommander = true;
        // Refused at once, also for levels; `isLevel` relaxes only the rule that every slot needs
        // a commander.
        if (!territory.Slot) {
            return DoPopupIf(stack, showAlerts, "Neutral cannot have commanders.");
        }
        auto slot = std::ranges::find(commanders, *territory.Slot, &std::pair<SlotType, int>::first);
        if (slot == commanders.end()) {
            commanders.emplace_back(*territory.Slot, 1);
        } else {
            slot->second++;
        }
    }
    if (anyCommander) {
        for (const auto& [slot, count] : commanders) {
            if (count > 1) {
                return DoPopupIf(stack, showAlerts,
                                 fmt::format("Slot {} has more than one commander.  Players can never have multiple "
                                             "commanders",
                                             SharedUtility::ToHumanLetters(slot.GetValue())));
            }
        }
        // All or none: with three slots on the map and commanders in two of them, 2 < 3 is
        // refused, unless it is a level. A scenario without commanders never gets here.
        if (!isLevel && commanders.size() < scenario.SlotsAvailable().size()) {
            return DoPopupIf(stack, showAlerts,
                             "Either all slots must have a commander assigned, or no commanders should be specified.  "
                             "Please add a commander for every slot that has territories, or remove all commanders "
                             "from the map.");
        }
    }
    for (const CustomScenarioTerritory& territory : Values(scenario.Territories)) {
        if (!territory.Slot) {
            continue;
        }
        auto slot = std::ranges::find(units, *territory.Slot, &std::pair<SlotType, int>::first);
        if (slot == units.end()) {
            units.emplace_back(*territory.Slot, 0);
            // `emplace_back` may move the vector's storage, which would leave the old iterator
            // dangling, so it is taken again.
            slot = units.end() - 1;
        }
        // Commanders count here too. A slot with 2 units on one territory and 2 on another reaches
        // 4 and is refused, while 3 passes. Neutral territories were skipped above, so they have
        // no such limit.
        slot->second += static_cast<int>(territory.Units().size());
    }
    for (const auto& [slot, count] : units) {
        if (count > kMaxSpecialUnitsPerSlot) {
            return DoPopupIf(stack, showAlerts,
                             fmt::format("A slot may not have more than three special units.  Slot {} currently has {}",
                                         SharedUtility::ToHumanLetters(slot.GetValue()), count));
        }
    }
    return true;
}

// Answers the reason for a refusal, or nothing when the unit may be added. A null `existing`
// counts as a territory without units. The limit per slot isn't tested here; `ValidateScenario`
// does that over the whole map.
std::optional<std::string> CustomScenarioSettingVM::CanAddSpecialUnit(
    const std::vector<std::shared_ptr<const SpecialUnit>>* existing, const SpecialUnit* adding) {
    if (!adding) {
        return std::nullopt;
    }
    if (adding->Kind() == SpecialUnitKind::Commander && existing && std::ranges::any_of(*existing, IsCommander)) {
        return "A territory cannot have more than one commander";
    }
    return std::nullopt;
}

// An empty `slot` means that the territories become neutral.
std::string CustomScenarioSettingVM::CopyToAllPromptText(std::optional<SlotType> slot, int armies) {
    const std::string owner = slot ? "slot " + SharedUtility::ToHumanLetters(slot->GetValue()) : "neutral";
    return fmt::format("Are you sure you want to set every territory on the map to {} and {}?  This cannot be undone",
                       owner, Armies::FormatIntArmies(armies));
}

}  // namespace quorvel
