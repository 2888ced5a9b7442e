#include <algorithm>

#include "server/accounts/accounts.hpp"
#include "server/accounts/toasts.hpp"
#include "server/games/game_handlers.hpp"
#include "server/games/lobby/lobby_rules.hpp"
#include "server/games/lobby/seat_prerequisites.hpp"
#include "server/games/store/game_rows.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "server/store/stored_records.hpp"
#include "server/tournaments/tournaments.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"

// The lists of a player's games.

namespace quorvel::server {
namespace {

/// The open games looked at for one to offer: the newest few that wait for players.
constexpr int kOpenGamesLookedAt = 5;

/// The newest open game that the player may join: one that they are not in, whose host does not block them and
/// whose open seats they meet the prerequisites of.
std::optional<GameInfo> OfferedOpenGame(Caller& who, GameStore& store, const Account& account) {
    Rows rows = who.Db.Query(
        fmt::format("SELECT g.id, g.listing, g.version FROM games g WHERE g.state = ? AND g.open_seats > 0 AND "
                    "NOT EXISTS (SELECT 1 FROM game_members m WHERE m.game = g.id AND m.account = ?) AND NOT EXISTS "
                    "(SELECT 1 FROM blocked_players b WHERE b.account = g.creator AND b.blocked = ?) "
                    "ORDER BY g.created DESC, g.id DESC LIMIT {}",
                    kOpenGamesLookedAt),
        {std::int64_t{static_cast<int>(GameState::WaitingForPlayers)}, Id(who.ID), Id(who.ID)});
    std::vector<std::pair<GameIDType, GameInfo>> open;
    while (rows.executeStep()) {
        open.emplace_back(GameIDType(rows.getColumn(0).getInt()),
                          FromStored<GameInfo>(who.Db, rows.getColumn(1).getSpan(), rows.getColumn(2)));
    }
    std::optional<SeatCandidate> candidate;
    for (auto& [id, info] : open) {
        const std::vector<OpenSeatPrerequisite> demanded = store.Load(id).Settings().OpenSeatPrerequisites;
        if (!demanded.empty()) {
            if (!candidate) {
                candidate = CandidateOf(who.Db, account.Player);
            }
            if (!std::ranges::all_of(demanded, [&](const auto& demand) { return Meets(*candidate, demand); })) {
                continue;
            }
        }
        return std::move(info);
    }
    return std::nullopt;
}

/// A game's players see in their lists the seats of its invitations by address that wait for an account, as in its
/// lobby: by the address for its host, without a name for the others.
void ListWaitingAddresses(Caller& who, MyGamesReturn& games) {
    for (GameInfo& game : games.Games) {
        const auto mine = std::ranges::find(game.Players, who.ID, &GameInfoPlayer::PlayerID);
        if (game.State != GameState::WaitingForPlayers || mine == game.Players.end() ||
            (mine->State != GamePlayerState::Playing && mine->State != GamePlayerState::Invited)) {
            continue;
        }
        const std::vector<WaitingAddress> waiting = WaitingAddresses(who.Db, game.GameID);
        if (waiting.empty()) {
            continue;
        }
        const bool host = who.Db.Integer("SELECT creator FROM games WHERE id = ?", {Id(game.GameID)}) == Id(who.ID);
        for (const WaitingAddress& address : waiting) {
            game.Players.push_back({.Name = host ? address.Email : std::string(),
                                    .PlayerID = address.Seat,
                                    .State = GamePlayerState::Invited,
                                    .Team = address.Team});
        }
    }
}

/// Listing one's games also seats the invitations that were sent to one's address before one had an account. The
/// main menu, which asks for the open tournament, is offered an open game and an open tournament to join.
std::optional<MyGamesReturn> GetMyGames(Caller& who, MyGamesFilters filters, bool setAsDefault, int offset, bool,
                                        bool getOpenTournament) {
    Accounts accounts(who.Db);
    Account account = accounts.Get(who.ID);
    if (setAsDefault) {
        account.Player.DefaultFilters = filters;
        accounts.Save(account);
    }
    GameStore store(who.Request.Server, who.Db);
    ClaimEmailInvites(store, account, who.Request);
    std::optional<MyGamesReturn> games =
        GameRows(who.Db).MyGames(who.ID, filters.Filter, filters.Sort, filters.NumberPerPage, offset);
    if (games) {
        ListWaitingAddresses(who, *games);
        Tournaments tournaments(who.Request.Server, who.Db, who.Request.AfterCommit);
        games->TournamentInvitesWaiting = tournaments.InvitesWaiting(who.ID);
        games->Toasts = WaitingToasts(who.Request.Server.Options, who.Db, who.ID);
        if (getOpenTournament) {
            games->OpenTournamentOpt = tournaments.Featured(who.ID);
            games->OpenGameOpt = OfferedOpenGame(who, store, account);
        }
    }
    return games;
}

}  // namespace

void AddGameListHandlers(HandlerTable& table) {
    table.On(Message::GetMyGamesAsync, GetMyGames);
}

}  // namespace quorvel::server
