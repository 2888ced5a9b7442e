#include "shared/model/game/player_info2.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

void PlayerInfo2::Fields(BinaryIO& io) {
    io(ClanOpt, ColorOpt, Reserved, Level, Name, ProfileIncre, ProfileToken, Tag);
}

}  // namespace quorvel
