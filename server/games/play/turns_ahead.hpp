#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/games/hosted/hosted_game.hpp"
#include "server/games/store/game_rows.hpp"
#include "server/net/call.hpp"
#include "server/store/stored_records.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"

// Turns worked out ahead of their commits. A message that plays a turn (orders, picks) is first answered on a worker,
// in a read of its own: the game is loaded, the message checked, the turn resolved if it is the last to come, and the
// bots played, and the game as it then stands is kept for the commit, with its stored forms and the mark to store
// them with. The commit, on the store's one writer, takes that game in place of working it out again when the stored
// game's mark is still the one of the game that it was worked out from, and works it out itself otherwise. So the
// writer only writes, and the turns of different games are worked out at once.
//
// One game's messages are worked out one at a time, in the order that they are queued for the writer, each from the
// game as the one before it left it: players who commit together do not all work from the same stored game, of which
// only the first would still hold at its commit.

namespace quorvel::server {

struct DecodedGame;
class GameStore;
class TurnsAhead;

/// What one message worked out ahead of its commit.
class TurnAhead final : public WorkedAhead {
public:
    explicit TurnAhead(std::shared_ptr<TurnsAhead> book) : _book(std::move(book)) {}
    ~TurnAhead() override;
    TurnAhead(const TurnAhead&) = delete;
    TurnAhead& operator=(const TurnAhead&) = delete;

    /// Ahead of the commit: the game as the message is to find it, which is the game as the last message worked out
    /// ahead of it left it, or else as it is stored. While another message of the game is being worked out, throws
    /// instead, and the message is worked out again once that one is queued (`Later`), holding no worker meanwhile.
    HostedGame Begin(GameStore& store, GameIDType gameID);
    /// Ahead of the commit: keeps the game as the message changed it.
    void Keep(GameStore& store, HostedGame after);
    /// At the commit: the game as it was worked out, when it was worked out from the game as it is stored, once.
    std::optional<HostedGame> TakeIfStill(GameStore& store, GameIDType gameID);
    /// At the commit: what a mod's failure said ahead of it, when the message was worked out from the game as it is
    /// stored, once. The hooks would fail alike on the same game, and so do not run again in the commit.
    std::optional<std::string> ModFailureIfStill(GameStore& store, GameIDType gameID);

    /// At the commit: the game that `TakeIfStill` gave, once the commit is done with it, to be let go with this
    /// rather than on the store's writer. A commit tried again works the message out afresh.
    void GiveBack(HostedGame game) { _letGo.push_back(std::move(game)); }

    /// The stored form of the game that `Keep` was given, and the mark that a commit of it sets.
    const StoredRecord& KeptRecord() const { return _afterRecord; }
    GameMark KeptMark() const { return _afterMark; }
    /// That game as a load will decode it once it is committed (`GameStore::DecodeAsSaved`), or nothing.
    const std::shared_ptr<const DecodedGame>& DecodedAfter() const { return _decodedAfter; }

    /// How the game stood where the message found it, before it changed the game: the commit compares the game
    /// that it saves with this, as a commit that works the message out itself compares it with the game it loaded.
    struct Found {
        int LogicalTurns = 0;
        GameState State = GameState::WaitingForPlayers;
    };
    const Found& AsFound() const { return _found; }

    bool Later(std::function<void()> again) override;
    void Queued() override;
    bool EndsTurn() const override { return _endsTurn; }
    std::optional<GameIDType> Game() const override { return _line ? std::optional(_gameID) : std::nullopt; }

    /// The messages of one game, worked out one at a time.
    struct GameLine;

private:
    /// Whether the stored game is still the one that the message was worked out from.
    bool Still(GameStore& store, GameIDType gameID) const;

    std::shared_ptr<TurnsAhead> _book;
    /// The line of the message's game, once the message was worked out from it.
    std::shared_ptr<GameLine> _line;
    /// Whether the message is the one of its game being worked out, until it is queued.
    bool _working = false;
    /// The game's line when another of its messages was being worked out.
    std::shared_ptr<GameLine> _waitingFor;
    GameIDType _gameID;
    /// The mark of the game that the message was worked out from, how that game stood, and whether it was the
    /// stored game itself, with no message of the game queued before this one. A game worked out by the message
    /// before, not yet committed, has the mark that its commit is to set.
    std::optional<GameMark> _before;
    Found _found;
    bool _fromStore = false;
    bool _endsTurn = false;
    std::optional<HostedGame> _after;
    StoredRecord _afterRecord;
    GameMark _afterMark = 0;
    /// What a mod's failure said, when one ended the message ahead of its commit.
    std::optional<std::string> _modFailure;
    std::shared_ptr<const DecodedGame> _decodedAfter;
    std::vector<HostedGame> _letGo;
};

/// The games whose messages are being worked out ahead, or wait for their commits: one server's.
class TurnsAhead : public std::enable_shared_from_this<TurnsAhead> {
public:
    /// What the server's next message that plays a turn works out (`ServerCore::WorkAhead`).
    std::shared_ptr<WorkedAhead> Make() { return std::make_shared<TurnAhead>(shared_from_this()); }

private:
    friend class TurnAhead;

    std::mutex _mutex;
    std::map<GameIDType, std::weak_ptr<TurnAhead::GameLine>> _lines;
};

}  // namespace quorvel::server
