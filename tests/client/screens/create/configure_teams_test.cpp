#include <gtest/gtest.h>

#include "client/screens/create/teams/configure_teams_dialog.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/model/settings/game_template.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

constexpr const char* kFixedNeedsInvites = "Fixed teams can only be used with the \"invite directly\" option";

struct ConfigureTeams : testing::Test, test::TestClient {
    GameTemplate Settings;
    int Finished = 0;

    ConfigureTeamsDialog& Open(std::optional<std::string> reason = std::nullopt, bool random = true) {
        return Show<ConfigureTeamsDialog>(Settings, random, reason, [this] { ++Finished; });
    }
};

TEST_F(ConfigureTeams, FixedTeamsRefusedForAReasonOpenOnNoTeamsAndFlipBackWithTheReason) {
    Settings.NumberOfFixedTeams = 3;
    auto& dialog = Open(kFixedNeedsInvites);
    EXPECT_TRUE(dialog.NoTeamsToggle->IsOn());
    Click(dialog.FixedTeamsToggle);
    EXPECT_TRUE(dialog.NoTeamsToggle->IsOn());
    EXPECT_EQ(AlertText(), kFixedNeedsInvites);
    EXPECT_EQ(Settings.NumberOfFixedTeams, 3) << "nothing is written before OK";
}

TEST_F(ConfigureTeams, OkWritesOnlySensibleTeamsAndKeepsTheDialogOpenOtherwise) {
    struct Case {
        bool Fixed;
        std::string Typed;
        std::optional<std::string> Refusal;
        int FixedTeams, DivideInto;
    };
    for (const Case& each : {
             Case{true, "411", "There's no reason to have more than 410 teams", 0, 5},
             Case{true, "teams", "You must have at least two teams.", 0, 5},
             Case{true, "410", std::nullopt, 410, 0},
             Case{false, "1", "You must have at least two players per team.", 0, 5},
             Case{false, "2", std::nullopt, 0, 2},
         }) {
        SCOPED_TRACE(each.Typed);
        Settings.NumberOfFixedTeams = 0;
        Settings.AtStartDivideIntoTeamsOf = 5;
        Finished = 0;
        auto& dialog = Open();
        ASSERT_TRUE(dialog.RandomTeamsToggle->IsOn());
        Click(each.Fixed ? dialog.FixedTeamsToggle : dialog.RandomTeamsToggle);
        (each.Fixed ? dialog.FixedBox : dialog.RandomBox)->SetText(each.Typed);
        Click(dialog.OkayBtn);
        EXPECT_EQ(AlertText(), each.Refusal);
        EXPECT_EQ(Settings.NumberOfFixedTeams, each.FixedTeams);
        EXPECT_EQ(Settings.AtStartDivideIntoTeamsOf, each.DivideInto);
        EXPECT_EQ(Finished, each.Refusal ? 0 : 1);
        EXPECT_EQ(Showing<ConfigureTeamsDialog>() != nullptr, each.Refusal.has_value());
        if (each.Refusal) {
            Press(engine::KeyCode::Escape);
            Press(engine::KeyCode::Escape);
        }
    }
}

TEST_F(ConfigureTeams, RandomTeamsAreHiddenWhereTheyCannotBeUsed) {
    Settings.AtStartDivideIntoTeamsOf = 2;
    auto& dialog = Open(std::nullopt, false);
    EXPECT_TRUE(dialog.NoTeamsToggle->IsOn());
    EXPECT_FALSE(dialog.RandomTeamsToggle->Owner().IsActiveInHierarchy());
    Click(dialog.OkayBtn);
    EXPECT_EQ(Settings.AtStartDivideIntoTeamsOf, 0);
}

}  // namespace
}  // namespace quorvel
