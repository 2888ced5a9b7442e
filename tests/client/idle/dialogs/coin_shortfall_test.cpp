#include <gtest/gtest.h>

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/kelv_victory_dialog.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "tests/client/idle/dialogs/later_level.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct AVictoryWithoutCoins : testing::Test, test::IdleLevelOpener {};

// "Get 30% more AP" with no coins to spend used to run an empty action and end in the crash dialog.
TEST_F(AVictoryWithoutCoins, TellsThePlayerThatTheCoinsFallShortAndAddsNoAP) {
    KelvSessionScene& scene = OpenLaterLevel(2);
    scene.WinLevel();
    Settle();
    KelvVictoryDialog& victory = Shown<KelvVictoryDialog>();
    ASSERT_TRUE(victory.PurchaseAPBtn->Owner().IsActiveInHierarchy());
    const double ap = KelvPlayerVM::Current().AvailableAP;

    Click(victory.PurchaseAPBtn);
    ASSERT_TRUE(AlertText());
    EXPECT_TRUE(AlertText()->starts_with("Sorry, you don't have enough coins.")) << *AlertText();
    Click("Okay");
    EXPECT_EQ(KelvPlayerVM::Current().AvailableAP, ap);
    EXPECT_TRUE(victory.PurchaseAPBtn->Owner().IsActiveInHierarchy()) << "still on offer";
    EXPECT_FALSE(victory.PurchaseAPCompletedLabel->Owner().IsActiveInHierarchy());
}

}  // namespace
}  // namespace quorvel
