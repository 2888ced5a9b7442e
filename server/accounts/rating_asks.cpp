/*
 * Decides whether a player is due to be asked for a rating, and stores the answers that this
 * decision rests on. Each answer is a new row, and the latest one sets the wait before the next
 * ask.
 */
#include "server/accounts/rating_asks.hpp"

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/time_span.hpp"

namespace quorvel::server {
namespace {

/// Games finished before a player is first asked.
constexpr int kGamesBeforeAsking = 5;
// Both waits run from the latest answer.
constexpr TimeSpan kAfterRemindLater = TimeSpan::FromDays(7);
constexpr TimeSpan kAfterDeclining = TimeSpan::FromDays(90);

}  // namespace

bool ShouldAskForRating(Transaction& db, PlayerIDType player, DateTime now) {
    const std::int64_t account = player.GetValue();
    // Three scalar subqueries give exactly one row, even for an unknown account: the count is then
    // 0 and the other two are NULL.
    Rows rows = db.Query(
        "SELECT (SELECT COUNT(*) FROM games_played WHERE account = ?), "
        "(SELECT result FROM rating_asks WHERE account = ? ORDER BY at DESC LIMIT 1), "
        "(SELECT MAX(at) FROM rating_asks WHERE account = ?)",
        {account, account, account});
    rows.executeStep();
    // Four games finished is too few; the fifth lets the check go on.
    if (rows.getColumn(0).getInt64() < kGamesBeforeAsking) {
        return false;
    }
    if (rows.getColumn(1).isNull()) {
        return true;
    }
    const auto last = static_cast<RatingAskResult>(rows.getColumn(1).getInt());
    const DateTime answered(rows.getColumn(2).getInt64(), DateTimeKind::Utc);
    switch (last) {
        // Rated in the store, or told us what is wrong: asked no more.
        case RatingAskResult::Submitted5StarsClickedRateButton:
        case RatingAskResult::SubmittedStarsAndContact: return false;
        // Due from the exact moment the wait ends: an answer on the 1st at noon allows asking from
        // the 8th at noon.
        case RatingAskResult::Submitted5StarsClickedRemindLater: return now - answered >= kAfterRemindLater;
        default: return now - answered >= kAfterDeclining;
    }
}

void RecordRatingAnswer(Transaction& db, PlayerIDType player, Platform platform, RatingAskResult result,
                        std::optional<int> stars, DateTime now) {
    const int outcome = static_cast<int>(result);
    // Relies on these two being the lowest and highest results; a new one outside them would be
    // refused.
    Require(outcome >= static_cast<int>(RatingAskResult::ClosedOnFirstPage) &&
                outcome <= static_cast<int>(RatingAskResult::SubmittedStarsAndContact),
            ErrorTypes::ArgumentError);
    // Leaving the stars out is allowed and stores NULL.
    Require(!stars || (*stars >= 1 && *stars <= 5), ErrorTypes::ArgumentError);
    db.Execute(
        "INSERT INTO rating_asks (account, platform, result, stars, at) VALUES (?, ?, ?, ?, ?)",
        {std::int64_t{player.GetValue()}, std::int64_t{static_cast<int>(platform)}, std::int64_t{outcome},
         stars ? SqlValue(std::int64_t{*stars}) : SqlValue(nullptr), std::int64_t{now.ToUniversalTime().Ticks()}});
}

}  // namespace quorvel::server
