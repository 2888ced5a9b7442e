/*
 * Holds the data for the window that closes a game, in one record for multiplayer and a smaller
 * one for single-player. Each record's Fields passes its members, with their names, to whatever io
 * object the caller brings, so one list serves every such visitor. The multiplayer record also
 * sorts out its own PointsEarned, so those answers follow whatever that vector holds when they are
 * asked for.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/protocol/coins/coin_leaderboard.hpp"
#include "shared/protocol/levels/level_results.hpp"
#include "shared/protocol/progress/points_awarded.hpp"

namespace quorvel {

class BinaryIO;

/// What the window at the end of a multiplayer game shows.
struct EndGameWindowData {
    bool CanSpinWheel = false;
    int CoinsEarned = 0;
    std::optional<CoinLeaderboardData> LeaderboardOpt;
    int MyMapRating = 0;
    std::optional<int> NumQuickmatchVotes;
    std::optional<int> NumSpentQuickmatchVotes;
    std::vector<PointsAwarded> PointsEarned;
    std::optional<Dictionary<std::string, double>> QuickmatchRatingChangesOpt;  ///< By rating category.
    std::optional<int> QuickmatchWins;
    std::optional<int> QuickmatchWinsToNextTemplate;

    /// The award for beating other players, or null.
    const PointsAwarded* PointAwardFromGameWinOpt() const;
    // Returns a new vector, which stays valid when PointsEarned changes later and is empty when no
    // award is an achievement.
    std::vector<PointsAwarded> AchievementsEarned() const;

    void Fields(auto& io) {
        io("CanSpinWheel", CanSpinWheel);
        io("CoinsEarned", CoinsEarned);
        io("LeaderboardOpt", LeaderboardOpt);
        io("MyMapRating", MyMapRating);
        io("NumQuickmatchVotes", NumQuickmatchVotes);
        io("NumSpentQuickmatchVotes", NumSpentQuickmatchVotes);
        io("PointsEarned", PointsEarned);
        io("QuickmatchRatingChangesOpt", QuickmatchRatingChangesOpt);
        io("QuickmatchWins", QuickmatchWins);
        io("QuickmatchWinsToNextTemplate", QuickmatchWinsToNextTemplate);
    }
};

/// The same for a single-player game.
struct EndGameWindowDataSPE {
    bool IsLevel = false;
    std::optional<LevelResults> LevelResultsOpt;
    int MyMapRating = 0;

    void Fields(auto& io) {
        io("IsLevel", IsLevel);
        io("LevelResultsOpt", LevelResultsOpt);
        io("MyMapRating", MyMapRating);
    }
};

}  // namespace quorvel
