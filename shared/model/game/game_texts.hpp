#pragma once

#include <string>
#include <string_view>

#include "shared/model/game/game_enums.hpp"

namespace quorvel {

class GameZk;
struct GamePlayer;

namespace ZkUtility {

// Captions. They throw for a value that has no name.
std::string ToFriendlyStringRoundingMode(RoundingModeEnum mode);
std::string ToFriendlyStringMoveOrder(MoveOrderEnum order);
std::string ToFriendlyStringAttackTransfer(AttackTransferEnum mode);
std::string ToFriendlyStringGamePlayerState(GamePlayerState state);
std::string ToFriendlyStringGameFogLevel(GameFogLevel fog);

/// Why the player cannot join a coin game or tournament, which `itemJoining` names.
std::string InsufficientCoinsMessage(std::string_view itemJoining, int entryFee, int prize, int numCoinsHave);
/// "Ann was booted from the game by Bob after they did not take their turn for 2 days"
std::string BootedMessage(const GamePlayer& player, const GameZk& game, bool replacedWithAI);

/// "Slot A"
std::string SlotText(SlotType slot);

/// The rank of someone who has none.
inline constexpr int kUnranked = 2'000'000'000;
/// "22", "22nd" or "Unranked"
std::string RankString(int rank, bool includeSuffix);

/// The name that links a bonus to its shape in the map's drawing: the ASCII letters and digits of its own.
std::string BonusLinkNameOfBonus(std::string_view bonusName);

}  // namespace ZkUtility
}  // namespace quorvel
