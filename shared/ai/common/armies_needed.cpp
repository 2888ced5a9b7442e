#include "shared/ai/common/armies_needed.hpp"

#include <limits>

namespace quorvel {

double AttackersToKill(double defenders, double offenseKillRate) {
    if (offenseKillRate > 0) {
        return defenders / offenseKillRate;
    }
    return defenders > 0 ? std::numeric_limits<double>::infinity() : 0;
}

}  // namespace quorvel
