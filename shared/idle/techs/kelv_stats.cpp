#include "shared/idle/techs/kelv_stats.hpp"

#include "shared/foundation/core/assert.hpp"

namespace quorvel {

void KelvStats::ResetStats(double tick) {
    Assert::Fatal(tick > 0, "tick <= 0");
    Tick = tick;
    ArmiesPerSecond = 0;
    MoneyPerSecond = 0;
    _ratesInStep = 0;
}

double& KelvStats::ResourceRateAdded(KelvResourceType type) {
    std::uint32_t& hint = _rateHints[static_cast<std::uint32_t>(type) & (_rateHints.size() - 1)];
    // A step mostly makes what the last one made, in the same order: the next entry is then already this one's.
    if (_ratesInStep < ResourcesPerSec.size()) {
        auto next = ResourcesPerSec.nth(_ratesInStep);
        if (next->first == type) {
            next.value() = 0;
            hint = static_cast<std::uint32_t>(_ratesInStep++);
            return next.value();
        }
    }
    auto found = ResourcesPerSec.find(type);
    if (found != ResourcesPerSec.end() && static_cast<std::size_t>(found - ResourcesPerSec.begin()) < _ratesInStep) {
        hint = static_cast<std::uint32_t>(found - ResourcesPerSec.begin());
        return found.value();
    }
    EndStep();
    hint = static_cast<std::uint32_t>(_ratesInStep++);
    return ResourcesPerSec.emplace(type, 0.0).first.value();
}

void KelvStats::EndStep() {
    if (_ratesInStep < ResourcesPerSec.size()) {
        ResourcesPerSec.erase(ResourcesPerSec.nth(_ratesInStep), ResourcesPerSec.end());
    }
}

}  // namespace quorvel
