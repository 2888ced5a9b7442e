#include <gmock/gmock.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/map_message_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/singleplayer/levels/non_built_in_level_data.hpp"
#include "shared/viewmodels/caches/levels_cache.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/caches/map_images.hpp"
#include "shared/viewmodels/caches/maps_cache.hpp"
#include "shared/viewmodels/caches/mini_profile_cache.hpp"
#include "shared/viewmodels/caches/pinned_maps.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr MapIDType kMap{52};

MapDetails MakeMap(MapState state, int revision = 1, MapIDType id = kMap) {
    MapDetails map = CreateGridMap({.Territories = 4, .ID = id});
    map.StateForClient = state;
    map.UVisionRevision = revision;
    map.LastModified = DateTime::Utc({2024, 1, revision});
    return map;
}

/// Its data is one byte: its revision.
struct FakeVision : IVision {
    int Revision = 0;

    std::vector<const IVisionSprite*> GetSprites() const override { return {}; }
    int GetVisionRevision() const override { return Revision; }
    int GetWidth() const override { return 1; }
    int GetHeight() const override { return 1; }
    MapVisionType VisionType() const override { return MapVisionType::UCustom; }
};

struct Caches : testing::Test, FakeClient {
    MapVisionType Type = MapVisionType::UCustom;
    /// The revision of each map or drawing that arrived, or the name of each error.
    std::vector<std::string> Got;

    Caches() {
        ConfigurationVM::SetSaveMapsOnDiskOverride([] { return true; });
        VisionCacheManager::Init({.VantorVisionType = [this](const MapDetails*) { return Type; },
                                  .ReadVision =
                                      [](ByteSpan data, MapVisionType) {
                                          // As a reader may, it quotes what it could not read.
                                          if (data.size() != 1) {
                                              throw FormatError("Unexpected drawing: " +
                                                                std::string(data.begin(), data.end()));
                                          }
                                          const auto vision = std::make_shared<FakeVision>();
                                          vision->Revision = data[0];
                                          return vision;
                                      }});
    }

    ~Caches() override { EXPECT_THAT(Waits, IsEmpty()); }

    auto NoteError() {
        return [this](const ServerException& error) { Got.emplace_back(ToString(error.ErrorType)); };
    }

    void GetMap() {
        MapDetailsCacheManager::TryGetMapWaiting(
            Stack, "Getting map...", kMap, [this](auto map) { Got.push_back(std::to_string(map->UVisionRevision)); },
            NoteError());
    }

    void GetVision(MapState state) {
        VisionCacheManager::TryGetVision(
            Stack, std::make_shared<MapDetails>(MakeMap(state)), "Drawing...",
            [this](const VisionPtr& vision) {
                EXPECT_THAT(std::exchange(Waits, {}), ElementsAre("Drawing..."));
                Got.push_back(std::to_string(vision->GetVisionRevision()));
            },
            NoteError());
    }

    Download TakeDownload() {
        const Download download = Downloads.at(0);
        Downloads.pop_front();
        return download;
    }

    static Bytes Drawing(std::uint8_t revision) { return CompressionUtility::CompressBytes(Bytes{revision}); }
};

TEST_F(Caches, AllWhoWaitForAMapShareOneDownloadEvenIfOneThrows) {
    GetMap();
    MapDetailsCacheManager::GetMap(kMap, [](auto) { throw std::logic_error("second"); });
    GetMap();
    EXPECT_THAT(Server.Pending(), ElementsAre(MessageTypes::GetMapDetails));
    EXPECT_THROW(Server.Take(Message::GetMapDetailsAsync).Answer(MakeMap(MapState::Public)), std::logic_error);

    GetMap();
    MapDetailsCacheManager::ClearCache(kMap, true);
    GetMap();
    EXPECT_THAT(Got, ElementsAre("1", "1", "1", "1"));
    EXPECT_THAT(Server.Pending(), IsEmpty());
}

TEST_F(Caches, ACopyOfAnUnpublishedMapIsCheckedAndADamagedOneFetchedAgain) {
    Storage.Buckets["Ver208"]["MapDetails_52"] = Bytes{1, 2, 3};
    GetMap();
    Server.Take(Message::GetMapDetailsAsync).Answer(MakeMap(MapState::Testing, 1));
    GetMap();
    Server.Take(Message::GetLastModifiedAsync).Answer(DateTime::Utc({2024, 1, 1}));
    GetMap();
    Server.Take(Message::GetLastModifiedAsync).Disconnect();
    MapDetailsCacheManager::ClearCache(kMap, true);
    GetMap();
    Server.Take(Message::GetLastModifiedAsync).Answer(DateTime::Utc({2024, 1, 2}));
    Storage.ChangesUntilFailure = 0;
    Server.Take(Message::GetMapDetailsAsync).Answer(MakeMap(MapState::Testing, 2));
    EXPECT_THAT(Got, ElementsAre("1", "1", "CouldNotConnect", "2"));
}

