#pragma once

#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// A level played against a computer opponent, at a speed that grows with every tick.
struct KelvChallengeLevel {
    static constexpr double APReward = 100;  ///< For the first win.
    static constexpr double TickModifier = 1;

    KelvChallengeLevelIDType ID;
    KelvLevelIDType LevelID;  ///< The challenge's id + 1.
    std::string LevelXml;
    std::string OpponentsXml;

    /// Challenges 1 to 31.
    static const std::vector<KelvChallengeLevel>& All();
    /// The seconds that one tick of a challenge session advances, by the ticks run so far.
    static double TickSpeed(int loopIndex);
};

}  // namespace quorvel
