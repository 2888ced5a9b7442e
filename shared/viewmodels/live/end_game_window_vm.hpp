#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/games/end_game_records.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"

namespace quorvel {

class GameZk;
class GamePlayer;
class ITurnSource;
class LiveVM;

/// What the window at the end of a game says: how it ended for the viewer, in how many turns, what the viewer did
/// over the game, what the server awarded, and for a game on this device how the level went and where to go next.
///
/// A new one is made for each showing of the window. The callbacks that fill it end with the game.
class EndGameWindowVM : public std::enable_shared_from_this<EndGameWindowVM> {
public:
    /// From the viewer's history: taken before each order is applied.
    struct HistoryStats {
        int HighestIncome = 0;
        int ArmiesProduced = 0;
        int ArmiesLost = 0;
        int ArmiesKilled = 0;

        /// Replays the turns, which must all be in the source, from the standing at the start of the game.
        static HistoryStats Compute(const GameZk& game, ITurnSource& turns, PlayerIDType us, int minimumArmyBonus);
        /// Loads the whole history into the window's `StatsOpt`. `contOpt` runs also when that fails, with the
        /// figures at 0.
        static void Init(EndGameWindowVM& vm, Action contOpt);
    };

    /// How a game on this device ended.
    struct SPEEndGameData {
        std::optional<TemplateIDType> TemplateID;
        LocalGamePtr Game;
        RecordSPEReturnType TopScore = RecordSPEReturnType::None;
        std::optional<EndGameWindowDataSPE> EndGameWindowDataSPEOpt;
        std::optional<std::string> WinSaveTextOpt;
        bool IsTutorial = false;
        bool GotGoldStar = false;
        bool HasNextButton = false;
        bool HasTryAgainButton = false;
        bool HasShareButton = false;

        /// A community level that the player may still like.
        bool HasLikeButton() const;
    };

    /// The server's figures of a multiplayer game.
    std::optional<EndGameWindowData> DataOpt;
    /// Null only in a window that is shown without its game.
    LiveVM* Root = nullptr;
    StackRef Stack;
    std::string HeaderText;
    std::string SubText;
    /// Never below 0.
    int NumTurns = 0;
    std::optional<SPEEndGameData> SPEOpt;
    std::optional<HistoryStats> StatsOpt;
    /// Opens another multiplayer game, such as a rematch.
    std::function<void(GameIDType)> redirectMultiPlayerToGame;

    void InitVM(std::function<void(GameIDType)> redirectToMultiPlayerGame);
    /// The part shared by all games: the texts and the turns.
    void Init(LiveVM& root);
    /// Asks the server for its figures first.
    void InitMP(LiveVM& root, Action cont);
    /// Asks only when the game has not asked before.
    void InitMPFromCache(LiveVM& root, Action cont);
    /// Nothing runs once the game has been closed.
    void InitSPE(LiveVM& root, SaveToProfileResult saveResult, RecordSPEReturnType topScore,
                 std::optional<EndGameWindowDataSPE> endGameDataOpt, Action cont);

    /// Shows the window once the game is over for the player: records a game of this device first.
    static void Launch(LiveVM& root, std::function<void(std::shared_ptr<EndGameWindowVM>)> show);
    /// Shows the window again, for the summary of a game that is over.
    static void LaunchSummary(LiveVM& root, std::function<void(std::shared_ptr<EndGameWindowVM>)> show);

    // Playing on.

    void RematchClicked() { CreateRematch(false); }
    void CreateRematch(bool userOkayedCreatingCoinGame);
    /// 0 for a name that carries none.
    static int RematchNumber(std::string_view gameName);
    static std::string RemoveRematchAndEllipses(std::string_view gameName);
    /// The name of the next rematch of a game of this name.
    static std::string RematchName(std::string_view gameName);
    void TryAgainClicked();
    void NextLevelClicked();

    // The texts.

    /// "Victory!", "Defeat" or "Ended by vote".
    static std::string HeaderTextFor(const GamePlayer& us);
    static int NumTurnsOf(const GameZk& game);
    /// "Congratulations! You won in 12 turns because your opponent surrendered."
    static std::string WonText(const GameZk& game, PlayerIDType us);
    /// How the game ended for a viewer who did not win; the empty text where there is nothing to say.
    static std::string LossText(const GamePlayer& us, bool singlePlayer);
    /// What a level adds to the text of a win.
    static std::string LevelWonText(bool gotGoldStar, RecordSPEReturnType topScore);
    static std::optional<std::string> WinSaveText(SaveToProfileResult saveResult, bool signedIn);

private:
    void CreateRematchWith(bool restoreOpenSeats, int newRematchNumber);
};

}  // namespace quorvel
