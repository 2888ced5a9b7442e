#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "shared/model/game/player_info2.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/protocol/games/end_game_records.hpp"
#include "shared/protocol/levels/level_results.hpp"
#include "shared/protocol/progress/toasts.hpp"

namespace quorvel {

class GameTemplate;
struct MapDetails;

enum class LevelsSort : std::int32_t { Newest = 1, MostLiked = 2, MostLikedPercentage = 3, MostDifficult = 4 };

/// One level in a list.
struct LevelInfo {
    GameTemplateInfo Template;
    std::optional<LevelResults> YourResultsOpt;
    std::optional<PlayerIDType> RecordHolder;
    std::optional<int> RecordHolderTurns;
    std::optional<PlayerInfo2> RecordHolderOpt;
    int NumAttempts = 0;
    int NumWins = 0;
    int NumLikes = 0;

    void Fields(auto& io) {
        io("NumAttempts", NumAttempts);
        io("NumLikes", NumLikes);
        io("NumWins", NumWins);
        io("RecordHolder", RecordHolder);
        io("RecordHolderOpt", RecordHolderOpt);
        io("RecordHolderTurns", RecordHolderTurns);
        io("Template", Template);
        io("YourResultsOpt", YourResultsOpt);
    }
};

/// One page of a list of levels.
struct LevelInfos {
    std::vector<LevelInfo> Levels;
    /// On all pages together.
    int TotalLevels = 0;

    void Fields(auto& io) {
        io("Levels", Levels);
        io("TotalLevels", TotalLevels);
    }
};

/// How one player has fared on a level.
struct PlayLog {
    std::optional<PlayerInfo2> PlayerInfo;
    std::optional<LevelResults> Results;

    void Fields(auto& io) {
        io("PlayerInfo", PlayerInfo);
        io("Results", Results);
    }
};

/// A game of a level that the server keeps for the level's creator to watch.
struct SavedGameInfo {
    int SavedGameID = 0;
    PlayerIDType PlayerID;
    std::optional<PlayerInfo2> Player;
    DateTime Date;
    bool IsWin = false;
    int NumTurns = 0;

    void Fields(auto& io) {
        io("Date", Date);
        io("IsWin", IsWin);
        io("NumTurns", NumTurns);
        io("Player", Player);
        io("PlayerID", PlayerID);
        io("SavedGameID", SavedGameID);
    }
};

/// What only its creator is told about a level.
struct LevelDetailsForCreator {
    static constexpr int kMaxBars = 500;

    std::vector<TemplateIDType> OtherVersions;
    std::vector<PlayLog> PlayLogs;
    std::vector<SavedGameInfo> Saves;
    /// From a number of turns to how many wins took that long.
    Dictionary<int, int> WinFrequency;

    // Both are 0 when nobody has won.
    int MaxWinFrequencyKey() const;
    int MaxWinFrequencyValue() const;
    /// The bars of the chart: the wins in 1 turn, in 2 and so on up to the slowest win, but at most `kMaxBars`.
    std::vector<int> WinFrequencyBars() const;

    void Fields(auto& io) {
        io("OtherVersions", OtherVersions);
        io("PlayLogs", PlayLogs);
        io("Saves", Saves);
        io("WinFrequency", WinFrequency);
    }
};

/// One level as its page shows it.
struct LevelDetails {
    std::shared_ptr<const GameTemplate> Level;
    std::optional<PlayerInfo2> CreatorInfoOpt;
    std::optional<LevelDetailsForCreator> CreatorOpt;
    bool HasLiked = false;
    int NumAttempts = 0;
    int NumWins = 0;
    int NumLikes = 0;
    std::optional<PlayerIDType> RecordHolder;
    std::optional<PlayerInfo2> RecordHolderInfo;
    std::optional<DateTime> RecordHolderDate;
    std::optional<int> RecordHolderNumTurns;

    template <class IO>
    void Fields(IO& io);
};

/// All that is needed to play some levels.
struct GetFullLevelsReturn {
    Dictionary<TemplateIDType, std::shared_ptr<const GameTemplate>> Levels;
    Dictionary<MapIDType, std::shared_ptr<const MapDetails>> Maps;

    template <class IO>
    void Fields(IO& io);
};

enum class RecordSPEReturnType : std::uint8_t { None = 1, NewTopScore = 2, FirstWin = 3 };

/// The server's answer to an attempt, win or loss.
struct RecordSPEReturn {
    std::optional<EndGameWindowDataSPE> EndGameData;
    /// The server wants the game itself, to keep for the level's creator.
    bool RequestSave = false;
    std::optional<quorvel::Toasts> Toasts;
    RecordSPEReturnType TopScore = RecordSPEReturnType::None;

    void Fields(auto& io) {
        io("EndGameData", EndGameData);
        io("RequestSave", RequestSave);
        io("Toasts", Toasts);
        io("TopScore", TopScore);
    }
};

}  // namespace quorvel
