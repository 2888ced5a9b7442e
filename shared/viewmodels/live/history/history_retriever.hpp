#pragma once

#include <functional>
#include <map>
#include <memory>

#include "shared/protocol/messaging/reply.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/live/history/history_manager.hpp"

namespace quorvel {

class GameLinks;

/// One download of a game's history: the standings that it starts from, then its turns in batches. The request under
/// way keeps it alive.
class HistoryRetriever : public std::enable_shared_from_this<HistoryRetriever> {
public:
    using Done = std::function<void(HistoryRetriever&)>;

    std::map<int, GameTurnPtr> Turns;
    StandingCache Standings;

    /// One of the callbacks runs, unless the game is closed first.
    static void Go(LiveVM& root, bool useWaitDialog, Done done, Action failureOpt);

private:
    using StandingsReply = Reply<std::optional<std::vector<std::optional<GameStanding>>>>;
    using TurnsReply = Reply<std::optional<std::vector<std::optional<GameTurn>>>>;

    HistoryRetriever(LiveVM& root, bool useWaitDialog, Done done, Action failureOpt);

    void BeginGetStandings();
    void EndLoadZeroStanding(const std::vector<int>& wanted, StandingsReply reply);
    void BeginGetTurns();
    void EndGetTurns(TurnsReply reply);

    /// False, with the download ended, when the reply is an error or nobody waits for it any more.
    bool Continues(const Reply<>& reply);
    void Fail();
    void CannotDownload();
    void StopWait();

    const std::shared_ptr<GameLinks> _links;
    const StackRef _stack;
    const LifetimeToken _game;
    const bool _useWaitDialog;
    const Done _done;
    const Action _failureOpt;
    int _lowestTurnWeDontHave = 0;
};

}  // namespace quorvel
