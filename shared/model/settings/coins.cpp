/*
 * Works out the prize and creation cost of a coin game, and reads prize tables from JSON.
 */
#include "shared/model/settings/coins.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel {

GameCoinStructure GameCoinStructure::Create(int entryFee, int extraCoins, std::optional<int> megaGamePlayers) {
    constexpr int kPayingPlayers = 2;
    constexpr double kWinnersShare = 0.9;

    const bool hasFee = entryFee > 0;
    // Doubling the fee as a double avoids int overflow. A fee of zero or less adds nothing, but
    // extra coins still make a prize.
    const double fees = hasFee ? static_cast<double>(entryFee) * kPayingPlayers : 0;
    // A fee of 100 with 50 extra coins gives a prize of 0.9 * 250 = 225 and a creation cost of 2,
    // plus the mega game cost if a player count is given.
    return {.EntryFee = entryFee,
            .ExtraCoins = extraCoins,
            .MustBeTwoPlayers = hasFee,
            .Prize = TruncateToInt(kWinnersShare * (fees + extraCoins)),
            .CreationCost = SaturatingAdd(hasFee ? GetCreationCost(entryFee, kPayingPlayers) : 0,
                                          megaGamePlayers ? CostToCreateMegaGame(*megaGamePlayers) : 0)};
}

// One percent of all fees, but at least 1 coin: two fees of 25 give 0.5, which becomes 1.
int GameCoinStructure::GetCreationCost(int entryFee, int numPlayers) {
    // Rounded up from the floating-point product, as the server does when it charges.
    return std::max(SharedUtility::Ceiling(SaturatingMultiply(entryFee, numPlayers) * 0.01), 1);
}

int GameCoinStructure::CostToCreateMegaGame(int numPlayers) {
    constexpr int kCheapSeats = 60;
    const std::int64_t cheap = std::min(numPlayers, kCheapSeats);
    // The first 60 seats cost 5 each and later ones 10, so 70 players cost 300 + 100 = 400.
    return SaturateToInt(5 * cheap + 10 * (numPlayers - cheap));
}

Dictionary<int, int> ParsePrizes(std::string_view json) {
    const JsonValue root = JsonValueUtility::Parse(json);
    Dictionary<int, int> prizes;
    for (const auto& [place, coins] : JsonValueUtility::AsObjectOrThrow(root).items()) {
        // JSON keys are text, so the place is parsed into a number first.
        SharedUtility::Add(prizes, SharedUtility::ParseInt(place), JsonValueUtility::AsIntOrThrow(coins, place));
    }
    return prizes;
}

}  // namespace quorvel
