#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/screens/main_menu/community_tab.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "server/community/livestreams.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/time/clock.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

constexpr auto kJourneyStreamLink = "https://www.stream.example.org/season-finals";

struct LivestreamJourney : test::OnlineFixture, testing::WithParamInterface<engine::ScreenInfo> {
    LivestreamJourney() { Screen = GetParam(); }

    server::Store& Db() { return Server->Core().Db; }
    /// Half a minute on the clock that the device and the server share, after which the server reads the stream
    /// again.
    void LetHalfAMinutePass() { Game().Ui.SetWallClock(TimeZk::UtcNow() + TimeSpan::FromSeconds(31)); }
    /// The player looks at the clans and comes back to the tab: a reply, and its server information, in between.
    void BrowseTheClansAndComeBack() {
        Click(Game().Shown<CommunityTab>().ViewClansBtn);
        ASSERT_NE(Game().SceneName(), "Main Menu");
        Back();
    }
    void AwaitStrip(const std::function<bool(const CommunityTab&)>& shows, const char* what) {
        const CommunityTab& tab = Game().Shown<CommunityTab>();
        Game().Ui.WaitUntil(
            [&] {
                Game().Settle();
                return shows(tab);
            },
            TimeSpan::FromSeconds(20));
        EXPECT_TRUE(shows(tab)) << what;
    }
};

// The operator promotes a stream while the player's game runs: the community tab shows it from the next reply, with
// a button that opens it, follows what the operator says of its viewers, and hides it once it ends.
TEST_P(LivestreamJourney, TheCommunityTabShowsTheStreamThatTheServerPromotesUntilItEnds) {
    Start();
    server::PromoteLivestream(Db(), kJourneyStreamLink, "Ada Streams", "Season finals, day one", 120);
    LetHalfAMinutePass();
    Click("Community");
    Await();
    AwaitStrip([](const CommunityTab& tab) { return tab.LivestreamContainer->IsActiveSelf(); }, "the stream");
    CommunityTab& tab = Game().Shown<CommunityTab>();
    EXPECT_EQ(tab.LivestreamLabel->PlainText(), "Ada Streams streaming now on stream.example.org");
    EXPECT_EQ(tab.LivestreamStreamName->PlainText(), "Season finals, day one");
    EXPECT_EQ(tab.LivestreamViewersLabel->PlainText(), "120");
    EXPECT_THAT(tab.LivestreamLiveForLabel->PlainText(), testing::MatchesRegex("0:3[0-9]"))
        << "live since it was promoted, half a minute ago";
    Look("community-livestream");
    Click(tab.LivestreamViewBtn);
    EXPECT_THAT(Game().OpenedUrls, testing::ElementsAre(kJourneyStreamLink));

    server::SetLivestreamViewers(Db(), 4500);
    LetHalfAMinutePass();
    BrowseTheClansAndComeBack();
    AwaitStrip([](const CommunityTab& shown) { return shown.LivestreamViewersLabel->PlainText() == "4500"; },
               "the operator's new count of viewers");

    server::EndLivestream(Db());
    LetHalfAMinutePass();
    BrowseTheClansAndComeBack();
    AwaitStrip([](const CommunityTab& shown) { return !shown.LivestreamContainer->IsActiveSelf(); },
               "no stream once it ended");
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, LivestreamJourney, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

}  // namespace
}  // namespace quorvel
