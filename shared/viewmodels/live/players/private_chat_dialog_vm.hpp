#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/protocol/games/game_message.hpp"
#include "shared/protocol/messaging/reply.hpp"

namespace quorvel {

class LiveVM;

/// One private conversation with another player of the open game: which messages it shows, older history, and
/// sending. The screen draws what it is told through the callbacks, each of which may be left unset.
class PrivateChatDialogVM {
public:
    struct Callbacks {
        std::function<void(const std::string& otherPlayerName)> SetOtherPlayerName;
        std::function<void()> SetArchivedNotifications;
        std::function<void()> ScrollToBottom;
        std::function<void()> HideNoMessagesLabel;
        /// True appends the message below those shown, false puts it above them.
        std::function<void(const GameMessage& message, bool atBottom)> AddChat;
        std::function<void()> DisableHistoryButton;
        std::function<void()> MessageSent;
        /// More history than the conversation takes: it opens in a dialog of its own.
        std::function<void(PlayerIDType playerID, std::vector<GameMessage> messages)> LaunchChatDialog;
    };

    /// Older messages beyond this many open in a dialog of their own.
    static constexpr std::size_t MaxHistoryIntoChat = 100;

    PrivateChatDialogVM(LiveVM& root, PlayerIDType playerID, Callbacks callbacks);

    std::int64_t HighestKnown = -1;
    std::int64_t LowestKnown = std::numeric_limits<std::int64_t>::max();
    LiveVM& Root;
    const PlayerIDType PlayerID;

    /// True when the message was new and has been handed to the screen.
    bool GotNewMessage(const GameMessage& message);
    /// Tells the server which private chats are open and how far they have been read.
    void Register();
    void RetrieveHistoryClicked();
    /// True when a send was started: not for blank text, nor while a wait is up.
    bool SendMessage(const std::string& text);

private:
    void EndRetrieveHistory(Reply<std::optional<std::vector<GameMessage>>> reply);
    void EndSendMessage(Reply<std::optional<std::vector<GameMessage>>> reply);
    static void Call(const std::function<void()>& callback) {
        if (callback) {
            callback();
        }
    }

    Callbacks _callbacks;
    Lifetime _lifetime;
};

}  // namespace quorvel
