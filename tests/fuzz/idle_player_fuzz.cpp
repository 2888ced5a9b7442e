// The Idle mode's lasting player (artifacts, advancements, points and levels), as the device keeps it and the server
// stores it, read back and taken into a level.
#include <memory>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/xml/xml_utility.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "tests/fuzz/any_refusal.hpp"
#include "tests/fuzz/fuzz_input.hpp"
#include "tests/fuzz/idle_play.hpp"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<KelvPlayer> player;
    fuzz::RefusedAny([&] { player = KelvPlayerSerialization::Deserialize(fuzz::Text(data, size), PlayerIDType(1)); });
    if (!player) {
        return 0;
    }
    const std::string stored = KelvPlayerSerialization::Serialize(*player);
    // The writer drops what XML cannot hold, such as malformed UTF-8 or a character reference to a control
    // character; a document without any comes back the same.
    const std::string_view text = fuzz::Text(data, size);
    fuzz::Check(XmlUtility::ToXmlSafeString(std::string(text)) != text || text.find("&#") != text.npos ||
                    KelvPlayerSerialization::Serialize(
                        *KelvPlayerSerialization::Deserialize(stored, PlayerIDType(1))) == stored,
                "a player is stored the same again");
    std::unique_ptr<KelvSession> session;
    fuzz::RefusedAny([&] { session = fuzz::IdleLevel().Start(*player); });
    if (session) {
        fuzz::PlayOn(*session);
    }
    return 0;
}
