#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

class BinaryIO;

enum class LadderEnum : std::int32_t { OneVersusOne, TwoVersusTwo, Seasonal, RealTime, ThreeVersusThree };
enum class LadderSeasonState : std::int32_t { NotSeasonal, WaitingToStart, Playing, Finished };

/// One of the fixed set of standing competitions.
struct Ladder {
    /// The rank of a team that has none.
    static constexpr int NotRanked = 2'000'000'000;

    LadderEnum Type{};
    std::string_view Name;
    int TeamSize = 0;

    /// The ladders that are listed, which leaves out the real-time one.
    static std::span<const Ladder> All();
    static Ladder RealTimeLadder();
    /// Throws for an id that names no ladder.
    static Ladder FromID(LadderIDType id);
    static std::optional<Ladder> TryFromID(LadderIDType id);
    static std::string LinkToLadder(std::string_view root, LadderIDType id);
    /// The ladder that a link names as `LinkToLadder` writes it, in any case.
    static std::optional<Ladder> TryFromLinkName(std::string_view name);

    LadderIDType ID() const { return LadderIDType(static_cast<int>(Type)); }
    bool IsTeams() const { return TeamSize > 1; }
    bool IsSeasonal() const { return Type == LadderEnum::Seasonal; }
};

struct LadderSeason {
    LadderSeasonIDType ID;
    LadderIDType LadderID;
    int SeasonNumber = 0;

    Ladder LadderInstance() const { return Ladder::FromID(LadderID); }
    std::string ToString() const;
};

/// A team, or a lone player, in one season.
struct LadderTeam {
    int BestRank = 0;
    int BestRating = 0;
    int CachedWeekOldRank = 0;
    int CurrentRank = Ladder::NotRanked;
    int CurrentRating = 0;
    int DesiredGamesAtOnce = 0;
    LadderTeamIDType ID;
    bool Inactive = false;
    LadderSeasonIDType LadderSeasonID;
    std::optional<double> TrueSkillMean;
    std::optional<double> TrueSkillStandardDeviation;

    std::string ToString() const;
    void Fields(auto& io) {
        io("BestRank", BestRank);
        io("BestRating", BestRating);
        io("CachedWeekOldRank", CachedWeekOldRank);
        io("CurrentRank", CurrentRank);
        io("CurrentRating", CurrentRating);
        io("DesiredGamesAtOnce", DesiredGamesAtOnce);
        io("ID", ID);
        io("Inactive", Inactive);
        io("LadderSeasonID", LadderSeasonID);
        io("TrueSkillMean", TrueSkillMean);
        io("TrueSkillStandardDeviation", TrueSkillStandardDeviation);
    }
};

struct LadderTeamPlayer {
    LadderTeamIDType LadderTeamID;
    PlayerIDType PlayerID;

    std::string ToString() const;
};

struct LadderGame {
    std::optional<DateTime> FinishedOn;
    GameIDType GameID;
    LadderGameIDType ID;
    LadderSeasonIDType LadderSeasonID;
    bool Retired = false;  ///< It no longer counts.

    std::string ToString() const;
    void Fields(auto& io) {
        io("FinishedOn", FinishedOn);
        io("GameID", GameID);
        io("ID", ID);
        io("LadderSeasonID", LadderSeasonID);
        io("Retired", Retired);
    }
};

struct LadderGameTeam {
    LadderGameIDType LadderGameID;
    LadderTeamIDType LadderTeamID;
    std::optional<bool> GotFirstPick;

    std::string ToString() const;
};

struct LadderGameInfo {
    LadderGame Game;
    std::vector<LadderTeam> Teams;
    std::optional<LadderTeam> WinningTeam;

    void Fields(auto& io) {
        io("Game", Game);
        io("Teams", Teams);
        io("WinningTeam", WinningTeam);
    }
};

/// A player's result on one ladder.
struct LadderStat {
    LadderIDType LadderID;
    int SeasonNumber = 0;
    bool ShowOnProfile = false;
    LadderTeam Team;
    std::vector<std::string> TeammateNames;

    /// The two lines that the profile shows.
    std::string DescriptorText(bool writeBests) const;

    void Fields(auto& io) {
        io("LadderID", LadderID);
        io("SeasonNumber", SeasonNumber);
        io("ShowOnProfile", ShowOnProfile);
        io("Team", Team);
        io("TeammateNames", TeammateNames);
    }
};

}  // namespace quorvel
