#include "server/games/play/turns_ahead.hpp"

#include "server/games/store/game_store.hpp"
#include "shared/foundation/errors/error_types.hpp"

namespace quorvel::server {

struct TurnAhead::GameLine {
    /// Held while one of the game's messages is worked out, until it is queued.
    std::mutex Working;
    std::mutex Guard;
    /// Under `Guard`: the game as the last message worked out left it, until that message's commit is over, and
    /// which message that was.
    std::optional<Bytes> Record;
    std::vector<GameTurnPtr> Turns;
    const TurnAhead* By = nullptr;
};

TurnAhead::~TurnAhead() {
    if (!_line) {
        return;
    }
    {
        // Committed or undone: from now on the store tells how the game stands.
        const std::scoped_lock guard(_line->Guard);
        if (_line->By == this) {
            _line->Record.reset();
            _line->Turns.clear();
            _line->By = nullptr;
        }
    }
    _working = {};
    _line.reset();
    const std::scoped_lock lock(_book->_mutex);
    if (const auto found = _book->_lines.find(_gameID); found != _book->_lines.end() && found->second.expired()) {
        _book->_lines.erase(found);
    }
}

HostedGame TurnAhead::Begin(GameStore& store, GameIDType gameID) {
    Require(!_line, ErrorTypes::ServerError);
    _gameID = gameID;
    {
        const std::scoped_lock lock(_book->_mutex);
        std::weak_ptr<GameLine>& held = _book->_lines[gameID];
        _line = held.lock();
        if (!_line) {
            _line = std::make_shared<GameLine>();
            held = _line;
        }
    }
    _working = std::unique_lock(_line->Working);
    std::optional<Bytes> record;
    std::vector<GameTurnPtr> turns;
    {
        const std::scoped_lock guard(_line->Guard);
        record = _line->Record;
        turns = _line->Turns;
    }
    if (!record) {
        record = GameRows(store.Db()).Record(gameID);
        Require(record.has_value(), ErrorTypes::ServerGameKeyNotFound);
        _before = *record;
        return store.Load(gameID);
    }
    _before = std::move(*record);
    HostedGame game = HostedGame::Deserialize(_before, store.MapOf(_before), std::move(turns));
    store.LinkMods(game);
    return game;
}

void TurnAhead::Keep(HostedGame after) {
    Require(_line != nullptr, ErrorTypes::ServerError);
    _afterRecord = after.Serialize();
    const std::scoped_lock guard(_line->Guard);
    _line->Record = _afterRecord;
    _line->Turns = after.Turns;
    _line->By = this;
    _after = std::move(after);
}

std::optional<HostedGame> TurnAhead::TakeIfStill(GameStore& store, GameIDType gameID) {
    if (!_after || gameID != _gameID) {
        return std::nullopt;
    }
    std::optional<HostedGame> after = std::exchange(_after, std::nullopt);
    if (GameRows(store.Db()).Record(gameID) != _before) {
        // Something else changed the game meanwhile: the commit works the message out again.
        return std::nullopt;
    }
    store.LinkMods(*after);
    return after;
}

void TurnAhead::Queued() {
    _working = {};
}

}  // namespace quorvel::server
