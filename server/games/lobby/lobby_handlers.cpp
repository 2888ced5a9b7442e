#include <algorithm>

#include "server/accounts/coins.hpp"
#include "server/accounts/secrets.hpp"
#include "server/games/auto/auto_games.hpp"
#include "server/games/end/game_results.hpp"
#include "server/games/game_access.hpp"
#include "server/games/game_handlers.hpp"
#include "server/games/lobby/coin_games.hpp"
#include "server/games/lobby/lobby_rules.hpp"
#include "server/games/lobby/seat_prerequisites.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "shared/authority/setup/server_game_validate.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/settings/coins.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"

// A game before it starts: made by its host, joined by those invited or by anyone into an open seat, and started
// when full or by the host.

namespace quorvel::server {
namespace {

/// The game in its lobby, for one of its players.
struct LobbyChange {
    GameStore Store;
    HostedGame Game;

    LobbyChange(Caller& who, GameIDType gameID)
        : Store(who.Request.Server, who.Db, who.Request.AfterCommit), Game(Store.Load(gameID)) {
        Require(Game.Game.State == GameState::WaitingForPlayers, ErrorTypes::InvalidGameState);
    }

    void RequireHost(Caller& who) const { Require(Game.Creator == who.ID, ErrorTypes::NotHost); }

    void Save(Caller& who) {
        Store.Save(Game);
        TellGameChanged(who.Request, Game.Game.ID, false, true);
    }

