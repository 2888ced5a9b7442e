/*
 * Reads or writes the game's info through the listed XML form, as the helper directs.
 */
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/protocol/games/game_info.hpp"
#include "shared/singleplayer/saves/sections.hpp"

namespace quorvel::SerializeSPEGame {

void DoHeader(SerializeHelper h, GameInfo& game) {
    ListedXml()(h, game);
}

}  // namespace quorvel::SerializeSPEGame
