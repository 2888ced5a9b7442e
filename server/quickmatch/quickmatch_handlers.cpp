#include "server/quickmatch/quickmatch_handlers.hpp"

#include "server/accounts/login_check.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "server/quickmatch/quickmatch_service.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"

namespace quorvel::server {
namespace {

/// How often the multi-day games that players want are looked for, beside whenever a player saves their settings.
constexpr std::chrono::seconds kMultiDayInterval{60};

QuickmatchService Service(Caller& who) {
    return QuickmatchService(who.Request.Server, who.Db, who.Request.AfterCommit);
}

}  // namespace

void AddQuickmatchHandlers(ServerCore& core) {
    QuickmatchService::DefinePool(core);
    core.Every("multi-day quick matches", kMultiDayInterval, "No multi-day quick-match games could be made", [&core] {
        core.WriteThenPush(
            [&](Transaction& db, AfterCommitActions& after) { QuickmatchService(core, db, after).MatchMultiDay(); });
    });
    HandlerTable& table = core.Handlers;
    // Reading the settings makes them the first time, so it writes.
    table.On(Message::GetQuickmatchSettingsAsync,
             [](Caller& who) { return std::optional(Service(who).Settings(who.ID)); });
    table.On(Message::SetQuickmatchSettingsAsync,
             [](Caller& who, int multiDayGames, int minCoins, int maxCoins,
                const Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting>& templates) {
                 Service(who).SetSettings(who.ID, multiDayGames, minCoins, maxCoins, templates);
             });
    table.OnWithOptionalLogin(Message::GetQuickmatchTemplatesAsync, [](Visitor& who, bool withRankOnly) {
        return std::optional(
            QuickmatchService(who.Request.Server, who.Db, who.Request.AfterCommit).Templates(who.ID, withRankOnly));
    });
    table.OnRead(Message::GetQuickmatchTemplateVotesAsync,
                 [](Caller& who, TemplateIDType templateID) { return std::optional(Service(who).Votes(templateID)); });
    table.On(Message::ProposeQuickmatchTemplateAsync,
             [](Caller& who, TemplateIDType templateID) { return Service(who).Propose(who.ID, templateID); });
    table.On(Message::SetQuickmatchTemplateVotesAsync, [](Caller& who, TemplateIDType templateID, int numVotes) {
        Service(who).Vote(who.ID, templateID, numVotes);
    });
    table.On(Message::QuickmatchRTRequestAsync,
             [](Caller& who) { return std::optional(Service(who).RequestRealTime(who.ID)); });
    table.On(Message::KelvArenaRequestAsync, [](Caller& who, TemplateIDType templateID) {
        return std::optional(Service(who).RequestArena(who.ID, templateID));
    });
    table.On(Message::QuickmatchRTStillWaitingAsync,
             [](Caller& who, int requestID) { return Service(who).StillWaiting(who.ID, requestID); });
    table.On(Message::QuickmatchRTCancelAsync,
             [](Caller& who, int requestID) { return Service(who).Cancel(who.ID, requestID); });
    table.OnRead(Message::GetQuickmatchLeaderboardsAsync, [](Guest& guest, const std::string& category, int offset,
                                                             int numPerPage) {
        std::vector<std::function<void()>> none;
        return std::optional(
            QuickmatchService(guest.Request.Server, guest.Db, none).Leaderboard(category, offset, numPerPage));
    });
}

}  // namespace quorvel::server
