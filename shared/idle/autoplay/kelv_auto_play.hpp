#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class KelvSessionPlayer;
struct KelvTech;

/// Plays a level without a person: each pass conquers, hires, buys, fires, upgrades, researches, plans the smelters
/// and sells, through the player's ordinary operations.
namespace KelvAutoPlay {

struct Options {
    std::function<void(const std::string&)> LogOpt;
    bool ForceConquerInOrder = false;
    bool AllowConquering = true;
    std::function<bool(TerritoryIDType)> ShouldConquerOpt;
    double PercentOfMoneyToSpendOnMercs = 0.5;
    bool ConquerByDistanceOnly = false;
    bool FireMortars = true;
    bool BuyFromMarkets = true;
};

void AutoPlay(KelvSessionPlayer& sessionPlayer, const Options& options = {});
/// For developers: as many times as asked, conquers for free one territory at the edge of the player's area.
void FakeConquer(KelvSessionPlayer& sessionPlayer, int times);
void AutoPlaySmeltersAndSell(KelvSessionPlayer& sessionPlayer,
                             const std::vector<std::shared_ptr<const KelvTech>>& unownedTechs);

}  // namespace KelvAutoPlay
}  // namespace quorvel
