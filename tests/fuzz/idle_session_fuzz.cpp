// An Idle session as the device keeps it and the server stores it for the player, read back, attached to its level
// and played on.
#include <memory>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_session_xml.hpp"
#include "tests/fuzz/any_refusal.hpp"
#include "tests/fuzz/fuzz_input.hpp"
#include "tests/fuzz/idle_play.hpp"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<KelvSession> session;
    fuzz::RefusedAny(
        [&] { session = KelvSessionSerialization::TryDeserialize(fuzz::Text(data, size), PlayerIDType(1), true); });
    if (!session) {
        return 0;
    }
    KelvSessionSerialization::Serialize(*session);
    const std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(1));
    bool attached = false;
    fuzz::RefusedAny([&] {
        session->PostDeserialize(fuzz::IdleLevel().Level, fuzz::IdleLevel().Map, *player);
        attached = true;
    });
    if (attached) {
        fuzz::PlayOn(*session);
        KelvSessionSerialization::Serialize(*session);
    }
    return 0;
}
