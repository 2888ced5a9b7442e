#include "shared/viewmodels/lobby/lobby_players.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/messages/lobby_message_types.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/protocol/players/invited_address.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/lobby/lobby_vm.hpp"
#include "shared/viewmodels/profiles/mini_profile_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using AlertVM::DoPopup;

constexpr int kNudgeMessage = 2;
constexpr int kNoColor = 255;

const char* ChangePlayersRefusal(ErrorTypes type) {
    switch (type) {
        case ErrorTypes::InvalidGameState: return "Could not change players because the game has already begun.";
        case ErrorTypes::TooFewPlayers:
            return "The game settings require more players than that.  Please invite more players.";
        case ErrorTypes::PlayerAlreadyInvited:
            return "You've invited the same player more than once.  This normally means that you typed in the e-mail "
                   "address of a player who you also invited by another method.  To fix this, remove the duplicate "
                   "and try again.";
        case ErrorTypes::CannotRemovePlayerThatAlreadyAccepted:
            return "You cannot remove a player that has already accepted the game.";
        case ErrorTypes::TooManyPlayers:
            return "The game settings do not support that many players.  Please remove players and try again.";
        case ErrorTypes::InvalidTeams: return "The team setup is invalid for the game settings.";
        case ErrorTypes::TooManyWastelands:
            return "Sorry, this game has too many wastelands to support this many players.";
        case ErrorTypes::CannotUseOpenSeatsOnTestingMap: return "Open seats cannot be used when testing maps.";
        case ErrorTypes::GameWithAIsHasTooFewHumans:
            return "If you wish to play by yourself, please use the Single-Player tab.  On the Multi-Player tab, you "
                   "must have more human players.";
        case ErrorTypes::CannotAddDeclinedPlayerBack:
            return "You cannot add a player to the game that has already declined it.  Please remove any declined "
                   "players from the game and try again.";
        case ErrorTypes::CannotModifyPlayersOnGameCreatedByAPI:
            return "You cannot modify games created by the CreateGame API.  Instead, delete and re-create the game "
                   "with the correct players.";
        case ErrorTypes::DisposableEmailNotAllowed: return Constants::DisposableEmailErrorMessage.data();
        case ErrorTypes::CoinTemplateKeyNotFound:
            return "The template for this coin game is no longer available.  If you need to add or remove players, "
                   "please delete it and re-create using the new template.";
        case ErrorTypes::GameDoesNotMatchRequiredPlayerCount:
            return "You cannot change the number of players invited to a coin game.";
        case ErrorTypes::CannotSpecifyTeamsInCoinGame: return "You cannot specify teams in a coin game.";
        case ErrorTypes::CannotHaveOnlyOneTeam: return "You cannot have all players on a single team.";
        default: return nullptr;
    }
}

/// For the popups, which are rich text.
std::string ProfileName(const GamePlayer& player) {
    return RichTextUtility::Literal(player.Player ? player.Player->DisplayName : player.DisplayName(nullptr, true));
}

}  // namespace

LobbyPlayerVM::LobbyPlayerVM(const GamePlayer& player, LobbyVM& lobby) : _lobby(&lobby) {
    const GameLinks& links = *lobby.Links;
    const GameZk& game = links.GameDetails();
    const GameSettings& settings = *links.Settings;
    if (player.Slot) {
        SlotText = ZkUtility::SlotText(*player.Slot);
    }
    const bool waitsForAnAccount = InvitedAddress::IsSeat(player.ID());
    PlayerName = player.DisplayName(nullptr, true);
    if (waitsForAnAccount && PlayerName.empty()) {
        PlayerName = InvitedAddress::Name;
    }
    Color = player.Color;
    StateText = GetStateText(player);
    IsAI = player.IsAI();
    State = player.State;
    PlayerID = player.ID();
    if (player.Player) {
        Level = player.Player->Level;
        ClanOpt = player.Player->ClanOpt;
        if (player.Player->OnVacation()) {
            VacationLabelOpt = MiniProfileVM::VacationString(player.Player->OnVacationUntil);
        }
    }
    IsBlacklisted = ConfigurationVM::Settings().IsPlayerBlacklisted(PlayerID);

    const auto me = SignIn::PlayerIDOrNull();
    const bool involved = me && *me != PlayerID && (links.Us() || settings.IsHost(*me));
    CanForceJoin = !IsAI && State == GamePlayerState::Invited && involved &&
                   settings.IsTournamentLadderQuickmatchOrClanWar() &&
                   game.ServerTime - settings.Created >= settings.ForceJoinTime();
    // A seat that waits for somebody to sign up with the address that was invited has no account to nudge; where the
    // server sends mail, the invitation is mailed to the address again instead.
    if (!IsAI && involved && (!waitsForAnAccount || Deployment().ServerSendsMail) &&
        player.CanNudge(game, player.Player ? player.Player->LastNudge : DateTime::MinValue)) {
        _nudgeMode = waitsForAnAccount ? LobbyNudgeMode::RemindNewPlayer : LobbyNudgeMode::NormalNudge;
        NudgeButtonLabel = waitsForAnAccount ? "Re-send invite e-mail" : "Nudge";
    }
}

