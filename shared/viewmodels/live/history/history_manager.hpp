#pragma once

#include <functional>
#include <map>
#include <optional>

#include "shared/model/game/game_turn.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

class LiveVM;
struct LatestGameInfo;

/// Where a replay takes its turns from. Turn k leads from standing k to standing k + 1; standing 0 is the start of
/// the game, and standing -1 the one that territories were picked from.
class ITurnSource {
public:
    virtual ~ITurnSource() = default;

    virtual GameTurnPtr GetTurn(int turnNumber) = 0;
    /// A copy, with the first `ordersApplied` orders of the next turn applied.
    virtual GameStanding GetStanding(int turnsPassed, int ordersApplied = 0) = 0;
};

/// Standings by the number of turns passed. Those that are missing are played forward from the nearest one before.
class StandingCache {
public:
    void Set(int turnsPassed, GameStanding standing) { _standings.insert_or_assign(turnsPassed, std::move(standing)); }
    const GameStanding* Find(int turnsPassed) const;
    GameStanding Rebuild(const GameZk& game, ITurnSource& turns, int turnsPassed, int ordersApplied);

private:
    std::map<int, GameStanding> _standings;
};

/// An open game's past, as far as it has been seen or downloaded.
class HistoryManager final : public ITurnSource {
public:
    explicit HistoryManager(LiveVM& root) : _root(root) {}

    /// Keeps the turn and the standings that came with the latest information.
    void Populate(const LatestGameInfo& latest);

    /// A history that was fogged no longer counts once the game has finished.
    bool AllTurnsLoaded() const;
    /// Downloads the history unless it is all here. `failureOpt` runs however that fails, before an error is thrown on.
    void LoadAllTurns(bool useWaitDialog, Action failureOpt, Action onDone);

    /// Whether the standing after so many turns is kept, rather than to be rebuilt.
    bool HasStanding(int turnsPassed) const { return _standings.Find(turnsPassed) != nullptr; }

    // These throw for what is not here.
    GameTurnPtr GetTurn(int turnNumber) override;
    GameStanding GetStanding(int turnsPassed, int ordersApplied = 0) override;

    /// Downloads it if need be. There is none when territories were handed out automatically.
    void GetDistributionStanding(std::function<void(std::optional<GameStanding>)> cont);

private:
    void MarkRetrieved();

    LiveVM& _root;
    std::map<int, GameTurnPtr> _turns;
    StandingCache _standings;
    bool _retrievedTurns = false;
    bool _loadedTurnsHaveFog = false;
};

}  // namespace quorvel
