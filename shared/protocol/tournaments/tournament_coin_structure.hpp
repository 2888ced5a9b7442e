#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/protocol/tournaments/tournament_enums.hpp"

namespace quorvel {

class BinaryIO;

/// Coins by place, for all the players of that place together.
using TournamentPrizes = Dictionary<int, int>;

/// What a tournament costs and what it pays.
struct TournamentCoinStructure {
    static constexpr int MaxEntryFee = 2000;
    static constexpr int MaxExtraCoins = 50'000;

    int CreationCost = 0;  ///< Includes the extra coins and any prize for third place.
    int EntryFee = 0;
    std::optional<int> ExtraCoins;  ///< What the creator adds to the pool.
    TournamentPrizes Prizes;
    std::optional<std::uint16_t> Version;  ///< The protocol version that the terms were worked out under.

    static int GetCreationCost(std::uint16_t clientVersion, int numPlayers, int entryFee);
    /// The terms of an elimination tournament.
    static TournamentCoinStructure Create(std::uint16_t clientVersion, TournamentType type, int numPlayers,
                                          int entryFee, int extraCoins, int numPlayersPerTeam, int numTeamsPerGame);

    static std::string ToText(TournamentState state, int creationCost, int entryFee, const TournamentPrizes& prizes,
                              bool prizesOnly, bool includeCreationCost, bool includeLineBreaks);

    void Fields(auto& io) {
        io("CreationCost", CreationCost);
        io("EntryFee", EntryFee);
        io("ExtraCoins", ExtraCoins);
        io("Prizes", Prizes);
        io("Version", Version);
    }
};

}  // namespace quorvel
