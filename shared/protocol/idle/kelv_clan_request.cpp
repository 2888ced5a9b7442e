#include "shared/protocol/idle/kelv_clan_request.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

void KelvClanRequest::Fields(BinaryIO& io) {
    io(Armies, ClanID, CreatedDate, FulfilledBy, FulfilledDate, ID, Message, Money, PlayerID, SessionID);
}

void KelvGetClanRequestsReturn::Fields(BinaryIO& io) {
    io(CanRequestIn, PlayerInfos, UnfulfilledRequests);
}

}  // namespace quorvel
