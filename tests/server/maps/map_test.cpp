#include <csignal>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sys/resource.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/image_check.hpp"
#include "server/games/maps/game_maps.hpp"
#include "server/maps/map_store.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/community/feedback.hpp"
#include "shared/protocol/map_design/svg_reader.hpp"
#include "shared/protocol/maps/map_family_extended.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "tests/server/community/map_files.hpp"
#include "tests/server/mail_fixture.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(PackedMapList, IsExpandedAgainOnceItsFileChangesEvenToAsManyBytes) {
    const TempDir files;
    server::ServerOptions options;
    options.FileRoots = {files.Path() / "elsewhere", files.Path()};
    const auto names = [&] {
        std::vector<std::string> shown;
        for (const MapInfo& map : *server::MapList(options)) {
            shown.push_back(map.Name);
        }
        return shown;
    };
    EXPECT_THAT(names(), IsEmpty());
    const std::filesystem::path list = files.Path() / "Maps" / "infos.bin";
    WriteMapList(files.Path(), std::vector{MapInfo{.MapID = MapIDType(1), .Name = "Isles"}});
    EXPECT_THAT(names(), ElementsAre("Isles"));
    const auto size = std::filesystem::file_size(list);
    const auto written = std::filesystem::last_write_time(list);
    // Written again in place to as many bytes within one tick of the file system's clock, as a quick copy over it may
    // be: its time and its size stay.
    WriteMapList(files.Path(), std::vector{MapInfo{.MapID = MapIDType(1), .Name = "Lakes"}});
    ASSERT_EQ(std::filesystem::file_size(list), size);
    std::filesystem::last_write_time(list, written);
    EXPECT_THAT(names(), ElementsAre("Lakes"));
}

const std::string kVision = R"(<svg xmlns="http://www.w3.org/2000/svg"><path id="Territory_1" d="M0 0h9v9z"/></svg>)";

class DesignedMaps : public ServerTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");

    MapFamily CreateFamily(const Account& who, const std::string& name = "Isles") {
        return Client->Ask(Message::CreateMapFamilyAsync, who.Login(), name, std::string("Small islands"), kVision)
            .Require();
    }
    std::vector<MapDetails> MapsIn(MapFamilyIDType family) {
        return Client->Ask(Message::GetMapsInFamilyAsync, Ann.Login(), family).Require();
    }
    MapDetails FirstMap(MapFamilyIDType family) { return MapsIn(family).at(0); }
    /// A version as the server keeps it, whoever may read it.
    MapDetails Details(MapIDType id) {
        return Core().Db.Read(
            [&](server::Transaction& db) { return server::DesignedMaps(db).FindDetails(id).value(); });
    }
    static std::string CookieOf(const Account& who) { return "AuthToken=" + who.Cookie(); }
    /// What the designer saves before a map can be tested: named territories in a line, with a bonus.
    void MakeReady(MapIDType mapID) {
        MapDetails map = Details(mapID);
        map.Territories = MapBuilder::Line(3).Bonus(1, 2, {1, 2}).Build().Territories;
        map.Bonuses = MapBuilder::Line(3).Bonus(1, 2, {1, 2}).Build().Bonuses;
        for (auto it = map.Territories.begin(); it != map.Territories.end(); ++it) {
            it.value().Name = fmt::format("Land {}", it->first);
        }
        for (auto it = map.Bonuses.begin(); it != map.Bonuses.end(); ++it) {
            it.value().Name = "North";
        }
        Client->Ask(Message::UpdateMapDetailsAsync, Ann.Login(), map, std::optional<MapDesignMetadata>())
            .ThrowIfError();
    }
    void MakeMapAdmin(const Account& who) {
        Core().Db.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            server::Account account = accounts.Get(who.ID);
            account.Player.Flags.Set(PlayerFlags::MapAdmin, true);
            accounts.Save(account);
        });
    }
    std::vector<std::string> Versions(MapFamilyIDType family) {
        std::vector<std::string> versions;
        for (const MapDetails& map : MapsIn(family)) {
            versions.push_back(map.VersionForClient.value_or(""));
        }
        return versions;
    }
};

