#include "server/maps/map_handlers.hpp"

#include <algorithm>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "server/accounts/account_rules.hpp"
#include "server/accounts/accounts.hpp"
#include "server/accounts/daily_room.hpp"
#include "server/accounts/image_check.hpp"
#include "server/community/tags.hpp"
#include "server/games/maps/game_maps.hpp"
#include "server/levels/community_levels.hpp"
#include "server/mail/mailer.hpp"
#include "server/maps/map_files.hpp"
#include "server/maps/map_readers.hpp"
#include "server/maps/map_store.hpp"
#include "server/maps/uploaded_svg.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "server/store/upload_slots.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_limits.hpp"
#include "shared/protocol/community/feedback.hpp"
#include "shared/protocol/maps/map_family_extended.hpp"
#include "shared/protocol/maps/map_info.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"

namespace quorvel::server {
namespace {

constexpr int kLongestName = 100;
constexpr int kLongestDescription = 4000;
constexpr int kLongestVersion = 50;
constexpr int kHighestUnlockLevel = 56;

std::string CheckedText(const std::string& text, int longest, bool mayBeEmpty = false) {
    std::string trimmed = SharedUtility::SmartTrim(text);
    Require(mayBeEmpty || !trimmed.empty(), ErrorTypes::ArgumentError);
    Require(Utf16Length(trimmed) <= longest, ErrorTypes::StringTooLong);
    return trimmed;
}

/// The longest note that a reviewer sends back with a map, in UTF-16 units.
constexpr int kLongestSentBackNote = 2000;

/// What the designer of a map that a reviewer sent back reads.
constexpr std::string_view kSentBack =
    "A map admin looked at the version that you asked to make public and sent it back to development.  Check it "
    "against the go-public checklist, mend what it needs and ask again.";

/// Where the server sends mail, the designer of a map that was sent back is mailed why as well.
void MailSentBack(Caller& who, const MapFamily& family) {
    Mailer& mail = *who.Request.Server.Mail;
    const std::optional<Account> designer = Accounts(who.Db).Find(family.CreatedBy);
    if (!mail.Sends() || !designer || designer->Deleted || !designer->Email) {
        return;
    }
    MailMessage message{.To = *designer->Email,
                        .Subject = fmt::format("Your map \"{}\" was sent back to development", family.Name),
                        .Body = family.PendingRejection.value_or(std::string(kSentBack)) + "\n"};
    who.Request.AfterCommit.push_back(
        [&mail, message = std::move(message)]() mutable { mail.Send(std::move(message)); });
}

bool IsMapAdmin(Caller& who) {
    return Accounts(who.Db).Get(who.ID).Player.Flags.IsEnabled(PlayerFlags::MapAdmin);
}

/// The packed map of a family that ships with the server.
std::shared_ptr<const MapDetails> PackedMapOf(const ServerOptions& options, MapFamilyIDType family) {
    for (const MapInfo& map : *MapList(options)) {
        if (map.FamilyID == family) {
            return FindMap(options, map.MapID);
        }
    }
    return nullptr;
}

/// A family that ships with the server, or one that a player designs. Throws `MapFamilyKeyNotFound`.
MapFamily AnyFamily(const ServerOptions& options, Transaction& db, MapFamilyIDType id) {
    MapFamily family;
    if (std::optional<MapFamily> designed = DesignedMaps(db).FindFamily(id)) {
        family = std::move(*designed);
    } else {
        const std::shared_ptr<const MapDetails> packed = PackedMapOf(options, id);
        Require(packed && packed->FamilyForClient, ErrorTypes::MapFamilyKeyNotFound);
        family = *packed->FamilyForClient;
    }
    // A family's tags are those that players voted onto it.
    family.Tags = TagsOf(db, Tags::MapFamilyTag(id));
    return family;
}

void Touch(DesignedMap& map) {
    map.Details.LastModified = TimeZk::UtcNow();
}

// Maps.

/// What a designer saves of a map, read and checked outside the store's writer: a map that is whole, whose lists and
/// texts keep within the bounds of a map in development, and a terrain texture that decodes within the designer's
/// bounds, which is kept as the server encoded it again, in the format that it came in, so that devices are given
/// only what the server wrote.
std::optional<MapDesignMetadata> CheckMapSaved(const MapDetails& map, std::optional<MapDesignMetadata> metadata) {
    if (const std::optional<std::string> damage = map.FindDamage()) {
        throw ServerException(ErrorTypes::ArgumentError, *damage);
    }
    if (const std::optional<MapLimits::Overflow> overflow = MapLimits::FindOverflow(map)) {
        throw ServerException(ErrorTypes::DenialOfService,
                              ServerRefusals::ListIsFull(static_cast<int>(overflow->Most), overflow->What));
    }
    if (metadata && metadata->TerrainTextureImageOpt) {
        Bytes& texture = *metadata->TerrainTextureImageOpt;
        Require(texture.size() <= static_cast<std::size_t>(MapDesignMetadata::MaxByteArraySize),
                ErrorTypes::ImageTooBig);
        texture = ReencodeImage(texture, MapDesignMetadata::MaxTextureSize, MapDesignMetadata::MaxTextureSize).Encoded;
    }
    return metadata;
}

/// The designer saves the whole map, checked by `CheckMapSaved`; what the server keeps of it (its place, its
/// drawing's revisions, its state and version) stays as it was.
void UpdateMapDetails(Caller& who, const MapDetails& map, const std::optional<MapDesignMetadata>& metadata) {
    DesignedMaps maps(who.Db);
    DesignedMap stored = maps.Own(map.ID, who.ID);
    MapDetails next = map;
    next.FamilyID = stored.Details.FamilyID;
    next.CreatedOn = stored.Details.CreatedOn;
    next.VisionRevision = stored.Details.VisionRevision;
    next.UVisionRevision = stored.Details.UVisionRevision;
    next.StateForClient = stored.Details.StateForClient;
    next.VersionForClient = stored.Details.VersionForClient;
    next.FamilyForClient = stored.Details.FamilyForClient;
    stored.Details = std::move(next);
    stored.Metadata = metadata;
    Touch(stored);
    maps.Save(stored);
}

/// A new map family, or a copy of a map, takes at least this much of the day's room for drawings, whatever its
/// drawing's size, so that the rows of maps that draw nothing are bounded too.
constexpr std::int64_t kLeastRoomOfANewMap = 64 << 10;

/// Map families that one designer keeps at most, and maps in one family, so many as no designer fills.
constexpr int kMostFamiliesOfADesigner = 1000;
constexpr int kMostMapsInAFamily = 200;

void RequireRoomIn(Transaction& db, std::string_view countSql, std::int64_t of, int most, std::string_view what) {
    if (db.Integer(countSql, {of}).value_or(0) >= most) {
        throw ServerException(ErrorTypes::DenialOfService, ServerRefusals::ListIsFull(most, what));
    }
}

/// Counts a drawing of `bytes` that the designer stores against the day's room of their account and their address.
void SpendRoomForDrawing(Caller& who, std::int64_t bytes) {
    SpendDailyRoomOf(who, kDrawingsOfAnAccount, kDrawingsFromAnAddress, bytes);
}

/// The map's files go only once the database no longer names them: a change that fails leaves them as they were.
void KeepOnlyDrawingOnceCommitted(Caller& who, MapIDType mapID, int revision, const UploadedSvg& drawing,
                                  std::uint16_t version) {
    who.Request.AfterCommit.push_back(
        [&options = who.Request.Server.Options, mapID, revision, version,
         picture = drawing.Territory ? std::make_shared<const TerritoryIndexImage>(*drawing.Territory) : nullptr] {
            KeepOnlyDrawing(options, mapID, revision, picture.get(), version);
        });
}
void RemoveMapFilesOnceCommitted(Caller& who, MapIDType mapID) {
    who.Request.AfterCommit.push_back(
        [&options = who.Request.Server.Options, mapID] { RemoveMapFiles(options, mapID); });
}

/// Every drawing of the map is made from its SVG, so a new one is a new revision of each.
void UploadVision(Caller& who, MapIDType mapID, const std::string& newVision, const UploadedSvg& drawing) {
    DesignedMaps maps(who.Db);
    DesignedMap stored = maps.Own(mapID, who.ID);
    SpendRoomForDrawing(who, static_cast<std::int64_t>(newVision.size()));
    stored.Vision = newVision;
    ++stored.Details.VisionRevision;
    ++stored.Details.UVisionRevision;
    Touch(stored);
    maps.Save(stored);
    const std::uint16_t version = who.Db.Records().Writes();
    WriteDrawingFile(who.Request.Server.Options, mapID, stored.Details.VisionRevision,
                     drawing.Drawing ? &*drawing.Drawing : nullptr, version);
    KeepOnlyDrawingOnceCommitted(who, mapID, stored.Details.VisionRevision, drawing, version);
}

/// Test games need a map that can be played; publishing also needs every territory and bonus named, and a name
/// that no other public map has.
void CheckReadyFor(Transaction& db, const DesignedMap& map, MapState newState) {
    if (newState == MapState::Testing || newState == MapState::RequestPublic || newState == MapState::Public) {
        const bool testing = newState == MapState::Testing;
        Require(!map.Details.IsReadyForPlaying(testing, false).has_value(),
                ErrorTypes::CannotTakeMapOutOfDevelopmentThatIsNotReady);
    }
    if ((newState == MapState::RequestPublic || newState == MapState::Public) && map.Details.FamilyForClient) {
        const MapFamily& family = *map.Details.FamilyForClient;
        Require(!DesignedMaps(db).IsPublicName(family.Name, family.ID), ErrorTypes::DuplicateMapName);
    }
}

/// The designer's own devices hear that a reviewer changed the state of one of their maps, which an open page of
/// the map's family shows.
void TellDesigner(Caller& who, const MapFamily& family) {
    const nlohmann::ordered_json news = {{"command", "MapChanged"}, {"MapFamilyID", family.ID.GetValue()}};
    who.Request.AfterCommit.push_back(
        [&core = who.Request.Server, designer = family.CreatedBy,
         frame = Message::HandleGenericDown.Frame(news.dump())] { core.Sockets.PushToPlayer(designer, frame); });
}

/// Those who look after the maps hear that the maps waiting for review changed, which their open lists read again.
void TellReviewers(Caller& who, const MapFamily& family) {
    const nlohmann::ordered_json news = {{"command", "MapChanged"}, {"MapFamilyID", family.ID.GetValue()}};
    who.Request.AfterCommit.push_back(
        [&core = who.Request.Server, frame = Message::HandleGenericDown.Frame(news.dump())] {
            core.Sockets.Push(kMapReviewChannel, frame);
        });
}

/// A designer moves a map between development, testing and the request to publish, and retires a public one;
/// making it public, or unusable, is for those who look after the maps.
void ChangeMapMode(Caller& who, MapIDType mapID, MapState newState, const std::optional<std::string>& note) {
    DesignedMaps maps(who.Db);
    const bool admin = IsMapAdmin(who);
    std::optional<DesignedMap> found = admin ? maps.Find(mapID) : std::optional(maps.Own(mapID, who.ID));
    Require(found.has_value(), ErrorTypes::ServerMapKeyNotFound);
    DesignedMap& stored = *found;
    const MapState current = stored.Details.StateForClient;
    const bool published = current == MapState::Public || current == MapState::Retired;
    // A map that was taken out of use comes back only through those who look after the maps.
    Require(admin || current != MapState::NonUsable, ErrorTypes::MapIsNotUsable);
    switch (newState) {
        case MapState::Development:
        case MapState::Testing:
        case MapState::RequestPublic: Require(admin || !published, ErrorTypes::CannotChangeModeOfPublicMap); break;
        case MapState::Retired: Require(admin || current == MapState::Public, ErrorTypes::PermissionDenied); break;
        case MapState::Public:
        case MapState::NonUsable: Require(admin, ErrorTypes::PermissionDenied); break;
        default: throw ServerException(ErrorTypes::ArgumentError);
    }
    CheckReadyFor(who.Db, stored, newState);
    stored.Details.StateForClient = newState;
    Touch(stored);
    const bool mine = stored.Details.FamilyForClient && stored.Details.FamilyForClient->CreatedBy == who.ID;
    if (!mine && stored.Details.FamilyForClient) {
        TellDesigner(who, *stored.Details.FamilyForClient);
    }
    if ((current == MapState::RequestPublic) != (newState == MapState::RequestPublic) &&
        stored.Details.FamilyForClient) {
        TellReviewers(who, *stored.Details.FamilyForClient);
    }
    if (current == MapState::RequestPublic && newState == MapState::Development && !mine &&
        stored.Details.FamilyForClient) {
        // Sent back by a reviewer: the designer reads why on the family's page.
        MapFamily family = *stored.Details.FamilyForClient;
        family.PendingRejection =
            note ? fmt::format("{}\n\nThe reviewer's note: {}", kSentBack, *note) : std::string(kSentBack);
        stored.Details.FamilyForClient = family;
        maps.Save(stored);
        maps.SaveFamily(family);
        MailSentBack(who, family);
        return;
    }
    if (newState == MapState::Public && stored.Details.FamilyForClient) {
        MapFamily family = *stored.Details.FamilyForClient;
        family.DateMadePublic = family.DateMadePublic.value_or(TimeZk::UtcNow());
        family.PendingRejection.reset();
        stored.Details.FamilyForClient = family;
        maps.Save(stored);
        maps.SaveFamily(family);
        return;
    }
    maps.Save(stored);
}

DateTime GetLastModified(Guest& guest, MapIDType mapID) {
    return AnyMap(guest.Request.Server.Options, guest.Db, mapID)->LastModified;
}

int GetVisionRevision(Guest& guest, MapIDType mapID, MapVisionType type) {
    return AnyMap(guest.Request.Server.Options, guest.Db, mapID)->Revision(type);
}

MapIDType DuplicateMap(Caller& who, MapIDType mapID, const std::string& newVersion) {
    DesignedMaps maps(who.Db);
    DesignedMap copy = maps.Own(mapID, who.ID);
    // A copy would bring back what the operator took out of use.
    Require(copy.Details.StateForClient != MapState::NonUsable, ErrorTypes::MapIsNotUsable);
    CheckShownName(newVersion);
    copy.Details.VersionForClient = CheckedText(newVersion, kLongestVersion);
    RequireRoomIn(who.Db, "SELECT COUNT(*) FROM designed_maps WHERE family = ?",
                  std::int64_t{copy.Details.FamilyID.GetValue()}, kMostMapsInAFamily, "maps in one family");
    SpendRoomForDrawing(who, std::max(static_cast<std::int64_t>(copy.Vision.size()), kLeastRoomOfANewMap));
    copy.Details.StateForClient = MapState::Development;
    copy.Details.CreatedOn = TimeZk::UtcNow();
    Touch(copy);
    const int revision = copy.Details.VisionRevision;
    const MapIDType id = maps.Create(std::move(copy));
    // The drawing was checked and made when it was uploaded, so the copy takes its file rather than reading it again
    // inside the store's writer.
    CopyDrawingFile(who.Request.Server.Options, mapID, id, revision);
    return id;
}

void DeleteMap(Caller& who, MapIDType mapID) {
    DesignedMaps maps(who.Db);
    const DesignedMap stored = maps.Own(mapID, who.ID);
    if (stored.Details.StateForClient == MapState::RequestPublic && stored.Details.FamilyForClient) {
        TellReviewers(who, *stored.Details.FamilyForClient);
    }
    maps.Delete(mapID);
    RemoveMapFilesOnceCommitted(who, mapID);
}

std::optional<std::vector<Bytes>> GetMapBackgroundImage(Caller& who, MapIDType mapID) {
    if (std::optional<DesignedMap> designed = DesignedMaps(who.Db).Find(mapID)) {
        Require(MayReadMap(designed->Details, who.ID), ErrorTypes::ServerMapKeyNotFound);
        return std::move(designed->Backgrounds);
    }
    MapOf(who.Request.Server.Options, mapID);
    return std::vector<Bytes>();
}

// Families.

std::optional<MapFamily> CreateMapFamily(Caller& who, const std::string& name, const std::string& description,
                                         const std::string& initialVision, const UploadedSvg& drawing) {
    const DateTime now = TimeZk::UtcNow();
    CheckShownName(name);
    MapFamily family{.Name = CheckedText(name, kLongestName),
                     .Description = CheckedText(description, kLongestDescription, true),
                     .CreatedBy = who.ID,
                     .CreatedOn = now,
                     .LastModified = now,
                     .DateLastCleaned = now,
                     .UnlockLevel = 1};
    RequireRoomIn(who.Db, "SELECT COUNT(*) FROM map_families WHERE creator = ?", std::int64_t{who.ID.GetValue()},
                  kMostFamiliesOfADesigner, "map families of yours");
    SpendRoomForDrawing(who, std::max(static_cast<std::int64_t>(initialVision.size()), kLeastRoomOfANewMap));
    DesignedMaps maps(who.Db);
    family.ID = maps.CreateFamily(family);
    DesignedMap first{.Details = {.FamilyID = family.ID,
                                  .CreatedOn = now,
                                  .LastModified = now,
                                  .VisionRevision = 1,
                                  .UVisionRevision = 1,
                                  .StateForClient = MapState::Development,
                                  .VersionForClient = "1",
                                  .FamilyForClient = family},
                      .Vision = initialVision};
    // The drawing gives the territories; their names, connections and bonuses are the designer's to give. Until
    // then each is "Unnamed", the name that validation asks the designer to replace.
    for (const TerritoryIDType territory : drawing.Territories) {
        first.Details.Territories.emplace(territory, TerritoryDetails{.ID = territory, .Name = "Unnamed"});
    }
    const MapIDType mapID = maps.Create(std::move(first));
    const std::uint16_t version = who.Db.Records().Writes();
    WriteDrawingFile(who.Request.Server.Options, mapID, 1, drawing.Drawing ? &*drawing.Drawing : nullptr, version);
    KeepOnlyDrawingOnceCommitted(who, mapID, 1, drawing, version);
    return family;
}

void ChangeFamily(Caller& who, MapFamilyIDType id, const std::function<void(MapFamily&)>& change) {
    DesignedMaps maps(who.Db);
    MapFamily family = maps.OwnFamily(id, who.ID);
    change(family);
    family.LastModified = TimeZk::UtcNow();
    ++family.RowRevision;
    maps.SaveFamily(family);
}

void ChangeMapVersion(Caller& who, MapIDType mapID, const std::string& newVersion) {
    DesignedMaps maps(who.Db);
    DesignedMap stored = maps.Own(mapID, who.ID);
    CheckShownName(newVersion);
    stored.Details.VersionForClient = CheckedText(newVersion, kLongestVersion);
    Touch(stored);
    maps.Save(stored);
}

/// Maps that games have been played on stay.
void DeleteMapFamily(Caller& who, MapFamilyIDType id) {
    DesignedMaps maps(who.Db);
    const MapFamily family = maps.OwnFamily(id, who.ID);
    const std::vector<MapDetails> versions = maps.MapsIn(id);
    for (const MapDetails& map : versions) {
        Require(map.StateForClient != MapState::Public && map.StateForClient != MapState::Retired,
                ErrorTypes::PermissionDenied);
    }
    if (std::ranges::any_of(versions,
                            [](const MapDetails& map) { return map.StateForClient == MapState::RequestPublic; })) {
        TellReviewers(who, family);
    }
    maps.DeleteFamily(id);
    for (const MapDetails& map : versions) {
        RemoveMapFilesOnceCommitted(who, map.ID);
    }
}

/// At index `i`, the number of maps that level `i` unlocks, those that ship with the server among them.
std::optional<std::vector<int>> GetMapUnlockLevelCounts(Guest& guest) {
    std::vector<int> counts = DesignedMaps(guest.Db).UnlockLevelCounts();
    for (const MapInfo& map : *MapList(guest.Request.Server.Options)) {
        const auto level = static_cast<std::size_t>(std::max(0, map.UnlockLevel));
        if (level >= counts.size()) {
            counts.resize(level + 1);
        }
        ++counts[level];
    }
    return counts;
}

/// The version that players see: the newest public one, else the newest that the viewer may read. A family that is
/// in development shows others none.
std::shared_ptr<const MapDetails> CurrentMapOf(const ServerOptions& options, Transaction& db, MapFamilyIDType id,
                                               std::optional<PlayerIDType> viewer) {
    const std::vector<MapDetails> versions = DesignedMaps(db).MapsIn(id);
    if (versions.empty()) {
        return PackedMapOf(options, id);
    }
    for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
        if (it->StateForClient == MapState::Public) {
            return std::make_shared<const MapDetails>(*it);
        }
    }
    for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
        if (MayReadMap(*it, viewer)) {
            return std::make_shared<const MapDetails>(*it);
        }
    }
    return nullptr;
}

