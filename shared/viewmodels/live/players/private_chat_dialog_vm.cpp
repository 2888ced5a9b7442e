#include "shared/viewmodels/live/players/private_chat_dialog_vm.hpp"

#include <algorithm>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/chat/game_chat_vm.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/players/players_summary_vm.hpp"
#include "shared/viewmodels/live/session/refresh_button_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

std::optional<Message::PrivateChatViews> ChatViewsOf(const LiveVM& root) {
    const ILivePlayers* players = root.Companions.PlayersSummary;
    return players ? players->PrivateMessageChatViews() : std::nullopt;
}

}  // namespace

PrivateChatDialogVM::PrivateChatDialogVM(LiveVM& root, PlayerIDType playerID, Callbacks callbacks)
    : Root(root), PlayerID(playerID), _callbacks(std::move(callbacks)) {
    if (_callbacks.SetOtherPlayerName) {
        _callbacks.SetOtherPlayerName(root.Links.PlayerName(playerID));
    }
    if (root.Links.Settings && root.Links.Settings->IsArchived) {
        Call(_callbacks.SetArchivedNotifications);
    }
}

bool PrivateChatDialogVM::GotNewMessage(const GameMessage& message) {
    Call(_callbacks.HideNoMessagesLabel);
    bool atBottom = true;
    if (message.ID < LowestKnown) {
        LowestKnown = message.ID;
        atBottom = false;
    } else if (message.ID <= HighestKnown) {
        return false;
    }
    if (message.ID > HighestKnown) {
        HighestKnown = message.ID;
        atBottom = true;
    }
    if (_callbacks.AddChat) {
        _callbacks.AddChat(message, atBottom);
    }
    if (atBottom) {
        Call(_callbacks.ScrollToBottom);
    }
    return true;
}

void PrivateChatDialogVM::Register() {
    Message::RegisterChatViewAsync(SignIn::AuthOpt(), Root.Links.GameID, -1, -1, ChatViewsOf(Root),
                                   Root.Bind(_lifetime.Bind([this](const Reply<>& reply) {
                                       reply.ThrowIfError();
                                       Root.Refresh(RefreshSource::VMEvent, true, true);
                                   })));
}

void PrivateChatDialogVM::RetrieveHistoryClicked() {
    Message::RetrievePrivateMessageHistoryAsync(
        SignIn::AuthOpt(), Root.Links.GameID, LowestKnown, PlayerID,
        WaitDialogVM::During(Root.Stack, "Getting private message history...", "RetrieveHistoryClicked",
                             Root.Bind(_lifetime.Bind([this](Reply<std::optional<std::vector<GameMessage>>> reply) {
                                 EndRetrieveHistory(std::move(reply));
                             }))));
}

void PrivateChatDialogVM::EndRetrieveHistory(Reply<std::optional<std::vector<GameMessage>>> reply) {
    if (reply.Is(ErrorTypes::CannotChatInArchivedGame)) {
        AlertVM::DoPopup(Root.Stack, std::string(ChatSideVM::NoChatDueToArchived));
        return;
    }
    reply.ThrowIfError();
    std::vector<GameMessage> messages = reply.Value.value_or(std::vector<GameMessage>());
    if (messages.size() > MaxHistoryIntoChat) {
        if (_callbacks.LaunchChatDialog) {
            _callbacks.LaunchChatDialog(PlayerID, std::move(messages));
        }
        return;
    }
    std::ranges::reverse(messages);
    for (const GameMessage& message : messages) {
        GotNewMessage(message);
    }
    Call(_callbacks.DisableHistoryButton);
}

bool PrivateChatDialogVM::SendMessage(const std::string& text) {
    const std::string trimmed = Trim(text);
    if (trimmed.empty() || WaitDialogVM::IsActive(Root.Stack)) {
        return false;
    }
    const ILiveChat* chat = Root.Chat();
    Root.RefreshButton().GameUpdated();
    Message::SendChatAsync(
        SignIn::AuthOpt(), Root.Links.GameID, trimmed, NoTeam, PlayerID, chat ? chat->HighestPublicChatIDSeen() : -1,
        chat ? chat->HighestTeamChatIDSeen() : -1, ChatViewsOf(Root),
        WaitDialogVM::During(Root.Stack, "Sending private message...", "SendChat",
                             Root.Bind(_lifetime.Bind([this](Reply<std::optional<std::vector<GameMessage>>> reply) {
                                 EndSendMessage(std::move(reply));
                             }))));
    return true;
}

void PrivateChatDialogVM::EndSendMessage(Reply<std::optional<std::vector<GameMessage>>> reply) {
    if (reply.Error) {
        const std::optional<std::string> refusal = ChatSideVM::SendRefusal(*reply.Error);
        if (!refusal) {
            throw *reply.Error;
        }
        AlertVM::DoPopup(Root.Stack, *refusal);
        return;
    }
    const std::vector<GameMessage> messages = reply.Value.value_or(std::vector<GameMessage>());
    Root.GotNewChat(messages, true);
    Call(_callbacks.MessageSent);
    std::optional<int> newestTurn;
    for (const GameMessage& message : messages) {
        if (message.TurnNumber) {
            newestTurn = std::max(newestTurn.value_or(*message.TurnNumber), *message.TurnNumber);
        }
    }
    if (newestTurn) {
        Root.CheckRefresh(*newestTurn);
    }
}

}  // namespace quorvel
