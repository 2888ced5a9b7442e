#pragma once

#include <memory>

#include "shared/idle/autoplay/kelv_auto_play.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "tests/support/idle/sample_level.hpp"

// What the Idle targets share: the level and map that the tests' documents were made on, and a little play.
namespace quorvel::fuzz {

/// A level with every kind of asset on a grid of 16 territories; the tests' own levels lie on maps with the same id.
inline const test::BuiltIdleLevel& IdleLevel() {
    static const test::BuiltIdleLevel level = test::SampleLevel(16);
    return level;
}

/// A few minutes of the session, played by the automatic player, as the game plays it while the player is away.
inline void PlayOn(KelvSession& session) {
    for (int step = 0; step < 3; ++step) {
        session.Tick(60);
        for (const auto& [id, player] : session.Players) {
            KelvAutoPlay::AutoPlay(*player);
        }
    }
    session.HealthCheck(2);
    session.ToString();
}

}  // namespace quorvel::fuzz