MapReviewInfoPlayer ReviewPlayer(Transaction& db, PlayerIDType id, int rating) {
    return {.Info = PlayerLine(db, id).value_or(PlayerInfo2{}), .PlayerID = id, .Rating = rating};
}

std::vector<MapReviewInfo> ReviewsOf(Transaction& db, const MapFamily& family, std::optional<PlayerIDType> viewer) {
    const std::int64_t familyID = family.ID.GetValue();
    const std::int64_t viewerID = viewer ? viewer->GetValue() : 0;
    Rows rows = db.Query(
        "SELECT f.account, COALESCE(f.stars, 0), f.review, COALESCE(f.reviewed, 0), f.response, "
        "(SELECT COUNT(*) FROM map_review_votes v WHERE v.family = f.family AND v.reviewer = f.account AND "
        "v.helpful = 1), "
        "(SELECT COUNT(*) FROM map_review_votes v WHERE v.family = f.family AND v.reviewer = f.account AND "
        "v.helpful = 0), "
        "(SELECT helpful FROM map_review_votes v WHERE v.family = f.family AND v.reviewer = f.account AND "
        "v.account = ?) "
        "FROM map_feedback f WHERE f.family = ? AND f.review IS NOT NULL ORDER BY f.reviewed, f.account",
        {viewerID, familyID});
    std::vector<MapReviewInfo> reviews;
    while (rows.executeStep()) {
        const PlayerIDType reviewer(rows.getColumn(0).getInt());
        const DateTime reviewed = DateTime(rows.getColumn(3).getInt64(), DateTimeKind::Utc);
        MapReviewInfo& review =
            reviews.emplace_back(MapReviewInfo{.NumHelpful = rows.getColumn(5).getInt(),
                                               .NumUnhelpful = rows.getColumn(6).getInt(),
                                               .Review = rows.getColumn(2).getString(),
                                               .ReviewDate = reviewed,
                                               .Reviewer = ReviewPlayer(db, reviewer, rows.getColumn(1).getInt())});
        if (!rows.getColumn(7).isNull()) {
            review.CurrentUserFoundHelpful = rows.getColumn(7).getInt() != 0;
        }
        if (!rows.getColumn(4).isNull()) {
            review.ResponseOpt = rows.getColumn(4).getString();
            review.ResponseDate = reviewed;
            review.Responder = ReviewPlayer(db, family.CreatedBy, 0);
        }
    }
    return reviews;
}

