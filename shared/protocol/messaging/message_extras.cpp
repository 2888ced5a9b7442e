#include "shared/protocol/messaging/message_extras.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

void MessageExtrasUp::Fields(BinaryIO& io) {
    io(ClientVersion, HighestKnownClanChatRoomMessageID, HighestKnownGlobalChatRoomMessageID, LBRevision, LivestreamRev,
       NextClanWarCheck, NextMailCheck, Platform);
}

void Livestream::Fields(BinaryIO& io) {
    io(Link, NumViewers, Started, StreamerName, StreamName);
}

void ServerInfoForClient::Fields(BinaryIO& io) {
    io(AnnouncementString, LBFlags, LBRevision, LivestreamOpt, LivestreamRev);
}

void UnreadMailCheckResults::Fields(BinaryIO& io) {
    io(HasUnreadMail, NextCheck, UnackedInAppNotifications);
}

void MessageExtrasDown::Fields(BinaryIO& io) {
    io(EligibleForClanWarTimeslot, ServerInfo, UnreadClanChatOpt, UnreadGlobalChatOpt, UnreadMailOpt);
}

}  // namespace quorvel
