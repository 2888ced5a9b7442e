#include "client/screens/common/map_rating.hpp"

#include <fmt/format.h>

#include "shared/foundation/numbers/formatting.hpp"

namespace quorvel {

std::string MapRatingText(double average, std::optional<int> numRatings) {
    std::string text = "Rated " + (average == 0 ? std::string("TBD") : ZkUtility::FormatFloat(average, 1) + " / 5");
    if (numRatings) {
        text += fmt::format(" ({} rating{})", *numRatings, *numRatings == 1 ? "" : "s");
    }
    return text;
}

}  // namespace quorvel
