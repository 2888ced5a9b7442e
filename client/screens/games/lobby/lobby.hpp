#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "client/live/game_root.hpp"
#include "shared/viewmodels/lobby/lobby_vm.hpp"

namespace quorvel {

class Chat;
class LobbyManagePlayersVM;
class LobbyPlayerVM;
class MiniProfile;
class PromptForColor;
class PromptForTeam;
class SettingsPanel;

/// One player of the lobby's table, or an open seat: the inspect button, colour, slot, clan, name and marks, level,
/// and the nudge and force-join buttons.
class PlayerRow final : public engine::View {
public:
    /// A player's row.
    PlayerRow(class Lobby& lobby, const GamePlayer& player);
    /// An open seat's row.
    explicit PlayerRow(class Lobby& lobby);
    ~PlayerRow() override;

    engine::ObjectRef PlayerNameRow;
    engine::LabelRef LevelLabel;
    engine::ButtonRef NudgeButton, ForceJoinButton, InspectButton;

    LobbyPlayerVM* VM() const { return _vm.get(); }
    void ShowMiniProfile();

private:
    void Build() override;
    void InitPlayer();
    void InitOpenSeat();

    class Lobby& _lobby;
    std::unique_ptr<LobbyPlayerVM> _vm;
    bool _isMember = false;
};

/// The screen of a multi-player game that waits for its players: its name, notes and icons, the teams with their
/// players and open seats, the host's buttons, the game's chat and its settings. The view-model decides; the screen
/// shows and forwards. When the game begins, its screen takes this one's place and the chat with it.
class Lobby final : public LobbyScreen {
public:
    Lobby(StackRef stack, std::shared_ptr<GameRoot> root, std::optional<std::vector<GameMessage>> initialChat);
    ~Lobby() override;

    LobbyVM VM;

    engine::TabStripRef Tabs;
    engine::LabelRef GameNameLabel, BootTimeLabel, IntroLabel, StatusLabel, MapTestingLabel, OpenSeatsExpiredLabel,
        PersonalMessage, ChatHighlightNumberLabel;
    engine::ObjectRef ModWarningLabelContainer, MapTestingContainer, CodeInstructionsContainer,
        OpenSeatsExpiredContainer, PersonalMessageContainer, PlayersTable, RemovedByHostTable, DeclinedTable, HostTable,
        IconsContainer, ChatHighlightNumberContainer, ChatContainer, SettingsTabContents, NextGameBtnContainer;
    engine::LabelRef PendingPlayerExplanation;
    engine::InputFieldRef CodeBox;
    engine::ButtonRef JoinBtn, DeclineBtn, DeleteGameBtn, AddRemovePlayersBtn, StartGameBtn, NextGameBtn;
    engine::Handle<Chat> ChatPanel;

    static constexpr int kLobbyTab = 0, kChatTab = 1, kSettingsTab = 2;

    // LobbyScreen.
    void RefreshLobby(RefreshSource source, bool chat, bool nonChat) override;
    RefreshButtonVM& RefreshPace() override;

    void InitCB(const LobbyVM::Header& header);
    void RefreshCB(const LobbyVM::Table& table);
    void InitPlayersTable(const std::vector<LobbyVMTeam>& teams);
    void JoinClicked();
    void AddRemovePlayersClicked();
    void CheckPopulateSettings();
    void RefreshChatNumber();
    void Close() override;
    void RedirectToMultiPlayerGame(GameIDType gameID);
    void ShowColorPrompt(std::vector<GameColor> colors, const std::string& header, std::function<void(GameColor)> cont);
    void ShowTeamPrompt(std::vector<TeamIDType> teams, std::function<void(TeamIDType)> cont);

    GameLinks& Links() const { return *_links; }
    /// The one mini profile that the rows have open.
    engine::Handle<MiniProfile>& ShowingMiniProfile() { return _showingMiniProfile; }

private:
    void Build() override;
    engine::Node LobbyPage();
    engine::Node Notes();
    engine::Node Tables();
    engine::Node HostControls();
    void BuildChat();
    void ListenToTabs();
    void OnDestroy() override;

    std::weak_ptr<GameRoot> _root;
    std::shared_ptr<GameLinks> _links;
    std::optional<std::vector<GameMessage>> _initialChat;
    engine::Handle<PromptForColor> _promptForColorDialog;
    engine::Handle<PromptForTeam> _promptForTeamDialog;
    engine::Handle<SettingsPanel> _settingsPanelOpt;
    engine::Handle<MiniProfile> _showingMiniProfile;
    std::shared_ptr<LobbyManagePlayersVM> _addRemoveOpt;
    bool _closed = false;
};

}  // namespace quorvel
