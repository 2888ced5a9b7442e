/*
 * Checks how the coin wheel behaves inside the Idle mode: when its button is offered, that it does
 * not open unasked, and that a power won is kept exactly once. The fixture signs in a player who
 * may spin, and OpenLevel reaches a later level by way of the first one. The tests then flip the
 * signed-in player's spin flag or answer the fake server's messages, and read the result from the
 * scene, the wheel dialog and the current idle player.
 */
#include "client/screens/account/coins/coin_wheel.hpp"

#include <gtest/gtest.h>

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/idle_opening.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr PlayerIDType kAda{5};

/// A signed-in player whom the server lets spin the wheel, in the Idle mode reached by the main menu's Idle button.
struct AnIdleSpinner : testing::Test, test::TestApp {
    test::FakeServer Server;

    AnIdleSpinner() {
        ConfigurationVM::SetAutomatedTest(true);
        // Set after automated-test mode is turned on and before any level opens, so the wheel is
        // available to these tests.
        CoinWheelDialog::EnabledInAutomatedTests() = true;
        Player ada = Player::Create(kAda, std::nullopt, "Ada");
        ada.CanSpinWheel = true;
        SignIn::DoSignIn(ada, EncodedAuth("ada@example.com", "token-1"));
    }

    /// The server holds no Idle player yet, so the first level starts.
    KelvSessionScene& OpenLevelOne() { return test::OpenIdleLevelOne(*this, Server); }

    // Builds a small level with the given ID on the first level's map, starting from a territory
    // already owned there, and pushes its scene directly instead of playing through the levels
    // between.
    KelvSessionScene& OpenLevel(int levelID) {
        const KelvSessionScene& first = Showing<KelvSessionScene>() ? Shown<KelvSessionScene>() : OpenLevelOne();
        const int home = first.SessionPlayer->TerritoriesOwned().begin()->GetValue();
        test::IdleLevelBuilder builder(first.Session->Map());
        builder.ID(levelID).Start(home);
        builder.ArmyCamp(home, "camp");
        Built = builder.Build();
        std::shared_ptr<KelvSession> session = Built.Start(KelvPlayerVM::Current());
        StackOf({}).Push(std::make_shared<KelvSessionSceneInfo>(StackRef(), session, std::nullopt));
        // Both levels use the same scene type, so finding a scene is not enough; comparing
        // sessions tells the new one from level one beneath it.
        Ui.WaitUntil([&] {
            const KelvSessionScene* shown = Showing<KelvSessionScene>();
            return shown && shown->Session == session;
        });
        Settle();
        Advance(1500);
        return Shown<KelvSessionScene>();
    }

    static bool Offered(const KelvSessionScene& scene) { return scene.CoinWheelBtn->Owner().IsActiveInHierarchy(); }

    // A member, so that the built level outlives OpenLevel while its session goes on running in
    // the scene.
    test::BuiltIdleLevel Built;
};

TEST_F(AnIdleSpinner, IsOfferedTheWheelAfterTheFirstLevelWhileTheServerAllowsASpin) {
    EXPECT_FALSE(Offered(OpenLevelOne())) << "not in the first level";

    KelvSessionScene& scene = OpenLevel(2);
    EXPECT_TRUE(Offered(scene));
    SignIn::CurrentPlayer().CanSpinWheel = false;
    // The button follows the flag as the scene runs, not at the moment of the change, so time has
    // to pass before each look.
    Advance(1500);
    EXPECT_FALSE(Offered(scene));
    SignIn::CurrentPlayer().CanSpinWheel = true;
    Advance(1500);
    EXPECT_TRUE(Offered(scene));
}

TEST_F(AnIdleSpinner, IsNotInterruptedByTheWheelOfItsOwnAccordButMayAskForIt) {
    KelvSessionScene& scene = OpenLevel(2);
    Advance(61'000);
    EXPECT_EQ(Showing<CoinWheelDialog>(), nullptr);
    // Even an explicit launch check declines in an Idle level; only the click below opens the
    // wheel.
    EXPECT_FALSE(CoinWheelDialog::CheckLaunch(Stack(), std::nullopt, false, true));
    Click(scene.CoinWheelBtn);
    EXPECT_NE(Showing<CoinWheelDialog>(), nullptr);
}

TEST_F(AnIdleSpinner, KeepsThePowerThatASpinWinsOnceAndSeesItInThePowersTab) {
    KelvSessionScene& scene = OpenLevel(3);
    KelvPlayer& player = KelvPlayerVM::Current();
    // Counts are compared with this starting figure, so the test does not depend on what a new
    // player is given.
    const int held = player.Powers[KelvPowerType::SuperchargeMine5m];
    ASSERT_TRUE(Offered(scene));

    Click(scene.CoinWheelBtn);
    CoinWheelDialog& wheel = Shown<CoinWheelDialog>();
    Click(wheel.SpinBtn);
    auto spin = Server.Take(Message::SpinWheelAsync);
    EXPECT_TRUE(std::get<1>(spin.Arguments)) << "the server is told that an Idle level is open";
    spin.Answer(SpinWheelReturn{.CoinsWon = 4, .Power = KelvPowerType::SuperchargeMine5m});
    // Checked before any Settle or turn of the wheel: the power is credited on the server's
    // answer, so it does not hinge on the animation finishing.
    EXPECT_EQ(player.Powers[KelvPowerType::SuperchargeMine5m], held + 1) << "kept before the wheel has turned";
    Player richer = SignIn::CurrentPlayer();
    richer.CachedAvailableCoins = 104;
    // A spin is followed by a fresh read of the account, which has to be answered too.
    Server.Take(Message::SignInAsync)
        .Answer(SignInReturn{.PlayerInstance = richer, .ServerTime = TimeZk::UtcNow(), .Token = "t"});
    Settle();
    ASSERT_EQ(wheel.Spinner->State(), CoinWheelSpinnerState::WaitingForSpin);
    // The test starts the turn itself, then advances far enough for the wheel to stop and announce
    // the prize.
    wheel.Spinner->StartSpin(10);
    Advance(6000);
    EXPECT_TRUE(Ui.HasTextContaining("You also got a Supercharge Mines Power!"));
    Click("Okay");
    EXPECT_EQ(Showing<CoinWheelDialog>(), nullptr);
    // Neither the end of the turn nor closing the dialog may credit the power a second time.
    EXPECT_EQ(player.Powers[KelvPowerType::SuperchargeMine5m], held + 1) << "once";
    // The account read must not have swapped the idle player for another object, or the counts
    // above would be those of a stale one.
    EXPECT_EQ(&KelvPlayerVM::Current(), &player);

    Click(scene.Tabs->IAPBtn);
    const auto& row = *Shown<KelvTabBodyIAP>().Rows().at(KelvPowerType::SuperchargeMine5m);
    EXPECT_EQ(row.QuantityLabel->Text(), std::to_string(held + 1) + " / " + std::to_string(player.MaxPowersCanHold));
}

}  // namespace
}  // namespace quorvel
