#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the coins and purchases. The numbers are part of the protocol; a new one takes a number no feature
// uses.

inline constexpr MessageType GetCoinsAvailable{139};
inline constexpr MessageType GetProducts{247};
inline constexpr MessageType PurchaseWithCoins{248};
inline constexpr MessageType SpinWheel{261};
inline constexpr MessageType GetCoinLeaderboardStats{312};
inline constexpr MessageType SetCoinLeaderboardShowOnProfile{313};

inline constexpr auto kCoinTypes = ListMessageTypes<GetCoinsAvailable, GetProducts, PurchaseWithCoins, SpinWheel,
                                                    GetCoinLeaderboardStats, SetCoinLeaderboardShowOnProfile>();

}  // namespace quorvel::MessageTypes
