#include "server/games/pictures/turn_pictures.hpp"

#include <gmock/gmock.h>
#include <png.h>

#include "server/accounts/image_check.hpp"
#include "server/games/store/game_store.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/territory_index_image.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/server/community/map_files.hpp"
#include "tests/server/games/game_fixture.hpp"

namespace quorvel::test {
namespace {

/// A territory picture of the grid map: each territory a band of 64 by 64 pixels, side by side, over 32 rows of sea.
/// A list's picture is a quarter of it each way.
constexpr int kPictureBand = 64;
constexpr int kPictureLand = 64;
constexpr int kPictureSea = 32;
constexpr std::uint32_t kPictureUnheld = 0x4a5868;

class TurnPicturesTest : public GamesTest {
protected:
    TurnPicturesTest() : GamesTest(6) {}

    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    const Account Cat = MakeAccount("cat@example.org", "Cat");

    void WriteTerritoryPicture() {
        WriteBandedTerritoryPicture(Data.Path() / "files", kMap, *Map, kPictureBand, kPictureLand, kPictureSea);
    }

    GameIDType Started(GameFogLevel fog) {
        GameStartSettings settings = Rules();
        settings.FogLevel = fog;
        const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, settings);
        Accept(Bob, game);
        return game;
    }

    server::HostedGame Stored(GameIDType game) {
        return Core().Db.Read([&](server::Transaction& db) { return server::GameStore(Core(), db).Load(game); });
    }

    void PlayTurn(GameIDType game) {
        const int turn = Latest(Ann, game).TurnNumber + 1;
        for (const Account* who : {&Ann, &Bob}) {
            ASSERT_FALSE(
                Client->Ask(Message::SendOrdersAsync, who->Login(), game, BotOrders(*who, game), turn, false, false)
                    .Error);
        }
        ASSERT_EQ(Stored(game).Game.NumberOfTurns, turn);
    }

    static std::string Url(GameIDType game, int turn, bool final = false) {
        return "/s3/" + GameZk::ThumbnailDirectory(game) + fmt::format("Turn{}{}.jpg", turn, final ? "f" : "");
    }

    /// As Ann's device asks, or a stranger's.
    int Status(GameIDType game, int turn, bool final = false, const Account* who = nullptr) {
        return Client->Get(Url(game, turn, final), "AuthToken=" + (who ? who : &Ann)->Cookie()).Status;
    }

    /// Each territory's band shows the colour of the one who holds it in that standing.
    void ExpectHolders(GameIDType game, int turn, bool final) {
        const auto served = Client->Get(Url(game, turn, final), "AuthToken=" + Ann.Cookie());
        ASSERT_EQ(served.Status, 200);
        const server::CheckedImage png = server::ReencodeImage(served.Body, 4096, 4096, server::ImageFormat::Png);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.Encoded.data(), png.Encoded.size()));
        image.format = PNG_FORMAT_RGB;
        std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
        const int band = kPictureBand / 4;
        ASSERT_EQ(static_cast<int>(image.width), band * static_cast<int>(Map->Territories.size()));
        ASSERT_EQ(static_cast<int>(image.height), (kPictureLand + kPictureSea) / 4);

        const server::HostedGame stored = Stored(game);
        const GameStanding& standing = stored.GetGameStanding(turn);
        int index = 0;
        for (const TerritoryIDType id : Keys(Map->Territories)) {
            const PlayerIDType owner = standing.Territory(id).OwnerPlayerID;
            const std::uint32_t expected =
                owner == TerritoryStanding::NeutralPlayerID
                    ? kPictureUnheld
                    : static_cast<std::uint32_t>(stored.Game.Players.at(owner).Color.value().IntColor());
            const std::size_t at = (static_cast<std::size_t>(band / 2) * image.width + index * band + band / 2) * 3;
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_NEAR(rgb[at + channel], (expected >> (16 - 8 * channel)) & 0xff, 12)
                    << "territory " << id.GetValue() << ", channel " << channel << ", turn " << turn;
            }
            ++index;
        }
    }
};

TEST_F(TurnPicturesTest, AGameWithoutFogIsPaintedAsItsTurnsArePlayedAndOnlyTheLastTwoStay) {
    WriteTerritoryPicture();
    const GameIDType game = Started(GameFogLevel::NoFog);
    server::TurnPictures::DrawDue(Core());
    ExpectHolders(game, 0, false);

    PlayTurn(game);
    server::TurnPictures::DrawDue(Core());
    ExpectHolders(game, 1, false);
    // A list whose player has not watched the latest turn asks for the one before.
    EXPECT_EQ(Status(game, 0), 200);

    PlayTurn(game);
    server::TurnPictures::DrawDue(Core());
    ExpectHolders(game, 2, false);
    EXPECT_EQ(Status(game, 1), 200);
    EXPECT_EQ(Status(game, 0), 404);
    // While it is played, the board is its players' alone, as the game is.
    EXPECT_EQ(Status(game, 2, false, &Bob), 200);
    EXPECT_EQ(Status(game, 2, false, &Cat), 404);
    EXPECT_EQ(Client->Get(Url(game, 2)).Status, 404);
}

TEST_F(TurnPicturesTest, AFoggedGameShowsNothingOfItsBoardUntilItIsOver) {
    WriteTerritoryPicture();
    const GameIDType game = Started(GameFogLevel::Foggy);
    PlayTurn(game);
    server::TurnPictures::DrawDue(Core());
    for (const int turn : {0, 1}) {
        EXPECT_EQ(Status(game, turn), 404) << "turn " << turn;
    }

    for (const Account* who : {&Ann, &Bob}) {
        ASSERT_FALSE(Client->Ask(Message::VoteToEndGameAsync, who->Login(), game, true).Error);
    }
    ASSERT_EQ(StateOf(Ann, game), GameState::Finished);
    server::TurnPictures::DrawDue(Core());
    ExpectHolders(game, 1, true);
    // Once it is over, anyone may see how it ended.
    EXPECT_EQ(Client->Get(Url(game, 1, true)).Status, 200);
}

TEST_F(TurnPicturesTest, AMapWithoutATerritoryPictureKeepsItsOwnAndTheMarkIsDropped) {
    const GameIDType game = Started(GameFogLevel::NoFog);
    server::TurnPictures::DrawDue(Core());
    EXPECT_EQ(Status(game, 0), 404);
    const auto marks = Core().Db.Read(
        [](server::Transaction& db) { return db.Integer("SELECT COUNT(*) FROM game_pictures_due").value_or(-1); });
    EXPECT_EQ(marks, 0);
}

}  // namespace
}  // namespace quorvel::test
