#include <chrono>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/store/kelv_player_vm.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/menu/live_menu.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/clans/wars/clan_war_claims.hpp"
#include "client/screens/clans/wars/clan_war_rewards.hpp"
#include "client/screens/clans/wars/clan_war_scene.hpp"
#include "client/screens/clans/wars/clan_war_timeslot.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/platform/main_thread.hpp"
#include "server/accounts/accounts.hpp"
#include "server/community/clan_wars/clan_wars.hpp"
#include "server/game_server.hpp"
#include "server/games/store/game_store.hpp"
#include "server/net/server_core.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/clan_war_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/game_server/wire_client.hpp"

namespace quorvel {
namespace {

constexpr const char* kClanWarPassword = "Correct-Horse-7731";

/// Two clans of one player each, on devices of their own, in a season of the clan wars on this machine's server.
struct AClanWar : test::OnlineFixture, testing::WithParamInterface<engine::ScreenInfo> {
    AClanWar() { Screen = GetParam(); }

    void SignInAs(const std::string& email) { SignInWithEmail(email, kClanWarPassword); }

    TemplateIDType Template;
    int War = 0;
    DateTime SlotStart;
};

TEST_P(AClanWar, ASeasonIsSignedUpForItsGamePlayedAndItsRewardClaimedOnce) {
    Start();
    SignUp("Bob Wars", "bob@wars.example", kClanWarPassword);
    const PlayerIDType bob = SignIn::CurrentPlayer().ID;
    Start();
    SignUp("Ada Wars", "ada@wars.example", kClanWarPassword);
    const PlayerIDType ada = SignIn::CurrentPlayer().ID;
    const ClanIDType wolves = ClanOf(ada, "<b>Wolves</b>");
    ClanOf(bob, "Ravens");

    // A season in which each win earns a territory, and the first territory an Idle power.
    const ClanWarSeason started = StartClanWarSeason(ada);
    Template = started.Template;
    War = started.War;
    // Ada signs in anew, as a member of her clan.
    Start();
    SignInAs("ada@wars.example");
    ASSERT_EQ(SignIn::CurrentPlayer().ClanID, wolves);

    // Ada signs up for the open timeslot.
    ClanWarScene& season = OpenClanWarSeason();
    EXPECT_EQ(season.ActiveTimeslotLabel->PlainText(), "Join timeslot now!");
    Click(season.ActiveTimeslotBtn);
    ClanWarTimeslotScene& slot = Game().Shown<ClanWarTimeslotScene>();
    SlotStart = slot.Data().Timeslot.StartTime.ToUniversalTime();
    ASSERT_EQ(slot.Rows().size(), 1U);
    Click(slot.Rows()[0]->SignupOrWithdrawBtn);
    Await();
    EXPECT_EQ(Game().Shown<ClanWarTimeslotScene>().Rows()[0]->SignupOrWithdrawBtn->Text(), "Withdraw");

    // Bob signs up on his device and keeps the timeslot open; he sees one opponent waiting.
    Start();
    SignInAs("bob@wars.example");
    OpenClanWarSeason();
    Click(Game().Shown<ClanWarScene>().ActiveTimeslotBtn);
    ClanWarTimeslotScene& bobs = Game().Shown<ClanWarTimeslotScene>();
    EXPECT_EQ(bobs.Rows()[0]->QueuedLabel->PlainText(), "1 opponent queued");
    Game().Ui.WaitUntil([] { return Sockets::IsConnected(); }, TimeSpan::FromSeconds(20));

    // While he looks, Ada withdraws on her phone and signs up again: his open screen follows, without a refresh.
    {
        const std::string token =
            Server->Core().Db.Write([&](server::Transaction& db) { return server::Accounts(db).IssueToken(ada); });
        test::PostClient phone(Server->Port());
        const Auth login = EncodedAuth("ada@wars.example", token);
        const int timeslot = bobs.TimeslotID();
        const auto queuedReads = [&](const std::string& text) {
            Game().Ui.WaitUntil([&] { return bobs.Rows()[0]->QueuedLabel->PlainText() == text; },
                                TimeSpan::FromSeconds(20));
            return bobs.Rows()[0]->QueuedLabel->PlainText();
        };
        ASSERT_FALSE(
            phone.Ask(Message::ClanWarTimeslotSignupAsync, login, timeslot, std::optional<TemplateIDType>()).Error);
        EXPECT_EQ(queuedReads("0 opponents queued"), "0 opponents queued");
        EXPECT_NE(Game().Showing<ClanWarTimeslotScene>(), nullptr) << "no wait dialog over it";
        ASSERT_FALSE(
            phone.Ask(Message::ClanWarTimeslotSignupAsync, login, timeslot, std::optional<TemplateIDType>(Template))
                .Error);
        EXPECT_EQ(queuedReads("1 opponent queued"), "1 opponent queued");
    }
    Click(bobs.Rows()[0]->SignupOrWithdrawBtn);
    Await();
    Game().Ui.WaitUntil([] { return Sockets::IsConnected(); }, TimeSpan::FromSeconds(20));

    // The timeslot starts: the push tells Bob's open screen that his game is ready, and he opens it.
    ProcessClanWarsAt(SlotStart + TimeSpan::FromSeconds(1));
    Game().Ui.WaitUntil([this] { return Game().AlertText().has_value(); }, TimeSpan::FromSeconds(20));
    ASSERT_THAT(Game().AlertText(), testing::Optional(testing::HasSubstr("Your game is ready!")));
    Click("Yes");
    Game().Ui.WaitUntil([this] { return Game().Showing<Live>() != nullptr; }, TimeSpan::FromSeconds(30));
    Await();

    // A clan war's game is played to its end: its menu offers no vote to end it. He gives the game up, and Ada's
    // clan wins it.
    Click(Game().Shown<Live>().MenuBtn);
    EXPECT_FALSE(Game().Ui.HasTextContaining("Vote to end"));
    Click(std::string(LiveMenu::kSurrenderItem));
    Click("Yes, I give up");
    Await();
    const auto games = Server->Core().Db.Read([&](server::Transaction& db) {
        return db.Integer("SELECT game FROM clan_war_games WHERE war = ?", {std::int64_t{War}});
    });
    ASSERT_TRUE(games);
    Game().Ui.WaitUntil(
        [&] {
            return Server->Core().Db.Read([&](server::Transaction& db) {
                return server::GameStore(Server->Core(), db).Load(GameIDType(static_cast<int>(*games))).Game.State ==
                       GameState::Finished;
            });
        },
        TimeSpan::FromSeconds(20));
    ProcessClanWarsAt(SlotStart + TimeSpan::FromMinutes(30));

    // Ada's season page shows the territory and its reward. Before she has played Idle on this device the claim
    // asks her to.
    Start();
    SignInAs("ada@wars.example");
    // Her notifications tell her that her clan war game began and that her win counted for her clan.
    Click("AccountBtn");
    Click("NotificationsBtn");
    Await();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Your clan war game has begun"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Your clan war win counted for"));
    // The note of the game's end quotes the game's name, never running it into a creator's.
    EXPECT_TRUE(Game().Ui.HasTextContaining("The fog game \"Clan War Season 1\" has finished"));
    Look("clan-war-win-counted");
    BackToMenu();
    ClanWarScene& won = OpenClanWarSeason();
    Await();
    EXPECT_EQ(won.YourClanStatusLabel->PlainText(),
              "Your clan has earned 1 territory and will earn its next in 1 more win");
    Game().Ui.WaitUntil([this] { return Game().Showing<ClanWarNewsDialog>() != nullptr; });
    EXPECT_TRUE(Game().Ui.HasTextContaining("2 multi-level powers"));
    ASSERT_FALSE(KelvPlayerVM::Exists());
    Click("ClaimBtn");
    Await();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Please click the Idle link on the main menu"));
    Click("Okay");
    // Once she has, she claims it again, and the app stops once the server has recorded the claim, before the device
    // has saved what it gives: the network is served, but no frame runs that would take the answer.
    KelvPlayerVM::Create();
    Game().Settle();
    Game().Ui.Click("ClaimBtn");
    Game().Ui.WaitUntil([] { return !ClanWarClaims::Unsaved().empty(); }, TimeSpan::FromSeconds(20));
    const auto rewardedClaims = [&] {
        return Server->Core().Db.Read([&](server::Transaction& db) {
            return db.Integer("SELECT COUNT(*) FROM clan_war_claims WHERE account = ? AND rewarded = 1",
                              {std::int64_t{ada.GetValue()}});
        });
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (rewardedClaims() != 1 && std::chrono::steady_clock::now() < giveUp) {
        engine::MainThread::Wait(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(rewardedClaims(), 1);
    ASSERT_FALSE(KelvPlayerVM::Current().Powers.contains(KelvPowerType::MultiLevel));
    Game().Restart();

    // The next start sends the claim again and takes what the server says was claimed, and tells her so.
    Game().Ui.WaitUntil([this] { return Game().AlertText().has_value(); }, TimeSpan::FromSeconds(30));
    ASSERT_THAT(Game().AlertText(), testing::Optional(testing::HasSubstr("2 multi-level powers")));
    Look("clan-war-reward-taken-at-start");
    Click("Okay");
    EXPECT_EQ(KelvPlayerVM::Current().Powers.at(KelvPowerType::MultiLevel), 2);
    EXPECT_TRUE(ClanWarClaims::Unsaved().empty());
    Game().Ui.WaitUntil(
        [&] {
            return Server->Core().Db.Read([&](server::Transaction& db) {
                server::Rows rows =
                    db.Query("SELECT source FROM kelv_players WHERE account = ?", {std::int64_t{ada.GetValue()}});
                return rows.executeStep() && rows.getColumn(0).getString() == "ClanWarReward";
            });
        },
        TimeSpan::FromSeconds(20));

    // Started again, the device grants nothing twice.
    Game().Restart();
    Await();
    Game().Advance(3000);
    Await();
    EXPECT_EQ(Game().AlertText(), std::nullopt);
    EXPECT_EQ(KelvPlayerVM::Current().Powers.at(KelvPowerType::MultiLevel), 2);

    // The same claim from another of Ada's devices is refused, and the server still counts one.
    const GetClanWarReturn after = Server->Core().Db.Read([&](server::Transaction& db) {
        std::vector<std::function<void()>> none;
        return *server::ClanWars(Server->Core(), db, none).Get(War, ada);
    });
    EXPECT_TRUE(after.UnclaimedTerritories.empty());
    const TerritoryIDType earned = Server->Core().Db.Read([&](server::Transaction& db) {
        return TerritoryIDType(
            static_cast<int>(*db.Integer("SELECT territory FROM clan_war_territories WHERE war = ? AND clan = ?",
                                         {std::int64_t{War}, std::int64_t{wolves.GetValue()}})));
    });
    const std::string token =
        Server->Core().Db.Write([&](server::Transaction& db) { return server::Accounts(db).IssueToken(ada); });
    test::PostClient phone(Server->Port());
    const Auth login = EncodedAuth("ada@wars.example", token);
    const Dictionary<int, std::vector<TerritoryIDType>> territory{{War, {earned}}};
    const auto again = phone.Ask(Message::ClanWarClaimAsync, login, std::vector<int>(), territory, true);
    ASSERT_TRUE(again.Error);
    EXPECT_EQ(again.Error->ErrorType, ErrorTypes::AlreadyClaimed);
    EXPECT_EQ(rewardedClaims(), 1);
}

// The season's opening lights "Clan wars (slot open)" in the open account menu at once, which opens the timeslot. A
// player who waits in it and whose socket is cut meanwhile, as the idle disconnect cuts it, still sees his game start
// on the screen he waits on, and the notice that tells of it.
TEST_P(AClanWar, TheOpenSlotShowsAtOnceAndAWaitingPlayerCutOffSeesHisGameStart) {
    Start();
    SignUp("Bob Slots", "bob@slots.example", kClanWarPassword);
    const PlayerIDType bob = SignIn::CurrentPlayer().ID;
    Start();
    SignUp("Ada Slots", "ada@slots.example", kClanWarPassword);
    const PlayerIDType ada = SignIn::CurrentPlayer().ID;
    ClanOf(ada, "Wolves");
    ClanOf(bob, "Ravens");

    // Ada, in her clan, has the menu open as the season opens: its entry and the corner's badge follow at once.
    Start();
    SignInAs("ada@slots.example");
    Game().Ui.WaitUntil([] { return Sockets::IsConnected(); }, TimeSpan::FromSeconds(20));
    Click("AccountBtn");
    ASSERT_TRUE(Game().Ui.Has("Clan wars"));
    EXPECT_FALSE(Game().Ui.Has("Clan wars (slot open)"));
    const ClanWarSeason started = StartClanWarSeason(ada);
    Template = started.Template;
    Game().Ui.WaitUntil([this] { return Game().Ui.Has("Clan wars (slot open)"); }, TimeSpan::FromSeconds(10));
    ASSERT_TRUE(Game().Ui.Has("Clan wars (slot open)")) << "told by the opening, not a minute later";
    EXPECT_TRUE(Game().Ui.Has("ClanWarBadge"));
    Look("clan-war-slot-open", [this] {
        if (!Game().Ui.Has("Clan wars (slot open)")) {
            Click("AccountBtn");
        }
    });
    if (!Game().Ui.Has("Clan wars (slot open)")) {
        Click("AccountBtn");
    }
    Click("Clan wars (slot open)");
    Await();
    ClanWarTimeslotScene& adas = Game().Shown<ClanWarTimeslotScene>();
    SlotStart = adas.Data().Timeslot.StartTime.ToUniversalTime();
    Click(adas.Rows()[0]->SignupOrWithdrawBtn);
    Await();
    ASSERT_EQ(Game().Shown<ClanWarTimeslotScene>().Rows()[0]->SignupOrWithdrawBtn->Text(), "Withdraw");

    // Bob signs up and waits on the timeslot's screen.
    Start();
    SignInAs("bob@slots.example");
    OpenClanWarSeason();
    Click(Game().Shown<ClanWarScene>().ActiveTimeslotBtn);
    ClanWarTimeslotScene& bobs = Game().Shown<ClanWarTimeslotScene>();
    Click(bobs.Rows()[0]->SignupOrWithdrawBtn);
    Await();
    Game().Ui.WaitUntil([] { return Sockets::IsConnected(); }, TimeSpan::FromSeconds(20));

    // Signed up, he may still join it: his corner's badge says so while he waits. His device has just asked after his
    // mail, so the next check is a minute off.
    MessageExtrasVM::CheckMailWithNextRequest();
    ASSERT_FALSE(Ask(Message::GetCoinsAvailableAsync, SignIn::AuthOpt()).Error);
    ASSERT_TRUE(Game().Ui.Has("ClanWarBadge"));

    // His socket is cut just as the timeslot starts, so its pushes never reach him; the screen he waits on still
    // says that his game is ready, without being left, and the badge goes as the socket comes back, not with a mail
    // check a minute on.
    Server->Core().Sockets.EndSocketsOf(bob);
    ProcessClanWarsAt(SlotStart + TimeSpan::FromSeconds(1));
    Game().Ui.WaitUntil([this] { return Game().AlertText().has_value(); }, TimeSpan::FromSeconds(60));
    ASSERT_THAT(Game().AlertText(), testing::Optional(testing::HasSubstr("Your game is ready!")));
    EXPECT_NE(Game().Showing<ClanWarTimeslotScene>(), nullptr);
    EXPECT_FALSE(Game().Ui.Has("ClanWarBadge")) << "the slot that started is no longer open to him";
    Look("clan-war-game-ready");
    Click("No");
    Await();
    Look("clan-war-badge-gone-after-the-start");
    // The notice of the start, whose push the cut socket missed too, waits among his notifications.
    Click("AccountBtn");
    Click("NotificationsBtn");
    Await();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Your clan war game has begun"));
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, AClanWar, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

}  // namespace
}  // namespace quorvel
