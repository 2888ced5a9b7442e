#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/foundation/core/clone_ptr.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class BinaryIO;
class SerializeHelper;
struct MapDetails;
class SpecialUnit;

/// How one territory starts in a custom scenario.
struct CustomScenarioTerritory {
    TerritoryIDType TerritoryID;
    int InitialArmies = 0;
    /// The slot that owns it; without one it starts neutral.
    std::optional<SlotType> Slot;
    /// Placeholders, which become real units of the owner when the game starts. Only a mod leaves the list absent;
    /// the game then places none.
    std::optional<std::vector<std::shared_ptr<const SpecialUnit>>> SpecialUnits =
        std::vector<std::shared_ptr<const SpecialUnit>>();

    /// The units of the list, none when it is absent.
    std::span<const std::shared_ptr<const SpecialUnit>> Units() const;
    /// The list, made empty first if it is absent.
    std::vector<std::shared_ptr<const SpecialUnit>>& EditUnits();

    std::string FormatArmies(bool capital) const;
    std::string ToString() const;
    template <class IO>
    void Fields(IO& io);
};

/// A whole starting position. Its slots are abstract seats: each player is given one, and with it its territories.
struct CustomScenario {
    Dictionary<TerritoryIDType, CustomScenarioTerritory> Territories;

    CustomScenario() = default;
    /// Every territory of the map, neutral with two armies.
    explicit CustomScenario(const MapDetails& map);

    /// Sets or replaces one territory. Slot -1 is neutral.
    void Populate(int territoryID, int slot, int initialArmies, bool commander = false);
    /// Leaves special units where they are.
    void SetAll(std::optional<SlotType> slot, int armies);
    /// Makes every territory of the map that has no entry yet a neutral one.
    void FillMissing(const MapDetails& map, int neutralSize);

    /// Whether it covers exactly the territories of this map.
    bool IsForMap(const MapDetails& map) const;
    /// The slots that own a territory, lowest first.
    std::vector<SlotType> SlotsAvailable() const;
    /// When players pick for themselves, each owned territory can seat one.
    int MaxPlayers(bool automaticDistribution) const;

    void Fields(auto& io) { io("Territories", Territories); }
    /// The routine of a game's scenario, if it has one, in a saved game.
    static void DoSerialize(SerializeHelper h, const char* name, ClonePtr<CustomScenario>& scenario);
};

}  // namespace quorvel
