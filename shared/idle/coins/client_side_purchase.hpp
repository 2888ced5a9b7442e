#pragma once

#include <optional>
#include <string_view>

namespace quorvel::ClientSidePurchase {

inline constexpr std::string_view KelvVictory30for30 = "KelvVictory30for30";
inline constexpr std::string_view KelvVictory30for50 = "KelvVictory30for50";
inline constexpr std::string_view KelvResetSpentAP = "KelvResetSpentAP";
inline constexpr std::string_view KelvDigCooldown = "KelvDigCooldown";
inline constexpr std::string_view KelvArtifactCooldown = "KelvArtifactCooldown";
inline constexpr std::string_view KelvPowerPrefix = "KelvPower_";

/// The price in coins of an Idle item. `hoursSaved` prices the two cooldown skips.
int CostOfClientSidePurchase(std::optional<std::string_view> clientSidePurchaseID, bool isServer, double hoursSaved);

}  // namespace quorvel::ClientSidePurchase
