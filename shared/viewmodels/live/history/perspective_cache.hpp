#pragma once

#include <map>

#include "shared/viewmodels/live/history/history_manager.hpp"

namespace quorvel {

class GameLinks;

/// A finished game's past as one of its players saw it, fog and all, from a given turn on.
class PerspectiveCache final : public ITurnSource {
public:
    PerspectiveCache(PlayerIDType perspective, ITurnSource& history, const GameLinks& links, int firstTurn = 0);

    const PlayerIDType Perspective;

    GameTurnPtr GetTurn(int turnNumber) override;
    GameStanding GetStanding(int turnsPassed, int ordersApplied = 0) override;

    // The player saw only some of a turn's orders. These find the same moment in the other list.
    int OrdersAppliedInAdminPerspective(int turnNumber, int ordersApplied);
    int OrdersAppliedInThisPerspective(int turnNumber, int adminOrdersApplied);

private:
    ITurnSource& _history;
    const GameLinks& _links;
    std::map<int, GameTurnPtr> _turns;
    StandingCache _standings;
};

}  // namespace quorvel
