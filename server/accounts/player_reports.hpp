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
    /// Who looks at it next: every report waits for the first tier of triagers, who close it or pass it on to the
    /// second.
    int Tier = 1;
    /// When a triager closed it; an open report has no date.
    std::optional<DateTime> Closed;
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

    static constexpr int kFirstTier = 1;
    static constexpr int kSecondTier = 2;
    /// How many reports wait at the tier.
    int Waiting(int tier);
    /// The reports that wait at the tier, the oldest first.
    std::vector<PlayerReport> WaitingAt(int tier, int count);
    /// Passes a report that waits at the first tier on to the second; false for one that does not wait there.
    /// A triager never decides a report that she filed or that is about her.
    bool PassOn(std::int64_t id, PlayerIDType triager);
    /// Closes a report that waits at the tier; false for one that does not wait there.
    bool Close(std::int64_t id, int tier, PlayerIDType triager);

private:
    Transaction& _db;
};

}  // namespace quorvel::server
