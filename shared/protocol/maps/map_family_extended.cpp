#include "shared/protocol/maps/map_family_extended.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel {

void MapReviewInfoPlayer::Fields(BinaryIO& io) {
    io(Info, PlayerID, Rating);
}

void MapReviewInfo::Fields(BinaryIO& io) {
    io(CurrentUserFoundHelpful, NumHelpful, NumUnhelpful, Responder, ResponseDate, ResponseOpt, Review, ReviewDate,
       Reviewer);
}

int MapReviewInfo::OrderBy() const {
    return SaturatingSubtract(NumHelpful, NumUnhelpful);
}

void MapFamilyExtended::Fields(BinaryIO& io) {
    io(AverageRating, CreatorInfo, Family, Favorited, FavoriteOnProfile, Map, NumRatings, Reviews, YourRating);
}

void MapFamilyExtended::SortReviews() {
    SharedUtility::SortByDescending(Reviews, &MapReviewInfo::OrderBy);
}

}  // namespace quorvel
