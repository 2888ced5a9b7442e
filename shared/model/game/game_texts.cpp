/*
 * Turns game values into the English text that players read: captions for enum values, coin
 * amounts, ranks and slots, and the notices for a refused join or a booted player. It also derives
 * the name that ties a bonus to its drawing. The functions hold no game state and can be called in
 * any order. Digit grouping, ordinals, slot letters and durations come from SharedUtility, and the
 * sentences are put together here.
 */
#include "shared/model/game/game_texts.hpp"

#include <fmt/format.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/game_zk.hpp"

namespace quorvel::ZkUtility {
namespace {

// Only exactly 1 takes the singular, so 0 gives "0 coins".
std::string Coins(int count) {
    return SharedUtility::ToCommaString(count) + (count == 1 ? " coin" : " coins");
}

}  // namespace

std::string ToFriendlyStringRoundingMode(RoundingModeEnum mode) {
    switch (mode) {
        case RoundingModeEnum::WeightedRandom: return "Weighted random";
        case RoundingModeEnum::StraightRound: return "Straight round";
    }
    // Reached when no case matches, for example after a cast from an integer. As the switch has no
    // default label, a compiler that checks enum switches can report a new enumerator without a
    // case.
    throw InvalidOperationException("RoundingMode");
}

std::string ToFriendlyStringMoveOrder(MoveOrderEnum order) {
    switch (order) {
        case MoveOrderEnum::Random: return "Random";
        case MoveOrderEnum::Cycle: return "Cycle";
        case MoveOrderEnum::NoLuckCycle: return "No-luck Cycle";
    }
    throw InvalidOperationException("MoveOrder");
}

std::string ToFriendlyStringAttackTransfer(AttackTransferEnum mode) {
    switch (mode) {
        case AttackTransferEnum::Attack: return "Attack Only";
        case AttackTransferEnum::Transfer: return "Transfer Only";
        case AttackTransferEnum::AttackTransfer: return "Attack or Transfer";
    }
    throw InvalidOperationException(std::to_string(static_cast<int>(mode)));
}

std::string ToFriendlyStringGamePlayerState(GamePlayerState state) {
    switch (state) {
        case GamePlayerState::Invited: return "Invited";
        case GamePlayerState::Playing: return "Playing";
        case GamePlayerState::Eliminated: return "Eliminated";
        case GamePlayerState::Won: return "Won";
        case GamePlayerState::Declined: return "Declined";
        case GamePlayerState::RemovedByHost: return "Removed by Host";
        case GamePlayerState::SurrenderAccepted: return "Surrender Accepted";
        case GamePlayerState::Booted: return "Booted";
        case GamePlayerState::EndedByVote: return "Ended by vote";
    }
    throw InvalidOperationException(std::to_string(static_cast<int>(state)));
}

// The captions do not mirror the enumerator names: ModerateFog reads "Dense Fog" while Foggy reads
// "Normal Fog". Go by this table when matching text to a level.
std::string ToFriendlyStringGameFogLevel(GameFogLevel fog) {
    switch (fog) {
        case GameFogLevel::NoFog: return "No Fog";
        case GameFogLevel::LightFog: return "Light Fog";
        case GameFogLevel::ModerateFog: return "Dense Fog";
        case GameFogLevel::Foggy: return "Normal Fog";
        case GameFogLevel::VeryFoggy: return "Heavy Fog";
        case GameFogLevel::ExtremeFog: return "Complete Fog";
    }
    throw InvalidOperationException("Need handler");
}

std::string InsufficientCoinsMessage(std::string_view itemJoining, int entryFee, int prize, int numCoinsHave) {
    // The arguments follow the placeholders, not the parameter order: {2} is what the player has
    // and {3} is the prize. Since {0} appears twice, itemJoining must read well after "This" and
    // after "of this".
    return fmt::format(
        "This {0} requires {1} to join, yet you only have {2}.  The winner of this {0} will receive {3}.  "
        "Please deposit coins and try again.",
        itemJoining, Coins(entryFee), Coins(numCoinsHave), Coins(prize));
}

std::string BootedMessage(const GamePlayer& player, const GameZk& game, bool replacedWithAI) {
    std::string text = player.Player.value().DisplayName + " was booted from the game";
    // The booter is named only if they have a seat in this game. The contains test must come
    // first, because at() needs an id that is present; otherwise the phrase is simply left out.
    if (player.BootedBy && game.Players.contains(*player.BootedBy)) {
        text += " by " + game.Players.at(*player.BootedBy).Player.value().DisplayName;
    }
    if (player.BootedDuration) {
        text +=
            " after they did not take their turn for " + SharedUtility::TurnForFriendlyString(*player.BootedDuration);
    }
    if (replacedWithAI) {
        // The full stop comes first here because the text so far has none.
        text += ".  They will now be replaced with an AI-controlled player.";
    }
    return text;
}

std::string SlotText(SlotType slot) {
    return "Slot " + SharedUtility::ToHumanLetters(slot.GetValue());
}

std::string RankString(int rank, bool includeSuffix) {
    // kUnranked is an ordinary int, so without this test it would be printed as 2000000000.
    if (rank == kUnranked) {
        return "Unranked";
    }
    return std::to_string(rank) + (includeSuffix ? SharedUtility::NumberSuffix(rank) : "");
}

std::string BonusLinkNameOfBonus(std::string_view bonusName) {
    // Built on the first call and then reused. Whole runs of other characters are dropped, so
    // "West Africa (2)" becomes "WestAfrica2", and names that differ only in spaces or punctuation
    // end up equal.
    static const Regex kOtherCharacters("[^a-zA-Z0-9]+");
    return kOtherCharacters.Replace(bonusName, "");
}

}  // namespace quorvel::ZkUtility
