#pragma once

#include <optional>
#include <string>

namespace quorvel {

/// A map's average of stars as every list and page shows it, so that they agree: "Rated 4.3 / 5", or "Rated TBD"
/// before anybody rated it; with the count when given, "(12 ratings)".
std::string MapRatingText(double average, std::optional<int> numRatings = std::nullopt);

}  // namespace quorvel
