#include "server/games/play/turns_ahead.hpp"

#include <deque>

#include "server/games/store/game_store.hpp"
#include "shared/foundation/errors/error_types.hpp"

namespace quorvel::server {

struct TurnAhead::GameLine {
    std::mutex Guard;
    /// Under `Guard`: whether one of the game's messages is being worked out, and what waits for it to be queued,
    /// each holding the line until it is taken.
    bool Working = false;
    std::deque<std::function<void()>> Waiting;
    /// Under `Guard`: the game as the last message worked out left it, with the mark that its commit is to set, until
    /// that message's commit is over, and which message that was.
    std::optional<StoredRecord> Record;
    GameMark Mark = 0;
    std::vector<GameTurnPtr> Turns;
    /// The same game decoded as a load of it once committed will find it, where it is kept so
    /// (`GameStore::DecodeAsSaved`): the next message of the game is worked out from a copy of it rather than from
    /// decoding `Record` once more.
    std::shared_ptr<const DecodedGame> Decoded;
    const TurnAhead* By = nullptr;
};

TurnAhead::~TurnAhead() {
    Queued();
    if (!_line) {
        return;
    }
    {
        // Committed or undone: from now on the store tells how the game stands.
        const std::scoped_lock guard(_line->Guard);
        if (_line->By == this) {
            _line->Record.reset();
            _line->Turns.clear();
            _line->Decoded.reset();
            _line->By = nullptr;
        }
    }
    _line.reset();
    const std::scoped_lock lock(_book->_mutex);
    if (const auto found = _book->_lines.find(_gameID); found != _book->_lines.end() && found->second.expired()) {
        _book->_lines.erase(found);
    }
}

HostedGame TurnAhead::Begin(GameStore& store, GameIDType gameID) {
    Require(!_line && !_waitingFor, ErrorTypes::ServerError);
    std::shared_ptr<GameLine> line;
    {
        const std::scoped_lock lock(_book->_mutex);
        std::weak_ptr<GameLine>& held = _book->_lines[gameID];
        line = held.lock();
        if (!line) {
            line = std::make_shared<GameLine>();
            held = line;
        }
    }
    std::optional<StoredRecord> record;
    GameMark mark = 0;
    std::vector<GameTurnPtr> turns;
    std::shared_ptr<const DecodedGame> decoded;
    {
        const std::scoped_lock guard(line->Guard);
        if (line->Working) {
            // Worked out again once that one is queued (`Later`).
            _waitingFor = std::move(line);
            throw EndOfWorkAhead();
        }
        line->Working = true;
        record = line->Record;
        mark = line->Mark;
        turns = line->Turns;
        decoded = line->Decoded;
    }
    _line = std::move(line);
    _working = true;
    _gameID = gameID;
    _fromStore = !record;
    HostedGame game;
    if (!record) {
        game = store.Load(gameID, GameHistory::Latest, &_before);
    } else if (decoded) {
        _before = mark;
        game = decoded->Game;
        store.LinkMods(game);
    } else {
        _before = mark;
        game = HostedGame::Deserialize(record->Record, static_cast<std::uint16_t>(record->Version),
                                       store.MapOf(*record), std::move(turns));
        store.LinkMods(game);
    }
    _found = {.LogicalTurns = game.Game.NumberOfLogicalTurns(), .State = game.Game.State};
    // A mod's failure is filed as it happens, and told again by the commit without running the hooks once more.
    game.ModFailed = [this, file = std::move(game.ModFailed)](const Mod& mod, const std::string& shown) {
        _modFailure = shown;
        if (file) {
            file(mod, shown);
        }
    };
    return game;
}

void TurnAhead::Keep(GameStore& store, HostedGame after) {
    Require(_working, ErrorTypes::ServerError);
    _afterRecord = StoredForm(store.Db(), after);
    _afterMark = NewGameMark();
    _decodedAfter = store.DecodeAsSaved(_afterRecord, after, _afterMark);
    _endsTurn =
        _fromStore && (after.Game.NumberOfLogicalTurns() != _found.LogicalTurns || after.Game.State != _found.State);
    const std::scoped_lock guard(_line->Guard);
    _line->Record = _afterRecord;
    _line->Mark = _afterMark;
    _line->Turns = after.Turns;
    _line->Decoded = _decodedAfter;
    _line->By = this;
    _after = std::move(after);
}

std::optional<HostedGame> TurnAhead::TakeIfStill(GameStore& store, GameIDType gameID) {
    if (!_after || gameID != _gameID) {
        return std::nullopt;
    }
    std::optional<HostedGame> after = std::exchange(_after, std::nullopt);
    if (!Still(store, gameID)) {
        // Something else changed the game meanwhile: the commit works the message out again.
        return std::nullopt;
    }
    store.LinkMods(*after);
    return after;
}

std::optional<std::string> TurnAhead::ModFailureIfStill(GameStore& store, GameIDType gameID) {
    if (!_modFailure || _after || gameID != _gameID) {
        return std::nullopt;
    }
    std::optional<std::string> failure = std::exchange(_modFailure, std::nullopt);
    if (!Still(store, gameID)) {
        return std::nullopt;
    }
    return failure;
}

bool TurnAhead::Still(GameStore& store, GameIDType gameID) const {
    const std::optional<GameMark> stored = GameRows(store.Db()).Mark(gameID);
    return stored && _before && *stored == *_before;
}

bool TurnAhead::Later(std::function<void()> again) {
    const std::shared_ptr<GameLine> line = std::exchange(_waitingFor, nullptr);
    if (!line) {
        return false;
    }
    {
        const std::scoped_lock guard(line->Guard);
        if (line->Working) {
            // The line lives while a message waits in it, which may be all that holds it by then: the message worked
            // out before may be committed and let go first, and a line made afresh would not know of this one.
            line->Waiting.push_back([again = std::move(again), line] { again(); });
            return true;
        }
    }
    // The other message was queued meanwhile.
    again();
    return true;
}

void TurnAhead::Queued() {
    if (!std::exchange(_working, false)) {
        return;
    }
    std::function<void()> next;
    {
        const std::scoped_lock guard(_line->Guard);
        _line->Working = false;
        if (!_line->Waiting.empty()) {
            next = std::move(_line->Waiting.front());
            _line->Waiting.pop_front();
        }
    }
    if (next) {
        next();
    }
}

}  // namespace quorvel::server
