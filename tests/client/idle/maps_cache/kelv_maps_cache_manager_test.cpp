/*
 * Checks which maps the Idle game keeps on the device and how it fetches them. A refresh works out
 * the wanted maps from the player's highest level won, the occupied slots and the active map, pins
 * and stores that list, then requests missing details and afterwards missing drawings. The fixture
 * plays the server and the download host, so each test decides which answer fails or arrives
 * damaged. The manager, the store and the player are shared between tests, hence the resets on
 * both sides of each one.
 */
#include "client/idle/maps_cache/kelv_maps_cache_manager.hpp"

#include <gmock/gmock.h>

#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/caches/pinned_maps.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

namespace Cache = KelvMapsCacheManager;
using testing::IsEmpty;
using testing::UnorderedElementsAreArray;

constexpr MapIDType kActive{7777};

/// Its data is one byte.
struct FakeVision : IVision {
    std::vector<const IVisionSprite*> GetSprites() const override { return {}; }
    int GetVisionRevision() const override { return 1; }
    int GetWidth() const override { return 1; }
    int GetHeight() const override { return 1; }
    MapVisionType VisionType() const override { return MapVisionType::UCustom; }
};

// Serves both for maps already on the device and for the server's answers, so the two differ only
// in how they got there.
MapDetails MakeMap(MapIDType id) {
    MapDetails map = CreateGridMap({.Territories = 4, .ID = id});
    map.StateForClient = MapState::Public;
    return map;
}

// Tests speak of levels while the cache deals in maps; this takes the map from the level's own
// definition.
MapIDType MapOfLevel(int levelID) {
    return KelvLevelInfo::GetLevelByID(KelvLevelIDType(levelID)).MapID;
}

class IdleMapsCache : public testing::Test, public FakeClient {
protected:
    IdleMapsCache() {
        Cache::Reset();
        KelvLocalStoragePersistence::Reset();
        KelvPlayerVM::Reset();
        // Any drawing of one byte reads and any other length throws, which lets `AnswerDownloads`
        // choose the outcome by size alone.
        VisionCacheManager::Init({.VantorVisionType = [](const MapDetails*) { return MapVisionType::UCustom; },
                                  .ReadVision = [](ByteSpan data, MapVisionType) -> VisionPtr {
                                      if (data.size() != 1) {
                                          throw FormatError("Unexpected drawing");
                                      }
                                      return std::make_shared<FakeVision>();
                                  }});
        // The player is created after signing in, and after the resets, so that nothing of an
        // earlier test is picked up.
        SignInAs(1);
        KelvPlayerVM::Create();
    }
    ~IdleMapsCache() override {
        Cache::Reset();
        KelvLocalStoragePersistence::Reset();
        KelvPlayerVM::Reset();
    }

    // Stores the details only; the map's drawing stays missing and still has to be downloaded.
    static void KeepOnDevice(MapIDType id) {
        const MapDetails map = MakeMap(id);
        MapDetailsCacheManager::ForceCacheInLocalStorage(std::span(&map, 1));
    }

    /// Answers the requests for map details in turn, failing the one asked for.
    std::vector<MapIDType> AnswerMapRequests(std::optional<std::size_t> failAt = std::nullopt) {
        std::vector<MapIDType> asked;
        // Pending requests are looked at anew each round, since answering one can bring on the
        // next.
        while (!Server.Pending().empty()) {
            const auto call = Server.Take(Message::GetMapDetailsAsync);
            const MapIDType id = std::get<0>(call.Arguments);
            asked.push_back(id);
            // `failAt` counts from zero and the request is already in `asked`: with `failAt` 1 the
            // second request fails, when the size is 2.
            if (failAt && *failAt + 1 == asked.size()) {
                call.Fail(ErrorTypes::CouldNotConnect);
            } else {
                call.Answer(MakeMap(id));
            }
        }
        return asked;
    }

