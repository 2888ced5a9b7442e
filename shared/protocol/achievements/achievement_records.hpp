/*
 * Holds two replies about achievements, each handing its members by name to a caller's io object
 * through a single Fields template.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"
#include "shared/protocol/progress/toasts.hpp"

namespace quorvel {

class BinaryIO;

struct GetAchievementsReturn {
    std::vector<AchievementEnum> Achievements;
    bool InvitedByHasValue = false;  ///< Someone invited the player.
    std::string Name;

    void Fields(auto& io) {
        io("Achievements", Achievements);
        io("InvitedByHasValue", InvitedByHasValue);
        io("Name", Name);
    }
};

struct ClientSideAchievementReturn {
    /// Every key counts as earned, whatever its value.
    Dictionary<AchievementEnum, bool> Awarded;
    // The type is written with its namespace because the member has the same name and would
    // otherwise hide it within the struct.
    std::optional<quorvel::Toasts> Toasts;

    void Fields(auto& io) {
        io("Awarded", Awarded);
        io("Toasts", Toasts);
    }
};

}  // namespace quorvel