TEST_F(DesignedMaps, AFamilyIsMadeFromItsFirstVisionAndItsVersionsAreKeptApart) {
    const MapFamily family = CreateFamily(Ann);
    EXPECT_EQ(family.Name, "Isles");
    EXPECT_EQ(family.CreatedBy, Ann.ID);
    EXPECT_EQ(family.UnlockLevel, 1);
    const std::vector<MapFamily> mine = Client->Ask(Message::GetMyMapFamiliesAsync, Ann.Login()).Require();
    ASSERT_EQ(mine.size(), 1U);
    EXPECT_EQ(mine[0].ID, family.ID);
    EXPECT_THAT(Client->Ask(Message::GetMyMapFamiliesAsync, Bob.Login()).Require(), IsEmpty());

    const MapDetails first = FirstMap(family.ID);
    EXPECT_EQ(first.StateForClient, MapState::Development);
    EXPECT_EQ(first.FamilyID, family.ID);
    EXPECT_EQ(first.FamilyForClient->Name, "Isles");
    EXPECT_EQ(Client->Ask(Message::DownloadVisionAsync, Ann.Login(), first.ID).Require(), kVision);

    // A new vision is a new revision of every drawing, which the caches ask after without signing in.
    const DateTime before = Client->Ask(Message::GetLastModifiedAsync, first.ID).Require();
    Client->Ask(Message::UploadVisionAsync, Ann.Login(), first.ID, std::string("<svg/>")).ThrowIfError();
    EXPECT_EQ(Client->Ask(Message::DownloadVisionAsync, Ann.Login(), first.ID).Require(), "<svg/>");
    EXPECT_EQ(Client->Ask(Message::GetVisionRevisionAsync, first.ID, MapVisionType::Desktop).Require(), 2);
    EXPECT_EQ(Client->Ask(Message::GetVisionRevisionAsync, first.ID, MapVisionType::ThreeD).Require(), 2);
    EXPECT_GE(Client->Ask(Message::GetLastModifiedAsync, first.ID).Require(), before);

    // A copy is a version of its own; relabelling and deleting touch only the one addressed.
    const MapIDType copy = Client->Ask(Message::DuplicateMapAsync, Ann.Login(), first.ID, std::string("2")).Require();
    EXPECT_NE(copy, first.ID);
    EXPECT_THAT(Versions(family.ID), ElementsAre("1", "2"));
    Client->Ask(Message::ChangeMapVersionAsync, Ann.Login(), copy, std::string("2b")).ThrowIfError();
    EXPECT_TRUE(Client->Ask(Message::ChangeMapVersionAsync, Ann.Login(), copy, std::string(51, 'v'))
                    .Is(ErrorTypes::StringTooLong));
    EXPECT_THAT(Versions(family.ID), ElementsAre("1", "2b"));
    Client->Ask(Message::DeleteMapAsync, Ann.Login(), first.ID).ThrowIfError();
    EXPECT_THAT(Versions(family.ID), ElementsAre("2b"));
    EXPECT_TRUE(Client->Ask(Message::GetLastModifiedAsync, first.ID).Is(ErrorTypes::ServerMapKeyNotFound));

    // The family's own settings, and all of it again after a restart.
    Client->Ask(Message::UpdateMapFamilyAsync, Ann.Login(), family.ID, std::string("Archipelago"), std::string(""))
        .ThrowIfError();
    EXPECT_TRUE(Client->Ask(Message::UpdateMapFamilyAsync, Ann.Login(), family.ID, std::string("  "), std::string(""))
                    .Is(ErrorTypes::ArgumentError));
    for (const int refused : {0, 57}) {
        EXPECT_TRUE(Client->Ask(Message::UpdateMapFamilyUnlockLevelAsync, Ann.Login(), family.ID, refused)
                        .Is(ErrorTypes::ArgumentError))
            << refused;
    }
    Client->Ask(Message::UpdateMapFamilyUnlockLevelAsync, Ann.Login(), family.ID, 5).ThrowIfError();
    // The tags that players vote onto the family are the family's.
    Client->Ask(Message::TagVoteAsync, Ann.Login(), Tags::MapFamilyTag(family.ID), std::vector<std::string>{"Islands"})
        .ThrowIfError();
    Restart();
    const MapFamily read = Client->Ask(Message::GetMapFamilyAsync, family.ID).Require();
    EXPECT_EQ(read.Name, "Archipelago");
    EXPECT_EQ(read.UnlockLevel, 5);
    EXPECT_THAT(read.Tags, ElementsAre("Islands"));
    EXPECT_EQ(FirstMap(family.ID).FamilyForClient->Name, "Archipelago") << "each version carries its family";
    const std::vector<int> counts = Client->Ask(Message::GetMapUnlockLevelCountsAsync).Require();
    ASSERT_GT(counts.size(), 5U);
    EXPECT_EQ(counts[5], 1);

    Client->Ask(Message::DeleteMapFamilyAsync, Ann.Login(), family.ID).ThrowIfError();
    EXPECT_TRUE(Client->Ask(Message::GetMapFamilyAsync, family.ID).Is(ErrorTypes::MapFamilyKeyNotFound));
    EXPECT_TRUE(Client->Ask(Message::GetLastModifiedAsync, copy).Is(ErrorTypes::ServerMapKeyNotFound));
}

TEST_F(DesignedMaps, SavingAMapKeepsWhatTheServerOwnsAndTheDesignMetadata) {
    const MapFamily family = CreateFamily(Ann);
    MapDetails map = FirstMap(family.ID);
    EXPECT_EQ(map.Territories.size(), 1U) << "the drawing's territory";
    map.Territories.clear();
    EXPECT_TRUE(Client->Ask(Message::UpdateMapDetailsAsync, Ann.Login(), map, std::optional<MapDesignMetadata>())
                    .Is(ErrorTypes::ArgumentError))
        << "a map without territories is damaged";
    map.Territories = MapBuilder::Line(3).Build().Territories;
    map.OverrideIsBigMapFor3d = true;
    map.VisionRevision = 99;
    map.StateForClient = MapState::Public;
    map.VersionForClient = "forged";
    const MapDesignMetadata metadata{.TerrainTextureStrength = 20, .MainTessellationLengthThreshold = 4};
    Client->Ask(Message::UpdateMapDetailsAsync, Ann.Login(), map, std::optional(metadata)).ThrowIfError();

    const MapDetails saved = Details(map.ID);
    EXPECT_EQ(saved.Territories.size(), 3U);
    EXPECT_EQ(saved.OverrideIsBigMapFor3d, true);
    EXPECT_EQ(saved.VisionRevision, 1);
    EXPECT_EQ(saved.StateForClient, MapState::Development);
    EXPECT_EQ(saved.VersionForClient, "1");
    EXPECT_EQ(Client->Ask(Message::GetMapDesignMetadataAsync, Ann.Login(), map.ID).Require(), metadata);
    EXPECT_THAT(Client->Ask(Message::GetMapBackgroundImageAsync, Ann.Login(), map.ID).Require(), IsEmpty());

    Client->Ask(Message::UpdateMapDetailsAsync, Ann.Login(), map, std::optional<MapDesignMetadata>()).ThrowIfError();
    EXPECT_EQ(Client->Ask(Message::GetMapDesignMetadataAsync, Ann.Login(), map.ID).Value, std::nullopt);
}

// A map's terrain texture is decoded whole and kept as the server encoded it again, in the format that it came in,
// never as it was sent; one that does not decode within the designer's bounds is refused and the map stays as it was.
TEST_F(DesignedMaps, ATerrainTextureIsDecodedAndServedAsTheServerEncodedIt) {
    const MapDetails map = FirstMap(CreateFamily(Ann).ID);
    Bytes png = PngOf(64, 32);
    const std::string trailer = "<script>alert(1)</script>";
    png.insert(png.end(), trailer.begin(), trailer.end());
    MapDesignMetadata metadata{.TerrainTextureImageOpt = png, .TerrainTextureStrength = 20};
    Client->Ask(Message::UpdateMapDetailsAsync, Ann.Login(), map, std::optional(metadata)).ThrowIfError();
    const MapDesignMetadata kept = Client->Ask(Message::GetMapDesignMetadataAsync, Ann.Login(), map.ID).Require();
    EXPECT_EQ(kept.TerrainTextureStrength, 20);
    ASSERT_TRUE(kept.TerrainTextureImageOpt.has_value());
    const Bytes& served = *kept.TerrainTextureImageOpt;
    ASSERT_GE(served.size(), 4U);
    EXPECT_EQ(Bytes(served.begin(), served.begin() + 4), Hex("89 50 4E 47")) << "a PNG, as it came";
    const server::CheckedImage again = server::ReencodeImage(served, 4096, 4096);
    EXPECT_EQ(std::pair(again.Width, again.Height), std::pair(64, 32));
    EXPECT_EQ(std::search(served.begin(), served.end(), trailer.begin(), trailer.end()), served.end());

    Bytes damaged = PngOf(64, 32);
    damaged.resize(damaged.size() / 2);
    for (const auto& [image, error] : std::vector<std::pair<Bytes, ErrorTypes>>{
             {damaged, ErrorTypes::ImageFailedToParse},
             {Hex("47 49 46 38 39 61"), ErrorTypes::ImageFailedToParse},
             {PngOf(MapDesignMetadata::MaxTextureSize + 1, 1), ErrorTypes::ImageTooBig},
             {Bytes(2'000'001, 0), ErrorTypes::ImageTooBig}}) {
        metadata.TerrainTextureImageOpt = image;
        metadata.TerrainTextureStrength = 40;
        EXPECT_TRUE(Client->Ask(Message::UpdateMapDetailsAsync, Ann.Login(), map, std::optional(metadata)).Is(error))
            << image.size();
    }
    EXPECT_EQ(Client->Ask(Message::GetMapDesignMetadataAsync, Ann.Login(), map.ID).Require(), kept)
        << "a refused texture changes nothing";
}

