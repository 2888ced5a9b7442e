#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/math/rect.hpp"
#include "engine/ui/refs.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class GameLinks;
class Live;
class MapInspectorManager;

/// While the player only looks (the history, a committed turn, or the inspect phase of a turn), the territory or
/// bonus they select is described in the map's inspector, beside it.
class LiveInspector {
public:
    /// The live screen's map must be drawn.
    explicit LiveInspector(Live& live);
    ~LiveInspector();

    bool InspectMode() const;
    /// The view-model's selection changed.
    void SelectionChanged();
    void InspectTerritory(TerritoryIDType territoryID);
    void InspectBonus(BonusIDType bonusID);

    /// "5 armies per turn", "1 army per turn", or in a commerce game "5 gold per turn".
    static std::string BonusText(const GameLinks& links, BonusIDType bonusID);
    /// The armies that show on the territory, then one line for each kind of structure on it.
    std::string ArmiesText(TerritoryIDType territoryID) const;

    MapInspectorManager& Manager() const { return *_manager; }
    /// Keeps the description between the screen's top bar and the bars along its foot, whose buttons stay in reach
    /// while it is open: the two edges in the screen's pixels from its bottom.
    void KeepBetween(float topBarBottom, float footTop);

private:
    /// The bar of the picks is on its own step of looking at the map, which the game's phase does not show.
    bool PickingBarInspects() const;

    Live& _live;
    engine::ObjectRef _layer;
    std::optional<engine::Insets> _layerInsets;
    std::unique_ptr<MapInspectorManager> _manager;
};

}  // namespace quorvel
