#include "client/screens/community/chat/chat_room_tab.hpp"

#include <algorithm>

#include "client/chat/messages/chat_input_field.hpp"
#include "client/chat/panel/chat_scroll.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/application/community_news.hpp"
#include "client/platform/application/device.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/platform/openers/community.hpp"
#include "client/screens/community/chat/chat_room.hpp"
#include "client/screens/community/chat/chat_room_message_control.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/keyboard.hpp"
#include "engine/input/input_system.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/notices/rules_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

bool IsIgnoredInBackground(const ServerException& error) {
    return error.ErrorType == ErrorTypes::CouldNotConnect || error.ErrorType == ErrorTypes::PermissionDenied ||
           error.IsResultOfHeavyServerLoad();
}

}  // namespace

ChatRoomTab::ChatRoomTab(StackRef stack, ChatRoom& parent, std::string placeholderText, std::optional<int> chatRoomID,
                         std::function<bool()> isOpenAndActiveTab)
    : _stack(stack),
      _parent(parent),
      _placeholderText(std::move(placeholderText)),
      _chatRoomID(chatRoomID),
      _isOpenAndActiveTab(std::move(isOpenAndActiveTab)) {}

void ChatRoomTab::Build() {
    Content(Column(Scroll(Column(Caption(NoMessagesLabel, "No messages yet. Say hello!").Centered())
                              .Gap(Theme::kItemGap)
                              .Padding(Theme::kItemGap)
                              .As(ChatContainer))
                       .GrowHeight()
                       .As(MainScroller),
                   PrimaryButton(SignUpBtn, "Choose a name to chat").Hug(Placement::Center),
                   ChatSendRow(
                       SendChatText, SendChatButton, _placeholderText, [this] { SendChatClicked(); },
                       [this] { EnterPressed(); })
                       .As(SendChatContainer))
                .Gap(Theme::kTightGap)
                .GrowHeight());
    const bool nameless = SignIn::SignedOutOrSignedInNameless();
    SignUpBtn->Owner().SetActive(nameless);
    SendChatContainer->SetActive(!nameless);
    SignUpBtn->Clicked.Add(*this, [this] { SignUpClicked(); });
    App().AppPausedOrExited.Add(*this, [this](const AppPause& pause) { AppPausedOrExited(pause); });
    CommunityNews::BlockListChanged().Add(*this, [this] { BlockListChanged(); });
}

void ChatRoomTab::BlockListChanged() {
    const auto blocked = [](const ChatRoomMessage& message) {
        return message.FromPlayerID && ConfigurationVM::Settings().IsPlayerBlacklisted(*message.FromPlayerID);
    };
    std::vector<ChatRoomMessage> unblocked;
    std::erase_if(_heldBack, [&](const ChatRoomMessage& message) {
        if (blocked(message)) {
            return false;
        }
        unblocked.push_back(message);
        return true;
    });
    for (ChatRoomMessageControl* bubble : Bubbles()) {
        if (blocked(bubble->Shown())) {
            _heldBack.push_back(bubble->Shown());
            bubble->Owner().Destroy();
        }
    }
    std::ranges::stable_sort(_heldBack, {}, &ChatRoomMessage::ID);
    while (_heldBack.size() > static_cast<std::size_t>(Constants::MaxChatRoomMessages)) {
        _heldBack.erase(_heldBack.begin());
    }
    for (const ChatRoomMessage& message : unblocked) {
        AddChat(message);
    }
}

// An iPhone holds no socket open for an application in the background, so what was said meanwhile never came: the
// room is read again, and what is shown already is passed over.
void ChatRoomTab::AppPausedOrExited(const AppPause& pause) {
    if (App().Profile.System != TargetSystem::IOS || !pause.Resumed || !_loaded || !_chatRoomID) {
        return;
    }
    LoggingVM::Log("ChatRoomTab", "Getting new messages since app was inactive");
    GetChatRoomMessages(false, {});
}

std::string ChatRoomTab::SubID() const {
    return fmt::format("ChatRoom_{}", _chatRoomID.value_or(-1));
}

