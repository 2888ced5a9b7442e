#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shared/foundation/core/lifetime.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/players/manage_players_vm.hpp"

namespace quorvel {

class GameLinks;
class LobbyVM;

/// `RemindNewPlayer` mails the invitation again to an address that nobody has signed up with yet; it is offered only
/// where the server sends mail.
enum class LobbyNudgeMode : std::int32_t { CannotNudge = 0, NormalNudge = 1, RemindNewPlayer = 2 };

/// One row of the lobby's table of players, with its nudge and force-join buttons.
class LobbyPlayerVM {
public:
    static constexpr const char* OpenSeatText = "(Open Seat)";

    LobbyPlayerVM(const GamePlayer& player, LobbyVM& lobby);

    std::optional<std::string> SlotText;
    std::string PlayerName;
    int Level = 0;
    std::optional<GameColor> Color;
    std::string StateText;
    bool CanForceJoin = false;
    std::optional<std::string> NudgeButtonLabel;
    bool IsBlacklisted = false;
    std::optional<ClanPlayerInfo> ClanOpt;
    bool IsAI = false;
    std::optional<std::string> VacationLabelOpt;
    GamePlayerState State = GamePlayerState::Invited;
    PlayerIDType PlayerID;

    static std::string GetStateText(const GamePlayer& player);
    /// What the row's nudge button does, asked before it is done: a server that sends mail mails a nudge's reminder
    /// as well.
    static std::string NudgePrompt(LobbyNudgeMode mode, bool serverSendsMail);
    void NudgeClicked();
    void ForceJoinClicked();

private:
    LobbyNudgeMode _nudgeMode = LobbyNudgeMode::CannotNudge;
    LobbyVM* _lobby;
};

/// Changing the invited players of a waiting game: the game's seats go into the player arrangement, and the new list
/// may drop nobody who accepted and add nobody who declined.
class LobbyManagePlayersVM {
public:
    LobbyManagePlayersVM(StackRef stack, std::shared_ptr<GameLinks> links, ManagePlayersVM& managePlayers,
                         Action closeAndRefresh, Action cont);

    void GetDefaultBubbles(std::function<void(ManagePlayersVM::Bubbles)> cont) const;
    /// `cont` runs once the server has the new list.
    void Submit(Action cont);

    ManagePlayersVM* ManagePlayers;
    std::shared_ptr<GameLinks> Links;
    StackRef Stack;

private:
    void Send(const std::vector<PlayerInvite>& invites, Action cont);

    Action _closeAndRefresh;
    Lifetime _lifetime;
};

}  // namespace quorvel
