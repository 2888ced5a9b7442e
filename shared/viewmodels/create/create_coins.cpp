/*
 * Works out what a game's creator may put in as coins and turns the typed boxes into settings. The
 * functions keep no state: most answer from a coin count, StatusText prices the terms through
 * GameCoinStructure, and Commit alone writes, into the GameTemplate it is given. The slider limits
 * bound only the sliders, so Commit checks the typed texts on its own against the limits of
 * GameCoinStructure.
 */
#include "shared/viewmodels/create/create_coins.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/model/settings/coins.hpp"
#include "shared/model/settings/game_template.hpp"

namespace quorvel::CreateCoins {
namespace {

constexpr int kLeastCoinsOffered = 3;
constexpr int kLeastCoinsForMegaGames = 300;
constexpr int kFirstEntryFee = 50;
constexpr int kLeastExtraCoinsSliderMax = 100;

std::string Coins(int count) {
    return SharedUtility::ToCommaString(count) + (count == 1 ? " coin" : " coins");
}

}  // namespace

bool Offered(int availableCoins) {
    return availableCoins >= kLeastCoinsOffered;
}

bool MegaGamesOffered(int availableCoins) {
    return availableCoins >= kLeastCoinsForMegaGames;
}

int EntryFeeSliderMax(int availableCoins) {
    // The lower limit is applied last, so it wins: a player with fewer coins than MinEntryFee
    // still gets MinEntryFee, and the slider's end never falls below the smallest fee that Commit
    // accepts.
    return std::max(GameCoinStructure::MinEntryFee, std::min(availableCoins, GameCoinStructure::MaxEntryFee));
}

int ExtraCoinsSliderMax(int availableCoins) {
    // With 40 coins the inner minimum is at most 40 and the result is 100, so the slider can reach
    // past what the player holds.
    return std::max(kLeastExtraCoinsSliderMax, std::min(GameCoinStructure::MaxExtraCoins, availableCoins));
}

int FirstEntryFee(std::optional<int> availableCoins) {
    return availableCoins ? std::min(kFirstEntryFee, *availableCoins) : 0;
}

std::string StatusText(int entryFee, int extraCoins, std::optional<int> megaGamePlayers) {
    if (!megaGamePlayers && entryFee == 0 && extraCoins == 0) {
        return {};
    }
    const GameCoinStructure terms = GameCoinStructure::Create(entryFee, extraCoins, megaGamePlayers);
    std::string status = "Creation cost: " + Coins(extraCoins + terms.CreationCost) +
                         "\nEntry fee: " + (entryFee == 0 ? std::string("Free!") : Coins(entryFee)) +
                         "\nPrize: " + Coins(terms.Prize);
    if (entryFee > 0) {
        status += "\nNote: Only 1v1s are possible when an entry fee is specified";
    }
    return status;
}

std::optional<std::string> Commit(GameTemplate& settings, bool free, std::string_view entryFee,
                                  std::string_view extraCoins) {
    int fee = 0;
    if (!free) {
        const std::optional<int> typed = SharedUtility::TryParseInt(entryFee);
        if (!typed) {
            return "Please ensure your entry fee is a valid number";
        }
        if (*typed < GameCoinStructure::MinEntryFee) {
            return fmt::format("Entry fee cannot be less than {}", GameCoinStructure::MinEntryFee);
        }
        if (*typed > GameCoinStructure::MaxEntryFee) {
            return fmt::format("Entry fee cannot be greater than {}", GameCoinStructure::MaxEntryFee);
        }
        fee = *typed;
    }
    // Written before the extra coins are parsed, because the rule on a single extra coin below
    // reads it back: 1 extra coin passes with a fee of 50 and is refused with a fee of 0.
    settings.CoinEntryFee = fee;
    const std::optional<int> extra = SharedUtility::TryParseInt(extraCoins);
    if (!extra) {
        return "Please ensure your extra coins is a valid number";
    }
    if (*extra < 0 || *extra > GameCoinStructure::MaxExtraCoins) {
        return fmt::format("Extra coins must be between 0 and {}", GameCoinStructure::MaxExtraCoins);
    }
    if (*extra == 1 && settings.CoinEntryFee == 0) {
        return "Extra coins cannot be 1 without an entry fee";
    }
    settings.ExtraCoins = *extra;
    return std::nullopt;
}

}  // namespace quorvel::CreateCoins
