#pragma once

#include <optional>
#include <string_view>

#include "shared/foundation/core/containers.hpp"

namespace quorvel {

/// What a coin game pays and costs.
struct GameCoinStructure {
    static constexpr int MinEntryFee = 2;
    static constexpr int MaxEntryFee = 20'000;
    static constexpr int MaxExtraCoins = 50'000;

    int EntryFee = 0;
    /// What the creator adds to the pot.
    int ExtraCoins = 0;
    bool MustBeTwoPlayers = false;
    int Prize = 0;
    /// What the creator pays besides the extra coins.
    int CreationCost = 0;

    static GameCoinStructure Create(int entryFee, int extraCoins, std::optional<int> megaGamePlayers = {});
    /// One percent of all entry fees, and at least one coin.
    static int GetCreationCost(int entryFee, int numPlayers);
    static int CostToCreateMegaGame(int numPlayers);
};

/// A tournament's prizes by place, from a JSON object such as {"1": 90, "2": 30}.
Dictionary<int, int> ParsePrizes(std::string_view json);

}  // namespace quorvel
