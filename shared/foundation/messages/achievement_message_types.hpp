#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the achievements. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType GetAchievements{179};
inline constexpr MessageType ClientSideAchievement{279};

inline constexpr auto kAchievementTypes = ListMessageTypes<GetAchievements, ClientSideAchievement>();

}  // namespace quorvel::MessageTypes
