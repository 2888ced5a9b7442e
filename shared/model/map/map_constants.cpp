/*
 * Answers which revision a map has and which maps are packaged, from constant tables. GetRevision
 * and QuorcCachedMaps read the same rows, so one row settles both answers for a map.
 * KelvCachedMaps has a list of its own. Both lists are returned as spans over static storage, so
 * callers own nothing.
 */
#include "shared/model/map/map_constants.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace quorvel::MapConstants {
namespace {

struct KnownMap {
    MapIDType ID;
    int Revision;
    // True unless a row says otherwise, so rows with just an id and a revision count as packaged.
    bool Packaged = true;
};

// Ids must be unique, as GetRevision stops at the first match. The order of the rows is also the
// order of QuorcCachedMaps.
constexpr KnownMap kKnownMaps[] = {
    {EarthMapID, 20},
    {.ID = EuropeMapID, .Revision = 26, .Packaged = false},
    {FinalEarthMapID, 228},
    {EuropeChallengeMapMapID, 32},
    {.ID = DoubleEarthMapID, .Revision = 2, .Packaged = false},
    {TutorialMapID, 10},
    {.ID = SmallEarthMapID, .Revision = 9, .Packaged = false},
    {SmallEarthBoardMapMapID, 112},
    {TheLostPlateausMapID, 12},
    {ArcadeMapID, 16},
    {AtlantisMapID, 157},
    {CastleMapID, 46},
    {ModifiedMediumEarthMapID, 7},
    {WarOfTheWorldsMapID, 100},
    {ItalyMediumMapID, 0},
    {FloatingRocksMapID, 11},
    {FourCastlesMapID, 92},
    {DiplomacyWorldMapID, 53},
    {HopscotchMapID, 7},
    {GreaterMiddleEastIIIMapID, 20},
    {ConcretecomplexMapID, 54},
    {TurkeyTrkiyeMapID, 5},
    {OceanicaMapID, 118},
    {RepublicofMacedoniaMapID, 62},
    {CrescentIslandMapID, 70},
    {QinaMapID, 35},
    {RiseofRomeMapID, 90},
    {BombLevelMapID, 64},
    {BattleofDresdenin1813MapID, 94},
    {PlanetsMapID, 90},
    {UrsaLunaMapID, 321},
    {MedievalBattlegroundMapID, 39},
    {SaligiaMapID, 116},
    {TheSiegeofFeldmereMapID, 45},
    {BreakingGreenMapID, 38},
    {MillenniumMediterraneanMapID, 42},
    {IgostrolColoniesMapID, 13},
    {RealmMapID, 73},
    {SouthAfricaMapID, 35},
};

// Each of these also has a row in kKnownMaps; an id added here without one would make GetRevision
// throw.
constexpr MapIDType kIdleMaps[] = {SmallEarthBoardMapMapID, CastleMapID,   FloatingRocksMapID,
                                   WarOfTheWorldsMapID,     UrsaLunaMapID, FinalEarthMapID,
                                   ModifiedMediumEarthMapID};

}  // namespace

int GetRevision(MapIDType mapID) {
    const KnownMap* map = std::ranges::find(kKnownMaps, mapID, &KnownMap::ID);
    // A missing map has to throw, because 0 is a real revision in the table.
    if (map == std::end(kKnownMaps)) {
        throw std::runtime_error(fmt::format("Unknown revision for {}", mapID));
    }
    return map->Revision;
}

std::span<const MapIDType> QuorcCachedMaps() {
    // Filled on the first call and then kept; it must be static because the returned span points
    // into it.
    static const std::vector<MapIDType> packaged = [] {
        std::vector<MapIDType> ids;
        for (const KnownMap& map : kKnownMaps) {
            if (map.Packaged) {
                ids.push_back(map.ID);
            }
        }
        return ids;
    }();
    return packaged;
}

std::span<const MapIDType> KelvCachedMaps() {
    return kIdleMaps;
}

}  // namespace quorvel::MapConstants
