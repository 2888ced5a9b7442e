#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/theme.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/live/chat/game_chat_vm.hpp"

namespace quorvel {

class Chat;
class ChatDialog;
class ChatTab;
class GameLinks;
class PrivateChat;
class LiveVM;
class RefreshButtonVM;
class Tab;
class Tabs;

/// What the screen that shows the chat lends it. The lobby lends it first; the live screen, which takes the panel
/// over, lends its own, and nothing of the lobby's is kept.
struct ChatOwner {
    StackRef Stack;
    /// The conversation can be read: the lobby's chat tab is chosen, or the live screen's chat area is out.
    std::function<bool()> IsOpen;
    /// Open and no longer sliding out, so that the box can take the keyboard.
    std::function<bool()> IsFullyOpen;
    /// Null in the lobby.
    LiveVM* LiveOpt = nullptr;
    RefreshButtonVM* RefreshButton = nullptr;
    /// The total of unread messages changed: redraw the screen's own badge.
    std::function<void()> RefreshNumber;
    /// Where history dialogs and the player picker open. The stack's screen when null.
    engine::Object* DialogContainerOpt = nullptr;
    /// Where a screen that keeps the private conversations elsewhere takes each private message; it then shows it
    /// through `PrivateChat::ShowMessage` and counts the unread itself. Null: the panel does both.
    std::function<void(PlayerIDType otherParty, const GameMessage& msg)> PrivateMessageOpt;
    /// The player has just opened the private conversation with that player.
    std::function<void(PlayerIDType otherParty)> PrivateChatSeenOpt;
    /// Such a screen takes over each private conversation's sending and history as its tab is made.
    std::function<void(PrivateChat& chat)> PrivateChatMadeOpt;
};

/// A private conversation: its tab and badge, and what it holds.
class PrivateChat {
public:
    PrivateChat(Chat& chat, PlayerIDType player, engine::Handle<Tab> tab, engine::Handle<ChatTab> contents,
                engine::ObjectRef unreadNumberContainer, engine::LabelRef unreadNumber);

    engine::Handle<Tab> TabButton;
    engine::Handle<ChatTab> Contents;
    engine::ObjectRef UnreadNumberContainer;
    engine::LabelRef UnreadNumber;

    PlayerIDType Player() const { return _player; }
    int Unread() const { return _unread; }
    std::int64_t HighestID() const { return _highestID; }
    void SetUnreadNumber(int unread);
    /// Downloads the messages of the conversation from before the oldest one shown.
    void RetrieveHistoryClicked();
    void GotNewMessage(const GameMessage& msg);
    /// Adds the message below or above those shown, without counting it unread.
    void ShowMessage(const GameMessage& msg, bool atBottom);
    /// The same, leaving the label of an empty conversation and the scroll as they are.
    void AddMessage(const GameMessage& msg, bool atBottom);
    void SetOtherPlayerName(const std::string& name);

    /// The text of the send under way, which the box gives up once it has gone.
    std::string Sending;

private:
    Chat& _chat;
    PlayerIDType _player;
    int _unread = 0;
    std::int64_t _highestID = -1;
    std::optional<std::int64_t> _lowestID;
};

/// The conversations of one multi-player game, in its lobby and while it is played: the public chat, the team chat
/// for a player on a team, and a private chat with each player who has been written to. Build it with `BuildInto`;
/// the screen that takes it over moves its object and calls `Init` with its own `ChatOwner`.
class Chat final : public engine::View {
public:
    static constexpr engine::Color PublicChatColor = engine::Theme::kPublicChat;
    static constexpr engine::Color TeamChatColor = engine::Theme::kTeamChat;

    /// A new panel as the last child of `parent`. The links must outlive it.
    static Chat& BuildInto(engine::Object& parent, GameLinks& links, ChatOwner owner);

    explicit Chat(GameLinks& links);

    engine::ObjectRef TabsContainer, TabContentsContainer, PublicChatHighlight, TeamChatHighlight;
    engine::LabelRef PublicChatHighlightNumberLabel, TeamChatHighlightNumberLabel;
    engine::ButtonRef PublicChatTab, TeamChatTab, PrivateChatBtn;

    /// Binds the panel to the screen that shows it. The first call also starts the conversation.
    Chat& Init(ChatOwner owner);
    GameChatVM& VM() { return _vm; }
    GameLinks& Links() const { return _links; }
    const ChatOwner& Owner_() const { return _owner; }
    LiveVM* GetLiveVM() const { return _owner.LiveOpt; }
    bool IsFullyOpen() const { return _owner.IsFullyOpen && _owner.IsFullyOpen(); }
    bool AmpleSpace() const { return _ampleSpace; }

    std::vector<ChatTab*> AllChatTabs() const;
    bool IsAnyChatTabActive() const;
    ChatTab& ActiveChatTab() const;
    void Opening();
    void RefreshTabsVisibility();
    void RefreshTabNumbers();
    PrivateChat& GetOrCreatePrivateChatTab(PlayerIDType player);
    void SetPrivateMessageNumber(PlayerIDType player, int numUnread);
    bool PrivateChatIsOpen(PlayerIDType player) const;
    /// Makes the conversation with the player the one shown.
    void ActivatePrivateChat(PlayerIDType player);
    bool PublicChatIsOpen() const;
    bool TeamChatIsOpen() const;
    void ChangePlayersColor(PlayerIDType player);
    void SetTeamChatVisibility(bool visible);
    void SetRetrieveButtonEnabled(bool enabled);
    void LaunchChatDialog(bool isTeams, std::vector<GameMessage> messages,
                          std::optional<PlayerIDType> privateConversationWith = std::nullopt);
    void PrivateChatClicked();
    void DetermineDefaultTabOnOpen();
    int PrivateChatPending() const;
    /// A new line of the batch under way is heard once the batch is in.
    void OweChatSound() { _chatSoundOwed = true; }

private:
    void Build() override;
    ChatTab& CreateTab(std::string name, Tab& tab, std::string placeholder, engine::Color color);
    static void MarkTab(Tab& tab, engine::Color color);
    void PublicOrTeamClicked(bool isPublic);
    void PrivateMessageArrived(PlayerIDType other, const GameMessage& msg);
    /// Its conversation has just been opened: nothing of it is unread.
    void PrivateChatSeen(PlayerIDType player);
    void Activate(Tab& tab);
    engine::Object& DialogContainer() const;

    GameLinks& _links;
    ChatOwner _owner;
    GameChatVM _vm;
    std::unique_ptr<ChatSideVM> _publicSide, _teamSide;
    engine::Handle<ChatTab> _publicTab, _teamTab;
    engine::Handle<Tabs> _tabs;
    Dictionary<PlayerIDType, std::unique_ptr<PrivateChat>> _privateChat;
    engine::Handle<ChatDialog> _chatDialog;
    Dictionary<PlayerIDType, engine::Handle<ChatDialog>> _privateChatDialogs;
    engine::ObjectRef _privateChatPickerOpt;
    bool _firstOpen = true;
    bool _ampleSpace = false;
    bool _chatSoundOwed = false;
};

}  // namespace quorvel
