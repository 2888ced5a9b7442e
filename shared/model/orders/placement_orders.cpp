/*
 * Prices and applies the orders that place armies and cities. Pricing only reads the standing and
 * the settings, while applying changes the standing and charges nothing, so payment has to be
 * handled by the caller.
 */
#include "shared/model/orders/placement_orders.hpp"

#include <algorithm>

#include "shared/foundation/collections/equality.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {

int GameOrderDeploy::Cost(ResourceType resource, const GameSettings& settings, int armiesDeployedSoFarThisTurn,
                          const GameStanding&) const {
    if (resource != ResourceType::Gold || Free) {
        return 0;
    }
    // The price is the difference of two running totals, so splitting a deployment does not change
    // the sum: 3 armies and then 2 cost the same as 5 at once, provided the caller passes 3 as the
    // count so far for the second order.
    return settings.CostOfBuyingArmies(SaturatingAdd(armiesDeployedSoFarThisTurn, NumArmies)) -
           settings.CostOfBuyingArmies(armiesDeployedSoFarThisTurn);
}

void GameOrderDeploy::ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const {
    TerritoryStanding& territory = standing.Territory(DeployOn);
    Assert::Fatal(ZkUtility::AreArmiesVisible(territory.FogLevel),
                  "Deploy on fogged territory. TerrID={} DeployBy={} GameID={} turnNumber={} fogLevel={}", DeployOn,
                  PlayerID, game.ID, turnNumber, EnumName(territory.FogLevel));
    Assert::Fatal(territory.OwnerPlayerID == PlayerID, "Deploy on spot we don't own");
    territory.NumArmies = territory.NumArmies.Add(Armies(NumArmies));
}

int GameOrderPurchase::Cost(ResourceType resource, const GameSettings& settings, int,
                            const GameStanding& standing) const {
    if (resource != ResourceType::Gold) {
        return 0;
    }
    int total = 0;
    for (const auto& [territoryID, numCities] : BuildCities) {
        Assert::Fatal(settings.CommerceCityBaseCost.has_value(), "No cities allowed");
        const int built = standing.Territory(territoryID).NumStructures(StructureType::City);
        const std::int64_t firstPrice = SaturatingAdd(*settings.CommerceCityBaseCost, built);
        // A negative number of cities is priced as zero, so it can't lower the total.
        const std::int64_t count = std::max(numCities, 0);
        // The prices form a rising series. With a base cost of 10, 2 cities standing and 3
        // ordered, this is 3 * 12 + 3 = 39, that is 12 + 13 + 14. The 64-bit count keeps the
        // products from overflowing before the sum is clamped to int.
        total = SaturateToInt(total + count * firstPrice + count * (count - 1) / 2);
    }
    return total;
}

void GameOrderPurchase::ApplySpecific(const GameZk&, GameStanding& standing, int) const {
    for (const auto& [territoryID, numCities] : BuildCities) {
        TerritoryStanding& territory = standing.Territory(territoryID);
        // Cities for a territory that the player does not hold are skipped silently, whereas a
        // deployment there fails an assertion.
        if (territory.OwnerPlayerID == PlayerID) {
            territory.AddOrRemoveStructures(StructureType::City, numCities);
        }
    }
}

void GameOrderPick::ApplySpecific(const GameZk&, GameStanding&, int) const {
    throw InvalidOperationException("A pick is never applied as an order");
}

}  // namespace quorvel
