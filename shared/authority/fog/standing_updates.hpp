#pragma once

#include "shared/authority/fog/fog_viewer.hpp"
#include "shared/model/orders/game_order.hpp"

namespace quorvel {

/// Works out which territories one order changes in a viewer's sight, since the fogged order alone does not tell.
/// Some of that shows only before the order is applied, and some only after.
class StandingUpdateWriter {
public:
    /// The order is the viewer's fogged copy.
    StandingUpdateWriter(const FogViewer& viewer, GameOrder& order, const GameStanding& standingBefore);

    void WriteStandingUpdates(const GameStanding& standingAfter);

private:
    /// A spy card shows its side at least one of the spied player's territories, or the fog has gone wrong.
    void RequireSpiedLandShown() const;

    const FogViewer& _viewer;
    GameOrder& _order;
    /// The order is an attack that takes a territory for or from the viewer's side.
    bool _movesOurBorder = false;
    /// What changes in sight because the order puts a player out of the game.
    HashSet<TerritoryIDType> _discovery;
};

}  // namespace quorvel
