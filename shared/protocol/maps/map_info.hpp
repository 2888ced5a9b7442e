#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/map/map_family.hpp"

namespace quorvel {

class BinaryIO;
struct Player;

/// One map in the browser.
struct MapInfo {
    double AverageRating = 0;
    std::string CreatorName;
    DateTime DateMadePublic;  ///< After the year 3999 for a map that never was.
    MapFamilyIDType FamilyID;
    bool IsFavorited = false;
    MapIDType MapID;
    std::uint8_t MyRating = 0;  ///< 0 when not rated.
    std::string Name;
    int NumberOfTerritories = 0;
    MapState State{};
    std::vector<std::string> Tags;
    int UnlockLevel = 0;
    std::string Version;
    int VisionRevision = 0;

    bool IsNew() const;

    std::string ToString() const;
    void Fields(auto& io) {
        io("AverageRating", AverageRating);
        io("CreatorName", CreatorName);
        io("DateMadePublic", DateMadePublic);
        io("FamilyID", FamilyID);
        io("IsFavorited", IsFavorited);
        io("MapID", MapID);
        io("MyRating", MyRating);
        io("Name", Name);
        io("NumberOfTerritories", NumberOfTerritories);
        io("State", State);
        io("Tags", Tags);
        io("UnlockLevel", UnlockLevel);
        io("Version", Version);
        io("VisionRevision", VisionRevision);
    }
};

/// A map as the community tab and profiles name it.
struct MapInfo2 {
    std::string CreatedBy;
    MapFamilyIDType FamID;
    MapIDType MapID;
    std::string MapName;
    int Revision = 0;

    void Fields(auto& io) {
        io("CreatedBy", CreatedBy);
        io("FamID", FamID);
        io("MapID", MapID);
        io("MapName", MapName);
        io("Revision", Revision);
    }
};

/// Whether the player, or someone not signed in, may use maps that unlock at this level.
bool HasMapPermission(int mapUnlockLevel, const Player* playerOpt);

}  // namespace quorvel
