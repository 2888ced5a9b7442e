#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "server/store/stored_records.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"

// Games decoded once, kept by the process that read them. A game is read far more often than it changes (every
// player reads it after every commit, and each commit loads it before it writes), and decoding its record and its
// last turn is most of what a read of it costs. A kept game serves a load only when the record and the last turn that
// the load's own transaction reads are, byte for byte, those that it was decoded from (`GameStore::Load`): the store
// stays the only truth, so a write of any process, or one undone, or a row changed by hand, is never hidden behind a
// kept copy.

namespace quorvel::server {

/// A game as decoding a stored record and last turn gave it (game_store.hpp).
struct DecodedGame;

class GameCache {
public:
    /// At most this many games are kept, and at most `kMostStoredBytes` of their stored forms; the games least
    /// lately read go first. A game kept in memory takes a few times its stored form.
    static constexpr std::size_t kMostGames = 4096;
    static constexpr std::size_t kMostStoredBytes = std::size_t{48} << 20;

    /// The game kept for that stored record, or nothing. The caller compares the last turn, which it reads after.
    std::shared_ptr<const DecodedGame> Find(GameIDType game, ByteSpan record, std::int64_t version);
    /// Keeps the game in place of any kept before for it. `record` is the one it was decoded from, held by `decoded`;
    /// `storedBytes` counts its stored forms.
    void Keep(GameIDType game, std::shared_ptr<const DecodedGame> decoded, const StoredRecord& record,
              std::size_t storedBytes);

    std::size_t Count() const;
    std::size_t StoredBytes() const;

private:
    struct Entry {
        GameIDType Game;
        std::shared_ptr<const DecodedGame> Decoded;
        const StoredRecord* Record = nullptr;
        std::size_t Bytes = 0;
    };
    using Order = std::list<Entry>;

    /// Under `_mutex`; the game itself is let go once its last reader is done with it.
    void Drop(Order::iterator entry);

    mutable std::mutex _mutex;
    /// Most lately read first.
    Order _order;
    std::unordered_map<GameIDType, Order::iterator> _byGame;
    std::size_t _storedBytes = 0;
};

}  // namespace quorvel::server
