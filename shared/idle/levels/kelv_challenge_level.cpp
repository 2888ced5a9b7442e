#include "shared/idle/levels/kelv_challenge_level.hpp"

namespace quorvel {

const std::vector<KelvChallengeLevel>& KelvChallengeLevel::All() {
    static const std::vector<KelvChallengeLevel> all = [] {
        std::vector<KelvChallengeLevel> levels;
        for (int id = 1; id <= 31; ++id) {
            levels.push_back({KelvChallengeLevelIDType(id), KelvLevelIDType(id + 1), {}, {}});
        }
        return levels;
    }();
    return all;
}

double KelvChallengeLevel::TickSpeed(int loopIndex) {
    double base = 200000;
    if (loopIndex < 120) {
        base = 30;
    } else if (loopIndex < 500) {
        base = 3000;
    } else if (loopIndex < 1000) {
        base = 6000;
    } else if (loopIndex < 2000) {
        base = 20000;
    }
    return base * TickModifier;
}

}  // namespace quorvel
