#pragma once

#include <functional>
#include <memory>

#include "client/idle/session/kelv_session_scene.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/idle/level_builder.hpp"

namespace quorvel::test {

class FakeServer;

/// Opens the Idle mode's first level by the main menu, and levels of the tests' own on its map.
struct IdleLevelOpener : TestApp {
    /// A signed-in player's level opens once her Idle data has been fetched: give the server that answers it.
    KelvSessionScene& OpenLevelOne(FakeServer* server = nullptr);

    /// Shows the session in place of what is on screen, once it is laid out.
    KelvSessionScene& Show(const std::shared_ptr<KelvSession>& session);

    /// A level of the given id on the first level's map, with nothing but an army camp on its start, half a second
    /// after it opened.
    KelvSessionScene& OpenLaterLevel(int levelID, FakeServer* server = nullptr);

    /// A battle of three under way for ten minutes on the shipped battle level of this number, seen by Ada (player
    /// 1), who is signed in, holds the advancement that opens battles and has heard the server's time. `prepare`
    /// changes the session before the screen opens on it.
    KelvSessionScene& OpenBattle(int battleLevel, const std::function<void(KelvSession&)>& prepare = nullptr);

    BuiltIdleLevel Built;
};

}  // namespace quorvel::test
