/*
 * Looks through the map's bonuses for those held by several players of our side, and lists what we
 * could take from teammates to unite them.
 */
#include "shared/ai/common/split_bonuses.hpp"

#include "shared/foundation/collections/sequences.hpp"

namespace quorvel {

using namespace SharedUtility;

std::vector<SplitBonus> FindSplitBonuses(const Seat& seat, const std::function<bool(const Armies&)>& isQuiet) {
    const auto isQuietAndFriendly = [&](TerritoryIDType id) {
        return seat.IsFriendly(id) && isQuiet(seat.ArmiesOn(id));
    };
    const auto canTakeOver = [&](TerritoryIDType id) { return !seat.Owns(id) && !seat.OurNeighborsOf(id).empty(); };

    std::vector<SplitBonus> found;
    for (const BonusDetails& bonus : Values(seat.Map.Bonuses)) {
        if (!std::ranges::all_of(bonus.Territories, isQuietAndFriendly)) {
            continue;
        }
        const auto byOwner = GroupBy(bonus.Territories, [&](TerritoryIDType id) { return seat.OwnerOf(id); });
        // This also drops a bonus without territories, which passes the test above. From here on
        // there are at least two shares to compare.
        if (byOwner.size() < 2) {
            continue;
        }
        const auto shares = OrderByDescending(Values(byOwner), [](const TerritoryList& share) { return share.size(); });
        SplitBonus split{bonus.ID, shares[0].size() == shares[1].size(), Where(bonus.Territories, canTakeOver)};
        // Shares of 4 and 2 count only if the 4 are ours; 3 and 3 count whoever holds them, as
        // long as we touch a teammate's part.
        if (!split.Takeovers.empty() && (split.IsTied || seat.Owns(shares[0].front()))) {
            found.push_back(std::move(split));
        }
    }
    return found;
}

}  // namespace quorvel
