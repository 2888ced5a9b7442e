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

    void Fields(BinaryIO& io);
};

/// A live video stream about the game.
struct Livestream {
    std::string Link;
    int NumViewers = 0;
    DateTime Started;
    std::string StreamerName;
    std::string StreamName;

    void Fields(BinaryIO& io);
};

struct ServerInfoForClient {
    std::optional<std::string> AnnouncementString;
    std::optional<std::string> LBFlags;  ///< Load-balancer entries separated by ";". Absent when they are unchanged.
    int LBRevision = 0;
    std::optional<Livestream> LivestreamOpt;
    int LivestreamRev = 0;

    void Fields(BinaryIO& io);
};

struct UnreadMailCheckResults {
    bool HasUnreadMail = false;
    DateTime NextCheck;
    bool UnackedInAppNotifications = false;

    void Fields(BinaryIO& io);
};

/// Rides on replies: what the server wants the client to know besides the answer.
struct MessageExtrasDown {
    std::optional<int> EligibleForClanWarTimeslot;
    std::optional<ServerInfoForClient> ServerInfo;
    std::optional<std::vector<std::int64_t>> UnreadClanChatOpt;  ///< Numbers of messages newer than the client's mark.
    std::optional<std::vector<std::int64_t>> UnreadGlobalChatOpt;
    std::optional<UnreadMailCheckResults> UnreadMailOpt;

    void Fields(BinaryIO& io);
};

}  // namespace quorvel
