#pragma once

#include "server/games/game_access.hpp"
#include "server/net/call.hpp"
#include "shared/foundation/errors/error_types.hpp"

namespace quorvel::server {

/// A game that a request loads, changes and saves, telling those who hear it once the change is committed.
struct GameChange {
    GameStore Store;
    HostedGame Game;

    GameChange(Caller& who, GameIDType gameID)
        : Store(who.Request.Server, who.Db),
          Game(Store.Load(gameID)),
          _call(who.Request),
          _turnsAtLoad(Game.Game.NumberOfLogicalTurns()),
          _stateAtLoad(Game.Game.State) {}

    void Save(bool chat = false, bool nonChat = true) {
        Store.Save(Game);
        TellGameChanged(_call, Game.Game.ID, chat, nonChat);
        if (Game.Game.NumberOfLogicalTurns() != _turnsAtLoad || Game.Game.State != _stateAtLoad) {
            _call.AfterCommit.push_back([&core = _call.Server, id = Game.Game.ID, people = PeopleIn(Game)] {
                PushToTheirLists(core, id, people);
            });
        }
    }

private:
    Call& _call;
    int _turnsAtLoad;
    GameState _stateAtLoad;
};

/// The game as one of its players may read it. A game in its lobby may be looked at by anyone who might join, and
/// once it is over its whole story is public; while it is played only its players may look.
inline HostedGame LoadForReader(Caller& who, GameIDType gameID, GameHistory history = GameHistory::Latest) {
    HostedGame game = GameStore(who.Request.Server, who.Db).Load(gameID, history);
    Require(!game.IsRunning() || game.FindSeat(who.ID) != nullptr, ErrorTypes::NotInGame);
    return game;
}

}  // namespace quorvel::server
