#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/messaging/message_extras.hpp"

namespace quorvel {

/// One server instance behind the load balancer, and its share of the games.
struct ServerInfoLBFlag {
    std::string LBString;
    int Weight = 1;
};

/// What the server has said about itself. A game lives on one instance, and every request about it must go there.
class ServerInfoVM {
public:
    static ServerInfoVM& Get();

    int LBRevision = 0;
    int LivestreamRev = 0;
    std::optional<Livestream> LivestreamOpt;
    std::optional<ServerInfoForClient> LatestOpt;
    std::function<void(const std::optional<std::string>& announcement)> CheckAnnouncementOpt;

    void Check(const ServerInfoForClient& info);
    std::optional<std::string> LBFlagForGame(GameIDType gameID) const;

private:
    std::vector<ServerInfoLBFlag> _flags;
};

}  // namespace quorvel
