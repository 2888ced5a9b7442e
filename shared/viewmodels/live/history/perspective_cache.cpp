#include "shared/viewmodels/live/history/perspective_cache.hpp"

#include "shared/authority/fog/fog_turn.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/orders/order_lists.hpp"
#include "shared/viewmodels/live/game_links.hpp"

namespace quorvel {
namespace {

FogViewer Viewer(const GameLinks& links, PlayerIDType playerID) {
    return {links.GameDetails(), playerID, /*finishedGamesHaveFog=*/true};
}

ServerOrder::FoggedTurn Fog(const FogViewer& viewer, ITurnSource& history, int turnNumber, int ordersApplied = 0) {
    GameStanding standing = history.GetStanding(turnNumber);
    return ServerOrder::FogTurn(viewer, *history.GetTurn(turnNumber), standing, ordersApplied);
}

}  // namespace

PerspectiveCache::PerspectiveCache(PlayerIDType perspective, ITurnSource& history, const GameLinks& links,
                                   int firstTurn)
    : Perspective(perspective), _history(history), _links(links) {
    _standings.Set(firstTurn, Viewer(links, perspective).FogStanding(history.GetStanding(firstTurn)));
}

GameTurnPtr PerspectiveCache::GetTurn(int turnNumber) {
    GameTurnPtr& turn = _turns[turnNumber];
    if (!turn) {
        turn = std::make_shared<const GameTurn>(Fog(Viewer(_links, Perspective), _history, turnNumber).Turn);
    }
    return turn;
}

GameStanding PerspectiveCache::GetStanding(int turnsPassed, int ordersApplied) {
    if (turnsPassed == -1) {
        return _history.GetStanding(-1);
    }
    return _standings.Rebuild(_links.GameDetails(), *this, turnsPassed, ordersApplied);
}

int PerspectiveCache::OrdersAppliedInAdminPerspective(int turnNumber, int ordersApplied) {
    Assert::Fatal(ordersApplied >= 0, "ordersApplied={}", ordersApplied);
    if (ordersApplied == 0) {
        return 0;
    }

    const OrderPtr lastSeen = GetTurn(turnNumber)->Orders.at(ordersApplied - 1);
    const GameTurnPtr wholeTurn = _history.GetTurn(turnNumber);
    const int count = SharedUtility::Count(wholeTurn->Orders);
    for (int distance = 0; distance <= std::max(count, ordersApplied); ++distance) {
        for (const int index : {ordersApplied - distance, ordersApplied + distance}) {
            if (index >= 0 && index < count && ZkUtility::OrdersCouldBeSame(*wholeTurn->Orders[index], *lastSeen)) {
                return index + 1;
            }
        }
    }
    Assert::Fail("No matching order found for {}", lastSeen->ToString());
}

int PerspectiveCache::OrdersAppliedInThisPerspective(int turnNumber, int adminOrdersApplied) {
    return Fog(Viewer(_links, Perspective), _history, turnNumber, adminOrdersApplied).OrdersApplied;
}

}  // namespace quorvel