    /// Answers the downloads of drawings in turn with a drawing that reads, or with a damaged one.
    std::size_t AnswerDownloads(std::optional<std::size_t> damagedAt = std::nullopt) {
        std::size_t answered = 0;
        while (!Downloads.empty()) {
            const Download download = Downloads.front();
            Downloads.pop_front();
            // Compares the index before it is increased, so 0 damages the first download. Without
            // `damagedAt` the comparison is never true.
            const bool damaged = damagedAt == answered++;
            // The damaged drawing is compressed properly too: it unpacks to three bytes and is
            // refused only by the reader.
            download.Succeed(CompressionUtility::CompressBytes(damaged ? Bytes{1, 2, 3} : Bytes{1}));
        }
        return answered;
    }

    // The log grows through the whole test, so this is a running total and not the refreshes since
    // the last call.
    int Refreshes() const { return SharedUtility::NumOccurancesOf(Log, "Refresh found map list of"); }
};

TEST(IdleMapsCacheList, OnlyTheNumbersAboveZeroCount) {
    EXPECT_THAT(Cache::ParseStoredList("1,2,abc,0,-3"), UnorderedElementsAreArray({MapIDType(1), MapIDType(2)}));
    EXPECT_THAT(Cache::ParseStoredList(""), IsEmpty());
}

TEST_F(IdleMapsCache, KeepsTheActiveMapTheNextThreeLevelsAndTheSlotsAndDropsTheRest) {
    // With level 5 won, the next three are levels 6, 7 and 8.
    KelvPlayerVM::Current().HighestLevelWon = KelvLevelIDType(5);
    // Only slot 0 adds a map, that of level 12: slot 1 names no level, and nothing is expected for
    // level 9876 of slot 2.
    KelvLocalStoragePersistence::SetPresentIndexes(
        {{.Index = 0, .LevelID = KelvLevelIDType(12)}, {.Index = 1}, {.Index = 2, .LevelID = KelvLevelIDType(9876)}});
    // Maps kept by the last refresh: one is pinned by the main game, one is no longer wanted, one still is.
    const MapIDType pinnedElsewhere{901}, stale{902};
    for (const MapIDType id : {pinnedElsewhere, stale, MapOfLevel(6)}) {
        KeepOnDevice(id);
    }
    PinnedMapsVM::QuorcPin.Set({pinnedElsewhere});
    // The list that the last refresh left behind, from which this one learns what it may drop.
    LocalStorageVM::SharedBucket()->SetValue(std::string(Cache::StoredKey),
                                             fmt::format("{},{},{}", pinnedElsewhere, stale, MapOfLevel(6)));

    Cache::Refresh();
    const std::vector<MapIDType> wanted = {kActive, MapOfLevel(6), MapOfLevel(7), MapOfLevel(8), MapOfLevel(12)};
    // Without an active map it is left out.
    const std::vector<MapIDType> expected(wanted.begin() + 1, wanted.end());
    EXPECT_THAT(PinnedMapsVM::KelvPin.Get(), UnorderedElementsAreArray(expected));
    EXPECT_THAT(Cache::ParseStoredList(
                    LocalStorageVM::GetStringOr(*LocalStorageVM::SharedBucket(), std::string(Cache::StoredKey), "")),
                UnorderedElementsAreArray(expected));
    // Map 901 leaves the Idle list but stays on the device, as the other pin still holds it; 902
    // is held by neither and goes.
    EXPECT_TRUE(MapDetailsCacheManager::IsInCache(pinnedElsewhere, true));
    EXPECT_FALSE(MapDetailsCacheManager::IsInCache(stale, true));

    // Every wanted map lacks its drawing; the details not on the device are fetched, then all are kept.
    EXPECT_THAT(AnswerMapRequests(),
                UnorderedElementsAreArray(std::vector<MapIDType>(expected.begin() + 1, expected.end())));
    // Four drawings against three requests for details: the map of level 6 had its details on the
    // device but no drawing.
    EXPECT_EQ(AnswerDownloads(), expected.size());
    for (const MapIDType id : expected) {
        EXPECT_TRUE(MapDetailsCacheManager::IsInCache(id, true)) << id.ToString();
        EXPECT_TRUE(VisionCacheManager::IsInCache(id, true)) << id.ToString();
    }
    Cache::Refresh();
    EXPECT_THAT(Server.Pending(), IsEmpty());
    EXPECT_THAT(Log, testing::HasSubstr("All of toAdd are already in details+vision cache.  Done."));
}

