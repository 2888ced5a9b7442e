#include "shared/protocol/players/player_summaries.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

void PlayerInfo::Fields(BinaryIO& io) {
    io(AverageTurnSpeedInSecondsMD, AverageTurnSpeedInSecondsRT, CanJoinTournaments, ClanOpt, Color, HasSignedUp,
       Reserved, LastSeen, Level, Name, OnVacationUntil, PlayerID, ProfileToken, Tag, TimesPlayedWithYou,
       TurnSpeedCount);
}

std::string PlayerInfo::ToString() const {
    return fmt::format("PlayerID={}, Name={}", PlayerID, Name);
}

void GetFriendsReturn::Fields(BinaryIO& io) {
    io(Players, ServerTime);
}

void PlayerSearchResult::Fields(BinaryIO& io) {
    io(CanJoinTournaments, ClanOpt, Color, Reserved, Level, Name, OnVacationUntil, PlayerID, ProfileToken, Tag);
}

void PlayerSearchReturn::Fields(BinaryIO& io) {
    io(Results);
}

void PlayerMetadataForClan::Fields(BinaryIO& io) {
    io(CanJoinTournaments, InactiveFor, Reserved, Level, Name, ProfileToken, Tag);
}

}  // namespace quorvel
