#include "server/accounts/accounts.hpp"
#include "server/games/game_handlers.hpp"
#include "server/games/store/game_rows.hpp"
#include "server/net/handler_table.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"

// The lists of a player's games.

namespace quorvel::server {
namespace {

/// A filter that stands for the player's own choice, when they have made none, shows what needs a look.
std::optional<MyGamesReturn> GetMyGames(Caller& who, MyGamesFilters filters, bool setAsDefault, int offset, bool,
                                        bool) {
    if (setAsDefault) {
        Accounts accounts(who.Db);
        Account account = accounts.Get(who.ID);
        account.Player.DefaultFilters = filters;
        accounts.Save(account);
    }
    return GameRows(who.Db).MyGames(who.ID, filters.Filter, filters.Sort, filters.NumberPerPage, offset);
}

}  // namespace

void AddGameListHandlers(HandlerTable& table) {
    table.On(Message::GetMyGamesAsync, GetMyGames);
}

}  // namespace quorvel::server
