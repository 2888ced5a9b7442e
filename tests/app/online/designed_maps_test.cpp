/*
 * Shows that a map still in development stays cached while it is unchanged and is fetched again
 * once its designer saves it. The fixture turns the cache's callback lookup into a blocking call.
 * The test then alternates saves to the server, clearing of the copy in memory and lookups, and
 * tells the versions apart by their number of territories.
 */
#include <gtest/gtest.h>

#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/paths.hpp"

namespace quorvel {
namespace {

struct DesignedMapsOnline : test::OnlineFixture {
    // Runs the interface until either callback has fired or 20 seconds are up. The result is null
    // after a failure or a timeout, so callers check it before reading the map.
    std::shared_ptr<const MapDetails> FromTheCache(MapIDType id) {
        std::shared_ptr<const MapDetails> found;
        std::optional<ServerException> failed;
        MapDetailsCacheManager::TryGetMap(
            id, [&found](std::shared_ptr<const MapDetails> map) { found = std::move(map); },
            [&failed](const ServerException& error) { failed = error; });
        Game().Ui.WaitUntil([&] { return found || failed; }, TimeSpan::FromSeconds(20));
        EXPECT_FALSE(failed) << failed->what();
        return found;
    }
};

TEST_F(DesignedMapsOnline, TheMapCacheFetchesAMapInDevelopmentAgainOnceItHasChanged) {
    Start();
    SignUp("Ada Designer", "ada@maps.example", "Map-Password-5521");
    const MapFamily family = Ask(Message::CreateMapFamilyAsync, SignIn::AuthOpt(), std::string("Isles"),
                                 std::string(""), std::string("<svg/>"))
                                 .Require();
    const MapDetails first = Ask(Message::GetMapsInFamilyAsync, SignIn::AuthOpt(), family.ID).Require().at(0);

    // Starts from the map as first listed each time, so that two saves differ only in their
    // territories.
    const auto save = [&](int territories) {
        MapDetails drawn = first;
        drawn.Territories = test::MapBuilder::Line(territories).Build().Territories;
        Ask(Message::UpdateMapDetailsAsync, SignIn::AuthOpt(), drawn, std::optional<MapDesignMetadata>())
            .ThrowIfError();
    };
    save(3);
    const std::shared_ptr<const MapDetails> fetched = FromTheCache(first.ID);
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(fetched->FamilyID, family.ID);
    EXPECT_EQ(fetched->Territories.size(), 3U);

    // The designer saves the map again: the copy kept on the device is out of date and is fetched again.
    MapDetailsCacheManager::ClearCache(first.ID, /*memoryOnly*/ true);
    // With memory cleared but no save in between, the lookup must still give the three
    // territories.
    EXPECT_EQ(FromTheCache(first.ID)->Territories.size(), 3U) << "an unchanged copy is used";
    save(4);
    MapDetailsCacheManager::ClearCache(first.ID, /*memoryOnly*/ true);
    const std::shared_ptr<const MapDetails> again = FromTheCache(first.ID);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Territories.size(), 4U);
    // Equality is allowed because both saves may carry the same time.
    EXPECT_GE(again->LastModified, fetched->LastModified);
}

}  // namespace
}  // namespace quorvel
