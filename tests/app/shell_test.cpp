#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/battles/kelv_battle_menu.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/notifications/push_notifications.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/openers/idle.hpp"
#include "client/screens/community/chat/chat_room_numbers.hpp"
#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/screens/mods/development/mod_development_dialog.hpp"
#include "client/screens/settings/settings_scene.hpp"
#include "client/screens/settings/startup_screen_setting.hpp"
#include "client/shell/app_controller.hpp"
#include "client/shell/debug/debug_menu.hpp"
#include "client/shell/dialogs/error_dialogs.hpp"
#include "client/shell/display_options.hpp"
#include "client/shell/links/scene_openers.hpp"
#include "client/shell/stack_tabs.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/dialogs/pointer_dialogs.hpp"
#include "client/ui/notifications/banner_notification.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/loop/frame_loop.hpp"
#include "engine/scene/stage.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/settings/create_mode.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/protocol/community/chat_room.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/app/shown_faults.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;
using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Designated initializers must follow the order in which the members are declared, which is why
// Shift stands before Control below.
constexpr Modifiers kCtrl{.Control = true};
constexpr Modifiers kCtrlShift{.Shift = true, .Control = true};

// The least a screen can be, a page with a name, so that SceneName() can tell which tab or stack
// entry is on show.
class NamedScene final : public Screen {
public:
    NamedScene(StackRef stack, std::string name) : Screen(stack, std::move(name)) {}

private:
    void Build() override { ScreenPage(); }
};

/// A screen with a world of its own, as the screens that show a map have.
class MapStageScene final : public Screen {
public:
    MapStageScene(StackRef stack, std::string name) : Screen(stack, std::move(name)) {}

private:
    void Build() override {
        ScreenPage();
        // The root is named after the screen, so a screen called "Beneath" owns "Beneath stage".
        // The sweeping test finds worlds by that name.
        GetScene()->SetWorldRoot(Object::Create(GetScene()->Name() + " stage"));
    }
};

/// Gets as far as a panel at the top of the tree and a world under the tab's, and then fails: by throwing, or by
/// returning without a word.
class BrokenSceneInfo final : public SceneInfo {
public:
    // The parameter is moved into the base, so LoadScene reads the base's Stack and not the
    // emptied argument.
    BrokenSceneInfo(StackRef stack, bool throws) : SceneInfo(std::move(stack)), _throws(throws) {}

private:
    // The continuation is left unnamed and is not called on either path, so the loader never hears
    // of a finished scene.
    void LoadScene(Continuation) override {
        Object::Create("Half-built panel");
        // The Scene is a local and ends with this call, by return or by throw. What it put under
        // the tab's world root is left for the sweep to find.
        const Scene halfBuilt(Stack, "Half-built", nullptr, &Object::Create("Half-built stage"));
        if (_throws) {
            throw std::runtime_error("The map would not load");
        }
    }

    bool _throws;
};

// Keeps the order of the input, which the ElementsAre checks rely on. The pointers are followed
// unchecked, so none may be null.
std::vector<std::string> NamesOf(const std::vector<Object*>& objects) {
    std::vector<std::string> names;
    for (const Object* object : objects) {
        names.push_back(object->Name());
    }
    return names;
}

// GoogleTest builds a new fixture for each TEST_F, so the tests do not share a TestApp object.
// Within one test, Restart() is the way to begin again.
struct TheGame : testing::Test, test::TestApp {
    // Ctrl+T opens a tab and brings it forward, and the push then lands on that tab. After
    // OpenTabs({"Second", "Third"}) position 0 is the tab the app started with, 1 is Second, and 2
    // is Third, which is on show.
    void OpenTabs(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            Press(KeyCode::T, kCtrl);
            Push<NamedScene>(name);
        }
    }

    // Climbs from the current controller to the enclosing view and comes down again to the strip
    // of tabs. The position is a child index from 0, so after a drag or a close the same number
    // may name another tab; ask again instead of keeping the reference.
    Object& Tab(int position) {
        return Controller().Owner().GetInParents<View>()->Owner().RequireInChildren<StackTabs>().TabsContainer->Child(
            position);
    }
};

TEST_F(TheGame, StartsInOrderAndStaysQuietWithNoServerAndNothingStored) {
    // The ".*" between the pieces makes this a check of order as well as of presence: sign-in has
    // to return False before start-up is done, and the scene stack comes after that.
    EXPECT_THAT(
        Logging::GetBuffer(),
        testing::ContainsRegex("Starting ver=.*VMManager: Done starting.*SignInPersistence returned "
                               "False.*Done starting. Screen = 1280 / 800 dpi=[0-9.]+ Screen.dpi=96 isPhone=False "
                               "timeScale=1 safeArea=\\(0, 0, 1280, 800\\).*InitSceneStack"));
    Ui.Settle();
    // Goes past the first minute, so that work which runs once a minute is also shown to raise no
    // alert and no dialog.
    for (int second = 0; second < 125; ++second) {
        Skip(TimeSpan::FromSeconds(1));
    }
    EXPECT_EQ(AlertText(), std::nullopt);
    EXPECT_EQ(Showing<Dialog>(), nullptr);
    EXPECT_EQ(Ui.Step(30), 0);
}

