/*
 * Starts banners on the test client's stack, moves the clock on with Advance, in milliseconds, and
 * reads the result back through BannerNotification's static members. The active banner and the
 * queue behind it are shared state, so the order of starts and advances decides what is seen.
 * Message durations are in seconds, which is why 2.5 is weighed against steps such as 2600.
 */
#include "client/ui/notifications/banner_notification.hpp"

#include <gmock/gmock.h>

#include "client/ui/screen_kit.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct BannerTest : testing::Test, test::TestClient {
    std::string Shown() const {
        const BannerNotification* banner = BannerNotification::ActiveOpt();
        return banner ? banner->MainLabel->Text() : "";
    }
    // Call it only while a banner is active: ActiveOpt is null otherwise.
    float Top() const { return BannerNotification::ActiveOpt()->RectTransform().AnchoredPosition().y; }
};

TEST_F(BannerTest, MessagesTakeTurnsAndLeaveAtTheFirstRefreshAfterTheirTime) {
    BannerNotification::StartSimpleMessage(Stack(), "Copied to the clipboard", 2.5);
    BannerNotification::StartSimpleMessage(Stack(), "Second", 1);
    EXPECT_EQ(Shown(), "Copied to the clipboard");
    EXPECT_EQ(BannerNotification::QueuedCount(), 1u);
    Advance(300);
    EXPECT_EQ(Top(), BannerNotification::kShownY);

    // 2900 ms have now passed, more than the 2.5 s asked for, yet the banner stays put until the
    // refresh that comes by 3000 ms.
    Advance(2600);
    EXPECT_EQ(Top(), BannerNotification::kShownY);
    Advance(100);
    EXPECT_GT(Top(), BannerNotification::kShownY);
    EXPECT_EQ(Shown(), "Copied to the clipboard");
    Advance(300);
    // The second one's second ran out while it waited.
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(BannerNotification::QueuedCount(), 0u);
}

TEST_F(BannerTest, AWaitingMessageIsShownOnceTheFirstHasGone) {
    BannerNotification::StartSimpleMessage(Stack(), "First", 1);
    BannerNotification::StartSimpleMessage(Stack(), "Second", 10);
    Advance(1500);
    EXPECT_EQ(Shown(), "Second");
    // The parent holds one child, so the first banner's object is gone and not merely hidden.
    EXPECT_EQ(Ui.Find("BannerNotification").Parent()->ChildCount(), 1);
}

TEST_F(BannerTest, ABannerIsNeverWiderThanThePhone) {
    Ui.Resize(test::kPhoneScreen);
    BannerNotification::StartSimpleMessage(Stack(), "Real-time tournament starts in 4 minutes", 3);
    Advance(300);
    const Rect banner = BannerNotification::ActiveOpt()->RectTransform().ScreenRect();
    EXPECT_LE(banner.Width, test::kPhoneScreen.Size.x);
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
}

TEST_F(BannerTest, TheTournamentCountdownLastsAboutFiveSecondsAndNotAfterTheStart) {
    // The countdown runs on server time, so that clock is set before any start time is derived
    // from it.
    ServerTimeVM::GotServerTime(TimeZk::UtcNow(), Stopwatch());
    BannerNotification::StartRealTimeTournamentNotification(Stack(), ServerTimeVM::Now() - TimeSpan::FromMinutes(1));
    EXPECT_EQ(BannerNotification::ActiveOpt(), nullptr);

    BannerNotification::StartRealTimeTournamentNotification(Stack(), ServerTimeVM::Now() + TimeSpan::FromMinutes(4));
    EXPECT_THAT(Shown(), testing::StartsWith("Real-time tournament starts in 4 minutes"));
    // 3 min 55.2 s are left, and the text counts whole minutes, so 4 has become 3.
    Advance(4800);
    EXPECT_THAT(Shown(), testing::StartsWith("Real-time tournament starts in 3 minutes"));
    Advance(800);
    EXPECT_EQ(Shown(), "");
}

}  // namespace
}  // namespace quorvel
