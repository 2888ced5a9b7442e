#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/singleplayer/saves/sections.hpp"

namespace quorvel::SerializeSPEGame {

void DoStanding(SerializeHelper h, GameStanding& standing, bool frozen) {
    h.Attribute("Frozen", frozen);
    ListedXml()(h, standing);
}

}  // namespace quorvel::SerializeSPEGame
