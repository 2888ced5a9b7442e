#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/messages/coin_message_types.hpp"
#include "shared/protocol/coins/coin_leaderboard.hpp"
#include "shared/protocol/coins/coin_records.hpp"
#include "shared/protocol/coins/products.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

/// What the server sells, by item number.
inline constexpr Request<std::optional<GetProductsReturn>()> GetProductsAsync{MessageTypes::GetProducts};

inline constexpr Request<int(Auth)> GetCoinsAvailableAsync{MessageTypes::GetCoinsAvailable};

/// The result is the balance that is left. Product 1 stands for any item that the client prices itself, and
/// `clientSidePurchaseIDOpt` then names it.
inline constexpr Request<int(Auth, int productID, int expectedCost, std::string purchasedFor,
                             std::optional<std::string> clientSidePurchaseIDOpt)>
    PurchaseWithCoinsAsync{MessageTypes::PurchaseWithCoins};

inline constexpr Request<std::optional<SpinWheelReturn>(Auth, bool kelvSessionOpen)> SpinWheelAsync{
    MessageTypes::SpinWheel};

inline constexpr Request<std::optional<std::vector<CoinLeaderboardPlayer>>(Auth)> GetCoinLeaderboardStatsAsync{
    MessageTypes::GetCoinLeaderboardStats};

inline constexpr Request<void(Auth, int seasonID, bool set)> SetCoinLeaderboardShowOnProfileAsync{
    MessageTypes::SetCoinLeaderboardShowOnProfile};

}  // namespace quorvel::Message
