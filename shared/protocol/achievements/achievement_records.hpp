#pragma once

#include <string>
#include <vector>

#include "shared/protocol/achievements/achievement_enum.hpp"

namespace quorvel {

class BinaryIO;

struct GetAchievementsReturn {
    std::vector<AchievementEnum> Achievements;
    bool InvitedByHasValue = false;  ///< Someone invited the player.
    std::string Name;

    void Fields(BinaryIO& io);
};

}  // namespace quorvel
