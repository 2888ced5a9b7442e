#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/create/settings/customize_settings_scene.hpp"
#include "engine/controls/button.hpp"
#include "server/game_server.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/game_server/wire_client.hpp"

namespace quorvel {
namespace {

using testing::HasSubstr;
using testing::Not;

struct LockedSettings : test::OnlineFixture {};

// A newcomer shown a setting that they have not unlocked is led to the server's page, which names the level that
// opens it.
TEST_F(LockedSettings, ANewcomersLockedSettingLeadsToTheLevelThatOpensIt) {
    Start();
    SignUp("Nell", "nell@locked.example", "Locked-Password-5120");
    Click("Multi-player");
    Click("Create game");
    Click(Game().Shown<CreateGame>().ChangeArmyBtn);
    CustomizeSettingsScene& page = Game().Shown<CustomizeSettingsScene>();
    ASSERT_TRUE(page.HiddenRow->IsActiveSelf()) << "a newcomer has settings still to unlock";
    Click(page.ShowHiddenBtn);
    Look("create-army-settings-locked");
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

}  // namespace
}  // namespace quorvel
