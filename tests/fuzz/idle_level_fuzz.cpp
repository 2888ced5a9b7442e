// An Idle level as the server hands it out (the levels of battles, challenges and the community's), read and played
// for a while from its start by a new player.
#include <memory>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "tests/fuzz/any_refusal.hpp"
#include "tests/fuzz/fuzz_input.hpp"
#include "tests/fuzz/idle_play.hpp"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::shared_ptr<const KelvLevel> level;
    fuzz::RefusedAny([&] { level = KelvLevelSerialization::Deserialize(fuzz::Text(data, size)); });
    if (!level) {
        return 0;
    }
    KelvLevelSerialization::Serialize(*level);
    if (level->MapID != fuzz::IdleLevel().Map->ID) {
        return 0;
    }
    const std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(1));
    std::unique_ptr<KelvSession> session;
    fuzz::RefusedAny(
        [&] { session = KelvSession::Start(PlayerIDType(1), level, fuzz::IdleLevel().Map, *player, Rng(1)); });
    if (session) {
        fuzz::PlayOn(*session);
    }
    return 0;
}
