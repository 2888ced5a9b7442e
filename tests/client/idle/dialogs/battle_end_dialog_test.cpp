#include <gtest/gtest.h>

#include "client/idle/battles/kelv_battle_top_left.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/tabs/session_bodies/kelv_scene_host.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

struct ABattleEnd : testing::Test, test::TestApp {};

TEST_F(ABattleEnd, OpensFromTheTabsWithTheRankTheyGiveTheNewerInPlaceOfTheOlder) {
    Click(Shown<MainMenuScene>().KelvBtn);
    Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
    Settle();
    KelvSessionScene& scene = Shown<KelvSessionScene>();
    KelvSceneHost host(scene);
    host.OpenBattleEndDialog(2);
    Settle();
    EXPECT_EQ(Shown<KelvBattleEndDialog>().FinalRankLabel->Text(), "Final rank: 2nd");
    EXPECT_FALSE(Ui.HasTextContaining("not available"));

    host.OpenBattleEndDialog(7);
    Settle();
    EXPECT_EQ(Shown<KelvBattleEndDialog>().FinalRankLabel->Text(), "Final rank: 7th");
    EXPECT_EQ(scene.GenericContainer().GetAllInChildren<KelvBattleEndDialog>().size(), 1u);
}

}  // namespace
}  // namespace quorvel
