#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/event.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/protocol/messaging/reply.hpp"
#include "shared/viewmodels/facades/changeable_property.hpp"
#include "shared/viewmodels/live/live_companions.hpp"

namespace quorvel {

class LiveVM;
class NudgeBootVM;
class PlayersSummaryVM;
class PrivateChatDialogVM;
class ServerException;
struct GameMessage;
struct GamePlayer;
struct GameStanding;

/// The status and the income of a row: either may be absent.
struct PlayersSummaryInfoLabel {
    std::optional<std::string> Status;
    std::optional<std::string> Income;

    bool operator==(const PlayersSummaryInfoLabel&) const = default;
};

/// One row of the players panel. It keeps no `GamePlayer`: every refresh replaces the game record, so it looks the
/// player up each time.
class PlayersSummaryPlayerVM {
public:
    PlayersSummaryPlayerVM(const GamePlayer& player, LiveVM& root, PlayersSummaryVM& panel);
    ~PlayersSummaryPlayerVM();

    LiveVM& Root;
    const PlayerIDType PlayerID;
    /// True while the private chat with this player is open. Unset means that it is not.
    std::function<bool()> PrivateChatIsUp;
    /// Made on first need.
    std::unique_ptr<PrivateChatDialogVM> PrivateChatDialog;

    ChangeableProperty<GameColor> ColorFill;
    ChangeableProperty<std::string> PlayerName;
    /// 0 until the player's level is known.
    ChangeableProperty<int> PlayerLevel;
    ChangeableProperty<PlayersSummaryInfoLabel> InfoLabel;
    ChangeableProperty<bool> BlacklistIcon;
    ChangeableProperty<std::optional<std::string>> Vacation;
    ChangeableProperty<std::optional<std::string>> DiplomacyIcon;
    /// The caption of the button that accepts or un-accepts the player's surrender, or none for no button.
    ChangeableProperty<std::optional<std::string>> SurrenderButton;
    /// Unread private messages from this player.
    ChangeableProperty<int> FlashingPMNotification;

    const GamePlayer& GetPlayer() const;

    void Init();
    void Refresh();
    void RefreshColor();
    void RefreshName();
    void RefreshDiplomacyIcon();
    void UpdateInfoLabel();
    PlayersSummaryInfoLabel InfoLabelContents(const GamePlayer& player) const;
    bool IsPendingTurn(const GamePlayer& player) const;
    bool IsSpying(const GamePlayer& player) const;

    /// The conversation with this player, made on first need.
    PrivateChatDialogVM& EnsurePrivateChat();
    /// A private message to or from this player.
    void GotNewMessage(const GameMessage& message);
    void PrivateMessageClicked();

    /// Asks, then accepts the player's surrender or takes the acceptance back.
    void SurrenderClick();
    void DoSurrender(int choice);
    /// Shows, through `show`, the errors that are to be expected, and throws the others.
    static void HandleAcceptSurrenderError(const ServerException& error,
                                           const std::function<void(const std::string&)>& show);

    LifetimeToken Token() const { return _lifetime.Token(); }

private:
    bool AcceptedBySignedInPlayer() const;
    void EndAcceptSurrender(const Reply<>& reply);

    PlayersSummaryVM& _panel;
    Lifetime _lifetime;
};

/// One team of the panel: every player of the game shares team -1 when it has no teams.
class PlayersSummaryTeamVM {
public:
    /// Puts the players in the panel's order.
    PlayersSummaryTeamVM(TeamIDType teamID, std::vector<const GamePlayer*> players, LiveVM& root,
                         PlayersSummaryVM& panel);

    const TeamIDType TeamID;
    LiveVM& Root;
    std::vector<std::unique_ptr<PlayersSummaryPlayerVM>> Players;

    void Refresh();
};

/// The players panel of an open game: every player who was not removed in the lobby, by team, and the text that
/// says how long the game has waited for those marked with "*". The game drives it through `ILivePlayers` from the
/// moment it opens, whether or not the panel shows.
class PlayersSummaryVM final : public ILivePlayers {
public:
    using CreatePrivateChat = std::function<std::unique_ptr<PrivateChatDialogVM>(PlayersSummaryPlayerVM&)>;
    using OpenPrivateChatWindow = std::function<void(PlayersSummaryPlayerVM&)>;

    /// Builds the teams and rows at once: they are made once for the game.
    PlayersSummaryVM(LiveVM& root, CreatePrivateChat createPrivateChat = {},
                     OpenPrivateChatWindow openPrivateChatWindow = {});
    ~PlayersSummaryVM() override;

    /// That of the open game, or null.
    static PlayersSummaryVM* Of(const LiveVM& root);

    LiveVM& Root;
    bool Initialized = false;
    std::vector<std::unique_ptr<PlayersSummaryTeamVM>> Teams;
    ChangeableProperty<std::string> WaitText;
    /// While a finished game opens at its start, the panel shows nothing, so as not to give away how it ended.
    ChangeableProperty<bool> Hidden;
    /// The open game's nudges and boots, made when its first load ends.
    NudgeBootVM* NudgeBoot() const { return _nudgeBoot.get(); }

    /// Raised when the rows have been initialised or refreshed.
    Event<> Changed;

    // ILivePlayers.
    void Init() override;
    void Refresh() override;
    void RefreshColor(PlayerIDType playerID) override;
    std::optional<Dictionary<PlayerIDType, std::int64_t>> PrivateMessageChatViews() const override;

    void RefreshWaitText();
    /// Throws when the player has no row.
    PlayersSummaryPlayerVM& FindPlayer(PlayerIDType playerID) const;

    /// The players of the game in the panel's order, grouped by team.
    static std::vector<std::pair<TeamIDType, std::vector<const GamePlayer*>>> GroupAndSort(
        const std::vector<const GamePlayer*>& players);
    /// Empty unless a multi-player game waits for some of its players.
    static std::string WaitTextOf(const LiveVM& root);

    std::unique_ptr<PrivateChatDialogVM> MakePrivateChat(PlayersSummaryPlayerVM& row) const;
    void OpenPrivateChat(PlayersSummaryPlayerVM& row) const;

private:
    void PreInit();

    CreatePrivateChat _createPrivateChat;
    OpenPrivateChatWindow _openPrivateChatWindow;
    std::unique_ptr<NudgeBootVM> _nudgeBoot;
};

}  // namespace quorvel