TEST_F(DesignedMaps, AnotherPlayerCanNeitherReadNorChangeADesignersWork) {
    const MapFamily family = CreateFamily(Ann);
    const MapDetails map = FirstMap(family.ID);
    const auto mapRefused = [](const auto& reply) { return reply.Is(ErrorTypes::ServerMapKeyNotFound); };
    const auto familyRefused = [](const auto& reply) { return reply.Is(ErrorTypes::MapFamilyKeyNotFound); };
    EXPECT_TRUE(mapRefused(Client->Ask(Message::DownloadVisionAsync, Bob.Login(), map.ID)));
    EXPECT_TRUE(mapRefused(Client->Ask(Message::UploadVisionAsync, Bob.Login(), map.ID, std::string("<svg/>"))));
    EXPECT_TRUE(
        mapRefused(Client->Ask(Message::UpdateMapDetailsAsync, Bob.Login(), map, std::optional<MapDesignMetadata>())));
    EXPECT_TRUE(mapRefused(Client->Ask(Message::ChangeMapModeAsync, Bob.Login(), map.ID, MapState::Testing)));
    EXPECT_TRUE(mapRefused(Client->Ask(Message::DuplicateMapAsync, Bob.Login(), map.ID, std::string("2"))));
    EXPECT_TRUE(mapRefused(Client->Ask(Message::DeleteMapAsync, Bob.Login(), map.ID)));
    EXPECT_TRUE(mapRefused(Client->Ask(Message::GetMapDesignMetadataAsync, Bob.Login(), map.ID)));
    EXPECT_TRUE(familyRefused(Client->Ask(Message::GetMapsInFamilyAsync, Bob.Login(), family.ID)));
    EXPECT_TRUE(familyRefused(
        Client->Ask(Message::UpdateMapFamilyAsync, Bob.Login(), family.ID, std::string("Mine"), std::string(""))));
    EXPECT_TRUE(familyRefused(Client->Ask(Message::DeleteMapFamilyAsync, Bob.Login(), family.ID)));
    EXPECT_TRUE(familyRefused(Client->Ask(Message::AcknowledgeMapRejectionTextAsync, Bob.Login(), family.ID)));
    EXPECT_TRUE(Client->Ask(Message::DownloadVisionAsync, Auth(), map.ID).Error.has_value()) << "signed out";

    EXPECT_EQ(Client->Ask(Message::DownloadVisionAsync, Ann.Login(), map.ID).Require(), kVision);
    EXPECT_EQ(Client->Ask(Message::GetMapFamilyAsync, family.ID).Require().Name, "Isles");
    EXPECT_THAT(Versions(family.ID), ElementsAre("1"));
}

TEST_F(DesignedMaps, OnlyThoseWhoLookAfterTheMapsPublishThemAndAPublishedOneStays) {
    const MapFamily family = CreateFamily(Ann);
    const MapIDType map = FirstMap(family.ID).ID;
    const auto move = [&](const Account& who, MapState state) {
        return Client->Ask(Message::ChangeMapModeAsync, who.Login(), map, state);
    };
    EXPECT_TRUE(move(Ann, MapState::Testing).Is(ErrorTypes::CannotTakeMapOutOfDevelopmentThatIsNotReady))
        << "a territory without connections cannot be played on";
    MakeReady(map);
    move(Ann, MapState::Testing).ThrowIfError();
    move(Ann, MapState::RequestPublic).ThrowIfError();
    EXPECT_TRUE(move(Ann, MapState::Public).Is(ErrorTypes::PermissionDenied));
    EXPECT_TRUE(move(Ann, MapState::Retired).Is(ErrorTypes::PermissionDenied));
    EXPECT_EQ(FirstMap(family.ID).StateForClient, MapState::RequestPublic);

    MakeMapAdmin(Bob);
    SocketClient annsDevice(Port(), Ann.Cookie());
    move(Bob, MapState::Public).ThrowIfError();
    EXPECT_EQ(FirstMap(family.ID).StateForClient, MapState::Public);
    // The designer's open page hears of it at once; her own moves she made herself.
    const std::optional<nlohmann::json> told = NextGenericDown(annsDevice);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->at("command"), "MapChanged");
    EXPECT_EQ(told->at("MapFamilyID"), family.ID.GetValue());
    EXPECT_TRUE(Client->Ask(Message::GetMapFamilyAsync, family.ID).Require().DateMadePublic.has_value());
    EXPECT_TRUE(move(Ann, MapState::Development).Is(ErrorTypes::CannotChangeModeOfPublicMap));
    EXPECT_TRUE(
        Client
            ->Ask(Message::UpdateMapFamilyAsync, Ann.Login(), family.ID, std::string("Other"), std::string("New words"))
            .Is(ErrorTypes::CannotChangePublicMapFamily));
    Client->Ask(Message::UpdateMapFamilyAsync, Ann.Login(), family.ID, std::string("Isles"), std::string("New words"))
        .ThrowIfError();

    // Another designer's map of the same name cannot go public beside it.
    const MapFamily namesake =
        Client->Ask(Message::CreateMapFamilyAsync, Bob.Login(), std::string("isles"), std::string(""), kVision)
            .Require();
    const MapIDType theirs = Client->Ask(Message::GetMapsInFamilyAsync, Bob.Login(), namesake.ID).Require().at(0).ID;
    MapDetails ready = Details(map);
    ready.ID = theirs;
    Client->Ask(Message::UpdateMapDetailsAsync, Bob.Login(), ready, std::optional<MapDesignMetadata>()).ThrowIfError();
    Client->Ask(Message::ChangeMapModeAsync, Bob.Login(), theirs, MapState::Testing).ThrowIfError();
    EXPECT_TRUE(Client->Ask(Message::ChangeMapModeAsync, Bob.Login(), theirs, MapState::RequestPublic)
                    .Is(ErrorTypes::DuplicateMapName));
    EXPECT_TRUE(Client->Ask(Message::DeleteMapFamilyAsync, Ann.Login(), family.ID).Is(ErrorTypes::PermissionDenied));
    move(Ann, MapState::Retired).ThrowIfError();
    EXPECT_EQ(FirstMap(family.ID).StateForClient, MapState::Retired);
}

