#include "shared/protocol/clans/clan_war.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

void ClanWar::Fields(BinaryIO& io) {
    io(CreatedDate, FinishedDate, ID, NextUpdateDate, Settings, ThumbnailDirty, ThumbnailRev);
}

void ClanWarTimeslot::Fields(BinaryIO& io) {
    io(ClanWarID, CreatedDate, ID, NoGamesMadeFor, Started, StartTime, Templates, Time);
}

void GetClanWarTimeslotGameInfo::Fields(BinaryIO& io) {
    io(GameID, GameName, Players, TemplateID);
}

void GetClanWarTimeslotReturn::Fields(BinaryIO& io) {
    io(FreeWins, GamesMade, HiddenQueued, PlayerMetadata, Templates, Timeslot, VisibleQueued, War);
}

}  // namespace quorvel