TEST_F(TheGame, SweepsAwayWhatAScreenThatFailedToLoadLeftButKeepsTheWorldsThatTabsStillUse) {
    using testing::ElementsAre;
    using testing::IsSupersetOf;
    // A lambda and not a stored list, because the worlds are read again after each step.
    const auto worlds = [this] { return NamesOf(Controller().WorldRoot().Children()); };
    // The second round needs a clean start, which the Escape and the empty check at the end of the
    // first one give it.
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throws" : "returns without a scene");
        Push<MapStageScene>("Beneath");
        Push<MapStageScene>("Leaving");
        // The popped screen's world slides away for a while after its entry has left the stack.
        ASSERT_TRUE(Stack().Pop(nullptr));
        // Pushed while the popped screen's world is still sliding away, so that the sweep meets a
        // world in use that no entry on the stack accounts for.
        Stack().Push(std::make_shared<BrokenSceneInfo>(Stack(), throws));
        AllowCrashes();
        Ui.Step(2);

        // The list is exact: any root the failed load had left, such as its panel, would show up
        // here as a fourth name.
        EXPECT_THAT(NamesOf(Stage::Current().Roots()), ElementsAre("Driver", "Application", "WorldRoot_SC_0"));
        // Four names, two for each screen: Beneath is still on the stack, and Leaving is only
        // still in motion. A sweep that went by the stack's entries alone would take the last two.
        EXPECT_THAT(worlds(),
                    ElementsAre("Beneath stage", "WorldCamera_Beneath", "Leaving stage", "WorldCamera_Leaving"));
        EXPECT_THAT(Logging::GetBuffer(), HasSubstr("CleanRoot: Deleting root object Half-built panel"));
        EXPECT_THAT(Logging::GetBuffer(), HasSubstr("CleanRoot: Deleting object WorldCamera_Half-built in "
                                                    "WorldRoot_SC_0"));
        // Only the throw puts up a dialog to close. The silent return has none, so a click on
        // Close would find nothing.
        if (throws) {
            Click("Close");
            // The frame loop rests a while after an error.
            Skip(TimeSpan::FromSeconds(11));
        }
        Settle();
        EXPECT_EQ(SceneName(), "Beneath");
        EXPECT_THAT(worlds(), ElementsAre("Beneath stage", "WorldCamera_Beneath"));
        // Popping Beneath takes its stage and camera with it, so nothing is left under the world
        // root.
        Press(KeyCode::Escape);
        EXPECT_THAT(worlds(), testing::IsEmpty());
    }
}

TEST_F(TheGame, ShowsErrorsEatenAtStartUpOnlyToThoseWhoAskAndOnlyLater) {
    AllowCrashes();
    // Counts over the whole log so far, so only the difference between two calls says that
    // something new was reported.
    const auto reported = [] { return SharedUtility::NumOccurancesOf(Logging::GetBuffer(), "Update() failed with"); };
    // Steps through 40 seconds and notes each second in which the count rose. Two reports within
    // one second would give one entry, which the size check would then catch.
    const auto secondsWithReports = [&] {
        std::vector<int> seconds;
        for (int second = 1; second <= 40; ++second) {
            const int before = reported();
            Skip(TimeSpan::FromSeconds(1));
            if (reported() > before) {
                seconds.push_back(second);
            }
        }
        return seconds;
    };
    Player player = Player::Create(PlayerIDType(5), std::nullopt, "Ada");
    // The flag is set before the sign-in, so the player is signed in with it already on.
    player.Flags.Enable(PlayerFlags::ShowAllErrors);
    SignIn::DoSignIn(player, EncodedAuth("ada@example.com", "s3cret"));
    App().EatenErrors.push_back(std::make_exception_ptr(std::runtime_error("first")));
    App().EatenErrors.push_back(std::make_exception_ptr(std::runtime_error("second")));
    const std::vector<int> seconds = secondsWithReports();
    // An assertion that stops the test, because both entries are indexed next.
    ASSERT_EQ(seconds.size(), 2u);
    // The first report waits at least 20 seconds and the second at least 10 more. At the earliest
    // they come at about 20 and 30, which leaves room within the 40 seconds watched.
    EXPECT_GE(seconds[0], 20);
    EXPECT_GE(seconds[1] - seconds[0], 10);

    // With nobody signed in there is no player who asked for all errors, so the third one has to
    // stay out of the log for the full 40 seconds.
    SignIn::DoSignOut();
    App().EatenErrors.push_back(std::make_exception_ptr(std::runtime_error("third")));
    EXPECT_TRUE(secondsWithReports().empty());
}