// The operator makes a map admin with the server's program; the admin finds the maps that wait among their own,
// reads their versions, and sends one back or publishes it.
TEST_F(DesignedMaps, AMapAdminFindsTheMapsThatWaitAndSendsThemBackOrPublishesThem) {
    const MapFamily family = CreateFamily(Ann);
    const MapIDType map = FirstMap(family.ID).ID;
    MakeReady(map);
    const MapFamily untouched = CreateFamily(Ann, "Still drawing");
    const auto familiesOf = [&](const Account& who) {
        std::vector<MapFamilyIDType> ids;
        auto reply = Client->Ask(Message::GetMyMapFamiliesAsync, who.Login());
        for (const MapFamily& each : reply.Require()) {
            ids.push_back(each.ID);
        }
        return ids;
    };
    // Only those who look after the maps hear the maps waiting for review change.
    SocketClient bobsDevice(Port(), Bob.Cookie());
    const auto follow = [](SocketClient& socket) {
        return socket.Ask(Message::SubscribeAsync, std::vector<std::string>{"MapReview"}).Require();
    };
    EXPECT_THAT(follow(bobsDevice), ElementsAre(testing::Pair("MapReview", ErrorTypes::PermissionDenied)))
        << "refused to a player who is no map admin";
    Client->Ask(Message::ChangeMapModeAsync, Ann.Login(), map, MapState::RequestPublic).ThrowIfError();
    EXPECT_THAT(familiesOf(Bob), IsEmpty());
    EXPECT_TRUE(
        Client->Ask(Message::GetMapsInFamilyAsync, Bob.Login(), family.ID).Is(ErrorTypes::MapFamilyKeyNotFound));

    const ServerCommandResult granted = RunServerCommand(Data.Path(), {"--grant-map-admin", "bob@example.org"});
    ASSERT_EQ(granted.Status, 0) << granted.Output;
    EXPECT_THAT(follow(bobsDevice), IsEmpty());
    const auto reviewersHear = [&](const char* what) {
        const std::optional<nlohmann::json> told = NextGenericDown(bobsDevice);
        ASSERT_TRUE(told) << what;
        EXPECT_EQ(told->at("command"), "MapChanged") << what;
        EXPECT_EQ(told->at("MapFamilyID"), family.ID.GetValue()) << what;
    };
    EXPECT_THAT(familiesOf(Bob), ElementsAre(family.ID)) << "only the family that waits, not the one in development";
    EXPECT_THAT(familiesOf(Ann), ElementsAre(family.ID, untouched.ID));
    ASSERT_EQ(Client->Ask(Message::GetMapsInFamilyAsync, Bob.Login(), family.ID).Require().size(), 1U);
    // The admin looks at the version in the designer, which reads its design data; another player may not.
    EXPECT_FALSE(Client->Ask(Message::GetMapDesignMetadataAsync, Bob.Login(), map).Error);
    const Account cat = MakeAccount("cat@example.org", "Cat");
    EXPECT_TRUE(Client->Ask(Message::GetMapDesignMetadataAsync, cat.Login(), map).Is(ErrorTypes::ServerMapKeyNotFound));

    Client->Ask(Message::ChangeMapModeAsync, Bob.Login(), map, MapState::Development).ThrowIfError();
    reviewersHear("sent back");
    EXPECT_EQ(FirstMap(family.ID).StateForClient, MapState::Development);
    const std::optional<std::string> note =
        Client->Ask(Message::GetMapFamilyAsync, family.ID).Require().PendingRejection;
    ASSERT_TRUE(note.has_value());
    EXPECT_THAT(*note, testing::HasSubstr("sent it back to development"));
    EXPECT_THAT(familiesOf(Bob), IsEmpty());

    // Sent back with a note, which the designer reads with the rest; only a reviewer sends one, and only for a version
    // that waits for review.
    EXPECT_TRUE(Client->Ask(Message::SendMapBackAsync, Bob.Login(), map, std::string("Name the bonuses"))
                    .Is(ErrorTypes::InvalidGameState));
    Client->Ask(Message::ChangeMapModeAsync, Ann.Login(), map, MapState::RequestPublic).ThrowIfError();
    reviewersHear("asked again");
    EXPECT_TRUE(Client->Ask(Message::SendMapBackAsync, cat.Login(), map, std::string("Name the bonuses"))
                    .Is(ErrorTypes::PermissionDenied));
    EXPECT_TRUE(
        Client->Ask(Message::SendMapBackAsync, Bob.Login(), map, std::string("   ")).Is(ErrorTypes::ArgumentError));
    Client->Ask(Message::SendMapBackAsync, Bob.Login(), map, std::string(" Name the bonuses ")).ThrowIfError();
    reviewersHear("sent back with a note");
    EXPECT_EQ(FirstMap(family.ID).StateForClient, MapState::Development);
    EXPECT_THAT(Client->Ask(Message::GetMapFamilyAsync, family.ID).Require().PendingRejection.value_or(""),
                testing::EndsWith("The reviewer's note: Name the bonuses"));

    Client->Ask(Message::ChangeMapModeAsync, Ann.Login(), map, MapState::RequestPublic).ThrowIfError();
    reviewersHear("asked once more");
    Client->Ask(Message::ChangeMapModeAsync, Bob.Login(), map, MapState::Public).ThrowIfError();
    reviewersHear("published");
    EXPECT_EQ(FirstMap(family.ID).StateForClient, MapState::Public);
    EXPECT_FALSE(Client->Ask(Message::GetMapFamilyAsync, family.ID).Require().PendingRejection.has_value());
}

// A map that waits for review and is deleted by its designer leaves the reviewers' open lists too, whether the version
// goes alone or with its family.
// Where the server sends mail, the designer is mailed the reason that a reviewer sent the map back with.
using DesignedMapsByMail = WithMailRelay<DesignedMaps>;

