#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/singleplayer/saves/sections.hpp"

namespace quorvel::SerializeSPEGame {

void DoSettings(SerializeHelper h, GameSettings& settings) {
    ListedXml()(h, settings);
}

}  // namespace quorvel::SerializeSPEGame
