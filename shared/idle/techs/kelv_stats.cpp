#include "shared/idle/techs/kelv_stats.hpp"

#include "shared/foundation/core/assert.hpp"

namespace quorvel {

void KelvStats::ResetStats(double tick) {
    Assert::Fatal(tick > 0, "tick <= 0");
    Tick = tick;
    ArmiesPerSecond = 0;
    MoneyPerSecond = 0;
    ResourcesPerSec.clear();
}

}  // namespace quorvel
