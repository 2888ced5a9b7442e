/*
 * Prices and sells a market's goods, where each purchase makes the next one dearer.
 * MultiplierRaisedBy gives the rise, CostToPurchase averages the price over it, and MaxCanAfford
 * solves that same formula backwards for the quantity. PurchaseItem charges the player, hands over
 * the goods and only then raises Multiplier, which all goods of the market share, so buying one
 * good also raises the price of the others.
 */
#include "shared/idle/assets/market.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/session/kelv_session.hpp"

namespace quorvel {

std::vector<KelvResourceType> KelvAssetMarket::ResourceTypesAvailable() const {
    std::vector<KelvResourceType> types;
    for (const auto& [type, rise] : Resources) {
        types.push_back(type);
    }
    return types;
}

double KelvAssetMarket::MultiplierRaisedBy(const KelvSession& session, KelvResourceType res,
                                           double numPurchasing) const {
    // At this revision each unit raises the factor by a whole 1 whatever the good; at others the
    // good's own entry counts, so 5 units at 0.01 raise it by 0.05.
    if (session.LevelRevision == 17) {
        return numPurchasing;
    }
    return Resources.at(res) * numPurchasing;
}

double KelvAssetMarket::CostToPurchase(const KelvSession& session, KelvResourceType res, double quantity) const {
    const double p = session.Level().BaseSellPrice(res);
    const double m = Multiplier;
    // With a base price of 10, a factor of 1 and a rise of 0.1 per unit, 4 units run from 10 to 14
    // each: (10 + 14) * 4 * 0.5 = 48.
    return (p * m + p * (m + MultiplierRaisedBy(session, res, quantity))) * quantity * 0.5;
}

double KelvAssetMarket::MaxCanAfford(const KelvSession& session, KelvResourceType res, double money) const {
    const double p = session.Level().BaseSellPrice(res);
    const double m = Multiplier;
    const double a = MultiplierRaisedBy(session, res, 1);
    // The positive root of p*a*q*q/2 + p*m*q = money, which is CostToPurchase set equal to the
    // money. With p = 10, m = 1, a = 0.1 and money = 50 it is about 4.14, so 4 units. Without a
    // rise the formula would divide by zero, and the price is simply flat.
    double q = a != 0 ? std::floor((std::sqrt(p * p * m * m + 2 * p * a * money) - p * m) / (p * a))
                      : std::floor(money / (p * m));
    // The square root can land a hair high; the answer must be a quantity that the money pays for.
    while (q > 0 && CostToPurchase(session, res, q) > money) {
        q -= 1;
    }
    return std::max(q, 0.0);
}

void KelvAssetMarket::PurchaseItem(KelvSessionPlayer& player, KelvResourceType res, double numItems) {
    Assert::Fatal(Resources.contains(res), "Invalid market item");
    const KelvSession& session = player.Session();
    const double cost = CostToPurchase(session, res, numItems);
    if (player.Money < cost) {
        throw std::runtime_error(fmt::format("Can't afford to buy {} {} cost={} max={}",
                                             SharedUtility::DoubleToString(numItems), KelvResource::Get(res).Name,
                                             SharedUtility::DoubleToString(cost),
                                             SharedUtility::DoubleToString(MaxCanAfford(session, res, player.Money))));
    }
    if (cost > 0) {
        player.ConsumeMoney(cost, KelvMoneyDestination::BuyFromMarket);
    }
    player.AwardResources(res, numItems);
    if (Multiplier < 1) {
        // Only units bought while the factor is below 1 count as profit. From 0.8 with a rise of
        // 0.05 that is at most 4 units; at a base price of 10 they cost 36 against 40, a profit of
        // 4. A rise of 0 makes the limit infinite, so numItems stands.
        const double q = std::min(numItems, (1 - Multiplier) / Resources.at(res));
        if (q > 0) {
            const double p = session.Level().BaseSellPrice(res);
            const double profit = q * (p - CostToPurchase(session, res, q) / q);
            if (profit >= 0) {
                player.ProfitEarnedFromMarkets += profit;
            }
        }
    }
    // Must follow the cost and the profit, since both read Multiplier as it was before the
    // purchase.
    Multiplier += MultiplierRaisedBy(session, res, numItems);
    Assert::Fatal(player.Money >= 0, "Money={}", player.Money);
}

void KelvAssetMarket::PurchaseUpgrade(KelvSessionPlayer&, double) {
    throw InvalidOperationException("A market has no upgrades");
}

std::string KelvAssetMarket::ToString() const {
    std::vector<std::string> resources;
    for (const auto& [type, rise] : Resources) {
        resources.push_back(KelvResource::Get(type).MemberName + "=" + SharedUtility::DoubleToString(rise));
    }
    return fmt::format("Market Index={} Mult={} Resources={}", MarketIndex, SharedUtility::DoubleToString(Multiplier),
                       SharedUtility::JoinStrings(resources, ","));
}

std::shared_ptr<KelvAsset> KelvAssetMarket::CloneSpecific() const {
    auto copy = std::make_shared<KelvAssetMarket>();
    copy->MarketIndex = MarketIndex;
    copy->Multiplier = Multiplier;
    copy->Resources = Resources;
    return copy;
}

}  // namespace quorvel
