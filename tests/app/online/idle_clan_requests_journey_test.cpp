/*
 * Plays one clan-help exchange from both sides against a running test server. Ann acts through the
 * real app by clicks, while Bea is only a wire client that sends requests with her own login. The
 * fixture's helpers build on each other: the clan must exist before Ann can join it, and she must
 * have signed up and joined before the clan's requests are opened from her level. The test then
 * checks each step twice where it can, on Ann's screen or level and in what the server lists for
 * Bea.
 */
#include <gtest/gtest.h>

#include "client/idle/dialogs/clan_requests/kelv_clan_requests_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/sync/kelv_gift_applied_dialog.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/screens/account/top_right_control.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "server/accounts/coins.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/game_server/wire_client.hpp"

namespace quorvel {
namespace {

constexpr const char* kIdleClanRequestsPassword = "Clan-Helps-3318";

/// Ann plays Idle on her device; Bea, her clanmate, plays on another, of which only the requests matter.
struct AnIdleClan : test::OnlineFixture {
    AnIdleClan() { LookSizes = test::kEverySize; }

    // Needs only the server, so it can run before the app starts. The ASSERT macros return from
    // the enclosing function, which is why this helper and the next return void.
    void FoundBeasClan() {
        test::PostClient& bea = Bea.emplace(Server->Port());
        const SignUpReturn made =
            bea.Ask(Message::SignUpAsync, std::string("bea@clan.example"), std::optional<std::string>(),
                    std::string("Bea Clanmate"), GameColor{4}, std::string(kIdleClanRequestsPassword),
                    std::optional<std::string>(), Platform::VantorStandalone, std::optional<std::string>(),
                    std::optional<std::string>(), std::optional<Bytes>())
                .Require();
        BeaLogin = EncodedAuth("bea@clan.example", made.AuthToken);
        const PlayerIDType beaID = made.PlayerInstance.value().ID;
        // The coins are written straight to the database and must be there before the purchase,
        // which names the same figure of 1000; the clan is created only after that purchase
        // succeeds.
        Server->Core().Db.Write(
            [&](server::Transaction& db) { server::Coins(db).Grant(beaID, 1000, server::CoinMovement::FreeGift); });
        ASSERT_FALSE(bea.Ask(Message::PurchaseWithCoinsAsync, BeaLogin, Product::ClanID, 1000, std::string("ForSelf"),
                             std::optional<std::string>())
                         .Error);
        Clan =
            bea.Ask(Message::CreateClanAsync, BeaLogin, std::string("Helpers"), std::optional<std::string>()).Require();
    }

    void AnnJoins() {
        const PlayerIDType ann = SignIn::CurrentPlayer().ID;
        ASSERT_FALSE(Bea->Ask(Message::InviteToClanAsync, BeaLogin, ann).Error);
        // Ann accepts with her own login but over a separate connection, so her app takes no part
        // in it.
        test::PostClient annsOther(Server->Port());
        ASSERT_FALSE(annsOther.Ask(Message::AcceptClanInviteAsync, SignIn::AuthOpt(), Clan).Error);
        // The profile that the device holds learns of the clan with its next refresh; the level reads it now.
        SignIn::CurrentPlayer().ClanID = Clan;
    }

    KelvSessionScene& OpenIdle() {
        Click(Game().Shown<MainMenuScene>().KelvBtn);
        Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(20));
        Await();
        return Game().Shown<KelvSessionScene>();
    }

    KelvClanRequestsDialog& OpenRequests(KelvSessionScene& level) {
        // The ore page appears with the first mine; the first level has none yet, so its page is opened as its
        // tab would.
        level.Tabs->SetActive(KelvTabs::OreTabIndex);
        Game().Settle();
        Click("Clan requests");
        Await();
        return Game().Shown<KelvClanRequestsDialog>();
    }

