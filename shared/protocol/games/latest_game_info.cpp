#include "shared/protocol/games/latest_game_info.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

void LatestGameInfo::Fields(BinaryIO& io) {
    io(ActiveOrders, ActivePicks, LatestStanding, LatestTurn, PreviousTurnStanding, RecentChat, TeammatesOrders, Toasts,
       TurnNumber);
}

}  // namespace quorvel
