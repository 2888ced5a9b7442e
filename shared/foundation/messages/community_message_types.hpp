#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the community. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType RateMap{162};
inline constexpr MessageType SetMapReview{163};
inline constexpr MessageType RespondToMapReview{164};
inline constexpr MessageType SetMapFavorite{165};
inline constexpr MessageType SetMapShowOnProfile{166};
inline constexpr MessageType FindReviewHelpful{167};
inline constexpr MessageType VoteOnMapOfTheWeek{214};
inline constexpr MessageType GetMapOfTheWeekData{216};
inline constexpr MessageType GetAllMapsOfTheWeek{217};
inline constexpr MessageType GetCommunityTab{271};
inline constexpr MessageType GetTags{317};
inline constexpr MessageType TagVote{318};
inline constexpr MessageType GetTagVotes{319};

inline constexpr auto kCommunityTypes =
    ListMessageTypes<RateMap, SetMapReview, RespondToMapReview, SetMapFavorite, SetMapShowOnProfile, FindReviewHelpful,
                     VoteOnMapOfTheWeek, GetMapOfTheWeekData, GetAllMapsOfTheWeek, GetCommunityTab, GetTags, TagVote,
                     GetTagVotes>();

}  // namespace quorvel::MessageTypes
