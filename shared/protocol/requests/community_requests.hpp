#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/community_message_types.hpp"
#include "shared/protocol/community/community_tab.hpp"
#include "shared/protocol/community/feedback.hpp"
#include "shared/protocol/maps/map_of_the_week.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

inline constexpr Request<std::optional<CommunityTabData>(Auth authOpt)> GetCommunityTabAsync{
    MessageTypes::GetCommunityTab};

// Rating and reviewing maps.

inline constexpr Request<void(Auth, MapFamilyIDType, int numStars)> RateMapAsync{MessageTypes::RateMap};

inline constexpr Request<void(Auth, MapFamilyIDType, std::string review)> SetMapReviewAsync{MessageTypes::SetMapReview};

inline constexpr Request<void(Auth, MapFamilyIDType, PlayerIDType reviewerID, std::optional<std::string> responseOpt)>
    RespondToMapReviewAsync{MessageTypes::RespondToMapReview};

inline constexpr Request<void(Auth, MapFamilyIDType, PlayerIDType reviewerID, std::optional<bool> isHelpful)>
    FindReviewHelpfulAsync{MessageTypes::FindReviewHelpful};

inline constexpr Request<void(Auth, MapFamilyIDType, bool isFavorite)> SetMapFavoriteAsync{
    MessageTypes::SetMapFavorite};

inline constexpr Request<void(Auth, MapFamilyIDType, bool showOnProfile)> SetMapShowOnProfileAsync{
    MessageTypes::SetMapShowOnProfile};

// The map of the week.

inline constexpr Request<bool(Auth, MapFamilyIDType)> VoteOnMapOfTheWeekAsync{MessageTypes::VoteOnMapOfTheWeek};

inline constexpr Request<std::optional<MapOfTheWeekData>(Auth authOpt, int weekNumber)> GetMapOfTheWeekDataAsync{
    MessageTypes::GetMapOfTheWeekData};

inline constexpr Request<std::optional<std::vector<MapOfTheWeekInfo>>()> GetAllMapsOfTheWeekAsync{
    MessageTypes::GetAllMapsOfTheWeek};

// Tags of maps and mods. The namespace `Tags` spells the categories and the entities.

inline constexpr Request<std::optional<std::vector<std::string>>(std::string category)> GetTagsAsync{
    MessageTypes::GetTags};

inline constexpr Request<void(Auth, std::string tagEntity, std::vector<std::string> votes)> TagVoteAsync{
    MessageTypes::TagVote};

inline constexpr Request<std::optional<GetTagVotesReturn>(Auth, std::string tagEntityID)> GetTagVotesAsync{
    MessageTypes::GetTagVotes};

}  // namespace quorvel::Message
