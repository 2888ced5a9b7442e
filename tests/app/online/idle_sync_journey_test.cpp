#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/dialogs/artifacts/kelv_artifacts_dialog.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/idle_time_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/kelv_victory_dialog.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/idle/store/kelv_damaged_files.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/sync/kelv_gift_applied_dialog.hpp"
#include "client/idle/sync/kelv_session_sync.hpp"
#include "client/idle/tabs/advancements/kelv_tab_body_ap.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "client/platform/application/device.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/screens/account/profile/achievements_scene.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/account/top_right_control.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/notifications/banner_notification.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/scene/stage.hpp"
#include "server/game_server.hpp"
#include "server/idle/kelv_saves.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/messaging/message_handler.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/windows_in_sight.hpp"
#include "tests/support/game_server/server_process.hpp"

namespace quorvel {
namespace {

const std::string kEmail = "ida@idle.example";
const std::string kIdleSyncPassword = "Idle-Keeps-4417";
const std::string kWarning =
    "When playing Quorvel Idle from different devices or browsers, ensure you always close Idle in all other places "
    "before opening it here.  Having Idle open in multiple places at the same time can cause you to lose progress.";

struct AnIdlePlayer : test::OnlineFixture {
    AnIdlePlayer() { LookSizes = test::kEverySize; }

