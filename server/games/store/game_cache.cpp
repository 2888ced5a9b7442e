/*
 * Keeps decoded games in a recency list with an index by game, and lets loads that come together
 * share one decode. A list entry counts only while its mark equals the one asked for. Decodes in
 * flight stand in a map of their own: the first load to board leads, and later ones with the same
 * mark block until it lands. Landing only hands the result to those who wait; putting it in the
 * list takes a separate call to `Keep`. The cache's mutex guards the list, the index, the byte
 * total and the flights map, while each flight's own mutex guards its result.
 */
#include "server/games/store/game_cache.hpp"

#include <iterator>
#include <utility>
#include <vector>

#include "server/games/store/game_store.hpp"

namespace quorvel::server {

std::shared_ptr<const DecodedGame> GameCache::Find(GameIDType game, GameMark mark) {
    const std::scoped_lock lock(_mutex);
    const auto found = _byGame.find(game);
    if (found == _byGame.end() || found->second->Mark != mark) {
        // Written since, here or by another process: the decode that follows takes its place.
        return nullptr;
    }
    // Most lately read first.
    _order.splice(_order.begin(), _order, found->second);
    return found->second->Decoded;
}

void GameCache::Keep(GameIDType game, std::shared_ptr<const DecodedGame> decoded) {
    const std::size_t storedBytes = decoded->StoredBytes();
    const std::optional<GameMark> mark = decoded->Mark;
    // One game this large would push out many others.
    const bool keeps = mark && storedBytes <= kMostStoredBytes / 8;
    // Declared outside the lock, so that a game whose last reference is here is destroyed after
    // the mutex is released.
    std::vector<std::shared_ptr<const DecodedGame>> letGo;
    {
        const std::scoped_lock lock(_mutex);
        // The older entry goes even when the new game is not kept.
        if (const auto found = _byGame.find(game); found != _byGame.end()) {
            letGo.push_back(found->second->Decoded);
            Drop(found->second);
        }
        if (!keeps) {
            return;
        }
        _order.push_front({.Game = game, .Decoded = std::move(decoded), .Mark = *mark, .Bytes = storedBytes});
        _byGame.emplace(game, _order.begin());
        _storedBytes += storedBytes;
        // The new entry survives this: it is at the front and at most 6 MiB of the 48 MiB allowed.
        while (_order.size() > kMostGames || _storedBytes > kMostStoredBytes) {
            letGo.push_back(_order.back().Decoded);
            Drop(std::prev(_order.end()));
        }
    }
}

GameCache::Boarding GameCache::Board(GameIDType game, GameMark mark) {
    const std::scoped_lock lock(_mutex);
    if (const auto found = _flying.find(game); found != _flying.end()) {
        if (found->second->Mark == mark) {
            return Boarding(*this, game, found->second, false);
        }
        // Without a flight, `Land` and the destructor do nothing, and the flight under the other
        // mark is left alone.
        return Boarding(*this, game, nullptr, true);
    }
    auto flight = std::make_shared<Flight>();
    flight->Mark = mark;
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
    // The condition also covers a flight that landed before this wait began.
    _flight->Landed.wait(lock, [&] { return _flight->Ended; });
    return _flight->Decoded;
}

void GameCache::Boarding::Land(std::shared_ptr<const DecodedGame> kept) {
    if (!_leads || !_flight) {
        return;
    }
    {
        // Off the map first, so that a load boarding from here on starts a new flight; the two
        // mutexes are never held together.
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
    // Makes a second `Land`, or the destructor's, do nothing.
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
    // The list node goes last, since the lines before read from it.
    _storedBytes -= entry->Bytes;
    _byGame.erase(entry->Game);
    _order.erase(entry);
}

}  // namespace quorvel::server
