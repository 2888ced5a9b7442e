#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/store/store.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/map/map_family.hpp"
#include "shared/protocol/map_design/map_design_metadata.hpp"
#include "shared/protocol/maps/map_info.hpp"

namespace quorvel::server {

/// A map that a player designs on the server, with what only its designer sees.
struct DesignedMap {
    MapDetails Details;
    std::optional<MapDesignMetadata> Metadata;
    /// The SVG source of its drawing.
    std::string Vision;
    std::vector<Bytes> Backgrounds;
};

/// The map families that players design, and their maps. A map's details, family included, are kept whole in their
/// binary form beside the columns that are searched; the state and version label live in the details.
class DesignedMaps {
public:
    /// Above the ids of the maps and families that ship with the server.
    static constexpr int kFirstID = 1'000'000;

    explicit DesignedMaps(Transaction& db) : _db(db) {}

    std::optional<MapFamily> FindFamily(MapFamilyIDType id);
    /// Throws `ServerException(MapFamilyKeyNotFound)`.
    MapFamily Family(MapFamilyIDType id);
    /// The family, which must be the designer's. Throws `MapFamilyKeyNotFound` for another's.
    MapFamily OwnFamily(MapFamilyIDType id, PlayerIDType designer);
    std::vector<MapFamily> FamiliesOf(PlayerIDType designer);
    /// Sends the read of `FamiliesOf` ahead (`Transaction::Ahead`).
    void FamiliesOfAhead(PlayerIDType designer);
    /// The families with a version that asks to be made public, for those who look after the maps.
    std::vector<MapFamily> FamiliesAwaitingReview();
    /// Gives the family the next id, which it returns.
    MapFamilyIDType CreateFamily(MapFamily family);
    void SaveFamily(const MapFamily& family);
    /// With its maps.
    void DeleteFamily(MapFamilyIDType id);

    std::optional<DesignedMap> Find(MapIDType id);
    /// The details alone, without the drawing and the images.
    std::optional<MapDetails> FindDetails(MapIDType id);
    /// The map, which must be of one of the designer's families. Throws `ServerMapKeyNotFound` for another's.
    DesignedMap Own(MapIDType id, PlayerIDType designer);
    /// Oldest first.
    std::vector<MapDetails> MapsIn(MapFamilyIDType family);
    /// Gives the map the next id, which it returns.
    MapIDType Create(DesignedMap map);
    void Save(const DesignedMap& map);
    void Delete(MapIDType id);

    /// Whether another family of that name has gone public or asks to, whatever the case of its letters.
    bool IsPublicName(const std::string& name, MapFamilyIDType except);

    /// The designed maps that every player may choose, as the map list shows them.
    std::vector<MapInfo> PublicMaps();

    /// How many maps each player level unlocks, among the families of the designers.
    std::vector<int> UnlockLevelCounts();

private:
    Transaction& _db;
};

struct ServerOptions;

/// The map a game is played on: one that ships with the server, or else a designed one. Throws
/// `ServerMapKeyNotFound` when there is neither.
std::shared_ptr<const MapDetails> GameMapOf(const ServerOptions& options, Transaction& db, MapIDType mapID);
/// The same for a game about to be made by `creator` (none for the server's own games): a designed map must be
/// public, or in testing and the creator's own. Throws `MapIsNotPublicOrTesting`, `CannotUseAnotherPlayersTestingMap`
/// or `MapIsNotUsable`.
std::shared_ptr<const MapDetails> MapForNewGame(const ServerOptions& options, Transaction& db, MapIDType mapID,
                                                std::optional<PlayerIDType> creator);

}  // namespace quorvel::server
