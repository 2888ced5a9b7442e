#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/lifetime.hpp"
#include "shared/protocol/games/game_message.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/live/live_companions.hpp"

namespace quorvel {

class GameChatVM;
class GameLinks;
class LiveVM;
class RefreshButtonVM;
class ServerException;

/// One row of a conversation: a message, or the line where a new turn begins.
struct GameMessageOrTurnSeperator {
    std::optional<GameMessage> Message;
    /// For a separator: the turn that begins below it, as players count turns.
    int TurnSeperatorNumber = 0;

    bool IsSeperator() const { return !Message; }
};

/// The public or the team conversation of a game: which messages it holds, which the player has seen, and where the
/// turns change between them. The screen draws what it is told through the callbacks.
class ChatSideVM {
public:
    static constexpr int MaxMessages = 30;
    static constexpr int AlwaysKeepMinutes = 5;
    static constexpr std::string_view NoChatDueToArchived =
        "This game has been archived and can no longer receive new chat";
    static constexpr std::string_view NotInGameMessage =
        "Only the players of this game can chat in it.  Join the game to write to its players.";

    struct Callbacks {
        std::function<void(bool sendChatVisible, bool noChatDueToArchiveMessage)> Refresh;
        std::function<void()> ScrollToBottom;
        std::function<void(bool visible)> SetNoMessagesLabelVisibility;
        std::function<void(const GameMessageOrTurnSeperator& item, bool addToBottom, bool partOfBatch,
                           bool soundOnNewMessage)>
            AddChat;
        /// Empties the box once its text was sent, unless the player has typed something else there since.
        std::function<void(const std::string& sent)> ClearTextBox;
        std::function<void()> SetTextBoxFocus;
        std::function<int()> NumMessagesDisplayed;
        std::function<GameMessage()> OldestMessageDisplayed;
        std::function<void()> RemoveOldestMessage;
    };

    /// What the player is told of a message that the server refused, whichever conversation it was for; nothing for a
    /// failure that is not the player's to mend, which goes on to the error handler.
    static std::optional<std::string> SendRefusal(const ServerException& error);

    /// The links must outlive the side.
    ChatSideVM(StackRef stack, GameLinks& links, bool isPublicChat, Callbacks callbacks);

    std::int64_t HighestChatID = -1;
    std::int64_t HighestChatIDSentToServer = -1;
    std::int64_t LowestChatID = std::numeric_limits<std::int64_t>::max();
    std::int64_t HighestSeenChatID = -1;

    bool IsPublicChat() const { return _isPublicChat; }
    void Refresh();
    /// False for a duplicate, and for a message whose sender is not among the game's players, which is not counted
    /// as held or seen.
    bool Add(const GameMessage& msg, bool addToBottom, bool partOfBatch, bool ignoreID, bool soundOnNewMessage);
    /// Trims the live game's conversation to its newest messages, or shows that it has none.
    void DoneLoadingMessages();
    /// The text as the player typed it. False when there is nothing to send or a request is still under way.
    bool SendMessage(const std::string& msgArg);
    bool NeedsRegistering() const { return HighestSeenChatID >= 1 && HighestChatIDSentToServer < HighestSeenChatID; }

    void ScrollToBottom() const { _callbacks.ScrollToBottom(); }
    void SetTextBoxFocus() const { _callbacks.SetTextBoxFocus(); }

private:
    friend class GameChatVM;

    void AddItem(const GameMessageOrTurnSeperator& item, bool addToBottom, bool partOfBatch, bool soundOnNewMessage);
    void EndSendChat(const std::optional<std::vector<GameMessage>>& messages, const std::string& sent);