TEST_F(Caches, BuiltInMapsNeedNoServer) {
    Resources["Maps/52.map"] = SerializeBinaryHelper(MakeMap(MapState::Development, 3));
    Resources["Maps/52.vision"] = {4};
    GetMap();
    GetMap();
    GetVision(MapState::Development);

    Type = MapVisionType::ThreeD;
    GetVision(MapState::Public);
    const Download download = TakeDownload();
    EXPECT_EQ(download.Url, "https://127.0.0.1:9/s3/Data/Maps/52/v3_1.map");
    download.Succeed(Drawing(5));
    EXPECT_TRUE(Storage.Buckets["Shared"].contains("MapVision_V_3_52"));

    ConfigurationVM::Settings().HttpRoot.clear();
    GetVision(MapState::Public);
    EXPECT_THAT(Got, ElementsAre("3", "3", "4", "5", "4"));
    EXPECT_THAT(Server.Pending(), IsEmpty());
}

TEST_F(Caches, AStaleOrDamagedDrawingIsFetchedAgainBehindOneWait) {
    Storage.Buckets["Shared"]["MapVision_C_1_52"] = Bytes{1, 2, 3};
    GetVision(MapState::Public);
    TakeDownload().Succeed(Drawing(1));
    GetVision(MapState::Testing);
    Server.Take(Message::GetVisionRevisionAsync).Answer(2);
    TakeDownload().Succeed(Drawing(2));
    VisionCacheManager::ClearMemory();
    GetVision(MapState::Testing);
    Server.Take(Message::GetVisionRevisionAsync).Answer(2);
    EXPECT_THAT(Got, ElementsAre("1", "2", "2"));
    EXPECT_THAT(Downloads, IsEmpty());
}

