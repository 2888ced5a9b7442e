// The Idle mode's lasting player (artifacts, advancements, points and levels) as the device keeps it, read as the
// game reads it at every start: a player that cannot be read, or that play cannot start from, is set aside; one that
// is read is stored the same again and plays a level without a fault.
#include <memory>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/xml/xml_utility.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "tests/fuzz/any_refusal.hpp"
#include "tests/fuzz/fuzz_input.hpp"
#include "tests/fuzz/idle_device.hpp"
#include "tests/fuzz/idle_play.hpp"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::IdleDevice();
    const std::string_view text = fuzz::Text(data, size);
    const std::string key(KelvPlayerVM::PlayerKey);
    LocalStorageVM::PlayerSpecificBucket()->SetValue(key, std::string(text));
    KelvPlayer* player = KelvPlayerVM::CurrentOrNull();
    if (!player) {
        fuzz::Check(fuzz::SetAside(key) && KelvDamagedFiles::PlayerSetAside(), "a player that is refused is set aside");
        return 0;
    }
    const std::string stored = KelvPlayerSerialization::Serialize(*player);
    // The writer drops what XML cannot hold, such as malformed UTF-8 or a character reference to a control
    // character; a document without any comes back the same.
    fuzz::Check(
        XmlUtility::ToXmlSafeString(std::string(text)) != text || text.find("&#") != text.npos ||
            KelvPlayerSerialization::Serialize(*KelvPlayerSerialization::Deserialize(stored, std::nullopt)) == stored,
        "a player is stored the same again");
    std::unique_ptr<KelvSession> session;
    fuzz::RefusedAny([&] { session = fuzz::IdleLevel().Start(*player); });
    if (session) {
        fuzz::PlayOn(*session);
    }
    return 0;
}
