#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/battles/kelv_battle_panel.hpp"
#include "client/idle/battles/kelv_battle_top_left.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/battles/kelv_battle_exchange.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/protocol/idle/kelv_battle.hpp"
#include "shared/protocol/idle/kelv_battle_attack.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "tests/client/idle/dialogs/later_level.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// A battle of three under way, seen by Ada, at the desktop's size and the phone's.
struct ABattleAtEachSize : testing::TestWithParam<ScreenInfo>, test::IdleLevelOpener {
    ABattleAtEachSize() {
        Ui.Resize(GetParam());
        Settle();
    }

    /// The notice up once it has come, within a few seconds.
    std::optional<std::string> NoticeWithin(const KelvSessionScene& scene, int milliseconds) {
        for (int waited = 0; waited < milliseconds && !scene.NoticeText(); waited += 100) {
            Advance(100);
        }
        return scene.NoticeText();
    }
};

// Hit by a rival's attack, Ada is told in one line who hit her and what it took, which stands whole on a phone too.
TEST_P(ABattleAtEachSize, IsToldWhoAttackedAndWhatItTook) {
    KelvSessionScene& scene = OpenBattle(1);
    KelvBattlePanel& panel = *KelvBattlePanel::Current();
    panel.Exchange().Attacked(12, "first", PlayerIDType(2), KelvBattleAttack::RandomTerritories, TimeZk::UtcNow(),
                              ServerTimeVM::Now());
    const std::optional<std::string> told = NoticeWithin(scene, 5000);
    ASSERT_TRUE(told) << "nothing told of the attack";
    EXPECT_THAT(*told,
                testing::MatchesRegex("Brannoc (took [0-9]+ of your territor(y|ies)|attacked: nothing to take)"));
    EXPECT_EQ(scene.BattleOpt->Players.at(PlayerIDType(1)).TimesWasAttacked, 1);
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(*this, "idle-battle-attacked-notice");
}

// A rival who drops out of the battle is marked so in his row, which showed nothing, at either size.
TEST_P(ABattleAtEachSize, MarksARivalWhoDropsOutInHisRow) {
    OpenBattle(1);
    KelvBattlePanel& panel = *KelvBattlePanel::Current();
    if (!panel.Expanded()) {
        Click(panel.ExpandBtn);
        Settle();
    }
    panel.Exchange().Updated(12, PlayerIDType(3), std::nullopt, std::nullopt, HashSet<PlayerIDType>{PlayerIDType(3)},
                             std::nullopt);
    panel.Refresh();
    Settle();
    Advance(1000);
    const KelvBattlePanelPlayer& corvina = *panel.GetPanel(PlayerIDType(3));
    // The player scrolls the column to his row.
    panel.PlayersScroller->ScrollIntoView(corvina.Owner());
    Settle();
    ASSERT_TRUE(corvina.FinalRankBadge->IsActiveInHierarchy()) << "the row shows nothing";
    EXPECT_EQ(corvina.FinalRankLabel->PlainText(), "-dc-");
    EXPECT_FALSE(VisibleScreenRect(corvina.FinalRankLabel->Owner()).IsEmpty()) << "the mark is in sight";
    EXPECT_FALSE(panel.GetPanel(PlayerIDType(2))->FinalRankBadge->IsActiveInHierarchy()) << "only his";
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(*this, "idle-battle-rival-dropped");
}

// The column opened beside the map starts below the battle's corner, however tall the corner's lines make it: on a
// phone the corner's hint hid the column's first line, which was placed for a corner of one line.
TEST_P(ABattleAtEachSize, OpensItsColumnClearOfTheCorner) {
    KelvSessionScene& scene = OpenBattle(1);
    KelvBattlePanel& panel = *KelvBattlePanel::Current();
    if (!panel.Expanded()) {
        Click(panel.ExpandBtn);
    }
    Settle();
    Advance(1000);
    const KelvBattleTopLeft& corner = *scene.BattleTopLeft->GetInChildren<KelvBattleTopLeft>();
    ASSERT_TRUE(corner.AttackHintLabel->Owner().IsActiveInHierarchy()) << "the corner holds its hint";
    const Rect cornerAt = corner.NextActionBorder->RectTransform().ScreenRect();
    for (const Object* control :
         {&panel.TargetTypeLabel->Owner(), &panel.CollapseBtn->Owner(), &panel.TargetMostTerritories->Owner()}) {
        EXPECT_FALSE(control->RectTransform().ScreenRect().Overlaps(cornerAt)) << control->Path();
    }
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, ABattleAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         test::ScreenSizeName());

}  // namespace
}  // namespace quorvel
