/*
 * Drives the Update All dialog through the running app and checks what it reports. The fixture
 * opens the first level, closes it again and adds the Updater to the player's earned rewards, so
 * both tests start with a session held in memory. One test backdates that session's last tick and
 * clicks through the dialog; the other passes the session straight to `ResultLines` and compares
 * the lines before and after the level is won.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/dialogs/update_all/kelv_update_all_dialog.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;
using testing::Contains;
using testing::HasSubstr;

/// A player who earned the Updater, back on the Idle main menu with the first level in progress.
struct UpdateAll : testing::Test, test::TestApp {
    // The reward is inserted only once the Idle menu is up, so the menu has to be refreshed before
    // its Updater button can reflect it.
    UpdateAll() {
        Click(Shown<MainMenuScene>().KelvBtn);
        Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
        Settle();
        Click(Shown<KelvSessionScene>().CloseBtn);
        Settle();
        KelvPlayerVM::Current().RewardsEarned.insert("UpdateAllBtn");
        Shown<KelvMainMenu>().Refresh();
        Settle();
    }

    static std::vector<std::string> Texts(const Object& in) {
        std::vector<std::string> texts;
        for (const Label* label : in.GetAllInChildren<Label>()) {
            texts.push_back(label->Text());
        }
        return texts;
    }
};

TEST_F(UpdateAll, CatchesUpEachLevelByAtMostTheIdleLimitAndSaysWhatHappened) {
    const auto held = KelvLocalStoragePersistence::AllInMemory();
    ASSERT_EQ(held.size(), 1u);
    const std::shared_ptr<KelvSession> session = held.front();
    // Ten days are 864000 seconds, far past the idle limit, so an update without the cap would
    // miss the expected age by a wide margin.
    session->LastTick = ServerTimeVM::UtcNowST().Subtract(TimeSpan::FromDays(10));
    // Copied as a number before the update runs, because the growth is measured as a difference
    // from it.
    const double age = session->Age;

    KelvMainMenuLevels2& levels = Shown<KelvMainMenuLevels2>();
    ASSERT_TRUE(levels.UpdaterBtn->Owner().IsActiveInHierarchy());
    Click(levels.UpdaterBtn);
    KelvUpdateAllDialog& dialog = Shown<KelvUpdateAllDialog>();
    EXPECT_TRUE(dialog.WorkingImage->IsActiveSelf());
    Ui.WaitUntil([&] { return dialog.Finished(); });
    Settle();

    EXPECT_FALSE(dialog.WorkingImage->IsActiveSelf());
    const double limit = KelvPlayerVM::Current().MaxIdleTime().TotalSeconds();
    // Taken from the store again, so the check reads the session that the store holds after the
    // update.
    const auto caughtUp = KelvLocalStoragePersistence::AllInMemory().front();
    // The texts below put the limit at two hours, so the age should grow by about 7200 seconds;
    // one second of slack is allowed.
    EXPECT_NEAR(caughtUp->Age - age, limit, 1) << "ten days away count only up to the limit";
    const std::vector<std::string> texts = Texts(*dialog.ResultsContainer);
    EXPECT_THAT(texts, Contains(HasSubstr(KelvLevelInfo::GetLevelByID(*session->LevelID).Name)));
    EXPECT_THAT(texts, Contains("Advanced 2 hours"));
    EXPECT_THAT(texts, Contains(HasSubstr("Armies: ")));
    EXPECT_THAT(texts, Contains(HasSubstr("Money: ")));

    Click(dialog.CloseBtn);
    Settle();
    EXPECT_EQ(Showing<KelvUpdateAllDialog>(), nullptr);
}

TEST_F(UpdateAll, ALevelWonWhileAwayIsToldToBeOpenedForItsReward) {
    const std::shared_ptr<KelvSession> session = KelvLocalStoragePersistence::AllInMemory().front();
    // The same call before the win, which ties the victory line below to the change of ownership
    // alone.
    EXPECT_THAT(KelvUpdateAllDialog::ResultLines(*session, TimeSpan::FromMinutes(5)),
                testing::Not(Contains(HasSubstr("Victory!"))));
    // Owning every territory of the map is what makes the level count as won here.
    HashSet<TerritoryIDType> all;
    for (const auto& [id, territory] : session->Map().Territories) {
        all.insert(id);
    }
    session->SP().SetTerritoriesOwned(all);
    EXPECT_THAT(KelvUpdateAllDialog::ResultLines(*session, TimeSpan::FromMinutes(5)),
                Contains("<color=#FFEB04>Victory!  Open the level to claim the reward</color>"));
    EXPECT_FALSE(session->FinishedDateOpt) << "the reward waits for the level to be opened";
}

}  // namespace
}  // namespace quorvel
