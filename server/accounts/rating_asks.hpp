#pragma once

#include <optional>

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/community/feedback.hpp"
#include "shared/protocol/messaging/message_extras.hpp"

// When the game asks a player to rate it: once they have finished a few games, and again only long after an answer
// that neither rated it nor said what is wrong, or soon after one that asked to be reminded.

namespace quorvel::server {

/// Whether the next sign-in should ask the player for a rating.
bool ShouldAskForRating(Transaction& db, PlayerIDType player, DateTime now);
/// Keeps how the player left the rating dialogs. Throws `ArgumentError` for an outcome or stars out of range.
void RecordRatingAnswer(Transaction& db, PlayerIDType player, Platform platform, RatingAskResult result,
                        std::optional<int> stars, DateTime now);

}  // namespace quorvel::server
