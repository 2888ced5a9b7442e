#include "server/games/store/game_cache.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

namespace quorvel::server {

std::shared_ptr<const DecodedGame> GameCache::Find(GameIDType game, ByteSpan record, std::int64_t version) {
    const std::scoped_lock lock(_mutex);
    const auto found = _byGame.find(game);
    if (found == _byGame.end()) {
        return nullptr;
    }
    const StoredRecord& kept = *found->second->Record;
    if (kept.Version != version || !std::ranges::equal(kept.Record, record)) {
        // Written since, here or by another process: the decode that follows takes its place.
        return nullptr;
    }
    _order.splice(_order.begin(), _order, found->second);
    return found->second->Decoded;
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
