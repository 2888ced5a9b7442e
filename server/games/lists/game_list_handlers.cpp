#include "server/accounts/accounts.hpp"
#include "server/games/game_handlers.hpp"
#include "server/games/lobby/lobby_rules.hpp"
#include "server/games/store/game_rows.hpp"
#include "server/net/handler_table.hpp"
#include "server/tournaments/tournaments.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"

// The lists of a player's games.

namespace quorvel::server {
namespace {

/// Listing one's games also seats the invitations that were sent to one's address before one had an account.
std::optional<MyGamesReturn> GetMyGames(Caller& who, MyGamesFilters filters, bool setAsDefault, int offset, bool,
                                        bool) {
    Accounts accounts(who.Db);
    Account account = accounts.Get(who.ID);
    if (setAsDefault) {
        account.Player.DefaultFilters = filters;
        accounts.Save(account);
    }
    GameStore store(who.Request.Server, who.Db);
    ClaimEmailInvites(store, account);
    std::optional<MyGamesReturn> games =
        GameRows(who.Db).MyGames(who.ID, filters.Filter, filters.Sort, filters.NumberPerPage, offset);
    if (games) {
        Tournaments tournaments(who.Request.Server, who.Db, who.Request.AfterCommit);
        games->TournamentInvitesWaiting = tournaments.InvitesWaiting(who.ID);
        games->OpenTournamentOpt = tournaments.Featured(who.ID);
    }
    return games;
}

}  // namespace

void AddGameListHandlers(HandlerTable& table) {
    table.On(Message::GetMyGamesAsync, GetMyGames);
}

}  // namespace quorvel::server
