#pragma once

#include <functional>

#include "shared/ai/common/seat.hpp"

namespace quorvel {

/// A bonus that our side holds whole, and that pays nobody because no one player does.
struct SplitBonus {
    BonusIDType ID;
    /// The two largest shares are equal. Otherwise ours is the largest.
    bool IsTied = false;
    /// Its teammates' territories that we touch; never empty.
    TerritoryList Takeovers;
};

/// Those in which every stack `isQuiet`, and that are not for a teammate with the largest share to settle.
std::vector<SplitBonus> FindSplitBonuses(const Seat& seat, const std::function<bool(const Armies&)>& isQuiet);

}  // namespace quorvel
