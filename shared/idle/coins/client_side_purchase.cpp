/*
 * Turns the id of a purchase into a price by trying the fixed table first, then the two cooldown
 * skips, then the powers by their prefix. An id that nothing matches throws, so a new item needs a
 * row or a branch here before it can be priced.
 */
#include "shared/idle/coins/client_side_purchase.hpp"

#include <stdexcept>
#include <string>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/idle/powers/kelv_power.hpp"

namespace quorvel::ClientSidePurchase {
namespace {

struct Price {
    std::string_view ID;
    int Coins;
};

// Each artifact rarity costs three times the one below it.
constexpr Price kFixed[] = {
    {KelvVictory30for30, 30},  {KelvVictory30for50, 50},   {KelvResetSpentAP, 150},
    {"KelvPoorArtifact", 20},  {"KelvCommonArtifact", 60}, {"KelvUncommonArtifact", 180},
    {"KelvRareArtifact", 540}, {"KelvEpicArtifact", 1620}, {"KelvLegendaryArtifact", 4860},
};

}  // namespace

int CostOfClientSidePurchase(std::optional<std::string_view> clientSidePurchaseID, bool isServer, double hoursSaved) {
    Assert::Fatal(clientSidePurchaseID.has_value(), "clientSidePurchaseID is null");
    const std::string_view id = *clientSidePurchaseID;
    for (const Price& price : kFixed) {
        if (price.ID == id) {
            return price.Coins;
        }
    }
    if (id == KelvArtifactCooldown) {
        // A started coin counts as a whole one: 1.5 hours come to 4.5, so 5 coins. The dig skip
        // below costs twice as much an hour, 9 coins for the same time.
        return SharedUtility::Ceiling(hoursSaved * 3);
    }
    if (id == KelvDigCooldown) {
        return SharedUtility::Ceiling(hoursSaved * 6);
    }
    if (id.starts_with(KelvPowerPrefix)) {
        // What follows the prefix has to equal the enum name of a power exactly, so renaming an
        // enumerator changes the id that is accepted.
        const std::string_view member = id.substr(KelvPowerPrefix.size());
        for (const KelvPowerType power : KelvPower::All()) {
            if (EnumName(power) == member) {
                return KelvPower::Cost(power, isServer);
            }
        }
        throw std::invalid_argument("No power named " + std::string(member));
    }
    throw std::runtime_error("Need handler for client side purchase " + std::string(id));
}

}  // namespace quorvel::ClientSidePurchase
