#include <nlohmann/json.hpp>

#include "server/accounts/notices.hpp"
#include "server/games/game_handlers.hpp"
#include "server/games/lobby/lobby_rules.hpp"
#include "server/games/play/running_game.hpp"
#include "server/mail/mailer.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/game/turn_clock.hpp"
#include "shared/protocol/players/invited_address.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"

// Hurrying a player who keeps a game waiting: a nudge that reaches them as a notice, and, in games that others'
// schedules hang on, making an invited player join.

namespace quorvel::server {
namespace {

/// Only those in the game, or its host, may hurry one of its players, and never themselves or a bot.
GamePlayer& SeatToHurry(Caller& who, HostedGame& game, PlayerIDType target) {
    Require(game.FindSeat(who.ID) != nullptr || game.Creator == who.ID, ErrorTypes::NotInGame);
    Require(game.Game.State != GameState::Finished, ErrorTypes::InvalidGameState);
    GamePlayer* seat = game.FindSeat(target);
    Require(seat != nullptr && target != who.ID && !seat->IsAI() && seat->PlayerID.has_value(),
            ErrorTypes::InvalidPlayerState);
    return *seat;
}

/// Mails the game's invitation again to an address that nobody has signed up with yet, as the seat that waits for it
/// is nudged: at most once a day, and only where the server sends mail.
void RemindInvitedAddress(Caller& who, PlayerIDType target, GameIDType gameID) {
    Require(who.Request.Server.Mail->Sends(), ErrorTypes::CannotSendEmail);
    const HostedGame game = GameStore(who.Request.Server, who.Db).Load(gameID);
    Require(game.FindSeat(who.ID) != nullptr || game.Creator == who.ID, ErrorTypes::NotInGame);
    Require(game.Game.State == GameState::WaitingForPlayers, ErrorTypes::InvalidGameState);
    GameZk details = game.Game;
    ShowWaitingAddresses(who.Db, game, who.ID, &details, nullptr);
    const GamePlayer* seat = SharedUtility::GetValueOrNull(details.Players, target);
    Require(seat != nullptr && seat->Player.has_value(), ErrorTypes::InvalidPlayerState);
    const DateTime now = TimeZk::Now();
    Require(CanNudgeAt(*seat, details, seat->Player->LastNudge, now, now), ErrorTypes::CannotNudge);
    for (const WaitingAddress& address : WaitingAddresses(who.Db, gameID)) {
        if (address.Seat == target) {
            MailEmailInvite(who, game, address.Email);
        }
    }
}

/// A player is nudged at most once a day, across all their games; the nudge waits in their notices.
void Nudge(Caller& who, PlayerIDType target, GameIDType gameID, int messageID) {
    const std::string* text = SharedUtility::GetValueOrNull(GamePlayer::NudgeMessages(), messageID);
    Require(text != nullptr, ErrorTypes::InvalidNudgeMessage);
    if (InvitedAddress::IsSeat(target)) {
        RemindInvitedAddress(who, target, gameID);
        return;
    }
    GameChange change(who, gameID);
    GamePlayer& seat = SeatToHurry(who, change.Game, target);
    Accounts accounts(who.Db);
    Account nudged = accounts.Get(target);
    const DateTime now = TimeZk::Now();
    Require(CanNudgeAt(seat, change.Game.Game, nudged.Player.LastNudge, now, now), ErrorTypes::CannotNudge);

    nudged.Player.LastNudge = now;
    accounts.Save(nudged);
    if (seat.Player) {
        seat.Player->LastNudge = now;
    }
    const Account nudger = accounts.Get(who.ID);
    Notify(who.Request.Server, who.Db, who.Request.AfterCommit, target, NotificationType::GetByID("Nudge"),
           fmt::format("{} nudged you in {}: {}", nudger.Player.DisplayName(std::nullopt), change.Game.Settings().Name,
                       *text),
           {{"GameID", gameID.GetValue()}});
    change.Save();
}

/// Joins an invited player for them once the game has waited the settings' time for it. Only games whose
/// schedule others depend on allow it.
void ForceJoin(Caller& who, PlayerIDType target, GameIDType gameID) {
    GameChange change(who, gameID);
    HostedGame& game = change.Game;
    Require(game.Game.State == GameState::WaitingForPlayers, ErrorTypes::InvalidGameState);
    GamePlayer& seat = SeatToHurry(who, game, target);
    Require(seat.State == GamePlayerState::Invited, ErrorTypes::InvalidPlayerState);
    Require(game.Settings().IsTournamentLadderQuickmatchOrClanWar(),
            ErrorTypes::CannotForceJoinUnlessTouramentOrLadder);
    Require(TurnForAt(game.Game, TimeZk::Now()) >= game.Settings().ForceJoinTime(),
            ErrorTypes::CannotForceJoinBeforeForceJoinTime);
    const Account joined = Accounts(who.Db).Get(target);
    if (!seat.ColorLockedIn || !seat.Color) {
        ChooseColor(game, seat, std::nullopt, joined.Player.DefaultColor);
    }
    seat.State = GamePlayerState::Playing;
    seat.Player = ProfileOf(joined);
    StartIfFull(who.Db, game);
    change.Save();
}

}  // namespace

void AddNudgeHandlers(HandlerTable& table) {
    table.On(Message::NudgeAsync, Nudge);
    table.On(Message::ForceJoinAsync, ForceJoin);
}

}  // namespace quorvel::server
