#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/model/map/grid_map.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/notices/announcement_vm.hpp"
#include "shared/viewmodels/notices/game_or_tournament_settings_vm.hpp"
#include "shared/viewmodels/settings_info/game_setting_info.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::IsEmpty;

struct UnreadableAnnouncements : testing::Test, FakeClient {
    std::vector<int> Shown;

    UnreadableAnnouncements() {
        AnnouncementVM::Init([this](const std::string&, int id) { Shown.push_back(id); });
        SignInAs(7);
    }
};

TEST_F(UnreadableAnnouncements, AreSkippedAndLoggedWithoutStoppingTheNextOne) {
    for (const char* bad : {"x|bad id", "no bar", "HasFlag=NoSuchFlag |5|unknown flag"}) {
        EXPECT_NO_THROW(AnnouncementVM::Check(std::string(bad))) << bad;
    }
    EXPECT_THAT(Shown, IsEmpty());
    EXPECT_THAT(Log, testing::HasSubstr("Skipping an announcement without an ID: no bar"));
    AnnouncementVM::Check("4|fine");
    EXPECT_THAT(Shown, testing::ElementsAre(4));
}

TEST(GameOrTournamentSettings, KeepASinglePlayerGamesTemplateToItself) {
    const MapDetails map = CreateGridMap({.Territories = 4});
    GameSettings settings;
    settings.MapID = map.ID;
    EXPECT_TRUE(GameOrTournamentSettingsVM::CanViewTemplate(SettingsPanelData::CreateGame(settings, map)));
    EXPECT_EQ(GameOrTournamentSettingsVM::CreateTemplateFromGame(settings, nullptr, map).TemplateCategory,
              TemplateCategoryType::PlayerOwnedMP);
    settings.SinglePlayer = true;
    EXPECT_FALSE(GameOrTournamentSettingsVM::CanViewCustomScenario(SettingsPanelData::CreateGame(settings, map)));
    EXPECT_EQ(GameOrTournamentSettingsVM::CreateTemplateFromGame(settings, nullptr, map).TemplateCategory,
              TemplateCategoryType::PlayerOwnedSPE);
}

}  // namespace
}  // namespace quorvel::test