TEST_F(TheGame, WritesTheDeviceTheIdleSavesAndTheMapModeIntoEveryErrorReport) {
    const std::string report = ErrorHandlerVM::DebugInfo(std::nullopt, "none");
    const std::size_t device = report.find("deviceUniqueIdentifier=");
    const std::size_t idle = report.find("\nKELV: ");
    const std::size_t maps = report.find(" 3d=");
    // npos is the largest size_t, so a marker that is absent would pass as one that comes last.
    // These three checks have to go before the comparisons.
    ASSERT_NE(device, std::string::npos);
    ASSERT_NE(idle, std::string::npos) << report;
    ASSERT_NE(maps, std::string::npos) << report;
    EXPECT_LT(device, idle);
    EXPECT_LT(idle, maps) << "the Idle saves come before the map mode";
}

TEST_F(TheGame, RunsItsMinuteListAMinuteAfterStartingAndLivesThroughATimersError) {
    int minutes = 0;
    // Declared after the counter and so destroyed before it, while the int that the listener
    // refers to still exists.
    Lifetime listening;
    AppController::Installed().EveryMinute.Add(listening, [&](StackRef) { ++minutes; });
    // Stops at 58 seconds, short of the minute, and then goes on to 61. The margin on both sides
    // leaves room for time spent in starting.
    for (int second = 0; second < 58; ++second) {
        Skip(TimeSpan::FromSeconds(1));
    }
    EXPECT_EQ(minutes, 0);
    Skip(TimeSpan::FromSeconds(3));
    EXPECT_EQ(minutes, 1);

    AllowCrashes();
    // A delay of 0 makes the timer due at once, so it throws within the 50 that Advance runs. The
    // push after it shows that the app still takes on new screens.
    TimerVM::Delay("Broken", 0, [] { throw std::runtime_error("A timer broke"); });
    Advance(50);
    Push<NamedScene>("After");
    EXPECT_EQ(SceneName(), "After");
}

TEST_F(TheGame, CountsDownToARealTimeTournamentThatAPushTellsOf) {
    // The server clock is set first, because the start time below is reckoned from
    // ServerTimeVM::Now(). Both the push and the countdown then go by one clock.
    ServerTimeVM::GotServerTime(TimeZk::UtcNow(), Stopwatch());
    PushNotifications::Installed().ShowTournamentBanner.Raise(9, "Cup", ServerTimeVM::Now() + TimeSpan::FromMinutes(4));
    Settle();
    const BannerNotification* banner = BannerNotification::ActiveOpt();
    // Has to stop the test on null, since the banner is followed from here on.
    ASSERT_NE(banner, nullptr);
    EXPECT_THAT(banner->MainLabel->Text(), testing::StartsWith("Real-time tournament starts in 4 minutes"));

    // The window narrowed to a phone's while it is up keeps the whole banner on screen.
    Ui.Resize(test::kPhoneScreen);
    Settle();
    // Measured only after the resize has settled. All four edges are compared, so a banner that is
    // too wide fails as well as one that is merely off to a side.
    const engine::Rect shown = banner->RectTransform().ScreenRect();
    EXPECT_GE(shown.XMin(), 0);
    EXPECT_LE(shown.XMax(), test::kPhoneScreen.Size.x);
    EXPECT_GE(shown.YMin(), 0);
    EXPECT_LE(shown.YMax(), test::kPhoneScreen.Size.y);
}

TEST_F(TheGame, OpensALinkToCreateAGameOnAMapWithTheDefaultRulesOnThatMap) {
    const MapIDType caldera(36812);
    // The same link is opened at both sizes. The screen is closed at the end of each round, so
    // that the wait in the second cannot be met by the first round's screen.
    for (const auto& size : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(size);
        SendrakSceneController::StartCreateGame(Stack(), true, caldera);
        Ui.WaitUntil([&] { return Showing<CreateGame>() != nullptr; });
        Settle();
        CreateGame& screen = *Showing<CreateGame>();
        EXPECT_EQ(screen.Mode, CreateMode::CustomSinglePlayerGame);
        // The map comes from the link while the template has the ID for none assigned, so the
        // rules are the defaults and not those of a stored template.
        EXPECT_EQ(screen.BuildingSettings->MapID, caldera);
        EXPECT_EQ(screen.BuildingSettings->ID, GameTemplate::NonAssignedTemplateID);
        // Names are compared in the form Literal gives them, as the label holds rich text. In the
        // header below, the "*" stands outside the literal part.
        EXPECT_EQ(screen.MapNameLabel->Text(), RichTextUtility::Literal("Caldera"));
        EXPECT_EQ(screen.TemplatesHeader->Text(), "Template: " + RichTextUtility::Literal("Custom Game") + "*");
        // Pictures are written only when the variable names a folder. The width goes into the file
        // name, so the two rounds do not overwrite each other.
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("create-with-map-{}.png", size.Size.x));
        }
        screen.Close();
        Settle();
    }
}

TEST_F(TheGame, OpensOnTheIdleModeForWhoeverHasPlayedItHereUnlessTheyChoseTheMainGame) {
    ASSERT_NE(Showing<MainMenuScene>(), nullptr);
    // Creating the player is what counts as having played. The choice of screen is made at
    // start-up, hence the restart before looking.
    KelvPlayerVM::Create();
    Restart();
    // Either screen will do, as both belong to the idle mode.
    Ui.WaitUntil([&] { return Showing<KelvMainMenu>() != nullptr || Showing<KelvSessionScene>() != nullptr; });

    // The idle player still exists here, so this shows that an explicit choice wins over having
    // played.
    StartupScreenSetting::SetSetting(StartupScreen::Quorc);
    Restart();
    EXPECT_NE(Showing<MainMenuScene>(), nullptr);
}

