#include <algorithm>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/kelv_victory_dialog.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/client/idle/dialogs/later_level.hpp"
#include "tests/support/driver/driver.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// At the desktop's size and the phone's.
struct AVictory : testing::TestWithParam<ScreenInfo>, test::IdleLevelOpener {
    AVictory() {
        Ui.Resize(GetParam());
        Settle();
    }

    test::FakeServer Server;

    void SignInWith(int coins) {
        Player ada = Player::Create(PlayerIDType{5}, std::nullopt, "Ada");
        ada.CachedAvailableCoins = coins;
        SignIn::DoSignIn(ada, EncodedAuth("ada@example.com", "token-1"));
    }

    /// Signed in, the Idle mode first fetches the player's data, which this server answers.
    test::FakeServer* IdleDataServer() { return SignIn::IsSignedIn() ? &Server : nullptr; }

    KelvVictoryDialog& Won() {
        KelvSessionScene& scene = OpenLaterLevel(2, IdleDataServer());
        scene.WinLevel();
        Settle();
        KelvVictoryDialog& victory = Shown<KelvVictoryDialog>();
        EXPECT_TRUE(victory.PurchaseAPBtn->Owner().IsActiveInHierarchy());
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
        return victory;
    }

    bool Sent(MessageType type) const {
        const std::vector<MessageType> pending = Server.Pending();
        return std::find(pending.begin(), pending.end(), type) != pending.end();
    }

    void ExpectNothingSpent(KelvVictoryDialog& victory, const std::string& told) {
        const double ap = KelvPlayerVM::Current().AvailableAP;
        Click(victory.PurchaseAPBtn);
        ASSERT_TRUE(AlertText());
        EXPECT_TRUE(AlertText()->starts_with(told)) << *AlertText();
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << "the answer reads whole";
        Click("Okay");
        EXPECT_EQ(KelvPlayerVM::Current().AvailableAP, ap);
        EXPECT_TRUE(victory.PurchaseAPBtn->Owner().IsActiveInHierarchy()) << "still on offer";
        EXPECT_FALSE(victory.PurchaseAPCompletedLabel->Owner().IsActiveInHierarchy());
        EXPECT_FALSE(Sent(Message::PurchaseWithCoinsAsync.Type));
    }
};

// "Get 30% more AP" with no coins to spend used to run an empty action and end in the crash dialog; then it said
// nothing of an account signed out.
TEST_P(AVictory, SignedOutSaysThatCoinsAreKeptWithTheAccount) {
    ExpectNothingSpent(Won(), "Coins are kept with your account.  Sign in from the account menu");
}

TEST_P(AVictory, ShortOfCoinsSaysSoAndAddsNoAP) {
    SignInWith(49);
    ExpectNothingSpent(Won(), "Sorry, you don't have enough coins.");
}

TEST_P(AVictory, NamesTheBonusPriceAndAsksBeforeSpendingIt) {
    SignInWith(120);
    KelvVictoryDialog& victory = Won();
    EXPECT_EQ(victory.PurchaseAPBtn->Text(), "+30% AP for 50 coins");
    const double ap = KelvPlayerVM::Current().AvailableAP;

    Click(victory.PurchaseAPBtn);
    ASSERT_TRUE(AlertText());
    EXPECT_TRUE(AlertText()->starts_with("Spend 50 of your 120 coins for ")) << *AlertText();
    Click("Cancel");
    EXPECT_FALSE(Sent(Message::PurchaseWithCoinsAsync.Type));
    EXPECT_EQ(KelvPlayerVM::Current().AvailableAP, ap);

    Click(victory.PurchaseAPBtn);
    Click("Spend 50 coins");
    Server.Take(Message::PurchaseWithCoinsAsync).Answer(70);
    Settle();
    EXPECT_EQ(SignIn::CoinsHave(), 70);
    EXPECT_GT(KelvPlayerVM::Current().AvailableAP, ap);
    EXPECT_FALSE(victory.PurchaseAPBtn->Owner().IsActiveInHierarchy());
    EXPECT_TRUE(victory.PurchaseAPCompletedLabel->Owner().IsActiveInHierarchy());
}

/// The Idle mode of a client that has a server to ask.
struct ThePowersTab : AVictory {
    ThePowersTab() { ConfigurationVM::Init({.HttpRoot = "https://127.0.0.1:9/"}); }

