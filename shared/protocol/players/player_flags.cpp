/*
 * Decides whether a flag counts as enabled, passing three temporary features without their stored
 * bit unless the caller opts out.
 */
#include "shared/protocol/players/player_flags.hpp"

namespace quorvel {

bool PlayerFlagsBitflags::IsEnabled(PlayerFlags flag, bool includeTempFlags) const {
    using enum PlayerFlags;
    const bool isTemporary = flag == CanUseBombCard || flag == CanUseCommanders || flag == CanUseAPIs;
    return (includeTempFlags && isTemporary) || Bitflags::IsEnabled(flag);
}

}  // namespace quorvel
