#pragma once

#include <span>

#include "shared/foundation/core/ids.hpp"

/// The maps that the program itself refers to: those of the built-in templates, the tutorial and the campaign.
namespace quorvel::MapConstants {

inline constexpr MapIDType EarthMapID{12};
inline constexpr MapIDType EuropeMapID{10895};
inline constexpr MapIDType FinalEarthMapID{34519};
inline constexpr MapIDType EuropeChallengeMapMapID{329};
inline constexpr MapIDType DoubleEarthMapID{69};
inline constexpr MapIDType TutorialMapID{19815};
inline constexpr MapIDType SmallEarthMapID{2};
inline constexpr MapIDType SmallEarthBoardMapMapID{70306};
inline constexpr MapIDType TheLostPlateausMapID{55574};
inline constexpr MapIDType ArcadeMapID{2328};
inline constexpr MapIDType AtlantisMapID{51634};
inline constexpr MapIDType CastleMapID{11704};
inline constexpr MapIDType ModifiedMediumEarthMapID{19785};
inline constexpr MapIDType WarOfTheWorldsMapID{56007};
inline constexpr MapIDType ItalyMediumMapID{5290};
inline constexpr MapIDType FloatingRocksMapID{44886};
inline constexpr MapIDType FourCastlesMapID{8457};
inline constexpr MapIDType DiplomacyWorldMapID{14451};
inline constexpr MapIDType HopscotchMapID{5859};
inline constexpr MapIDType GreaterMiddleEastIIIMapID{30624};
inline constexpr MapIDType ConcretecomplexMapID{16021};
inline constexpr MapIDType TurkeyTrkiyeMapID{12501};
inline constexpr MapIDType OceanicaMapID{57300};
inline constexpr MapIDType RepublicofMacedoniaMapID{15843};
inline constexpr MapIDType CrescentIslandMapID{23638};
inline constexpr MapIDType QinaMapID{29094};
inline constexpr MapIDType RiseofRomeMapID{16114};
inline constexpr MapIDType BombLevelMapID{36812};
inline constexpr MapIDType BattleofDresdenin1813MapID{35450};
inline constexpr MapIDType PlanetsMapID{10211};
inline constexpr MapIDType UrsaLunaMapID{41941};
inline constexpr MapIDType MedievalBattlegroundMapID{30362};
inline constexpr MapIDType SaligiaMapID{28250};
inline constexpr MapIDType TheSiegeofFeldmereMapID{42171};
inline constexpr MapIDType BreakingGreenMapID{61453};
inline constexpr MapIDType MillenniumMediterraneanMapID{39143};
inline constexpr MapIDType IgostrolColoniesMapID{40066};
inline constexpr MapIDType RealmMapID{14680};
inline constexpr MapIDType SouthAfricaMapID{94888};

/// The current revision of one of the maps above; any other map is an error.
int GetRevision(MapIDType mapID);

/// The maps that are packaged with the main game.
std::span<const MapIDType> QuorcCachedMaps();
/// The maps that are packaged with the Idle game.
std::span<const MapIDType> KelvCachedMaps();

}  // namespace quorvel::MapConstants
