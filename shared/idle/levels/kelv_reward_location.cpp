/*
 * Takes a reward location's text apart into its kind and its numeric id, and sends callers to the
 * handler for that kind.
 */
#include "shared/idle/levels/kelv_reward_location.hpp"

#include <stdexcept>

#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"

namespace quorvel {
namespace {

// Strips the prefix and parses the rest, so "t12" with prefix "t" gives 12. The whole identifier
// goes along to ParseInt, not just the rest.
int ParseRest(const std::string& identifier, std::string_view prefix) {
    const std::string rest = SharedUtility::RemoveFromStartOfString(identifier, prefix, false);
    return SharedUtility::ParseInt(rest, identifier);
}

}  // namespace

TerritoryIDType KelvRewardLocation::TerritoryID() const {
    return TerritoryIDType(ParseRest(_identifier, "t"));
}

BonusIDType KelvRewardLocation::BonusID() const {
    return BonusIDType(ParseRest(_identifier, "b"));
}

void KelvRewardLocation::ThrowUnlessBonus() const {
    if (!IsBonus()) {
        throw std::logic_error("Not implemented: location " + _identifier);
    }
}

void KelvRewardLocation::Switch(const std::function<void(TerritoryIDType)>& onTerritory,
                                const std::function<void(BonusIDType)>& onBonus) const {
    if (IsTerritory()) {
        onTerritory(TerritoryID());
        return;
    }
    // Checked before BonusID, so text of an unknown kind fails with an error that names the
    // location.
    ThrowUnlessBonus();
    onBonus(BonusID());
}

}  // namespace quorvel