TEST_F(TheGame, StartsTheIdleModeAfreshOverADamagedPlayerFileAndSaysSoOnce) {
    KelvPlayerVM::Create();
    // Overwrites the player just created with text that cannot be read, under the same key, so the
    // next start comes upon it.
    LocalStorageVM::PlayerSpecificBucket()->SetValue(std::string(KelvPlayerVM::PlayerKey), std::string("<h Avail"));
    Restart();
    Ui.WaitUntil([&] { return AlertText().has_value(); });
    EXPECT_THAT(*AlertText(), HasSubstr("Your Idle progress on this device could not be read"));
    Click("Okay");
    Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
    // The start puts an entry under a key of its own for the damaged file, apart from the key that
    // the new player uses.
    EXPECT_TRUE(LocalStorageVM::PlayerSpecificBucket()->ValueExists("Damaged_KelvPlayer"));

    // By now a readable player has been stored, so the second start goes straight to the session
    // without the alert.
    Restart();
    Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
    EXPECT_EQ(AlertText(), std::nullopt) << "told once";
}

TEST_F(TheGame, SavesTheIdleModeAgainOnceCoinsAreSpent) {
    // Cleared first, so that the flag found below can only come from the event.
    KelvPersistence::SetIsDirty(false);
    SignInUtility::Installed().CoinsChanged.Raise();
    EXPECT_TRUE(KelvPersistence::IsDirty());
}

TEST_F(TheGame, ReadsTheIdleModesUnsentChangesFromEachPlayerThatSignsIn) {
    // Signs in and then announces the change, the step that follows a sign-in. The tests that look
    // at what is read for a new player need both, in this order.
    const auto signInAs = [](int id) {
        SignIn::DoSignIn(Player::Create(PlayerIDType(id), std::nullopt, "Ada"),
                         EncodedAuth("ada@example.com", "s3cret"));
        SignInUtility::PostAutoSignInOrSignInChanged();
    };
    signInAs(7);
    KelvPersistence::SetIsDirty(true);
    signInAs(8);
    EXPECT_FALSE(KelvPersistence::IsDirty()) << "the first player's unsent changes are not the second's";
    // Coming back to player 7 finds the flag set again: it is kept for each player and is neither
    // lost nor carried over when another signs in.
    signInAs(7);
    EXPECT_TRUE(KelvPersistence::IsDirty());
}

TEST_F(TheGame, CountsAButtonHeldDownAsActivity) {
    // No other input follows for 61 seconds, so only the button still held can keep the time since
    // the last input under a second.
    Ui.Pointer(PointerPhase::Down, {640, 400});
    Skip(TimeSpan::FromSeconds(60));
    Skip(TimeSpan::FromSeconds(1));
    EXPECT_LT(App().SinceLastInput.Elapsed(), TimeSpan::FromSeconds(1));

    // Once the button is up the same 60 seconds count in full as idle time.
    Ui.Pointer(PointerPhase::Up, {640, 400});
    Skip(TimeSpan::FromSeconds(60));
    EXPECT_GE(App().SinceLastInput.Elapsed(), TimeSpan::FromSeconds(60));
}

TEST_F(TheGame, KeepsTheStoredFrameRate) {
    EXPECT_EQ(FrameLoop::Current().TargetFrameRate, 60);
    // The stored rate is read at start-up. The log line checked below confirms that the 30 came
    // from storage.
    LocalStorageVM::SharedBucket()->SetValue("TargetFrameRate", std::int32_t{30});
    Restart();
    EXPECT_EQ(FrameLoop::Current().TargetFrameRate, 30);
    EXPECT_THAT(Logging::GetBuffer(), HasSubstr("Read stored target framerate of 30"));
}

TEST_F(TheGame, KeepsTabsIndependentAndWalksThemInTheirVisibleOrder) {
    OpenTabs({"Second", "Third"});
    // Third is dropped on the first place, so the order becomes Third, the first tab, Second.
    // Stepping back from position 0 wraps round to Second at the end, where the order of opening
    // would have given another tab.
    Ui.Drag(Ui.CenterOf(Tab(2)), Ui.CenterOf(Tab(0)));
    Press(KeyCode::Tab, kCtrlShift);
    EXPECT_EQ(SceneName(), "Second");

    // Escape pops Second but leaves its tab open at the last place, showing what lay beneath.
    // Stepping forward from there wraps round to Third at position 0.
    Press(KeyCode::Escape);
    EXPECT_NE(SceneName(), "Second");
    Press(KeyCode::Tab, kCtrl);
    EXPECT_EQ(SceneName(), "Third");
}

