#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

class BinaryIO;

enum class Platform : std::int32_t {
    Website = 0,
    Unknown = 3,
    VantorStandalone = 6,
    VantorWeb = 7,
    VantorAndroid = 8,
    VantorIOS = 9,
    Flash = 10,
    ServerInstance = 12,
    Tests = 13,
    QueueConsumer = 14,
    PMQ = 15,
    IdleAndroid = 16,
    IdleIOS = 17,
};

/// Rides on every request: who is asking, and how far its knowledge of chat, mail and announcements has come.
struct MessageExtrasUp {
    std::optional<std::string> ClientVersion;
    std::optional<std::int64_t> HighestKnownClanChatRoomMessageID;  ///< Absent when that chat is not followed.
    std::optional<std::int64_t> HighestKnownGlobalChatRoomMessageID;
    int LBRevision = 0;
    int LivestreamRev = 0;
    DateTime NextClanWarCheck;
    DateTime NextMailCheck;
    quorvel::Platform Platform = quorvel::Platform::Unknown;

    void Fields(auto& io) {
        io("ClientVersion", ClientVersion);
        io("HighestKnownClanChatRoomMessageID", HighestKnownClanChatRoomMessageID);
        io("HighestKnownGlobalChatRoomMessageID", HighestKnownGlobalChatRoomMessageID);
        io("LBRevision", LBRevision);
        io("LivestreamRev", LivestreamRev);
        io("NextClanWarCheck", NextClanWarCheck);
        io("NextMailCheck", NextMailCheck);
        io("Platform", Platform);
    }
};

/// A live video stream about the game.
struct Livestream {
    std::string Link;
    int NumViewers = 0;
    DateTime Started;
    std::string StreamerName;
    std::string StreamName;

    void Fields(auto& io) {
        io("Link", Link);
        io("NumViewers", NumViewers);
        io("Started", Started);
        io("StreamerName", StreamerName);
        io("StreamName", StreamName);
    }
};

struct ServerInfoForClient {
    std::optional<std::string> AnnouncementString;
    std::optional<std::string> LBFlags;  ///< Load-balancer entries separated by ";". Absent when they are unchanged.
    int LBRevision = 0;
    std::optional<Livestream> LivestreamOpt;
    int LivestreamRev = 0;

    void Fields(auto& io) {
        io("AnnouncementString", AnnouncementString);
        io("LBFlags", LBFlags);
        io("LBRevision", LBRevision);
        io("LivestreamOpt", LivestreamOpt);
        io("LivestreamRev", LivestreamRev);
    }
};

struct UnreadMailCheckResults {
    bool HasUnreadMail = false;
    DateTime NextCheck;
    bool UnackedInAppNotifications = false;

    void Fields(auto& io) {
        io("HasUnreadMail", HasUnreadMail);
        io("NextCheck", NextCheck);
        io("UnackedInAppNotifications", UnackedInAppNotifications);
    }
};

/// Rides on replies: what the server wants the client to know besides the answer.
struct MessageExtrasDown {
    std::optional<int> EligibleForClanWarTimeslot;
    std::optional<ServerInfoForClient> ServerInfo;
    std::optional<std::vector<std::int64_t>> UnreadClanChatOpt;  ///< Numbers of messages newer than the client's mark.
    std::optional<std::vector<std::int64_t>> UnreadGlobalChatOpt;
    std::optional<UnreadMailCheckResults> UnreadMailOpt;

    void Fields(auto& io) {
        io("EligibleForClanWarTimeslot", EligibleForClanWarTimeslot);
        io("ServerInfo", ServerInfo);
        io("UnreadClanChatOpt", UnreadClanChatOpt);
        io("UnreadGlobalChatOpt", UnreadGlobalChatOpt);
        io("UnreadMailOpt", UnreadMailOpt);
    }
};

}  // namespace quorvel