    /// Signed in with no coins known, on the powers tab of a later level, whose showing reads the account again.
    KelvTabBodyIAP& ShowTab() {
        SignInWith(0);
        KelvSessionScene& scene = OpenLaterLevel(3, &Server);
        Click(scene.Tabs->IAPBtn);
        return Shown<KelvTabBodyIAP>();
    }
    /// Answers the read of the account with the coins that the server holds.
    void AnswerAccount(int coins) {
        Player read = SignIn::CurrentPlayer();
        read.CachedAvailableCoins = coins;
        Server.Take(Message::SignInAsync)
            .Answer(SignInReturn{.PlayerInstance = read, .ServerTime = TimeZk::UtcNow(), .Token = "t"});
        Settle();
    }
};

// Coins granted while a level was open used to show as "0 coins" here until something else read the account.
TEST_P(ThePowersTab, ReadsTheAccountAgainWhenShownSoThatGrantedCoinsShow) {
    KelvTabBodyIAP& page = ShowTab();
    EXPECT_EQ(page.NumCoinsLabel->Text(), "You have 0 coins");
    AnswerAccount(1000);
    EXPECT_EQ(page.NumCoinsLabel->Text(), "You have 1,000 coins");
}

// A purchase used to be refused from the balance of the last read, after coins granted since then.
TEST_P(ThePowersTab, ReadsTheAccountBeforeRefusingAPurchaseAndBuysWithTheCoinsGranted) {
    KelvTabBodyIAP& page = ShowTab();
    AnswerAccount(0);
    KelvTabBodyIAPRow& row = *page.Rows().at(KelvPowerType::AdvanceTimeHour);
    ASSERT_EQ(row.UseBtnLine1->Text(), "Purchase");

    Click(row.UseBtn);
    EXPECT_FALSE(AlertText()) << "no refusal from the stale balance";
    AnswerAccount(500);
    ASSERT_TRUE(AlertText());
    EXPECT_TRUE(AlertText()->starts_with("Are you sure you want to spend ")) << *AlertText();
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    Click("Yes");
    EXPECT_TRUE(Sent(Message::PurchaseWithCoinsAsync.Type));
}

TEST_P(ThePowersTab, StillShortAfterReadingTheAccountSaysSo) {
    KelvTabBodyIAP& page = ShowTab();
    AnswerAccount(0);
    Click(page.Rows().at(KelvPowerType::AdvanceTimeHour)->UseBtn);
    AnswerAccount(0);
    ASSERT_TRUE(AlertText());
    EXPECT_TRUE(AlertText()->starts_with("Sorry, you don't have enough coins.")) << *AlertText();
    Click("Okay");
    EXPECT_FALSE(Sent(Message::PurchaseWithCoinsAsync.Type));
}

/// A level won by a client that has a server to ask.
struct AVictoryOnline : ThePowersTab {};

// The bonus AP of a victory was refused from the balance of the last read, after coins granted since then.
TEST_P(AVictoryOnline, BuysTheBonusWithCoinsGrantedSinceTheAccountWasLastRead) {
    SignInWith(0);
    KelvVictoryDialog& victory = Won();
    const double ap = KelvPlayerVM::Current().AvailableAP;
    Click(victory.PurchaseAPBtn);
    EXPECT_FALSE(AlertText()) << "no refusal from the stale balance";
    AnswerAccount(500);
    ASSERT_TRUE(AlertText());
    EXPECT_TRUE(AlertText()->starts_with("Spend 50 of your 500 coins for ")) << *AlertText();
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    Click("Spend 50 coins");
    Server.Take(Message::PurchaseWithCoinsAsync).Answer(450);
    Settle();
    EXPECT_GT(KelvPlayerVM::Current().AvailableAP, ap);
    EXPECT_TRUE(victory.PurchaseAPCompletedLabel->Owner().IsActiveInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, AVictory, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         test::ScreenSizeName());
INSTANTIATE_TEST_SUITE_P(AtBothSizes, AVictoryOnline, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         test::ScreenSizeName());
INSTANTIATE_TEST_SUITE_P(AtBothSizes, ThePowersTab, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         test::ScreenSizeName());

}  // namespace
}  // namespace quorvel
