#include "server/games/pictures/turn_pictures.hpp"

#include <fstream>

#include <gmock/gmock.h>
#include <png.h>

#include "server/accounts/image_check.hpp"
#include "server/games/store/game_store.hpp"
#include "server/maps/map_files.hpp"
#include "server/net/server_core.hpp"
#include "server/store/record_versions.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_family.hpp"
#include "shared/model/map/territory_index_image.hpp"
#include "shared/protocol/map_design/svg_reader.hpp"
#include "shared/protocol/map_design/territory_index_painting.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/server/community/map_files.hpp"
#include "tests/server/games/game_fixture.hpp"
#include "tests/support/model/builders.hpp"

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

    struct ServedPicture {
        int Width = 0;
        int Height = 0;
        std::vector<std::uint8_t> Rgb;
    };
    ServedPicture Served(GameIDType game, int turn, bool final) {
        const auto served = Client->Get(Url(game, turn, final), "AuthToken=" + Ann.Cookie());
        EXPECT_EQ(served.Status, 200);
        if (served.Status != 200) {
            return {};
        }
        const server::CheckedImage png = server::ReencodeImage(served.Body, 4096, 4096, server::ImageFormat::Png);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.Encoded.data(), png.Encoded.size()));
        image.format = PNG_FORMAT_RGB;
        ServedPicture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                              std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
        EXPECT_TRUE(png_image_finish_read(&image, nullptr, picture.Rgb.data(), 0, nullptr));
        return picture;
    }

    /// The territory's pixel at (x, y) of the served picture shows the colour of the one who holds it then.
    void ExpectHolderAt(const ServedPicture& picture, GameIDType game, int turn, TerritoryIDType id, int x, int y) {
        const server::HostedGame stored = Stored(game);
        const PlayerIDType owner = stored.GetGameStanding(turn).Territory(id).OwnerPlayerID;
        const std::uint32_t expected =
            owner == TerritoryStanding::NeutralPlayerID
                ? kPictureUnheld
                : static_cast<std::uint32_t>(stored.Game.Players.at(owner).Color.value().IntColor());
        const std::size_t at = (static_cast<std::size_t>(y) * picture.Width + x) * 3;
        ASSERT_LT(at + 2, picture.Rgb.size());
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(picture.Rgb[at + channel], (expected >> (16 - 8 * channel)) & 0xff, 12)
                << "territory " << id.GetValue() << ", channel " << channel << ", turn " << turn;
        }
    }

    /// Each territory's band shows the colour of the one who holds it in that standing.
    void ExpectHolders(GameIDType game, int turn, bool final) {
        const ServedPicture picture = Served(game, turn, final);
        const int band = kPictureBand / 4;
        ASSERT_EQ(picture.Width, band * static_cast<int>(Map->Territories.size()));
        ASSERT_EQ(picture.Height, (kPictureLand + kPictureSea) / 4);
        int index = 0;
        for (const TerritoryIDType id : Keys(Map->Territories)) {
            ExpectHolderAt(picture, game, turn, id, index * band + band / 2, band / 2);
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

TEST_F(TurnPicturesTest, AGameThatEndedBeforeItsBoardWasPaintedIsPaintedWhenItIsFirstAskedFor) {
    // Over before its map had a territory picture, as a game that ended before the server painted boards.
    const GameIDType game = Started(GameFogLevel::Foggy);
    for (const Account* who : {&Ann, &Bob}) {
        ASSERT_FALSE(Client->Ask(Message::VoteToEndGameAsync, who->Login(), game, true).Error);
    }
    server::TurnPictures::DrawDue(Core());
    EXPECT_EQ(Client->Get(Url(game, 0, true)).Status, 404);

    WriteTerritoryPicture();
    const GameIDType running = Started(GameFogLevel::NoFog);
    Core().Db.Write([](server::Transaction& db) { db.Execute("DELETE FROM game_pictures_due"); });
    // Asked for by a stranger's list, with no painting meanwhile.
    EXPECT_EQ(Client->Get(Url(game, 0, true)).Status, 200);
    ExpectHolders(game, 0, true);
    // Only a game that is over is painted so, and only its final board.
    EXPECT_EQ(Status(running, 0, true), 404);
    EXPECT_EQ(Status(running, 0), 404);
    EXPECT_EQ(Client->Get(Url(GameIDType(999'999), 3, true)).Status, 404);
    EXPECT_EQ(Client->Get(Url(game, 7, true)).Status, 404);
}

TEST_F(TurnPicturesTest, AGameOnAPlayersOwnMapIsPaintedFromItsUploadedDrawing) {
    // Three lands side by side, drawn in that order.
    const std::string drawing = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="100">
      <rect id="Territory_1" x="0" y="0" width="100" height="100"/>
      <rect id="Territory_2" x="100" y="0" width="100" height="100"/>
      <rect id="Territory_3" x="200" y="0" width="100" height="100"/>
    </svg>)svg";
    const MapFamily family =
        Client->Ask(Message::CreateMapFamilyAsync, Ann.Login(), std::string("Lands"), std::string(""), drawing)
            .Require();
    MapDetails map = Client->Ask(Message::GetMapsInFamilyAsync, Ann.Login(), family.ID).Require().at(0);
    const MapDetails line = MapBuilder::Line(3).Bonus(1, 2, {1, 2});
    map.Territories = line.Territories;
    map.Bonuses = line.Bonuses;
    for (auto it = map.Territories.begin(); it != map.Territories.end(); ++it) {
        it.value().Name = fmt::format("Land {}", it->first);
    }
    map.Bonuses.begin().value().Name = "West";
    Client->Ask(Message::UpdateMapDetailsAsync, Ann.Login(), map, std::optional<MapDesignMetadata>()).ThrowIfError();
    Client->Ask(Message::ChangeMapModeAsync, Ann.Login(), map.ID, MapState::Testing).ThrowIfError();

    // The upload kept the map's territory picture; one uploaded before the server kept them is painted when needed.
    const std::filesystem::path kept = server::TerritoryPictureFile(Core().Options, map.ID);
    ASSERT_TRUE(std::filesystem::exists(kept));
    EXPECT_EQ(server::TerritoryPictureOf(Core().Options, map)->Indexes,
              PaintTerritoryIndex(SvgToCommands(drawing)).Indexes);
    // It shows the drawing of a map that may be its designer's alone, and is not among the files that are served.
    EXPECT_EQ(Client->Get("/" + TerritoryIndexImage::PathOf(map.ID)).Status, 404);
    EXPECT_EQ(Client->Get("/s3/" + TerritoryIndexImage::PathOf(map.ID)).Status, 404);
    std::filesystem::remove(kept);

    GameStartSettings settings = Rules();
    settings.MapID = map.ID;
    settings.FogLevel = GameFogLevel::NoFog;
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, settings);
    Accept(Bob, game);
    ASSERT_EQ(StateOf(Ann, game), GameState::Playing);
    server::TurnPictures::DrawDue(Core());
    const ServedPicture picture = Served(game, 0, false);
    // Each land's middle, 150 x 40 pixels apart in a picture of 280 x 160: a quarter of the territory picture.
    ASSERT_EQ(picture.Width, 280);
    ASSERT_EQ(picture.Height, 160);
    for (const int land : {1, 2, 3}) {
        ExpectHolderAt(picture, game, 0, TerritoryIDType(land), 140 + (land - 2) * 89, 80);
    }
    EXPECT_TRUE(std::filesystem::exists(kept));

    // Drawn again, the picture follows the new drawing; deleted, the map keeps none.
    const std::string redrawn = std::string(drawing).replace(drawing.find("x=\"200\""), 7, "x=\"250\"");
    Client->Ask(Message::ChangeMapModeAsync, Ann.Login(), map.ID, MapState::Development).ThrowIfError();
    Client->Ask(Message::UploadVisionAsync, Ann.Login(), map.ID, redrawn).ThrowIfError();
    EXPECT_EQ(server::TerritoryPictureOf(Core().Options, map)->Indexes,
              PaintTerritoryIndex(SvgToCommands(redrawn)).Indexes);
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A designed map's files are kept with the version that wrote them, as the store's records are: the drawing beside
// it, the territory picture at its head. Those of the releases before, which carry none, are read as they were, and
// a newer server's are refused rather than read short.
TEST_F(TurnPicturesTest, AMapsFilesAreReadByTheVersionKeptWithThem) {
    const std::string drawing = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">
      <rect id="Territory_1" x="0" y="0" width="100" height="100"/>
      <rect id="Territory_2" x="100" y="0" width="100" height="100"/>
    </svg>)svg";
    const MapFamily family =
        Client->Ask(Message::CreateMapFamilyAsync, Ann.Login(), std::string("Two"), std::string(""), drawing).Require();
    const MapDetails map = Client->Ask(Message::GetMapsInFamilyAsync, Ann.Login(), family.ID).Require().at(0);
    const auto painted = PaintTerritoryIndex(SvgToCommands(drawing)).Indexes;
    const std::filesystem::path picture = server::TerritoryPictureFile(Core().Options, map.ID);
    const std::filesystem::path commands = server::DrawingFile(Core().Options, map.ID, map.VisionRevision);
    const std::filesystem::path version = commands.string() + ".version";
    ASSERT_EQ(ReadFile(version), "208");
    const std::string kept = ReadFile(picture);
    ASSERT_EQ(kept.substr(0, 5), "\xFFQV\xD0" + std::string(1, '\0'));

    // As the release before kept them.
    WriteFile(picture, kept.substr(5));
    EXPECT_EQ(server::TerritoryPictureOf(Core().Options, map)->Indexes, painted);
    std::filesystem::remove(picture);
    std::filesystem::remove(version);
    EXPECT_EQ(server::TerritoryPictureOf(Core().Options, map)->Indexes, painted);
    EXPECT_EQ(ReadFile(picture).substr(0, 5), kept.substr(0, 5)) << "painted again at the drawing's version";

    // As a newer server keeps them.
    WriteFile(picture, "\xFFQV\xD1" + std::string(1, '\0') + kept.substr(5));
    EXPECT_THROW(server::TerritoryPictureOf(Core().Options, map), server::StoredDataFault);
    std::filesystem::remove(picture);
    WriteFile(version, "209");
    EXPECT_THROW(server::TerritoryPictureOf(Core().Options, map), server::StoredDataFault);
}

}  // namespace
}  // namespace quorvel::test
