#include "server/tournaments/tournament_handlers.hpp"

#include "server/accounts/daily_room.hpp"
#include "server/accounts/login_check.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "server/tournaments/tournaments.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"

namespace quorvel::server {
namespace {

/// How often the tournaments are brought up to date when nobody looks at them.
constexpr std::chrono::seconds kProcessInterval{5};

Tournaments Of(Caller& who) {
    return Tournaments(who.Request.Server, who.Db, who.Request.AfterCommit);
}

/// A tournament is brought up to date before it is read, so that its page shows the games as they are.
Tournaments UpToDate(Visitor& who, int tournamentID) {
    Tournaments tournaments(who.Request.Server, who.Db, who.Request.AfterCommit);
    tournaments.ProcessOne(tournamentID, TimeZk::UtcNow());
    return tournaments;
}

void ProcessNow(ServerCore& core) {
    core.WriteThenPush(
        [&](Transaction& db, AfterCommitActions& after) { Tournaments(core, db, after).Process(TimeZk::UtcNow()); });
}

}  // namespace

void AddTournamentHandlers(ServerCore& core) {
    HandlerTable& table = core.Handlers;
    table.OnRead(Message::GetMyTournamentsAsync, [](Caller& who, const MyTournamentsFilter& filter, int offset) {
        return std::optional(Of(who).Mine(who.ID, filter, offset));
    });
    table.OnRead(Message::GetOpenTournamentsAsync, [](Caller& who) { return std::optional(Of(who).Open(who.ID)); });
    table.OnRead(Message::CanCreateTournamentAsync, [](Caller& who) { return Of(who).CanCreatePrivate(who.ID); });
    table.OnRead(Message::OpenTournamentsStatusAsync, [](Guest& guest, bool realTime) {
        return Tournaments(guest.Request.Server, guest.Db, guest.Request.AfterCommit).MinimumEntryFee(realTime);
    });
    table.On(Message::CreateTournamentAsync,
             [](Caller& who, const std::vector<PlayerIDType>& players, const GameStartSettings& settings,
                TournamentType type, int teamSize, int teamsPerGame, int roundsOrTeams, bool canForward,
                int gamesAtOnce, bool isOpen, const std::optional<std::string>&, TimeSpan startIn) {
                 return Of(who).Create(who.ID, {.Players = players,
                                                .Settings = settings,
                                                .Type = type,
                                                .TeamSize = teamSize,
                                                .TeamsPerGame = teamsPerGame,
                                                .NumberOfRoundsOrNumberOfTeams = roundsOrTeams,
                                                .CanForwardInvites = canForward,
                                                .RoundRobinGamesAtOnce = gamesAtOnce,
                                                .IsOpenTournament = isOpen,
                                                .StartIn = startIn});
             });
    table.On(Message::DeleteTournamentAsync, [](Caller& who, int id) { Of(who).Delete(who.ID, id); });
    table.On(Message::JoinTournamentAsync,
             [](Caller& who, int id, TeamIDType team, bool) { Of(who).Join(who.ID, id, team); });
    table.On(Message::DeclineTournamentAsync, [](Caller& who, int id) { Of(who).Decline(who.ID, id); });
    table.On(Message::InvitePlayerToTournamentAsync, [](Caller& who, int id, const std::vector<PlayerIDType>& players) {
        Of(who).Invite(who.ID, id, players);
    });
    table.On(Message::StartTournamentAsync, [](Caller& who, int id, bool) { Of(who).Start(who.ID, id); });
    table.On(Message::SendTournamentChatAsync,
             [](Caller& who, int id, const std::string& message, std::int64_t highestKnownID) {
                 SpendDailyRoomOf(who, kChatOfAnAccount, kChatFromAnAddress, static_cast<std::int64_t>(message.size()));
                 return std::optional(Of(who).PostChat(who.ID, id, message, highestKnownID));
             });
    table.OnWithOptionalLogin(Message::GetTournamentChatAsync,
                              [](Visitor& who, int id, std::int64_t highestKnownID, int limit) {
                                  return std::optional(UpToDate(who, id).Chat(id, who.ID, highestKnownID, limit));
                              });
    table.OnWithOptionalLogin(Message::GetTournamentDetailsAsync,
                              [](Visitor& who, int id, const std::optional<std::int64_t>&) {
                                  return std::optional(UpToDate(who, id).Details(id, who.ID));
                              });
    core.Sockets.Allow(Tournaments::kChannel,
                       [&core](Transaction& db, std::optional<PlayerIDType> player, const std::string& channel) {
                           const std::optional<int> id = SocketHub::ChannelNumber(channel, Tournaments::kChannel);
                           AfterCommitActions none;
                           if (!id || !Tournaments(core, db, none).MayFollow(player, *id)) {
                               return std::optional(ErrorTypes::PermissionDenied);
                           }
                           return std::optional<ErrorTypes>();
                       });
    core.Every("tournaments", kProcessInterval, "The tournaments could not be brought up to date",
               [&core] { ProcessNow(core); });
}

}  // namespace quorvel::server
