#include <algorithm>

#include <gmock/gmock.h>

#include "server/games/store/game_store.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/players/invited_address.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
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

    /// The seat of the game's one invitation by an address that nobody has signed up with.
    PlayerIDType AddressSeat(GameIDType game) {
        for (const auto& [id, seat] : Details(Ann, game).Players) {
            if (InvitedAddress::IsSeat(id)) {
                return id;
            }
        }
        ADD_FAILURE() << "no seat waits for an address";
        return PlayerIDType(0);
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

TEST_F(Hurry, AnInvitationByAddressIsNotMailedAgainWhereTheServerSendsNoMail) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), {.InviteString = "dan@example.org"}});
    Clock.Advance(TimeSpan::FromHours(26));
    EXPECT_SERVER_ERROR(Client->Ask(Message::NudgeAsync, Ann.Login(), AddressSeat(game), game, 2), CannotSendEmail);
}

// The address of a player who has no account yet is mailed the invitation as the game is made, or as the host adds
// it in the lobby, and the host may send it again a day later, as a nudge.
TEST_F(HurryByMail, AnInvitationByAddressIsMailedAndMailedAgainOnceADay) {
    GameStartSettings settings = Rules();
    settings.Name = "Border war";
    settings.PersonalMessage = "Bring snacks.";
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), {.InviteString = "dan@example.org"}}, settings);
    auto mailed = Relay.WaitFor(1);
    ASSERT_EQ(mailed.size(), 1u);
    EXPECT_THAT(mailed[0].To, testing::ElementsAre("<dan@example.org>"));
    EXPECT_THAT(mailed[0].Subject, HasSubstr("Ann invited you"));
    EXPECT_THAT(mailed[0].Body, HasSubstr("\"Border war\""));
    EXPECT_THAT(mailed[0].Body, HasSubstr("Bring snacks."));
    EXPECT_THAT(mailed[0].Body, HasSubstr("https://play.example.org/"));
    EXPECT_THAT(mailed[0].Body, HasSubstr("dan@example.org"));

    const PlayerIDType dan = AddressSeat(game);
    const auto resend = [&](const Account& who) { return Client->Ask(Message::NudgeAsync, who.Login(), dan, game, 2); };
    EXPECT_SERVER_ERROR(resend(Ann), CannotNudge);
    Clock.Advance(TimeSpan::FromHours(26));
    EXPECT_SERVER_ERROR(resend(Cat), NotInGame);
    EXPECT_SERVER_ERROR(
        Client->Ask(Message::NudgeAsync, Ann.Login(), PlayerIDType(InvitedAddress::UpperBound - 5), game, 2),
        InvalidPlayerState);
    ASSERT_FALSE(resend(Bob).Error) << "any of the game's players may send it again";
    EXPECT_SERVER_ERROR(resend(Ann), CannotNudge);
    const GameLinksReturn links = Client->Ask(Message::GetGameLinksAsync, Ann.Login(), game).Require();
    const auto profile = std::ranges::find(links.PlayerReferences, dan, &GamePlayerPlayer::PlayerID);
    ASSERT_NE(profile, links.PlayerReferences.end());
    EXPECT_GT(profile->LastNudge, TimeZk::Now() - TimeSpan::FromHours(1))
        << "the lobby offers no re-send until the day is over";

    // Only the address that the host adds is mailed; Dan's invitation stays as it was. Bob's nudge comes after it.
    ASSERT_FALSE(Client
                     ->Ask(Message::ChangePlayersFromLobbyAsync, Ann.Login(), game,
                           std::vector<PlayerInvite>{InviteOf(Ann),
                                                     InviteOf(Bob),
                                                     {.InviteString = "dan@example.org"},
                                                     {.InviteString = "eve@example.org"}},
                           false)
                     .Error);
    ASSERT_FALSE(Client->Ask(Message::NudgeAsync, Ann.Login(), Bob.ID, game, 2).Error);
    mailed = Relay.WaitFor(4);
    ASSERT_EQ(mailed.size(), 4u);
    EXPECT_THAT(mailed[1].To, testing::ElementsAre("<dan@example.org>"));
    EXPECT_THAT(mailed[1].Subject, HasSubstr("Ann invited you"));
    EXPECT_THAT(mailed[2].To, testing::ElementsAre("<eve@example.org>"));
    EXPECT_THAT(mailed[3].To, testing::ElementsAre("<bob@example.org>"));
}

}  // namespace
}  // namespace quorvel::test
