#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/chat/panel/chat_scroll.hpp"
#include "engine/ui/view.hpp"
#include "shared/protocol/community/chat_room.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class ChatRoom;
class ChatRoomMessageControl;
struct AppPause;
struct GetChatRoomReturn;

/// One room of the chat window: its latest messages in order of their ids, at most a hundred, the line to write in,
/// and the room's socket channel, which the window's tabs on the same room share.
class ChatRoomTab final : public engine::View {
public:
    /// `chatRoomID` is absent on the clan tab of a player without a clan.
    ChatRoomTab(StackRef stack, ChatRoom& parent, std::string placeholderText, std::optional<int> chatRoomID,
                std::function<bool()> isOpenAndActiveTab);

    engine::ObjectRef ChatContainer, SendChatContainer;
    engine::ButtonRef SignUpBtn, SendChatButton;
    engine::InputFieldRef SendChatText;
    engine::LabelRef NoMessagesLabel;
    engine::ScrollViewRef MainScroller;

    std::optional<int> ChatRoomID() const { return _chatRoomID; }
    /// "ChatRoom_" and the room's number.
    std::string SubID() const;

    /// Loads the room the first time; afterwards marks the last message seen. `cont` runs once that is done.
    void Activated(std::function<void()> cont = {});
    void GetChatRoomMessages(bool useWaitDialog, std::function<void(const GetChatRoomReturn&)> cont);
    /// False for a message that is already shown or that this player should not see.
    bool AddChat(const ChatRoomMessage& message);
    bool SendChatClicked();
    /// Sends, unless Shift is held.
    void EnterPressed();

    void ScrollToBottom(bool force);
    void PostLoadScrollToBottom();

    int NumMessagesDisplayed() const;
    int NumberOfMessagesWeDidntSendWithIDsHigherThan(std::int64_t id) const;
    /// The system's notices of open games, which go stale.
    void RemoveAllOpenGamesMessages();

    /// The window is going: the channel is given up unless another window on the room still wants it.
    void Closing();
    void RefreshSocketSub();
    bool SocketSubscribed() const;
    bool WantsToBeSubscribed() const { return _wantsToBeSubscribed; }

private:
    void Build() override;
    std::vector<ChatRoomMessageControl*> Bubbles() const;
    void RemoveOldestMessage();
    void ImmediateScrollToBottomIfNearBottom();
    void ShowJoinAClan();
    void AppPausedOrExited(const AppPause& pause);
    /// The lines of a player just blocked go, and those held back from one just unblocked come, as a read of the
    /// room would show them.
    void BlockListChanged();
    void SignUpClicked();

    StackRef _stack;
    ChatRoom& _parent;
    std::string _placeholderText;
    std::optional<int> _chatRoomID;
    std::function<bool()> _isOpenAndActiveTab;
    std::optional<bool> _isModerator;
    bool _wantsToBeSubscribed = false;
    bool _loaded = false;
    bool _loading = false;
    ChatScrollFollow _follow;
    /// The lines of blocked players, in the order they came, as many as the room shows at most.
    std::vector<ChatRoomMessage> _heldBack;
};

}  // namespace quorvel