TEST_F(TheGame, ClosesEveryTabButTheLast) {
    OpenTabs({"Second", "Third", "Fourth"});
    // A middle click closes the first tab without going to it, so Fourth stays on show. Second now
    // has position 0, and the click and Ctrl+W below close it, which brings up Third.
    Ui.Click(Tab(0), MouseButton::Middle);
    EXPECT_EQ(SceneName(), "Fourth");
    Click(Tab(0));
    Press(KeyCode::W, kCtrl);
    EXPECT_EQ(SceneName(), "Third");

    // Turning tabs off leaves one controller, the one on show. With tabs back on, Ctrl+W has only
    // that one to act on and must leave it open.
    DisplayOptions::SetStackTabsEnabled(false);
    EXPECT_EQ(SceneControllers::All().size(), 1u);
    DisplayOptions::SetStackTabsEnabled(true);
    Press(KeyCode::W, kCtrl);
    EXPECT_EQ(SceneName(), "Third");

    // Signing in as somebody else keeps only the tab that did it.
    OpenTabs({"Fifth", "Sixth"});
    // Three tabs are open, Third, Fifth and Sixth, so the last but one is Fifth. It is not the tab
    // on show, which proves that the tab named in the event is kept and not the current one.
    SignInUtility::Installed().CloseOtherTabs.Raise(SceneControllers::All().end()[-2]->Stack());
    Settle();
    ASSERT_EQ(SceneControllers::All().size(), 1u);
    EXPECT_EQ(SceneName(), "Fifth");
}

TEST_F(TheGame, ClosesATabInTheBackgroundByItsCloseButtonWithoutShowingIt) {
    OpenTabs({"Second", "Third"});
    const std::vector<engine::Button*> buttons = Tab(1).GetAllInChildren<engine::Button>();
    // Exactly one button in the tab means that the front one is its close button.
    ASSERT_EQ(buttons.size(), 1u);
    Click(buttons.front()->Owner());
    Settle();
    EXPECT_EQ(SceneControllers::All().size(), 2u);
    EXPECT_EQ(SceneName(), "Third");
}

TEST_F(TheGame, OpensAGameThatArrivesForATabThatHasBegunToCloseNowhere) {
    OpenTabs({"Second"});
    SceneController& closing = Controller();
    // Taken before the destroy, as a game being prepared would have held on to it.
    const StackRef stack = closing.Stack();
    closing.Owner().Destroy();
    // The tab goes at the end of the frame; a game that was being prepared for it may come in the meantime.
    Open::SinglePlayerGame(stack, nullptr);
    Open::MultiPlayerGame(stack, GameIDType(5), "late", false);
    Settle();
    EXPECT_EQ(SceneControllers::All().size(), 1u);
    EXPECT_EQ(SceneName(), "Main Menu");
}

TEST_F(TheGame, RunsTheIdleModeInOneTabAtATime) {
    using IdleMenu = SceneInfoFor<NamedScene>;
    SendrakSceneController::IsKelvMainMenu() = [](const SceneInfo& entry) {
        return dynamic_cast<const IdleMenu*>(&entry) != nullptr;
    };
    // The opener is filled with the same type that the rule above looks for. If the two differed,
    // the second start would not notice the first.
    Open::Kelv.Fill([](StackRef stack) { StackOf(stack).Push(std::make_shared<IdleMenu>(stack, "Idle")); });
    SendrakSceneController::StartKelv(Stack());
    Settle();
    EXPECT_EQ(SceneName(), "Idle");

    // The idle menu stays open in the first tab while the new one asks for it. The new tab gets
    // the alert and stays on its own screen.
    Press(KeyCode::T, kCtrl);
    SendrakSceneController::StartKelv(Stack());
    Settle();
    EXPECT_EQ(AlertText(), "Quorvel Idle may only be started in one tab at a time.");
    EXPECT_NE(SceneName(), "Idle");
}

TEST_F(TheGame, ShowsTheErrorOfAHandlerAndLivesOn) {
    AllowCrashes();
    Press(KeyCode::E, kCtrlShift);
    Click("Cause error");
    Advance(100);
    Click("Show details");
    EXPECT_THAT(Showing<ErrorHandlerDialog>()->DetailsInput->Text(), HasSubstr("Called for by user"));

    // The debug menu lies beneath the error dialog and has to outlive it, as the next click goes
    // to one of its buttons.
    Click("Close");
    EXPECT_EQ(Showing<ErrorHandlerDialog>(), nullptr);
    Click("Clean storage");
    EXPECT_EQ(Showing<DebugMenu>()->Text->Text(), "Nothing to clean");
}

