/*
 * Decides who hears that a game changed, and gives the small seat and account helpers that
 * requests about a game share. News travels on two kinds of channel, one for each game and one for
 * each player's list, and both carry the same "GameUpdated" frame. The Tell functions only queue
 * their pushes on the call's AfterCommit, while the Push functions send at once and so belong
 * after the commit. AllowGameChannels sets who may listen, using the same channel names that the
 * pushes use.
 */
#include "server/games/game_access.hpp"

#include "server/net/server_core.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"

namespace quorvel::server {

GamePlayerPlayer ProfileOf(const Account& account) {
    const Player& player = account.Player;
    return {.PlayerID = player.ID,
            .Level = player.Level,
            .LastNudge = player.LastNudge,
            .DisplayName = player.DisplayName(std::nullopt),
            .SuspendedUntil = player.SuspendedUntil,
            .OnVacationUntil = player.OnVacationUntil,
            .ProfileToken = player.ProfileToken};
}

std::string GameChannel(GameIDType game) {
    return fmt::format("Game.{}", game);
}

std::string MyGamesChannel(PlayerIDType player) {
    return fmt::format("MyGames.{}", player);
}

void PushGameChanged(ServerCore& core, GameIDType game, bool chat, bool nonChat) {
    core.Sockets.Push(GameChannel(game), Message::HandleGameUpdated.Frame(game, chat, nonChat, std::nullopt));
}

void TellGameChanged(Call& call, GameIDType game, bool chat, bool nonChat) {
    // The closure holds the server by reference and the rest by value, so it needs nothing of the
    // call when it runs.
    call.AfterCommit.push_back(
        [&core = call.Server, game, chat, nonChat] { PushGameChanged(core, game, chat, nonChat); });
}

HashSet<PlayerIDType> InvitedPlayers(const HostedGame& game) {
    HashSet<PlayerIDType> invited;
    for (const GamePlayer& seat : Values(game.Game.Players)) {
        if (seat.State == GamePlayerState::Invited && !seat.IsAI()) {
            invited.insert(seat.ID());
        }
    }
    return invited;
}

// `invitedBefore` must be taken from InvitedPlayers before the change is made. With 4 and 9
// invited before and 9 and 12 now, only 12 is told.
void TellNewlyInvited(Call& call, const HostedGame& game, const HashSet<PlayerIDType>& invitedBefore) {
    std::vector<PlayerIDType> told;
    for (const PlayerIDType player : InvitedPlayers(game)) {
        if (!invitedBefore.contains(player)) {
            told.push_back(player);
        }
    }
    if (told.empty()) {
        return;
    }
    call.AfterCommit.push_back([&core = call.Server, gameID = game.Game.ID, told] {
        const Bytes frame = Message::HandleGameUpdated.Frame(gameID, false, true, std::nullopt);
        for (const PlayerIDType player : told) {
            core.Sockets.Push(MyGamesChannel(player), frame);
        }
    });
}

std::vector<PlayerIDType> PeopleIn(const HostedGame& game) {
    std::vector<PlayerIDType> people;
    for (const GamePlayer& seat : Values(game.Game.Players)) {
        // The seat's state is not looked at, so someone who declined or was booted is still among
        // the people.
        if (!seat.IsAI() && seat.PlayerID) {
            people.push_back(*seat.PlayerID);
        }
    }
    return people;
}

void PushToTheirLists(ServerCore& core, GameIDType game, const std::vector<PlayerIDType>& people) {
    const Bytes frame = Message::HandleGameUpdated.Frame(game, false, true, std::nullopt);
    for (const PlayerIDType player : people) {
        core.Sockets.Push(MyGamesChannel(player), frame);
    }
}

void AllowGameChannels(ServerCore& core) {
    // An empty result lets the listener in. The tests for a signed-in player and a readable number
    // come first, because the membership lookup dereferences both.
    core.Sockets.Allow("Game.", [](Transaction& db, std::optional<PlayerIDType> player, const std::string& channel) {
        const std::optional<int> game = SocketHub::ChannelNumber(channel, "Game.");
        if (!player || !game || !GameRows(db).Member(GameIDType(*game), *player)) {
            return std::optional(ErrorTypes::PermissionDenied);
        }
        return std::optional<ErrorTypes>();
    });
    core.Sockets.Allow("MyGames.", [](Transaction&, std::optional<PlayerIDType> player, const std::string& channel) {
        // The whole name is compared with the one that the pushes use, so no number has to be
        // parsed and no rows are read.
        if (!player || channel != MyGamesChannel(*player)) {
            return std::optional(ErrorTypes::PermissionDenied);
        }
        return std::optional<ErrorTypes>();
    });
}

GamePlayer& CallersSeat(HostedGame& game, PlayerIDType caller) {
    return game.Seat(caller);
}

bool EndVacation(Caller& who) {
    // A write's sign-in read the account in the write's own transaction, and nothing that a write does before it
    // ends a vacation starts one: an account that was on none then is on none now, and is not read again.
    if (who.SignedInAccount && !who.SignedInAccount->Player.IsOnVacation()) {
        return false;
    }
    // Reached when sign-in kept no account or showed a vacation. The account is read afresh in
    // this transaction, so that saving it writes back the current row with one field changed.
    Accounts accounts(who.Db);
    Account account = accounts.Get(who.ID);
    if (!account.Player.IsOnVacation()) {
        return false;
    }
    account.Player.OnVacationUntil = DateTime::MinValue;
    accounts.Save(account);
    return true;
}

}  // namespace quorvel::server
