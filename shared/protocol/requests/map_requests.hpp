#pragma once

#include <optional>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/map_message_types.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/map/map_family.hpp"
#include "shared/protocol/maps/map_family_extended.hpp"
#include "shared/protocol/maps/map_info.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

inline constexpr Request<std::optional<std::vector<MapInfo>>()> GetMapsAsync{MessageTypes::GetMaps};

inline constexpr Request<std::optional<std::vector<MapInfo>>(Auth)> GetMapsAuthenticatedAsync{
    MessageTypes::GetMapsAuthenticated};

inline constexpr Request<std::optional<MapDetails>(MapIDType)> GetMapDetailsAsync{MessageTypes::GetMapDetails};

// These two tell a cache whether its copy of a map in development is still current.

inline constexpr Request<DateTime(MapIDType)> GetLastModifiedAsync{MessageTypes::GetLastModified};

inline constexpr Request<int(MapIDType, MapVisionType)> GetVisionRevisionAsync{MessageTypes::GetVisionRevision};

inline constexpr Request<std::optional<MapFamily>(MapFamilyIDType)> GetMapFamilyAsync{MessageTypes::GetMapFamily};

/// The family with its map, creator and ratings.
inline constexpr Request<std::optional<MapFamilyExtended>(Auth authOpt, MapFamilyIDType, bool getReviews)>
    GetMapFamilyExtendedAsync{MessageTypes::GetMapFamilyExtended};

}  // namespace quorvel::Message
