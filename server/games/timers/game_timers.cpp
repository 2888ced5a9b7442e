/*
 * Finds the games whose wake time has come and runs the timers of each in a write of its own, so
 * that a failure in one leaves the rest of the pass to go on. That write loads the game, boots
 * players who are out of time, lets the AIs play and saves. Pushes follow only where a boot, a
 * turn or a new state came of it.
 */
#include "server/games/timers/game_timers.hpp"

#include <vector>

#include "server/games/auto/auto_games.hpp"
#include "server/games/game_access.hpp"
#include "server/games/hosted/hooks_outside.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

/// So many games at most are looked at in one pass; the rest wait for the next.
constexpr int kMostGamesAtOnce = 100;
/// A game whose timers fail is looked at again after this, not at every pass.
constexpr TimeSpan kRetryAfterFailure = TimeSpan::FromMinutes(1);

std::vector<GameIDType> DueGames(ServerCore& core) {
    return core.Db.Read([](Transaction& db) {
        std::vector<GameIDType> due;
        // The longest overdue come first: of 130 due games, the 30 with the latest wakes are left
        // to a later pass.
        Rows rows = db.Query("SELECT game FROM game_wakes WHERE wake IS NOT NULL AND wake <= ? ORDER BY wake LIMIT ?",
                             {TimeZk::Now().Ticks(), std::int64_t{kMostGamesAtOnce}});
        while (rows.executeStep()) {
            due.emplace_back(rows.getColumn(0).getInt());
        }
        return due;
    });
}

struct TimersRun {
    /// Whether the game changed.
    bool Changed = false;
    /// Those who play it, when that began a turn or ended the game.
    std::vector<PlayerIDType> ToTell;
};

TimersRun RunTimers(ServerCore& core, GameIDType gameID) {
    return core.WriteThenPush([&](Transaction& db, AfterCommitActions& after) {
        GameStore store(core, db, after);
        HostedGame game = store.Load(gameID);
        const int turnsBefore = game.Game.NumberOfLogicalTurns();
        const GameState stateBefore = game.Game.State;
        const bool booted = RunHooksOf(game, "timers", [](HostedGame& on) {
            const bool any = on.BootThoseOutOfTime();
            on.PlayAIs();
            return any;
        });
        const bool moved = game.Game.NumberOfLogicalTurns() != turnsBefore || game.Game.State != stateBefore;
        // Saved even when nothing changed, since the save works out the next wake; with the old
        // one the game would stay due.
        store.Save(game);
        // A boot that neither begins a turn nor changes the state gives Changed with nobody in
        // ToTell.
        return TimersRun{.Changed = booted || moved, .ToTell = moved ? PeopleIn(game) : std::vector<PlayerIDType>()};
    });
}

}  // namespace

void CheckGameTimers(ServerCore& core) {
    for (const GameIDType gameID : DueGames(core)) {
        try {
            if (const TimersRun run = RunTimers(core, gameID); run.Changed) {
                PushGameChanged(core, gameID, false, true);
                PushToTheirLists(core, gameID, run.ToTell);
            }
        } catch (const std::exception& error) {
            core.LogWarning("The timers of game {} failed: {}", gameID, SharedUtility::FormatException(error));
            // With its old wake the failed game would be due at every pass and, sorted early,
            // could crowd others out of the limit.
            core.Db.Write([&](Transaction& db) {
                db.Execute("UPDATE game_wakes SET wake = ? WHERE game = ?",
                           {(TimeZk::Now() + kRetryAfterFailure).Ticks(), std::int64_t{gameID.GetValue()}});
            });
        }
    }
}

void StartGameTimers(ServerCore& core) {
    core.Every("game timers", core.Options.GameTimerInterval, "The games' timers failed", [&core] {
        CheckGameTimers(core);
        KeepAutoGamesOpen(core);
    });
}

}  // namespace quorvel::server