// What the gallery's check and the journeys look for: a finished screen shows no error dialog, and no text that stands
// for what failed or has not arrived yet.
TEST_F(TheGame, FindsTheErrorDialogsAndPlaceholdersOnScreen) {
    Ui.Settle();
    EXPECT_THAT(test::FindErrorsAndPlaceholders(), IsEmpty()) << "the menu as it starts";
    AllowCrashes();
    // Shown names the case in a failure message, Show puts it on screen, and Found is part of the
    // finding expected for it.
    const struct {
        const char* Shown;
        std::function<void()> Show;
        const char* Found;
    } cases[] = {
        {"could not connect", [&] { CouldNotConnectDialog::Show(Stack(), "Test"); }, "is an error dialog"},
        {"a crash", [&] { Show<ErrorHandlerDialog>(ErrorHandler::Crash{.Details = "Broken"}); }, "is an error dialog"},
        {"a template not yet known", [&] { AlertVM::DoPopup(Stack(), "Template: (loading...)"); },
         "shows a placeholder: \"Template: (loading...)\""},
        {"a text still loading", [&] { AlertVM::DoPopup(Stack(), "Loading..."); }, "shows a placeholder"},
        {"an error in a text", [&] { AlertVM::DoPopup(Stack(), "Could not connect to the server"); }, "shows an error"},
    };
    for (const auto& each : cases) {
        each.Show();
        Ui.Settle();
        EXPECT_THAT(test::FindErrorsAndPlaceholders(), Contains(HasSubstr(each.Found))) << each.Shown;
        // Closes until no dialog is left, since a case may put up more than one. Each round
        // settles before asking again, so that the closed one has gone.
        while (Dialog* open = Showing<Dialog>()) {
            open->CloseDialog();
            Ui.Settle();
        }
        // Also makes certain that the next case starts from a screen without findings.
        EXPECT_THAT(test::FindErrorsAndPlaceholders(), IsEmpty()) << each.Shown << " closed";
    }
}

TEST_F(TheGame, CtrlShiftMClosesAnOpenModDevelopmentDialogForWhoeverMayNotOpenOne) {
    // Covers nobody signed in and then an ordinary player. Neither may open the dialog, yet the
    // shortcut still has to close one that is open.
    for (const bool signedIn : {false, true}) {
        if (signedIn) {
            SignIn::DoSignIn(Player::Create(PlayerIDType(7), std::nullopt, "Ada"),
                             EncodedAuth("ada@example.com", "s3cret"));
        }
        // Opened directly, because the shortcut would not open it for these players.
        ShowPersistentDialog<ModDevelopmentDialog>(Stack());
        Settle();
        ASSERT_NE(Showing<ModDevelopmentDialog>(), nullptr);
        Press(KeyCode::M, kCtrlShift);
        Settle();
        EXPECT_EQ(Showing<ModDevelopmentDialog>(), nullptr) << signedIn;
    }
}

TEST_F(TheGame, OffersTheScreenOrientationsThatOnlyAPhoneCanTake) {
    Press(KeyCode::E, kCtrlShift);
    Click("Orientation: LandscapeLeft");
    EXPECT_EQ(AlertText(), "Change Screen Orientation (mobile device only)");
    Click("Portrait");
    EXPECT_EQ(AlertText(), std::nullopt);
    // Choosing Portrait closes the list, but the label keeps the orientation the window really
    // has. The log says why.
    EXPECT_EQ(Showing<DebugMenu>()->OrientationBtn->Text(), "Orientation: LandscapeLeft");
    EXPECT_THAT(Logging::GetBuffer(),
                HasSubstr("Asked for Portrait; this window cannot turn, so it stays LandscapeLeft"));
}

TEST_F(TheGame, SwitchesStackTracesInTheLogForTheRestOfTheRunOnly) {
    Press(KeyCode::E, kCtrlShift);
    Click("Stack traces: False");
    EXPECT_EQ(Showing<DebugMenu>()->StackTracesBtn->Text(), "Stack traces: True");
    Logging::Log("Test", "traced");
    // A trace belongs to the same log entry as its message, after a line break, so the last entry
    // holds both.
    EXPECT_THAT(Logging::GetBufferLines().back(), HasSubstr("Test: traced\n  at "));

    // Reopening the menu shows that the setting outlives the dialog. The restart further down
    // shows that it does not outlive the run.
    Click("Close");
    Press(KeyCode::E, kCtrlShift);
    EXPECT_EQ(Showing<DebugMenu>()->StackTracesBtn->Text(), "Stack traces: True");
    Restart();
    Press(KeyCode::E, kCtrlShift);
    EXPECT_EQ(Showing<DebugMenu>()->StackTracesBtn->Text(), "Stack traces: False");
    Logging::Log("Test", "plain");
    // Ending with the message itself means that no trace follows it.
    EXPECT_THAT(Logging::GetBufferLines().back(), testing::EndsWith("Test: plain"));
}