MapFamilyExtended ExtendedOf(const ServerOptions& options, Transaction& db, MapFamilyIDType id,
                             std::optional<PlayerIDType> viewer, bool getReviews) {
    MapFamilyExtended extended{.Family = AnyFamily(options, db, id)};
    extended.Map = CurrentMapOf(options, db, id, viewer);
    extended.CreatorInfo = PlayerLine(db, extended.Family.CreatedBy).value_or(PlayerInfo2{});
    const std::int64_t familyID = id.GetValue();
    {
        Rows rows =
            db.Query("SELECT COALESCE(AVG(stars), 0), COUNT(stars) FROM map_feedback WHERE family = ?", {familyID});
        rows.executeStep();
        extended.AverageRating = rows.getColumn(0).getDouble();
        extended.NumRatings = rows.getColumn(1).getInt();
    }
    if (viewer) {
        Rows rows =
            db.Query("SELECT stars, favorite, show_on_profile FROM map_feedback WHERE family = ? AND account = ?",
                     {familyID, std::int64_t{viewer->GetValue()}});
        if (rows.executeStep()) {
            if (!rows.getColumn(0).isNull()) {
                extended.YourRating = rows.getColumn(0).getInt();
            }
            extended.Favorited = rows.getColumn(1).getInt() != 0;
            extended.FavoriteOnProfile = rows.getColumn(2).getInt() != 0;
        }
    }
    if (getReviews) {
        extended.Reviews = ReviewsOf(db, extended.Family, viewer);
        extended.SortReviews();
    }
    return extended;
}

