#include "shared/protocol/maps/map_of_the_week.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

void Motw::Fields(BinaryIO& io) {
    io(CreatedDate, ForumPostID, WeekNumber, WinningMap);
}

void MotwMap::Fields(BinaryIO& io) {
    io(Map, NominatedBy, Type, WeekNumber);
}

void MapOfTheWeekMapData::Fields(BinaryIO& io) {
    io(AverageRating, CreatorName, FamilyID, MapID, MapName, NumberOfTerritories, NumRatings, VisionRevision);
}

Thumbnail MapOfTheWeekMapData::Thumb() const {
    return MapDetails::FogThumbnail(MapID, VisionRevision);
}

void MapOfTheWeekData::Fields(BinaryIO& io) {
    io(Data, MapData, Maps, MyVote, VotesOpt);
}

void MapOfTheWeekInfo::Fields(BinaryIO& io) {
    io(CreatedDate, MapOpt, WeekNumber);
}

void MapOfTheWeekCurrentWeek::Fields(BinaryIO& io) {
    io(Data, FinishDate, Percentage, WeekNumber);
}

}  // namespace quorvel
