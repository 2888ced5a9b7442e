#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/live_enums.hpp"

namespace quorvel {

class GameLinks;
class ILiveChat;
class RefreshButtonVM;
struct AcceptOpenSeatReturn;
struct GameDetailsAndChat;
template <class Result>
struct Reply;

enum class ButtonStateVM { Visible, Disabled, Hidden };

/// One team of the lobby's table. Those without a team share the team `NoTeam`.
struct LobbyVMTeam {
    TeamIDType TeamID = NoTeam;
    std::vector<GameOpenSeat> OpenSeats;
    std::vector<GamePlayer> Players;

    static LobbyVMTeam CreateFromPlayer(const GamePlayer& player);
    static LobbyVMTeam CreateFromOpenSeat(const GameOpenSeat& seat);
};

/// The lobby of a multi-player game that waits for its players: the table of teams, the texts and buttons, and the
/// requests behind them. Once the game has begun it hands over to the live game's screen.
class LobbyVM {
public:
    static constexpr const char* TeamSelectorIntroText = "Please pick the team you wish to join";
    static constexpr const char* TeamSelectorErrorText = "You must select the team you wish to join.";
    static constexpr const char* ColorSelectorIntroText = "Please pick your color for this game";

    /// What the lobby shows above the table, once.
    struct Header {
        std::string GameName;
        std::optional<std::string> HostText;
        ButtonStateVM DeleteGame = ButtonStateVM::Hidden;
        ButtonStateVM AddRemovePlayers = ButtonStateVM::Hidden;
        std::optional<std::string> PersonalMessage;
        std::optional<std::string> TestingMapWarning;
        std::string PaceText;
        ButtonStateVM StartGame = ButtonStateVM::Hidden;
    };
    /// What each refresh shows while the game waits.
    struct Table {
        std::vector<LobbyVMTeam> Teams;
        std::string IntroText;
        std::string PersonalStateText;
        bool DeclineEnabled = false;
        bool JoinEnabled = false;
        std::optional<std::string> OpenSeatsExpiredMessage;
        RefreshSource Source = RefreshSource::AutomaticTimer;
    };

    using InitLobbyCB = std::function<void(const Header&)>;
    using RefreshCB = std::function<void(const Table&)>;
    /// Null while the lobby has no chat.
    using GetChat = std::function<ILiveChat*()>;
    using PromptForColorDlg =
        std::function<void(std::vector<GameColor>, const std::string& header, std::function<void(GameColor)>)>;
    using PromptForTeam = std::function<void(std::vector<TeamIDType>, std::function<void(TeamIDType)>)>;

    struct Callbacks {
        InitLobbyCB InitLobby;
        RefreshCB Refresh;
        GetChat Chat;
        /// Closes the lobby and goes back to the player's games.
        Action GoBackToMyGames;
        /// Replaces the lobby by the live game's screen.
        Action TransitionToLive;
        PromptForColorDlg PromptForColor;
        PromptForTeam PromptForTeamOpt;
        std::function<void(GameIDType)> RedirectToMultiplayerGame;
        std::function<void(const std::string& message, int coinsMissing)> LaunchLackOfCoinsMessage;
        /// The player has taken a seat, and may now hear what the game refused to tell an onlooker.
        Action JoinedOpt;
    };

    LobbyVM();
    ~LobbyVM();
    LobbyVM(const LobbyVM&) = delete;
    LobbyVM& operator=(const LobbyVM&) = delete;

    std::shared_ptr<GameLinks> Links;
    StackRef Stack;
    std::unique_ptr<RefreshButtonVM> RefreshButton;

    void Init(StackRef stack, std::shared_ptr<GameLinks> links, Callbacks callbacks, bool autoJoin);
    void Refresh(RefreshSource source, bool getChat, bool getNonChat);
    bool CanJoin() const;
    static std::string PersonalState(const GamePlayer* player);

    void UserClickedJoinBtn();
    void UserClickedDeclineBtn();
    void UserClickedDeleteGame();
    void UserClickedStartGame();
    /// Drops every reply still to come. The screen calls it as the lobby closes.
    void Dispose();
    /// Goes back to the player's games.
    void CloseLobbyCB() { _callbacks.GoBackToMyGames(); }
    /// For replies and prompts of the lobby's rows, which must not outlive it.
    template <class Callback>
    auto Bind(Callback callback) const {
        return _lifetime.Bind(std::move(callback));
    }

    // The steps of joining.
    void JoinInternal();
    void PromptForInitialColor(bool acceptingOpenSeat, TeamIDType teamID);
    void PromptForColor(const std::string& message, std::optional<GameColor> excludeOpt,
                        std::function<void(GameColor)> cont);
    void OpenTeamSelector(bool mustPick, std::optional<GameColor> preferred, std::vector<TeamIDType> teamIDsAvailable);
    /// Without a colour, the server gives one that stands apart from those on the map.
    void AcceptOpenSeat(std::optional<GameColor> color, TeamIDType teamID);

private:
    /// One join attempt, which a taken colour repeats with another.
    struct EndJoinToken {
        std::optional<GameColor> ColorJoinedAsOpt;
        std::function<void(std::shared_ptr<EndJoinToken>, std::optional<GameColor>)> DoJoin;
    };

    bool IsHost() const;
    bool EndRefreshOrInit(RefreshSource source);
    void EndRefresh(RefreshSource source, Reply<std::optional<GameDetailsAndChat>> reply);
    void Decline();
    void StartGame();
    void SendAcceptGame(std::optional<GameColor> color);
    void EndJoinOpenSeat(std::shared_ptr<EndJoinToken> token, Reply<std::optional<AcceptOpenSeatReturn>> reply);
    void EndJoin(std::shared_ptr<EndJoinToken> token, const std::optional<ServerException>& error, bool vacationEnded);
    void RefreshAfterAction();
    bool ColorTaken(const std::optional<GameColor>& color) const;
    /// Free, and far enough from every other player's colour not to look like it on the map.
    bool StandsApart(const std::optional<GameColor>& color) const;

    Callbacks _callbacks;
    bool _checkedCoins = false;
    Lifetime _lifetime;
};

}  // namespace quorvel