std::string LobbyPlayerVM::GetStateText(const GamePlayer& player) {
    if (player.IsAI()) {
        return "";
    }
    switch (player.State) {
        case GamePlayerState::Invited: return "Waiting for join or decline...";
        case GamePlayerState::Declined: return "Declined";
        case GamePlayerState::RemovedByHost: return "Removed by host";
        default: return "";
    }
}

std::string LobbyPlayerVM::NudgePrompt(LobbyNudgeMode mode, bool serverSendsMail) {
    if (mode == LobbyNudgeMode::RemindNewPlayer) {
        return "You can re-send the invite e-mail to this player.  This is useful if they missed it or lost it.  Would "
               "you like this player to receive the invite e-mail again?";
    }
    if (serverSendsMail) {
        return "Nudging simply sends this player a reminder email.  Do you want to nudge this player?";
    }
    return "Nudging leaves this player a reminder of this game in their notifications, and shows it at once on the "
           "devices they are signed in on.  Do you want to nudge this player?";
}

void LobbyPlayerVM::NudgeClicked() {
    if (_nudgeMode == LobbyNudgeMode::CannotNudge) {
        return;
    }
    LobbyVM* lobby = _lobby;
    const PlayerIDType player = PlayerID;
    const GameIDType game = lobby->Links->GameID;
    const StackRef stack = lobby->Stack;
    const bool reminds = _nudgeMode == LobbyNudgeMode::RemindNewPlayer;
    AlertVM::DoPrompt(
        stack, NudgePrompt(_nudgeMode, Deployment().ServerSendsMail), {reminds ? "Yes" : "Yes, nudge them", "Cancel"},
        lobby->Bind([lobby, player, game, stack, reminds](int button) {
            if (button != 0) {
                return;
            }
            const auto nudged = lobby->Bind([lobby, stack](Reply<> reply) {
                if (reply.Is(ErrorTypes::CannotNudge)) {
                    DoPopup(stack, "Could not process because the player was recently nudged. Please try again later.");
                } else {
                    reply.ThrowIfError();
                }
                lobby->Refresh(RefreshSource::VMEvent, true, true);
            });
            Message::NudgeAsync(SignIn::AuthOpt(), player, game, kNudgeMessage,
                                WaitDialogVM::During(stack, reminds ? "Sending..." : "Nudging...", "Nudge", nudged));
        }));
}

void LobbyPlayerVM::ForceJoinClicked() {
    LobbyVM* lobby = _lobby;
    const PlayerIDType player = PlayerID;
    const GameIDType game = lobby->Links->GameID;
    const StackRef stack = lobby->Stack;
    AlertVM::DoPrompt(
        stack,
        "Since this is a tournament or ladder game, you can force the player to join the game.  This helps prevent "
        "tournaments or ladders from being held up.  Would you like to force this player to join the game?",
        {"Yes", "Cancel"}, lobby->Bind([lobby, player, game, stack](int button) {
            if (button != 0) {
                return;
            }
            const auto joined = lobby->Bind([lobby, stack](Reply<> reply) {
                if (reply.Is(ErrorTypes::GameDeletedOnForceJoin)) {
                    DoPopup(stack, "This game does not support force join, and was deleted instead.");
                    lobby->CloseLobbyCB();
                    return;
                }
                if (!reply.Is(ErrorTypes::InvalidGameState) && !reply.Is(ErrorTypes::ServerGameKeyNotFound)) {
                    reply.ThrowIfError();
                }
                lobby->Refresh(RefreshSource::VMEvent, true, true);
            });
            Message::ForceJoinAsync(SignIn::AuthOpt(), player, game,
                                    WaitDialogVM::During(stack, "Force joining...", "ForceJoin", joined));
        }));
}

LobbyManagePlayersVM::LobbyManagePlayersVM(StackRef stack, std::shared_ptr<GameLinks> links,
                                           ManagePlayersVM& managePlayers, Action closeAndRefresh, Action cont)
    : ManagePlayers(&managePlayers),
      Links(std::move(links)),
      Stack(stack),
      _closeAndRefresh(std::move(closeAndRefresh)) {
    const GameSettings& settings = *Links->Settings;
    const bool allowAIs = !settings.RankedGame && !settings.IsCoinsGame();
    GameLinks* gameLinks = Links.get();
    managePlayers.InitVM(
        true, false, allowAIs, true, false, [gameLinks]() -> const GameSettingsBase& { return *gameLinks->Settings; },
        _lifetime.Bind([this](std::function<void(ManagePlayersVM::Bubbles)> c) { GetDefaultBubbles(std::move(c)); }),
        std::move(cont));
}

