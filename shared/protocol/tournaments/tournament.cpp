#include "shared/protocol/tournaments/tournament.hpp"

#include <algorithm>
#include <climits>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/numbers/numeric.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/settings/coins.hpp"
#include "shared/protocol/log_text.hpp"

namespace quorvel {
namespace {

/// After the winners' bracket of a double elimination come the final and its deciding rematch.
int GamesInWinnersRound(int roundNumber, int numberOfRounds, int teamsPerGame) {
    Assert::Fatal(roundNumber <= SaturatingAdd(numberOfRounds, 1), "Round number exceeded DE limit");
    return roundNumber < numberOfRounds ? SharedUtility::PowInt(teamsPerGame, numberOfRounds - roundNumber - 1) : 1;
}

}  // namespace

std::string TournamentGameInfo::ToString() const {
    return fmt::format("TournamentGameInfo: {} with {} players", EnumName(State), Players.size());
}

std::string TournamentGame::ToString() const {
    return fmt::format("TournamentID={} IsLosers={} RoundNumber={} PosFromTop={} IsBye={} GameID={}", TournamentID,
                       LogText(IsLosersBracket), RoundNumber, PositionFromTop, LogText(IsBye()), LogText(GameID));
}

std::string TournamentPlayer::ToString() const {
    return fmt::format("PlayerID={}, State={}, InvitedBy={}, WinningRank={}, TeamID={}, TournamentID={}", PlayerID,
                       EnumName(State), LogText(InvitedBy), LogText(WinningRank), TeamID, TournamentID);
}

Dictionary<PlayerIDType, TournamentPlayer> Tournament::PlayersOfState(TournamentPlayerState state) const {
    Dictionary<PlayerIDType, TournamentPlayer> matching;
    for (const auto& [id, player] : Players) {
        if (player.State == state) {
            matching.emplace(id, player);
        }
    }
    return matching;
}

TournamentPrizes Tournament::PrizesDict() const {
    return ParsePrizes(Prizes);
}

void Tournament::SetPrizesDict(const TournamentPrizes& prizes) {
    JsonValue object = JsonValue::object();
    for (const auto& [place, coins] : prizes) {
        object[fmt::to_string(place)] = coins;
    }
    Prizes = JsonValueUtility::Print(object);
}

int Tournament::IdealStartTeamCountSEDE(int teamsPerGame, int numberOfRounds) {
    // Typed sizes can be far beyond any bracket: the count stops at the largest int rather than wrap to a small or
    // negative one that would pass the checks on it.
    if (numberOfRounds < 0) {
        return 0;
    }
    int count = 1;
    for (int round = 0; round < numberOfRounds && count != 0; ++round) {
        count = SaturatingMultiply(count, teamsPerGame);
        if (count == INT_MAX || count == INT_MIN) {
            break;
        }
    }
    return count;
}

int Tournament::IdealStartPlayerCountSEDE(int teamsPerGame, int numberOfRounds, int teamSize) {
    return SaturatingMultiply(teamSize, IdealStartTeamCountSEDE(teamsPerGame, numberOfRounds));
}

int Tournament::GameSize(int teamsPerGame, int teamSize) {
    return SaturatingMultiply(teamsPerGame, teamSize);
}

int Tournament::NumberOfGamesInRoundStatic(TournamentType type, int roundNumber, int numberOfRounds, int teamsPerGame,
                                           bool isLosersBracket) {
    Assert::Fatal(IsElimination(type));
    if (type == TournamentType::SingleElimination) {
        Assert::Fatal(roundNumber < numberOfRounds, "Round number exceeded SE limit");
        Assert::Fatal(!isLosersBracket);
    }
    if (!isLosersBracket) {
        return GamesInWinnersRound(roundNumber, numberOfRounds, teamsPerGame);
    }
    // In odd rounds the survivors meet those who have just dropped from the winners' bracket; in even ones, each other.
    const int feedingGames = GamesInWinnersRound((roundNumber + 1) / 2, numberOfRounds, teamsPerGame);
    return roundNumber % 2 == 1 ? feedingGames : feedingGames / 2;
}

TimeSpan Tournament::MaxStartIn(bool realTimeGame, bool isOpenTournament) {
    return realTimeGame ? TimeSpan::FromMinutes(120) : TimeSpan::FromDays(isOpenTournament ? 1 : 30);
}

std::string Tournament::ToString() const {
    return fmt::format("ID={}, State={}, Type={}, IsOpen={}", ID, EnumName(State), EnumName(Type),
                       EnumName(IsOpenTournament));
}

namespace TournamentUtility {

int TournamentTeam::UniqueTeamID() const {
    return TeamID == NoTeam ? Players.at(0).PlayerID.GetValue() : TeamID.GetValue();
}

std::string TournamentTeam::Name() const {
    return Players.size() == 1 ? Players.front().Player.Name : GamePlayer::TeamName(TeamID);
}

std::vector<TournamentTeam> GetTeams(const Tournament& tournament) {
    const bool hasTeams = tournament.TeamSize > 1;
    std::vector<TournamentTeam> teams;
    for (const auto& [id, player] : tournament.PlayingPlayers()) {
        const auto team = hasTeams ? std::ranges::find(teams, player.TeamID, &TournamentTeam::TeamID) : teams.end();
        if (team != teams.end()) {
            team->Players.push_back(player);
        } else {
            teams.push_back({hasTeams ? player.TeamID : NoTeam, {player}});
        }
    }
    SharedUtility::SortBy(
        teams, [](const TournamentTeam& team) { return std::pair(team.TeamID, team.Players.front().PlayerID); });
    return teams;
}

std::vector<TournamentTeam> TeamsInGame(const std::vector<TournamentTeam>& allTeams, const TournamentGame& game) {
    const auto isInGame = [&](const TournamentPlayer& player) {
        return game.GameInfo && game.GameInfo->Players.contains(player.PlayerID);
    };
    return SharedUtility::Where(
        allTeams, [&](const TournamentTeam& team) { return std::ranges::any_of(team.Players, isInGame); });
}

}  // namespace TournamentUtility

}  // namespace quorvel