/// The designer reads the design data of each of their maps; every player reads that of a published one, whose
/// heightmaps and lengths the devices that play on it tessellate its drawing with, so that it looks the same to all;
/// a map admin reads that of a version that asks to be public, to look at it in the designer before judging it.
std::optional<MapDesignMetadata> GetMapDesignMetadata(Caller& who, MapIDType mapID) {
    DesignedMaps maps(who.Db);
    std::optional<DesignedMap> map = maps.Find(mapID);
    Require(map.has_value(), ErrorTypes::ServerMapKeyNotFound);
    const MapState state = map->Details.StateForClient;
    if (state == MapState::RequestPublic && IsMapAdmin(who)) {
        return map->Metadata;
    }
    if (state != MapState::Public && state != MapState::Retired) {
        return maps.Own(mapID, who.ID).Metadata;
    }
    return map->Metadata;
}

}  // namespace

std::shared_ptr<const MapDetails> AnyMap(const ServerOptions& options, Transaction& db, MapIDType mapID) {
    if (std::shared_ptr<const MapDetails> packed = FindMap(options, mapID)) {
        return packed;
    }
    std::optional<DesignedMap> designed = DesignedMaps(db).Find(mapID);
    Require(designed.has_value(), ErrorTypes::ServerMapKeyNotFound);
    return std::make_shared<const MapDetails>(std::move(designed->Details));
}

