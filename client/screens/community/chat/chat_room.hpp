#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/screens/community/chat/chat_room_numbers.hpp"
#include "engine/ui/view.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class ChatRoomTab;
class Tab;
class Tabs;
struct ChatRoomMessage;

/// The chat window: the global room and the room of the player's clan, side by side in two tabs, docked along the
/// right edge of a wide screen and floating over a narrow one. Closing only hides it for two minutes, still hearing
/// its rooms, so that opening it again is instant and the unread numbers stay live.
class ChatRoom final : public engine::View, public IChatRoomWindow {
public:
    static constexpr float kWidth = 256;
    /// A screen wider than this, in canvas units, docks the window.
    static constexpr float kDockWidth = 590;
    static constexpr int kDestroyAfterMs = 120000;

    explicit ChatRoom(StackRef stack);
    ~ChatRoom() override;

    engine::ButtonRef GlobalChatTab, ClanChatTab, CloseBtn;
    engine::ObjectRef ClanChatHighlightNumberContainer, TabsContainer, TabContentsContainer, GenericContainer;
    engine::LabelRef ClanChatHighlightNumberLabel;

    /// Opens the window of the stack's controller, making it on first use once its shown tab has loaded.
    static void OpenIfClosed(StackRef stack);
    static ChatRoom* Of(StackRef stack);
    static void ForceCloseIfOpen(StackRef stack);
    /// Forgets which tab the player chose last.
    static void Clear();

    void RefreshPosition();
    void Opened();
    void Close();
    void ForceClose();
    void PostLoadScrollToBottom();

    ChatRoomTab& GlobalChat() const { return *_globalChat; }
    ChatRoomTab& ClanChat() const { return *_clanChat; }

    // What the unread numbers ask of a window.
    bool NewMessageReceived(const ChatRoomMessage& message) override;
    bool IsOpen() const override;
    bool ClanTabActive() const override;
    bool GlobalChatVisible() const override;
    bool TabSocketSubscribed(bool clan) const override;
    int NumberOfMessagesWeDidntSendWithIDsHigherThan(bool clan, std::int64_t seen) const override;
    void SetClanChatNumber(int number) override;

private:
    friend class ChatRoomScene;

    void Build() override;
    /// A docked window also follows the screen's size and gives way to screens opened over it; one that is a screen
    /// of its own does neither.
    void Init(std::function<void()> cont, bool docked = true);
    ChatRoomTab& CreateTab(std::string name, Tab& tab, std::string placeholder, std::optional<int> chatRoomID);
    void TabChanged() const;
    /// A screen opened while the window is shown: on a screen too narrow to dock the window beside it, the window
    /// gives way to it, since it would float over the screen that the player just opened.
    void ScreenShown();

    StackRef _stack;
    /// The screen that was in front when the window last looked, and whether another opened since it was shown.
    const void* _screenInFront = nullptr;
    bool _screenOpenedOver = false;
    engine::Handle<Tabs> _tabs;
    engine::Handle<ChatRoomTab> _globalChat, _clanChat;
};

}  // namespace quorvel
