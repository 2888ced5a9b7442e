#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "tests/server/community/map_files.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

constexpr MapIDType kMap{4444};
constexpr MapFamilyIDType kFamily{9};

class MapFeedback : public ServerTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    const Account Cat = MakeAccount("cat@example.org", "Cat");

    /// The server's files hold one map of Ann's family.
    MapFeedback() {
        MapDetails grid = CreateGridMap({.Territories = 6, .ID = kMap});
        grid.FamilyID = kFamily;
        grid.FamilyForClient = MapFamily{.ID = kFamily, .Name = "Grid", .CreatedBy = Ann.ID};
        WritePacked(Data.Path() / "files" / "Maps" / fmt::format("{}.map", kMap), SerializeBinaryHelper(grid));
        WriteMapList(Data.Path() / "files", std::vector{MapInfo{.FamilyID = kFamily, .MapID = kMap, .Name = "Grid"}});
    }
    std::optional<std::string> ResponseTo(const Account& reviewer) {
        return Core().Db.Read([&](server::Transaction& db) -> std::optional<std::string> {
            server::Rows rows = db.Query("SELECT response FROM map_feedback WHERE family = ? AND account = ?",
                                         {std::int64_t{kFamily.GetValue()}, std::int64_t{reviewer.ID.GetValue()}});
            return rows.executeStep() && !rows.getColumn(0).isNull() ? std::optional(rows.getColumn(0).getString())
                                                                     : std::nullopt;
        });
    }
};

TEST_F(MapFeedback, PlayersRateAndReviewAMapFamilyAndOnlyItsCreatorAnswers) {
    EXPECT_FALSE(Client->Ask(Message::RateMapAsync, Bob.Login(), kFamily, 4).Error);
    EXPECT_TRUE(Client->Ask(Message::RateMapAsync, Bob.Login(), kFamily, 6).Is(ErrorTypes::ArgumentError));
    EXPECT_TRUE(
        Client->Ask(Message::RateMapAsync, Bob.Login(), MapFamilyIDType(10), 4).Is(ErrorTypes::MapFamilyKeyNotFound));
    EXPECT_TRUE(
        Client->Ask(Message::SetMapReviewAsync, Bob.Login(), kFamily, std::string("  ")).Is(ErrorTypes::ArgumentError));
    EXPECT_FALSE(Client->Ask(Message::SetMapReviewAsync, Bob.Login(), kFamily, std::string(" Fun map ")).Error);
    // Its creator neither rates it nor reviews it.
    EXPECT_TRUE(Client->Ask(Message::RateMapAsync, Ann.Login(), kFamily, 5).Is(ErrorTypes::PermissionDenied));
    EXPECT_TRUE(Client->Ask(Message::SetMapReviewAsync, Ann.Login(), kFamily, std::string("Mine, and the best"))
                    .Is(ErrorTypes::PermissionDenied));

    const auto respond = [&](const Account& who, const Account& reviewer, std::optional<std::string> text) {
        return Client->Ask(Message::RespondToMapReviewAsync, who.Login(), kFamily, reviewer.ID, std::move(text));
    };
    EXPECT_TRUE(respond(Cat, Bob, "Thanks").Is(ErrorTypes::PermissionDenied));
    EXPECT_TRUE(respond(Ann, Cat, "Thanks").Is(ErrorTypes::ReviewDoesNotExist));
    EXPECT_FALSE(respond(Ann, Bob, " Thanks ").Error);
    EXPECT_EQ(ResponseTo(Bob), "Thanks");
    EXPECT_FALSE(respond(Ann, Bob, std::nullopt).Error);
    EXPECT_EQ(ResponseTo(Bob), std::nullopt);

    const auto helpful = [&](const Account& who, const Account& reviewer, std::optional<bool> is) {
        return Client->Ask(Message::FindReviewHelpfulAsync, who.Login(), kFamily, reviewer.ID, is);
    };
    EXPECT_FALSE(helpful(Cat, Bob, true).Error);
    EXPECT_FALSE(helpful(Cat, Bob, std::nullopt).Error);
    EXPECT_TRUE(helpful(Bob, Bob, true).Is(ErrorTypes::ArgumentError)) << "nobody finds their own review helpful";
    EXPECT_TRUE(helpful(Bob, Cat, true).Is(ErrorTypes::ReviewDoesNotExist));

    EXPECT_FALSE(Client->Ask(Message::SetMapFavoriteAsync, Cat.Login(), kFamily, true).Error);
    EXPECT_FALSE(Client->Ask(Message::SetMapShowOnProfileAsync, Cat.Login(), kFamily, true).Error);
    EXPECT_EQ(Core().Db.Read([&](server::Transaction& db) {
        return *db.Integer("SELECT favorite + show_on_profile FROM map_feedback WHERE account = ?",
                           {std::int64_t{Cat.ID.GetValue()}});
    }),
              2);
}

TEST_F(MapFeedback, ASignedInPlayersMapListCarriesTheirOwnRatingAndFavouriteOfEachFamily) {
    EXPECT_FALSE(Client->Ask(Message::RateMapAsync, Bob.Login(), kFamily, 4).Error);
    EXPECT_FALSE(Client->Ask(Message::SetMapFavoriteAsync, Bob.Login(), kFamily, true).Error);
    const auto mine = [&](const Account& who) {
        const auto maps = Client->Ask(Message::GetMapsAuthenticatedAsync, who.Login()).Require();
        const auto grid = std::ranges::find(maps, kMap, &MapInfo::MapID);
        EXPECT_NE(grid, maps.end());
        return grid == maps.end() ? MapInfo() : *grid;
    };
    EXPECT_EQ(mine(Bob).MyRating, 4);
    EXPECT_TRUE(Core().Db.Read([&](server::Transaction& db) {
        return server::Accounts(db).Get(Bob.ID).Player.Achievements.IsEnabled(AchievementEnum::Rated1Map);
    })) << "a first rating earns its achievement";
    EXPECT_TRUE(mine(Bob).IsFavorited);
    EXPECT_EQ(mine(Cat).MyRating, 0);
    EXPECT_FALSE(mine(Cat).IsFavorited);
    const auto anyone = Client->Ask(Message::GetMapsAsync).Require();
    ASSERT_FALSE(anyone.empty());
    EXPECT_EQ(anyone[0].MyRating, 0);
}

}  // namespace
}  // namespace quorvel::test
