#include <gmock/gmock.h>

#include "client/platform/network/sockets.hpp"
#include "tests/client/platform/platform_fixture.hpp"

namespace quorvel::test {
namespace {

using Sockets::AwayStep;

// The few-second check of the socket: dropped once the player has been away ten minutes, unless a screen needs its
// pushes meanwhile (a battle being watched), and connected again when the player is back or pushes are needed.
TEST(SocketsAway, StepsByIdleTimeAndNeededPushes) {
    struct Case {
        bool inUse;
        double idleMinutes;
        bool needed;
        AwayStep step;
    };
    const Case cases[] = {
        {true, 5, false, AwayStep::Nothing},    {true, 11, false, AwayStep::Disconnect},
        {true, 11, true, AwayStep::Nothing},    {true, 120, true, AwayStep::Nothing},
        {false, 0.5, false, AwayStep::Connect}, {false, 5, false, AwayStep::Nothing},
        {false, 11, false, AwayStep::Nothing},  {false, 11, true, AwayStep::Connect},
        {false, 0.5, true, AwayStep::Connect},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sockets::StepForIdle(c.inUse, TimeSpan::FromMinutes(c.idleMinutes), c.needed), c.step)
            << "in use " << c.inUse << ", idle " << c.idleMinutes << " min, needed " << c.needed;
    }
}

class SocketsAwayMarks : public PlatformFixture {};

TEST_F(SocketsAwayMarks, LastOnlyWhileTheChannelIsWanted) {
    // A channel that is not subscribed is never kept awake.
    Sockets::StayConnectedWhileAway("KelvBattle_7", true);
    EXPECT_FALSE(Sockets::NeedsPushesWhileAway());

    Sockets::Subscribe("KelvBattle_7");
    Sockets::Subscribe("KelvBattle_7");
    Sockets::StayConnectedWhileAway("KelvBattle_7", true);
    EXPECT_TRUE(Sockets::NeedsPushesWhileAway());
    Sockets::StayConnectedWhileAway("KelvBattle_7", false);
    EXPECT_FALSE(Sockets::NeedsPushesWhileAway());

    Sockets::StayConnectedWhileAway("KelvBattle_7", true);
    Sockets::Unsubscribe("KelvBattle_7");
    EXPECT_TRUE(Sockets::NeedsPushesWhileAway()) << "still held by the other subscription";
    Sockets::Unsubscribe("KelvBattle_7");
    EXPECT_FALSE(Sockets::NeedsPushesWhileAway()) << "ends with the last unsubscription";
}

}  // namespace
}  // namespace quorvel::test
