#include "shared/protocol/games/game_details.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

void GameDetailsAndChat::Fields(BinaryIO& io) {
    io(Chat, GameDetails, PlayerModDataOpt, PlayerReferences);
}

void GameLinksReturn::Fields(BinaryIO& io) {
    io(Chat, GameDetails, HasAnyChat, Mods, PlayerModDataOpt, PlayerReferences, Settings, ToastsOpt);
}

}  // namespace quorvel
