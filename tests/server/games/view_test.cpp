#include <gmock/gmock.h>

#include "server/accounts/coins.hpp"
#include "server/games/store/game_store.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/server/games/game_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::IsEmpty;
using testing::SizeIs;

class GameViews : public GamesTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    const Account Cat = MakeAccount("cat@example.org", "Cat");

    void Say(const Account& who, GameIDType game, const std::string& text) {
        ASSERT_FALSE(Client
                         ->Ask(Message::SendChatAsync, who.Login(), game, text, NoTeam, std::optional<PlayerIDType>(),
                               std::int64_t{-1}, std::int64_t{-1}, std::optional<Message::PrivateChatViews>())
                         .Error);
    }

    auto Refresh(const Account& who, GameIDType game) {
        return Client->Ask(Message::GameRefreshAsync, who.Login(), game, true, true, std::int64_t{-1}, std::int64_t{-1},
                           true, std::optional<Message::PrivateChatViews>());
    }
};

TEST_F(GameViews, OpeningAGameGivesItsPlayersEverythingAndOthersOnlyItsOutline) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), AI()});
    Say(Ann, game, "welcome");

    // While it waits, one who might join may look, but not read its chat.
    auto looking = Refresh(Cat, game);
    EXPECT_EQ(looking.Require().GameDetails.value().ID, game);
    EXPECT_FALSE(looking.Value->Chat);
    EXPECT_THAT(looking.Value->PlayerReferences, SizeIs(3));
    auto stranger = Client->Ask(Message::GetGameLinksAsync, Auth(), game);
    EXPECT_FALSE(stranger.Require().Chat) << "a stranger who was sent its link sees the game that waits";

    Accept(Bob, game);
    auto links = Client->Ask(Message::GetGameLinksAsync, Bob.Login(), game);
    const GameLinksReturn& opened = links.Require();
    EXPECT_EQ(opened.Settings->MapID, kMap);
    EXPECT_TRUE(opened.HasAnyChat);
    ASSERT_TRUE(opened.Chat);
    EXPECT_THAT(*opened.Chat, SizeIs(1));
    EXPECT_EQ(opened.GameDetails.State, GameState::Playing);

    // While it is played, nobody else reads it, signed in or not.
    for (const Auth& outsider : {Auth(), Cat.Login()}) {
        EXPECT_SERVER_ERROR(Client->Ask(Message::GetGameLinksAsync, outsider, game), NotInGame);
        EXPECT_SERVER_ERROR(Client->Ask(Message::GetGameDetailsAsync, outsider, game), NotInGame);
    }
    EXPECT_SERVER_ERROR(Refresh(Cat, game), NotInGame);
    EXPECT_SERVER_ERROR(Client->Ask(Message::RetrieveChatAsync, Cat.Login(), game, std::int64_t{-1}, std::int64_t{-1}),
                        NotInGame);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetGameLinksAsync, Ann.Login(), GameIDType(5)), ServerGameKeyNotFound);
}

TEST_F(GameViews, MapsAreServedFromTheServersFiles) {
    auto details = Client->Ask(Message::GetMapDetailsAsync, kMap);
    EXPECT_EQ(details.Require().Territories.size(), Map->Territories.size());
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetMapDetailsAsync, MapIDType(1)), ServerMapKeyNotFound);
    EXPECT_THAT(Client->Ask(Message::GetMapsAsync).Require(), IsEmpty());
}

TEST_F(GameViews, PicksStayWithTheirPlayerUntilTheGameBegins) {
    GameStartSettings settings = Rules();
    settings.AutomaticTerritoryDistribution = false;
    settings.FogLevel = GameFogLevel::Foggy;
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, settings);
    Accept(Bob, game);
    ASSERT_EQ(StateOf(Ann, game), GameState::DistributingTerritories);

    auto standing =
        Client->Ask(Message::GetGameStandingsAuthenticatedAsync, Ann.Login(), game, std::optional(std::vector{-1}));
    const GameStanding& pickFrom = standing.Require().at(0).value();
    std::vector<TerritoryIDType> available;
    for (const auto& [id, territory] : pickFrom.Territories) {
        if (territory.OwnerPlayerID == TerritoryStanding::AvailableForDistribution) {
            available.push_back(id);
        }
    }
    ASSERT_GE(available.size(), 8U);
    const std::vector annPicks(available.begin(), available.begin() + 4);
    const std::vector bobPicks(available.begin() + 4, available.begin() + 8);
    ASSERT_FALSE(Client->Ask(Message::SendInProgressPicksAsync, Ann.Login(), game, std::optional(annPicks)).Error);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetTerritoryPicksAsync, Bob.Login(), game, Ann.ID),
                        CannotGetOpponentsPicks);
    EXPECT_EQ(Client->Ask(Message::GetTerritoryPicksAsync, Ann.Login(), game, Ann.ID).Require(), annPicks);

    ASSERT_FALSE(
        Client->Ask(Message::SendTerritoryPicksAsync, Ann.Login(), game, std::optional(annPicks), false, false).Error);
    EXPECT_EQ(StateOf(Ann, game), GameState::DistributingTerritories);
    ASSERT_FALSE(
        Client->Ask(Message::SendTerritoryPicksAsync, Bob.Login(), game, std::optional(bobPicks), false, false).Error);
    EXPECT_EQ(StateOf(Ann, game), GameState::Playing);
}

TEST_F(GameViews, TheEndOfGameWindowShowsOnceToThePlayersOfAFinishedGame) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    Accept(Bob, game);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetEndGameWindowDataAsync, Ann.Login(), game), InvalidGameState);
    for (const Account* who : {&Ann, &Bob}) {
        ASSERT_FALSE(Client->Ask(Message::VoteToEndGameAsync, who->Login(), game, true).Error);
    }
    const auto listed = [&] {
        auto reply = Client->Ask(Message::GetMyGamesAsync, Ann.Login(), MyGamesFilters(), false, 0, true, true);
        return reply.Require().Games.size();
    };
    EXPECT_EQ(listed(), 1U);
    EXPECT_FALSE(Client->Ask(Message::GetEndGameWindowDataAsync, Ann.Login(), game).Error);
    EXPECT_EQ(listed(), 0U);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetEndGameWindowDataAsync, Cat.Login(), game), NotInGame);
    // Its story is public now.
    EXPECT_FALSE(
        Client->Ask(Message::GetGameStandingsAuthenticatedAsync, Cat.Login(), game, std::optional(std::vector{0}))
            .Error);
}

TEST_F(GameViews, AMegaGameCostsItsCreatorTheCoinsTheyWereShown) {
    EXPECT_SERVER_ERROR(Client->Ask(Message::CreateMegaGameAsync, Ann.Login(), 3, 15, 0, Rules()), InsufficientCoins);
    Core().Db.Write(
        [&](server::Transaction& db) { server::Coins(db).Grant(Ann.ID, 100, server::CoinMovement::FreeGift); });
    EXPECT_SERVER_ERROR(Client->Ask(Message::CreateMegaGameAsync, Ann.Login(), 3, 10, 0, Rules()), ArgumentError);
    const GameIDType game = Client->Ask(Message::CreateMegaGameAsync, Ann.Login(), 3, 15, 0, Rules()).Require().GameID;
    EXPECT_EQ(Core().Db.Read([&](server::Transaction& db) { return server::Coins(db).Balance(Ann.ID); }), 85);
    EXPECT_THAT(Details(Ann, game).OpenSeats, SizeIs(2));
}

}  // namespace
}  // namespace quorvel::test
