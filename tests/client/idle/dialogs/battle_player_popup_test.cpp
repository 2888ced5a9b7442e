#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/battles/kelv_battle_panel.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/core/idle_clock.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "tests/client/idle/dialogs/later_level.hpp"
#include "tests/support/client/sounds_heard.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// A battle of three under way, seen by Ada, at the desktop's size and the phone's.
struct ABattlePlayersPopup : testing::TestWithParam<ScreenInfo>, test::IdleLevelOpener {
    ABattlePlayersPopup() {
        Ui.Resize(GetParam());
        Settle();
    }

    KelvSessionScene& OpenBattle() {
        test::IdleLevelOpener::OpenBattle(1);
        KelvBattlePanel& panel = *KelvBattlePanel::Current();
        if (!panel.Expanded()) {
            Click(panel.ExpandBtn);
            Settle();
        }
        return Shown<KelvSessionScene>();
    }

    KelvBattlePlayer& BattlePlayerOf(KelvSessionScene& scene, int id) {
        return scene.BattleOpt->Players.find(PlayerIDType(id)).value();
    }

    std::vector<std::string> Texts(const Object& container) {
        std::vector<std::string> texts;
        for (const Label* label : container.GetAllInChildren<Label>()) {
            texts.push_back(label->PlainText());
        }
        return texts;
    }
};

// The popup follows the battle while it is open, and stands beside the row it belongs to; another row's replaces it.
TEST_P(ABattlePlayersPopup, KeepsUpWithTheBattleBesideItsRowAndGivesWayToAnother) {
    KelvSessionScene& scene = OpenBattle();
    KelvBattlePanel& panel = *KelvBattlePanel::Current();
    KelvBattlePanelPlayer& brannoc = *panel.GetPanel(PlayerIDType(2));
    {
        const test::SoundsHeard heard;
        Click(brannoc.OpenBtn);
        EXPECT_EQ(heard.Count("Audio_ButtonTick"), 1) << "a row opens its popup with one tick";
    }
    Settle();
    KelvBattlePanelPlayerPopup& popup = Shown<KelvBattlePanelPlayerPopup>();
    EXPECT_EQ(popup.TimesWasAttacked->Text(), "Times attacked by other players: 0");
    EXPECT_FALSE(popup.LastAttacked->Owner().IsActiveInHierarchy());
    // The popup names the player with tag and level; the row with neither.
    EXPECT_THAT(Texts(*popup.PlayerNameContainer), testing::Contains(testing::HasSubstr("#41")));
    EXPECT_THAT(Texts(*brannoc.PlayerNameContainer), testing::ElementsAre("Brannoc"));

    const Rect row = brannoc.RectTransform().ScreenRect();
    const Rect shown = popup.RectTransform().ScreenRect();
    const Rect screen{0, 0, static_cast<float>(GetParam().Size.x), static_cast<float>(GetParam().Size.y)};
    EXPECT_GE(shown.X, screen.X - 1);
    EXPECT_LE(shown.X + shown.Width, screen.Width + 1);
    if (GetParam().Size.x > GetParam().Size.y) {
        // Room to spare: left of the row, at its height.
        EXPECT_LT(shown.X + shown.Width, row.X);
        EXPECT_NEAR(shown.Center().y, row.Center().y, 1);
    }

    KelvBattlePlayer& bp = BattlePlayerOf(scene, 2);
    bp.TimesWasAttacked = 3;
    bp.LastAttacked = PlayerIDType(3);
    bp.FinalRank = 2;
    panel.Refresh();
    EXPECT_EQ(popup.TimesWasAttacked->Text(), "Times attacked by other players: 3");
    EXPECT_EQ(popup.LastAttacked->PlainText(), "Last attacked: Corvina");
    EXPECT_EQ(popup.FinalRankLabel->Text(), "Final rank: 2nd");
    EXPECT_EQ(brannoc.FinalRankLabel->Text(), "2nd");

    if (GetParam().Size.x < GetParam().Size.y) {
        // On a phone the popup covers the column: it is closed before another row is tapped.
        Click(popup.CloseBtn);
        Settle();
    }
    Click(panel.GetPanel(PlayerIDType(3))->OpenBtn);
    Settle();
    ASSERT_NE(KelvBattlePanelPlayerPopup::Open(), nullptr);
    EXPECT_EQ(KelvBattlePanelPlayerPopup::Open()->BP().PlayerID, PlayerIDType(3));
    EXPECT_EQ(scene.GenericContainer().GetAllInChildren<KelvBattlePanelPlayerPopup>().size(), 1u);
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
}

// The battle plays on a copy of the lasting player, whose artifacts keep the battle's time: the clock moved on by what
// the battle has simulated. The lasting player keeps the plain clock.
TEST_P(ABattlePlayersPopup, PlaysOnACopyOfThePlayerThatKeepsTheBattlesTime) {
    KelvSessionScene& scene = OpenBattle();
    const KelvPlayer& copy = scene.SessionPlayer->Player();
    ASSERT_NE(&copy, &KelvPlayerVM::Current());

    scene.Session->Age = 600;
    const auto aheadBy = [](DateTime clock) { return (clock - IdleClock::UtcNow()).TotalSeconds(); };
    EXPECT_NEAR(aheadBy(copy.GetNowUtc()), 600, 1);
    EXPECT_NEAR(aheadBy(copy.GetNowUtcST().Date()), 600, 1);
    EXPECT_TRUE(copy.GetNowUtcST().IsServerTime());
    EXPECT_NEAR(aheadBy(KelvPlayerVM::Current().GetNowUtc()), 0, 1);
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, ABattlePlayersPopup, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         test::ScreenSizeName());

}  // namespace
}  // namespace quorvel
