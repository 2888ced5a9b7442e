#include <gmock/gmock.h>

#include "server/games/store/game_store.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/server/games/game_fixture.hpp"
#include "tests/server/mail_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::HasSubstr;
using testing::SizeIs;

class Hurry : public GamesTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    const Account Cat = MakeAccount("cat@example.org", "Cat");
    ManualClock Clock{TimeZk::UtcNow()};

    std::vector<InAppNotification> NoticesOf(const Account& who) {
        return Client->Ask(Message::GetInAppNotificationsAsync, who.Login(), 0, 20).Require().Notifications;
    }

    /// Makes the game one whose schedule others depend on, as a tournament's game is.
    void MakeTournamentGame(GameIDType gameID) {
        Core().Db.Write([&](server::Transaction& db) {
            server::GameStore store(Core(), db);
            server::HostedGame game = store.Load(gameID);
            auto settings = std::make_shared<GameSettings>(game.Settings());
            settings->TournamentID = 7;
            game.Game.LinkSettings(settings);
            store.Save(game);
        });
    }
};

TEST_F(Hurry, APlayerIsNudgedOnceADayAfterKeepingTheTurnWaitingAndHearsOfIt) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), AI()});
    Accept(Bob, game);
    const auto nudge = [&](const Account& who, PlayerIDType target, int message = 2) {
        return Client->Ask(Message::NudgeAsync, who.Login(), target, game, message);
    };
    EXPECT_SERVER_ERROR(nudge(Ann, Bob.ID), CannotNudge);
    Clock.Advance(TimeSpan::FromHours(26));
    EXPECT_SERVER_ERROR(nudge(Ann, Bob.ID, 4), InvalidNudgeMessage);
    EXPECT_SERVER_ERROR(nudge(Cat, Bob.ID), NotInGame);
    EXPECT_SERVER_ERROR(nudge(Ann, Ann.ID), InvalidPlayerState);
    PlayerIDType bot;
    const GameZk details = Details(Ann, game);
    for (const GamePlayer* seat : details.PlayingPlayers()) {
        bot = seat->IsAI() ? seat->ID() : bot;
    }
    EXPECT_SERVER_ERROR(nudge(Ann, bot), InvalidPlayerState);

    ASSERT_FALSE(nudge(Ann, Bob.ID).Error);
    const auto notices = NoticesOf(Bob);
    ASSERT_THAT(notices, SizeIs(1));
    EXPECT_THAT(notices[0].Subject, HasSubstr("Please take your turn when you are able."));
    EXPECT_THAT(notices[0].Subject, HasSubstr("Ann"));
    const server::HostedGame stored =
        Core().Db.Read([&](server::Transaction& db) { return server::GameStore(Core(), db).Load(game); });
    EXPECT_GT(stored.Game.Players.at(Bob.ID).Player->LastNudge, TimeZk::Now() - TimeSpan::FromHours(1))
        << "the others see the nudge";
    EXPECT_SERVER_ERROR(nudge(Ann, Bob.ID), CannotNudge);
    Clock.Advance(TimeSpan::FromHours(25));
    EXPECT_FALSE(nudge(Ann, Bob.ID, 0).Error);
}

TEST_F(Hurry, AnInvitedPlayerIsForcedToJoinOnlyATournamentsGameOnceItWaitedLongEnough) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    EXPECT_SERVER_ERROR(Client->Ask(Message::ForceJoinAsync, Ann.Login(), Bob.ID, game),
                        CannotForceJoinUnlessTouramentOrLadder);
    MakeTournamentGame(game);
    EXPECT_SERVER_ERROR(Client->Ask(Message::ForceJoinAsync, Ann.Login(), Bob.ID, game),
                        CannotForceJoinBeforeForceJoinTime);
    EXPECT_SERVER_ERROR(Client->Ask(Message::ForceJoinAsync, Cat.Login(), Bob.ID, game), NotInGame);
    Clock.Advance(Rules().ForceJoinTime() + TimeSpan::FromMinutes(1));
    ASSERT_FALSE(Client->Ask(Message::ForceJoinAsync, Ann.Login(), Bob.ID, game).Error);
    EXPECT_NE(StateOf(Ann, game), GameState::WaitingForPlayers) << "Bob was all that the game waited for";
    EXPECT_EQ(Details(Ann, game).Players.at(Bob.ID).State, GamePlayerState::Playing);
    EXPECT_SERVER_ERROR(Client->Ask(Message::ForceJoinAsync, Ann.Login(), Bob.ID, game), InvalidGameState);
}

// On a server that sends mail, the nudged player is mailed the reminder too, as they chose by default.
using HurryByMail = WithMailRelay<Hurry>;

TEST_F(HurryByMail, ANudgeIsMailed) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), AI()});
    Accept(Bob, game);
    Clock.Advance(TimeSpan::FromHours(26));
    ASSERT_FALSE(Client->Ask(Message::NudgeAsync, Ann.Login(), Bob.ID, game, 2).Error);
    const auto mailed = Relay.WaitFor(1);
    ASSERT_EQ(mailed.size(), 1u);
    EXPECT_THAT(mailed[0].To, testing::ElementsAre("<bob@example.org>"));
    EXPECT_THAT(mailed[0].Subject, HasSubstr("Ann nudged you"));
    EXPECT_THAT(mailed[0].Body, HasSubstr("Please take your turn when you are able."));
}

}  // namespace
}  // namespace quorvel::test
