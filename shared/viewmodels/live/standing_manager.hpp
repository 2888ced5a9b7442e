#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "shared/foundation/core/event.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/map/map_objects.hpp"

namespace quorvel {

class GameLinks;
class LiveVM;

/// The one road from a standing to the map.
class StandingManager {
public:
    static constexpr int NeutralColor = 0xC8C8C8;

    /// Also for the neutral player and the fog.
    static SvgObjectFill PlayerColor(PlayerIDType playerID, const GameLinks& links);
    /// That of the territory's first coloured bonus, or white.
    static int StrokeColor(const TerritoryDetails& territory, const MapDetails& map);

    explicit StandingManager(LiveVM& root) : _root(root) {}

    // The first two are raised before the map is redrawn, the others after.
    Event<const GameStanding&> NewStanding;
    Event<const std::vector<TerritoryIDType>&> UpdateTerritories;
    Event<TerritoryIDType, const Armies&> SingleTerritoryArmyAdd;
    Event<TerritoryIDType, const Armies&> SingleTerritoryArmyRemove;
    Event<PlayerIDType> StateTransition;
    Event<> CardChange;

    /// It is shared with the state that shows it, which changes it in place and then says what has changed.
    GameStanding& DisplayingStanding() const;

    /// Redraws the whole map and clears the selection.
    void FireNewStanding(std::shared_ptr<GameStanding> standing);
    /// Redraws the whole map from the standing that it shows already.
    void Redraw() { FireNewStanding(_displayingStanding); }
    void FireUpdateTerritories(const std::vector<TerritoryIDType>& territories, bool deselectTerritories = true);
    // These change the number on the map, and not the standing.
    void FireSingleTerritoryArmyAdd(TerritoryIDType territoryID, const Armies& armies);
    void FireSingleTerritoryArmyRemove(TerritoryIDType territoryID, const Armies& armies);
    void FireStateTransition(PlayerIDType playerID) { StateTransition.Raise(playerID); }
    void FireCardChange() { CardChange.Raise(); }

private:
    /// Building the distribution walks the whole map, so one redraw does it at most once.
    using LazyDistribution = std::optional<DistributionMode>;

    void DrawTerritory(const TerritoryStanding& territory, LazyDistribution& distribution);
    SvgObjectFill PickableFill(TerritoryIDType territoryID, LazyDistribution& distribution) const;
    static void ShowArmies(const TerritoryStanding& territory, TerritorySvgObjectVM& object);

    LiveVM& _root;
    std::shared_ptr<GameStanding> _displayingStanding;
};

}  // namespace quorvel
