#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/map/map_family.hpp"

namespace quorvel {

class BinaryIO;

struct MapReviewInfoPlayer {
    PlayerInfo2 Info;
    PlayerIDType PlayerID;
    int Rating = 0;

    void Fields(auto& io) {
        io("Info", Info);
        io("PlayerID", PlayerID);
        io("Rating", Rating);
    }
};

struct MapReviewInfo {
    std::optional<bool> CurrentUserFoundHelpful;
    int NumHelpful = 0;
    int NumUnhelpful = 0;
    std::optional<MapReviewInfoPlayer> Responder;
    DateTime ResponseDate;
    std::optional<std::string> ResponseOpt;
    std::string Review;
    DateTime ReviewDate;
    MapReviewInfoPlayer Reviewer;

    int OrderBy() const;

    // Who may do what to a review: the map's page offers it and the server refuses the rest.
    /// Only the map's creator answers its reviews.
    static bool MayRespond(PlayerIDType player, PlayerIDType mapCreator) { return player == mapCreator; }
    /// A map is rated and reviewed by those who play on it, never by its creator, whose stars would count in its
    /// rating.
    static bool MayRate(PlayerIDType player, PlayerIDType mapCreator) { return player != mapCreator; }
    /// Anyone but its writer finds a review helpful or not.
    static bool MayJudge(PlayerIDType player, PlayerIDType reviewer) { return player != reviewer; }

    void Fields(auto& io) {
        io("CurrentUserFoundHelpful", CurrentUserFoundHelpful);
        io("NumHelpful", NumHelpful);
        io("NumUnhelpful", NumUnhelpful);
        io("Responder", Responder);
        io("ResponseDate", ResponseDate);
        io("ResponseOpt", ResponseOpt);
        io("Review", Review);
        io("ReviewDate", ReviewDate);
        io("Reviewer", Reviewer);
    }
};

/// Everything that a map's page shows.
struct MapFamilyExtended {
    double AverageRating = 0;
    PlayerInfo2 CreatorInfo;
    MapFamily Family;
    bool Favorited = false;
    bool FavoriteOnProfile = false;
    std::shared_ptr<const MapDetails> Map;  ///< The current version.
    int NumRatings = 0;
    std::vector<MapReviewInfo> Reviews;
    std::optional<int> YourRating;

    /// The most helpful first.
    void SortReviews();

    void Fields(auto& io) {
        io("AverageRating", AverageRating);
        io("CreatorInfo", CreatorInfo);
        io("Family", Family);
        io("Favorited", Favorited);
        io("FavoriteOnProfile", FavoriteOnProfile);
        io("Map", Map);
        io("NumRatings", NumRatings);
        io("Reviews", Reviews);
        io("YourRating", YourRating);
    }
};

}  // namespace quorvel