TEST_F(DesignedMapsByMail, TheReasonThatAMapIsSentBackWithIsMailedToItsDesigner) {
    const MapFamily family = CreateFamily(Ann);
    const MapIDType map = FirstMap(family.ID).ID;
    MakeReady(map);
    const ServerCommandResult granted = RunServerCommand(Data.Path(), {"--grant-map-admin", "bob@example.org"});
    ASSERT_EQ(granted.Status, 0) << granted.Output;
    Client->Ask(Message::ChangeMapModeAsync, Ann.Login(), map, MapState::RequestPublic).ThrowIfError();
    Client->Ask(Message::SendMapBackAsync, Bob.Login(), map, std::string("Name the bonuses")).ThrowIfError();
    const auto mailed = Relay.WaitFor(1);
    ASSERT_EQ(mailed.size(), 1u);
    EXPECT_THAT(mailed[0].To, ElementsAre("<ann@example.org>"));
    EXPECT_EQ(mailed[0].Subject, "Your map \"Isles\" was sent back to development");
    EXPECT_THAT(mailed[0].Body, testing::EndsWith("The reviewer's note: Name the bonuses\n"));
}

TEST_F(DesignedMaps, AWaitingMapThatItsDesignerDeletesIsToldToTheReviewers) {
    MakeMapAdmin(Bob);
    SocketClient bobsDevice(Port(), Bob.Cookie());
    ASSERT_TRUE(bobsDevice.Ask(Message::SubscribeAsync, std::vector<std::string>{"MapReview"}).Require().empty());
    const auto askAndDelete = [&](bool wholeFamily) {
        const MapFamily family = CreateFamily(Ann, wholeFamily ? "Whole" : "Alone");
        const MapIDType map = FirstMap(family.ID).ID;
        MakeReady(map);
        Client->Ask(Message::ChangeMapModeAsync, Ann.Login(), map, MapState::RequestPublic).ThrowIfError();
        const std::optional<nlohmann::json> asked = NextGenericDown(bobsDevice);
        ASSERT_TRUE(asked && asked->at("MapFamilyID") == family.ID.GetValue());
        if (wholeFamily) {
            Client->Ask(Message::DeleteMapFamilyAsync, Ann.Login(), family.ID).ThrowIfError();
        } else {
            Client->Ask(Message::DeleteMapAsync, Ann.Login(), map).ThrowIfError();
        }
        const std::optional<nlohmann::json> gone = NextGenericDown(bobsDevice);
        ASSERT_TRUE(gone) << "deleted " << (wholeFamily ? "with its family" : "alone");
        EXPECT_EQ(gone->at("command"), "MapChanged");
        EXPECT_EQ(gone->at("MapFamilyID"), family.ID.GetValue());
    };
    askAndDelete(false);
    askAndDelete(true);
}

TEST_F(DesignedMaps, AGameIsMadeOnADesignedMapOnlyOnceItIsPublicOrByItsDesignerWhileItIsTested) {
    const MapFamily family = CreateFamily(Ann);
    const MapIDType map = FirstMap(family.ID).ID;
    MakeReady(map);
    const auto create = [&](const Account& host) {
        GameStartSettings settings = GameStartSettings::CreateFromTemplate(
            BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template(), false);
        settings.MapID = map;
        return Client->Ask(Message::CreateGameAsync, host.Login(), std::vector<PlayerInvite>(), 0, settings);
    };
    EXPECT_TRUE(create(Ann).Is(ErrorTypes::MapIsNotPublicOrTesting));
    Client->Ask(Message::ChangeMapModeAsync, Ann.Login(), map, MapState::Testing).ThrowIfError();
    EXPECT_TRUE(create(Bob).Is(ErrorTypes::CannotUseAnotherPlayersTestingMap));
    const auto designers = create(Ann);
    EXPECT_FALSE(designers.Is(ErrorTypes::CannotUseAnotherPlayersTestingMap) ||
                 designers.Is(ErrorTypes::MapIsNotPublicOrTesting));
    Client->Ask(Message::ChangeMapModeAsync, Ann.Login(), map, MapState::RequestPublic).ThrowIfError();
    EXPECT_TRUE(create(Ann).Is(ErrorTypes::MapIsNotPublicOrTesting));
    MakeMapAdmin(Bob);
    Client->Ask(Message::ChangeMapModeAsync, Bob.Login(), map, MapState::Public).ThrowIfError();
    const auto anyone = create(Bob);
    EXPECT_FALSE(anyone.Is(ErrorTypes::CannotUseAnotherPlayersTestingMap) ||
                 anyone.Is(ErrorTypes::MapIsNotPublicOrTesting));
}

TEST_F(DesignedMaps, APublishedMapsDesignDataIsReadByEveryPlayerWhoseDeviceDrawsIt) {
    const MapFamily family = CreateFamily(Ann);
    const MapIDType map = FirstMap(family.ID).ID;
    MakeReady(map);
    MapDetails ready = Details(map);
    const MapDesignMetadata raised{.MainHeightmapOpt = MapDesignHeightmapMetadata{3, Bytes(16, 200), 4, 4},
                                   .MainTessellationLengthThreshold = 6};
    Client->Ask(Message::UpdateMapDetailsAsync, Ann.Login(), ready, std::optional(raised)).ThrowIfError();
    const auto read = [&](const Account& who) {
        return Client->Ask(Message::GetMapDesignMetadataAsync, who.Login(), map);
    };

    const Account cat = MakeAccount("cat@example.org", "Cat");
    for (const MapState state : {MapState::Testing, MapState::RequestPublic}) {
        Client->Ask(Message::ChangeMapModeAsync, Ann.Login(), map, state).ThrowIfError();
        EXPECT_TRUE(read(cat).Is(ErrorTypes::ServerMapKeyNotFound)) << "the designer's own while it is not published";
    }
    MakeMapAdmin(Bob);
    Client->Ask(Message::ChangeMapModeAsync, Bob.Login(), map, MapState::Public).ThrowIfError();
    EXPECT_EQ(read(cat).Require(), raised);
    EXPECT_EQ(read(Ann).Require(), raised);
    EXPECT_TRUE(Client->Ask(Message::GetMapDesignMetadataAsync, Auth(), map).Error.has_value()) << "signed out";
    EXPECT_TRUE(Client->Ask(Message::GetMapDesignMetadataAsync, cat.Login(), MapIDType(987654))
                    .Is(ErrorTypes::ServerMapKeyNotFound));
}