    // Reads the server's own list through a fresh connection, so the checks do not depend on what
    // a dialog happens to show.
    std::vector<KelvClanRequest> OpenFor(const Auth& login) {
        test::PostClient asker(Server->Port());
        return asker.Ask(Message::KelvGetClanRequestsAsync, login).Require().UnfulfilledRequests;
    }

    // Empty until FoundBeasClan, because the client needs the port of the running server; whatever
    // dereferences it must come later.
    std::optional<test::PostClient> Bea;
    Auth BeaLogin;
    ClanIDType Clan;
};

TEST_F(AnIdleClan, AsksHelpsAndReceivesTheClanmatesGiftOnAManualSync) {
    FoundBeasClan();
    ASSERT_FALSE(Bea->Ask(Message::KelvCreateClanRequestAsync, BeaLogin, KelvSessionIDTypeNew("bea-level"), 5.0, 0.0,
                          std::string("A few coins for a mine, please"))
                     .Error);
    Start();
    SignUp("Ann Asker", "ann@clan.example", kIdleClanRequestsPassword);
    AnnJoins();
    KelvSessionScene& level = OpenIdle();
    // The gift costs five, so the level must first have earned that much.
    Game().Ui.WaitUntil([&] { return level.SessionPlayer->Money >= 5; }, TimeSpan::FromSeconds(30));

    // Bea's request is listed; Ann gifts what it asks out of her level.
    KelvClanRequestsDialog& dialog = OpenRequests(level);
    EXPECT_EQ(dialog.FulfillLabel->PlainText(),
              "1 clanmate is requesting resources.  You can gift them your resources to help them out.");
    EXPECT_TRUE(Game().Ui.HasTextContaining("A few coins for a mine, please"));
    Look("idle-clan-requests");
    const double money = level.SessionPlayer->Money;
    Click("Gift");
    Await();
    // The level may go on earning while the gift is sent, so the bound leaves room for one: from
    // 7.0, paying five leaves 2.0, and anything below 3.0 passes.
    EXPECT_LT(level.SessionPlayer->Money, money - 4) << "the five asked for are spent";
    EXPECT_TRUE(OpenFor(BeaLogin).empty()) << "filled once, for everybody";

    // Ann asks for armies; the dialog, which lists Bea's request, stays with word that it was sent.
    Click(dialog.RequestArmiesBtn);
    Await();
    EXPECT_EQ(dialog.RequestLabel->PlainText(), "Request sent! You will be notified if a clannmate fills it.");
    EXPECT_FALSE(dialog.RequestMoneyBtn->IsInteractable());
    const std::vector<KelvClanRequest> asked = OpenFor(BeaLogin);
    // Bea's request is already filled, so the one entry left is Ann's; this stops the test before
    // asked[0] is read from an empty list.
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0].SessionID, level.Session->ID);
    EXPECT_GT(asked[0].Armies, 0);
    Back();

    // Bea fills it; Ann's manual sync from the account menu brings the gift, shown in its window.
    ASSERT_FALSE(Bea->Ask(Message::KelvFulfillClanRequestAsync, BeaLogin, asked[0].ID).Error);
    // Taken after Bea has filled the request but before the sync, so the gift is not yet counted.
    // With 12 armies and 6 asked for, at least 18 must follow; more is accepted, since the level
    // may add its own.
    const double armies = level.SessionPlayer->Armies;
    Click(Game().Shown<TopRightControl>().TopRightBtn);
    Click("Sync");
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvGiftAppliedDialog>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    EXPECT_GE(level.SessionPlayer->Armies, armies + asked[0].Armies);
    EXPECT_TRUE(Game().Ui.HasTextContaining("armies!"));
    Look("idle-clan-gift");
    Click("Okay");
    Game().Settle();
    EXPECT_EQ(Game().Showing<KelvGiftAppliedDialog>(), nullptr) << testing::PrintToString(Game().Ui.Texts());
}

}  // namespace
}  // namespace quorvel
