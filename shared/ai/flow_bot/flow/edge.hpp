#pragma once

#include <compare>

#include "shared/ai/flow_bot/map/bot_map.hpp"

namespace quorvel::Malvik {

/// A move that the bot considers. One from a territory to itself stands for staying, or for strengthening it.
struct Edge {
    const BotTerritory* Start = nullptr;
    const BotTerritory* End = nullptr;
    /// The bonus income that it gains or protects for each army that it costs. Infinite or NaN where it costs none.
    double Score = 0;
    /// It leads into an opponent's bonus, and so deserves more armies than it strictly needs.
    bool IsDump = false;

    bool IsStay() const { return Start == End; }
};

/// The better move is the lesser: by score, then by the fewer armies at its end. A NaN ties with every score, so this
/// is no consistent order.
inline std::weak_ordering Compare(const Edge& first, const Edge& second) {
    if (first.Score > second.Score) {
        return std::weak_ordering::less;
    }
    if (first.Score < second.Score) {
        return std::weak_ordering::greater;
    }
    return std::pair(first.End->Armies, first.End->ID) <=> std::pair(second.End->Armies, second.End->ID);
}

}  // namespace quorvel::Malvik