TEST_F(DesignedMaps, AFamilysPageShowsItsCurrentMapRatingsAndTheViewersOwn) {
    const MapFamily family = CreateFamily(Ann);
    // Out of development, where others may see it.
    MakeReady(FirstMap(family.ID).ID);
    Client->Ask(Message::ChangeMapModeAsync, Ann.Login(), FirstMap(family.ID).ID, MapState::Testing).ThrowIfError();
    Client->Ask(Message::RateMapAsync, Bob.Login(), family.ID, 4).ThrowIfError();
    Client->Ask(Message::SetMapFavoriteAsync, Bob.Login(), family.ID, true).ThrowIfError();

    const MapFamilyExtended seen =
        Client->Ask(Message::GetMapFamilyExtendedAsync, Bob.Login(), family.ID, true).Require();
    EXPECT_EQ(seen.Family.Name, "Isles");
    EXPECT_EQ(seen.CreatorInfo.Name, "Ann");
    ASSERT_NE(seen.Map, nullptr);
    EXPECT_EQ(seen.Map->FamilyID, family.ID);
    EXPECT_EQ(seen.NumRatings, 1);
    EXPECT_DOUBLE_EQ(seen.AverageRating, 4);
    EXPECT_EQ(seen.YourRating, 4);
    EXPECT_TRUE(seen.Favorited);

    const MapFamilyExtended signedOut =
        Client->Ask(Message::GetMapFamilyExtendedAsync, Auth(), family.ID, false).Require();
    EXPECT_EQ(signedOut.YourRating, std::nullopt);
    EXPECT_FALSE(signedOut.Favorited);
    EXPECT_EQ(signedOut.NumRatings, 1);
    EXPECT_TRUE(Client->Ask(Message::GetMapFamilyExtendedAsync, Auth(), MapFamilyIDType(77), false)
                    .Is(ErrorTypes::MapFamilyKeyNotFound));
}

TEST_F(DesignedMaps, AProfileShowsTheDesignersPublishedMapsAndTheFavouritesThatThePlayerShowsThere) {
    const MapFamily family = CreateFamily(Ann, "Dozen Isles");
    CreateFamily(Ann, "Drafts");
    const MapIDType mapID = FirstMap(family.ID).ID;
    MakeReady(mapID);
    Client->Ask(Message::ChangeMapModeAsync, Ann.Login(), mapID, MapState::Testing).ThrowIfError();
    Client->Ask(Message::SetMapFavoriteAsync, Bob.Login(), family.ID, true).ThrowIfError();
    Client->Ask(Message::SetMapShowOnProfileAsync, Bob.Login(), family.ID, true).ThrowIfError();
    const auto profileOf = [&](const Account& who) {
        return Client->Ask(Message::GetFullProfileAsync, Auth(), who.ID).Require();
    };
    EXPECT_THAT(profileOf(Ann).CreatedMaps, IsEmpty()) << "a map in testing is not yet the designer's to show";
    EXPECT_THAT(profileOf(Bob).FavoritedMaps, IsEmpty());

    Client->Ask(Message::ChangeMapModeAsync, Ann.Login(), mapID, MapState::RequestPublic).ThrowIfError();
    MakeMapAdmin(Bob);
    Client->Ask(Message::ChangeMapModeAsync, Bob.Login(), mapID, MapState::Public).ThrowIfError();
    const FullProfileData ann = profileOf(Ann);
    ASSERT_EQ(ann.CreatedMaps.size(), 1U);
    EXPECT_EQ(ann.CreatedMaps[0].MapID, mapID);
    EXPECT_EQ(ann.CreatedMaps[0].FamID, family.ID);
    EXPECT_EQ(ann.CreatedMaps[0].MapName, "Dozen Isles");
    EXPECT_EQ(ann.CreatedMaps[0].CreatedBy, "Ann");
    EXPECT_THAT(ann.FavoritedMaps, IsEmpty());
    const FullProfileData bob = profileOf(Bob);
    EXPECT_THAT(bob.CreatedMaps, IsEmpty());
    ASSERT_EQ(bob.FavoritedMaps.size(), 1U);
    EXPECT_EQ(bob.FavoritedMaps[0].CreatedBy, "Ann");

    // A favourite kept off the profile stays off it.
    Client->Ask(Message::SetMapShowOnProfileAsync, Bob.Login(), family.ID, false).ThrowIfError();
    EXPECT_THAT(profileOf(Bob).FavoritedMaps, IsEmpty());
}

