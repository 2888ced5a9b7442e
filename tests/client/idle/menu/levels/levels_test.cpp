#include <gtest/gtest.h>

#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/startup/kelv_main.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/ui/dialogs/alert.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/text/text_layout.hpp"
#include "engine/ui/theme.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "tests/support/app/idle_opening.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using Mark = KelvMainMenuLevels2::Mark;

/// A newcomer back on the Idle menu from the first level, which is all that is open to them.
struct TheLevelPath : testing::Test, test::TestApp {
    TheLevelPath() {
        Click(test::OpenIdleLevelOne(*this).CloseBtn);
        Settle();
    }

    /// What a click on the level says, when it says something.
    std::optional<std::string> ClickSays(int level) {
        Click(Shown<KelvMainMenuLevels2>().LevelButtons().at(level));
        Settle();
        const Alert* alert = Showing<Alert>();
        if (!alert) {
            return std::nullopt;
        }
        const std::string text = alert->Text->PlainText();
        Click(alert->Buttons.at(0));
        Settle();
        return text;
    }
};

// A level that a win opens and one that only a super ascend opens both explain a click, each in its own words, and
// are marked apart.
TEST_F(TheLevelPath, SaysWhyALockedLevelDoesNotOpenAndMarksEachKindOfLockApart) {
    const KelvMainMenuLevels2& path = Shown<KelvMainMenuLevels2>();
    const std::string second = KelvLevelInfo::GetLevelByID(KelvLevelIDType(2)).Name;
    struct Case {
        int Level;
        Mark Shown;
        std::string Says;
    };
    for (const Case& c : {Case{3, Mark::Locked, "Win " + second + " to unlock this level"},
                          Case{10005, Mark::Locked,
                               "Win " + KelvLevelInfo::GetLevelByID(KelvLevelIDType(5)).Name + " to unlock this level"},
                          Case{33, Mark::AfterSuperAscend, "This level is only accessible after you super ascend"}}) {
        ASSERT_TRUE(path.LevelButtons().contains(c.Level)) << c.Level;
        EXPECT_EQ(path.MarkOf(c.Level), c.Shown) << c.Level;
        EXPECT_EQ(ClickSays(c.Level), c.Says) << c.Level;
    }
    EXPECT_EQ(path.MarkOf(1), Mark::None);
    EXPECT_EQ(ClickSays(1), std::nullopt) << "an open level shows its dialog instead";
    EXPECT_NE(Showing<KelvLevelOnPathDialog>(), nullptr);
}

// The long names of the hardened levels wrap inside their tiles rather than lose their ends, at either size.
TEST_F(TheLevelPath, ShowsEveryLevelsWholeName) {
    for (const engine::ScreenInfo& size : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(size);
        Settle();
        const KelvMainMenuLevels2& path = Shown<KelvMainMenuLevels2>();
        int names = 0;
        for (const engine::Object* container : {path.LevelsContainer.Get(), path.HardenedContainer.Get()}) {
            for (const engine::Label* label : container->GetAllInChildren<engine::Label>()) {
                if (label->Text().empty()) {
                    continue;
                }
                ++names;
                EXPECT_EQ(label->Shown().PlainText(), label->PlainText()) << size.Size.x;
            }
        }
        EXPECT_GT(names, 40);
    }
}

// Idle data that needs a newer app leaves the menu without a path to play: it says to update instead, at either size.
TEST_F(TheLevelPath, AskedForANewerAppShowsOnlyTheNoticeToUpdate) {
    KelvMain::SetOldApp(StackRef());
    Shown<KelvMainMenu>().Refresh();
    Settle();
    const KelvMainMenuLevels2& path = Shown<KelvMainMenuLevels2>();
    test::LookAtEachSize(*this, test::kBothSizes, "old app", "idle-menu-old-app", {.Rest = [this] { Settle(); }});
    EXPECT_TRUE(path.OldAppNotice->IsActiveInHierarchy());
    EXPECT_FALSE(path.PathContainer->IsActiveInHierarchy());
    EXPECT_TRUE(Ui.Has("Levels")) << "the menu's tabs stay";
    KelvMain::ResetApp();
}

// What stands above the path (a level to resume, the ascend buttons) takes room only while it shows: with nothing to
// resume the path begins at the top of the page, at either size.
TEST_F(TheLevelPath, BeginsRightBelowWhatShowsAboveIt) {
    const auto gapAbovePath = [this](const engine::Object& above) {
        const KelvMainMenuLevels2& page = Shown<KelvMainMenuLevels2>();
        // Screen rectangles rise with y.
        return above.RectTransform().ScreenRect().Y - page.PathContainer->RectTransform().ScreenRect().YMax();
    };
    const auto& levels = Shown<KelvMainMenuLevels2>();
    ASSERT_EQ(KelvLocalStoragePersistence::PresentIndexes().size(), 1u) << "the first level is left in progress";
    for (const bool inProgress : {true, false}) {
        if (!inProgress) {
            KelvLocalStoragePersistence::Delete(KelvLocalStoragePersistence::PresentIndexes().front().Index);
            Shown<KelvMainMenu>().Refresh();
        }
        for (const engine::ScreenInfo& size : {test::kDesktopScreen, test::kPhoneScreen}) {
            Ui.Resize(size);
            Settle();
            if (inProgress) {
                ASSERT_TRUE(Ui.Has("Resume Tutorial"));
                const engine::Object& resume = *levels.ResumeBtnsContainer->Children().front();
                EXPECT_NEAR(gapAbovePath(resume), engine::Theme::kGroupGap, 1) << size.Size.x;
            } else {
                EXPECT_FALSE(Ui.Has("Resume Tutorial"));
                const engine::Object& page = levels.Owner();
                EXPECT_NEAR(page.RectTransform().ScreenRect().YMax() -
                                levels.PathContainer->RectTransform().ScreenRect().YMax(),
                            engine::Theme::kPageMargin, 1)
                    << size.Size.x;
            }
        }
        test::SaveAtBothSizes(*this, inProgress ? "idle-menu-resume" : "idle-menu-nothing-to-resume");
    }
}

}  // namespace
}  // namespace quorvel
