#include "shared/viewmodels/lobby/lobby_vm.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/lobby_message_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/games/lobby_records.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/viewmodels/account/coin_sales.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_companions.hpp"
#include "shared/viewmodels/live/session/refresh_button_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_message.hpp"
#include "shared/viewmodels/toasts/toast_vm.hpp"

namespace quorvel {
namespace {

using AlertVM::DoPopup;

int PlayingCount(const GameZk& game) {
    return static_cast<int>(std::ranges::count_if(
        Values(game.Players), [](const GamePlayer& p) { return p.State == GamePlayerState::Playing; }));
}

std::string SlotText(const GameOpenSeat& seat) {
    return seat.Slot ? fmt::format("{}", *seat.Slot) : "none";
}

}  // namespace

LobbyVMTeam LobbyVMTeam::CreateFromPlayer(const GamePlayer& player) {
    return {.TeamID = player.Team, .Players = {player}};
}

LobbyVMTeam LobbyVMTeam::CreateFromOpenSeat(const GameOpenSeat& seat) {
    return {.TeamID = seat.Team, .OpenSeats = {seat}};
}

LobbyVM::LobbyVM() = default;
LobbyVM::~LobbyVM() = default;

bool LobbyVM::IsHost() const {
    const auto me = SignIn::PlayerIDOrNull();
    return me && Links->Settings->StartedBy && *Links->Settings->StartedBy == *me;
}

void LobbyVM::Init(StackRef stack, std::shared_ptr<GameLinks> links, Callbacks callbacks, bool autoJoin) {
    Stack = stack;
    Links = std::move(links);
    _callbacks = std::move(callbacks);
    RefreshButton = std::make_unique<RefreshButtonVM>(*Links);

    const GameSettings& settings = *Links->Settings;
    Header header;
    header.GameName = settings.Name;
    if (settings.StartedBy && settings.StartedByInfo) {
        header.HostText = settings.StartedByInfo->Name;
    }
    header.DeleteGame = settings.IsTournamentLadderQuickmatchOrClanWar() ? ButtonStateVM::Hidden
                        : IsHost()                                       ? ButtonStateVM::Visible
                        : settings.StartedBy                             ? ButtonStateVM::Disabled
                                                                         : ButtonStateVM::Hidden;
    header.AddRemovePlayers = settings.GameInviteCode || settings.MegaGame ? ButtonStateVM::Hidden : header.DeleteGame;
    header.StartGame = header.DeleteGame;
    if (!settings.PersonalMessage.empty()) {
        header.PersonalMessage = settings.PersonalMessage;
    }
    if (settings.MapTestingGame) {
        header.TestingMapWarning =
            "Please Note: This game is for testing an under-development map.  At any time, the game could be deleted, "
            "even if it has not finished.  The purpose of this game is really just for testing this map.  Real games "
            "cannot be created on this map until the map is finished and made public.";
    }
    header.PaceText = settings.RealTimeGame
                          ? "This is a real-time game, meaning it is meant to be played in a single sitting."
                          : "This is a multi-day game, meaning it is meant to be played once or twice per day.  You "
                            "will be sent a notification when it is your turn to play.";
    _callbacks.InitLobby(header);

    EndRefreshOrInit(RefreshSource::Activate);
    const GamePlayer* us = Links ? Links->Us() : nullptr;
    if (Links && CanJoin() && (autoJoin || (IsHost() && us && us->State == GamePlayerState::Invited))) {
        UserClickedJoinBtn();
    }
}

bool LobbyVM::CanJoin() const {
    const GamePlayer* us = Links->Us();
    const GameZk& game = Links->GameDetails();
    if (!us && (!game.OpenSeats.empty() || Links->Settings->GameInviteCode)) {
        return true;
    }
    return us && (us->State == GamePlayerState::Declined || us->State == GamePlayerState::Invited);
}

std::string LobbyVM::PersonalState(const GamePlayer* player) {
    if (!player) {
        return "";
    }
    switch (player->State) {
        case GamePlayerState::Invited: return "This game is waiting for you to join or decline.";
        case GamePlayerState::Playing: return "You have joined this game.  Waiting for other players...";
        case GamePlayerState::Declined: return "You have declined this game.";
        case GamePlayerState::RemovedByHost: return "The host has removed you from this game.";
        default: throw std::logic_error("Unexpected state " + EnumName(player->State));
    }
}

bool LobbyVM::EndRefreshOrInit(RefreshSource source) {
    const GameZk& game = Links->GameDetails();
    const GameSettings& settings = *Links->Settings;
    const GamePlayer* us = Links->Us();
    if (game.State == GameState::WaitingForPlayers) {
        Table table;
        const auto teamOf = [&](TeamIDType id) { return std::ranges::find(table.Teams, id, &LobbyVMTeam::TeamID); };
        for (const GamePlayer& player : Values(game.Players)) {
            if (auto team = teamOf(player.Team); team != table.Teams.end()) {
                team->Players.push_back(player);
            } else {
                table.Teams.push_back(LobbyVMTeam::CreateFromPlayer(player));
            }
        }
        for (const GameOpenSeat& seat : game.OpenSeats) {
            if (auto team = teamOf(seat.Team); team != table.Teams.end()) {
                team->OpenSeats.push_back(seat);
            } else {
                table.Teams.push_back(LobbyVMTeam::CreateFromOpenSeat(seat));
            }
        }
        std::ranges::stable_sort(table.Teams, {}, &LobbyVMTeam::TeamID);
        for (LobbyVMTeam& team : table.Teams) {
            std::ranges::stable_sort(team.Players, [](const GamePlayer& a, const GamePlayer& b) {
                return SharedUtility::CompareStrings(a.DisplayName(nullptr, true), b.DisplayName(nullptr, true)) < 0;
            });
            std::ranges::stable_sort(team.OpenSeats, [](const GameOpenSeat& a, const GameOpenSeat& b) {
                return SharedUtility::CompareStrings(SlotText(a), SlotText(b), true) < 0;
            });
        }
        table.DeclineEnabled = !settings.IsTournamentLadderQuickmatchOrClanWar() && us &&
                               (us->State == GamePlayerState::Playing || us->State == GamePlayerState::Invited);
        table.JoinEnabled = CanJoin();
        if (!game.OpenSeats.empty() && game.ServerTime > game.OpenSeatExpirationDate) {
            table.OpenSeatsExpiredMessage =
                "The open seats for this game are no longer being advertised on the Open Games tab because they were "
                "not filled in a timely fashion.  The host should either remove the open seats or manually spread the "
                "link to the game.";
        }
        const bool someoneInvited = std::ranges::any_of(
            Values(game.Players), [](const GamePlayer& p) { return p.State == GamePlayerState::Invited; });
        table.IntroText = "Welcome to the game lobby.  ";
        if (table.DeclineEnabled) {
            table.IntroText += "Here you can choose to join or decline this game.  ";
        }
        if (!game.OpenSeats.empty()) {
            table.IntroText += someoneInvited
                                   ? "Once all players have joined and all open seats have filled, the game will start."
                                   : "Once all open seats are filled, the game will start.";
        } else if (someoneInvited) {
            table.IntroText += "Once all players have joined, the game will start.";
        } else if (settings.GameInviteCode) {
            table.IntroText += "The game will start when the host clicks the Start Game button.";
        }
        table.PersonalStateText = PersonalState(us);
        // One who follows the game's link with no seat to take is told how such a game is joined, rather than
        // offered a Join that does nothing.
        if (!us && !table.JoinEnabled) {
            table.PersonalStateText =
                "Only players whom the host invites, or gives the game's invite code to, can join "
                "this game.  Ask the host for the code, then enter it with \"I have a code\" "
                "on the Open Games page.";
        }
        table.Source = source;
        _callbacks.Refresh(table);
        return false;
    }
    if (us || !settings.IsAutoGame()) {
        if (Action transition = std::exchange(_callbacks.TransitionToLive, nullptr)) {
            transition();
        }
        return true;
    }
    const auto found = _lifetime.Bind([this](Reply<GameIDType> reply) {
        if (reply.Is(ErrorTypes::AutoGameNotFound)) {
            DoPopup(Stack, "This game started without you.  Please go back to the Open Games page to join another.");
            return;
        }
        _callbacks.RedirectToMultiplayerGame(reply.Require());
    });
    Message::GetOpenAutoGameAsync(
        SignIn::AuthOpt(), *settings.AutoGameID,
        WaitDialogVM::During(Stack, "Loading replacement auto game...", "GetOpenAutoGame", found));
    return false;
}

void LobbyVM::Refresh(RefreshSource source, bool getChat, bool getNonChat) {
    if (!Links) {
        return;
    }
    // Only a refresh that the player asked for shows the wait: one that the timer or news from the server set off
    // would cover the lobby while the player types in its chat, and take the keys.
    const bool visible = !IsBackground(source);
    if (visible) {
        WaitDialogVM::Start(Stack, "Refreshing...", {.MessageForLog = "LobbyVM.Refresh"});
    }
    const ILiveChat* chat = _callbacks.Chat ? _callbacks.Chat() : nullptr;
    RefreshButton->PushOutTimer();
    const StackRef stack = Stack;
    SPEMessage::GameRefresh(
        Links->SinglePlayerGameOpt, SignIn::AuthOpt(), Links->GameID, getChat, getNonChat,
        chat ? chat->HighestPublicChatIDSeen() : -1, chat ? chat->HighestTeamChatIDSeen() : -1, true, std::nullopt,
        [stack, visible, source, bound = _lifetime.Bind([this, source](Reply<std::optional<GameDetailsAndChat>> r) {
            EndRefresh(source, std::move(r));
        })](Reply<std::optional<GameDetailsAndChat>> reply) mutable {
            // The wait belongs to the stack, which may outlive the lobby.
            if (visible) {
                WaitDialogVM::Stop(stack, "LobbyVM.Refresh");
            }
            bound(std::move(reply));
        });
}

void LobbyVM::EndRefresh(RefreshSource source, Reply<std::optional<GameDetailsAndChat>> reply) {
    Breadcrumb::Set("GameLobby.EndRefresh");
    if (reply.Is(ErrorTypes::ServerGameKeyNotFound) || reply.Is(ErrorTypes::GamePlayerChatKeyNotFound)) {
        DoPopup(Stack,
                reply.Is(ErrorTypes::ServerGameKeyNotFound)
                    ? "This game has been deleted."
                    : "Either this game has been deleted or you're no longer in it.  Please try opening the game "
                      "again");
        _callbacks.GoBackToMyGames();
        return;
    }
    if (reply.Is(ErrorTypes::CannotRefreshArchivedGame)) {
        return;
    }
    reply.ThrowIfError();
    Assert::Fatal(reply.Value.has_value(), "ret is null");
    GameDetailsAndChat& result = *reply.Value;
    if (result.GameDetails) {
        if (PlayingCount(Links->GameDetails()) != PlayingCount(*result.GameDetails)) {
            RefreshButton->GameUpdated();
        }
        Links->UpdateGameReference(std::move(*result.GameDetails), std::move(result.PlayerReferences));
    }
    EndRefreshOrInit(source);
    if (ILiveChat* chat = _callbacks.Chat ? _callbacks.Chat() : nullptr; chat && result.Chat) {
        chat->GotNewMessages(*result.Chat, true, false, true);
    }
}

void LobbyVM::Dispose() {
    _lifetime.Reset();
    RefreshButton.reset();
    Links.reset();
}

void LobbyVM::RefreshAfterAction() {
    Refresh(RefreshSource::VMEvent, true, true);
    if (Links && Links->Settings->CoinEntryFee > 0) {
        ToastVM::RefreshCoins();
    }
}

void LobbyVM::UserClickedDeclineBtn() {
    const GamePlayer* us = Links->Us();
    const bool teamGame =
        std::ranges::any_of(Values(Links->GameDetails().Players), [](const GamePlayer& p) { return p.Team != NoTeam; });
    if (teamGame && !(us && us->WasOpenSeat)) {
        AlertVM::DoPrompt(Stack,
                          "Warning!  This is a team game.  If you decline, you may leave your teammate(s) at a "
                          "disadvantage.  It is recommended that you contact the host and have them swap you out for a "
                          "different teammate rather than declining.  Are you sure you wish to decline?",
                          {"Yes, decline.  My teammates will forgive me.", "Cancel"},
                          _lifetime.Bind([this](int button) {
                              if (button == 0) {
                                  Decline();
                              }
                          }));
        return;
    }
    Decline();
}

void LobbyVM::Decline() {
    const auto declined = _lifetime.Bind([this](Reply<bool> reply) {
        if (reply.Is(ErrorTypes::InvalidGameState) || reply.Is(ErrorTypes::InvalidPlayerState) ||
            reply.Is(ErrorTypes::NotInGame)) {
            return;
        }
        if (reply.Is(ErrorTypes::ServerGameKeyNotFound)) {
            DoPopup(Stack, "This game has been deleted.");
            return;
        }
        if (reply.Is(ErrorTypes::CannotDeclineYourOwnOpenGame)) {
            DoPopup(Stack,
                    "You cannot decline an open game that you started.  Please delete the game if you created "
                    "it on accident or changed your mind.");
            return;
        }
        if (reply.Require()) {
            DoPopup(Stack, "Since you left the game, all chat messages that you sent to this game were removed.");
        }
        RefreshAfterAction();
    });
    Message::DeclineGameAsync(SignIn::AuthOpt(), Links->GameID, Links->UsesMods(MessageTypes::DeclineGame),
                              WaitDialogVM::During(Stack, "Declining game...", "DeclineGame", declined));
}

void LobbyVM::UserClickedDeleteGame() {
    AlertVM::DoPrompt(Stack, {.Message = "Are you sure you want to delete this game?  This cannot be undone.",
                              .Buttons = {"Yes, delete it.", "Cancel"},
                              .Destructive = 0,
                              .Chosen = _lifetime.Bind([this](int button) {
                                  if (button != 0) {
                                      return;
                                  }
                                  const bool coins = Links->Settings->CoinEntryFee > 0;
                                  const auto deleted = _lifetime.Bind([this, coins](Reply<> reply) {
                                      if (reply.Is(ErrorTypes::ServerGameKeyNotFound)) {
                                          DoPopup(Stack, "The game has already been deleted.");
                                      } else if (reply.Is(ErrorTypes::InvalidGameState)) {
                                          DoPopup(Stack, "Cannot delete because the game has already started.");
                                      } else {
                                          reply.ThrowIfError();
                                          _callbacks.GoBackToMyGames();
                                          if (coins) {
                                              ToastVM::RefreshCoins();
                                          }
                                      }
                                  });
                                  Message::DeleteGameFromLobbyAsync(
                                      SignIn::AuthOpt(), Links->GameID,
                                      WaitDialogVM::During(Stack, "Deleting game...", "DeleteGameFromLobby", deleted));
                              })});
}

void LobbyVM::UserClickedStartGame() {
    const GameZk& game = Links->GameDetails();
    const GameSettings& settings = *Links->Settings;
    const bool openSeats = !game.OpenSeats.empty();
    const bool codeGame = settings.GameInviteCode.has_value();
    const bool pendingHumans = std::ranges::any_of(
        Values(game.Players), [](const GamePlayer& p) { return !p.IsAI() && p.State == GamePlayerState::Invited; });
    if (openSeats && codeGame) {
        DoPopup(Stack, "The game will start automatically once all the open seats fill");
        return;
    }
    if (codeGame || (!openSeats && !pendingHumans)) {
        return StartGame();
    }
    const int accepted = static_cast<int>(std::ranges::count_if(
        Values(game.Players), [](const GamePlayer& p) { return !p.IsAI() && p.State == GamePlayerState::Playing; }));
    const int minimum = settings.AtStartDivideIntoTeamsOf == 0 ? 2 : settings.AtStartDivideIntoTeamsOf * 2;
    if (accepted < minimum) {
        DoPopup(Stack, fmt::format("The game needs at least {} players to start", minimum));
        return;
    }
    const char* question =
        openSeats && pendingHumans
            ? "This will remove all open seats as well as all players who have not yet accepted the game.  Are you "
              "sure you want to remove them?"
        : !openSeats ? "This will remove all players who have not yet accepted the game.  Are you sure you want to "
                       "remove them?"
                     : "This will remove all open seats from the game.  Are you sure you want to remove them?";
    AlertVM::DoPrompt(Stack, question, {"Yes", "No"}, _lifetime.Bind([this](int button) {
        if (button == 0) {
            StartGame();
        }
    }));
}

void LobbyVM::StartGame() {
    const auto started = _lifetime.Bind([this](Reply<bool> reply) {
        if (reply.Is(ErrorTypes::InsufficientCoins)) {
            CoinSales::TellShortfall(Stack,
                                     "Sorry, you don't have enough coins to start a game with this many players.");
            return;
        }
        if (reply.Is(ErrorTypes::GameDoesNotMatchRequiredPlayerCount)) {
            DoPopup(Stack, "This game does not have the correct number of players accepted for this coin template.");
            return;
        }
        if (reply.Is(ErrorTypes::CannotStart)) {
            DoPopup(Stack, "Not enough players have accepted the game yet.  Please try again once more players join.");
        } else if (!reply.Is(ErrorTypes::InvalidGameState)) {
            if (!reply.Require()) {
                DoPopup(Stack,
                        "Open seats have been added to make the teams even.  The game will automatically start "
                        "once they fill.");
            }
        }
        Refresh(RefreshSource::VMEvent, true, true);
    });
    Message::StartGameAsync(SignIn::AuthOpt(), Links->GameID, Links->UsesMods(MessageTypes::StartGame),
                            WaitDialogVM::During(Stack, "Starting game...", "StartGame", started));
}

}  // namespace quorvel
