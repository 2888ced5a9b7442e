#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "shared/protocol/messaging/reply.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/live_views.hpp"

namespace quorvel {

class LiveVM;

/// Keeps an open game in step with its server. A refresh fetches the game record, compares it with the last one, and
/// follows up on the most important difference.
class LiveRefresher {
public:
    explicit LiveRefresher(LiveVM& root);

    /// Takes the game as it is now for what the next refresh is compared with.
    void RememberGame();
    void Refresh(RefreshSource source, bool getChat, bool getNonChat);
    int HighestSeenTurnID() const { return _highestSeenTurnID; }
    /// Keeps the server's news of the game for a refresh that cannot go out now; false for any other refresh.
    bool RememberNews(RefreshSource source, bool getChat, bool getNonChat);
    /// Fetches the news kept meanwhile, if any.
    void RefreshForNewsWhilePending();

private:
    using LatestReply = Reply<std::optional<LatestGameInfo>>;
    using LatestHandler = void (LiveRefresher::*)(LatestReply);

    void EndRefresh(RefreshSource source, const Stopwatch& roundTrip, Reply<std::optional<GameDetailsAndChat>> reply);
    RefreshChanges Compare(RefreshSource source, const GameZk& oldGame, const GamePlayer* oldUs) const;
    bool TeammatesOrdersOutOfDate() const;
    void Announce(const RefreshChanges& changes);
    void FollowUp(const RefreshChanges& changes);
    /// Asks again for the news that the message blocker held back, once it is free.
    void TryNewsWhenUnblocked();

    /// `release` ends the wait or the block that covers the request, even if the game has been closed.
    void RequestLatest(Action release, LatestHandler handler);
    Action StartWait(const std::string& message, std::string name, bool invisible) const;
    bool IsForCurrentTurn(std::string_view handlerName, const LatestGameInfo& latest) const;
    void SetLatest(LatestGameInfo latest);
    bool UpdateLatest(std::string_view handlerName, LatestReply& reply);
    void GameWasDeleted(const std::string& message);

    void EndAdvanceTurn(LatestReply reply);
    void EnterNewTurn();
    void GameSuddenlyEnded(LatestReply reply);
    void EndUpdateLastTurn(LatestReply reply);
    void RefreshedTeammatesOrders(LatestReply reply);
    void EndRefreshLatestGameInfo(LatestReply reply);

    /// What the server pushed about the game while a refresh was on its way or held back, merged.
    struct MissedNews {
        RefreshSource Source;
        bool Chat = false;
        bool NonChat = false;
    };

    LiveVM& _root;
    bool _refreshPending = false;
    std::optional<MissedNews> _newsWhilePending;
    bool _newsRetryScheduled = false;
    bool _announcedGameEnded = false;
    int _highestSeenTurnID;
    bool _wasFinished = false;
    bool _wasPlaying = false;
};

}  // namespace quorvel