TEST_F(DesignedMaps, AnUploadedDrawingNamesTheTerritoriesAndABadOneIsRefusedWithItsReason) {
    const std::string twelve = [] {
        std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="600px" height="400">)";
        for (int id = 1; id <= 12; ++id) {
            svg += fmt::format(R"(<path id="Territory_{}" d="M{} 0h9v9z"/>)", id, id * 10);
        }
        return svg + "<g id=\"Labels\"/></svg>";
    }();
    const MapFamily family =
        Client->Ask(Message::CreateMapFamilyAsync, Ann.Login(), std::string("Dozen"), std::string(""), twelve)
            .Require();
    const MapDetails map = FirstMap(family.ID);
    ASSERT_EQ(map.Territories.size(), 12U);
    EXPECT_EQ(map.Territories.begin()->first, Tid(1));
    // Until the designer names them, each territory is "Unnamed", which the checks ask to be replaced.
    for (const TerritoryDetails& territory : Values(map.Territories)) {
        EXPECT_EQ(territory.Name, "Unnamed") << territory.ID.GetValue();
    }
    const std::string problems = map.IsReadyForPlaying(false, false).value_or("");
    EXPECT_THAT(problems, testing::HasSubstr("Territory_12 is still named 'Unnamed'."));
    EXPECT_THAT(problems, testing::Not(testing::HasSubstr("named \"\"")));

    const auto path = [](std::string_view id) { return fmt::format(R"(<path id="{}" d="M0 0h9v9z"/>)", id); };
    const std::string many = [&] {
        std::string svg = "<svg>";
        for (int id = 1; id <= 4001; ++id) {
            svg += path(fmt::format("Territory_{}", id));
        }
        return svg + "</svg>";
    }();
    const struct {
        std::string Svg;
        ErrorTypes Error;
    } refused[] = {
        {"<svg><path", ErrorTypes::InvalidXml},
        {"not a drawing at all", ErrorTypes::InvalidXml},
        {"<html/>", ErrorTypes::InvalidXml},
        {R"(<svg width="3501" height="10"/>)", ErrorTypes::VisionTooBig},
        {R"(<svg viewBox="0 0 100 2501"/>)", ErrorTypes::VisionTooBig},
        {R"(<svg width="10in" height="10in"/>)", ErrorTypes::SvgUnitsMustUsePixels},
        {R"(<svg width="100%" height="100%"/>)", ErrorTypes::SvgUnitsMustUsePixels},
        {"<svg>" + path("Territory_-3") + "</svg>", ErrorTypes::CannotUseNegativeTerritoryIDs},
        {"<svg>" + path("Territory_4") + "<g>" + path("Territory_4") + "</g></svg>",
         ErrorTypes::CannotHaveDuplicateTerritoryIDs},
        {R"(<svg><g id="Territory_2"/></svg>)", ErrorTypes::CannotUseGroupAsTerritory},
        {many, ErrorTypes::MapsMayOnlyContain4000Territories},
        {"<svg>" + std::string(3'000'000, ' ') + "</svg>", ErrorTypes::VisionTooBig},
    };
    for (const auto& [svg, error] : refused) {
        EXPECT_TRUE(
            Client->Ask(Message::CreateMapFamilyAsync, Ann.Login(), std::string("Bad"), std::string(""), svg).Is(error))
            << svg.substr(0, 60);
        EXPECT_TRUE(Client->Ask(Message::UploadVisionAsync, Ann.Login(), map.ID, svg).Is(error)) << svg.substr(0, 60);
    }
    EXPECT_EQ(Client->Ask(Message::GetMyMapFamiliesAsync, Ann.Login()).Require().size(), 1U) << "nothing was kept";
    EXPECT_EQ(Client->Ask(Message::DownloadVisionAsync, Ann.Login(), map.ID).Require(), twelve);
    const std::string deep = std::string(100'000, ' ') + "<svg>" + [] {
        std::string nested;
        for (int i = 0; i < 200'000; ++i) {
            nested += "<g>";
        }
        return nested;
    }();
    EXPECT_TRUE(Client->Ask(Message::UploadVisionAsync, Ann.Login(), map.ID, deep).Is(ErrorTypes::InvalidXml));
}

}  // namespace
}  // namespace quorvel::test

namespace quorvel::test {
namespace {

/// Two territories and a decoration, drawn as drawing programs save them.
const std::string kDrawn = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">
  <g transform="translate(10 0)"><path id="Territory_1" d="M0 0h80v80h-80z" style="fill:#c00"/></g>
  <circle id="Territory_2" cx="150" cy="40" r="30" fill="green" stroke="black"/>
  <rect x="0" y="90" width="200" height="10" fill="blue"/>
</svg>)svg";

class DesignedMapFiles : public DesignedMaps {
protected:
    std::string DrawingUrl(MapIDType map, int revision) {
        return "/s3/" + MapDetails::BinaryPath(map, revision, MapVisionType::Desktop);
    }
};

TEST_F(DesignedMapFiles, EachRevisionOfADrawingIsServedAsTheCommandsThatClientsDrawFrom) {
    const MapFamily family =
        Client->Ask(Message::CreateMapFamilyAsync, Ann.Login(), std::string("Drawn"), std::string(""), kDrawn)
            .Require();
    const MapDetails map = FirstMap(family.ID);
    const auto served = Client->Get(DrawingUrl(map.ID, map.VisionRevision), CookieOf(Ann));
    ASSERT_EQ(served.Status, 200);
    const auto commands = DeserializeBinaryHelper<SvgMapCommands>(served.Body);
    EXPECT_EQ(commands, SvgToCommands(kDrawn));
    EXPECT_EQ(commands.Width, 200);
    ASSERT_EQ(commands.Sprites.size(), 3U);
    EXPECT_EQ(commands.Sprites[0].TerritoryID, TerritoryIDType(1));

    // A new drawing is a new file; the old one goes, as does every file of a deleted map.
    const std::string redrawn = std::string(kDrawn).replace(kDrawn.find("r=\"30\""), 6, "r=\"20\"");
    Client->Ask(Message::UploadVisionAsync, Ann.Login(), map.ID, redrawn).ThrowIfError();
    const int next = FirstMap(family.ID).VisionRevision;
    EXPECT_EQ(next, map.VisionRevision + 1);
    EXPECT_EQ(Client->Get(DrawingUrl(map.ID, map.VisionRevision), CookieOf(Ann)).Status, 404);
    EXPECT_EQ(DeserializeBinaryHelper<SvgMapCommands>(Client->Get(DrawingUrl(map.ID, next), CookieOf(Ann)).Body),
              SvgToCommands(redrawn));

    const MapIDType copy = Client->Ask(Message::DuplicateMapAsync, Ann.Login(), map.ID, std::string("2")).Require();
    EXPECT_EQ(Client->Get(DrawingUrl(copy, next), CookieOf(Ann)).Status, 200) << "a copy is drawn like its original";
    Client->Ask(Message::DeleteMapAsync, Ann.Login(), copy).ThrowIfError();
    EXPECT_EQ(Client->Get(DrawingUrl(copy, next), CookieOf(Ann)).Status, 404);
    Client->Ask(Message::DeleteMapFamilyAsync, Ann.Login(), family.ID).ThrowIfError();
    EXPECT_EQ(Client->Get(DrawingUrl(map.ID, next), CookieOf(Ann)).Status, 404);
}

/// While it lives, no file of this process may grow past a few bytes, as on a disk that is full.
class FullDisk {
public:
    FullDisk() : _signal(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &_before);
        rlimit full = _before;
        full.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &_before);
        std::signal(SIGXFSZ, _signal);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit _before{};
    void (*_signal)(int);
};

TEST_F(DesignedMapFiles, ANewDrawingRefusedOnAFullDiskLeavesTheMapDrawnAsItWas) {
    const MapFamily family =
        Client->Ask(Message::CreateMapFamilyAsync, Ann.Login(), std::string("Drawn"), std::string(""), kDrawn)
            .Require();
    const MapDetails map = FirstMap(family.ID);
    const std::string redrawn = std::string(kDrawn).replace(kDrawn.find("r=\"30\""), 6, "r=\"20\"");
    {
        const FullDisk full;
        EXPECT_TRUE(Client->Ask(Message::UploadVisionAsync, Ann.Login(), map.ID, redrawn).Error);
    }
    EXPECT_EQ(FirstMap(family.ID).VisionRevision, map.VisionRevision);
    const auto served = Client->Get(DrawingUrl(map.ID, map.VisionRevision), CookieOf(Ann));
    ASSERT_EQ(served.Status, 200) << "the drawing that the map names was taken away";
    EXPECT_EQ(DeserializeBinaryHelper<SvgMapCommands>(served.Body), SvgToCommands(kDrawn));
}

