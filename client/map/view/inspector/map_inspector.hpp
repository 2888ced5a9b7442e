#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/rect.hpp"
#include "engine/ui/refs.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

class MapInspectorArrow;
class MapInspectorOverlay;
struct MapInspectorModel;
class MapRenderRoot;

/// What the screen that inspects the map says of its territories and bonuses, and does when a row is tapped.
struct MapInspectorTexts {
    std::function<void(TerritoryIDType)> SelectTerritory;
    std::function<void(const BonusDetails&)> SelectBonus;
    /// Rich text.
    std::function<std::string(TerritoryIDType)> TerritoryArmyDetails;
    /// Rich text.
    std::function<std::string(BonusIDType)> BonusDescription;
};

/// Shows one territory or bonus in a panel beside it on the map, with pictures of its neighbours or members to move
/// on to, and arrows to every territory that a territory connects to. One for each map view.
class MapInspectorManager {
public:
    /// The panel opens under `canvasParent`, which covers the screen.
    MapInspectorManager(MapRenderRoot& map, engine::Object& canvasParent);
    ~MapInspectorManager();

    /// `controlledBy` is rich text.
    void SelectTerritory(TerritoryIDType territoryID, std::string controlledBy, MapInspectorTexts texts);
    void SelectBonus(const BonusDetails& bonus, MapInspectorTexts texts);
    /// Fades the arrows out and closes the panel.
    void Deselect();
    /// Fades the arrows out, leaving the panel.
    void DestroyArrowsIfPresent();
    /// Closes the panel of every map view, whose pictures of neighbours are drawn anew when the edges change.
    static void DeselectEvery();
    bool IsOpen() const;
    /// One for each border of the territory inspected; those fading out are no longer here.
    const std::vector<std::unique_ptr<MapInspectorArrow>>& Arrows() const { return _arrows; }

private:
    void PlaceAndShow(MapInspectorModel model, const engine::Rect& world);

    MapRenderRoot& _map;
    engine::ObjectRef _canvasParent;
    engine::Handle<MapInspectorOverlay> _overlay;
    std::vector<std::unique_ptr<MapInspectorArrow>> _arrows;
};

}  // namespace quorvel