TEST_F(IdleMapsCache, AFailedMapStoresNothingAndADamagedDrawingIsRefused) {
    KelvPlayerVM::Current().HighestLevelWon = KelvLevelIDType(5);
    Cache::Refresh();
    const std::vector<MapIDType> asked = AnswerMapRequests(/*failAt*/ 1);
    // Three maps are wanted. The first is answered, the second fails, and the third is never asked
    // for.
    ASSERT_EQ(asked.size(), 2u) << "the chain stops at the failure";
    EXPECT_THAT(Downloads, IsEmpty());
    // The first map's details did arrive, yet details are stored only when the whole chain has
    // succeeded.
    EXPECT_FALSE(MapDetailsCacheManager::IsInCache(asked[0], true));
    EXPECT_THAT(Log, testing::HasSubstr(fmt::format("Failure loading {} with  ", asked[1])));

    Cache::Refresh();
    AnswerMapRequests();
    // All three downloads are still made, so a damaged drawing does not hold up those after it.
    EXPECT_EQ(AnswerDownloads(/*damagedAt*/ 0), 3u);
    // The first drawing did not read: of the three maps only that one lacks its drawing on the device.
    std::vector<bool> drawingKept;
    for (const int level : {6, 7, 8}) {
        EXPECT_TRUE(MapDetailsCacheManager::IsInCache(MapOfLevel(level), true)) << level;
        drawingKept.push_back(VisionCacheManager::IsInCache(MapOfLevel(level), true));
    }
    // Counted rather than named, because the test does not rely on which map is downloaded first.
    EXPECT_EQ(std::ranges::count(drawingKept, false), 1);
    EXPECT_THAT(Log, testing::HasSubstr("Not keeping the damaged vision of"));
}

TEST_F(IdleMapsCache, OneRefreshInTenMinutesAndTheLatestActiveMapCounts) {
    Cache::CheckRefreshCache(MapIDType(11));
    Advance(Cache::RefreshDelayMS - 1000);
    // One second before the delay is over, the second call replaces map 11 but does not start the
    // delay again: the refresh comes 1000 ms later, with the new map.
    Cache::CheckRefreshCache(kActive);
    EXPECT_EQ(Refreshes(), 0);
    Advance(1000);
    EXPECT_EQ(Refreshes(), 1);
    EXPECT_THAT(Log, testing::HasSubstr(fmt::format("_activeMap={}", kActive)));

    Cache::CheckRefreshCache(kActive);
    // A check nine minutes after the refresh leads to no other, even when the delay has passed
    // once more.
    Advance(9 * 60'000);
    Cache::CheckRefreshCache(kActive);
    Advance(Cache::RefreshDelayMS);
    EXPECT_EQ(Refreshes(), 1);
    // This minute brings the time since the refresh to at least ten minutes, so the next check
    // counts again.
    Advance(60'000);
    Cache::CheckRefreshCache(kActive);
    Advance(Cache::RefreshDelayMS);
    EXPECT_EQ(Refreshes(), 2);

    // Without an Idle player nothing is refreshed.
    KelvPlayerVM::Reset();
    Cache::Reset();
    // Stored values outlive the player's reset, so they are cleared as well to leave no player to
    // read back.
    Storage.Buckets.clear();
    Cache::CheckRefreshCache(kActive);
    Advance(Cache::RefreshDelayMS);
    EXPECT_EQ(Refreshes(), 2);
}

}  // namespace
}  // namespace quorvel::test
