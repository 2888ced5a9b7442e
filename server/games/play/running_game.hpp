#pragma once

#include "server/games/game_access.hpp"
#include "server/games/play/turns_ahead.hpp"
#include "server/net/call.hpp"
#include "shared/foundation/errors/error_types.hpp"

namespace quorvel::server {

/// A game that a request loads, changes and saves, telling those who hear it once the change is committed.
///
/// A message that plays a turn is worked out ahead of its commit (`TurnsAhead`): there, the game is the one that the
/// message is to find, and saving it keeps it for the commit and ends the message. At the commit, the game is the one
/// worked out, when it still holds, and `WorkedOut` says so: the handler then only saves it.
struct GameChange {
    GameStore Store;
    HostedGame Game;
    bool WorkedOut = false;

    GameChange(Caller& who, GameIDType gameID)
        : Store(who.Request.Server, who.Db, who.Request.AfterCommit),
          _call(who.Request),
          _ahead(dynamic_cast<TurnAhead*>(who.Request.Ahead)) {
        if (_ahead && _call.WorkingAhead) {
            // A mod's hooks run here too, so that the commit holds its writing transaction open only to save.
            Game = _ahead->Begin(Store, gameID);
        } else if (std::optional<std::string> failed =
                       _ahead ? _ahead->ModFailureIfStill(Store, gameID) : std::nullopt) {
            throw ServerException(ErrorTypes::ModFailed, std::move(*failed));
        } else if (std::optional<HostedGame> done = _ahead ? _ahead->TakeIfStill(Store, gameID) : std::nullopt) {
            Game = std::move(*done);
            WorkedOut = true;
        } else {
            Game = Store.Load(gameID);
        }
        // What the commit tells is measured from the game as the message found it. The game taken from ahead is the
        // one that the message left, and the stored one that it was worked out from is the game this commit would
        // otherwise have loaded.
        _found = WorkedOut
                     ? _ahead->AsFound()
                     : TurnAhead::Found{.LogicalTurns = Game.Game.NumberOfLogicalTurns(), .State = Game.Game.State};
    }

    ~GameChange() {
        if (WorkedOut) {
            // Let go with what was worked out, off the store's writer.
            _ahead->GiveBack(std::move(Game));
        }
    }
    GameChange(const GameChange&) = delete;
    GameChange& operator=(const GameChange&) = delete;

    void Save(bool chat = false, bool nonChat = true) {
        if (_call.WorkingAhead) {
            Require(_ahead != nullptr, ErrorTypes::ServerError);
            _ahead->Keep(Store, std::move(Game));
            throw EndOfWorkAhead();
        }
        // What was worked out ahead was encoded there too, so that the writer only writes it.
        std::optional<MadeAhead> made;
        if (WorkedOut) {
            const DecodedGame* const decoded = _ahead->DecodedAfter().get();
            made = MadeAhead{.Record = &_ahead->KeptRecord(),
                             .LastTurn = decoded && decoded->LastTurn ? &*decoded->LastTurn : nullptr,
                             .Mark = _ahead->KeptMark()};
        }
        const GameMark written = Store.Save(Game, made ? &*made : nullptr);
        if (made && written == made->Mark) {
            // Before the push, which sends the players to read the game.
            KeepOnceCommitted(_call, Game.Game.ID, _ahead->DecodedAfter());
        }
        TellGameChanged(_call, Game.Game.ID, chat, nonChat);
        if (Game.Game.NumberOfLogicalTurns() != _found.LogicalTurns || Game.Game.State != _found.State) {
            _call.AfterCommit.push_back([&core = _call.Server, id = Game.Game.ID, people = PeopleIn(Game)] {
                PushToTheirLists(core, id, people);
            });
        }
    }

private:
    Call& _call;
    TurnAhead* _ahead;
    TurnAhead::Found _found;
};

/// The game as one of its players may read it. A game in its lobby may be looked at by anyone who might join, and
/// once it is over its whole story is public; while it is played only its players may look.
inline HostedGame LoadForReader(Caller& who, GameIDType gameID, GameHistory history = GameHistory::Latest) {
    HostedGame game = GameStore(who.Request.Server, who.Db).Load(gameID, history);
    Require(!game.IsRunning() || game.FindSeat(who.ID) != nullptr, ErrorTypes::NotInGame);
    return game;
}

/// The same for reading only, shared with the other readers of the same stored game (`GameStore::Read`).
inline std::shared_ptr<const HostedGame> ReadForReader(Caller& who, GameIDType gameID) {
    std::shared_ptr<const HostedGame> game = GameStore(who.Request.Server, who.Db).Read(gameID);
    Require(!game->IsRunning() || game->FindSeat(who.ID) != nullptr, ErrorTypes::NotInGame);
    return game;
}

}  // namespace quorvel::server
