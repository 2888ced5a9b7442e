#pragma once

#include <optional>
#include <string>

#include "shared/model/standing/territory_standing.hpp"

namespace quorvel {

class SerializeHelper;
struct XmlAttributeOrder;

/// One change to one territory, carried by the event of a mod or a boss. What is absent stays as it is.
struct TerritoryModification {
    TerritoryIDType TerritoryID;
    std::optional<PlayerIDType> SetOwnerOpt;
    std::optional<int> SetArmiesTo;
    /// A negative number removes armies.
    std::optional<int> AddArmies;
    SpecialUnitList AddSpecialUnits;
    std::optional<StructureCounts> SetStructuresOpt;
    std::optional<StructureCounts> AddStructuresOpt;
    std::optional<HashSet<Guid>> RemoveSpecialUnitsOpt;

    /// Sets before it adds, and removes units last. Fogged armies change only through `SetArmiesTo`.
    /// With `mostArmies`, as for a mod's event, the armies end no higher than that, or than they were if more.
    void Apply(TerritoryStanding& territory, std::optional<int> mostArmies = std::nullopt) const;

    /// Added units compare by id alone, and the order of entries does not matter.
    bool operator==(const TerritoryModification& other) const;
    std::string ToString() const;

    // Checks of what a mod writes; they throw `ScriptError`. The other fields take any value.
    static void ValidateModSet_SetOwnerOpt(const GameZk& game, std::optional<PlayerIDType> owner);
    static void ValidateModSet_SetArmiesTo(std::optional<int> armies);
    static void ValidateModSet_AddSpecialUnits(const SpecialUnitList& units);
    static void ValidateModSet_SetStructuresOpt(const std::optional<StructureCounts>& structures);

    void DoSerialize(SerializeHelper h);

    /// Serves the binary form and the XML of events, `DoSerialize`.
    template <class IO>
    void Fields(IO& io);
    static const XmlAttributeOrder& XmlOrder();
};

}  // namespace quorvel
