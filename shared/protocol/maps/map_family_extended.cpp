#include "shared/protocol/maps/map_family_extended.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel {

int MapReviewInfo::OrderBy() const {
    return SaturatingSubtract(NumHelpful, NumUnhelpful);
}

void MapFamilyExtended::SortReviews() {
    SharedUtility::SortByDescending(Reviews, &MapReviewInfo::OrderBy);
}

}  // namespace quorvel