void ChatRoomTab::Activated(std::function<void()> cont) {
    _wantsToBeSubscribed = true;
    RefreshSocketSub();
    if (!_chatRoomID) {
        if (!_loaded) {
            _loaded = true;
            ShowJoinAClan();
        }
        if (cont) {
            cont();
        }
        return;
    }
    if (_loaded) {
        if (const auto bubbles = Bubbles(); !bubbles.empty()) {
            ChatRoomIDStorage::RegisterSeenMessage(bubbles.back()->Shown());
        }
        if (cont) {
            cont();
        }
        return;
    }
    // The tab counts as loaded only once a load has answered, so that one that failed is tried again at the next
    // activation.
    if (_loading) {
        return;
    }
    _loading = true;
    GetChatRoomMessages(true, [this, cont = std::move(cont)](const GetChatRoomReturn& reply) {
        _loaded = true;
        if (!reply.Messages.empty()) {
            ChatRoomIDStorage::RegisterSeenMessage(reply.Messages.back());
        }
        PostLoadScrollToBottom();
        if (cont) {
            cont();
        }
    });
}

void ChatRoomTab::GetChatRoomMessages(bool useWaitDialog, std::function<void(const GetChatRoomReturn&)> cont) {
    const auto handle = [this, useWaitDialog,
                         cont = std::move(cont)](const Reply<std::optional<GetChatRoomReturn>>& reply) {
        _loading = false;
        if (reply.Error) {
            if (useWaitDialog && reply.Is(ErrorTypes::PermissionDenied)) {
                AlertVM::DoPopup(_stack, "Sorry, you don't have permission to view this chat room anymore.");
                return;
            }
            if (!useWaitDialog && IsIgnoredInBackground(*reply.Error)) {
                LoggingVM::Log("ChatRoomTab", "Ignoring {}", ToString(reply.Error->ErrorType));
                return;
            }
            reply.ThrowIfError();
        }
        const GetChatRoomReturn room = reply.Value.value_or(GetChatRoomReturn{});
        _isModerator =
            _chatRoomID != ChatRoomMessage::GlobalChatRoomID
                ? room.IsModerator.value_or(false)
                : SignIn::CurrentPlayerOpt() &&
                      ChatRoomMessage::MayModerate(*SignIn::CurrentPlayerOpt(), ChatRoomMessage::GlobalChatRoomID);
        for (const ChatRoomMessage& message : room.Messages) {
            AddChat(message);
        }
        if (cont) {
            cont(room);
        }
    };
    if (useWaitDialog) {
        Message::GetChatRoomAsync(SignIn::AuthOpt(), *_chatRoomID,
                                  WaitDialogVM::During(_stack, "Getting chat...", "GetChatRoom", Bind(handle)));
    } else {
        Message::GetChatRoomAsync(SignIn::AuthOpt(), *_chatRoomID, Bind(handle));
    }
}

std::vector<ChatRoomMessageControl*> ChatRoomTab::Bubbles() const {
    std::vector<ChatRoomMessageControl*> bubbles;
    for (Object* child : ChatContainer->Children()) {
        if (auto* bubble = child->Get<ChatRoomMessageControl>()) {
            bubbles.push_back(bubble);
        }
    }
    return bubbles;
}

