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
    ASSERT_THAT(Game().OpenedUrls, testing::SizeIs(1));
    const std::string& url = Game().OpenedUrls.back();
    const std::size_t path = url.find("/Unlockables?RequireAuth=1");
    ASSERT_NE(path, std::string::npos) << url;

    test::PostClient browser(Server->Port());
    const auto answer = browser.Get(url.substr(path));
    ASSERT_EQ(answer.Status, 200) << url;
    const std::string shown(answer.Body.begin(), answer.Body.end());
    EXPECT_THAT(shown, HasSubstr("<tr><td>9</td><td>Kill rates</td>"));
    EXPECT_THAT(shown, HasSubstr("<td>No-Split Mode</td>"));
}

}  // namespace
}  // namespace quorvel
