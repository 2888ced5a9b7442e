#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/create/settings/customize_settings_scene.hpp"
#include "engine/controls/button.hpp"
#include "server/game_server.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/game_server/wire_client.hpp"

namespace quorvel {
namespace {

using testing::HasSubstr;
using testing::Not;

/// A newcomer on a desktop or on a phone.
struct LockedSettings : test::OnlineFixture, testing::WithParamInterface<engine::ScreenInfo> {
    LockedSettings() { Screen = GetParam(); }
};

// A newcomer shown a setting that they have not unlocked is led to the server's page, which names the level that
// opens it; the locked setting reads whole and is reached by a click at either size.
TEST_P(LockedSettings, ANewcomersLockedSettingLeadsToTheLevelThatOpensIt) {
    Start();
    SignUp("Nell", "nell@locked.example", "Locked-Password-5120");
    Click("Multi-player");
    Click("Create game");
    Click(Game().Shown<CreateGame>().ChangeArmyBtn);
    CustomizeSettingsScene& page = Game().Shown<CustomizeSettingsScene>();
    ASSERT_TRUE(page.HiddenRow->IsActiveSelf()) << "a newcomer has settings still to unlock";
    Click(page.ShowHiddenBtn);
    EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(Game(), "create-army-settings-locked");
    Click("Locked: Offensive kill rate");
    Await();
    ASSERT_THAT(Game().OpenedUrls, testing::SizeIs(1));
    const std::string& url = Game().OpenedUrls.back();
    const std::size_t path = url.find("/Unlockables?RequireAuth=1");
    ASSERT_NE(path, std::string::npos) << url;

    // The browser, which holds no sign-in, is shown her own level by the link that the game asked for.
    EXPECT_THAT(url, HasSubstr("&Link="));
    test::PostClient browser(Server->Port());
    const auto read = [&] {
        const auto answer = browser.Get(url.substr(path));
        EXPECT_EQ(answer.Status, 200) << url;
        return std::string(answer.Body.begin(), answer.Body.end());
    };
    const std::string shown = read();
    EXPECT_THAT(shown, HasSubstr("<tr><td>9</td><td>Kill rates</td>"));
    EXPECT_THAT(shown, HasSubstr("<td>No-Split Mode</td>"));
    EXPECT_THAT(shown, HasSubstr("Nell, you are level 1."));
    EXPECT_THAT(shown, HasSubstr("<td>Create games with your own offensive and defensive kill rates.</td><td>Locked "
                                 "until level 9</td>"));
    EXPECT_THAT(read(), Not(HasSubstr("Nell, you are level 1."))) << "the link is good once";
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, LockedSettings, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

}  // namespace
}  // namespace quorvel
