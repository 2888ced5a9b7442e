#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class EndGameWindowVM;
struct CoinLeaderboardData;
struct EndGameWindowData;

/// Which parts of the window at the end of a game show, and with what words. Worked out from the window's
/// view-model and its game, so that the window itself only lays them out.
struct EndGameChoices {
    enum class Picture { None, GoldStar, CheckMark, Defeat };

    struct AchievementLine {
        std::string Name;
        std::string Text;
        std::string Tooltip;
    };

    struct LeaderboardRow {
        std::string Name;
        std::string Won;
    };

    Picture Outcome = Picture::None;
    std::optional<std::string> WinSaveText;
    bool History = false;
    bool AllGraphs = true;
    bool ExportToYouTube = false;
    std::string ExportUrl;
    bool Rematch = false;
    bool FinishVersusAI = false;
    bool NextLevel = false;
    /// A level of the path past the first few, after which a player without a full account is asked to sign up
    /// before the next one.
    bool InvitesBeforeNextLevel = false;
    bool TryAgain = false;
    bool Like = false;
    std::optional<int> TournamentID;
    bool ClanWars = false;
    std::optional<std::string> LadderUrl;
    std::optional<std::string> PointsText;
    std::string AchievementsHeader;
    std::vector<AchievementLine> Achievements;
    std::optional<std::string> CoinsText;
    std::optional<std::string> CoinsLeaderboardText;
    std::vector<LeaderboardRow> Leaderboard;
    std::optional<std::string> QuickmatchText;
    /// What the rating button says; absent where it does not show.
    std::optional<std::string> RateMapText;
    bool ShowGraph = false;

    static EndGameChoices From(const EndGameWindowVM& vm);
    /// Whether the player can play on against the AI from where the game ended.
    static bool CanFinishVersusAI(const EndGameWindowVM& vm);
    static bool LevelQualifiesForInvitations(const EndGameWindowVM& vm);
};

/// The words of the window's parts, from the server's figures.
namespace EndGameTexts {

/// "You unlocked 2 achievements in this game:"
std::string AchievementsHeader(int count);
std::vector<EndGameChoices::AchievementLine> Achievements(const EndGameWindowData& data);
/// The season so far, and the rows of the ranks beside the player's. Nothing when the player is not on it.
void Leaderboard(const CoinLeaderboardData& board, PlayerIDType me, EndGameChoices& into);
/// Rating changes first, then what the player may unlock next. Absent when there is nothing to say.
std::optional<std::string> Quickmatch(const EndGameWindowData& data);
/// "Rate this map", or the stars given already.
std::string RateMap(int rating);

}  // namespace EndGameTexts
}  // namespace quorvel