TEST_F(TheGame, TellsTheServerTheLastClanMessageThatTheNewPlayerSawAfterEverySignInChange) {
    // One message in each of two rooms, 42 in room 5 and 77 in room 6. The clan's number picks the
    // room, so each sign-in has to find its own.
    ChatRoomIDStorage::RegisterSeenMessage(ChatRoomMessage{.ChatRoomID = 5, .ID = 42});
    ChatRoomIDStorage::RegisterSeenMessage(ChatRoomMessage{.ChatRoomID = 6, .ID = 77});
    // A reference, so that each round reads what the latest sign-in left there. A copy would stay
    // at the value from before the loop.
    const std::optional<std::int64_t>& sent = MessageExtrasVM::Up().HighestKnownClanChatRoomMessageID;
    // The first pair spells out the types and the braced ones after it take theirs from it. The
    // player without a clan comes last, so the 77 before it has to be cleared and not just left
    // alone.
    for (const auto& [clan, expected] : {std::pair(std::optional(ClanIDType(5)), std::optional<std::int64_t>(42)),
                                         {ClanIDType(6), 77},
                                         {std::nullopt, std::nullopt}}) {
        Player player = Player::Create(PlayerIDType(7), std::nullopt, "Ada");
        player.ClanID = clan;
        SignIn::DoSignIn(player, EncodedAuth("ada@example.com", "s3cret"));
        SignInUtility::PostAutoSignInOrSignInChanged();
        EXPECT_EQ(sent, expected);
    }
}

TEST_F(TheGame, LetsTheDebugMenuRaiseTheLargestInterfaceScale) {
    // Opens the settings anew each time, so the slider is built with the limit then in force. The
    // limit is read before Escape closes the screen that owns the slider.
    const auto largest = [this] {
        Open::Settings(Stack());
        Settle();
        const float max = Showing<SettingsScene>()->UIScaleSlider->Max();
        Press(KeyCode::Escape);
        return max;
    };
    const float usual = largest();
    // Words are separated by commas, and the unrelated Log_x must not keep the one after it from
    // working. "big" is no number and gives 4.
    for (const auto& [words, expected] : {std::pair("Log_x,MaxUIScale_3.5", 3.5f), {"MaxUIScale_big", 4.f}}) {
        Press(KeyCode::E, kCtrlShift);
        Fill(Showing<DebugMenu>()->DebugBox, words);
        Click("Close");
        EXPECT_FLOAT_EQ(largest(), expected) << words;
    }
    // Shows that the 4 above was set by the word and is not simply the limit that held before.
    EXPECT_NE(usual, 4.f);
}

TEST_F(TheGame, LetsTheDebugMenuSetTheIdlePanelsHeightAndTheBattlePollsPace) {
    EXPECT_FALSE(KelvTabs::ForceOpenSize());
    EXPECT_EQ(KelvBattleWaitingScene::SleepBetweenRefreshes(), 3000);
    struct Case {
        const char* Words;
        float OpenSize;
        int Pace;
    };
    // A word that names no number takes the usual value; a word left out keeps what an earlier one set.
    for (const Case& typed :
         {Case{"OpenSize_250.5,SleepBetweenRefreshes_500", 250.5f, 500},
          Case{"OpenSize_tall,SleepBetweenRefreshes_soon", 300, 3000}, Case{"SleepBetweenRefreshes_1200", 300, 1200}}) {
        Press(KeyCode::E, kCtrlShift);
        Fill(Showing<DebugMenu>()->DebugBox, typed.Words);
        Click("Close");
        ASSERT_TRUE(KelvTabs::ForceOpenSize()) << typed.Words;
        // In the third round the 300 is left over from the second, as only the pace is typed then.
        EXPECT_FLOAT_EQ(*KelvTabs::ForceOpenSize(), typed.OpenSize) << typed.Words;
        EXPECT_EQ(KelvBattleWaitingScene::SleepBetweenRefreshes(), typed.Pace) << typed.Words;
    }
}

TEST_F(TheGame, GivesTheScaleBackToTheScreenWhenTheDebugMenuResetsIt) {
    // The reset is made on a large window with a scale of 2, and the window then shrinks to a
    // phone's. A scale fixed at the moment of the reset would no longer match the base scale.
    Ui.Resize({.Size = {2560, 1600}, .Scale = 2});
    Settle();
    Press(KeyCode::E, kCtrlShift);
    Click("Reset UI scale");
    Click("Close");
    Ui.Resize(test::kPhoneScreen);
    Settle();
    EXPECT_FLOAT_EQ(UIScale::CanvasScale(), UIScale::BaseUIScale());
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << "the main menu at the phone's size";
}

TEST_F(TheGame, ListsStoredValuesButNeverTheSignIn) {
    LocalStorageVM::SharedBucket()->SetValue(SignInPersistence::Key, "s3cret");
    // Shares the start of its name with the sign-in's key, so one filter lists both. Its value is
    // printed in full, which shows that the sign-in's is held back and not that values are left
    // out altogether.
    LocalStorageVM::SharedBucket()->SetValue("SignInColour", "blue");
    Press(KeyCode::E, kCtrlShift);
    DebugMenu& menu = *Showing<DebugMenu>();
    Fill(menu.DebugBox, "ListStorage_SignIn");
    Click("List storage");

    EXPECT_THAT(menu.Text->Text(), HasSubstr(" - SignInColour full: blue"));
    EXPECT_THAT(menu.Text->Text(), HasSubstr(" - SignInPersistence "));
    EXPECT_THAT(menu.Text->Text(), Not(HasSubstr("s3cret")));
}

