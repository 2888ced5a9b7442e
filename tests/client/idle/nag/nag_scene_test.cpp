/*
 * Drives the invitation to the Idle mode from the player's side, through its buttons and a
 * continuation that counts how often the next level was asked for. The fixture opens the scene and
 * counts the continuation's calls, while the number of refusals lives in the player's storage
 * bucket and so carries over from one opening to the next. Each test then checks that the press
 * led either to the next level or to the Idle session, not to both.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/nag/kelv_nag_scene.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/platform/openers/idle.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/controls/button.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

/// A player of the main game asking for the next level, who has never opened the Idle mode.
struct IdleNag : testing::Test, test::TestApp {
    int NextLevels = 0;

    // Opens a fresh invitation each time; a press that runs the continuation is visible only as a
    // higher NextLevels.
    KelvNagScene& OpenNag() {
        Open::KelvNag(Stack(), [this] { ++NextLevels; });
        Settle();
        return Shown<KelvNagScene>();
    }

    // A missing key reads as zero, the same as a player who has never refused.
    int StoredTimes() const {
        return LocalStorageVM::PlayerSpecificBucket()->Get<std::int32_t>(KelvNagScene::TimesKey).value_or(0);
    }
};

TEST_F(IdleNag, MaybeLaterGoesOnThreeTimesThenAsksOnceMore) {
    for (int press = 1; press <= 3; ++press) {
        Click(OpenNag().MaybeLaterBtn);
        Settle();
        EXPECT_EQ(Showing<KelvNagScene>(), nullptr) << press;
        EXPECT_EQ(NextLevels, press);
    }
    Click(OpenNag().MaybeLaterBtn);
    Settle();
    EXPECT_EQ(NextLevels, 3) << "the fourth press asks first";
    // Confirming counts as a refusal too, hence four stored below rather than three.
    Click("Yes");
    Settle();
    EXPECT_EQ(NextLevels, 4);
    EXPECT_EQ(Showing<KelvNagScene>(), nullptr);
    EXPECT_EQ(StoredTimes(), 4);
    EXPECT_FALSE(KelvPlayerVM::Exists());
}

TEST_F(IdleNag, AnsweringNoOrPressingPlayStartsTheIdleMode) {
    // Seven is already past the three free refusals, so the very first press brings up the
    // question.
    LocalStorageVM::PlayerSpecificBucket()->SetValue(KelvNagScene::TimesKey, std::int32_t(7));
    Click(OpenNag().MaybeLaterBtn);
    Settle();
    Click("No");
    Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
    Settle();
    EXPECT_EQ(NextLevels, 0) << "the next level waits";
    EXPECT_TRUE(KelvPlayerVM::Exists());
    EXPECT_FALSE(Stack().EntriesOf<KelvNagSceneInfo>().empty()) << "the invitation stays beneath";
}

TEST_F(IdleNag, PlayOpensTheIdleMode) {
    Click(OpenNag().PlayBtn);
    Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
    Settle();
    EXPECT_EQ(NextLevels, 0);
    EXPECT_FALSE(Stack().EntriesOf<KelvMainMenuSceneInfo>().empty());
}

}  // namespace
}  // namespace quorvel