    StackRef _stack;
    GameLinks& _links;
    GameChatVM* _gameChatVM = nullptr;
    bool _isPublicChat;
    Callbacks _callbacks;
    std::optional<GameMessageOrTurnSeperator> _bottomItem;
    std::optional<GameMessageOrTurnSeperator> _topItem;
    Lifetime _lifetime;
};

/// The chat of one multi-player game, in its lobby and while it is played: the public and the team conversation,
/// their unread counts, and what the server is told the player has read. Private messages go to their own
/// conversations through `PrivateMessage`.
class GameChatVM final : public ILiveChat {
public:
    struct Callbacks {
        std::function<void(bool visible)> SetTeamChatVisibility;
        std::function<void(bool enabled)> SetRetrieveButtonEnabled;
        std::function<void()> RefreshChatButtonHighlight;
        std::function<bool()> PublicChatIsOpen;
        std::function<bool()> TeamChatIsOpen;
        std::function<void()> EndChatBatch;
        /// Null in the lobby.
        std::function<LiveVM*()> GetLiveVM;
        std::function<RefreshButtonVM*()> GetRefreshButton;
        std::function<void(bool teams, std::vector<GameMessage> messages)> LaunchChatDialog;
        /// A private message, with the other party of the conversation. Null where there is no private chat.
        std::function<void(PlayerIDType otherParty, const GameMessage& msg)> PrivateMessage;
        /// The highest private message seen from each player, for the read marks. Null without private chat.
        std::function<std::optional<Dictionary<PlayerIDType, std::int64_t>>()> PrivateChatViews;
    };

    /// Older messages beyond this many open in a dialog of their own instead of the conversation.
    static constexpr std::size_t MaxRetrievedIntoSide = 100;
    /// Older chat could not be downloaded because the game is gone.
    static constexpr std::string_view DeletedGameRetrieveText =
        "Sorry, your message could not be sent because the game has been deleted.";

    /// Both sides must outlive the chat; they stay the ones they are for its whole life.
    void Init(StackRef stack, GameLinks& links, ChatSideVM& publicChat, ChatSideVM& teamChat, Callbacks callbacks);
    bool IsInited() const { return _publicChat != nullptr; }

    void Refresh();
    void GotNewMessages(const std::vector<GameMessage>& messages, bool addToBottom, bool ignoreID,
                        bool soundOnNewMessages) override;
    bool GotMessage(const GameMessage& msg, bool addToBottom, bool partOfBatch, bool ignoreID, bool soundOnNewMessage);
    void ScrollToBottom();
    bool IsOpen(bool publicChat) const;
    void OnOpen(bool publicChatOpened, bool teamChatOpened);
    void RegisterChatView();
    void RetrieveClick(bool teams);

    bool HasRetrievedOldChat() const { return !_retrieveIsEnabled; }
    bool TeamChatIsOn() const { return _teamChatIsOn; }
    int TotalChatPending() const;
    std::int64_t HighestPublicChatIDSeen() const override { return _publicChat->HighestSeenChatID; }
    std::int64_t HighestTeamChatIDSeen() const override { return _teamChatIsOn ? _teamChat->HighestSeenChatID : -1; }

    int PublicChatPending = 0;
    int TeamChatPending = 0;
    /// Counted into the total by the owner of the private conversations.
    std::function<int()> PrivateChatPending;

    GameLinks& Links() const { return *_links; }
    LiveVM* GetLiveVM() const { return _callbacks.GetLiveVM ? _callbacks.GetLiveVM() : nullptr; }
    RefreshButtonVM* GetRefreshButton() const {
        return _callbacks.GetRefreshButton ? _callbacks.GetRefreshButton() : nullptr;
    }
    StackRef Stack() const { return _stack; }

private:
    friend class ChatSideVM;

    /// Shows the button that downloads older chat, unless it has been used.
    void OfferOlderChat();
    void EndRetrieveChat(bool teams, std::vector<GameMessage> messages);

    StackRef _stack;
    ChatSideVM* _publicChat = nullptr;
    ChatSideVM* _teamChat = nullptr;
    GameLinks* _links = nullptr;
    Callbacks _callbacks;
    bool _teamChatIsOn = false;
    bool _retrieveIsEnabled = true;
    Lifetime _lifetime;
};

}  // namespace quorvel