namespace {

constexpr std::string_view kFavouritesOnProfileSql =
    "SELECT family FROM map_feedback WHERE account = ? AND favorite <> 0 AND show_on_profile <> 0 ORDER BY family";

}  // namespace

void ReadMapsOnProfileAhead(Transaction& db, PlayerIDType player) {
    DesignedMaps(db).FamiliesOfAhead(player);
    db.Ahead(kFavouritesOnProfileSql, {Id(player)});
}

MapsOnProfile MapsOnProfileOf(const ServerOptions& options, Transaction& db, PlayerIDType player) {
    // A family's newest public version: the last of its designed ones in the order they were made, or else the
    // last of the packed maps. Both are read only for a player who made or favours a map, which most have not.
    std::shared_ptr<const std::vector<MapInfo>> packed;
    DesignedMaps designed(db);
    std::optional<std::vector<MapInfo>> published;
    const auto line = [&](MapFamilyIDType family) -> std::optional<MapInfo2> {
        if (!published) {
            published = designed.PublicMaps();
        }
        const auto ofFamily = [family](const MapInfo& map) { return map.FamilyID == family; };
        const MapInfo* newest = nullptr;
        if (const auto found = std::ranges::find_if(published->rbegin(), published->rend(), ofFamily);
            found != published->rend()) {
            newest = &*found;
        } else {
            if (!packed) {
                packed = MapList(options);
            }
            const auto shipped = std::ranges::find_if(packed->rbegin(), packed->rend(), ofFamily);
            if (shipped == packed->rend()) {
                return std::nullopt;
            }
            newest = &*shipped;
        }
        return MapInfo2{.CreatedBy = newest->CreatorName,
                        .FamID = family,
                        .MapID = newest->MapID,
                        .MapName = newest->Name,
                        .Revision = newest->VisionRevision};
    };
    MapsOnProfile shown;
    for (const MapFamily& family : designed.FamiliesOf(player)) {
        if (std::optional<MapInfo2> map = line(family.ID)) {
            shown.Created.push_back(std::move(*map));
        }
    }
    Rows rows = db.Query(kFavouritesOnProfileSql, {Id(player)});
    while (rows.executeStep()) {
        if (std::optional<MapInfo2> map = line(MapFamilyIDType(rows.getColumn(0).getInt()))) {
            shown.Favourites.push_back(std::move(*map));
        }
    }
    return shown;
}

