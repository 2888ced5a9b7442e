#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"

// What players tell the operator of other players: their conduct in general, in a game they share, or in a post the
// reporter can read. A report names only what its reporter could see, and the operator reads them with the server's
// own program.

namespace quorvel::server {

struct PlayerReport {
    std::int64_t ID = 0;
    PlayerIDType Reporter;
    PlayerIDType Reported;
    std::optional<GameIDType> Game;
    std::optional<DiscussionIDType> Discussion;
    std::optional<int> Post;
    std::string Reason;
    DateTime At;
};

class PlayerReports {
public:
    static constexpr int kLongestReason = 1000;
    /// So many reports a player may file in a day; the next waits until the oldest of them is a day old.
    static constexpr int kMostPerDay = 20;

    explicit PlayerReports(Transaction& db) : _db(db) {}

    /// Throws for a report that names the reporter, a player that does not exist, a game that the two do not share,
    /// or a post that is not the reported player's or that the reporter may not read.
    std::int64_t File(PlayerIDType reporter, PlayerIDType reported, std::optional<GameIDType> game,
                      std::optional<DiscussionIDType> discussion, std::optional<int> post, const std::string& reason);

    /// The newest first.
    std::vector<PlayerReport> Newest(int count);

private:
    Transaction& _db;
};

}  // namespace quorvel::server