TEST_F(Caches, AFailedDownloadOfADrawingStoresNothingAndLeavesNoWait) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        GetVision(MapState::Public);
    }
    TakeDownload().Fail("NO Internet Connection");
    TakeDownload().Fail("404");
    TakeDownload().Succeed({});
    // The message of a damaged drawing shows its bytes as values, never as they are.
    try {
        TakeDownload().Succeed(CompressionUtility::CompressBytes(Bytes{0xFF, 0x1B, 0x07, 0xC3, 0x28, 0x0A, 3}));
        ADD_FAILURE();
    } catch (const DownloadedFileCorruptException& error) {
        const std::string message = error.what();
        EXPECT_THAT(message, HasSubstr("\\xFF\\x1B\\x07\\xC3(\\x0A"));
        EXPECT_TRUE(IsValidUtf8(message)) << message;
        EXPECT_TRUE(std::ranges::none_of(message, [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            << message;
    }
    EXPECT_THAT(Got, ElementsAre("CouldNotConnect", "VisionMissing", "VisionMissing"));
    EXPECT_FALSE(VisionCacheManager::IsInCache(kMap, false));
}

TEST_F(Caches, ADrawingThatTheServerServesOnlyAsCommandsIsMadeOnTheDeviceBehindTheWait) {
    std::vector<std::string> made;
    VisionCacheManager::Init(
        {.VantorVisionType = [this](const MapDetails*) { return Type; },
         .ReadVision = [](ByteSpan, MapVisionType) -> VisionPtr { throw FormatError("nothing is downloaded"); },
         .MakeOnDevice =
             [&made](StackRef, std::shared_ptr<const MapDetails> map, MapVisionType type,
                     std::function<void(VisionPtr)> done, std::function<void(const ServerException&)> failure) {
                 made.push_back(fmt::format("{} {}", map->ID, EnumName(type)));
                 if (map->UVisionRevision == 9) {
                     return failure(ServerException(ErrorTypes::VisionMissing));
                 }
                 const auto vision = std::make_shared<FakeVision>();
                 vision->Revision = map->UVisionRevision;
                 done(vision);
             }});
    GetVision(MapState::Public);
    Type = MapVisionType::ThreeD;
    VisionCacheManager::TryGetVision(
        Stack, std::make_shared<MapDetails>(MakeMap(MapState::Public, 9)), "Drawing...",
        [](const VisionPtr&) { ADD_FAILURE(); }, NoteError());
    EXPECT_THAT(made, ElementsAre("52 UCustom", "52 ThreeD"));
    EXPECT_THAT(Got, ElementsAre("1", "VisionMissing"));
    EXPECT_THAT(Downloads, IsEmpty());

    // The flat drawing is what the server does serve.
    Type = MapVisionType::Desktop;
    GetVision(MapState::Public);
    EXPECT_EQ(Downloads.size(), 1U);
    EXPECT_EQ(made.size(), 2U);
    TakeDownload().Fail("404");
}

TEST_F(Caches, TheNextCommunityLevelsAreKeptForPlayingOffline) {
    const std::span<const NonBuiltInLevelData> levels = NonBuiltInLevelData::All();
    const auto reach = [&](TemplateIDType levelID) {
        SPEManager::PathSPEData(Stack, [&](SPEData& data) { data.GetOrCreateLevelResults(levelID).Skipped = true; });
        LevelsCacheManager::Refresh(Stack);
    };
    reach(LevelProgression::Levels()[*LevelProgression::PositionOf(levels[0].ID) - 3]);
    const auto request = Server.Take(Message::GetFullLevelsAsync);
    EXPECT_THAT(std::get<0>(request.Arguments), ElementsAre(levels[0].ID, levels[1].ID, levels[2].ID));
    GetFullLevelsReturn full;
    for (const NonBuiltInLevelData& level : levels.first(3)) {
        full.Levels[level.ID] = std::make_shared<GameTemplate>();
        full.Maps[level.MapID] = std::make_shared<MapDetails>(MakeMap(MapState::Public, 1, level.MapID));
    }
    request.Answer(full);
    TakeDownload().Succeed(Drawing(1));
    TakeDownload().Fail("404");
    EXPECT_THAT(Downloads, IsEmpty());
    EXPECT_TRUE(VisionCacheManager::IsInCache(levels[0].MapID, true));

    ConfigurationVM::Settings().HttpRoot.clear();
    PinnedMapsVM::KelvPin.Set({levels[0].MapID});
    reach(levels[1].ID);
    EXPECT_THAT(Server.Pending(), IsEmpty());
    for (const auto& [index, levelIsKept, mapIsKept] :
         {std::tuple(0, false, true), {1, false, false}, {2, true, true}}) {
        EXPECT_EQ(LevelsCacheManager::IsInCache(levels[index].ID), levelIsKept);
        EXPECT_EQ(MapDetailsCacheManager::IsInCache(levels[index].MapID, true), mapIsKept);
    }
}

TEST_F(Caches, AStoredLevelThatDoesNotDecodeIsAskedForAgain) {
    constexpr TemplateIDType kLevel{900'000};
    const auto get = [&] {
        LevelsCacheManager::TryGetLevel(Stack, kLevel, [&](auto level) { Got.push_back(level ? "level" : "none"); });
    };
    Storage.Buckets["Ver208"]["LevelsCacheManager_900000"] = SerializeBinaryHelper(GameTemplate());
    get();
    Storage.Buckets["Ver208"]["LevelsCacheManager_900000"] = Bytes{3, 0};
    get();
    Server.Take(Message::GetTemplateAsync).Fail(ErrorTypes::GameTemplateKeyNotFound);
    EXPECT_THAT(Got, ElementsAre("level", "none"));
    EXPECT_FALSE(LevelsCacheManager::IsInCache(kLevel));
}

TEST_F(Caches, TheBuiltInListOfMapsAndItsPicturesServeWhileOffline) {
    BinaryIO list = BinaryIO::Writer();
    list.Write(2);
    for (MapInfo map : {MapInfo{.MapID = MapIDType(1), .UnlockLevel = 1}, MapInfo{.MapID = kMap, .UnlockLevel = 5}}) {
        list.Bare(map);
    }
    Resources = {{"Maps/infos.bin", list.TakeBytes()}, {"Maps/52_big.jpg", {1}}};
    const auto get = [&](bool acceptsBuiltIn) {
        MapsCacheManager::GetMaps(Stack, acceptsBuiltIn, [&](auto usable, auto all) {
            Got.push_back(fmt::format("{} of {}", usable.size(), all.size()));
        });
    };
    const auto showPicture = [&] {
        ResourcesVM::ShowBigMapImage(
            kMap, 1, [&](auto&) { Got.push_back("download"); }, [&](auto) { Got.push_back("built in"); });
    };
    get(true);
    Server.Take(Message::GetMapsAsync).Disconnect();
    showPicture();
    SignInAs(5).LevelForMapUnlocks = 5;
    MapsCacheManager::RecalculateLockedMaps();
    get(true);
    get(false);
    Server.Take(Message::GetMapsAuthenticatedAsync).Answer(std::vector<MapInfo>(3));
    showPicture();
    EXPECT_THAT(Got, ElementsAre("1 of 2", "built in", "2 of 2", "3 of 3", "download"));
    EXPECT_THAT(Popups, ElementsAre(HasSubstr("Only built-in maps")));
}

TEST_F(Caches, AProfileIsKeptForTenMinutes) {
    const auto get = [&] {
        MiniProfileCache::GetProfile(PlayerIDType(9), [&](auto profile) { Got.push_back(profile ? "found" : "none"); });
    };
    get();
    Server.Take(Message::GetProfileAsync).Answer(Profile());
    Advance(9 * 60'000);
    get();
    EXPECT_EQ(Got.size(), 1u);
    Advance(2 * 60'000);
    get();
    Server.Take(Message::GetProfileAsync).Fail(ErrorTypes::ServerPlayerKeyNotFound);
    EXPECT_THAT(Got, ElementsAre("found", "found", "none"));
}

}  // namespace
}  // namespace quorvel::test
