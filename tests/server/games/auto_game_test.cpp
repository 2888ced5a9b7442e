#include <gmock/gmock.h>

#include "server/games/auto/auto_games.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "tests/server/games/game_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::SizeIs;

class AutoGames : public GamesTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    const Account Cat = MakeAccount("cat@example.org", "Cat");

    AutoGames() {
        const GameTemplate rules = TemplateRules();
        Core().Db.Write(
            [&](server::Transaction& db) { server::DefineAutoGame(db, {.ID = "Trio", .Rules = rules, .Players = 3}); });
    }

    GameIDType Open(const Account& who, const std::string& series = "Trio") {
        return Client->Ask(Message::GetOpenAutoGameAsync, who.Login(), series).Require();
    }

    void TakeSeat(const Account& who, GameIDType game) {
        ASSERT_FALSE(Client
                         ->Ask(Message::AcceptOpenSeatAsync, who.Login(), game, std::optional<GameColor>(), NoTeam,
                               std::optional<SlotType>(), false)
                         .Error);
    }
};

TEST_F(AutoGames, ASeriesAlwaysHasOneGameOpenAndTheNextOpensWhenItFills) {
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetOpenAutoGameAsync, Ann.Login(), std::string("Quartet")),
                        AutoGameNotFound);
    server::KeepAutoGamesOpen(Core());
    const auto listed = Client->Ask(Message::GetOpenGamesAsync, Ann.Login()).Require().Games;
    ASSERT_THAT(listed, SizeIs(1));
    EXPECT_EQ(listed[0].AutoGameIDOpt, "Trio");
    EXPECT_EQ(listed[0].Name, "Auto game Trio");
    const GameIDType first = Open(Ann);
    EXPECT_EQ(first, listed[0].GameID);
    const GameZk waiting = Details(Ann, first);
    EXPECT_THAT(waiting.OpenSeats, SizeIs(3));
    EXPECT_TRUE(waiting.Players.empty()) << "the server takes no seat of its own";
    EXPECT_GT(waiting.OpenSeatExpirationDate, waiting.ServerTime)
        << "its seats are advertised for as long as they wait";
    EXPECT_SERVER_ERROR(Client->Ask(Message::StartGameAsync, Ann.Login(), first, false), NotHost);

    TakeSeat(Ann, first);
    TakeSeat(Bob, first);
    Restart();
    EXPECT_EQ(Open(Cat), first) << "the open game outlasts a restart";
    TakeSeat(Cat, first);
    EXPECT_NE(StateOf(Ann, first), GameState::WaitingForPlayers);

    const GameIDType next = Open(Ann);
    EXPECT_NE(next, first);
    EXPECT_EQ(StateOf(Ann, next), GameState::WaitingForPlayers);
    EXPECT_EQ(Open(Bob), next);
    server::KeepAutoGamesOpen(Core());
    EXPECT_THAT(Client->Ask(Message::GetOpenGamesAsync, Ann.Login()).Require().Games, SizeIs(1));
}

TEST_F(AutoGames, APlayerWhoArrivesAfterTheGameFilledIsSeatedInTheSeriesNextGame) {
    const GameIDType first = Open(Ann);
    TakeSeat(Ann, first);
    TakeSeat(Bob, first);
    TakeSeat(Cat, first);
    const Account dan = MakeAccount("dan@example.org", "Dan");
    const auto joined = Client->Ask(Message::AcceptOpenSeatAsync, dan.Login(), first, std::optional<GameColor>(),
                                    NoTeam, std::optional<SlotType>(), false);
    ASSERT_FALSE(joined.Error);
    ASSERT_TRUE(joined.Value->RedirectedToGame);
    const GameIDType next = *joined.Value->RedirectedToGame;
    EXPECT_NE(next, first);
    EXPECT_EQ(next, Open(dan));
    EXPECT_TRUE(Details(dan, next).Players.contains(dan.ID));
    EXPECT_FALSE(Details(Ann, first).Players.contains(dan.ID));

    // One who is in the game already is not sent on.
    EXPECT_SERVER_ERROR(Client->Ask(Message::AcceptOpenSeatAsync, Ann.Login(), first, std::optional<GameColor>(),
                                    NoTeam, std::optional<SlotType>(), false),
                        InvalidGameState);
}

// The rules of a series are read by the version that kept them: a newer server's are refused rather than read short.
TEST_F(AutoGames, ASeriesWhoseRulesANewerServerKeptOpensNoGame) {
    Core().Db.Write([](server::Transaction& db) {
        db.Execute("UPDATE auto_games SET version = ? WHERE id = 'Trio'",
                   {std::int64_t{Serializer::CurrentVersion + 1}});
    });
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetOpenAutoGameAsync, Ann.Login(), std::string("Trio")), ServerError);
    EXPECT_TRUE(Client->Ask(Message::GetOpenGamesAsync, Ann.Login()).Require().Games.empty());
}

}  // namespace
}  // namespace quorvel::test
