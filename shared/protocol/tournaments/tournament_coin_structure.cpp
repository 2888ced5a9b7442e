#include "shared/protocol/tournaments/tournament_coin_structure.hpp"

#include <string_view>

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/phrases.hpp"

namespace quorvel {
namespace {

/// From the version after this one, a free tournament costs more to create.
constexpr std::uint16_t kLastVersionWithoutSurcharge = 160;
constexpr int kFreeTournamentSurcharge = 3;

/// Single precision, as on the server, which must arrive at the same prizes. A lone coin is not divided.
int ShareOf(int coins, float fraction) {
    return coins == 1 ? 1 : TruncateToInt(static_cast<float>(coins) * fraction);
}

int RoundDownToMultiple(int coins, int step) {
    return coins / step * step;
}

std::string Coins(int count) {
    return SharedUtility::ToCommaString(count) + (count == 1 ? " coin" : " coins");
}

}  // namespace

int TournamentCoinStructure::GetCreationCost(std::uint16_t clientVersion, int numPlayers, int entryFee) {
    const int surcharge = entryFee == 0 && clientVersion > kLastVersionWithoutSurcharge ? kFreeTournamentSurcharge : 0;
    return SaturatingAdd(entryFee, SharedUtility::Ceiling(numPlayers / 4.0) + surcharge);
}

TournamentCoinStructure TournamentCoinStructure::Create(std::uint16_t clientVersion, TournamentType type,
                                                        int numPlayers, int entryFee, int extraCoins,
                                                        int numPlayersPerTeam, int numTeamsPerGame) {
    Assert::Fatal(IsElimination(type), "Type invalid");
    Assert::Fatal(numPlayersPerTeam >= 1 && numTeamsPerGame >= 2, "A game needs two teams with a player each");
    TournamentCoinStructure terms{
        .CreationCost = SaturatingAdd(GetCreationCost(clientVersion, numPlayers, entryFee), extraCoins),
        .EntryFee = entryFee,
        .ExtraCoins = extraCoins,
        .Version = clientVersion,
    };

    const int pool = ShareOf(SaturatingAdd(SaturatingMultiply(numPlayers, entryFee), terms.CreationCost), 0.9F);
    const int winnersShare = ShareOf(pool, 0.7F);
    if (winnersShare < 1) {
        return terms;
    }

    // Second place never gets as much as first, and what its players cannot split evenly goes to the winners.
    const int rest = pool - winnersShare;
    const int runnersUp = SaturatingMultiply(numTeamsPerGame - 1, numPlayersPerTeam);
    const int second = RoundDownToMultiple(rest == winnersShare ? rest - 1 : rest, runnersUp);
    terms.Prizes[1] = RoundDownToMultiple(pool - second, numTeamsPerGame);
    if (second >= 1) {
        terms.Prizes[2] = second;
    }

    // The prize for third place comes from the creator, not from the pool.
    const int third = RoundDownToMultiple(TruncateToInt(static_cast<float>(second) * 0.5F), numTeamsPerGame);
    if (type == TournamentType::DoubleElimination && third >= numTeamsPerGame) {
        terms.Prizes[3] = third;
        terms.CreationCost = SaturatingAdd(terms.CreationCost, third);
    }
    return terms;
}

std::string TournamentCoinStructure::ToText(TournamentState state, int creationCost, int entryFee,
                                            const TournamentPrizes& prizes, bool prizesOnly, bool includeCreationCost,
                                            bool includeLineBreaks) {
    const std::string_view lineEnd = includeLineBreaks ? "\n" : "";
    std::string text;
    if (!prizesOnly) {
        if (includeCreationCost) {
            text += fmt::format("Creation cost: {}.{}", Coins(creationCost), lineEnd);
        }
        text += fmt::format("Entry fee: {}  {}", entryFee == 0 ? "Free!" : Coins(entryFee) + ".", lineEnd);
    }

    // Until the tournament starts, nobody knows how many will pay the fee.
    const std::string_view upTo = state == TournamentState::WaitingForPlayers && entryFee > 0 ? "up to " : "";
    for (const int place : SharedUtility::OrderBy(Keys(prizes), std::identity())) {
        text += fmt::format("{}{} place prize: {}{}.  {}", place, SharedUtility::NumberSuffix(place), upTo,
                            Coins(prizes.at(place)), lineEnd);
    }
    return text;
}

}  // namespace quorvel