bool ChatRoomTab::AddChat(const ChatRoomMessage& message) {
    LoggingVM::Log("ChatRoomTab", "AddChat message.ID={}", message.ID);
    if (_isOpenAndActiveTab && _isOpenAndActiveTab()) {
        ChatRoomIDStorage::RegisterSeenMessage(message);
    }
    const std::vector<ChatRoomMessageControl*> bubbles = Bubbles();
    if (std::ranges::any_of(bubbles, [&](const auto* bubble) { return bubble->Shown().ID == message.ID; })) {
        LoggingVM::Log("ChatRoomTab", "Ignoring AddChat for message {} since we already have it", message.ID);
        return false;
    }
    if (message.Type == ChatRoomMessageType::PlayerTimedOut && message.FromPlayerID) {
        for (ChatRoomMessageControl* bubble : bubbles) {
            if (bubble->Shown().FromPlayerID == message.FromPlayerID && bubble->Shown().ID < message.ID) {
                bubble->MarkDeleted();
            }
        }
    }
    const bool moderator = _isModerator.value_or(false);
    if (message.Type == ChatRoomMessageType::PlayerTimedOut && !moderator &&
        !(SignIn::IsSignedIn() && message.FromPlayerID == SignIn::PlayerIDOrNull())) {
        return false;
    }
    if (message.FromPlayerID && ConfigurationVM::Settings().IsPlayerBlacklisted(*message.FromPlayerID)) {
        // Kept out of sight, for an unblock to bring back as a read of the room would.
        if (std::ranges::none_of(_heldBack, [&](const ChatRoomMessage& held) { return held.ID == message.ID; })) {
            _heldBack.push_back(message);
            if (_heldBack.size() > static_cast<std::size_t>(Constants::MaxChatRoomMessages)) {
                _heldBack.erase(_heldBack.begin());
            }
        }
        return false;
    }
    ChatRoomMessageControl& bubble =
        CreateView<ChatRoomMessageControl>(ChatContainer.Get(), _stack, message, *_parent.GenericContainer, moderator);
    if (NoMessagesLabel) {
        NoMessagesLabel->Owner().Destroy();
        NoMessagesLabel = {};
    }
    while (NumMessagesDisplayed() > Constants::MaxChatRoomMessages) {
        RemoveOldestMessage();
    }
    // The list stays in the order of the ids: a message that is older than those shown last goes before them.
    const std::vector<ChatRoomMessageControl*> shown = Bubbles();
    int moveUp = 0;
    for (auto it = shown.size() > 1 ? shown.rbegin() + 1 : shown.rend();
         it != shown.rend() && (*it)->Shown().ID > message.ID; ++it) {
        ++moveUp;
    }
    if (moveUp > 0) {
        bubble.Owner().SetSiblingIndex(
            shown[shown.size() - 1 - static_cast<std::size_t>(moveUp)]->Owner().SiblingIndex());
    }
    LoggingVM::Log("ChatRoomTab", "moveUp={} currIndex={}", moveUp, bubble.Owner().SiblingIndex());
    return true;
}

int ChatRoomTab::NumMessagesDisplayed() const {
    return static_cast<int>(Bubbles().size());
}

void ChatRoomTab::RemoveOldestMessage() {
    if (const auto bubbles = Bubbles(); !bubbles.empty()) {
        bubbles.front()->Owner().Destroy();
    }
}

void ChatRoomTab::RemoveAllOpenGamesMessages() {
    for (ChatRoomMessageControl* bubble : Bubbles()) {
        if (bubble->Shown().Type == ChatRoomMessageType::SystemEvent &&
            bubble->Shown().Message.starts_with("Created open game")) {
            bubble->Owner().Destroy();
        }
    }
}

int ChatRoomTab::NumberOfMessagesWeDidntSendWithIDsHigherThan(std::int64_t id) const {
    const std::optional<PlayerIDType> us = SignIn::PlayerIDOrNull();
    return static_cast<int>(std::ranges::count_if(Bubbles(), [&](const ChatRoomMessageControl* bubble) {
        const ChatRoomMessage& message = bubble->Shown();
        return message.ID > id && (!us || !message.FromPlayerID || *message.FromPlayerID != *us);
    }));
}

bool ChatRoomTab::SendChatClicked() {
    const std::string text = Trim(SendChatText->Text());
    if (text.empty() || !_chatRoomID) {
        return false;
    }
    RulesVM::Check(
        _stack, Bind([this, text] {
            const int room = *_chatRoomID;
            Message::SendChatRoomMessageAsync(
                SignIn::AuthOpt(), room, text,
                WaitDialogVM::During(_stack, "Chatting...", "SendChatRoomMessage",
                                     Bind([this, room, text](const Reply<std::int64_t>& reply) {
                                         if (reply.Is(ErrorTypes::PermissionDenied)) {
                                             AlertVM::DoPopup(
                                                 _stack, "Sorry, you don't have permission to post in this chat room.");
                                             return;
                                         }
                                         if (reply.Is(ErrorTypes::CannotChatInChatRoom)) {
                                             AlertVM::DoPopup(_stack, reply.Error->ExtraInfo.value_or(""));
                                             return;
                                         }
                                         if (reply.Is(ErrorTypes::StringTooLong)) {
                                             AlertVM::DoPopup(_stack, "Sorry, that message is too long.");
                                             return;
                                         }
                                         reply.ThrowIfError();
                                         SendChatText->SetText("");
                                         if (!Utility::IsMobile()) {
                                             Input().Focus().MoveTo(SendChatText.Get(), FocusReason::Code);
                                         }
                                         ChatRoomMessage sent{.ChatRoomID = room,
                                                              .Date = TimeZk::Now(),
                                                              .FromPlayerID = SignIn::PlayerIDOrNull(),
                                                              .FromPlayerInfo = SignIn::MakePlayerInfo2WithoutClan(),
                                                              .ID = reply.Value,
                                                              .Message = text,
                                                              .Type = ChatRoomMessageType::PlayerSentMessage};
                                         AddChat(sent);
                                         ScrollToBottom(true);
                                     })));
        }));
    return true;
}

