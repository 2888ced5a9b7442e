#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "shared/model/map/thumbnail.hpp"
#include "shared/protocol/games/game_info.hpp"
#include "shared/protocol/games/list_filters.hpp"
#include "shared/protocol/players/sign_in_records.hpp"

namespace quorvel {

struct Player;
struct SavedSPEGame;

enum class MyGamesGameVMMode { MultiPlayerGame, OpenGame, SPESavedGame, RecentGame };

/// One team of a line's row of player boxes.
struct MyGamesGameVMTeam {
    int NumOpenSeats = 0;
    TeamIDType TeamID = NoTeam;
    std::vector<GameInfoPlayer> Players;

    explicit MyGamesGameVMTeam(TeamIDType teamID) : TeamID(teamID) {}
    MyGamesGameVMTeam& AddPlayers(const std::vector<GameInfoPlayer>& players);
};

/// One small box of a player or an open seat, with the mark that it carries.
struct MyGamesGameVMBox {
    int X = 0;
    /// The game waits for this player.
    bool DrawDot = false;
    /// A computer player.
    bool DrawA = false;
    /// An open seat.
    bool DrawO = false;
    /// Out of the game.
    bool DrawX = false;
    bool IsBlacklisted = false;
    std::string ToolTip;
    int BackgroundColor = 0;
    int DotColor = 0;
    bool HasTeamSpaceAfter = false;
    PlayerIDType PlayerID;
};

/// One line of the lists of games: its name, info line, turn notice, thumbnail and the boxes of its players. All its
/// texts are plain, for they hold players' names.
class MyGamesGameVM {
public:
    static constexpr int BoxWidth = 16;
    static constexpr int SpaceBetweenBoxes = 4;
    static constexpr int SpaceBetweenTeams = 8;
    static constexpr int BoxStrokeColor = 0x7A7A7A;

    GameInfo Game;
    std::optional<GameInfoPlayer> UsOpt;
    MyGamesGameVMMode Mode = MyGamesGameVMMode::MultiPlayerGame;
    std::string GameName;
    std::vector<MyGamesGameVMBox> Boxes;
    int TotalBoxesWidth = 0;
    InitParameters Config;
    const SavedSPEGame* SavedSpeGame = nullptr;

    /// The saved game, when there is one, must outlive the line.
    MyGamesGameVM& Init(const InitParameters& config, MyGamesGameVMMode mode, const GameInfo& info,
                        const Player* playerOpt, const SavedSPEGame* speGameOpt);

    std::optional<std::string> TextInPlaceOfBoxes() const;
    bool HasViewedTurn() const;
    const Thumbnail& ImageThumbnail();
    bool IsCoins() const;
    std::optional<std::string> GetTurnNotificationText(bool myGamesPage) const;
    std::string GetInfoLine() const;

    std::string InfoSuffix() const;
    std::string GetHoldingUpText(const GameInfo& game, const GameInfoPlayer* us) const;
    static bool DrawDot(const GameInfo& game, const GameInfoPlayer& player);
    static std::string ToolTip(const GameInfo& game, const GameInfoPlayer& player, bool drawDot, bool isBlacklisted);

private:
    void DoPlayerBoxes();
    MyGamesGameVMBox AddPlayerBox(const GameInfo& game, const GameInfoPlayer& player, int x) const;
    static MyGamesGameVMBox AddOpenSeatBox(int x);
    std::string GetInfoLineInternal() const;
    std::string PlayingText(const std::string& prefix) const;
    Thumbnail GetImageThumbnail() const;

    std::optional<Thumbnail> _imgThumbnail;
};

/// The filters of the list of the player's games.
namespace MyGamesVM {
inline constexpr std::array Filters = {MyGamesFilterType::Default, MyGamesFilterType::YourTurn,
                                       MyGamesFilterType::YourTurnOrPendingChat,
                                       MyGamesFilterType::ActiveNotEliminated};
}  // namespace MyGamesVM

}  // namespace quorvel