// A map in development is its designer's alone: its details, background images, drawing file and place as its
// family's newest version. Once it leaves development, the games and reviewers that use it read it.
TEST_F(DesignedMapFiles, AMapInDevelopmentIsReadByItsDesignerAlone) {
    const MapFamily family =
        Client->Ask(Message::CreateMapFamilyAsync, Ann.Login(), std::string("Secret"), std::string(""), kDrawn)
            .Require();
    const MapDetails map = FirstMap(family.ID);
    const std::string drawing = DrawingUrl(map.ID, map.VisionRevision);
    EXPECT_EQ(Client->Get(drawing).Status, 404) << "signed out";
    EXPECT_EQ(Client->Get(drawing, CookieOf(Bob)).Status, 404);
    EXPECT_EQ(Client->Get(drawing, CookieOf(Ann)).Status, 200);
    EXPECT_TRUE(Client->Ask(Message::GetMapDetailsAsync, map.ID).Is(ErrorTypes::ServerMapKeyNotFound));
    EXPECT_TRUE(
        Client->Ask(Message::GetMapBackgroundImageAsync, Bob.Login(), map.ID).Is(ErrorTypes::ServerMapKeyNotFound));
    EXPECT_FALSE(Client->Ask(Message::GetMapBackgroundImageAsync, Ann.Login(), map.ID).Error);
    const auto pageFor = [&](const Auth& who) {
        return Client->Ask(Message::GetMapFamilyExtendedAsync, who, family.ID, false).Require().Map;
    };
    EXPECT_EQ(pageFor(Auth()), nullptr);
    EXPECT_EQ(pageFor(Bob.Login()), nullptr);
    ASSERT_NE(pageFor(Ann.Login()), nullptr);
    EXPECT_EQ(pageFor(Ann.Login())->ID, map.ID);

    // Over the designer's own socket, whose cookie names her, the details come.
    SocketClient annsSocket(Port(), Ann.Cookie());
    EXPECT_EQ(annsSocket.Ask(Message::GetMapDetailsAsync, map.ID).Require().ID, map.ID);
    SocketClient bobsSocket(Port(), Bob.Cookie());
    EXPECT_TRUE(bobsSocket.Ask(Message::GetMapDetailsAsync, map.ID).Is(ErrorTypes::ServerMapKeyNotFound));
    // And by a post that carries her cookie, as her device's posts to its own server do.
    const auto postedBy = [&](const Account& who) {
        const PostClient::Answer answer =
            Client->Post(RequestFrame(Message::GetMapDetailsAsync, 7, map.ID), CookieOf(who));
        return ReadReply<std::optional<MapDetails>>(answer.Body);
    };
    EXPECT_EQ(postedBy(Ann).Require().ID, map.ID);
    EXPECT_TRUE(postedBy(Bob).Is(ErrorTypes::ServerMapKeyNotFound));

    MakeReady(map.ID);
    Client->Ask(Message::ChangeMapModeAsync, Ann.Login(), map.ID, MapState::Testing).ThrowIfError();
    const MapDetails testing = FirstMap(family.ID);
    EXPECT_EQ(Client->Get(DrawingUrl(map.ID, testing.VisionRevision)).Status, 200);
    EXPECT_EQ(Client->Ask(Message::GetMapDetailsAsync, map.ID).Require().ID, map.ID);
    EXPECT_EQ(pageFor(Bob.Login())->ID, map.ID);
}

TEST_F(DesignedMapFiles, OnlyAPublishedMapJoinsTheMapListThatEveryPlayerChoosesFrom) {
    const MapFamily family = CreateFamily(Ann, "Dozen Isles");
    const MapIDType mapID = FirstMap(family.ID).ID;
    MakeReady(mapID);
    const auto listed = [&] {
        std::vector<MapInfo> found;
        const std::vector<MapInfo> all = Client->Ask(Message::GetMapsAsync).Require();
        for (const MapInfo& info : all) {
            if (info.FamilyID == family.ID) {
                found.push_back(info);
            }
        }
        return found;
    };
    Client->Ask(Message::ChangeMapModeAsync, Ann.Login(), mapID, MapState::RequestPublic).ThrowIfError();
    EXPECT_THAT(listed(), IsEmpty()) << "a request to publish is not yet public";

    MakeMapAdmin(Bob);
    Client->Ask(Message::ChangeMapModeAsync, Bob.Login(), mapID, MapState::Public).ThrowIfError();
    const std::vector<MapInfo> shown = listed();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].MapID, mapID);
    EXPECT_EQ(shown[0].Name, "Dozen Isles");
    EXPECT_EQ(shown[0].CreatorName, "Ann");
    EXPECT_EQ(shown[0].NumberOfTerritories, 3);
    EXPECT_EQ(shown[0].State, MapState::Public);
    EXPECT_LT(shown[0].DateMadePublic, DateTime::MaxValue);
}

TEST_F(DesignedMapFiles, ADrawingThatDoesNotReadIsRefusedWithWhatIsWrongAndADrawingWithoutASizeKeepsNoFile) {
    const std::pair<std::string, std::string> refused[] = {
        {R"(<svg width="50" height="50"><path id="Territory_1" d="M0 0 Q"/></svg>)",
         R"(In <path id="Territory_1">: Expected a number)"},
        {R"(<svg width="50" height="50"><rect id="Territory_x" width="5" height="5"/></svg>)",
         R"(The id "Territory_x" does not end in a territory's number)"},
        {R"svg(<svg width="50" height="50"><path d="M0 0L5 5" transform="spin(3)"/></svg>)svg",
         R"(There is no transform "spin")"},
    };
    for (const auto& [svg, message] : refused) {
        const auto reply =
            Client->Ask(Message::CreateMapFamilyAsync, Ann.Login(), std::string("Bad"), std::string(""), svg);
        ASSERT_TRUE(reply.Is(ErrorTypes::InvalidXml)) << svg;
        EXPECT_THAT(reply.Error->ExtraInfo.value_or(""), testing::HasSubstr(message));
    }
    const MapFamily family = CreateFamily(Ann);
    const MapDetails map = FirstMap(family.ID);
    EXPECT_EQ(Client->Get(DrawingUrl(map.ID, map.VisionRevision)).Status, 404);
}

}  // namespace
}  // namespace quorvel::test
