#pragma once

#include <memory>

#include "shared/model/game/game_zk.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "tests/support/client/client_driver.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
class GameLinks;
class Live;
class LiveVM;
}  // namespace quorvel

namespace quorvel::test {

/// A multi-player game of four on Small Earth, open on the live screen in its fourth turn, against a server that
/// answers only as the test says: Ada (7), who plays; Brannoc (8), who has committed; Cassia (9), who has kept the
/// game waiting for days and surrendered; and an AI (10). Every refresh and every request for the latest turn is
/// answered from `Game` and `Standing`, which a test may change.
class OnlineGame {
public:
    static constexpr GameIDType kGameID{12'000'000};

    /// Starts its own server, which takes the requests from then on. Signs in as Ada.
    explicit OnlineGame(ClientDriver& app);
    ~OnlineGame();

    ClientDriver& App;
    FakeServer Server;
    GameZk Game;
    GameStanding Standing;
    std::shared_ptr<GameLinks> Links;

    /// Pushes the screen and waits for the game to be loaded.
    Live& Open();
    /// Opens the game as a player does, through its entry on the stack, which paces its refreshes.
    Live& OpenThroughItsEntry();
    Live& Screen() const;
    LiveVM& VM() const;
    /// Answers everything that has a standing answer, until nothing is left to answer.
    void Answer();
};

}  // namespace quorvel::test