TEST_F(TheGame, RemembersTheChoiceOf3dMapsAndOverridesItOnce) {
    // A plain true stored under this key is read as small maps only, not as On.
    LocalStorageVM::PlayerSpecificBucket()->SetValue("Wants3d", true);
    EXPECT_EQ(DisplayOptions::Wants3dMaps(), Wants3dMapsMode::SmallMapsOnly);
    DisplayOptions::SetWants3dMaps(Wants3dMapsMode::On);
    Restart();

    // The override is used up by the first call, which gives the flat view. The second falls back
    // to On, the choice stored before the restart.
    DisplayOptions::Override3dMapsForNextCall(false);
    EXPECT_EQ(DisplayOptions::VisionTypeFor(nullptr), MapVisionType::UCustom);
    EXPECT_EQ(DisplayOptions::VisionTypeFor(nullptr), MapVisionType::ThreeD);
}

TEST_F(TheGame, OffersAnExperiencedPlayerWithFlatMaps3dOnTheSmallOnes) {
    Player player = Player::Create(PlayerIDType(7), std::nullopt, "Ada");
    // The level is set before the sign-in, so the offer is judged by it.
    player.Level = 12;
    SignIn::DoSignIn(player, EncodedAuth("ada@example.com", "s3cret"));
    const MapDetails map = CreateGridMap({.Territories = 40});
    // Puts up a fresh corner, asks for the offer and runs 100 milliseconds past its delay, so that
    // false means it was not made and not that it was still to come.
    const auto offered = [&] {
        Object& corner = Object::CreateUi("Corner", &GenericContainerOf(Stack()));
        Try3dDialog::CheckShow(Stack(), map, corner, GenericContainerOf(Stack()), [] {});
        Advance(Try3dDialog::kDelayMilliseconds + 100);
        Settle();
        return Showing<Try3dDialog>() != nullptr;
    };

    // The case without an offer goes first, while no dialog can be open from an earlier one.
    DisplayOptions::SetWants3dMaps(Wants3dMapsMode::On);
    EXPECT_FALSE(offered());
    DisplayOptions::SetWants3dMaps(Wants3dMapsMode::Off);
    ASSERT_TRUE(offered());
    Click("Try 3D");
    // Accepting moves the choice from Off to small maps only, and not to On for all maps.
    EXPECT_EQ(DisplayOptions::Wants3dMaps(), Wants3dMapsMode::SmallMapsOnly);
}

TEST_F(TheGame, TheMapBufferAndZoomCutoffAreTypedIntoTheDebugMenuForTheRun) {
    // The defaults are taken from a fresh Tuning, so the test holds whatever their values are.
    const MapCamera::Tuning defaults;
    const auto expectTuned = [](float buffer, float cutoff) {
        // Exact comparison works, since 6 and 0.25 have exact binary forms and the defaults are
        // compared with themselves.
        EXPECT_EQ(MapCamera::Tuned().MapBuffer, buffer);
        EXPECT_EQ(MapCamera::Tuned().ZoomCutoff, cutoff);
    };
    Press(KeyCode::E, kCtrlShift);
    DebugMenu& menu = *Showing<DebugMenu>();
    Fill(menu.DebugBox, "mb_6,zc_0.25");
    expectTuned(defaults.MapBuffer, defaults.ZoomCutoff);  // Only the first test button acts on them.
    Click("Test 1");
    expectTuned(6, 0.25f);

    // What is not a number leaves the value as it was.
    Fill(menu.DebugBox, "mb_wide,zc_nan");
    Click("Test 1");
    expectTuned(6, 0.25f);

    Restart();
    expectTuned(defaults.MapBuffer, defaults.ZoomCutoff);
}

TEST(Options, AreReadOrRefused) {
    using Words = std::vector<std::string>;
    // The link has no flag before it: a lone word without dashes is taken as the deep link, and
    // two such words are refused further down.
    const Options options =
        Options::Parse(Words{"--size", "800x600", "--server", "https://a.example", "quorvel://level?id=50"});
    EXPECT_EQ(options.Size, Vector2Int(800, 600));
    EXPECT_EQ(options.Settings.Server, "https://a.example");
    EXPECT_EQ(options.DeepLink, "quorvel://level?id=50");
    EXPECT_EQ(options.DrawingThreads, 0) << "the window chooses";
    EXPECT_EQ(Options::Parse(Words{"--drawing-threads", "3"}).DrawingThreads, 3);
    EXPECT_FALSE(options.Idle);
    EXPECT_TRUE(Options::Parse(Words{"--idle"}).Idle);

    // Covers a flag without its value, a size without a height, a width of zero, an unknown flag,
    // two links, and thread counts that are zero or no number. Zero is refused when typed,
    // although DrawingThreads holds 0 when the flag is left out.
    for (const Words& bad : {Words{"--size"}, Words{"--size", "800"}, Words{"--size", "0x600"}, Words{"--fast"},
                             Words{"a", "b"}, Words{"--drawing-threads", "0"}, Words{"--drawing-threads", "many"}}) {
        EXPECT_THROW(Options::Parse(bad), UsageError) << bad.back();
    }
}

}  // namespace
}  // namespace quorvel
