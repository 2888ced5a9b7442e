/*
 * Converts achievements to and from their names with the shared enum helpers, using one limit for
 * both directions so that they agree.
 */
#include "shared/protocol/achievements/achievement_enum.hpp"

#include "shared/foundation/core/enum_names.hpp"

namespace quorvel {
namespace {

constexpr int kLimit = 384;

}  // namespace

std::string ToString(AchievementEnum achievement) {
    return EnumName<kLimit>(achievement);
}

std::optional<AchievementEnum> ParseAchievement(std::string_view name) {
    return ParseEnumName<AchievementEnum, kLimit>(name);
}

}  // namespace quorvel
