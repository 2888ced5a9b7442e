#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "shared/protocol/messaging/message_extras.hpp"

namespace quorvel {

/// Applies the news that rides on every reply: unread mail and chat, clan-war eligibility and the server's own state.
class MessageExtrasVM {
public:
    using ChatListener = std::function<void(const std::vector<std::int64_t>& messageIDs)>;

    /// Hooks into the current `ClientMessageHandler`.
    static void Init();
    static MessageExtrasVM& Get();
    /// The record that rides on every request.
    static MessageExtrasUp& Up();

    bool UnreadMailFlag = false;
    bool UnackedInAppNotifications = false;
    std::optional<int> EligibleForClanWarTimeslot;

    std::function<void()> UnreadMailFlagChangedOpt;
    ChatListener ClanChatRoomMessagesReceivedOpt;
    ChatListener GlobalChatRoomMessagesReceivedOpt;

    void ExtrasReceived(const MessageExtrasDown& extras);
    /// The player has opened the mail or the notifications.
    void ResetUnreadMailFlag();

private:
    void SetUnread(bool mail, bool notifications);
};

}  // namespace quorvel
