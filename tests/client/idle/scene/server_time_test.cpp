#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/platform/application/app_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "tests/support/app/idle_opening.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

/// A player who has never been online on this device, signed out, in the first level.
struct AnOfflineStart : testing::Test, test::TestApp {
    std::ptrdiff_t AskedForTheTime() const {
        return std::ranges::count(Server.Pending(), Message::GetServerTimeAsync.Type);
    }
    /// Passes the time with the device in use, so that the level steps ten times a second.
    void AdvanceInHand(int milliseconds) {
        for (int passed = 0; passed < milliseconds; passed += 1000) {
            App().SinceLastInput.Restart();
            Advance(std::min(1000, milliseconds - passed));
        }
    }

    test::FakeServer Server;
};

// The lasting player's timers run on the server's clock. A device that could not reach the server asks again after a
// pause, one question at a time, so that an artifact's cooldown ends once the device is online, without leaving the
// level; once the time is known it asks no more.
TEST_F(AnOfflineStart, AsksTheServersTimeAgainAfterAPauseUntilItIsKnown) {
    KelvSessionScene& scene = test::OpenIdleLevelOne(*this);
    ASSERT_FALSE(ServerTimeVM::Available());
    const std::shared_ptr<KelvArtifact> artifact =
        KelvPlayerVM::Current().CreateAndGrantArtifact(KelvArtifactRarity::Common);
    artifact->CooldownFinishedOpt = ServerTime(false, TimeZk::UtcNow() - TimeSpan::FromMinutes(1));

    AdvanceInHand(10'000);
    EXPECT_EQ(AskedForTheTime(), 1) << "one question, not one at every step";
    Server.Take(Message::GetServerTimeAsync).Fail(ErrorTypes::CouldNotConnect);
    Settle();
    AdvanceInHand(15'000);
    EXPECT_EQ(AskedForTheTime(), 0) << "a pause after the failure";
    EXPECT_TRUE(artifact->IsCoolingDown()) << "the device's clock ends no cooldown";

    AdvanceInHand(6'000);
    ASSERT_EQ(AskedForTheTime(), 1) << "asked again, the level still open";
    EXPECT_EQ(Showing<KelvSessionScene>(), &scene);
    Server.Take(Message::GetServerTimeAsync).Answer(TimeZk::UtcNow());
    Settle();
    ASSERT_TRUE(ServerTimeVM::Available());
    AdvanceInHand(21'000);
    EXPECT_FALSE(artifact->IsCoolingDown()) << "the cooldown ends on the server's clock";
    AdvanceInHand(60'000);
    EXPECT_EQ(AskedForTheTime(), 0) << "the time is known";
}

}  // namespace
}  // namespace quorvel