    /// The lists of games of its other players, which follow no game's own channel, show at once that the caller
    /// joined or left it.
    void TellTheOthersLists(Caller& who) const {
        std::vector<PlayerIDType> others = PeopleIn(Game);
        std::erase(others, who.ID);
        who.Request.AfterCommit.push_back(
            [&core = who.Request.Server, game = Game.Game.ID, others] { PushToTheirLists(core, game, others); });
    }
};

/// Making a first game of one's own earns an achievement; it belongs to no game's end.
void NoteGameCreated(Caller& who) {
    Accounts accounts(who.Db);
    Account account = accounts.Get(who.ID);
    if (EarnAchievement(who.Db, account, AchievementEnum::CreatedGame, std::nullopt)) {
        accounts.Save(account);
    }
}

std::optional<CreateGameReturn> CreateGame(Caller& who, const std::vector<PlayerInvite>& invites,
                                           int atStartDivideIntoTeamsOf, const GameStartSettings& settings) {
    GameStore store(who.Request.Server, who.Db);
    HostedGame game =
        CreateHostedGame(store, Accounts(who.Db).Get(who.ID), invites, atStartDivideIntoTeamsOf, settings);
    Coins coins(who.Db, who.Request);
    PayForCoinGame(coins, game);
    store.Save(game);
    NoteGameCreated(who);
    TellNewlyInvited(who.Request, game, {});
    MailNewEmailInvites(who, game, {});
    // Making a game is playing again, as taking an open seat is.
    return CreateGameReturn{.GameID = game.Game.ID, .VacationEnded = EndVacation(who)};
}

/// The creator pays for every seat of a mega game, at the price they were shown.
std::optional<CreateGameReturn> CreateMegaGame(Caller& who, int numPlayers, int expectedCost,
                                               int atStartDivideIntoTeamsOf, const GameStartSettings& settings) {
    Require(numPlayers >= 2 && numPlayers <= Constants::MaxPlayersInAGame, ErrorTypes::TooManyPlayers);
    const int cost = GameCoinStructure::CostToCreateMegaGame(numPlayers);
    Require(cost == expectedCost, ErrorTypes::ArgumentError);
    GameStore store(who.Request.Server, who.Db);
    HostedGame game =
        CreateHostedGame(store, Accounts(who.Db).Get(who.ID), {}, atStartDivideIntoTeamsOf, settings, numPlayers);
    game.CoinCreationFee = cost;
    Coins(who.Db, who.Request).Spend(who.ID, cost, fmt::format("Mega game {}", game.Game.ID));
    store.Save(game);
    NoteGameCreated(who);
    return CreateGameReturn{.GameID = game.Game.ID, .VacationEnded = EndVacation(who)};
}

void ChangePlayersFromLobby(Caller& who, GameIDType gameID, const std::vector<PlayerInvite>& invites, bool) {
    LobbyChange lobby(who, gameID);
    lobby.RequireHost(who);
    Require(!lobby.Game.MegaGame, ErrorTypes::CannotModifyPlayersOnGameCreatedByAPI);
    const HashSet<PlayerIDType> invitedBefore = InvitedPlayers(lobby.Game);
    const std::vector<WaitingAddress> addressesBefore = WaitingAddresses(who.Db, gameID);
    ChangeInvites(lobby.Store, lobby.Game, invites);
    lobby.Save(who);
    TellNewlyInvited(who.Request, lobby.Game, invitedBefore);
    MailNewEmailInvites(who, lobby.Game, addressesBefore);
}

void DeleteGameFromLobby(Caller& who, GameIDType gameID) {
    LobbyChange lobby(who, gameID);
    lobby.RequireHost(who);
    Coins coins(who.Db, who.Request);
    RefundCoinGame(coins, lobby.Game);
    GameRows(who.Db).Delete(gameID);
    TellGameChanged(who.Request, gameID, false, true);
}

bool AcceptGame(Caller& who, GameIDType gameID, std::optional<GameColor> color, bool) {
    LobbyChange lobby(who, gameID);
    GamePlayer& seat = CallersSeat(lobby.Game, who.ID);
    Require(seat.State == GamePlayerState::Invited, ErrorTypes::InvalidPlayerState);
    if (!seat.ColorLockedIn || !seat.Color) {
        ChooseColor(lobby.Game, seat, color, Accounts(who.Db).Get(who.ID).Player.DefaultColor);
    }
    seat.State = GamePlayerState::Playing;
    seat.Player = ProfileOf(Accounts(who.Db).Get(who.ID));
    Coins coins(who.Db, who.Request);
    PayEntryFee(coins, lobby.Game, who.ID);
    StartIfFull(who.Db, lobby.Game);
    lobby.Save(who);
    lobby.TellTheOthersLists(who);
    // A host whose invitation a player accepts earns an achievement, in the games that players make themselves.
    if (lobby.Game.Creator != who.ID && !lobby.Game.Settings().IsTournamentLadderQuickmatchOrClanWar()) {
        Accounts accounts(who.Db);
        if (std::optional<Account> host = accounts.Find(lobby.Game.Creator);
            host && !host->Deleted && EarnAchievement(who.Db, *host, AchievementEnum::Invited1Friend, std::nullopt)) {
            accounts.Save(*host);
        }
    }
    return EndVacation(who);
}

/// The most players that a game joined by its invite code takes.
std::optional<int> CodeLimit(Caller& who, const HostedGame& game) {
    const std::optional<std::int64_t> limit =
        who.Db.Integer("SELECT max_players FROM game_invite_codes WHERE game = ?", {Id(game.Game.ID)});
    return limit ? std::optional(static_cast<int>(*limit)) : std::nullopt;
}

/// A game of an automatic series that filled after the player saw it listed hands them on to a seat of the series'
/// game that is open now.
std::optional<std::pair<GameIDType, GameOpenSeat>> OpenGameOfSeriesInstead(Caller& who, GameIDType gameID) {
    GameStore store(who.Request.Server, who.Db);
    const HostedGame game = store.Load(gameID);
    const std::optional<std::string>& series = game.Settings().AutoGameID;
    if (!series || game.FindSeat(who.ID) ||
        (game.Game.State == GameState::WaitingForPlayers && !game.Game.OpenSeats.empty())) {
        return std::nullopt;
    }
    const GameIDType open = OpenAutoGame(store, *series);
    const std::vector<GameOpenSeat> seats =
        open == gameID ? std::vector<GameOpenSeat>() : store.Load(open).Game.OpenSeats;
    return seats.empty() ? std::nullopt : std::optional(std::pair{open, seats.front()});
}

std::optional<AcceptOpenSeatReturn> AcceptOpenSeat(Caller& who, GameIDType gameID, std::optional<GameColor> color,
                                                   TeamIDType team, std::optional<SlotType> slot, bool usesMods) {
    if (const auto instead = OpenGameOfSeriesInstead(who, gameID)) {
        const auto& [open, seat] = *instead;
        std::optional<AcceptOpenSeatReturn> joined = AcceptOpenSeat(who, open, color, seat.Team, seat.Slot, usesMods);
        joined->RedirectedToGame = open;
        return joined;
    }
    LobbyChange lobby(who, gameID);
    GameZk& game = lobby.Game.Game;
    if (const GamePlayer* seated = lobby.Game.FindSeat(who.ID)) {
        Require(seated->State == GamePlayerState::Invited, ErrorTypes::PlayerAlreadyInvited);
        game.Players.erase(who.ID);
    }
    const auto open = std::ranges::find_if(
        game.OpenSeats, [&](const GameOpenSeat& seat) { return seat.Team == team && (!slot || seat.Slot == slot); });
    bool byCode = false;
    if (open == game.OpenSeats.end()) {
        // A game joined by its code has no open seats, only a limit, and takes only those given the code.
        const std::optional<int> limit = CodeLimit(who, lobby.Game);
        Require(limit && team == NoTeam, ErrorTypes::NoOpenSeatsAvailableMatchingTeamAndSlot);
        Require(MayKnowInviteCode(who.Db, lobby.Game, who.ID), ErrorTypes::PermissionDeniedToGameInviteCode);
        const auto taken = SharedUtility::CountWhere(Values(game.Players), [](const GamePlayer& seat) {
            return seat.State == GamePlayerState::Playing || seat.State == GamePlayerState::Invited;
        });
        Require(taken < *limit, ErrorTypes::NoOpenSeatsAvailableMatchingTeamAndSlot);
        byCode = true;
    }
    Require(!who.Db.Integer("SELECT 1 FROM blocked_players WHERE account = ? AND blocked = ?",
                            {Id(lobby.Game.Creator), Id(who.ID)}),
            ErrorTypes::Blacklisted);
    const Account account = Accounts(who.Db).Get(who.ID);
    // What the creator demands is of those who take the open seats; a code is an invitation.
    if (const auto& demanded = lobby.Game.Settings().OpenSeatPrerequisites; !byCode && !demanded.empty()) {
        RequireMeets(CandidateOf(who.Db, account.Player), demanded);
    }
    GamePlayer& seat = game.AddPlayer(
        GamePlayer::Create(0, who.ID, game, team, true, false, byCode ? game.RandomUnfilledSlot() : open->Slot));
    if (!byCode) {
        game.OpenSeats.erase(open);
    }
    seat.Player = ProfileOf(account);
    seat.State = GamePlayerState::Playing;
    ChooseColor(lobby.Game, seat, color, account.Player.DefaultColor);
    Coins coins(who.Db, who.Request);
    PayEntryFee(coins, lobby.Game, who.ID);
    if (!byCode) {
        StartIfFull(who.Db, lobby.Game);
    }
    lobby.Save(who);
    lobby.TellTheOthersLists(who);
    if (const std::optional<std::string>& series = lobby.Game.Settings().AutoGameID;
        series && lobby.Game.Game.State != GameState::WaitingForPlayers) {
        OpenAutoGame(lobby.Store, *series);
    }
    return AcceptOpenSeatReturn{.EndedVacation = EndVacation(who)};
}

/// The host cannot leave: they delete the game instead. Whoever leaves takes their chat with them.
bool DeclineGame(Caller& who, GameIDType gameID, bool) {
    LobbyChange lobby(who, gameID);
    Require(who.ID != lobby.Game.Creator, ErrorTypes::CannotDeclineYourOwnOpenGame);
    GamePlayer& seat = CallersSeat(lobby.Game, who.ID);
    Require(seat.State == GamePlayerState::Invited || seat.State == GamePlayerState::Playing,
            ErrorTypes::InvalidPlayerState);
    if (seat.WasOpenSeat) {
        std::vector<GameOpenSeat>& open = lobby.Game.Game.OpenSeats;
        open.push_back(
            {.OpenSeatID = open.empty() ? 1 : std::ranges::max(open, {}, &GameOpenSeat::OpenSeatID).OpenSeatID + 1,
             .Team = seat.Team,
             .Slot = seat.Slot});
    }
    if (seat.State == GamePlayerState::Playing) {
        Coins coins(who.Db, who.Request);
        RefundEntryFee(coins, lobby.Game, who.ID);
    }
    seat.State = GamePlayerState::Declined;
    const int removed = who.Db.Execute("DELETE FROM game_chat WHERE game = ? AND sender = ?", {Id(gameID), Id(who.ID)});
    StartIfFull(who.Db, lobby.Game);
    lobby.Save(who);
    lobby.TellTheOthersLists(who);
    if (removed > 0) {
        TellGameChanged(who.Request, gameID, true, false);
    }
    return removed > 0;
}

/// The open seats that make every team of those who accepted as large as the largest: of random teams of the size
/// that the game divides its players into, or of the fixed teams that they were invited to.
std::vector<GameOpenSeat> SeatsToEvenTeams(const GameZk& game, int divideInto) {
    std::vector<GameOpenSeat> seats;
    const std::vector<const GamePlayer*> playing = game.PlayingPlayers();
    if (divideInto > 0) {
        const int spare = static_cast<int>(playing.size()) % divideInto;
        for (int i = 0; spare > 0 && i < divideInto - spare; ++i) {
            seats.push_back({.Team = NoTeam});
        }
    } else {
        Dictionary<TeamIDType, int> sizes;
        for (const GamePlayer* seat : playing) {
            if (seat->Team != NoTeam) {
                ++sizes[seat->Team];
            }
        }
        const int largest = sizes.empty() ? 0 : std::ranges::max(Values(sizes));
        for (const auto& [team, size] : sizes) {
            for (int i = size; i < largest; ++i) {
                seats.push_back({.Team = team});
            }
        }
    }
    for (std::size_t i = 0; i < seats.size(); ++i) {
        seats[i].OpenSeatID = static_cast<int>(i) + 1;
    }
    return seats;
}

/// The host starts the game with those who have accepted: the open seats go, and so do the invitations not yet
/// answered. Should the teams then be uneven, open seats are added to even them out, and the game starts once they
/// fill; the answer is then false.
bool StartGame(Caller& who, GameIDType gameID, bool) {
    LobbyChange lobby(who, gameID);
    lobby.RequireHost(who);
    GameZk& game = lobby.Game.Game;
    Require(game.State == GameState::WaitingForPlayers, ErrorTypes::InvalidGameState);
    const int divideInto = lobby.Game.Settings().AtStartDivideIntoTeamsOf;
    const auto accepted = static_cast<int>(game.PlayingPlayers().size());
    Require(accepted >= std::max(2, 2 * divideInto), ErrorTypes::CannotStart);
    who.Db.Execute("DELETE FROM game_email_invites WHERE game = ?", {Id(gameID)});
    std::vector<GameOpenSeat> evening = SeatsToEvenTeams(game, divideInto);
    if (evening.empty()) {
        lobby.Game.Start();
        lobby.Save(who);
        return true;
    }
    for (GamePlayer& seat : Values(game.Players)) {
        if (seat.State == GamePlayerState::Invited) {
            seat.State = GamePlayerState::Declined;
        }
    }
    game.OpenSeats = std::move(evening);
    lobby.Save(who);
    return false;
}

/// Codes are short enough to type, and too many to guess.
std::optional<GameInviteCode> CreateGameInviteCode(Caller& who) {
    const Account account = Accounts(who.Db).Get(who.ID);
    GameInviteCode code{.Code = ToUpper(RandomToken(5)),
                        .CreatedDate = TimeZk::UtcNow(),
                        .MaxPlayers = ServerGameValidate::MaxPlayersAllowed(false, &account.Player),
                        .PlayerID = who.ID};
    who.Db.Execute("INSERT INTO game_invite_codes (code, account, created, max_players) VALUES (?, ?, ?, ?)",
                   {code.Code, Id(who.ID), code.CreatedDate.Ticks(), std::int64_t{code.MaxPlayers}});
    return code;
}

/// Whoever looks a code up was given it, and may then join its game.
std::optional<GameInviteCode> GetGameByInviteCode(Caller& who, const std::string& code) {
    GameInviteCode found;
    {
        Rows rows = who.Db.Query(
            "SELECT code, account, created, max_players, game FROM game_invite_codes WHERE code = ?", {Trim(code)});
        Require(rows.executeStep(), ErrorTypes::GameInviteCodeKeyNotFound);
        found = {.Code = rows.getColumn(0).getString(),
                 .CreatedDate = DateTime(rows.getColumn(2).getInt64(), DateTimeKind::Utc),
                 .MaxPlayers = rows.getColumn(3).getInt(),
                 .PlayerID = PlayerIDType(rows.getColumn(1).getInt())};
        if (!rows.getColumn(4).isNull()) {
            found.GameID = GameIDType(rows.getColumn(4).getInt());
        }
    }
    if (found.PlayerID != who.ID) {
        NoteInviteCodeHolder(who.Db, found.Code, who.ID);
    }
    return found;
}

}  // namespace

void AddLobbyHandlers(HandlerTable& table) {
    table.On(Message::CreateGameAsync, CreateGame);
    table.On(Message::CreateMegaGameAsync, CreateMegaGame);
    table.On(Message::ChangePlayersFromLobbyAsync, ChangePlayersFromLobby);
    table.On(Message::DeleteGameFromLobbyAsync, DeleteGameFromLobby);
    table.On(Message::AcceptGameAsync, AcceptGame);
    table.On(Message::AcceptOpenSeatAsync, AcceptOpenSeat);
    table.On(Message::DeclineGameAsync, DeclineGame);
    table.On(Message::StartGameAsync, StartGame);
    table.On(Message::CreateGameInviteCodeAsync, CreateGameInviteCode);
    table.On(Message::GetGameByInviteCodeAsync, GetGameByInviteCode);
}

}  // namespace quorvel::server
