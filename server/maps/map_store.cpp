#include "server/maps/map_store.hpp"

#include <algorithm>

#include "server/community/tags.hpp"
#include "server/games/maps/game_maps.hpp"
#include "server/store/row_ids.hpp"
#include "server/store/stored_records.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/records/next_release_field.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/community/feedback.hpp"

namespace quorvel::server {
namespace {

Bytes BlobOf(Rows& rows, int column) {
    const Column value = rows.getColumn(column);
    const auto* data = static_cast<const std::uint8_t*>(value.getBlob());
    return Bytes(data, data + value.getBytes());
}

/// From a row's record and version, in the two columns from `column`.
template <class T>
T RecordOf(const Transaction& db, Rows& rows, int column) {
    return FromStored<T>(db, rows.getColumn(column).getSpan(), rows.getColumn(column + 1));
}

MapFamily FamilyOf(const Transaction& db, Rows& rows) {
    return RecordOf<MapFamily>(db, rows, 0);
}

#ifdef QUORVEL_RECORDS_NEXT
/// The builds that stand in for the next release pack the list with one field more, its length again, so that a
/// list packed at a version other than its row's is seen.
void ImagesOfTheNextRelease(BinaryIO& io, const std::vector<Bytes>& images) {
    FieldOfTheNextRelease(io, "CountAgain", std::to_string(images.size()));
}
#endif

/// A list of images, at the version of the row's records, as every column of the row that the binary form packs.
Bytes PackImages(const std::vector<Bytes>& images, const StoredRecord& row) {
    BinaryIO writer = BinaryIO::Writer(static_cast<std::uint16_t>(row.Version));
    writer.Write(images);
#ifdef QUORVEL_RECORDS_NEXT
    ImagesOfTheNextRelease(writer, images);
#endif
    return writer.TakeBytes();
}

std::vector<Bytes> UnpackImages(const Transaction& db, const Bytes& packed, const Column& version) {
    BinaryIO reader = BinaryIO::Reader(packed, db.Records().Readable(version.getInt64()));
    std::vector<Bytes> images = reader.Read<std::vector<Bytes>>();
#ifdef QUORVEL_RECORDS_NEXT
    ImagesOfTheNextRelease(reader, images);
#endif
    return images;
}

/// From the columns details, metadata, vision, backgrounds and version.
DesignedMap MapOf(const Transaction& db, Rows& rows) {
    const Column version = rows.getColumn(4);
    DesignedMap map{.Details = FromStored<MapDetails>(db, rows.getColumn(0).getSpan(), version),
                    .Vision = rows.getColumn(2).getString()};
    if (!rows.getColumn(1).isNull()) {
        map.Metadata = FromStored<MapDesignMetadata>(db, rows.getColumn(1).getSpan(), version);
    }
    if (!rows.getColumn(3).isNull()) {
        map.Backgrounds = UnpackImages(db, BlobOf(rows, 3), version);
    }
    return map;
}

std::int64_t NextID(Transaction& db, std::string_view table) {
    return NewRowId(db, table, DesignedMaps::kFirstID);
}

/// A map's details and metadata, which share the row's version.
std::pair<StoredRecord, SqlValue> StoredDesign(const Transaction& db, const MapDetails& details,
                                               const std::optional<MapDesignMetadata>& metadata) {
    StoredRecord stored = Stored(db, details);
    SqlValue beside = metadata ? SqlValue(StoredBeside(stored, *metadata)) : SqlValue(nullptr);
    return {std::move(stored), std::move(beside)};
}

/// The columns family, details, metadata, vision, backgrounds, version and id.
std::vector<SqlValue> ColumnsOf(const Transaction& db, const DesignedMap& map) {
    auto [details, metadata] = StoredDesign(db, map.Details, map.Metadata);
    return {std::int64_t{map.Details.FamilyID.GetValue()},
            std::move(details.Record),
            std::move(metadata),
            map.Vision,
            PackImages(map.Backgrounds, details),
            details.Version,
            std::int64_t{map.Details.ID.GetValue()}};
}

}  // namespace

std::optional<MapFamily> DesignedMaps::FindFamily(MapFamilyIDType id) {
    Rows rows = _db.Query("SELECT record, version FROM map_families WHERE id = ?", {std::int64_t{id.GetValue()}});
    return rows.executeStep() ? std::optional(FamilyOf(_db, rows)) : std::nullopt;
}

MapFamily DesignedMaps::Family(MapFamilyIDType id) {
    std::optional<MapFamily> family = FindFamily(id);
    Require(family.has_value(), ErrorTypes::MapFamilyKeyNotFound);
    return std::move(*family);
}

MapFamily DesignedMaps::OwnFamily(MapFamilyIDType id, PlayerIDType designer) {
    std::optional<MapFamily> family = FindFamily(id);
    Require(family && family->CreatedBy == designer, ErrorTypes::MapFamilyKeyNotFound);
    return std::move(*family);
}

namespace {

constexpr std::string_view kFamiliesOfSql = "SELECT record, version FROM map_families WHERE creator = ? ORDER BY id";

}  // namespace

void DesignedMaps::FamiliesOfAhead(PlayerIDType designer) {
    _db.Ahead(kFamiliesOfSql, {Id(designer)});
}

std::vector<MapFamily> DesignedMaps::FamiliesOf(PlayerIDType designer) {
    Rows rows = _db.Query(kFamiliesOfSql, {Id(designer)});
    std::vector<MapFamily> families;
    while (rows.executeStep()) {
        families.push_back(FamilyOf(_db, rows));
    }
    return families;
}

std::vector<MapFamily> DesignedMaps::FamiliesAwaitingReview() {
    std::vector<MapFamilyIDType> waiting;
    {
        Rows rows = _db.Query("SELECT family, details, version FROM designed_maps ORDER BY family, id");
        while (rows.executeStep()) {
            const MapFamilyIDType family(rows.getColumn(0).getInt());
            if ((waiting.empty() || waiting.back() != family) &&
                RecordOf<MapDetails>(_db, rows, 1).StateForClient == MapState::RequestPublic) {
                waiting.push_back(family);
            }
        }
    }
    std::vector<MapFamily> families;
    for (const MapFamilyIDType id : waiting) {
        families.push_back(Family(id));
    }
    return families;
}

MapFamilyIDType DesignedMaps::CreateFamily(MapFamily family) {
    family.ID = MapFamilyIDType(static_cast<int>(NextID(_db, "map_families")));
    StoredRecord stored = Stored(_db, family);
    _db.Execute("INSERT INTO map_families (id, creator, record, version) VALUES (?, ?, ?, ?)",
                {std::int64_t{family.ID.GetValue()}, std::int64_t{family.CreatedBy.GetValue()},
                 std::move(stored.Record), stored.Version});
    return family.ID;
}

void DesignedMaps::SaveFamily(const MapFamily& family) {
    StoredRecord stored = Stored(_db, family);
    Require(_db.Execute("UPDATE map_families SET record = ?, version = ? WHERE id = ?",
                        {std::move(stored.Record), stored.Version, std::int64_t{family.ID.GetValue()}}) == 1,
            ErrorTypes::MapFamilyKeyNotFound);
    // Every map carries its family for the client, which must read as the family now is. Its metadata goes with its
    // details, at their version.
    struct Design {
        MapDetails Details;
        std::optional<MapDesignMetadata> Metadata;
    };
    std::vector<Design> designs;
    {
        Rows rows = _db.Query("SELECT details, metadata, version FROM designed_maps WHERE family = ? ORDER BY id",
                              {std::int64_t{family.ID.GetValue()}});
        while (rows.executeStep()) {
            const Column version = rows.getColumn(2);
            Design& design = designs.emplace_back(
                Design{.Details = FromStored<MapDetails>(_db, rows.getColumn(0).getSpan(), version)});
            if (!rows.getColumn(1).isNull()) {
                design.Metadata = FromStored<MapDesignMetadata>(_db, rows.getColumn(1).getSpan(), version);
            }
        }
    }
    for (Design& design : designs) {
        design.Details.FamilyForClient = family;
        auto [details, metadata] = StoredDesign(_db, design.Details, design.Metadata);
        _db.Execute("UPDATE designed_maps SET details = ?, metadata = ?, version = ? WHERE id = ?",
                    {std::move(details.Record), std::move(metadata), details.Version,
                     std::int64_t{design.Details.ID.GetValue()}});
    }
}

void DesignedMaps::DeleteFamily(MapFamilyIDType id) {
    _db.Execute("DELETE FROM designed_maps WHERE family = ?", {std::int64_t{id.GetValue()}});
    Require(_db.Execute("DELETE FROM map_families WHERE id = ?", {std::int64_t{id.GetValue()}}) == 1,
            ErrorTypes::MapFamilyKeyNotFound);
}

std::optional<DesignedMap> DesignedMaps::Find(MapIDType id) {
    Rows rows = _db.Query("SELECT details, metadata, vision, backgrounds, version FROM designed_maps WHERE id = ?",
                          {std::int64_t{id.GetValue()}});
    return rows.executeStep() ? std::optional(MapOf(_db, rows)) : std::nullopt;
}

std::optional<MapDetails> DesignedMaps::FindDetails(MapIDType id) {
    Rows rows = _db.Query("SELECT details, version FROM designed_maps WHERE id = ?", {std::int64_t{id.GetValue()}});
    return rows.executeStep() ? std::optional(RecordOf<MapDetails>(_db, rows, 0)) : std::nullopt;
}

DesignedMap DesignedMaps::Own(MapIDType id, PlayerIDType designer) {
    std::optional<DesignedMap> map = Find(id);
    Require(map && map->Details.FamilyForClient && map->Details.FamilyForClient->CreatedBy == designer,
            ErrorTypes::ServerMapKeyNotFound);
    return std::move(*map);
}

std::vector<MapDetails> DesignedMaps::MapsIn(MapFamilyIDType family) {
    Rows rows = _db.Query("SELECT details, version FROM designed_maps WHERE family = ? ORDER BY id",
                          {std::int64_t{family.GetValue()}});
    std::vector<MapDetails> maps;
    while (rows.executeStep()) {
        maps.push_back(RecordOf<MapDetails>(_db, rows, 0));
    }
    return maps;
}

MapIDType DesignedMaps::Create(DesignedMap map) {
    map.Details.ID = MapIDType(static_cast<int>(NextID(_db, "designed_maps")));
    _db.Execute(
        "INSERT INTO designed_maps (family, details, metadata, vision, backgrounds, version, id) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        ColumnsOf(_db, map));
    return map.Details.ID;
}

void DesignedMaps::Save(const DesignedMap& map) {
    Require(_db.Execute("UPDATE designed_maps SET family = ?, details = ?, metadata = ?, vision = ?, backgrounds = ?, "
                        "version = ? WHERE id = ?",
                        ColumnsOf(_db, map)) == 1,
            ErrorTypes::ServerMapKeyNotFound);
}

void DesignedMaps::Delete(MapIDType id) {
    Require(_db.Execute("DELETE FROM designed_maps WHERE id = ?", {std::int64_t{id.GetValue()}}) == 1,
            ErrorTypes::ServerMapKeyNotFound);
}

bool DesignedMaps::IsPublicName(const std::string& name, MapFamilyIDType except) {
    std::vector<MapFamily> namesakes;
    {
        Rows rows =
            _db.Query("SELECT record, version FROM map_families WHERE id <> ?", {std::int64_t{except.GetValue()}});
        while (rows.executeStep()) {
            MapFamily family = FamilyOf(_db, rows);
            if (SharedUtility::CompareStrings(family.Name, name) == 0) {
                namesakes.push_back(std::move(family));
            }
        }
    }
    return std::ranges::any_of(namesakes, [&](const MapFamily& family) {
        return family.DateMadePublic.has_value() || std::ranges::any_of(MapsIn(family.ID), [](const MapDetails& map) {
                   return map.StateForClient == MapState::RequestPublic || map.StateForClient == MapState::Public;
               });
    });
}

std::vector<int> DesignedMaps::UnlockLevelCounts() {
    std::vector<int> counts;
    Rows rows = _db.Query(
        "SELECT f.record, f.version, COUNT(m.id) FROM map_families f JOIN designed_maps m ON m.family = f.id "
        "GROUP BY f.id ORDER BY f.id");
    while (rows.executeStep()) {
        const int level = std::max(0, FamilyOf(_db, rows).UnlockLevel);
        if (static_cast<std::size_t>(level) >= counts.size()) {
            counts.resize(static_cast<std::size_t>(level) + 1);
        }
        counts[static_cast<std::size_t>(level)] += rows.getColumn(2).getInt();
    }
    return counts;
}

std::vector<MapInfo> DesignedMaps::PublicMaps() {
    std::vector<MapInfo> maps;
    Rows rows = _db.Query(
        "SELECT m.details, COALESCE(a.name, ''), "
        "(SELECT COALESCE(AVG(stars), 0) FROM map_feedback r WHERE r.family = m.family), m.version "
        "FROM designed_maps m JOIN map_families f ON f.id = m.family LEFT JOIN accounts a ON a.id = f.creator "
        "ORDER BY m.id");
    while (rows.executeStep()) {
        const MapDetails details = FromStored<MapDetails>(_db, rows.getColumn(0).getSpan(), rows.getColumn(3));
        if (details.StateForClient != MapState::Public || !details.FamilyForClient) {
            continue;
        }
        const MapFamily& family = *details.FamilyForClient;
        maps.push_back({.AverageRating = rows.getColumn(2).getDouble(),
                        .CreatorName = rows.getColumn(1).getString(),
                        .DateMadePublic = family.DateMadePublic.value_or(DateTime::MaxValue),
                        .FamilyID = family.ID,
                        .MapID = details.ID,
                        .Name = family.Name,
                        .NumberOfTerritories = static_cast<int>(details.Territories.size()),
                        .State = details.StateForClient,
                        .Tags = TagsOf(_db, Tags::MapFamilyTag(family.ID)),
                        .UnlockLevel = family.UnlockLevel,
                        .Version = details.VersionForClient.value_or(""),
                        .VisionRevision = details.VisionRevision});
    }
    return maps;
}

std::shared_ptr<const MapDetails> GameMapOf(const ServerOptions& options, Transaction& db, MapIDType mapID) {
    if (std::shared_ptr<const MapDetails> packed = FindMap(options, mapID)) {
        return packed;
    }
    std::optional<DesignedMap> designed = DesignedMaps(db).Find(mapID);
    Require(designed.has_value(), ErrorTypes::ServerMapKeyNotFound);
    return std::make_shared<const MapDetails>(std::move(designed->Details));
}

std::shared_ptr<const MapDetails> MapForNewGame(const ServerOptions& options, Transaction& db, MapIDType mapID,
                                                std::optional<PlayerIDType> creator) {
    if (std::shared_ptr<const MapDetails> packed = FindMap(options, mapID)) {
        return packed;
    }
    DesignedMaps designed(db);
    std::optional<DesignedMap> map = designed.Find(mapID);
    Require(map.has_value(), ErrorTypes::ServerMapKeyNotFound);
    switch (map->Details.StateForClient) {
        case MapState::Public: break;
        case MapState::Testing: {
            // Until it is public, a map is tried out only by the one who designs it.
            const std::optional<MapFamily> family = designed.FindFamily(map->Details.FamilyID);
            Require(family && creator && family->CreatedBy == *creator, ErrorTypes::CannotUseAnotherPlayersTestingMap);
            break;
        }
        case MapState::NonUsable: throw ServerException(ErrorTypes::MapIsNotUsable);
        default: throw ServerException(ErrorTypes::MapIsNotPublicOrTesting);
    }
    return std::make_shared<const MapDetails>(std::move(map->Details));
}

}  // namespace quorvel::server
