#include "shared/model/settings/custom_scenario.hpp"

#include <algorithm>
#include <set>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/units/armies.hpp"
#include "shared/model/units/special_unit.hpp"

namespace quorvel {

std::string CustomScenarioTerritory::FormatArmies(bool capital) const {
    return Armies(InitialArmies, SpecialUnits.value_or(SpecialUnitList()))
        .FormatArmies(capital, /*byPercent=*/false, /*playerName=*/{});
}

std::string CustomScenarioTerritory::ToString() const {
    const std::string text = fmt::format("{} a={} s={}", TerritoryID, InitialArmies, Slot ? Slot->ToString() : "");
    return Units().empty() ? text : fmt::format("{}, SpecialUnits={}", text, Units().size());
}

std::span<const std::shared_ptr<const SpecialUnit>> CustomScenarioTerritory::Units() const {
    return SpecialUnits ? std::span(*SpecialUnits) : std::span<const std::shared_ptr<const SpecialUnit>>();
}

std::vector<std::shared_ptr<const SpecialUnit>>& CustomScenarioTerritory::EditUnits() {
    return SpecialUnits ? *SpecialUnits : SpecialUnits.emplace();
}

CustomScenario::CustomScenario(const MapDetails& map) {
    constexpr int kNeutralArmies = 2;
    FillMissing(map, kNeutralArmies);
}

void CustomScenario::Populate(int territoryID, int slot, int initialArmies, bool commander) {
    CustomScenarioTerritory territory{.TerritoryID = TerritoryIDType(territoryID), .InitialArmies = initialArmies};
    if (slot != -1) {
        territory.Slot = SlotType(slot);
    }
    if (commander) {
        territory.EditUnits().push_back(Commander::CreateForScenario());
    }
    Territories[TerritoryIDType(territoryID)] = std::move(territory);
}

void CustomScenario::SetAll(std::optional<SlotType> slot, int armies) {
    for (CustomScenarioTerritory& territory : Values(Territories)) {
        territory.Slot = slot;
        territory.InitialArmies = armies;
    }
}

void CustomScenario::FillMissing(const MapDetails& map, int neutralSize) {
    for (const TerritoryIDType id : Keys(map.Territories)) {
        Territories.try_emplace(id, CustomScenarioTerritory{.TerritoryID = id, .InitialArmies = neutralSize});
    }
}

bool CustomScenario::IsForMap(const MapDetails& map) const {
    return Territories.size() == map.Territories.size() &&
           std::ranges::all_of(Keys(map.Territories), [&](TerritoryIDType id) { return Territories.contains(id); });
}

std::vector<SlotType> CustomScenario::SlotsAvailable() const {
    std::set<SlotType> slots;
    for (const CustomScenarioTerritory& territory : Values(Territories)) {
        if (territory.Slot) {
            slots.insert(*territory.Slot);
        }
    }
    return {slots.begin(), slots.end()};
}

int CustomScenario::MaxPlayers(bool automaticDistribution) const {
    if (automaticDistribution) {
        return SharedUtility::Count(SlotsAvailable());
    }
    return SharedUtility::CountWhere(
        Values(Territories), [](const CustomScenarioTerritory& territory) { return territory.Slot.has_value(); });
}

namespace {

/// A scenario's units get their ids and owners when the game starts, so a save keeps only what they are. A list
/// that a mod took away is saved as none.
void DoScenarioUnits(SerializeHelper h, const char* name,
                     std::optional<std::vector<std::shared_ptr<const SpecialUnit>>>& unitsOpt) {
    if (h.IsSerializing() ? unitsOpt.has_value() : h.Xml().FindChild(name).has_value()) {
        h.Collection(name, h.IsSerializing() ? *unitsOpt : unitsOpt.emplace(),
                     [name](SerializeHelper item, std::shared_ptr<const SpecialUnit>& unit) {
                         item.Attribute(name, unit,
                                        XmlForm{[](const std::shared_ptr<const SpecialUnit>& written) {
                                                    return written->SerializeToString(true);
                                                },
                                                [](std::string_view text) -> std::shared_ptr<const SpecialUnit> {
                                                    return SpecialUnit::DeserializeFromString(text, true);
                                                }});
                     });
    }
}

}  // namespace

template <class IO>
void CustomScenarioTerritory::Fields(IO& io) {
    io("InitialArmies", InitialArmies, Xml("a"));
    io("Slot", Slot, Xml("s"));
    io("SpecialUnits", SpecialUnits, Xml("su"), XmlWith(DoScenarioUnits));
    // A save keys the territories by their ids.
    io("TerritoryID", TerritoryID, NoXml);
}

template void CustomScenarioTerritory::Fields(BinaryIO&);
template void CustomScenarioTerritory::Fields(XmlFields&);

void CustomScenario::DoSerialize(SerializeHelper h, const char* name, ClonePtr<CustomScenario>& scenario) {
    h.ElementIf(name, static_cast<bool>(scenario), [&](SerializeHelper element) {
        if (element.IsDeserializing()) {
            scenario = CustomScenario();
        }
        element.DictionarySC("Terrs", scenario->Territories,
                             [](SerializeHelper item, TerritoryIDType id, CustomScenarioTerritory& territory) {
                                 if (item.IsDeserializing()) {
                                     territory.TerritoryID = id;
                                 }
                                 ListedXml()(item, territory);
                             });
    });
}

}  // namespace quorvel
