#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "shared/foundation/errors/server_exception.hpp"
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
    /// The server said that the player is in no clan while this device still knew one, which it has now forgotten.
    std::function<void()> ClanLeftOpt;

    void ExtrasReceived(const MessageExtrasDown& extras);
    /// What a refusal tells of the player's own state: `NotInClan` means that they left or were removed.
    void RefusalReceived(const ServerException& refusal);
    /// The player has opened the mail or the notifications.
    void ResetUnreadMailFlag();
    /// The next reply says whether mail is unread, as after reading some.
    static void CheckMailWithNextRequest();
    /// The server pushed a notice that waits in the player's notifications.
    void NoticeArrived();
    /// The server pushed word of mail that another wrote to the player.
    void MailArrived();

private:
    void SetUnread(bool mail, bool notifications);
};

}  // namespace quorvel