void LobbyManagePlayersVM::GetDefaultBubbles(std::function<void(ManagePlayersVM::Bubbles)> cont) const {
    const GameZk& game = Links->GameDetails();
    ManagePlayersVM::Bubbles bubbles;
    for (const GamePlayer& player : Values(game.Players)) {
        if (player.State == GamePlayerState::Declined || player.State == GamePlayerState::RemovedByHost) {
            continue;
        }
        PlayerBubbleVM bubble =
            player.IsAI() ? PlayerBubbleVM::CreateAI(ManagePlayers)
            : InvitedAddress::IsSeat(player.ID()) && !player.DisplayName().empty()
                // The host is shown the address, and keeps the invitation by sending it again.
                ? PlayerBubbleVM::CreateNewPlayer(ManagePlayers, player.DisplayName())
                : PlayerBubbleVM::CreatePerson(ManagePlayers, player.DisplayName(nullptr, true), player.ID(),
                                               std::nullopt, player.Color ? player.Color->IntColor() : kNoColor,
                                               player.Player ? player.Player->ClanOpt : std::nullopt,
                                               player.Player ? player.Player->Level : 0);
        bubble.SetSlot(player.Slot);
        bubbles.emplace_back(std::move(bubble), player.Team);
    }
    for (const GameOpenSeat& seat : game.OpenSeats) {
        PlayerBubbleVM bubble = PlayerBubbleVM::CreateOpenSeat(ManagePlayers);
        bubble.SetSlot(seat.Slot);
        bubbles.emplace_back(std::move(bubble), seat.Team);
    }
    cont(std::move(bubbles));
}

void LobbyManagePlayersVM::Submit(Action cont) {
    const std::vector<PlayerInvite> invites = ManagePlayers->FinalList();
    // The settings are the game's; the check may only make a game with AIs unranked, which the server does as well.
    GameSettings settings = *Links->Settings;
    ManagePlayers->Validate(true, true, invites, settings, _lifetime.Bind([this, invites, cont](bool usable) {
        if (!usable) {
            return;
        }
        const GameZk& game = Links->GameDetails();
        for (const GamePlayer& player : Values(game.Players)) {
            const std::string id = fmt::format("{}", player.ID());
            const bool invited =
                std::ranges::any_of(invites, [&](const PlayerInvite& i) { return i.InviteString == id; });
            if (player.State == GamePlayerState::Playing && !invited) {
                std::vector<std::string> all;
                for (const GamePlayer& p : Values(game.Players)) {
                    all.push_back(p.ToString());
                }
                std::vector<std::string> list;
                for (const PlayerInvite& i : invites) {
                    list.push_back(i.ToString());
                }
                const std::string listed = fmt::format("{}", fmt::join(list, "; "));
                const std::string everyone = fmt::format("{}", fmt::join(all, "; "));
                LoggingVM::Log("LobbyManagePlayersVM", "players={} gp={} allPlayers={}", listed, player.ToString(),
                               everyone);
                DoPopup(Stack, "You cannot remove a player who has accepted the game.  Please add " +
                                   ProfileName(player) + " back and try again.");
                return;
            }
            if (player.State == GamePlayerState::Declined && invited) {
                DoPopup(Stack, ProfileName(player) +
                                   " has already declined this game.  You cannot add them back into the game here - if "
                                   "they changed their mind and want to play, tell them to open the game and click "
                                   "Join Game.");
                return;
            }
        }
        Send(invites, cont);
    }));
}

void LobbyManagePlayersVM::Send(const std::vector<PlayerInvite>& invites, Action cont) {
    const auto confirmed = _lifetime.Bind([this, cont](Reply<> reply) {
        if (!reply.Error) {
            return cont();
        }
        if (reply.Is(ErrorTypes::CannotSpamOpenGames)) {
            DoPopup(Stack, CreateVM::CannotSpamOpenGamesMessage());
            return;
        }
        const char* text = ChangePlayersRefusal(reply.Error->ErrorType);
        if (!text) {
            throw *reply.Error;
        }
        DoPopup(Stack, text);
        if (reply.Is(ErrorTypes::InvalidGameState)) {
            _closeAndRefresh();
        }
    });
    Message::ChangePlayersFromLobbyAsync(
        SignIn::AuthOpt(), Links->GameID, invites, Links->UsesMods(MessageTypes::ChangePlayersFromLobby),
        WaitDialogVM::During(Stack, "Changing players...", "ChangePlayersFromLobby", confirmed));
}

}  // namespace quorvel
