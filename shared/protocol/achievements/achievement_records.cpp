#include "shared/protocol/achievements/achievement_records.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

void GetAchievementsReturn::Fields(BinaryIO& io) {
    io(Achievements, InvitedByHasValue, Name);
}

void ClientSideAchievementReturn::Fields(BinaryIO& io) {
    io(Awarded, Toasts);
}

}  // namespace quorvel
