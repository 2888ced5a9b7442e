#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the maps. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType GetMaps{50};
inline constexpr MessageType GetMapsAuthenticated{51};
inline constexpr MessageType GetMapDetails{70};
inline constexpr MessageType GetLastModified{105};
inline constexpr MessageType GetVisionRevision{106};
inline constexpr MessageType GetMapFamily{117};
inline constexpr MessageType GetMapFamilyExtended{118};

inline constexpr auto kMapTypes = ListMessageTypes<GetMaps, GetMapsAuthenticated, GetMapDetails, GetLastModified,
                                                   GetVisionRevision, GetMapFamily, GetMapFamilyExtended>();

}  // namespace quorvel::MessageTypes
