/*
 * Passes what comes with each reply on to the player's state and to the listeners, and keeps the
 * outgoing record in step with it. `Init` hooks the one instance of the run into the message
 * handler, after which replies arrive in `ExtrasReceived` and refusals in `RefusalReceived`.
 * Changes to the mail and notification flags go through `SetUnread`, which tells the listener.
 */
#include "shared/viewmodels/messaging/message_extras_vm.hpp"

#include <algorithm>
#include <utility>

#include "shared/foundation/app/version.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/messaging/client_message_handler.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/viewmodels/messaging/server_info_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

void ReceiveChat(const std::optional<std::vector<std::int64_t>>& unread, std::optional<std::int64_t>& highestKnown,
                 const MessageExtrasVM::ChatListener& listener) {
    // Without a listener the highest known ID stays put too, so messages that nobody received are
    // not counted as known.
    if (!unread || !listener) {
        return;
    }
    // The ID only rises, and only if one was set before: 40 with unread 38 and 45 becomes 45,
    // while an unset one stays unset. An empty list still reaches the listener.
    if (highestKnown && !unread->empty()) {
        highestKnown = std::max(*highestKnown, std::ranges::max(*unread));
    }
    listener(*unread);
}

}  // namespace

void MessageExtrasVM::Init() {
    ClientMessageHandler& handler = ClientMessageHandler::Current();
    handler.ExtrasUp.ClientVersion = Version::Current;
    handler.ExtrasUp.Platform = ZkUtility::ClientPlatform();
    handler.ProcessExtrasDown = [](const MessageExtrasDown& extras) { Get().ExtrasReceived(extras); };
    handler.LBFlagForGame = [](GameIDType gameID) { return ServerInfoVM::Get().LBFlagForGame(gameID); };
    handler.RefusalReceived = [](const ServerException& refusal) { Get().RefusalReceived(refusal); };
}

MessageExtrasVM& MessageExtrasVM::Get() {
    return RunState<MessageExtrasVM>();
}

MessageExtrasUp& MessageExtrasVM::Up() {
    return ClientMessageHandler::Current().ExtrasUp;
}

void MessageExtrasVM::ExtrasReceived(const MessageExtrasDown& extras) {
    MessageExtrasUp& up = Up();
    if (extras.ServerInfo) {
        ServerInfoVM& server = ServerInfoVM::Get();
        server.Check(*extras.ServerInfo);
        // Copied after `Check`, which may have raised them, so that the next request carries the
        // revisions now held.
        up.LBRevision = server.LBRevision;
        up.LivestreamRev = server.LivestreamRev;
    }
    if (const auto& mail = extras.UnreadMailOpt) {
        up.NextMailCheck = mail->NextCheck;
        SetUnread(mail->HasUnreadMail, mail->UnackedInAppNotifications);
    }
    ReceiveChat(extras.UnreadClanChatOpt, up.HighestKnownClanChatRoomMessageID, ClanChatRoomMessagesReceivedOpt);
    ReceiveChat(extras.UnreadGlobalChatOpt, up.HighestKnownGlobalChatRoomMessageID, GlobalChatRoomMessagesReceivedOpt);
    // A reply names the timeslot open to the player. One that names none may be to a request without the sign-in, so
    // it says that none is open only beside the player's unread mail, which only a signed-in player's replies tell;
    // the server also says so as a slot closes. The account's corner shows the slot beside the unread mail, and
    // follows it the same way.
    if ((extras.EligibleForClanWarTimeslot || extras.UnreadMailOpt) &&
        std::exchange(EligibleForClanWarTimeslot, extras.EligibleForClanWarTimeslot) != EligibleForClanWarTimeslot &&
        UnreadMailFlagChangedOpt) {
        // The exchange has stored the new slot by now, and the comparison sets the old one against
        // it, so an unchanged slot stays silent. The test for a listener comes last, so the slot
        // is stored even without one.
        UnreadMailFlagChangedOpt();
    }
}

void MessageExtrasVM::RefusalReceived(const ServerException& refusal) {
    Player* player = SignIn::IsSignedIn() ? SignIn::CurrentPlayerOpt() : nullptr;
    if (refusal.ErrorType != ErrorTypes::NotInClan || !player || !player->ClanID) {
        return;
    }
    // Cleared before the listener runs, so that it sees a player without a clan. A second such
    // refusal then stops at the check above and does not announce the loss again.
    player->ClanID.reset();
    if (ClanLeftOpt) {
        ClanLeftOpt();
    }
}

void MessageExtrasVM::ResetUnreadMailFlag() {
    // With nothing unread there is no change to tell, so the listener is left alone.
    if (UnreadMailFlag || UnackedInAppNotifications) {
        SetUnread(false, false);
    }
}

void MessageExtrasVM::CheckMailWithNextRequest() {
    Up().NextMailCheck = DateTime();
}

void MessageExtrasVM::NoticeArrived() {
    // The other flag is passed back as it stands, since `SetUnread` writes both.
    SetUnread(UnreadMailFlag, true);
}

void MessageExtrasVM::MailArrived() {
    SetUnread(true, UnackedInAppNotifications);
}

void MessageExtrasVM::SetUnread(bool mail, bool notifications) {
    UnreadMailFlag = mail;
    UnackedInAppNotifications = notifications;
    if (UnreadMailFlagChangedOpt) {
        UnreadMailFlagChangedOpt();
    }
}

}  // namespace quorvel
