#include "shared/protocol/achievements/achievement_enum.hpp"

#include "shared/foundation/core/enum_names.hpp"

namespace quorvel {

std::string ToString(AchievementEnum achievement) {
    return EnumName<384>(achievement);
}

}  // namespace quorvel
