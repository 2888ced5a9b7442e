#include "server/tournaments/tournaments.hpp"

#include <algorithm>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/accounts/notices.hpp"
#include "server/accounts/player_records.hpp"
#include "server/games/game_access.hpp"
#include "server/games/lobby/arranged_game.hpp"
#include "server/games/lobby/lobby_rules.hpp"
#include "server/games/store/game_store.hpp"
#include "server/maps/map_store.hpp"
#include "server/mods/mod_store.hpp"
#include "server/net/server_core.hpp"
#include "server/store/stored_records.hpp"
#include "server/tournaments/tournament_facts.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/numeric.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"

namespace quorvel::server {
namespace {

constexpr int kClientVersion = 208;
constexpr int kChatPage = 2000;

/// The record in the column, its version in the next.
Tournament ReadRecord(const Transaction& db, Rows& rows, int column) {
    return FromStored<Tournament>(db, rows.getColumn(column).getSpan(), rows.getColumn(column + 1));
}

bool Active(TournamentState state) {
    return state == TournamentState::WaitingForPlayers || state == TournamentState::Playing;
}

/// T to the power of R, or nothing once it passes the largest bracket.
std::optional<std::int64_t> BoundedPower(int base, int exponent, std::int64_t limit) {
    std::int64_t value = 1;
    for (int i = 0; i < exponent; ++i) {
        value *= base;
        if (value > limit) {
            return std::nullopt;
        }
    }
    return value;
}

int GamesInRound(const Tournament& t, int round) {
    return SharedUtility::PowInt(t.TeamsPerGame.value_or(2), t.NumberOfRoundsOrNumberOfTeams - 1 - round);
}

TournamentGame* Find(Tournament& t, int round, int position, bool losers = false) {
    for (TournamentGame& game : t.Games) {
        if (game.IsLosersBracket == losers && game.RoundNumber == round && game.PositionFromTop == position) {
            return &game;
        }
    }
    return nullptr;
}

bool Decided(const TournamentGame& game) {
    return game.GameInfo && game.GameInfo->State == GameState::Finished;
}

/// The players of the side that won a decided game; empty when nobody reached it.
std::vector<PlayerIDType> WinnersOf(const TournamentGame& game) {
    std::vector<PlayerIDType> winners;
    if (game.GameInfo) {
        for (const auto& [player, state] : game.GameInfo->Players) {
            if (state == GamePlayerState::Won) {
                winners.push_back(player);
            }
        }
    }
    return winners;
}

std::vector<PlayerIDType> LosersOf(const TournamentGame& game) {
    std::vector<PlayerIDType> losers;
    if (game.GameInfo) {
        for (const auto& [player, state] : game.GameInfo->Players) {
            if (state != GamePlayerState::Won) {
                losers.push_back(player);
            }
        }
    }
    return losers;
}

}  // namespace

std::vector<std::vector<PlayerIDType>> SidesOf(const Tournament& tournament) {
    std::vector<std::vector<PlayerIDType>> sides;
    for (const TournamentUtility::TournamentTeam& team : TournamentUtility::GetTeams(tournament)) {
        std::vector<PlayerIDType> side;
        for (const TournamentPlayer& player : team.Players) {
            side.push_back(player.PlayerID);
        }
        sides.push_back(std::move(side));
    }
    return sides;
}

// Creating.

void Tournaments::CheckShape(const TournamentRequest& r) {
    const auto within = [](int value, int low, int high) { return value >= low && value <= high; };
    Require(within(r.TeamSize, 1, kMostTeamSize), ErrorTypes::ArgumentError);
    Require(
        r.StartIn >= TimeSpan::Zero && r.StartIn <= Tournament::MaxStartIn(r.Settings.RealTimeGame, r.IsOpenTournament),
        ErrorTypes::ArgumentError);
    if (r.Type == TournamentType::RoundRobin) {
        Require(!r.IsOpenTournament, ErrorTypes::ArgumentError);
        Require(r.NumberOfRoundsOrNumberOfTeams >= 2, ErrorTypes::RoundRobinTournamentMustHaveAtLeastTwoTeams);
        Require(r.NumberOfRoundsOrNumberOfTeams <= kMostRoundRobinTeams, ErrorTypes::ArgumentError);
        Require(within(r.RoundRobinGamesAtOnce, 1, kMostGamesAtOnce), ErrorTypes::ArgumentError);
        Require(static_cast<std::int64_t>(r.NumberOfRoundsOrNumberOfTeams) * r.TeamSize <= kMostPlayers,
                ErrorTypes::ArgumentError);
        return;
    }
    Require(within(r.TeamsPerGame, 2, kMostTeamsPerGame), ErrorTypes::TooManyPlayersForEachTournamentGame);
    Require(r.Type == TournamentType::SingleElimination || r.TeamsPerGame == 2, ErrorTypes::ArgumentError);
    const int minRounds = r.Type == TournamentType::DoubleElimination || r.IsOpenTournament ? 2 : 1;
    Require(within(r.NumberOfRoundsOrNumberOfTeams, minRounds, kMostRounds), ErrorTypes::ArgumentError);
    // Teams per game to the power of the rounds, times the team size, is worked out only once it is known to fit.
    const std::optional<std::int64_t> teams =
        BoundedPower(r.TeamsPerGame, r.NumberOfRoundsOrNumberOfTeams, kMostPlayers);
    Require(teams && *teams * r.TeamSize <= kMostPlayers, ErrorTypes::ArgumentError);
}

int Tournaments::MinimumEntryFee(bool realTime) {
    Rows rows =
        _db.Query("SELECT record, version FROM tournaments WHERE open = 1 AND state = 0 AND length(record) > 0");
    while (rows.executeStep()) {
        const Tournament t = ReadRecord(_db, rows, 0);
        if (t.Settings->RealTimeGame == realTime && t.Settings->CoinEntryFee == 0) {
            return kEntryFeeBesideAFreeOne;
        }
    }
    return 0;
}

bool Tournaments::CanCreatePrivate(PlayerIDType player) {
    const Account account = Accounts(_db).Get(player);
    const int limit = std::max(account.Player.TournamentLimit, kPrivateTournamentsOfEveryone);
    const auto held =
        _db.Integer("SELECT COUNT(*) FROM tournaments WHERE created_by = ? AND open = 0 AND state IN (0, 1)",
                    {Id(player.GetValue())});
    return held.value_or(0) < limit;
}

int Tournaments::Create(PlayerIDType creator, TournamentRequest request) {
    CheckShape(request);
    if (request.Type != TournamentType::SingleElimination) {
        request.TeamsPerGame = 2;
    }
    Require(request.IsOpenTournament || CanCreatePrivate(creator), ErrorTypes::OverTournamentCreationLimit);
    // Mods run in every game of the tournament, for players who never chose them: only public ones, and only in
    // tournaments that anyone can look at before joining.
    if (!request.Settings.Mods.empty()) {
        Require(request.IsOpenTournament, ErrorTypes::CannotUseModsInPrivateTournaments);
        for (const ModIDType mod : Keys(request.Settings.Mods)) {
            Require(IsApproved(Mods(_db).Get(mod).Approved), ErrorTypes::TournamentCannotUseNonApprovedMod);
        }
    }
    const Account account = Accounts(_db).Get(creator);

    Tournament t;
    t.Type = request.Type;
    t.TeamSize = request.TeamSize;
    t.TeamsPerGame =
        request.Type == TournamentType::RoundRobin ? std::optional(2) : std::optional(request.TeamsPerGame);
    t.NumberOfRoundsOrNumberOfTeams = request.NumberOfRoundsOrNumberOfTeams;
    t.CanForwardInvites = request.CanForwardInvites;
    t.RoundRobinGamesAtOnce = request.Type == TournamentType::RoundRobin ? request.RoundRobinGamesAtOnce : 0;
    t.IsOpenTournament = request.IsOpenTournament ? OpenTournamentEnum::Open : OpenTournamentEnum::Closed;
    t.State = TournamentState::WaitingForPlayers;
    t.Version = kClientVersion;

    auto settings = std::make_shared<TournamentSettings>();
    static_cast<GameStartSettings&>(*settings) = request.Settings;
    settings->Created = TimeZk::UtcNow();
    settings->StartedBy = creator;
    settings->StartedByInfo = std::make_shared<const PlayerInfo2>(Info2Of(account));
    if (settings->Name.empty()) {
        settings->Name = fmt::format("{}'s tournament", account.Player.Name.value_or("A player"));
    }
    // Its games are made from these settings with nobody's rights checked again.
    CheckNewGameSettings(_core.Options, _db, *settings, account);
    const DateTime now = TimeZk::UtcNow();
    t.StartDate = now + request.StartIn;

    // Only public elimination tournaments carry coins; the creator pays the cost up front.
    if (request.IsOpenTournament) {
        Require(settings->CoinEntryFee >= MinimumEntryFee(settings->RealTimeGame) ||
                    settings->ExtraCoins >= Tournament::MinimumExtraCoinsToOverrideEntryFee,
                ErrorTypes::EntryFeeTooLowForOpenTournament);
        Require(settings->CoinEntryFee >= 0 && settings->CoinEntryFee <= TournamentCoinStructure::MaxEntryFee &&
                    settings->ExtraCoins >= 0 && settings->ExtraCoins <= TournamentCoinStructure::MaxExtraCoins,
                ErrorTypes::ArgumentError);
        const int players =
            Tournament::IdealStartPlayerCountSEDE(*t.TeamsPerGame, t.NumberOfRoundsOrNumberOfTeams, t.TeamSize);
        const TournamentCoinStructure terms = TournamentCoinStructure::Create(
            kClientVersion, t.Type, players, settings->CoinEntryFee, settings->ExtraCoins, t.TeamSize, *t.TeamsPerGame);
        t.CreationCost = terms.CreationCost;
        t.SetPrizesDict(terms.Prizes);
        if (t.CreationCost > 0) {
            Coins(_db, _core, _after)
                .Spend(creator, t.CreationCost, "TournamentCreation", CoinMovement::TournamentCreation);
        }
    } else {
        settings->CoinEntryFee = 0;
        settings->ExtraCoins = 0;
    }
    t.Settings = settings;

    _db.Execute("INSERT INTO tournaments (state, open, created_by, created, record) VALUES (?, ?, ?, ?, ?)",
                {Id(0), Id(request.IsOpenTournament ? 1 : 0), Id(creator.GetValue()), now.Ticks(), Bytes{}});
    t.ID = static_cast<int>(_db.LastInsertRowID());
    for (const PlayerIDType player : request.Players) {
        if (Accounts(_db).Find(player) && !t.Players.contains(player)) {
            t.Players.emplace(player, PlayerRecord(t, player, TournamentPlayerState::Invited, creator));
        }
    }
    Save(t);
    if (t.Players.contains(creator) && t.TeamSize == 1) {
        Join(creator, t.ID, NoTeam);
    }
    return t.ID;
}

TournamentPlayer Tournaments::PlayerRecord(const Tournament& t, PlayerIDType player, TournamentPlayerState state,
                                           std::optional<PlayerIDType> invitedBy) {
    TournamentPlayer record;
    record.PlayerID = player;
    record.Player = Info2Of(Accounts(_db).Get(player));
    record.State = state;
    record.TournamentID = t.ID;
    record.InvitedBy = invitedBy;
    return record;
}

void Tournaments::Save(const Tournament& t) {
    Tournament stored = t;
    stored.ServerTime = TimeZk::UtcNow();
    const StoredRecord record = Stored(_db, stored);
    _db.Execute("UPDATE tournaments SET state = ?, record = ?, version = ? WHERE id = ?",
                {Id(static_cast<int>(t.State)), record.Record, record.Version, Id(t.ID)});
    _db.Execute("DELETE FROM tournament_players WHERE tournament = ?", {Id(t.ID)});
    for (const auto& [id, player] : t.Players) {
        _db.Execute("INSERT INTO tournament_players (tournament, account, state) VALUES (?, ?, ?)",
                    {Id(t.ID), Id(id.GetValue()), Id(static_cast<int>(player.State))});
    }
}

void Tournaments::Tell(int tournamentID) {
    const std::string payload = fmt::format(R"({{"command":"{}","TournamentID":{}}})", kChangedCommand, tournamentID);
    _after.push_back([&core = _core, channel = fmt::format("{}{}", kChannel, tournamentID),
                      frame = Message::HandleGenericDown.Frame(payload)] { core.Sockets.Push(channel, frame); });
}

bool Tournaments::MayFollow(std::optional<PlayerIDType> player, int tournamentID) {
    Rows rows =
        _db.Query("SELECT record, version FROM tournaments WHERE id = ? AND length(record) > 0", {Id(tournamentID)});
    if (!rows.executeStep()) {
        return false;
    }
    const Tournament t = ReadRecord(_db, rows, 0);
    return t.IsOpenTournament != OpenTournamentEnum::Closed ||
           (player && (t.Players.contains(*player) || t.Settings->StartedBy == *player));
}

Tournament Tournaments::Get(int tournamentID) {
    Rows rows =
        _db.Query("SELECT record, version FROM tournaments WHERE id = ? AND length(record) > 0", {Id(tournamentID)});
    Require(rows.executeStep(), ErrorTypes::TournamentKeyNotFound);
    Tournament t = ReadRecord(_db, rows, 0);
    t.ServerTime = TimeZk::UtcNow();
    return t;
}

// Joining and leaving.

void Tournaments::Join(PlayerIDType player, int tournamentID, TeamIDType team) {
    Tournament t = Get(tournamentID);
    Require(t.State == TournamentState::WaitingForPlayers, ErrorTypes::InvalidTournamentState);
    const auto record = t.Players.find(player);
    const bool invited = record != t.Players.end();
    Require(invited || t.IsOpenTournament != OpenTournamentEnum::Closed, ErrorTypes::NotInvitedToTournament);
    Require(!invited || record->second.State != TournamentPlayerState::Playing, ErrorTypes::InvalidTournamentState);

    const bool teams = t.TeamSize > 1;
    int sideCount = 0;
    if (t.Type == TournamentType::RoundRobin) {
        sideCount = t.NumberOfRoundsOrNumberOfTeams;
    } else {
        sideCount = Tournament::IdealStartTeamCountSEDE(t.TeamsPerGame.value_or(2), t.NumberOfRoundsOrNumberOfTeams);
    }
    if (teams) {
        Require(team != NoTeam && team.GetValue() >= 0 && team.GetValue() < sideCount, ErrorTypes::InvalidTeam);
        int inTeam = 0;
        const auto playing = t.PlayingPlayers();
        for (const TournamentPlayer& p : Values(playing)) {
            inTeam += p.TeamID == team ? 1 : 0;
        }
        Require(inTeam < t.TeamSize, ErrorTypes::TeamIsFull);
    } else {
        team = NoTeam;
        Require(static_cast<int>(t.PlayingPlayers().size()) < sideCount, ErrorTypes::TournamentIsFull);
    }
    if (t.Settings->CoinEntryFee > 0) {
        Coins(_db, _core, _after).Spend(player, t.Settings->CoinEntryFee, "TournamentEntryFee", CoinMovement::EntryFee);
    }
    TournamentPlayer joined =
        invited ? record->second : PlayerRecord(t, player, TournamentPlayerState::Playing, std::nullopt);
    joined.State = TournamentPlayerState::Playing;
    joined.TeamID = team;
    ++joined.RowRevision;
    t.Players.insert_or_assign(player, joined);
    Save(t);
    Tell(t.ID);
}

void Tournaments::Decline(PlayerIDType player, int tournamentID) {
    Tournament t = Get(tournamentID);
    Require(t.State == TournamentState::WaitingForPlayers, ErrorTypes::InvalidTournamentState);
    auto record = t.Players.find(player);
    Require(record != t.Players.end(), ErrorTypes::TournamentPlayerKeyNotFound);
    if (record->second.State == TournamentPlayerState::Playing && t.Settings->CoinEntryFee > 0) {
        Coins(_db, _core, _after).Grant(player, t.Settings->CoinEntryFee, CoinMovement::EntryFee);
    }
    TournamentPlayer& declined = record.value();
    declined.State = TournamentPlayerState::Declined;
    declined.TeamID = NoTeam;
    ++declined.RowRevision;
    Save(t);
    Tell(t.ID);
}

void Tournaments::Invite(PlayerIDType inviter, int tournamentID, const std::vector<PlayerIDType>& players) {
    Tournament t = Get(tournamentID);
    Require(t.State == TournamentState::WaitingForPlayers, ErrorTypes::InvalidTournamentState);
    const bool host = t.Settings->StartedBy == inviter;
    Require(host || (t.CanForwardInvites && t.Players.contains(inviter)), ErrorTypes::TournamentCannotForwardInvites);
    Require(players.size() <= static_cast<std::size_t>(kMostPlayers), ErrorTypes::TooManyPlayersInvitedToTournament);
    for (const PlayerIDType player : players) {
        const std::optional<Account> account = Accounts(_db).Find(player);
        Require(account && !account->Deleted, ErrorTypes::InvalidPlayer);
        if (!t.Players.contains(player)) {
            t.Players.emplace(player, PlayerRecord(t, player, TournamentPlayerState::Invited, inviter));
        }
    }
    // Invitations over many requests are held to the same bound as those of one.
    Require(t.Players.size() <= static_cast<std::size_t>(kMostPlayers), ErrorTypes::TooManyPlayersInvitedToTournament);
    Save(t);
    Tell(t.ID);
}

void Tournaments::Start(PlayerIDType player, int tournamentID) {
    Tournament t = Get(tournamentID);
    Require(t.Settings->StartedBy == player, ErrorTypes::PermissionDenied);
    Require(t.State == TournamentState::WaitingForPlayers, ErrorTypes::InvalidTournamentState);
    Require(!t.Settings->RealTimeGame, ErrorTypes::CannotStartRealTimeTournamentUntilStartDate);
    Require(SidesOf(t).size() >= 2, ErrorTypes::NotEnoughPlayersToStartTournament);
    Begin(t);
    Save(t);
    Tell(t.ID);
}

void Tournaments::Delete(PlayerIDType player, int tournamentID) {
    Tournament t = Get(tournamentID);
    Require(t.Settings->StartedBy == player, ErrorTypes::PermissionDenied);
    Require(t.State == TournamentState::WaitingForPlayers, ErrorTypes::CannotDeleteStartedTournament);
    Refund(t);
    if (t.CreationCost > 0) {
        Coins(_db, _core, _after).Grant(player, t.CreationCost, CoinMovement::TournamentCreation);
    }
    _db.Execute("DELETE FROM tournament_players WHERE tournament = ?", {Id(tournamentID)});
    _db.Execute("DELETE FROM tournament_chat WHERE tournament = ?", {Id(tournamentID)});
    _db.Execute("DELETE FROM tournaments WHERE id = ?", {Id(tournamentID)});
    Tell(tournamentID);
}

void Tournaments::Refund(const Tournament& t) {
    if (t.Settings->CoinEntryFee <= 0) {
        return;
    }
    for (const auto& [id, player] : t.PlayingPlayers()) {
        Coins(_db, _core, _after).Grant(id, t.Settings->CoinEntryFee, CoinMovement::EntryFee);
    }
}

void Tournaments::Cancel(Tournament& t, std::optional<std::string> reason) {
    Refund(t);
    if (t.CreationCost > 0) {
        Coins(_db, _core, _after).Grant(t.Settings->StartedBy, t.CreationCost, CoinMovement::TournamentCreation);
    }
    t.State = TournamentState::Cancelled;
    t.CancelledReason = std::move(reason);
}

// Playing.

void Tournaments::Begin(Tournament& t) {
    t.State = TournamentState::Playing;
    t.StartDate = TimeZk::UtcNow();
    // Those who never answered take no further part.
    for (TournamentPlayer& player : Values(t.Players)) {
        if (player.State == TournamentPlayerState::Invited) {
            player.State = TournamentPlayerState::Removed;
        }
    }
    const std::vector<std::vector<PlayerIDType>> sides = SidesOf(t);
    if (t.Type == TournamentType::RoundRobin) {
        int position = 0;
        for (std::size_t i = 0; i < sides.size(); ++i) {
            for (std::size_t j = i + 1; j < sides.size(); ++j) {
                TournamentGame game{.ID = position + 1, .PositionFromTop = position, .TournamentID = t.ID};
                TournamentGameInfo info{.State = GameState::WaitingForPlayers};
                for (const auto& side : {sides[i], sides[j]}) {
                    for (const PlayerIDType player : side) {
                        info.Players.emplace(player, GamePlayerState::Invited);
                    }
                }
                game.GameInfo = std::move(info);
                t.Games.push_back(std::move(game));
                ++position;
            }
        }
        AdvanceRoundRobin(t);
        return;
    }
    // Each first-round game takes every so-many-th side, so that free passes fall on games apart.
    const int games = GamesInRound(t, 0);
    std::vector<std::vector<std::vector<PlayerIDType>>> seats(static_cast<std::size_t>(games));
    for (std::size_t i = 0; i < sides.size(); ++i) {
        seats[i % static_cast<std::size_t>(games)].push_back(sides[i]);
    }
    for (int position = 0; position < games; ++position) {
        t.Games.push_back({.ID = static_cast<int>(t.Games.size()) + 1,
                           .PositionFromTop = position,
                           .RoundNumber = 0,
                           .TournamentID = t.ID});
        Fill(t, t.Games.back(), seats[static_cast<std::size_t>(position)]);
    }
    AdvanceElimination(t);
}

void Tournaments::Fill(Tournament& t, TournamentGame& game, const std::vector<std::vector<PlayerIDType>>& sides) {
    TournamentGameInfo info;
    if (sides.size() <= 1) {
        // A free pass: the side that reached it goes on at once.
        info.State = GameState::Finished;
        for (const auto& side : sides) {
            for (const PlayerIDType player : side) {
                info.Players.emplace(player, GamePlayerState::Won);
            }
            game.ByeID = side.empty() ? 0 : side.front().GetValue();
        }
        if (sides.empty()) {
            game.ByeID = 0;
        }
        game.GameInfo = std::move(info);
        return;
    }
    info.State = GameState::WaitingForPlayers;
    for (const auto& side : sides) {
        for (const PlayerIDType player : side) {
            info.Players.emplace(player, GamePlayerState::Invited);
        }
    }
    game.GameInfo = info;
    game.GameID = MakeGame(t, game, sides);
    if (game.GameID) {
        game.GameInfo->State = GameState::Playing;
        for (GamePlayerState& state : Values(game.GameInfo->Players)) {
            state = GamePlayerState::Playing;
        }
        TellGameBegun(t, game);
    }
}

// A game that is not played in time is lost, so each of its players is told at once, on every device.
void Tournaments::TellGameBegun(const Tournament& t, const TournamentGame& game) {
    const std::string subject =
        t.Type == TournamentType::RoundRobin
            ? fmt::format("Your next game in the tournament {} has begun", t.Settings->Name)
            : fmt::format("Your round {} game in the tournament {} has begun", game.RoundNumber + 1, t.Settings->Name);
    for (const PlayerIDType player : Keys(game.GameInfo->Players)) {
        Notify(_core, _db, _after, player, NotificationType::GetByID("InAppAlways"), subject,
               {{"GameID", game.GameID->GetValue()},
                {"TournamentID", t.ID},
                {"Url", fmt::format("/MultiPlayer?GameID={}", game.GameID->GetValue())},
                {"UrlText", "Play the game"}});
        _after.push_back(
            [&core = _core, player, frame = Message::HandleGameUpdated.Frame(*game.GameID, false, true, std::nullopt)] {
                core.Sockets.Push(MyGamesChannel(player), frame);
            });
    }
}

std::optional<GameIDType> Tournaments::MakeGame(const Tournament& t, const TournamentGame& place,
                                                const std::vector<std::vector<PlayerIDType>>& sides) {
    GameStartSettings settings = *t.Settings;
    settings.CoinEntryFee = 0;
    settings.ExtraCoins = 0;
    settings.Name = t.Type == TournamentType::RoundRobin
                        ? fmt::format("{}, game {}", t.Settings->Name, place.PositionFromTop + 1)
                        : fmt::format("{}, round {}", t.Settings->Name, place.RoundNumber + 1);
    try {
        // The players joined the tournament, so its games need no acceptance.
        return MakeArrangedGame(_core, _db, _after, settings, sides,
                                [&](GameSettings& made) { made.TournamentID = t.ID; });
    } catch (const std::exception& error) {
        _core.LogWarning("No game could be made for tournament {}: {}", t.ID, SharedUtility::FormatException(error));
        return std::nullopt;
    }
}

void Tournaments::RecordGames(Tournament& t) {
    GameStore store(_core, _db);
    for (TournamentGame& game : t.Games) {
        if (!game.GameID || Decided(game)) {
            continue;
        }
        const HostedGame played = store.Load(*game.GameID);
        TournamentGameInfo info;
        info.State = played.Game.State;
        for (const GamePlayer& seat : Values(played.Game.Players)) {
            info.Players.emplace(seat.ID(), seat.State);
        }
        game.GameInfo = std::move(info);
    }
}

void Tournaments::Advance(Tournament& t) {
    if (t.Type == TournamentType::RoundRobin) {
        AdvanceRoundRobin(t);
    } else {
        AdvanceElimination(t);
    }
}

void Tournaments::AdvanceElimination(Tournament& t) {
    const int rounds = t.NumberOfRoundsOrNumberOfTeams;
    const int perGame = t.TeamsPerGame.value_or(2);
    // Each game of a later round waits for the games that feed it, and is made once they are decided.
    for (int round = 1; round < rounds; ++round) {
        for (int position = 0; position < GamesInRound(t, round); ++position) {
            if (Find(t, round, position)) {
                continue;
            }
            std::vector<std::vector<PlayerIDType>> sides;
            bool ready = true;
            for (int feeder = position * perGame; feeder < (position + 1) * perGame; ++feeder) {
                const TournamentGame* fed = Find(t, round - 1, feeder);
                if (!fed || !Decided(*fed)) {
                    ready = false;
                    break;
                }
                if (std::vector<PlayerIDType> winners = WinnersOf(*fed); !winners.empty()) {
                    sides.push_back(std::move(winners));
                }
            }
            if (!ready) {
                continue;
            }
            t.Games.push_back({.ID = static_cast<int>(t.Games.size()) + 1,
                               .PositionFromTop = position,
                               .RoundNumber = round,
                               .TournamentID = t.ID});
            Fill(t, t.Games.back(), sides);
        }
    }
    if (t.Type == TournamentType::DoubleElimination) {
        AdvanceDouble(t);
        return;
    }
    // Those who lost a game have no further games.
    for (const TournamentGame& game : t.Games) {
        if (Decided(game)) {
            for (const PlayerIDType loser : LosersOf(game)) {
                if (auto player = t.Players.find(loser); player != t.Players.end()) {
                    player.value().Finished = true;
                }
            }
        }
    }
    const TournamentGame* final = Find(t, rounds - 1, 0);
    if (!final || !Decided(*final)) {
        return;
    }
    // Places: the final's winner, its losers, then the losers of each earlier round together.
    std::vector<std::vector<PlayerIDType>> places{WinnersOf(*final), LosersOf(*final)};
    for (int round = rounds - 2; round >= 0; --round) {
        std::vector<PlayerIDType> out;
        for (const TournamentGame& game : t.Games) {
            if (game.RoundNumber == round && !game.IsLosersBracket) {
                std::ranges::copy(LosersOf(game), std::back_inserter(out));
            }
        }
        places.push_back(std::move(out));
    }
    Finish(t, places);
}

bool Tournaments::MakeWhenReady(Tournament& t, int round, int position, bool losers,
                                const std::vector<std::pair<const TournamentGame*, bool>>& feeders) {
    if (Find(t, round, position, losers)) {
        return true;
    }
    std::vector<std::vector<PlayerIDType>> sides;
    for (const auto& [fed, winners] : feeders) {
        if (!fed || !Decided(*fed)) {
            return false;
        }
        if (std::vector<PlayerIDType> side = winners ? WinnersOf(*fed) : LosersOf(*fed); !side.empty()) {
            sides.push_back(std::move(side));
        }
    }
    t.Games.push_back({.ID = static_cast<int>(t.Games.size()) + 1,
                       .IsLosersBracket = losers,
                       .PositionFromTop = position,
                       .RoundNumber = round,
                       .TournamentID = t.ID});
    Fill(t, t.Games.back(), sides);
    return true;
}

// A side that loses in the winners' bracket drops into the losers' one; a second loss ends its tournament. In the
// losers' bracket odd rounds meet those who have just dropped, even rounds each other. The two brackets' winners
// then meet, and again if the one from the losers' bracket wins, since the other has lost only once.
void Tournaments::AdvanceDouble(Tournament& t) {
    const int rounds = t.NumberOfRoundsOrNumberOfTeams;
    const int losersRounds = 2 * rounds - 2;
    for (int round = 0; round < losersRounds; ++round) {
        const int k = (round + 1) / 2;
        const int games = round % 2 == 1 ? GamesInRound(t, k) : GamesInRound(t, k) / 2;
        for (int position = 0; position < games; ++position) {
            if (round == 0) {
                MakeWhenReady(t, round, position, true,
                              {{Find(t, 0, 2 * position), false}, {Find(t, 0, 2 * position + 1), false}});
            } else if (round % 2 == 1) {
                MakeWhenReady(t, round, position, true,
                              {{Find(t, round - 1, position, true), true}, {Find(t, k, position), false}});
            } else {
                MakeWhenReady(t, round, position, true,
                              {{Find(t, round - 1, 2 * position, true), true},
                               {Find(t, round - 1, 2 * position + 1, true), true}});
            }
        }
    }
    MakeWhenReady(t, rounds, 0, false, {{Find(t, rounds - 1, 0), true}, {Find(t, losersRounds - 1, 0, true), true}});
    // Making a game moves the others, so each is looked up again after it.
    const TournamentGame* winnersFinal = Find(t, rounds - 1, 0);
    for (const TournamentGame& game : t.Games) {
        if (Decided(game) && (game.IsLosersBracket || game.RoundNumber >= rounds)) {
            for (const PlayerIDType loser : LosersOf(game)) {
                if (auto player = t.Players.find(loser); player != t.Players.end()) {
                    player.value().Finished = true;
                }
            }
        }
    }
    const TournamentGame* first = Find(t, rounds, 0);
    if (!first || !Decided(*first)) {
        return;
    }
    const TournamentGame* deciding = first;
    // The winners' champion has lost once only after the first championship game, so a second one is played.
    const std::vector<PlayerIDType> fromWinners = winnersFinal ? WinnersOf(*winnersFinal) : std::vector<PlayerIDType>();
    const std::vector<PlayerIDType> firstWinners = WinnersOf(*first);
    if (!LosersOf(*first).empty() && !fromWinners.empty() && firstWinners != fromWinners) {
        if (!MakeWhenReady(t, rounds + 1, 0, false, {{first, true}, {first, false}})) {
            return;
        }
        deciding = Find(t, rounds + 1, 0);
        if (!deciding || !Decided(*deciding)) {
            return;
        }
    }
    std::vector<std::vector<PlayerIDType>> places{WinnersOf(*deciding), LosersOf(*deciding)};
    for (int round = losersRounds - 1; round >= 0; --round) {
        std::vector<PlayerIDType> out;
        for (const TournamentGame& game : t.Games) {
            if (game.IsLosersBracket && game.RoundNumber == round) {
                std::ranges::copy(LosersOf(game), std::back_inserter(out));
            }
        }
        places.push_back(std::move(out));
    }
    Finish(t, places);
}

void Tournaments::AdvanceRoundRobin(Tournament& t) {
    const int atOnce = std::max(1, t.RoundRobinGamesAtOnce);
    std::map<int, int> running;  // By player: games being played.
    for (const TournamentGame& game : t.Games) {
        if (game.GameID && !Decided(game)) {
            for (const PlayerIDType player : Keys(game.GameInfo->Players)) {
                ++running[player.GetValue()];
            }
        }
    }
    const std::vector<std::vector<PlayerIDType>> sides = SidesOf(t);
    for (TournamentGame& game : t.Games) {
        if (game.GameID || Decided(game)) {
            continue;
        }
        const bool free = std::ranges::all_of(Keys(game.GameInfo->Players),
                                              [&](PlayerIDType player) { return running[player.GetValue()] < atOnce; });
        if (!free) {
            continue;
        }
        std::vector<std::vector<PlayerIDType>> inGame;
        for (const auto& side : sides) {
            if (game.GameInfo->Players.contains(side.front())) {
                inGame.push_back(side);
            }
        }
        Fill(t, game, inGame);
        if (game.GameID) {
            for (const PlayerIDType player : Keys(game.GameInfo->Players)) {
                ++running[player.GetValue()];
            }
        }
    }
    if (!std::ranges::all_of(t.Games, Decided)) {
        return;
    }
    // Places by games won; sides with as many wins share a place.
    std::map<int, std::vector<PlayerIDType>, std::greater<>> byWins;
    for (const auto& side : sides) {
        int wins = 0;
        for (const TournamentGame& game : t.Games) {
            wins += SharedUtility::Contains(WinnersOf(game), side.front()) ? 1 : 0;
        }
        std::ranges::copy(side, std::back_inserter(byWins[wins]));
    }
    std::vector<std::vector<PlayerIDType>> places;
    for (auto& [wins, players] : byWins) {
        places.push_back(std::move(players));
    }
    Finish(t, places);
}

void Tournaments::Finish(Tournament& t, const std::vector<std::vector<PlayerIDType>>& places) {
    t.State = TournamentState::Finished;
    const TournamentPrizes prizes = t.PrizesDict();
    int rank = 1;
    for (const auto& place : places) {
        if (place.empty()) {
            continue;
        }
        for (const PlayerIDType id : place) {
            if (auto player = t.Players.find(id); player != t.Players.end()) {
                player.value().WinningRank = rank;
                player.value().Finished = true;
            }
        }
        // A place's prize is shared by everyone in it.
        if (const auto prize = prizes.find(rank); prize != prizes.end() && prize->second > 0) {
            const int each = prize->second / static_cast<int>(place.size());
            for (const PlayerIDType id : place) {
                if (each > 0) {
                    Coins(_db, _core, _after).Grant(id, each, CoinMovement::Victory);
                }
            }
        }
        rank += static_cast<int>(place.size()) / std::max(1, t.TeamSize);
    }
    TellFinished(t, places);
}

void Tournaments::TellFinished(const Tournament& t, const std::vector<std::vector<PlayerIDType>>& places) {
    const std::vector<PlayerIDType>* champions = nullptr;
    for (const auto& place : places) {
        champions = champions == nullptr && !place.empty() ? &place : champions;
    }
    std::vector<std::string> names;
    for (const PlayerIDType id : champions ? *champions : std::vector<PlayerIDType>()) {
        const auto player = t.Players.find(id);
        names.push_back(player != t.Players.end() ? player->second.Player.Name
                                                  : Accounts(_db).Get(id).Player.DisplayName(std::nullopt));
    }
    const std::string subject =
        names.empty() ? fmt::format("The tournament {} has ended", t.Settings->Name)
                      : fmt::format("The tournament {} has ended: {} {} champion", t.Settings->Name,
                                    SharedUtility::AppendInEnglish(names), names.size() == 1 ? "is" : "are");
    for (const PlayerIDType player : Keys(t.Players)) {
        if (t.Players.at(player).State == TournamentPlayerState::Playing) {
            Notify(_core, _db, _after, player, NotificationType::GetByID("TournamentEnd"), subject,
                   {{"TournamentID", t.ID},
                    {"Url", fmt::format("/MultiPlayer/Tournament?ID={}", t.ID)},
                    {"UrlText", "View the tournament"}});
        }
    }
}

void Tournaments::ProcessOne(int tournamentID, DateTime now) {
    Tournament t = Get(tournamentID);
    if (!Active(t.State)) {
        return;
    }
    const Tournament before = t;
    if (t.State == TournamentState::WaitingForPlayers) {
        // It starts at its start date, or before when the host of a multi-day one says so.
        if (!t.StartDate || now < *t.StartDate) {
            return;
        }
        if (SidesOf(t).size() < 2) {
            Cancel(t, std::nullopt);
        } else {
            Begin(t);
        }
    } else {
        RecordGames(t);
        Advance(t);
    }
    if (SerializeBinaryHelper(before) != SerializeBinaryHelper(t)) {
        Save(t);
        Tell(t.ID);
    }
}

void Tournaments::Process(DateTime now) {
    std::vector<int> ids;
    Rows rows = _db.Query("SELECT id FROM tournaments WHERE state IN (0, 1) ORDER BY id");
    while (rows.executeStep()) {
        ids.push_back(rows.getColumn(0).getInt());
    }
    for (const int id : ids) {
        ProcessOne(id, now);
    }
}

// Reading.

TournamentInfo Tournaments::InfoOf(const Tournament& t, std::optional<PlayerIDType> viewer) {
    TournamentInfo info;
    info.TournamentID = t.ID;
    info.Name = t.Settings->Name;
    info.CreatedBy = t.Settings->StartedBy;
    if (t.Settings->StartedByInfo) {
        info.CreatedByInfoOpt = *t.Settings->StartedByInfo;
    }
    info.Type = t.Type;
    info.State = t.State;
    info.TeamSize = t.TeamSize;
    info.TeamsPerGame = t.TeamsPerGame;
    info.NumRounds = t.NumberOfRoundsOrNumberOfTeams;
    info.NumPlayersAccepted = static_cast<int>(t.PlayingPlayers().size());
    info.IsOpen = t.IsOpenTournament != OpenTournamentEnum::Closed;
    info.RealTime = t.Settings->RealTimeGame;
    info.MapID = t.Settings->MapID;
    info.DirectBoot = t.Settings->DirectBootTime;
    info.AutoBoot = t.Settings->AutoBootTime;
    info.FogLevel = t.Settings->FogLevel;
    if (t.Settings->RealTimeGame && t.State == TournamentState::WaitingForPlayers) {
        info.RTStartDate = t.StartDate;
    }
    // The list draws the map's thumbnail of the revision it is played at.
    std::shared_ptr<const MapDetails> map;
    try {
        map = GameMapOf(_core.Options, _db, t.Settings->MapID);
        info.MapRev = map->VisionRevision;
    } catch (const ServerException&) {
        // A map taken away since is listed without its picture rather than hiding the tournament.
    }
    info.Settings = GameInfoSettings::Create(*t.Settings, map.get());
    if (t.IsCoin()) {
        info.CoinStructureOpt = TournamentCoinStructure{.CreationCost = t.CreationCost,
                                                        .EntryFee = t.Settings->CoinEntryFee,
                                                        .ExtraCoins = t.Settings->ExtraCoins,
                                                        .Prizes = t.PrizesDict(),
                                                        .Version = t.Version};
    }
    if (viewer) {
        if (const auto player = t.Players.find(*viewer); player != t.Players.end()) {
            info.PlayerState = player->second.State;
            info.ChatWaiting = player->second.HighestChatIDSeen < t.HighestChatID;
        }
    }
    return info;
}

GetTournamentDetailsReturn Tournaments::Details(int tournamentID, std::optional<PlayerIDType> viewer) {
    GetTournamentDetailsReturn reply;
    Tournament t = Get(tournamentID);
    // A private tournament is seen only by those it names.
    Require(t.IsOpenTournament != OpenTournamentEnum::Closed ||
                (viewer && (t.Players.contains(*viewer) || t.Settings->StartedBy == *viewer)),
            ErrorTypes::TournamentKeyNotFound);
    reply.Tournament = std::move(t);
    return reply;
}

MyTournamentsReturn Tournaments::Mine(PlayerIDType player, const MyTournamentsFilter& filter, int offset) {
    MyTournamentsReturn reply;
    reply.ServerTime = TimeZk::UtcNow();
    std::vector<TournamentInfo> all;
    Rows rows = _db.Query(
        "SELECT t.record, t.version FROM tournaments t JOIN tournament_players p ON p.tournament = t.id "
        "WHERE p.account = ? AND length(t.record) > 0 ORDER BY t.id DESC",
        {Id(player.GetValue())});
    while (rows.executeStep()) {
        const Tournament t = ReadRecord(_db, rows, 0);
        const TournamentPlayerState state = t.Players.at(player).State;
        const bool declined = state == TournamentPlayerState::Declined;
        bool keep = true;
        switch (filter.Filter) {
            case MyTournamentsFilterType::NotYetBegun: keep = t.State == TournamentState::WaitingForPlayers; break;
            case MyTournamentsFilterType::InProgress: keep = t.State == TournamentState::Playing; break;
            case MyTournamentsFilterType::Finished:
                keep = t.State == TournamentState::Finished || t.State == TournamentState::Cancelled;
                break;
            case MyTournamentsFilterType::WaitingAcceptance:
                keep = state == TournamentPlayerState::Invited && t.State == TournamentState::WaitingForPlayers;
                break;
            case MyTournamentsFilterType::TournamentsIDidNotDecline: keep = !declined; break;
            case MyTournamentsFilterType::ActiveTournamentsIDidNotDecline: keep = !declined && Active(t.State); break;
            default: break;
        }
        if (keep) {
            all.push_back(InfoOf(t, player));
        }
    }
    if (filter.Sort == MyTournamentsSort::Name) {
        std::ranges::stable_sort(all, {}, &TournamentInfo::Name);
    }
    reply.NumResults = static_cast<int>(all.size());
    const std::size_t first = static_cast<std::size_t>(std::clamp(offset, 0, reply.NumResults));
    const std::size_t count = std::min(all.size() - first, static_cast<std::size_t>(std::max(0, filter.NumberPerPage)));
    reply.Tournaments.assign(all.begin() + static_cast<std::ptrdiff_t>(first),
                             all.begin() + static_cast<std::ptrdiff_t>(first + count));
    reply.OpenTournaments = Open(player);
    return reply;
}

std::vector<TournamentInfo> Tournaments::Open(std::optional<PlayerIDType> viewer) {
    std::vector<TournamentInfo> open;
    Rows rows = _db.Query(
        "SELECT record, version FROM tournaments WHERE open = 1 AND state = 0 AND length(record) > 0 "
        "ORDER BY id");
    while (rows.executeStep()) {
        open.push_back(InfoOf(ReadRecord(_db, rows, 0), viewer));
    }
    return open;
}

int Tournaments::InvitesWaiting(PlayerIDType player) {
    return static_cast<int>(
        _db.Integer("SELECT COUNT(*) FROM tournament_players p JOIN tournaments t ON t.id = p.tournament "
                    "WHERE p.account = ? AND p.state = ? AND t.state = ?",
                    {Id(player.GetValue()), Id(static_cast<int>(TournamentPlayerState::Invited)),
                     Id(static_cast<int>(TournamentState::WaitingForPlayers))})
            .value_or(0));
}

std::optional<TournamentInfo> Tournaments::Featured(PlayerIDType player) {
    for (TournamentInfo& info : Open(player)) {
        if (info.PlayerState != TournamentPlayerState::Playing) {
            return std::move(info);
        }
    }
    return std::nullopt;
}

// Chat.

std::vector<GameMessage> Tournaments::Chat(int tournamentID, std::optional<PlayerIDType> reader,
                                           std::int64_t highestKnownID, int limit) {
    Tournament t = Get(tournamentID);
    Require(t.IsOpenTournament != OpenTournamentEnum::Closed || (reader && t.Players.contains(*reader)),
            ErrorTypes::TournamentKeyNotFound);
    const int wanted = std::clamp(limit, 0, kChatPage);
    std::vector<GameMessage> messages;
    // The newest of those after the known one, oldest first.
    Rows rows = _db.Query(
        "SELECT id, sender, sent, text FROM (SELECT * FROM tournament_chat WHERE tournament = ? AND id > ? "
        "ORDER BY id DESC LIMIT ?) ORDER BY id",
        {Id(tournamentID), highestKnownID, Id(wanted)});
    while (rows.executeStep()) {
        messages.push_back({.Date = DateTime(rows.getColumn(2).getInt64(), DateTimeKind::Utc),
                            .FromPlayerID = PlayerIDType(rows.getColumn(1).getInt()),
                            .ID = rows.getColumn(0).getInt64(),
                            .Message = rows.getColumn(3).getString(),
                            .TournamentID = tournamentID});
    }
    if (reader && !messages.empty()) {
        if (auto player = t.Players.find(*reader);
            player != t.Players.end() && player->second.HighestChatIDSeen < messages.back().ID) {
            player.value().HighestChatIDSeen = messages.back().ID;
            Save(t);
        }
    }
    return messages;
}

std::vector<GameMessage> Tournaments::PostChat(PlayerIDType sender, int tournamentID, const std::string& text,
                                               std::int64_t highestKnownID) {
    Tournament t = Get(tournamentID);
    Require(t.Players.contains(sender) || t.Settings->StartedBy == sender, ErrorTypes::TournamentPlayerKeyNotFound);
    Require(!text.empty() && text.size() <= static_cast<std::size_t>(kMostChatLength), ErrorTypes::ArgumentError);
    _db.Execute("INSERT INTO tournament_chat (tournament, sender, sent, text) VALUES (?, ?, ?, ?)",
                {Id(tournamentID), Id(sender.GetValue()), TimeZk::UtcNow().Ticks(), text});
    t.HighestChatID = _db.LastInsertRowID();
    Save(t);
    Tell(t.ID);
    return Chat(tournamentID, sender, highestKnownID, kChatPage);
}

std::optional<TournamentFacts> FactsOfTournament(ServerCore& core, Transaction& db, int tournamentID) {
    if (!db.Integer("SELECT 1 FROM tournaments WHERE id = ? AND length(record) > 0", {Id(tournamentID)})) {
        return std::nullopt;
    }
    std::vector<std::function<void()>> none;
    const Tournament t = Tournaments(core, db, none).Get(tournamentID);
    return TournamentFacts{.Name = t.Settings ? fmt::format("{}", t.Settings->Name) : std::string("Tournament"),
                           .State = t.State,
                           .Players = t.PlayingPlayers().size()};
}

}  // namespace quorvel::server