void ChatRoomTab::EnterPressed() {
    if (!Utility::ShiftDown()) {
        SendChatClicked();
    }
}

void ChatRoomTab::SignUpClicked() {
    StackRef stack = _stack;
    ChatRoom::ForceCloseIfOpen(stack);
    SignInUtility::CheckForName(stack, "ChatRoomSendChatClicked", "Choose a name to chat with other players.",
                                [stack] { ChatRoom::OpenIfClosed(stack); });
}

void ChatRoomTab::ShowJoinAClan() {
    Append(*ChatContainer, {Paragraph("Join a clan to participate in clan chat").Centered().Named("NoneLabel"),
                            PrimaryButton("Join a Clan", [stack = _stack] {
                                Open::OpenClans(stack);
                                ChatRoom::ForceCloseIfOpen(stack);
                            }).Hug(Placement::Center)});
    if (NoMessagesLabel) {
        NoMessagesLabel->Owner().SetActive(false);
    }
    SendChatContainer->SetActive(false);
    SignUpBtn->Owner().SetActive(false);
}

void ChatRoomTab::ScrollToBottom(bool force) {
    if (!force) {
        ImmediateScrollToBottomIfNearBottom();
    }
    _follow.Later(*this, MainScroller, force);
}

void ChatRoomTab::ImmediateScrollToBottomIfNearBottom() {
    ChatScrollFollow::IfNearBottom(*MainScroller);
}

void ChatRoomTab::PostLoadScrollToBottom() {
    MainScroller->ScrollToBottom();
}

bool ChatRoomTab::SocketSubscribed() const {
    return _chatRoomID && Sockets::WantsToBeSubscribedTo(SubID());
}

void ChatRoomTab::RefreshSocketSub() {
    if (!_chatRoomID) {
        return;
    }
    // Every window's tab on the same room shares its channel, which goes only when none of them wants it.
    int tabs = 1;
    bool want = _wantsToBeSubscribed;
    for (IChatRoomWindow* window : ChatRoomNumber::Windows()) {
        auto* room = dynamic_cast<ChatRoom*>(window);
        if (!room || room == &_parent) {
            continue;
        }
        for (const ChatRoomTab* tab : {&room->GlobalChat(), &room->ClanChat()}) {
            if (tab->ChatRoomID() == _chatRoomID) {
                ++tabs;
                want = want || tab->WantsToBeSubscribed();
            }
        }
    }
    const bool is = SocketSubscribed();
    LoggingVM::Log("ChatRoomTab", "{} has {} tabs that want={} and is={}", *_chatRoomID, tabs, LoggingVM::Bool(want),
                   LoggingVM::Bool(is));
    if (want && !is) {
        Sockets::Subscribe(SubID());
    } else if (!want && is) {
        Sockets::Unsubscribe(SubID());
    }
}

void ChatRoomTab::Closing() {
    if (!_chatRoomID) {
        return;
    }
    if (*_chatRoomID == ChatRoomMessage::GlobalChatRoomID) {
        MessageExtrasVM::Up().HighestKnownGlobalChatRoomMessageID =
            ChatRoomIDStorage::HighestSeenID(ChatRoomMessage::GlobalChatRoomID);
    }
    _wantsToBeSubscribed = false;
    RefreshSocketSub();
}

}  // namespace quorvel
