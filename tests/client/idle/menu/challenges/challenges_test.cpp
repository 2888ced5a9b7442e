/*
 * Plays through the challenges page of the Idle main menu. `OpenChallenges` takes the real path
 * there, by way of an opened and abandoned level, and the tests then change the player directly to
 * unlock rows. One test follows which rows are listed and playable as advancements and defeats
 * come in; the other starts a challenge twice and inspects the session behind it.
 */
#include <cmath>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/menu/challenges/kelv_main_menu_challenges.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/client/sounds_heard.hpp"

namespace quorvel {
namespace {

using namespace engine;
using testing::ElementsAre;

/// An Idle player back on the Idle main menu after the first level opened, looking at the challenges.
struct IdleChallenges : testing::Test, test::TestApp {
    KelvMainMenuChallenges& OpenChallenges() {
        Click(Shown<MainMenuScene>().KelvBtn);
        Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
        Settle();
        Press(KeyCode::Escape);
        // Waits for both the session to be gone and the menu to be back, as the next click needs
        // the menu's own button.
        Ui.WaitUntil([&] { return Showing<KelvSessionScene>() == nullptr && Showing<KelvMainMenu>() != nullptr; });
        Settle();
        Click(Shown<KelvMainMenu>().ChallengesBtn);
        Settle();
        return Shown<KelvMainMenuChallenges>();
    }

    /// The IDs of the rows shown, each with whether it can be played.
    static std::vector<std::string> Listed(const KelvMainMenuChallenges& page) {
        std::vector<std::string> out;
        for (const auto& row : page.RowsShown()) {
            // The page holds a row for every challenge and hides those not on offer, so inactive
            // rows are passed over.
            if (row->Owner().IsActiveSelf()) {
                out.push_back(row->Level().ID.ToString() + (row->PlayBtn->IsInteractable() ? " Play" : " locked"));
            }
        }
        return out;
    }
};

TEST_F(IdleChallenges, OpenOneAfterAnotherOnceAutomaticConquestIsOwned) {
    KelvMainMenuChallenges& page = OpenChallenges();
    ASSERT_EQ(page.RowsShown().size(), KelvChallengeLevel::All().size());
    EXPECT_THAT(Listed(page), ElementsAre("1 locked", "2 locked", "3 locked"));
    EXPECT_EQ(page.RowsShown()[0]->PlayBtn->Text(), "(locked)");

    KelvPlayer& player = KelvPlayerVM::Current();
    // An entry with default values is enough: having the advancement unlocks the rows, whatever
    // its value.
    player.AP[KelvAPType::AutoConquerAdvanced] = KelvAP{};
    player.ChallengeLevelsDefeated.insert(KelvChallengeLevelIDType(5));
    {
        const test::SoundsHeard heard;
        // The player was changed behind the page's back; leaving for another tab and returning
        // makes it list its rows anew.
        Click(Shown<KelvMainMenu>().LevelsBtn);
        EXPECT_EQ(heard.Count("Audio_ButtonTick"), 1) << "a menu tab ticks once";
    }
    Click(Shown<KelvMainMenu>().ChallengesBtn);
    Settle();
    // With challenge 5 defeated, 6, 7 and 8 join the first three, while 4 and 5 themselves are not
    // listed.
    EXPECT_THAT(Listed(page), ElementsAre("1 Play", "2 Play", "3 Play", "6 Play", "7 Play", "8 Play"));
    // The index counts hidden rows too, so this is not the "7 Play" that stands fifth in the list
    // above.
    EXPECT_TRUE(page.RowsShown()[4]->CheckImage->IsActiveSelf()) << "a defeated challenge carries its check";
    EXPECT_FALSE(page.RowsShown()[0]->CheckImage->IsActiveSelf());
}

TEST_F(IdleChallenges, PlayStartsTheChallengeAgainstTheComputerWithoutASlot) {
    KelvMainMenuChallenges& page = OpenChallenges();
    KelvPlayerVM::Current().AP[KelvAPType::AutoConquer] = KelvAP{};
    // The page is already open, so it must be refreshed before its Play button can be clicked.
    page.Refresh();
    for (int start = 0; start < 2; ++start) {
        {
            const test::SoundsHeard heard;
            Click(page.RowsShown()[0]->PlayBtn);
            EXPECT_EQ(heard.Count("Audio_ButtonTick"), 1) << "Play ticks once";
        }
        Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
        Settle();
        KelvSessionScene& scene = Shown<KelvSessionScene>();
        ASSERT_TRUE(scene.Session->ChallengeLevelID);
        EXPECT_EQ(scene.Session->ChallengeLevelID->GetValue(), 1);
        EXPECT_FALSE(scene.PersistInIndex) << "a challenge has no slot on the device";
        EXPECT_GT(scene.Session->Players.size(), 1u) << "it is played against the computer";
        EXPECT_EQ(scene.Session->LevelID, KelvChallengeLevel::All()[0].LevelID);
        // The challenges' generator steps through the 25 multiples of 0.04 below 1 before it repeats, wherever the
        // session has got to in it.
        std::set<long> steps;
        for (int draw = 0; draw < 25; ++draw) {
            const double value = scene.Session->Random().NextDouble();
            // A draw of 0.28 gives 7, a whole number, up to rounding; `lround` then turns it into
            // a clean key for the set.
            EXPECT_DOUBLE_EQ(value * 25, std::round(value * 25)) << value;
            steps.insert(std::lround(value * 25));
        }
        // There are 25 draws and 25 possible steps, so a full set means that none came twice.
        EXPECT_EQ(steps.size(), 25u);
        Press(KeyCode::Escape);
        // The old session must be gone before the next round, or that round's wait would be met by
        // it at once.
        Ui.WaitUntil([&] { return Showing<KelvSessionScene>() == nullptr; });
        Settle();
    }
}

}  // namespace
}  // namespace quorvel