void AddMapHandlers(ServerCore& core) {
    HandlerTable& table = core.Handlers;
    core.Sockets.Allow(kMapReviewChannel,
                       [](Transaction& db, std::optional<PlayerIDType> player, const std::string& channel) {
                           const std::optional<Account> account =
                               player && channel == kMapReviewChannel ? Accounts(db).Find(*player) : std::nullopt;
                           const bool admin = account && account->Player.Flags.IsEnabled(PlayerFlags::MapAdmin);
                           return admin ? std::optional<ErrorTypes>() : std::optional(ErrorTypes::PermissionDenied);
                       });
    // The drawings and textures that designers send are checked outside the store's writer, a few at a time.
    const auto slots = std::make_shared<UploadSlots>();
    table.OnOwn(Message::UpdateMapDetailsAsync, [slots](Call& call, const Auth& auth, const MapDetails& map,
                                                        const std::optional<MapDesignMetadata>& metadata) {
        TakeUpload(
            call, auth, *slots, [&] { return CheckMapSaved(map, metadata); },
            [&](Caller& who, const std::optional<MapDesignMetadata>& checked) { UpdateMapDetails(who, map, checked); });
    });
    table.OnOwn(Message::UploadVisionAsync,
                [slots](Call& call, const Auth& auth, MapIDType mapID, const std::string& newVision) {
                    TakeUpload(
                        call, auth, *slots, [&] { return CheckUploadedSvg(newVision); },
                        [&](Caller& who, const UploadedSvg& drawing) { UploadVision(who, mapID, newVision, drawing); });
                });
    table.OnRead(Message::DownloadVisionAsync, [](Caller& who, MapIDType mapID) {
        return std::optional(DesignedMaps(who.Db).Own(mapID, who.ID).Vision);
    });
    table.On(Message::ChangeMapModeAsync,
             [](Caller& who, MapIDType map, MapState newState) { ChangeMapMode(who, map, newState, std::nullopt); });
    table.On(Message::SendMapBackAsync, [](Caller& who, MapIDType map, const std::string& note) {
        const std::string trimmed = Trim(note);
        Require(!trimmed.empty(), ErrorTypes::ArgumentError);
        Require(Utf16Length(trimmed) <= kLongestSentBackNote, ErrorTypes::StringTooLong);
        Require(IsMapAdmin(who), ErrorTypes::PermissionDenied);
        const std::optional<DesignedMap> found = DesignedMaps(who.Db).Find(map);
        Require(found.has_value(), ErrorTypes::ServerMapKeyNotFound);
        Require(found->Details.StateForClient == MapState::RequestPublic, ErrorTypes::InvalidGameState);
        Require(found->Details.FamilyForClient && found->Details.FamilyForClient->CreatedBy != who.ID,
                ErrorTypes::PermissionDenied);
        ChangeMapMode(who, map, MapState::Development, trimmed);
    });
    table.OnRead(Message::GetLastModifiedAsync, GetLastModified);
    table.OnRead(Message::GetVisionRevisionAsync, GetVisionRevision);
    table.On(Message::DuplicateMapAsync, DuplicateMap);
    table.On(Message::DeleteMapAsync, DeleteMap);
    table.OnRead(Message::GetMapDesignMetadataAsync, GetMapDesignMetadata);
    table.OnRead(Message::GetMapBackgroundImageAsync, GetMapBackgroundImage);

    table.OnOwn(Message::CreateMapFamilyAsync, [slots](Call& call, const Auth& auth, const std::string& name,
                                                       const std::string& description, const std::string& vision) {
        return TakeUpload(
            call, auth, *slots, [&] { return CheckUploadedSvg(vision); },
            [&](Caller& who, const UploadedSvg& drawing) {
                return CreateMapFamily(who, name, description, vision, drawing);
            });
    });
    table.On(Message::UpdateMapFamilyAsync,
             [](Caller& who, MapFamilyIDType id, const std::string& name, const std::string& description) {
                 ChangeFamily(who, id, [&](MapFamily& family) {
                     CheckShownName(name);
                     const std::string newName = CheckedText(name, kLongestName);
                     // Players know a public map by its name.
                     Require(!family.DateMadePublic || newName == family.Name, ErrorTypes::CannotChangePublicMapFamily);
                     family.Name = newName;
                     family.Description = CheckedText(description, kLongestDescription, true);
                 });
             });
    table.On(Message::UpdateMapFamilyUnlockLevelAsync, [](Caller& who, MapFamilyIDType id, int unlockLevel) {
        Require(unlockLevel >= 1 && unlockLevel <= kHighestUnlockLevel, ErrorTypes::ArgumentError);
        ChangeFamily(who, id, [&](MapFamily& family) { family.UnlockLevel = unlockLevel; });
    });
    table.OnRead(Message::GetMapUnlockLevelCountsAsync, GetMapUnlockLevelCounts);
    table.On(Message::ChangeMapVersionAsync, ChangeMapVersion);
    table.On(Message::DeleteMapFamilyAsync, DeleteMapFamily);
    // Those who look after the maps find the families that wait for them among their own.
    table.OnRead(Message::GetMyMapFamiliesAsync, [](Caller& who) {
        DesignedMaps maps(who.Db);
        std::vector<MapFamily> families = maps.FamiliesOf(who.ID);
        if (IsMapAdmin(who)) {
            for (MapFamily& waiting : maps.FamiliesAwaitingReview()) {
                if (waiting.CreatedBy != who.ID) {
                    families.push_back(std::move(waiting));
                }
            }
        }
        return std::optional(std::move(families));
    });
    table.OnRead(Message::GetMapsInFamilyAsync, [](Caller& who, MapFamilyIDType id) {
        DesignedMaps maps(who.Db);
        if (!IsMapAdmin(who)) {
            maps.OwnFamily(id, who.ID);
        } else {
            maps.Family(id);
        }
        return std::optional(maps.MapsIn(id));
    });
    table.OnRead(Message::GetMapFamilyAsync, [](Guest& guest, MapFamilyIDType id) {
        return std::optional(AnyFamily(guest.Request.Server.Options, guest.Db, id));
    });
    // Signed-out players see a map's page too.
    table.OnReadWithOptionalLogin(
        Message::GetMapFamilyExtendedAsync, [](Visitor& who, MapFamilyIDType id, bool getReviews) {
            return std::optional(ExtendedOf(who.Request.Server.Options, who.Db, id, who.ID, getReviews));
        });
    table.On(Message::AcknowledgeMapRejectionTextAsync, [](Caller& who, MapFamilyIDType id) {
        ChangeFamily(who, id, [](MapFamily& family) { family.PendingRejection.reset(); });
    });
}

}  // namespace quorvel::server
