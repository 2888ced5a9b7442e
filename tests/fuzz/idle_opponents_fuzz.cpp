// The computer opponents of an Idle challenge, as the server hands them out with their level, read and set on the
// level's map beside the player for a while of play.
#include <memory>
#include <vector>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/idle/player/kelv_opponent.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_opponent_xml.hpp"
#include "tests/fuzz/any_refusal.hpp"
#include "tests/fuzz/fuzz_input.hpp"
#include "tests/fuzz/idle_play.hpp"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<std::vector<KelvOpponent>> opponents;
    fuzz::RefusedAny([&] { opponents = KelvOpponentSerialization::Deserialize(fuzz::Text(data, size)); });
    if (!opponents) {
        return 0;
    }
    KelvOpponentSerialization::Serialize(*opponents);
    const std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(1));
    std::unique_ptr<KelvSession> session;
    fuzz::RefusedAny([&] {
        session = KelvSession::Start(PlayerIDType(1), fuzz::IdleLevel().Level, fuzz::IdleLevel().Map, *player, Rng(1),
                                     *opponents);
    });
    if (session) {
        fuzz::PlayOn(*session);
    }
    return 0;
}
