#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "server/games/store/game_rows.hpp"
#include "shared/foundation/core/ids.hpp"

// Games decoded once, kept by the process that read them. A game is read far more often than it changes (every
// player reads it after every commit, and each commit loads it before it writes), and decoding its record and its
// last turn is most of what a read of it costs. A kept game serves a load only when the mark that the load's own
// transaction reads of the game is the one that the kept game was decoded at, or set by the write that kept it
// (`GameMark`, `GameStore::Load`): every change to the game's row or its turns, whoever makes it, sets a new one, and
// none is given twice. So the store stays the only truth: a write of any process, or one undone, or a row changed by
// hand, is never hidden behind a kept copy.

namespace quorvel::server {

/// A game as decoding a stored record and last turn gave it (game_store.hpp).
struct DecodedGame;

class GameCache {
public:
    /// At most this many games are kept, and at most `kMostStoredBytes` of their stored forms; the games least
    /// lately read go first. A game kept in memory takes a few times its stored form.
    static constexpr std::size_t kMostGames = 4096;
    static constexpr std::size_t kMostStoredBytes = std::size_t{48} << 20;

    /// The game kept at that stored mark, or nothing.
    std::shared_ptr<const DecodedGame> Find(GameIDType game, GameMark mark);
    /// Keeps the game at its mark in place of any kept before for it; one without a mark is not kept.
    void Keep(GameIDType game, std::shared_ptr<const DecodedGame> decoded);

    /// A decode of a game's stored record and last turn that the loads which read the same mark meanwhile share.
    struct Flight;
    /// A load's part in a shared decode: it leads it, or waits for the one that leads it. Every player of a game reads
    /// it as the push of a change reaches them, and a change that was not worked out ahead (another process's, one
    /// refused ahead) would otherwise be decoded by each of them at once.
    class Boarding {
    public:
        Boarding() = default;
        Boarding(GameCache& cache, GameIDType game, std::shared_ptr<Flight> flight, bool leads)
            : _cache(&cache), _game(game), _flight(std::move(flight)), _leads(leads) {}
        Boarding(Boarding&& other) noexcept { *this = std::move(other); }
        Boarding& operator=(Boarding&& other) noexcept;
        /// A decode led and not landed, as one that failed, ends for those who wait: they decode for themselves.
        ~Boarding();

        bool Leads() const { return _leads; }
        /// For one that waits: the game that the lead decoded and kept, or nothing where it failed or kept none.
        std::shared_ptr<const DecodedGame> Wait();
        /// For the lead: hands those who wait the game decoded, or nothing where it is not kept.
        void Land(std::shared_ptr<const DecodedGame> kept);

    private:
        GameCache* _cache = nullptr;
        GameIDType _game;
        std::shared_ptr<Flight> _flight;
        bool _leads = false;
    };
    /// Boards the decode of the game at this mark that another load leads now, or leads a new one. A load of another
    /// mark than the one in flight leads a decode of its own that nobody else shares.
    Boarding Board(GameIDType game, GameMark mark);

    std::size_t Count() const;
    std::size_t StoredBytes() const;

private:
    struct Entry {
        GameIDType Game;
        std::shared_ptr<const DecodedGame> Decoded;
        GameMark Mark = 0;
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
    /// The decodes led now, a game's one at a time.
    std::unordered_map<GameIDType, std::shared_ptr<Flight>> _flying;
};

struct GameCache::Flight {
    GameMark Mark = 0;

    std::mutex Mutex;
    std::condition_variable Landed;
    bool Ended = false;
    std::shared_ptr<const DecodedGame> Decoded;
};

}  // namespace quorvel::server
