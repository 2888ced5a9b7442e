#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/protocol/games/game_message.hpp"
#include "shared/protocol/progress/toasts.hpp"
#include "shared/protocol/tournaments/tournament_coin_structure.hpp"
#include "shared/protocol/tournaments/tournament_enums.hpp"

namespace quorvel {

class BinaryIO;
class TournamentSettings;

struct TournamentGameInfo {
    Dictionary<PlayerIDType, GamePlayerState> Players;
    GameState State = GameState::WaitingForPlayers;

    std::string ToString() const;
    void Fields(auto& io) {
        io("Players", Players);
        io("State", State);
    }
};

/// One place in a bracket.
struct TournamentGame {
    std::optional<int> ByeID;
    std::optional<GameIDType> GameID;  ///< Absent until the game exists.
    std::optional<TournamentGameInfo> GameInfo;
    int ID = 0;
    bool IsLosersBracket = false;
    int PositionFromTop = 0;
    int RoundNumber = 0;  ///< Counted from 0.
    int TournamentID = 0;

    bool IsBye() const { return ByeID.has_value(); }

    std::string ToString() const;
    void Fields(auto& io) {
        io("ByeID", ByeID);
        io("GameID", GameID);
        io("GameInfo", GameInfo);
        io("ID", ID);
        io("IsLosersBracket", IsLosersBracket);
        io("PositionFromTop", PositionFromTop);
        io("RoundNumber", RoundNumber);
        io("TournamentID", TournamentID);
    }
};

struct TournamentPlayer {
    bool Finished = false;  ///< The player has no further games.
    std::int64_t HighestChatIDSeen = 0;
    std::optional<PlayerIDType> InvitedBy;
    PlayerInfo2 Player;
    PlayerIDType PlayerID;
    int RowRevision = 0;
    bool ShowOnProfile = false;
    TournamentPlayerState State{};
    TeamIDType TeamID = NoTeam;
    int TournamentID = 0;
    std::optional<int> WinningRank;

    std::string ToString() const;
    void Fields(auto& io) {
        io("Finished", Finished);
        io("HighestChatIDSeen", HighestChatIDSeen);
        io("InvitedBy", InvitedBy);
        io("Player", Player);
        io("PlayerID", PlayerID);
        io("RowRevision", RowRevision);
        io("ShowOnProfile", ShowOnProfile);
        io("State", State);
        io("TeamID", TeamID);
        io("TournamentID", TournamentID);
        io("WinningRank", WinningRank);
    }
};

struct Tournament {
    /// With this many extra coins the creator may set any entry fee.
    static constexpr int MinimumExtraCoinsToOverrideEntryFee = 500;

    std::string CachedSettingString;
    std::optional<std::string> CancelledReason;
    bool CanForwardInvites = false;
    int CreationCost = 0;
    std::vector<TournamentGame> Games;
    std::int64_t HighestChatID = 0;
    int ID = 0;
    bool IgnoresBlacklist = false;
    OpenTournamentEnum IsOpenTournament{};
    int NumberOfRoundsOrNumberOfTeams = 0;  ///< Teams for a round robin.
    Dictionary<PlayerIDType, TournamentPlayer> Players;
    std::string Prizes = "{}";          ///< A JSON object from place to coins.
    std::optional<std::string> Reward;  ///< A prize other than coins.
    int RoundRobinGamesAtOnce = 0;
    DateTime ServerTime;
    std::shared_ptr<const TournamentSettings> Settings;
    std::optional<DateTime> StartDate;
    TournamentState State{};
    int TeamSize = 0;
    std::optional<int> TeamsPerGame;
    TournamentType Type{};
    int Unused = 0;
    std::optional<std::uint16_t> Version;

    Dictionary<PlayerIDType, TournamentPlayer> PlayersOfState(TournamentPlayerState state) const;
    Dictionary<PlayerIDType, TournamentPlayer> PlayingPlayers() const {
        return PlayersOfState(TournamentPlayerState::Playing);
    }

    TournamentPrizes PrizesDict() const;
    void SetPrizesDict(const TournamentPrizes& prizes);
    bool IsCoin() const { return !PrizesDict().empty(); }

    // The sizes of single and double elimination brackets.
    static int IdealStartTeamCountSEDE(int teamsPerGame, int numberOfRounds);
    static int IdealStartPlayerCountSEDE(int teamsPerGame, int numberOfRounds, int teamSize);
    static int GameSize(int teamsPerGame, int teamSize);
    static int NumberOfGamesInRoundStatic(TournamentType type, int roundNumber, int numberOfRounds, int teamsPerGame,
                                          bool isLosersBracket);

    /// How far ahead a tournament's start may be set.
    static TimeSpan MaxStartIn(bool realTimeGame, bool isOpenTournament);

    std::string ToString() const;
    void Fields(auto& io) {
        io("CachedSettingString", CachedSettingString);
        io("CancelledReason", CancelledReason);
        io("CanForwardInvites", CanForwardInvites);
        io("CreationCost", CreationCost);
        io("Games", Games);
        io("HighestChatID", HighestChatID);
        io("ID", ID);
        io("IgnoresBlacklist", IgnoresBlacklist);
        io("IsOpenTournament", IsOpenTournament);
        io("NumberOfRoundsOrNumberOfTeams", NumberOfRoundsOrNumberOfTeams);
        io("Players", Players);
        io("Prizes", Prizes);
        io("Reward", Reward);
        io("RoundRobinGamesAtOnce", RoundRobinGamesAtOnce);
        io("ServerTime", ServerTime);
        io("Settings", Settings);
        io("StartDate", StartDate);
        io("State", State);
        io("TeamSize", TeamSize);
        io("TeamsPerGame", TeamsPerGame);
        io("Type", Type);
        io("Unused", Unused);
        io("Version", Version);
    }
};

struct GetTournamentDetailsReturn {
    std::optional<std::vector<GameMessage>> MessagesOpt;
    std::optional<quorvel::Toasts> Toasts;
    std::optional<quorvel::Tournament> Tournament;

    void Fields(auto& io) {
        io("MessagesOpt", MessagesOpt);
        io("Toasts", Toasts);
        io("Tournament", Tournament);
    }
};

namespace TournamentUtility {

/// A side in a bracket: a team, or one player in a tournament without teams. It is never empty.
struct TournamentTeam {
    TeamIDType TeamID = NoTeam;
    std::vector<TournamentPlayer> Players;

    int UniqueTeamID() const;
    std::string Name() const;
};

/// The sides that are playing, by team and then by player number.
std::vector<TournamentTeam> GetTeams(const Tournament& tournament);
std::vector<TournamentTeam> TeamsInGame(const std::vector<TournamentTeam>& allTeams, const TournamentGame& game);

}  // namespace TournamentUtility

}  // namespace quorvel