    KelvSessionScene& OpenIdle() {
        Click(Game().Shown<MainMenuScene>().KelvBtn);
        Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(20));
        Await();
        return Game().Shown<KelvSessionScene>();
    }
    /// Leaves the level for the Idle menu, then for the game's main menu; leaving saves and uploads.
    void LeaveIdle() {
        BackToMenu();
        Await();
    }
    std::optional<std::string> ServerToken() {
        return Server->Core().Db.Read([&](server::Transaction& db) -> std::optional<std::string> {
            server::Rows rows = db.Query("SELECT rev_token FROM kelv_players");
            return rows.executeStep() ? std::optional(rows.getColumn(0).getString()) : std::nullopt;
        });
    }
    /// The gift window's message and lines, while one is open.
    std::optional<std::string> GiftText() {
        const KelvGiftAppliedDialog* dialog = Game().Showing<KelvGiftAppliedDialog>();
        if (!dialog) {
            return std::nullopt;
        }
        std::string text = dialog->TopMessage->PlainText();
        for (const engine::Label* line : dialog->MessagesContainer->GetAllInChildren<engine::Label>()) {
            text += (text.empty() ? "" : "\n") + line->PlainText();
        }
        return text;
    }
    void SignInByEmail() {
        Click("AccountBtn");
        Click("Sign in");
        Click("Sign in with e-mail");
        SignInEmailScene& signIn = Game().Shown<SignInEmailScene>();
        Game().Fill(signIn.EmailBox, kEmail);
        Game().Fill(signIn.PasswordBox, kIdleSyncPassword);
        Click("Sign in");
        ASSERT_TRUE(SignIn::IsSignedIn());
    }
};

TEST_F(AnIdlePlayer, KeepsTheProgressOfPlaySignedOutAndFindsItOnASecondDevice) {
    // Signed out, on the first device.
    Start();
    KelvSessionScene& first = OpenIdle();
    const KelvSessionIDTypeNew session = first.Session->ID;
    Game().Advance(5000);
    const double age = first.Session->Age;
    ASSERT_GT(age, 4);
    LeaveIdle();
    EXPECT_FALSE(ServerToken()) << "nothing is uploaded while signed out";

    // Signing up keeps the level in progress; leaving it again uploads it to the new account.
    SignUp("Ida Idle", kEmail, kIdleSyncPassword);
    KelvSessionScene& again = OpenIdle();
    EXPECT_EQ(again.Session->ID, session);
    EXPECT_GE(again.Session->Age, age);
    const std::string firstDevice = KelvPlayerVM::Current().LastDeviceToken;
    EXPECT_FALSE(firstDevice.empty());
    Game().Advance(2000);
    LeaveIdle();
    ASSERT_TRUE(ServerToken());

    // A second device with a data folder of its own retrieves the level, and warns that it was played elsewhere.
    Start();
    SignInByEmail();
    BackToMenu();
    KelvSessionScene& second = OpenIdle();
    EXPECT_EQ(second.Session->ID, session);
    EXPECT_GE(second.Session->Age, age);
    ASSERT_EQ(Game().AlertText(), kWarning);
    Look("idle-played-elsewhere");
    ASSERT_EQ(Game().AlertText(), kWarning);
    const double paused = second.Session->Age;
    Game().Advance(15000);
    EXPECT_EQ(second.Session->Age, paused) << "the clock waits for the answer";
    // The first device uploads its save as it is closed, while the warning is read here: the answer brings that
    // save, and the warning does not come back for the copy brought, which still names the first device.
    Server->Core().Db.Write(
        [](server::Transaction& db) { db.Execute("UPDATE kelv_players SET rev_token = 'closed-elsewhere-1'"); });
    Click("I've closed it elsewhere");
    Game().Ui.WaitUntil(
        [] { return KelvRevisionTracker::KnownRevToken(std::optional<std::string>("closed-elsewhere-1")); },
        TimeSpan::FromSeconds(20));
    Game().Advance(15000);
    EXPECT_EQ(Game().AlertText(), std::nullopt) << "warned once";
    KelvSessionScene& played = Game().Shown<KelvSessionScene>();
    EXPECT_EQ(played.Session->ID, session);
    EXPECT_GT(played.Session->Age, paused);
    EXPECT_NE(KelvPlayerVM::Current().LastDeviceToken, firstDevice);
    LeaveIdle();

    // Another device writes the save meanwhile: opening the level again brings its copy here, so that an upload
    // from now on continues from it rather than being refused.
    Server->Core().Db.Write(
        [](server::Transaction& db) { db.Execute("UPDATE kelv_players SET rev_token = 'elsewhere-1'"); });
    KelvSessionScene& reopened = OpenIdle();
    EXPECT_EQ(Game().AlertText(), std::nullopt) << "this device was the last to play";
    EXPECT_EQ(reopened.Session->ID, session);
    EXPECT_TRUE(KelvRevisionTracker::KnownRevToken(std::optional<std::string>("elsewhere-1")));
    LeaveIdle();

    // A third device: "Cancel" closes the level rather than play it in two places.
    ASSERT_NE(ServerToken(), std::nullopt);
    Start();
    SignInByEmail();
    BackToMenu();
    OpenIdle();
    ASSERT_EQ(Game().AlertText(), kWarning);
    Click("Cancel");
    EXPECT_EQ(Game().Showing<KelvSessionScene>(), nullptr) << "Cancel closes the level";
}

// A won level is over: once its screen has closed, a restart does not bring it back from the server, where its last
// upload left it finished.
TEST_F(AnIdlePlayer, WhoWonTheirLevelAndClosedItDoesNotSeeItOpenAgainAfterARestart) {
    Start();
    SignUp("Ida Idle", kEmail, kIdleSyncPassword);
    KelvSessionScene& level = OpenIdle();
    const KelvSessionIDTypeNew won = level.Session->ID;
    level.WinLevel();
    Await();
    ASSERT_NE(Game().Showing<KelvVictoryDialog>(), nullptr);
    LeaveIdle();
    ASSERT_TRUE(KelvLocalStoragePersistence::PresentIndexes().empty()) << "closing the won level let it go";

    Game().Restart();
    Await();
    Game().Advance(5000);
    Await();
    const KelvSessionScene* shown = Game().Showing<KelvSessionScene>();
    EXPECT_FALSE(shown && shown->Session->ID == won) << "the won level opened again";
    EXPECT_TRUE(KelvLocalStoragePersistence::PresentIndexes().empty());
    Look("idle-after-a-won-level");
}

TEST_F(AnIdlePlayer, ReceivesTheGiftsThatTheServerHoldsOnceAndSeesWhatTheyGave) {
    Start();
    SignUp("Gil Gifted", kEmail, kIdleSyncPassword);
    KelvSessionScene& first = OpenIdle();
    const KelvSessionIDTypeNew session = first.Session->ID;
    const double moneyBefore = first.SessionPlayer->Money;
    LeaveIdle();
    const PlayerIDType me = SignIn::PlayerIDOrNull().value();
    const double apBefore = KelvPlayerVM::Current().AvailableAP;

    KelvGift ap;
    ap.AP = 5;
    ap.Message = "A present from the team";
    KelvGift note;  // gives nothing, but its message is still shown
    note.Message = "Thanks for playing";
    KelvGift money;  // follows the message-only gift and must not be lost behind it
    money.Money = 300;
    money.Message = "Pocket money";
    money.SessionID = session;
    KelvGift elsewhere;  // for another level: neither applied nor acknowledged
    elsewhere.AP = 100;
    elsewhere.SessionID = KelvSessionIDTypeNew("another-level");
    Server->Core().Db.Write([&](server::Transaction& db) {
        for (const KelvGift& gift : {ap, note, money, elsewhere}) {
            server::GiveKelvGift(db, me, gift);
        }
    });
    const auto waiting = [&] {
        return Server->Core().Db.Read([&](server::Transaction& db) {
            server::Rows rows = db.Query("SELECT COUNT(*) FROM kelv_gifts WHERE acknowledged IS NULL");
            rows.executeStep();
            return rows.getColumn(0).getInt();
        });
    };
    ASSERT_EQ(waiting(), 4);

    KelvSessionScene& level = OpenIdle();
    Game().Ui.WaitUntil([&] { return GiftText().has_value(); }, TimeSpan::FromSeconds(10));
    Look("idle-gift-received");
    std::vector<std::string> shown;
    while (const std::optional<std::string> text = GiftText()) {
        shown.push_back(*text);
        Click("Okay");
        Game().Settle();
        ASSERT_LE(shown.size(), 3U);
    }
    EXPECT_THAT(shown, testing::ElementsAre("A present from the team\nReceived 5 AP", "Thanks for playing",
                                            "Pocket money\nReceived ￦300 Money"));
    EXPECT_EQ(KelvPlayerVM::Current().AvailableAP, apBefore + 5);
    EXPECT_GE(level.SessionPlayer->Money, moneyBefore + 300);
    EXPECT_EQ(waiting(), 1) << "the gift for another level stays with the server";
    LeaveIdle();

    // Opening the level again applies nothing twice.
    OpenIdle();
    Game().Advance(2000);
    EXPECT_EQ(GiftText(), std::nullopt);
    EXPECT_EQ(KelvPlayerVM::Current().AvailableAP, apBefore + 5);

    // A gift whose answer comes after the level has closed is not spent on the closed level: it waits for the next.
    KelvSessionScene& closing = Game().Shown<KelvSessionScene>();
    KelvGift late;
    late.AP = 7;
    late.Message = "Late delivery";
    Server->Core().Db.Write([&](server::Transaction& db) { server::GiveKelvGift(db, me, late); });
    closing.CheckRevision({}, {}, false);
    closing.CloseClicked();
    Await();
    EXPECT_EQ(KelvPlayerVM::Current().AvailableAP, apBefore + 5);
    EXPECT_EQ(waiting(), 2);
    BackToMenu();
    Await();
    OpenIdle();
    Game().Ui.WaitUntil([&] { return GiftText().has_value(); }, TimeSpan::FromSeconds(10));
    EXPECT_EQ(GiftText(), "Late delivery\nReceived 7 AP");
    Click("Okay");
    EXPECT_EQ(KelvPlayerVM::Current().AvailableAP, apBefore + 12);
    EXPECT_EQ(waiting(), 1);
}

// A player who has earned this much without an account is reminded to sign up and given a silent account at once,
// so that the progress reaches the server.
TEST_F(AnIdlePlayer, WhoEarnedMuchSignedOutIsGivenASilentAccountThatKeepsTheProgress) {
    Start();
    KelvSessionScene& level = OpenIdle();
    KelvPlayerVM::Current().TotalAPEarned = 300;
    level.Session->Age = 20 * 3600;
    // The reminder waits for the screen to be free of balloons: the first lessons are put aside.
    level.Tutorial()->AbortIfRunning();
    level.DismissAllBalloons();
    Game().Advance(21000);
    Game().Ui.WaitUntil([] { return SignIn::IsSignedIn(); }, TimeSpan::FromSeconds(20));
    EXPECT_FALSE(SignIn::IsSignedInFull()) << "a silent account";
    // The open level goes on with the same Idle player, now the account's.
    ASSERT_EQ(&level.SessionPlayer->Player(), &KelvPlayerVM::Current());
    EXPECT_EQ(KelvPlayerVM::Current().PlayerID, SignIn::PlayerIDOrNull());
    const double age = level.Session->Age;
    Game().Advance(2000);
    EXPECT_GT(level.Session->Age, age);
    // The reminder is a balloon beneath the account button, with which the player signs up.
    KelvBalloon* nag = nullptr;
    for (KelvBalloon* each : level.GenericContainer().GetAllInChildren<KelvBalloon>()) {
        if (each->Header->Text() == "Sign Up") {
            nag = each;
        }
    }
    ASSERT_NE(nag, nullptr);
    EXPECT_EQ(nag->Label->Text(),
              "Sign up for a Quorvel account to ensure you don't lose your progress if you lose this device");
    EXPECT_EQ(nag->ShownArrow(), KelvBalloon::Arrow::TopRightUp);
    Click(nag->CloseBtn);
    LeaveIdle();
    EXPECT_TRUE(ServerToken()) << "the progress is on the server";
}

// Signing in to an account from a level played signed out closes that level, which the account cannot go on playing,
// and the Idle menu opens the account's own progress instead.
TEST_F(AnIdlePlayer, WhoSignsInFromALevelPlayedSignedOutGoesOnWithTheAccountsProgress) {
    Start();
    SignUp("Ida Idle", kEmail, kIdleSyncPassword);
    const KelvSessionIDTypeNew kept = OpenIdle().Session->ID;
    LeaveIdle();

    Start();
    KelvSessionScene& signedOut = OpenIdle();
    const KelvSessionIDTypeNew played = signedOut.Session->ID;
    ASSERT_NE(played, kept);
    Game().Advance(2000);
    SignInByEmail();
    Game().Ui.WaitUntil(
        [&] {
            const KelvSessionScene* shown = Game().Showing<KelvSessionScene>();
            return shown && shown->Session->ID == kept;
        },
        TimeSpan::FromSeconds(20));
    KelvSessionScene& level = Game().Shown<KelvSessionScene>();
    EXPECT_EQ(&level.SessionPlayer->Player(), &KelvPlayerVM::Current());
    EXPECT_EQ(KelvPlayerVM::Current().PlayerID, SignIn::PlayerIDOrNull());
    ASSERT_EQ(Game().AlertText(), kWarning) << "last played on the first device";
    Click("I've closed it elsewhere");
    const double age = level.Session->Age;
    Game().Advance(21000);
    EXPECT_GT(level.Session->Age, age) << "the account's level plays on";
}

// An upload that the server refuses for its revision tokens has the level's revision check run, even while another
// screen lies above the level: with the server's save known here it only notes the server's token, and with a save
// written elsewhere it brings that copy here.
TEST_F(AnIdlePlayer, HasARefusedUploadCheckedByTheLevelUnderTheScreenAboveIt) {
    Start();
    SignUp("Rhea Refused", kEmail, kIdleSyncPassword);
    KelvSessionScene& level = OpenIdle();
    const KelvSessionIDTypeNew session = level.Session->ID;
    level.ForceSave("Test");
    Game().Ui.WaitUntil([&] { return ServerToken().has_value(); }, TimeSpan::FromSeconds(10));
    Click("AccountBtn");
    Click("Achievements");
    ASSERT_NE(Game().Showing<AchievementsScene>(), nullptr);
    ASSERT_EQ(KelvSessionSync::TopmostSession({}), &level) << "the level lies under the achievements";
    const auto logged = [](std::string_view text) {
        const std::vector<std::string> lines = Logging::GetBufferLines();
        return std::ranges::count_if(lines,
                                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    const auto setServerToken = [&](const std::string& token) {
        Server->Core().Db.Write([&](server::Transaction& db) {
            db.Execute(fmt::format("UPDATE kelv_players SET rev_token = '{}'", token));
        });
    };

    // Another check learnt the server's token while the upload was on its way.
    setServerToken("elsewhere-1");
    level.ForceSave("Test");
    KelvRevisionTracker::RevTokenFromServer("elsewhere-1");
    Game().Ui.WaitUntil([&] { return logged("DoRefresh correctRevToken=elsewhere-1") == 1; },
                        TimeSpan::FromSeconds(10));
    EXPECT_EQ(logged("RevTokenIncorrect found session to call CheckRevision for"), 1);
    EXPECT_EQ(logged("RevTokenIncorrect calling CheckMainMenuRevision"), 0);

    // Another device wrote the save: the level takes its copy, and the screen above stays.
    setServerToken("elsewhere-2");
    level.ForceSave("Test");
    Game().Ui.WaitUntil([&] { return KelvRevisionTracker::KnownRevToken(std::optional<std::string>("elsewhere-2")); },
                        TimeSpan::FromSeconds(10));
    Await();
    EXPECT_EQ(logged("RevTokenIncorrect found session to call CheckRevision for"), 2);
    EXPECT_EQ(logged("RevTokenIncorrect calling CheckMainMenuRevision"), 0);
    EXPECT_EQ(logged("DoRefresh correctRevToken="), 1) << "an out-of-date device retrieves instead";
    EXPECT_NE(Game().Showing<AchievementsScene>(), nullptr);
    ASSERT_NE(KelvSessionSync::TopmostSession({}), nullptr);
    EXPECT_EQ(KelvSessionSync::TopmostSession({})->Session->ID, session);

    // A check that the player waits for, as after claiming a dig, says so until the server answers.
    std::optional<std::string> told;
    KelvSessionSync::TopmostSession({})->CheckRevision(
        [&](const std::optional<std::string>& token) { told = token.value_or("none"); }, {}, true);
    EXPECT_EQ(Game().WaitText(), "Loading...");
    Game().Ui.WaitUntil([&] { return told.has_value(); }, TimeSpan::FromSeconds(10));
    EXPECT_EQ(told, "elsewhere-2");
    EXPECT_EQ(Game().WaitText(), std::nullopt);
}

// A gift of an artifact or a power shows on its tab as it arrives, while the tab is open, and not only the next time
// the tab is opened.
TEST_F(AnIdlePlayer, SeesAGiftedArtifactAndPowerOnTheOpenTabAtOnce) {
    Start();
    SignUp("Gil Gifted", kEmail, kIdleSyncPassword);
    KelvSessionScene& level = OpenIdle();
    const PlayerIDType me = SignIn::PlayerIDOrNull().value();
    const auto deliver = [&](const KelvGift& gift) {
        Server->Core().Db.Write([&](server::Transaction& db) { server::GiveKelvGift(db, me, gift); });
        level.CheckRevision({}, {}, false);
        Game().Ui.WaitUntil([&] { return GiftText().has_value(); }, TimeSpan::FromSeconds(10));
        Click("Okay");
        Game().Settle();
    };

    Click(*level.Tabs->ButtonOf(KelvTabs::APTabIndex));
    Game().Settle();
    KelvTabBodyAP& advancements = Game().Shown<KelvTabBodyAP>();
    ASSERT_FALSE(advancements.ArtifactsContainerContainer->IsActiveSelf()) << "no artifact yet";
    KelvGift artifact;
    artifact.Message = "For your collection";
    artifact.ArtifactsOpt =
        std::vector{KelvGiftArtifact{.ID = KelvArtifactID::Active_FieldHospital, .Rarity = KelvArtifactRarity{}}};
    deliver(artifact);
    EXPECT_TRUE(advancements.ArtifactsContainerContainer->IsActiveSelf());
    Click(advancements.ViewAllArtifactsBtn);
    Game().Settle();
    ASSERT_NE(advancements.ArtifactsDialog(), nullptr);
    const std::string name = KelvArtifactTemplate::TryGetByID(KelvArtifactID::Active_FieldHospital)->Name;
    const auto labels = advancements.ArtifactsDialog()->Owner().GetAllInChildren<engine::Label>();
    EXPECT_TRUE(std::ranges::any_of(
        labels, [&](const engine::Label* label) { return label->PlainText().find(name) != std::string::npos; }))
        << "the artifacts window lists " << name;
    Back();
    Game().Settle();

    Click(*level.Tabs->ButtonOf(KelvTabs::IAPTabIndex));
    Game().Settle();
    KelvTabBodyIAP& powers = Game().Shown<KelvTabBodyIAP>();
    const int held = KelvPlayerVM::Current().Powers[KelvPowerType::FreeCache];
    const auto shown = [&] { return powers.Rows().at(KelvPowerType::FreeCache)->QuantityLabel->PlainText(); };
    ASSERT_EQ(shown().substr(0, shown().find(' ')), std::to_string(held));
    KelvGift power;
    power.Message = "Something for later";
    power.PowersOpt = std::vector{KelvPowerType::FreeCache, KelvPowerType::FreeCache};
    deliver(power);
    EXPECT_EQ(shown().substr(0, shown().find(' ')), std::to_string(held + 2));
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

/// An Idle player on a desktop or on a phone, every device of theirs at that size.
struct AnIdlePlayerAtEachSize : AnIdlePlayer, testing::WithParamInterface<engine::ScreenInfo> {
    AnIdlePlayerAtEachSize() {
        Screen = GetParam();
        // A network slower than the warning takes to open: the answer to a level's revision check waits, while
        // `HeldChecks` is set, until the player has answered. Added before any device asks anything.
        Server->Core().ExtrasDown.push_back([held = HeldChecks](const HandleMessageContext& context,
                                                                std::optional<PlayerIDType>, MessageExtrasDown&, bool) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (context.Header.Type == Message::KelvGetRevisionsAsync.Type && *held &&
                   std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }

    ~AnIdlePlayerAtEachSize() override { *HeldChecks = false; }

    const std::shared_ptr<std::atomic<bool>> HeldChecks = std::make_shared<std::atomic<bool>>(false);

    /// Ida signs up on a device of her own and plays a while there, which uploads the level as she leaves it.
    void PlaysOnAFirstDevice() {
        Start();
        SignUp("Ida Idle", kEmail, kIdleSyncPassword);
        OpenIdle();
        Game().Advance(2000);
        LeaveIdle();
    }
    /// A device of its own, to which she signs in.
    void SignsInOnASecondDevice() {
        Start();
        SignInByEmail();
        BackToMenu();
    }
    /// Keeps a copy of the Idle save that the server holds, under the name, to put back later.
    void KeepTheServersSave(const std::string& name) {
        Server->Core().Db.Write([&](server::Transaction& db) {
            for (const char* table : {"kelv_players", "kelv_sessions"}) {
                db.Execute(fmt::format("CREATE TABLE {0}_{1} AS SELECT * FROM {1}", name, table));
            }
        });
    }
    /// Puts the copy kept under the name in place of the save that the server holds.
    void PutTheServersSave(const std::string& name) {
        Server->Core().Db.Write([&](server::Transaction& db) {
            for (const char* table : {"kelv_players", "kelv_sessions"}) {
                db.Execute(fmt::format("DELETE FROM {}", table));
                db.Execute(fmt::format("INSERT INTO {1} SELECT * FROM {0}_{1}", name, table));
            }
        });
    }
    /// The operator gives the signed-in player coins, with the server's own command.
    void GrantCoins(int coins) {
        const test::ServerCommandResult done =
            test::RunServerCommand(ServerData.Path(), {"--grant-coins", kEmail, std::to_string(coins)});
        ASSERT_EQ(done.Status, 0) << done.Output;
    }

    /// A moment later the Idle menu shows with no level opened by itself, and the level played resumes from the main
    /// menu.
    void ExpectTheMenuAndThenTheLevel(const KelvSessionIDTypeNew& played, const std::string& shot) {
        Game().Advance(3000);
        Await();
        EXPECT_EQ(Game().Showing<KelvSessionScene>(), nullptr) << "a level opened by itself";
        ASSERT_NE(Game().Showing<KelvMainMenu>(), nullptr);
        EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
        test::SaveAsShown(Game(), shot);
        EXPECT_EQ(KelvPlayerVM::Current().PlayerID, SignIn::PlayerIDOrNull());
        BackToMenu();
        EXPECT_EQ(OpenIdle().Session->ID, played) << "the level is the account's to resume";
    }
};

// A restart keeps the revisions that the device knows, and the player that says it played here last: neither the
// server's older copy nor the warning comes back. The warning reads whole and its answer is reached at either size.
TEST_P(AnIdlePlayerAtEachSize, IsWarnedOfAnotherDeviceOnceAndNotAgainAfterARestartOfThisOne) {
    PlaysOnAFirstDevice();

    // The second device warns once, and the player goes on here.
    SignsInOnASecondDevice();
    OpenIdle();
    ASSERT_EQ(Game().AlertText(), kWarning);
    EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
    Click("I've closed it elsewhere");
    Game().Advance(3000);
    LeaveIdle();

    for (int restart = 0; restart < 2; ++restart) {
        Game().Restart();
        Await();
        // The game starts again in the Idle mode, where it was left.
        Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(20));
        ASSERT_EQ(engine::Stage::Current().Screen().Size, GetParam().Size) << "the device keeps its size";
        Game().Advance(3000);
        Await();
        EXPECT_EQ(Game().AlertText(), std::nullopt) << "this device was the last to play, restart " << restart;
        if (Game().AlertText() == kWarning) {
            Click("I've closed it elsewhere");
        }
        LeaveIdle();
    }
}

// The manual sync of the account menu says that it works, and then that the progress is on the server, clear of the
// counters, which a banner from the top of the window covered on a phone.
TEST_P(AnIdlePlayerAtEachSize, SeesTheManualSyncAtWorkAndItsOutcomeClearOfTheCounters) {
    Start();
    SignUp("Ida Idle", kEmail, kIdleSyncPassword);
    KelvSessionScene& level = OpenIdle();
    for (int sync = 0; sync < 2; ++sync) {
        SCOPED_TRACE(sync);
        Game().Advance(2000);
        const std::optional<std::string> before = ServerToken();
        Click(Game().Shown<TopRightControl>().TopRightBtn);
        Click("Sync");
        EXPECT_EQ(level.NoticeText(), "Syncing your progress...") << "the sync says at once that it works";
        Game().Ui.WaitUntil([&] { return level.NoticeText() == "Your progress is saved on the server"; },
                            TimeSpan::FromSeconds(20));
        EXPECT_NE(ServerToken(), before) << "uploaded";
        const engine::Label* notice = nullptr;
        for (const engine::Label* label : level.AutoTooltipContainer->GetAllInChildren<engine::Label>()) {
            notice = label->PlainText() == "Your progress is saved on the server" ? label : notice;
        }
        ASSERT_NE(notice, nullptr);
        const engine::Rect shown = notice->Owner().RectTransform().ScreenRect();
        for (const engine::LabelRef& counter : {level.MoneyLabel, level.ArmiesLabel}) {
            EXPECT_FALSE(shown.Overlaps(counter->Owner().RectTransform().ScreenRect())) << counter->PlainText();
        }
        EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
        test::SaveAsShown(Game(), "idle-synced");
        Game().Advance(5000);
        EXPECT_EQ(level.NoticeText(), std::nullopt) << "the notice goes";
        EXPECT_FALSE(level.TickingStopped());
    }
}

// Signing up from a level keeps it, and the first back out of it leads to the Idle menu.
TEST_P(AnIdlePlayerAtEachSize, WhoSignsUpFromALevelLeavesItForTheIdleMenuWithTheFirstBack) {
    Start();
    const KelvSessionIDTypeNew played = OpenIdle().Session->ID;
    Game().Advance(2000);
    SignUp("Ida Idle", kEmail, kIdleSyncPassword);
    Await();
    ASSERT_NE(Game().Showing<KelvSessionScene>(), nullptr);
    EXPECT_EQ(Game().Shown<KelvSessionScene>().Session->ID, played) << "the level goes on in the account";
    Back();
    Await();
    ExpectTheMenuAndThenTheLevel(played, "idle-menu-after-sign-up");
}

// Signing up from the Idle menu ended in the crash dialog: the menu looked for the account's progress before the
// progress played signed out had become the account's, found none, and started a new player over the one that came.
TEST_P(AnIdlePlayerAtEachSize, WhoSignsUpFromTheIdleMenuKeepsTheLevelPlayedSignedOut) {
    Start();
    const KelvSessionIDTypeNew played = OpenIdle().Session->ID;
    Game().Advance(2000);
    Back();
    ASSERT_NE(Game().Showing<KelvMainMenu>(), nullptr);
    SignUp("Ida Idle", kEmail, kIdleSyncPassword);
    Await();
    EXPECT_EQ(KelvLocalStoragePersistence::PresentIndexes().size(), 1u);
    ExpectTheMenuAndThenTheLevel(played, "idle-menu-signed-up-from-it");
}

// Warned as the level opens that it was played elsewhere, the player cancels, closes it on the other device, which
// uploads as it closes, and opens it here again: the answer comes while the level's opening check brings the copy
// that the other device left, which went on to take a mine. The copy shows its tabs at once, and this device is the
// last to have played, so that the warning does not come back.
TEST_P(AnIdlePlayerAtEachSize, ClosesTheLevelElsewhereAndFindsItHereWithItsTabsAndNoWarningAgain) {
    PlaysOnAFirstDevice();
    KeepTheServersSave("played_first");
    // The first device plays on, as far as a mine, and puts away what the conquests found; what it uploads is kept
    // for the moment it closes.
    KelvSessionScene& further = OpenIdle();
    ASSERT_FALSE(further.Tabs->MinesBar->IsActiveSelf());
    further.TakeAction("ConquerTerritory", [&further] {
        KelvSessionPlayer& player = *further.SessionPlayer;
        // Three rings of land around the start, which hold a mine and leave most of the map to take.
        for (int ring = 0; ring < 3; ++ring) {
            for (const TerritoryIDType t : further.FrontierTerritories()) {
                player.Armies += further.Session->ActualTerritoryCost(t);
                player.ConquerTerritory(t, false, 0);
            }
        }
    });
    further.DismissAllBalloons();
    ASSERT_TRUE(further.Tabs->MinesBar->IsActiveSelf()) << "the conquests took a mine";
    const std::size_t owned = further.SessionPlayer->TerritoriesOwned().size();
    const std::optional<std::string> uploaded = ServerToken();
    LeaveIdle();
    Game().Ui.WaitUntil([&] { return ServerToken() != uploaded; }, TimeSpan::FromSeconds(20));
    KeepTheServersSave("played_on");
    PutTheServersSave("played_first");

    // The second device.
    SignsInOnASecondDevice();
    KelvSessionScene& first = OpenIdle();
    ASSERT_EQ(Game().AlertText(), kWarning);
    EXPECT_FALSE(first.Tabs->MinesBar->IsActiveInHierarchy());
    Click("Cancel");
    ASSERT_EQ(Game().Showing<KelvSessionScene>(), nullptr);
    BackToMenu();

    // Closed on the first device, which uploads its save as it goes; the player opens the level here at once and
    // answers the warning as it shows.
    PutTheServersSave("played_on");
    Server->Core().Db.Write(
        [](server::Transaction& db) { db.Execute("UPDATE kelv_players SET rev_token = 'closed-elsewhere-2'"); });
    *HeldChecks = true;
    Game().Click(Game().Shown<MainMenuScene>().KelvBtn);
    Game().Ui.WaitUntil([&] { return Game().AlertText() == kWarning; }, TimeSpan::FromSeconds(20));
    Game().Click("I've closed it elsewhere");
    ASSERT_TRUE(Game().Shown<KelvSessionScene>().CheckingRevision()) << "the opening check is still on its way";
    *HeldChecks = false;
    Game().Ui.WaitUntil(
        [] { return KelvRevisionTracker::KnownRevToken(std::optional<std::string>("closed-elsewhere-2")); },
        TimeSpan::FromSeconds(20));
    Await();
    KelvSessionScene& brought = Game().Shown<KelvSessionScene>();
    ASSERT_EQ(brought.SessionPlayer->TerritoriesOwned().size(), owned) << "the other device's copy";
    ASSERT_TRUE(brought.Tabs->MinesBar->IsActiveInHierarchy()) << "the tab of the mine that the copy owns";
    Click(brought.Tabs->MinesBtn);
    Game().Advance(500);
    EXPECT_TRUE(brought.Tabs->IsOpen());
    EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(Game(), "idle-closed-elsewhere-mines");
    Click(brought.Tabs->CloseTabsBtn);
    EXPECT_EQ(KelvPlayerVM::Current().LastDeviceToken, Utility::DeviceToken()) << "this device played last";
    LeaveIdle();

    // The next opening of the level does not warn again.
    OpenIdle();
    Game().Advance(3000);
    EXPECT_EQ(Game().AlertText(), std::nullopt) << "warned again";
}

// The Idle progress of another account, found where this account's belongs on the device, is set aside untouched and
// the player told, and the account's own progress comes from the server.
TEST_P(AnIdlePlayerAtEachSize, FindsAnotherAccountsProgressOnTheDeviceSetAsideAndPlaysTheirOwn) {
    Start();
    SignUp("Bea Other", "bea@idle.example", kIdleSyncPassword);
    OpenIdle();
    Game().Advance(2000);
    LeaveIdle();
    const std::optional<std::string> beas =
        LocalStorageVM::PlayerSpecificBucket()->Get<std::string>(std::string(KelvPlayerVM::PlayerKey));
    ASSERT_TRUE(beas);
    Click("AccountBtn");
    Click("Sign out");
    BackToMenu();
    SignUp("Ida Idle", kEmail, kIdleSyncPassword);
    const KelvSessionIDTypeNew own = OpenIdle().Session->ID;
    Game().Advance(2000);
    LeaveIdle();

    // Bea's progress lands in Ida's place while the game is closed, as a copy from another device would.
    LocalStorageVM::PlayerSpecificBucket()->SetValue(std::string(KelvPlayerVM::PlayerKey), *beas);
    Game().Restart();
    Await();
    if (MainMenuScene* menu = Game().Showing<MainMenuScene>()) {
        Click(menu->KelvBtn);
    }
    Game().Ui.WaitUntil([&] { return Game().AlertText().has_value(); }, TimeSpan::FromSeconds(20));
    Await();
    EXPECT_THAT(Game().AlertText(),
                testing::Optional(testing::HasSubstr("belonged to another account. It was set aside untouched")));
    EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(Game(), "idle-another-accounts-save");
    Click("Okay");
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    EXPECT_EQ(Game().AlertText(), std::nullopt) << "told once";
    EXPECT_EQ(Game().Shown<KelvSessionScene>().Session->ID, own) << "the account's own level";
    EXPECT_EQ(KelvPlayerVM::Current().PlayerID, SignIn::PlayerIDOrNull());
    EXPECT_EQ(LocalStorageVM::PlayerSpecificBucket()->Get<std::string>(
                  KelvDamagedFiles::SetAsideKey(KelvPlayerVM::PlayerKey, KelvDamagedFiles::Kind::OtherAccount)),
              beas)
        << "kept whole";
}

// Coins that the operator grants while a level is open are the player's to spend at once: the powers tab reads the
// account as it opens, and a purchase reads it again before it is refused.
TEST_P(AnIdlePlayerAtEachSize, SpendsOnAPowerTheCoinsThatTheOperatorGrantedWhileTheLevelWasOpen) {
    Start();
    SignUp("Ida Idle", kEmail, kIdleSyncPassword);
    KelvSessionScene& level = OpenIdle();
    Click(level.Tabs->IAPBtn);
    Game().Advance(400);
    Await();
    KelvTabBodyIAP& powers = Game().Shown<KelvTabBodyIAP>();
    ASSERT_EQ(powers.NumCoinsLabel->Text(), "You have 0 coins");

    // Granted while she looks at the tab: Time Warp, at 100 coins, is asked about, not refused.
    GrantCoins(500);
    KelvTabBodyIAPRow& warp = *powers.Rows().at(KelvPowerType::AdvanceTimeHour);
    ASSERT_EQ(warp.UseBtnLine1->Text(), "Purchase");
    const int price = KelvPower::Cost(KelvPowerType::AdvanceTimeHour, false);
    Click(warp.UseBtn);
    ASSERT_THAT(Game().AlertText(), testing::Optional(testing::StartsWith(
                                        fmt::format("Are you sure you want to spend {} coins on this power?", price))));
    EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
    Click("Yes");
    Game().Settle();
    Game().Ui.WaitUntil([&] { return powers.NumCoinsLabel->Text() == KelvTabBodyIAP::CoinsText(500 - price); },
                        TimeSpan::FromSeconds(20));

    // Granted while the tab is shut: it says so as it opens again.
    Click(level.Tabs->CloseTabsBtn);
    GrantCoins(1000);
    Click(level.Tabs->IAPBtn);
    Game().Ui.WaitUntil([&] { return powers.NumCoinsLabel->Text() == KelvTabBodyIAP::CoinsText(1500 - price); },
                        TimeSpan::FromSeconds(20));
    Look("idle-powers-after-a-grant");
}

// Gifts from the team come in as the player syncs, and she puts the device down with the first one open; back hours
// later, her touch wakes the level, whose time away waits behind the gifts, where it opened over them: the windows
// open alone, one after the other in the order they came, and none is lost.
TEST_P(AnIdlePlayerAtEachSize, ComesBackHoursLaterToTheGiftsAndThenTheTimeAwayOneWindowAtATime) {
    Start();
    SignUp("Gil Gifted", kEmail, kIdleSyncPassword);
    KelvSessionScene& level = OpenIdle();
    const PlayerIDType me = SignIn::PlayerIDOrNull().value();
    Server->Core().Db.Write([&](server::Transaction& db) {
        server::GiveKelvGift(db, me, KelvGift{.AP = 5, .Message = "A present from the team"});
        server::GiveKelvGift(db, me, KelvGift{.AP = 2, .Message = "And another"});
    });
    const double ap = KelvPlayerVM::Current().AvailableAP;
    Click(Game().Shown<TopRightControl>().TopRightBtn);
    Click("Sync");
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvGiftAppliedDialog>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();

    // Two hours with the device put down; then she taps the window in front of her.
    Game().Ui.PassTime(TimeSpan::FromHours(2));
    Game().Ui.Step();
    Game().Click(Game().Shown<KelvGiftAppliedDialog>().TopMessage);
    Game().Advance(1500);
    const std::vector<std::string> seen =
        test::CloseWindowsInTurn(level.GenericContainer(), [&, shown = 0](Dialog& window) mutable -> std::string {
            if (++shown == 2) {
                EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
                test::SaveAsShown(Game(), "idle-gifts-and-time-away-in-turn");
            }
            std::string name = window.Owner().Name();
            if (const auto* gift = dynamic_cast<const KelvGiftAppliedDialog*>(&window)) {
                name = gift->TopMessage->PlainText();
                Click(gift->OkayBtn);
            } else if (const auto* away = dynamic_cast<const IdleTimeDialog*>(&window)) {
                name = "time away";
                Click(away->CloseBtn);
            } else {
                Back();
            }
            Game().Advance(500);
            return name;
        });
    EXPECT_THAT(seen, testing::ElementsAre("A present from the team", "And another", "time away"));
    EXPECT_EQ(KelvPlayerVM::Current().AvailableAP, ap + 7);
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, AnIdlePlayerAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

}  // namespace
}  // namespace quorvel
