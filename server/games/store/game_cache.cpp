#include "server/games/store/game_cache.hpp"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace quorvel::server {

std::shared_ptr<const DecodedGame> GameCache::Find(GameIDType game, ByteSpan record, std::int64_t version) {
    // The stored forms are compared outside the lock: they are some kilobytes each, and every read of every game
    // compares one. The game held keeps its record while it is compared, even if another takes its place meanwhile.
    std::shared_ptr<const DecodedGame> decoded;
    const StoredRecord* kept = nullptr;
    {
        const std::scoped_lock lock(_mutex);
        const auto found = _byGame.find(game);
        if (found == _byGame.end()) {
            return nullptr;
        }
        decoded = found->second->Decoded;
        kept = found->second->Record;
    }
    if (kept->Version != version || !std::ranges::equal(kept->Record, record)) {
        // Written since, here or by another process: the decode that follows takes its place.
        return nullptr;
    }
    {
        const std::scoped_lock lock(_mutex);
        // Most lately read first, unless it was let go or replaced meanwhile.
        if (const auto found = _byGame.find(game); found != _byGame.end() && found->second->Decoded == decoded) {
            _order.splice(_order.begin(), _order, found->second);
        }
    }
    return decoded;
}

void GameCache::Keep(GameIDType game, std::shared_ptr<const DecodedGame> decoded, const StoredRecord& record,
                     std::size_t storedBytes) {
    // One game this large would push out many others.
    const bool tooLarge = storedBytes > kMostStoredBytes / 8;
    std::vector<std::shared_ptr<const DecodedGame>> letGo;
    {
        const std::scoped_lock lock(_mutex);
        if (const auto found = _byGame.find(game); found != _byGame.end()) {
            letGo.push_back(found->second->Decoded);
            Drop(found->second);
        }
        if (tooLarge) {
            return;
        }
        _order.push_front({.Game = game, .Decoded = std::move(decoded), .Record = &record, .Bytes = storedBytes});
        _byGame.emplace(game, _order.begin());
        _storedBytes += storedBytes;
        while (_order.size() > kMostGames || _storedBytes > kMostStoredBytes) {
            letGo.push_back(_order.back().Decoded);
            Drop(std::prev(_order.end()));
        }
    }
}

GameCache::Boarding GameCache::Board(GameIDType game, const StoredRecord& record,
                                     std::optional<std::int64_t> turnNumber, const StoredRecord& turn) {
    const std::scoped_lock lock(_mutex);
    if (const auto found = _flying.find(game); found != _flying.end()) {
        const Flight& flight = *found->second;
        if (flight.TurnNumber == turnNumber && flight.Record == record && flight.Turn == turn) {
            return Boarding(*this, game, found->second, false);
        }
        return Boarding(*this, game, nullptr, true);
    }
    auto flight = std::make_shared<Flight>();
    flight->Record = record;
    flight->TurnNumber = turnNumber;
    flight->Turn = turn;
    _flying.emplace(game, flight);
    return Boarding(*this, game, std::move(flight), true);
}

GameCache::Boarding& GameCache::Boarding::operator=(Boarding&& other) noexcept {
    if (this != &other) {
        if (_leads && _flight) {
            Land(nullptr);
        }
        _cache = std::exchange(other._cache, nullptr);
        _game = other._game;
        _flight = std::move(other._flight);
        _leads = std::exchange(other._leads, false);
    }
    return *this;
}

GameCache::Boarding::~Boarding() {
    if (_leads && _flight) {
        Land(nullptr);
    }
}

std::shared_ptr<const DecodedGame> GameCache::Boarding::Wait() {
    if (!_flight || _leads) {
        return nullptr;
    }
    std::unique_lock lock(_flight->Mutex);
    _flight->Landed.wait(lock, [&] { return _flight->Ended; });
    return _flight->Decoded;
}

void GameCache::Boarding::Land(std::shared_ptr<const DecodedGame> kept) {
    if (!_leads || !_flight) {
        return;
    }
    {
        const std::scoped_lock lock(_cache->_mutex);
        if (const auto found = _cache->_flying.find(_game);
            found != _cache->_flying.end() && found->second == _flight) {
            _cache->_flying.erase(found);
        }
    }
    {
        const std::scoped_lock lock(_flight->Mutex);
        _flight->Ended = true;
        _flight->Decoded = std::move(kept);
    }
    _flight->Landed.notify_all();
    _flight.reset();
}

std::size_t GameCache::Count() const {
    const std::scoped_lock lock(_mutex);
    return _order.size();
}

std::size_t GameCache::StoredBytes() const {
    const std::scoped_lock lock(_mutex);
    return _storedBytes;
}

void GameCache::Drop(Order::iterator entry) {
    _storedBytes -= entry->Bytes;
    _byGame.erase(entry->Game);
    _order.erase(entry);
}

}  // namespace quorvel::server
