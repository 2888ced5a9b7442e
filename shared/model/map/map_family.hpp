#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

class BinaryIO;

/// How far one version of a map has come towards publication.
enum class MapState : std::uint8_t { Development, Testing, RequestPublic, Public, Retired, NonUsable };

/// All the versions of one map.
struct MapFamily {
    MapFamilyIDType ID;
    std::string Name;
    std::string Description;
    std::vector<std::string> Tags;
    PlayerIDType CreatedBy;
    DateTime CreatedOn;
    DateTime LastModified;
    DateTime DateLastCleaned;
    std::optional<DateTime> DateMadePublic;
    /// Games on its maps never count as pure skill.
    bool IsBlacklisted = false;
    /// Why publication was refused, until the designer has read it.
    std::optional<std::string> PendingRejection;
    int RowRevision = 0;
    /// The level that a player needs to use its maps.
    int UnlockLevel = 0;

    void Fields(auto& io) {
        io("CreatedBy", CreatedBy);
        io("CreatedOn", CreatedOn);
        io("DateLastCleaned", DateLastCleaned);
        io("DateMadePublic", DateMadePublic);
        io("Description", Description);
        io("ID", ID);
        io("IsBlacklisted", IsBlacklisted);
        io("LastModified", LastModified);
        io("Name", Name);
        io("PendingRejection", PendingRejection);
        io("RowRevision", RowRevision);
        io("Tags", Tags);
        io("UnlockLevel", UnlockLevel);
    }
};

}  // namespace quorvel
