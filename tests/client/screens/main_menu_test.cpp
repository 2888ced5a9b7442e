/*
 * Drives the main menu, its multi-player tab, its pagers and the settings screen with simulated
 * clicks, pointer moves and clock steps, then reads the widgets to see what the player would see.
 * The main menu tests run on a TestApp, which can be restarted; the pager, tab, arrow and settings
 * tests run on a TestClient, whose Server holds each request until a test takes it and answers or
 * fails it. Openers such as Open::Tournament are filled with lambdas that record their arguments,
 * so a click can be checked by what it would open. A test acts, steps or settles the interface,
 * and reads afterwards, since labels and pages change only as frames pass. State that a screen
 * reads while it is built, such as the signed-in player, has to be set before that screen is
 * opened.
 */
#include <cstdlib>
#include <filesystem>
#include <set>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/colors/local_colors_persistence.hpp"
#include "client/platform/application/device.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/community.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/platform/services/audio.hpp"
#include "client/screens/account/coins/coin_wheel.hpp"
#include "client/screens/account/help/help_scenes.hpp"
#include "client/screens/account/top_right_control.hpp"
#include "client/screens/levels/single_player_tab.hpp"
#include "client/screens/main_menu/community_tab.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/screens/main_menu/multi_player_tab.hpp"
#include "client/screens/main_menu/play_now_arrow.hpp"
#include "client/screens/settings/settings_scene.hpp"
#include "client/screens/settings/startup_screen_setting.hpp"
#include "client/screens/tournaments/tournament_info_control.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "client/ui/widgets/sliding_tabs.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/graphics/bitmap.hpp"
#include "engine/ui/theme.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/account_message_types.hpp"
#include "shared/foundation/messages/connection_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/singleplayer/levels/non_built_in_level_data.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "shared/viewmodels/storage/stored_options.hpp"
#include "shared/viewmodels/toasts/toast_vm.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;
using testing::HasSubstr;

// Menu and Path dereference whatever Showing finds without a check, so they are for use while the
// main menu is the scene showing. Once another scene is open, ask Showing for that one instead.
struct TheMainMenu : testing::Test, test::TestApp {
    MainMenuScene& Menu() { return *Showing<MainMenuScene>(); }
    SinglePlayerTab& Path() { return *Menu().SinglePlayerContents; }

    // Looks the station up by its level in the path's current list. The tests ask again after each
    // Record rather than keep a station from before it, because Record refreshes the path.
    LevelOnPath& Station(TemplateIDType level) {
        for (const auto& station : Path().Stations()) {
            if (station->LevelID() == level) {
                return *station;
            }
        }
        // Throwing makes a wrong level ID end the test at once, where a null station would be
        // dereferenced by the caller.
        throw std::runtime_error("No such station");
    }

    /// Wins or skips levels as the device would keep them, and shows the path again.
    void Record(std::initializer_list<std::pair<TemplateIDType, int>> wins, std::vector<TemplateIDType> skipped = {}) {
        // Both loops write to the same stored results, so a level named in both lists ends up won
        // and skipped. The colour test uses that with Fog. Saving happens inside the callback,
        // while the data is at hand.
        SPEManager::PathSPEData(Stack(), [&](SPEData& data) {
            for (const auto& [level, turns] : wins) {
                data.GetOrCreateLevelResults(level).Record(RecordSPEType::Win, turns);
            }
            for (const TemplateIDType level : skipped) {
                data.GetOrCreateLevelResults(level).Skipped = true;
            }
            LocalResultsVM::Save(data);
        });
        // The path is already on screen when the results change, so it has to be told to read them
        // again, and only after they are saved. Settling lets the new look arrive before the
        // caller reads it.
        Path().Refresh();
        Settle();
    }

    static Color FrameOf(LevelOnPath& station) { return station.Frame->GetColor(); }
};

// With nothing won, the tutorial and the first level are both open and Fog is still locked. This
// is the starting state against which the other tests record their wins.
TEST_F(TheMainMenu, OpensOnTheLevelPathForANewPlayerAndStartsTheFirstLevelThroughItsOpener) {
    EXPECT_EQ(SceneName(), "Main Menu");
    EXPECT_TRUE(Menu().SinglePlayerBtn->IsSelected());
    EXPECT_TRUE(Ui.HasTextContaining("0 levels won, 0 gold stars"));
    // Every built-in station is on the path at once; the community's levels come once the player scrolls down.
    EXPECT_EQ(Path().Stations().size(), 36u);
    EXPECT_FALSE(Path().AddedNonBuiltIn());
    EXPECT_TRUE(Station(BuiltInTemplate::Tutorial).IsUnlocked());
    EXPECT_TRUE(Station(BuiltInTemplate::First).IsUnlocked());
    EXPECT_FALSE(Station(BuiltInTemplate::Fog).IsUnlocked());
    EXPECT_TRUE(Station(BuiltInTemplate::Fog).LockedImage->IsActiveSelf());

    // An optional tells "nothing opened yet" from any level ID, which is what the wait below
    // relies on.
    std::optional<TemplateIDType> opened;
    Open::SinglePlayerGame.Fill(
        [&](StackRef, std::shared_ptr<ServerGameSP> game) { opened = game->Settings().TemplateIDUsed; });
    Click(Station(BuiltInTemplate::First));
    // The opener need not have run by the time the click returns, so the test waits for the ID
    // instead of reading it straight away.
    Ui.WaitUntil([&] { return opened.has_value(); });
    EXPECT_EQ(opened, BuiltInTemplate::First);
}

TEST_F(TheMainMenu, OpensEveryBuiltInLevelFromItsStation) {
    // A win on every station unlocks the whole path. The levels are gathered from the stations
    // themselves, so a station added later is covered without a change here.
    std::vector<std::pair<TemplateIDType, int>> wins;
    for (const auto& station : Path().Stations()) {
        wins.emplace_back(station->LevelID(), 40);
    }
    SPEManager::PathSPEData(Stack(), [&](SPEData& data) {
        for (const auto& [level, turns] : wins) {
            data.GetOrCreateLevelResults(level).Record(RecordSPEType::Win, turns);
        }
    });
    Path().Refresh();
    std::vector<std::optional<TemplateIDType>> opened;
    Open::SinglePlayerGame.Fill(
        [&](StackRef, std::shared_ptr<ServerGameSP> game) { opened.push_back(game->Settings().TemplateIDUsed); });
    std::vector<std::optional<TemplateIDType>> expected;
    // Scrolling down adds the community's stations behind these.
    const auto builtIn = Path().Stations();
    // The loop walks the copy. A click on a station low on the path scrolls to it and can make the
    // path's own list grow, which would upset a loop over that list.
    for (const auto& station : builtIn) {
        ASSERT_TRUE(station->IsUnlocked());
        expected.emplace_back(station->LevelID());
        // Waiting for the count to grow lets each game be recorded before the next click, so the
        // order of the opened list follows the order of the stations.
        const std::size_t before = opened.size();
        Click(*station);
        Ui.WaitUntil([&] { return opened.size() > before; });
    }
    // Comparing whole lists catches a wrong level, a wrong order and a station that opens its game
    // twice.
    EXPECT_EQ(opened, expected);
}

TEST_F(TheMainMenu, TellsHowFastAWinWasOnPointingAtItsStar) {
    Record({{BuiltInTemplate::Tutorial, 2}, {BuiltInTemplate::First, 12}});
    LevelOnPath& first = Station(BuiltInTemplate::First);
    Ui.Hover(first.StarContainer);
    EXPECT_TRUE(Ui.HasTextContaining("You won in 12 turns."));
    // Moving onto another control takes the pointer off the star without a click, which should be
    // enough to close the hint.
    Ui.Pointer(PointerPhase::Move, Ui.CenterOf(Menu().CommunityBtn));
    EXPECT_FALSE(Ui.HasTextContaining("You won in 12 turns."));
    // The hint took no click with it.
    Ui.ClickAt(Ui.CenterOf("AccountBtn"));
    EXPECT_TRUE(Ui.Has("Settings"));
}

// The parameter changes nothing by itself. Each test has to pass it to Ui.Resize and settle before
// it clicks, or it would run at the size the app started with.
struct TheMainMenuAtEachSize : TheMainMenu, testing::WithParamInterface<engine::ScreenInfo> {};

// With no wiki set, the help offers no link that would lead nowhere, and what it keeps reads whole and is reached by a
// click at either size.
TEST_P(TheMainMenuAtEachSize, HelpWithoutAWikiLeavesItsLinksAndItsSearchOut) {
    Ui.Resize(GetParam());
    Settle();
    Click("AccountBtn");
    Click("Help");
    HelpScene* help = Showing<HelpScene>();
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->WikiBtn1->Owner().IsActiveInHierarchy()) << "no server, web site or wiki is set";
    EXPECT_FALSE(help->KelvAccessContainer->IsActiveInHierarchy());
    EXPECT_FALSE(help->TermsOfServiceBtn->Owner().IsActiveInHierarchy());
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    // The privacy policy comes up as an alert over the help, so its words are read with AlertText
    // and the layout is checked a second time with the alert showing.
    Click(help->PrivacyPolicyBtn);
    EXPECT_THAT(AlertText().value_or(""), testing::HasSubstr("nothing leaves your device"));
    // No support address is set: the policy points to the game's own ways, and never to "write to .".
    EXPECT_THAT(AlertText().value_or(""), testing::HasSubstr("send them with Contact in the help."));
    // With no alert at all the text would be empty and this check would pass, so it means
    // something only together with the two before it, which need the alert to be there.
    EXPECT_THAT(AlertText().value_or(""), testing::Not(testing::HasSubstr("write to")));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, TheMainMenuAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) {
                             // The name comes from the position in the list of values, so the
                             // desktop size has to stay first there.
                             return info.index == 0 ? std::string("Desktop") : std::string("Phone");
                         });

TEST_F(TheMainMenu, RefreshesTheCommunityLevelsAtMostEveryTenMinutes) {
    // Each refresh of the community levels leaves this marker in the log, so counting the marker
    // counts the refreshes without a look into the path's private state.
    const auto refreshes = [&] {
        const std::string log = Logging::GetBuffer();
        int count = 0;
        // Each search starts one character after the last hit. With hits at 10 and 80 it searches
        // from 0, 11 and 81, finds nothing the third time and returns 2.
        for (auto at = log.find("highestWonOrSkipped="); at != std::string::npos;
             at = log.find("highestWonOrSkipped=", at + 1)) {
            ++count;
        }
        return count;
    };
    Path().Refresh();
    Path().Refresh();
    // The two calls in a row must come to one refresh. The clock moves on before the count is
    // read, so that a second one that was merely put off would have shown up as well.
    Advance(11000);
    const int afterFirst = refreshes();
    EXPECT_EQ(afterFirst, 1);
    Path().Refresh();
    Advance(11000);
    // Another eleven seconds is far short of ten minutes, so the third call must add nothing to
    // the count taken earlier.
    EXPECT_EQ(refreshes(), afterFirst);
}

TEST_F(TheMainMenu, OpensTheTutorialsGame) {
    Click(Station(BuiltInTemplate::Tutorial));
    // No opener is filled here, so the click goes all the way to the game's own screen. Its Commit
    // button showing is the sign that the screen is up.
    Ui.WaitUntil([&] { return Ui.HasTextContaining("Commit"); });
    EXPECT_EQ(AlertText(), std::nullopt);
}

TEST_F(TheMainMenu, ClicksOnALockedStationDoNothing) {
    Click(Station(BuiltInTemplate::Boss1));
    // Half a second gives a late alert or waiting message the time to appear, so that finding none
    // means something.
    Advance(500);
    EXPECT_EQ(AlertText(), std::nullopt);
    EXPECT_EQ(WaitText(), std::nullopt);
}

TEST_F(TheMainMenu, ColoursEachStationByHowThePlayerStandsWithIt) {
    using namespace BuiltInTemplate;
    // One record sets up every case below. Tutorial and First are won quickly, Fog is won slowly
    // and also skipped, Rnf is skipped, and Boss2 is skipped while out of reach. Wst and Ebc are
    // left alone, and of these Wst is open and Ebc is not.
    Record({{Tutorial, 3}, {First, 2}, {Fog, 90}}, {Rnf, Fog, Boss2});
    EXPECT_EQ(FrameOf(Station(Fog)), Color::FromRgb(0xffeb04));    // won and skipped: won
    EXPECT_EQ(FrameOf(Station(Rnf)), Color::FromRgb(0xff0000));    // skipped
    EXPECT_EQ(FrameOf(Station(Wst)), Color::FromRgb(0x00ff00));    // the next one is open
    EXPECT_EQ(FrameOf(Station(Ebc)), Color::FromRgb(0x656565));    // locked
    EXPECT_EQ(FrameOf(Station(Boss2)), Color::FromRgb(0xff0000));  // skipped but locked stays red

    // The tutorial never has a star; a fast win has the gold one.
    EXPECT_FALSE(Station(Tutorial).StarContainer->IsActiveSelf());
    EXPECT_TRUE(Station(First).FilledStarImage->IsActiveSelf());
    // Fog's 90 turns are a win but too slow for gold, so its star shows unfilled. A level that is
    // open but not won, as Wst below, shows no star at all.
    EXPECT_TRUE(Station(Fog).UnfilledStarImage->IsActiveSelf());
    EXPECT_FALSE(Station(Wst).StarContainer->IsActiveSelf());

    // Each level says under its name what its gold star asks, before it is won too.
    const auto target = [&](TemplateIDType level) { return Station(level).GoldStarLabel->PlainText(); };
    // First was won in 2 turns, within its target, so the label reports the star instead of the
    // number of turns to aim for.
    EXPECT_EQ(target(First), "Gold star earned");
    // The number is taken from LevelProgression, so changing a level's target does not break this
    // test. Fog still shows its target although it is won, because the gold star is not.
    EXPECT_EQ(target(Fog), fmt::format("Gold star in {} turns", LevelProgression::GoldStar(Fog)));
    EXPECT_EQ(target(Ebc), fmt::format("Gold star in {} turns", LevelProgression::GoldStar(Ebc)));
    EXPECT_FALSE(Station(Tutorial).GoldStarLabel->Owner().IsActiveInHierarchy());
}

TEST_F(TheMainMenu, AddsTheCommunityLevelsOnceThePlayerScrollsDown) {
    // A negative amount scrolls down and a positive one back up. Scrolling down is what brings in
    // the community's levels.
    Ui.Wheel(Path().ScrollView, -8);
    ASSERT_TRUE(Path().AddedNonBuiltIn());
    const auto count = Path().Stations().size();
    EXPECT_EQ(count, 36 + NonBuiltInLevelData::All().size());
    // Community levels go behind the built-in ones, so the last station is one of them and the
    // first is still a built-in one, which needs no connection.
    EXPECT_TRUE(Path().Stations().back()->RequiresInternetIcon->IsActiveSelf());
    EXPECT_EQ(Path().Stations().back()->RequiresInternetLabel->PlainText(), "Needs a connection")
        << "no server is set, so its picture and the level itself cannot come";
    EXPECT_FALSE(Path().Stations().front()->RequiresInternetIcon->IsActiveSelf());

    // Going back up and down again passes the same spot a second time. The count must not move, or
    // the community's levels would be on the path twice.
    Ui.Wheel(Path().ScrollView, 20);
    Ui.Wheel(Path().ScrollView, -8);
    EXPECT_EQ(Path().Stations().size(), count);
}

TEST_F(TheMainMenu, SlidesBetweenItsTabsAndFinishesOneSlideBeforeTheNext) {
    Click("Multi-player");
    Advance(500);
    EXPECT_TRUE(Menu().MainContainer->TabIsActive(Menu().MultiPlayerContents->Owner()));
    // A page that has slid out is switched off as well as moved away, so its widgets no longer
    // count as showing.
    EXPECT_FALSE(Menu().SinglePlayerContents->Owner().IsActiveSelf());
    EXPECT_TRUE(Ui.Has("You are not in any games."));

    // A second change completes the first slide at once.
    Click("Community");
    Click("Single-player");
    // No time has passed since the two clicks. The slide from Multi-player to Community was still
    // under way at the second click, which had to finish it, so the Multi-player page is already
    // off before the clock moves.
    EXPECT_FALSE(Menu().MultiPlayerContents->Owner().IsActiveSelf());
    Advance(500);
    EXPECT_TRUE(Menu().SinglePlayerBtn->IsSelected());
    EXPECT_FALSE(Menu().CommunityBtn->IsSelected());
    EXPECT_FALSE(Menu().CommunityContents->Owner().IsActiveSelf());
    // After the last slide the strip must be at rest on Single-player, with the page passed on the
    // way switched off again.
    EXPECT_FALSE(Menu().MainContainer->IsAnimating());
}

TEST_F(TheMainMenu, KeepsTheSettingsThatWereChangedAcrossARestart) {
    Open::Settings(Stack());
    Settle();
    auto* settings = Showing<SettingsScene>();
    ASSERT_NE(settings, nullptr);
    Click(settings->GroupDeploymentsToggle);
    Click(settings->MusicToggle);
    // The state after the click is noted instead of assumed, so the check after the restart holds
    // whichever way the music was set at first.
    const bool music = Audio::IsEnabled(Audio::Channel::Music);
    Click(settings->StartupScreenButton);
    Click("Classic");
    // One click has to leave this setting off, so the test counts on its being on by default.
    EXPECT_FALSE(ConfigurationVM::GroupDeployments.Get());

    // After a restart the scene found earlier must not be used any more. The test opens the
    // settings again and asks Showing for the new scene.
    Restart();
    EXPECT_EQ(SceneName(), "Main Menu");
    EXPECT_FALSE(ConfigurationVM::GroupDeployments.Get());
    EXPECT_EQ(Audio::IsEnabled(Audio::Channel::Music), music);
    // The button's word "Classic" stands for the stored value StartupScreen::Quorc. Both are
    // checked, because the label and the stored choice could come apart.
    EXPECT_EQ(StartupScreenSetting::Setting(), StartupScreen::Quorc);
    Open::Settings(Stack());
    Settle();
    EXPECT_FALSE(Showing<SettingsScene>()->GroupDeploymentsToggle->IsOn());
    EXPECT_EQ(Showing<SettingsScene>()->StartupScreenButton->Text(), "Classic");
}

TEST_F(TheMainMenu, LabelsTheStartupButtonByWhatWillOpen) {
    // The question whether such a player exists is a function that can be replaced. While the
    // setting is Auto its answer decides the label: true gives "Idle", false gives "Classic".
    StartupScreenSetting::KelvPlayerExists() = [] { return true; };
    Open::Settings(Stack());
    Settle();
    SettingsScene& settings = *Showing<SettingsScene>();
    EXPECT_EQ(settings.StartupScreenButton->Text(), "Idle");
    StartupScreenSetting::KelvPlayerExists() = [] { return false; };
    // The answer was swapped behind the button's back, so the button is told by hand to write its
    // label again.
    settings.RefreshStartupScreenButton();
    EXPECT_EQ(settings.StartupScreenButton->Text(), "Classic");

    Click(settings.StartupScreenButton);
    Click("Cancel");
    // Closing the prompt with Cancel must keep Auto. Storing the "Classic" that the button happens
    // to show would turn a guess into a fixed choice.
    EXPECT_EQ(StartupScreenSetting::Setting(), StartupScreen::Auto);
    Click(settings.StartupScreenButton);
    Click("Idle");
    // The function still answers false here, so under Auto the label would read "Classic". An
    // explicit choice of "Idle" has to win over that.
    EXPECT_TRUE(StartupScreenSetting::StartKelv());
    EXPECT_EQ(settings.StartupScreenButton->Text(), "Idle");
}

TEST_F(TheMainMenu, ScalesTheInterfaceNoSmallerThanHalfItsBaseAndKeepsTheScale) {
    Open::Settings(Stack());
    Settle();
    SettingsScene& settings = *Showing<SettingsScene>();
    // The limits follow the base scale of the screen at hand, so they are compared with multiples
    // of it and not with fixed numbers.
    EXPECT_FLOAT_EQ(settings.UIScaleSlider->Min(), UIScale::BaseUIScale() * 0.5f);
    settings.UIScaleSlider->SetValue(UIScale::BaseUIScale() * 1.2f);
    // The new scale is read after a frame, once the slider's change has reached the canvas.
    Ui.Step();
    EXPECT_FLOAT_EQ(UIScale::CanvasScale(), UIScale::BaseUIScale() * 1.2f);
    Restart();
    EXPECT_FLOAT_EQ(UIScale::CanvasScale(), UIScale::BaseUIScale() * 1.2f);
}

TEST_F(TheMainMenu, ClosesTheAccountMenuWhenThePointerGoesWellAway) {
    Click("AccountBtn");
    ASSERT_TRUE(Ui.Has("Settings"));
    const Rect menu = Ui.Find("AccountMenu").RectTransform().ScreenRect();
    // The menu's rectangle is in screen pixels, while the distance that closes it is in canvas
    // units and has to be multiplied by the scale. At a scale of 2 the menu stays open at 100
    // pixels from its edge and closes at 102.
    const float unit = UIScale::CanvasScale();
    // The height stays just inside the menu's lower edge, so the distance to the left is all that
    // counts.
    Ui.Pointer(PointerPhase::Move, {menu.XMin() - 50 * unit, menu.YMin() + 5});
    Ui.Step(2);
    EXPECT_TRUE(Ui.Has("Sign in"));
    // One unit further than the 50 that still kept the menu open. The two moves together pin the
    // limit from both sides.
    Ui.Pointer(PointerPhase::Move, {menu.XMin() - 51 * unit, menu.YMin() + 5});
    Ui.Step(2);
    EXPECT_FALSE(Ui.Has("Sign in"));

    // Leaving must only close the menu: the same button has to open it again, with its entries
    // still working.
    Click("AccountBtn");
    Click("Settings");
    EXPECT_EQ(SceneName(), "Settings");
}

TEST_F(TheMainMenu, ShowsTheLiveConnectionInTheAccountMenuOnlyWhileOneIsWanted) {
    Click("AccountBtn");
    EXPECT_FALSE(Ui.Has("SocketContainer"));
    {
        // The subscription is what makes a connection wanted, and it lasts for this block. Leaving
        // the block drops it, after which the row has to disappear.
        const SocketSubscription game("Game.5");
        Ui.Step(2);
        ASSERT_TRUE(Ui.Has("SocketContainer"));
        // The test does not steer how far the connection has got, so it accepts each of the three
        // states, provided that the label agrees with what Sockets reports at that moment.
        EXPECT_TRUE(Ui.Has(Sockets::IsConnected()    ? "Connected"
                           : Sockets::IsConnecting() ? "Connecting..."
                                                     : "Disconnected"));
    }
    Ui.Step(2);
    EXPECT_FALSE(Ui.Has("SocketContainer"));
}

// The mail's entry, reached at either size, blinks its envelope while mail is unread; the notifications keep their
// bell.
TEST_P(TheMainMenuAtEachSize, BlinksTheAccountMenusMailEntryWhileMailIsUnread) {
    Ui.Resize(GetParam());
    Settle();
    SignIn::DoSignIn(Player::Create(PlayerIDType(7), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "token-1"));
    // The flag is set before the menu opens, so the entry has to blink from the start. The test
    // further down covers mail that arrives while the menu is open.
    MessageExtrasVM::Get().UnreadMailFlag = true;
    Click("AccountBtn");
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    const auto iconOf = [this](const char* entry) { return Ui.Find(entry).GetInChildren<Icon>()->Name(); };
    std::set<std::string> shown;
    // Twelve looks 100 ms apart cover a little over a second. The set keeps each icon name seen,
    // so a still icon leaves one name in it and fails the comparison below, as does any third
    // icon.
    for (int frame = 0; frame < 12; ++frame) {
        shown.insert(iconOf("MailBtn"));
        Advance(100);
    }
    EXPECT_EQ(shown, (std::set<std::string>{"mail", "mark_email_unread"}));
    // Nothing new among the notifications: its icon stays as it is.
    EXPECT_EQ(iconOf("NotificationsBtn"), "notifications");
    Ui.Hover("MailBtn");  // uncovered, within the pointer's reach
}

// Toasts and a coin refresh that arrive while the account menu is open move its level and coins at once.
TEST_P(TheMainMenuAtEachSize, KeepsTheAccountMenusLevelAndCoinsUpToDateWithToasts) {
    Ui.Resize(GetParam());
    Settle();
    SignIn::DoSignIn(Player::Create(PlayerIDType(7), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "token-1"));
    Click("AccountBtn");
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    // The level's text sits on a child of LevelLabel, while CoinsLabel carries its label itself,
    // hence the two ways of finding them.
    const auto levelShown = [this] { return Ui.Find("LevelLabel").GetInChildren<Label>()->Text(); };
    const auto coinsShown = [this] { return Ui.Find("CoinsLabel").Get<Label>()->Text(); };

    // The toasts come while the menu is open and nothing is clicked afterwards, so the menu has to
    // update itself within the next frame. The coins are written with a separator, 2500 as
    // "2,500".
    ToastVM::NewToasts(Toasts{.CoinsAvailable = 2500, .Level = 9, .PointsThisLevel = 40});
    Ui.Step();
    EXPECT_EQ(levelShown(), "Level 9");
    EXPECT_EQ(coinsShown(), "2,500");
    // Pictures are saved only if this variable names a folder. The screen's width is part of the
    // file name, so the two sizes do not overwrite each other.
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("account-menu-{}.png", GetParam().Size.x));
    }
}

// The account menu's clan wars entry leads to the season in progress, and, while the server offers the player a
// timeslot, to that timeslot over it, so that the entry that says a slot is open opens it.
TEST_P(TheMainMenuAtEachSize, TakesTheClanWarsEntryToTheSeasonAndToTheOpenTimeslotOverIt) {
    Ui.Resize(GetParam());
    Settle();
    SignIn::DoSignIn(Player::Create(PlayerIDType(7), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "token-1"));
    std::vector<std::string> opened;
    // The slot is empty when the season alone is asked for. Writing each call down as words lets
    // one list show both the target and the order.
    Open::ClanWar.Fill([&](StackRef, std::optional<int> slot) {
        opened.push_back(slot ? fmt::format("season, timeslot {}", *slot) : "season");
    });
    // The list of seasons is filled too, so an entry that led there by mistake would show up as
    // "seasons" in the list.
    Open::ClanWars.Fill([&](StackRef) { opened.emplace_back("seasons"); });
    SignIn::CurrentPlayer().ClanID = ClanIDType(3);

    MessageExtrasVM::Get().EligibleForClanWarTimeslot = 42;
    Click("AccountBtn");
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    Click("Clan wars (slot open)");
    // The offer is withdrawn before the menu opens a second time, so the same entry loses its
    // "slot open" words and leads to the season without a timeslot.
    MessageExtrasVM::Get().EligibleForClanWarTimeslot.reset();
    Click("AccountBtn");
    Click("Clan wars");
    EXPECT_EQ(opened, (std::vector<std::string>{"season, timeslot 42", "season"}));
}

// The open account menu follows what the server tells meanwhile: mail that arrives, and a clan war timeslot that
// opens and then closes, change its entries and the corner's badge without opening it again.
TEST_P(TheMainMenuAtEachSize, AnOpenAccountMenuFollowsMailAndTheClanWarSlotAsTheyAreTold) {
    Ui.Resize(GetParam());
    Settle();
    SignIn::DoSignIn(Player::Create(PlayerIDType(7), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "token-1"));
    SignIn::CurrentPlayer().ClanID = ClanIDType(3);
    Settle();
    Click("AccountBtn");
    ASSERT_TRUE(Ui.Has("Mail"));
    ASSERT_TRUE(Ui.Has("Clan wars"));
    EXPECT_FALSE(Ui.Has("ClanWarBadge"));

    // As a reply's extras tell them.
    MessageExtrasVM::Get().MailArrived();
    MessageExtrasDown told;
    // Both changes reach the model while the menu stays open. No click follows before the checks,
    // so they can pass only if the open menu listens.
    told.EligibleForClanWarTimeslot = 42;
    MessageExtrasVM::Get().ExtrasReceived(told);
    Settle();
    EXPECT_TRUE(Ui.Has("Mail (unread)"));
    EXPECT_TRUE(Ui.Has("Clan wars (slot open)"));
    // The lookup gives null when the entry has no mail icon, so it is tested before it is
    // dereferenced.
    EXPECT_TRUE(Ui.Find("MailBtn").GetInChildren<MailIcon>() &&
                Ui.Find("MailBtn").GetInChildren<MailIcon>()->IsFlashing());
    EXPECT_TRUE(Ui.Has("ClanWarBadge"));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("account-menu-told-{}.png", GetParam().Size.x));
    }

    // A reply that names no timeslot may be to a request without the sign-in: the slot stays until the server says
    // it closed, or the player leaves the clan.
    MessageExtrasDown serverInfoOnly;
    // The list is present though empty, so this reply does carry something while naming neither a
    // timeslot nor the player's mail.
    serverInfoOnly.UnreadGlobalChatOpt = std::vector<std::int64_t>{};
    MessageExtrasVM::Get().ExtrasReceived(serverInfoOnly);
    Settle();
    EXPECT_TRUE(Ui.Has("Clan wars (slot open)"));
    // One beside the player's mail, which only their own replies tell, says that none is open.
    MessageExtrasDown withMail;
    // The mail part does two jobs here. It says that nothing is unread, which stops the flashing,
    // and its presence makes the missing timeslot count as closed.
    withMail.UnreadMailOpt = UnreadMailCheckResults{.HasUnreadMail = false};
    MessageExtrasVM::Get().ExtrasReceived(withMail);
    Settle();
    EXPECT_TRUE(Ui.Has("Clan wars"));
    EXPECT_FALSE(Ui.Has("Clan wars (slot open)"));
    EXPECT_FALSE(Ui.Find("MailBtn").GetInChildren<MailIcon>()->IsFlashing());
    EXPECT_FALSE(Ui.Has("ClanWarBadge"));

    // A player who left the clan has no slot open, whatever was said before.
    MessageExtrasVM::Get().ExtrasReceived(told);
    // The slot was told again just before, so leaving the clan is what has to take it away. The
    // mail that arrives next must not bring it back.
    SignIn::CurrentPlayer().ClanID.reset();
    MessageExtrasVM::Get().MailArrived();
    Settle();
    EXPECT_FALSE(Ui.Has("Clan wars (slot open)"));
}

// A notice left unread blinks the account's corner yellow; signing out takes it away with the account, at either
// size, and the next account starts with nothing new.
TEST_P(TheMainMenuAtEachSize, SigningOutTakesTheUnreadNoticesYellowAway) {
    Ui.Resize(GetParam());
    Settle();
    SignIn::DoSignIn(Player::Create(PlayerIDType(7), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "token-1"));
    MessageExtrasVM::Get().NoticeArrived();
    Settle();
    // The yellow shown in the corner or in the menu's entries over a whole blink.
    const auto yellowOver = [this](const char* where) {
        // Looks over a little more than a second, because a blinking icon is not yellow at each
        // moment. One yellow look is enough for true, while false needs all twelve to be without
        // it.
        bool yellow = false;
        for (int frame = 0; frame < 12; ++frame) {
            // The icons are looked up anew for each look, and those hidden are passed over, since
            // a hidden yellow icon is nothing the player sees.
            for (const Icon* icon : Ui.Find(where).GetAllInChildren<Icon>()) {
                yellow |= icon->Owner().IsActiveInHierarchy() && icon->GetColor() == Theme::kWarning;
            }
            Advance(100);
        }
        return yellow;
    };
    ASSERT_TRUE(yellowOver("AccountBtn")) << "an unread notice shows in the corner";
    Click("AccountBtn");
    ASSERT_TRUE(Ui.Has("Notifications (new)"));
    ASSERT_TRUE(yellowOver("NotificationsBtn"));
    // The server was last asked a moment ago, which put its next check of the unread a minute off.
    MessageExtrasVM::Up().NextMailCheck = TimeZk::UtcNow() + TimeSpan::FromMinutes(1);
    // The menu is still open from the checks above, so its entry can be clicked directly.
    Click("Sign out");
    Settle();
    EXPECT_FALSE(SignIn::IsSignedIn());
    // The default DateTime lies far in the past, so a check set to it is due at once. Had the time
    // from a minute ahead been left in place, the next account would wait for its own news.
    EXPECT_EQ(MessageExtrasVM::Up().NextMailCheck, DateTime()) << "whoever signs in next is told at once";
    ASSERT_TRUE(Ui.Has("AccountBtn"));
    EXPECT_FALSE(yellowOver("AccountBtn")) << "nobody is signed in to have notices";

    // Another player ID and token, so anything yellow from here on could only be left over from
    // the first account.
    SignIn::DoSignIn(Player::Create(PlayerIDType(8), std::nullopt, "Bea"), EncodedAuth("bea@example.com", "token-2"));
    Settle();
    EXPECT_FALSE(yellowOver("AccountBtn"));
    Click("AccountBtn");
    EXPECT_TRUE(Ui.Has("Notifications"));
    EXPECT_FALSE(Ui.Has("Notifications (new)"));
    EXPECT_FALSE(yellowOver("NotificationsBtn"));
    // Mail uses the same warning colour, so it is checked as well: nothing has told Bea of any.
    EXPECT_FALSE(yellowOver("MailBtn"));
}

TEST(GoldStarInfo, SaysHowFastThePlayerWonAndHowFastEarnsTheStar) {
    // The arguments are the turns the win took, the turns that earn the star and whether it was
    // earned. One is written "1 turn" and twelve "12 turns", so the singular is chosen for each
    // number on its own.
    EXPECT_EQ(GoldStarInfo::Text(1, 1, true), "You won in 1 turn.\nYou have earned a gold star for winning in 1 turn");
    EXPECT_EQ(GoldStarInfo::Text(12, 9, false), "You won in 12 turns.\nWin in 9 turns to earn a gold star!");
}

TEST(MyGamesGame, WritesTheCoinsOfAGame) {
    // A fee of 0 is written "Free!", one coin stays in the singular, and 1200 gets its separator.
    EXPECT_EQ(MyGamesGame::CoinsText(0, 500), "Entry fee: Free!  Prize: 500 coins.");
    EXPECT_EQ(MyGamesGame::CoinsText(1, 1200), "Entry fee: 1 coin.  Prize: 1,200 coins.");
    // With neither fee nor prize the line is left out altogether, instead of offering a prize of 0
    // coins.
    EXPECT_EQ(MyGamesGame::CoinsText(0, 0), "");
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

using namespace engine;

struct Pagers : testing::Test, test::TestClient {
    // Shows a pager of the given kind with three pages as its direct children. They are added in
    // order, so a page's number is also its child index, which Page relies on. The step afterwards
    // lets the layout run before a test moves anything.
    template <class Pager>
    Pager& ThreePages() {
        Object& pager = Ui.Show(Blank("Pager").With<Pager>());
        for (const char* name : {"One", "Two", "Three"}) {
            Blank(name).Stretched().AddTo(pager);
        }
        Ui.Step();
        return pager.Require<Pager>();
    }
    static Object& Page(const Component& pager, int index) { return pager.Owner().Child(index); }
};

TEST_F(Pagers, TheWizardsPagerJumpsPastAPageWithoutSliding) {
    auto& pager = ThreePages<HorizontalSlidingTabs>();
    pager.SetActive(1, true);  // the first call settles on the first page
    EXPECT_EQ(pager.ActiveChild(), 0);
    // The first flag asks for a slide and the second lets the pager jump over pages. Going from 0
    // to 2 passes page 1, so the pager lands on 2 at once.
    pager.SetActive(2, true, true);
    EXPECT_FALSE(pager.IsAnimating());
    EXPECT_EQ(pager.CurrentPosition(), 2);

    // The same flags as before, but 2 and 1 are neighbours. There is nothing to jump over, so this
    // change does slide.
    pager.SetActive(1, true, true);
    Ui.Step(2);
    EXPECT_TRUE(pager.IsAnimating());
    Advance(500);
    EXPECT_EQ(pager.CurrentPosition(), 1);
    EXPECT_TRUE(Page(pager, 1).IsActiveSelf());
    EXPECT_FALSE(Page(pager, 2).IsActiveSelf());
}

TEST_F(Pagers, TheMenusPagerShowsOnlyThePageInFrontOnceItHasSlid) {
    auto& pager = ThreePages<HorizontalSlidingTabs2>();
    // This pager is told its first page outright, whereas the other kind settles on it at the
    // first SetActive.
    pager.Init(0);
    pager.SetActive(2, true);
    // The incoming page has to be on from the start of the slide, or an empty page would slide in.
    // The outgoing one goes off only when the slide is over.
    EXPECT_TRUE(Page(pager, 2).IsActiveSelf());
    Advance(500);
    EXPECT_FALSE(Page(pager, 0).IsActiveSelf());
    // An offset of 0 means that the page rests flush in the pager, without a remainder of the
    // slide.
    EXPECT_EQ(Page(pager, 2).RectTransform().OffsetMin().x, 0);
    // Asking for the page already in front must not start a slide.
    pager.SetActive(2, true);
    EXPECT_FALSE(pager.IsAnimating());
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// The constructor signs Ada in before any test opens the tab, because the tab asks for the
// player's games as soon as it is shown.
struct TheMultiPlayerTab : testing::Test, test::TestClient {
    TheMultiPlayerTab() { SignInAs(1000, "Ada"); }

    // A function named Open does not get in the way of the openers: in front of "::" name lookup
    // passes over functions, so Open::Tournament still finds the namespace inside these tests.
    MultiPlayerTab& Open() {
        auto& tab = Ui.Show<MultiPlayerTab>(Stack());
        tab.Init([this] { ++Shown; });
        return tab;
    }

    // Answers the request for the player's games that is waiting, so the tab must have asked
    // first. The games get the IDs and names 1 to the given count; with 0 the reply is empty. The
    // step lets the rows be built.
    void Answer(int games) {
        MyGamesReturn reply;
        for (int i = 1; i <= games; ++i) {
            GameInfo game;
            game.GameID = GameIDType(i);
            game.Name = fmt::format("Game {}", i);
            game.State = GameState::Playing;
            reply.Games.push_back(game);
        }
        Server.Take(Message::GetMyGamesAsync).Answer(reply);
        Ui.Step();
    }

    // Counts the rows built for the page showing, not the games in the reply: 20 games with the
    // second page open give 5.
    int Rows(MultiPlayerTab& tab) { return static_cast<int>(tab.MyGamesGames->GetAllInChildren<MyGamesGame>().size()); }

    // Goes up each time the tab reports through the callback given to Init, which tests expect
    // once after the first reply, failed replies included.
    int Shown = 0;
};

TEST_F(TheMultiPlayerTab, ShowsFifteenGamesToAPageAndAFooterOnlyForMore) {
    MultiPlayerTab& tab = Open();
    EXPECT_EQ(WaitText(), "Getting your games...");
    // Fifteen games fill one page exactly, so no footer is needed. The sixteenth below brings the
    // footer and leaves one row for the second page.
    Answer(15);
    EXPECT_EQ(Shown, 1);
    EXPECT_EQ(Rows(tab), 15);
    EXPECT_FALSE(tab.PagingContainer->IsActiveSelf());
    EXPECT_TRUE(tab.InAnyGames);

    // Asks the server again without a filter to keep, so that there is a request for the next
    // Answer to take.
    tab.RefreshMyGames(false, {}, false);
    Answer(16);
    EXPECT_EQ(Rows(tab), 15);
    EXPECT_TRUE(tab.PagingContainer->IsActiveSelf());
    Click("Next >>");
    EXPECT_EQ(Rows(tab), 1);
}

TEST_F(TheMultiPlayerTab, KeepsItsPageOnlyWhenThePlayerComesBackToIt) {
    MultiPlayerTab& tab = Open();
    Answer(20);
    // The second page of 20 games holds numbers 16 to 20, so five rows tell it from the first page
    // with its fifteen.
    Click("Next >>");
    ASSERT_EQ(Rows(tab), 5);

    // Back from a screen above while the tab shows: the same page.
    tab.Refresh(true, true);
    Answer(20);
    EXPECT_EQ(Rows(tab), 5);
    EXPECT_TRUE(Ui.Has("Games 16 - 20 of 20"));

    // Asked while another tab shows: only marked, then shown again from the first page.
    tab.Refresh(false, true);
    EXPECT_TRUE(Server.Pending().empty());
    // The mark left by the refresh is what makes this send a request. It is used up by that, so
    // the second activation below sends nothing.
    tab.TabActivated();
    Answer(20);
    EXPECT_EQ(Rows(tab), 15);
    tab.TabActivated();
    EXPECT_TRUE(Server.Pending().empty());
}

TEST_F(TheMultiPlayerTab, ShowsTheOpenTournamentTheServerProposesAndOpensIt) {
    MultiPlayerTab& tab = Open();
    MyGamesReturn reply;
    TournamentInfo tournament;
    tournament.TournamentID = 44;
    // The name carries markup on purpose. It has to be shown letter by letter and must not close
    // the row's own colour or turn the rest bold.
    tournament.Name = "Spring </color><b>cup";
    tournament.CreatedByInfoOpt.emplace();
    tournament.CreatedByInfoOpt->Name = "Bo";
    tournament.Type = TournamentType::SingleElimination;
    // One player to a team, two teams to a game and three rounds make 1 x 2 x 2 x 2 = 8 places.
    // Seven are taken, so the line below says that 1 space is left.
    tournament.TeamSize = 1;
    tournament.TeamsPerGame = 2;
    tournament.NumRounds = 3;
    tournament.NumPlayersAccepted = 7;
    tournament.PlayerState = TournamentPlayerState::Invited;
    tournament.ChatWaiting = true;
    tournament.DirectBoot = TimeSpan::FromDays(3);
    tournament.Settings.CachedSettingsString = GameInfoSettings::BuildCachedString(GameSettings(), nullptr);
    reply.OpenTournamentOpt = tournament;
    Server.Take(Message::GetMyGamesAsync).Answer(reply);
    Ui.Step();

    ASSERT_TRUE(tab.OpenTournamentRow->IsActiveSelf());
    TournamentInfoControl& row = *tab.OpenTournamentContainer->GetInChildren<TournamentInfoControl>();
    // The colour tags around "by" belong to the row and stay markup, while both names go through
    // Literal. Leaving it out for either would let a name change the row's look.
    EXPECT_EQ(row.TournamentNameLabel->Text(), RichTextUtility::Literal(tournament.Name) + "<color=#898989> by " +
                                                   RichTextUtility::Literal("Bo") + "</color>");
    EXPECT_EQ(row.InfoLabel->Text(), "8-player single elimination tournament. (1 space left)");
    EXPECT_EQ(row.YourTurnLabel->Text(),
              "<color=red>Waiting for you to join or decline.</color> \n"
              "<color=#F5DEB3>Unread public chat messages.</color> ");
    EXPECT_EQ(row.BootTimeLabel->Text(), "3 days");
    // The test sets no real-time start, so there is no countdown to show.
    EXPECT_FALSE(row.StartsLabel->Owner().IsActiveSelf());

    int opened = 0;
    Open::Tournament.Fill([&](StackRef, int id) { opened = id; });
    Click(*row.InfoLabel);
    EXPECT_EQ(opened, 44);

    // The next load without one hides the row.
    tab.RefreshMyGames(false, {}, false);
    Answer(1);
    EXPECT_FALSE(tab.OpenTournamentRow->IsActiveSelf());
    // The row is not just hidden: its control is gone from the container, so a later tournament
    // cannot be laid beside the old one.
    EXPECT_EQ(tab.OpenTournamentContainer->GetInChildren<TournamentInfoControl>(), nullptr);
}

TEST(TournamentInfoControl, DescribesATournamentInOneLine) {
    // The size is the same for each case: teams of two, two teams to a game and three rounds make
    // 2 x 8 = 16 places. With 10 taken, 6 are left.
    TournamentInfo t;
    t.TeamSize = 2;
    t.TeamsPerGame = 2;
    t.NumRounds = 3;
    t.NumPlayersAccepted = 10;
    struct Case {
        TournamentType Type;
        TournamentState State;
        std::optional<TournamentPlayerState> Player;
        bool IsOpen;
        std::string Line;
    };
    // A round robin gives no number of places, and its line stays bare though it is cancelled and
    // the player is in it. The last two cases differ in IsOpen alone: that the player has joined
    // is written only when it is true.
    const Case cases[] = {
        {TournamentType::RoundRobin, TournamentState::Cancelled, TournamentPlayerState::Playing, true,
         "Round robin tournament"},
        {TournamentType::DoubleElimination, TournamentState::WaitingForPlayers, std::nullopt, true,
         "16-player double elimination tournament. (6 spaces left)"},
        {TournamentType::SingleElimination, TournamentState::Cancelled, std::nullopt, false,
         "16-player single elimination tournament. (cancelled)"},
        {TournamentType::SingleElimination, TournamentState::Playing, TournamentPlayerState::Playing, true,
         "16-player single elimination tournament. You have joined this tournament."},
        {TournamentType::SingleElimination, TournamentState::Playing, TournamentPlayerState::Playing, false,
         "16-player single elimination tournament."},
    };
    for (const Case& each : cases) {
        // One tournament is reused, so each pass has to set all three fields that vary, or a value
        // from the case before would remain.
        t.Type = each.Type;
        t.State = each.State;
        t.PlayerState = each.Player;
        EXPECT_EQ(TournamentInfoControl::MakeInfoLine(t, each.IsOpen), each.Line);
    }
}

TEST_F(TheMultiPlayerTab, CountsDownToARealTimeTournamentsStartByTheServersClock) {
    TournamentInfo t;
    t.RealTime = true;
    t.RTStartDate = TimeZk::UtcNow();
    // Without the server's clock there is nothing to count down by, so the label stays empty even
    // though a start is set.
    ASSERT_FALSE(ServerTimeVM::Available());
    EXPECT_EQ(TournamentInfoControl::StartsLabelText(t), "");
    ServerTimeVM::GotServerTime(TimeZk::Now(), Stopwatch());
    // The start is reckoned from the server's clock, not the device's, because that is the clock
    // the label compares it with.
    t.RTStartDate = ServerTimeVM::Now() + TimeSpan::FromMinutes(5);
    EXPECT_EQ(TournamentInfoControl::StartsLabelText(t), "Starts in 5 minutes");
    // A start that has just passed gives words instead of a negative time.
    t.RTStartDate = ServerTimeVM::Now() - TimeSpan::FromSeconds(1);
    EXPECT_EQ(TournamentInfoControl::StartsLabelText(t), "Starting very soon");
}

/// A target somewhere on the screen, and room for an arrow to point at it.
struct ArrowHost final : View {
    // Filled while the view is built, so the host has to be shown before a test uses it.
    ObjectRef Target;
    void Build() override {
        Content(Column(Space(200), Row(Space(300), Blank().Size(40).As(Target))).Padding(Theme::kPanelPadding));
    }
};

struct ThePlayNowArrow : testing::Test, test::TestClient {};

TEST_F(ThePlayNowArrow, KeepsItsTipOnTheTargetAndBobsDiagonallyByAFifthOfItsSize) {
    // The bob runs from nothing to a fifth of the size halfway through and back. The end is
    // compared with a tolerance, since floating-point arithmetic need not come back to exactly 0.
    EXPECT_FLOAT_EQ(MultiPlayerPlayNowArrow::Bob(0), 0);
    EXPECT_FLOAT_EQ(MultiPlayerPlayNowArrow::Bob(0.5f), 0.2f);
    EXPECT_NEAR(MultiPlayerPlayNowArrow::Bob(1), 0, 1e-6);

    ArrowHost& host = Ui.Show<ArrowHost>();
    Ui.Step();
    auto& arrow = CreateView<MultiPlayerPlayNowArrow>(&host.Owner()).Init(*host.Target);
    // The offset of the arrow's tip from the target, which is zero when the arrow points exactly
    // at it.
    const auto tipFromTarget = [&] {
        return Vector2(arrow.MagicSpot->Transform().Position() - host.Target->Transform().Position());
    };
    // To the start of a period, where the arrow rests on the target.
    Advance(4000 - Utility::TickCount() % 4000);

    // With a tick count of 9300 the advance above is 2700 and ends at 12000, a multiple of 4000.
    // From a count already on a multiple it runs one whole period. The one-pixel tolerance allows
    // for rounding in the layout.
    EXPECT_NEAR(tipFromTarget().x, 0, 1);
    EXPECT_NEAR(tipFromTarget().y, 0, 1);

    // A quarter of the way through, the pulse is at its height and the bob at its widest.
    Advance(1000);
    // The height is measured now because the arrow also grows and shrinks. At about 56 pixels a
    // fifth is about 11, to the right and downwards.
    const float height = arrow.RectTransform().ScreenRect().Height;
    EXPECT_NEAR(height, 56, 1);
    EXPECT_NEAR(tipFromTarget().x, 0.2f * height, 1);
    EXPECT_NEAR(tipFromTarget().y, -0.2f * height, 1);

    // It follows a target that moves, and stays put once the target is gone.
    host.Target->Transform().SetPosition(host.Target->Transform().Position() + Vector3(-120, 60, 0));
    // This reaches 2000 of the 4000, where the bob is back at zero. Any offset left would come
    // from not having followed the target.
    Advance(1000);
    EXPECT_NEAR(tipFromTarget().x, 0, 1);
    EXPECT_NEAR(tipFromTarget().y, 0, 1);
    // Noted before the target goes. The comparison below is exact, so the bob has to stop as well
    // as the following.
    const Vector3 left = arrow.Transform().Position();
    host.Target->Destroy();
    Advance(1000);
    EXPECT_EQ(arrow.Transform().Position(), left);
}

TEST_F(TheMultiPlayerTab, ShowsTheFilterOnceThereAreMoreThanFourGamesAndKeepsItForTheRun) {
    MultiPlayerTab& tab = Open();
    Answer(4);
    EXPECT_FALSE(tab.FilterBtn->Owner().IsActiveSelf());
    tab.RefreshMyGames(false, {}, false);
    Answer(5);
    // The button comes with the fifth game. Once shown it stays, even after the empty reply below,
    // so a filter that hides all games can still be changed.
    EXPECT_TRUE(tab.FilterBtn->Owner().IsActiveSelf());
    EXPECT_EQ(tab.FilterBtn->Text(), "Filter: Default");
    tab.RefreshMyGames(false, {}, false);
    Answer(0);
    EXPECT_TRUE(tab.FilterBtn->Owner().IsActiveSelf());
    EXPECT_TRUE(Ui.Has("You are not in any games."));
    EXPECT_FALSE(tab.InAnyGames);
}

/// The tab on a screen of the stack, beneath the prompts that it opens, as the main menu holds it.
class MultiPlayerTabScene final : public Screen {
public:
    explicit MultiPlayerTabScene(StackRef stack) : Screen(stack, "Multi-player") {}

    // Set when the scene builds its view, and null before that. The view belongs to the scene's
    // object, so the pointer is of use only while the scene is there.
    MultiPlayerTab* Tab = nullptr;

private:
    void Build() override {
        Tab = &engine::CreateView<MultiPlayerTab>(&Owner(), Stack());
        Tab->Init({});
    }
};

TEST_F(TheMultiPlayerTab, AFilterChosenIsSentForTheServerToKeepAndIsThePlayersOnceItHasIt) {
    MultiPlayerTab& tab = *Push<MultiPlayerTabScene>().Tab;
    Answer(5);
    // Opens the prompt from the tab's button and picks an entry by its text, so the text has to
    // match the entry in full, even where the button shortens it.
    const auto choose = [&](const std::string& filter) {
        Click(tab.FilterBtn);
        EXPECT_TRUE(Ui.Has("Choose Filter"));
        Click(filter);
    };

    choose("Cancel");
    EXPECT_THAT(Server.Pending(), testing::IsEmpty()) << "nothing is asked for";

    choose("Games where it is my turn + real time");
    auto call = Server.Take(Message::GetMyGamesAsync);
    // The request's second argument holds the filter and its sort order, and the third says
    // whether the server should keep them for the player.
    EXPECT_EQ(std::get<1>(call.Arguments).Filter, MyGamesFilterType::YourTurn);
    EXPECT_EQ(std::get<1>(call.Arguments).Sort, MyGamesSort::Actionable);
    EXPECT_TRUE(std::get<2>(call.Arguments)) << "the server keeps it";
    // The player's own default changes only with the reply, so the check comes after it. The reply
    // is empty, which also shows that the button stays without any games.
    call.Answer(MyGamesReturn());
    Ui.Step();
    EXPECT_EQ(SignIn::CurrentPlayer().DefaultFilters.Filter, MyGamesFilterType::YourTurn);
    // The button shortens a long name: 27 characters of it are left, followed by three dots.
    EXPECT_EQ(tab.FilterBtn->Text(), "Filter: Games where it is my turn +...");
    EXPECT_TRUE(tab.FilterBtn->Owner().IsActiveSelf()) << "a filter of the player's own shows with no games";

    // The same filter again still asks and is kept again.
    choose("Games where it is my turn + real time");
    EXPECT_TRUE(std::get<2>(Server.Take(Message::GetMyGamesAsync).Arguments));
}

TEST_F(TheMultiPlayerTab, WritesARowFromItsModelWithTheTurnFirstAndEachTeamsBoxesApart) {
    MultiPlayerTab& tab = Open();
    MyGamesReturn reply;
    GameInfo game;
    game.GameID = GameIDType(7);
    // The name tries to end the markup that keeps names literal, so the row has to neutralise that
    // as well as plain tags.
    game.Name = "Duel </noparse><b>";
    game.State = GameState::Playing;
    game.TeamChatWaiting = true;
    const auto player = [](int id, int team, GamePlayerState state, bool ai = false) {
        GameInfoPlayer each;
        each.PlayerID = PlayerIDType(id);
        each.Name = fmt::format("P{}", id);
        each.Team = TeamIDType(team);
        each.State = state;
        each.IsAI = ai;
        return each;
    };
    // Ada and a booted player share one team, and an AI is alone in the other. That gives three
    // boxes, a gap between the teams, and one box for each mark checked below.
    game.Players = {player(1000, 0, GamePlayerState::Playing), player(2, 0, GamePlayerState::Booted),
                    player(3, 1, GamePlayerState::Playing, true)};
    reply.Games.push_back(game);
    // The colour this device gave a player in the game, there and here.
    LocalColorsPersistence::Save(game.GameID, PlayerIDType(3), GameColor::FromIndex(42));
    // The colour was saved before this reply on purpose, because the row reads it when it is
    // written.
    Server.Take(Message::GetMyGamesAsync).Answer(reply);
    Ui.Step();

    MyGamesGame& row = *tab.MyGamesGames->GetInChildren<MyGamesGame>();
    EXPECT_EQ(row.GameNameLabel->Text(), RichTextUtility::Literal(game.Name));
    // The expected text comes from the row's model, so this checks that the row writes it
    // faithfully and leaves the wording to the model.
    EXPECT_EQ(row.InfoLabel->Text(), RichTextUtility::Literal(row.VM.GetInfoLine()));
    EXPECT_THAT(row.YourTurnLabel->Text(),
                testing::StartsWith("<color=red>" + RichTextUtility::Literal("Your turn for 0 minutes.")));
    EXPECT_THAT(
        row.YourTurnLabel->Text(),
        testing::EndsWith("<color=#99FFA1>" + RichTextUtility::Literal("Unread team chat messages.") + "</color>"));
    ASSERT_EQ(row.VM.Boxes.size(), 3u);
    // The booted player's box gets the X and the AI's box the A. Boxes follow the order of the
    // players.
    EXPECT_TRUE(row.VM.Boxes[1].DrawX);
    EXPECT_TRUE(row.VM.Boxes[2].DrawA);
    // Three boxes and the space after the first team.
    EXPECT_EQ(row.BoxesContainer->Children().size(), 4u);
    // Reads the colour of a box by its place in the container, where the gap counts too: places 0
    // and 1 are the first team, 2 is the gap and 3 is the AI's box.
    const auto fill = [&row](std::size_t child) {
        return row.BoxesContainer->Children()[child]->Children().front()->Require<engine::Panel>().GetColor();
    };
    EXPECT_EQ(fill(3), Utility::ColorFromGameColor(GameColor::FromIndex(42)));
    EXPECT_EQ(fill(0), engine::Color::FromRgb(static_cast<std::uint32_t>(row.VM.Boxes[0].BackgroundColor)));
}

struct TheMultiPlayerTabAtEachSize : TheMultiPlayerTab, testing::WithParamInterface<engine::ScreenInfo> {};

TEST_P(TheMultiPlayerTabAtEachSize, ShowsTheBoardOfAGameWithoutFogAndTheMapWhereThereIsNone) {
    // The screen is resized before the tab is built, and the map's picture is put in place before
    // it too, so that the rows find both when they are written.
    Ui.Resize(GetParam());
    // The map's own picture ships with the game.
    Resources["Maps/55.jpg"] = engine::Bitmap({8, 5}, {40, 40, 200, 255}).EncodePng();
    MultiPlayerTab& tab = Open();
    // Three turns have been played and Ada has watched up to the second. The fog level goes into
    // both the game and its settings, so the two agree.
    const auto listed = [](int id, GameFogLevel fog) {
        GameInfo game;
        game.GameID = GameIDType(id);
        game.Name = fmt::format("Game {}", id);
        game.State = GameState::Playing;
        game.NumberOfTurns = 3;
        game.FogLevel = fog;
        game.MapID = MapIDType(55);
        game.MapRev = 2;
        GameSettings settings;
        settings.MoveOrder = MoveOrderEnum::Random;
        settings.FogLevel = fog;
        game.SettingsOpt = GameInfoSettings::Create(settings, nullptr);
        GameInfoPlayer ada;
        ada.PlayerID = PlayerIDType(1000);
        ada.State = GamePlayerState::Playing;
        ada.HighestTurnWatched = 2;
        game.Players = {ada};
        return game;
    };
    const auto answer = [&](std::vector<GameInfo> games) {
        MyGamesReturn reply;
        reply.Games = std::move(games);
        // Cleared just before the reply, so that what is found afterwards was asked for by the new
        // rows and not by earlier ones.
        Downloads.clear();
        Server.Take(Message::GetMyGamesAsync).Answer(reply);
        Ui.Step();
        return tab.MyGamesGames->GetAllInChildren<MyGamesGame>();
    };
    // Finds the download by the game's thumbnail directory in its address. It gives back a copy,
    // so the result stays usable when the list is cleared, and an empty value when nothing was
    // asked for.
    const auto askedFor = [this](GameIDType game) {
        const auto found = std::ranges::find_if(Downloads, [&](const Download& d) {
            return d.Url.find(GameZk::ThumbnailDirectory(game)) != std::string::npos;
        });
        return found == Downloads.end() ? std::optional<Download>() : std::optional(*found);
    };

    const auto rows = answer({listed(7, GameFogLevel::NoFog), listed(8, GameFogLevel::Foggy)});
    ASSERT_EQ(rows.size(), 2u);
    // Ada has not watched the latest turn: the board before it, which tells her nothing new.
    const std::optional<Download> board = askedFor(GameIDType(7));
    ASSERT_TRUE(board);
    EXPECT_THAT(board->Url, testing::EndsWith(GameZk::ThumbnailDirectory(GameIDType(7)) + "Turn2.jpg"));
    EXPECT_FALSE(rows[0]->MapThumbnail->Sprite()) << "nothing until the board comes";
    board->Succeed(engine::Bitmap({8, 5}, {200, 40, 40, 255}).EncodeJpeg());
    EXPECT_TRUE(rows[0]->MapThumbnail->Sprite());
    // Fog keeps the board to those who play: the list shows the map.
    EXPECT_FALSE(askedFor(GameIDType(8)));
    // The foggy game has its picture at once, from the resource set above, without a download.
    EXPECT_TRUE(rows[1]->MapThumbnail->Sprite());

    // A board that the server has not painted leaves the map's picture.
    tab.RefreshMyGames(false, {}, false);
    // A game with another ID, so the board fetched for game 7 cannot stand in for this one.
    const auto again = answer({listed(9, GameFogLevel::NoFog)});
    const std::optional<Download> unpainted = askedFor(GameIDType(9));
    ASSERT_TRUE(unpainted);
    unpainted->Fail("Not found");
    EXPECT_TRUE(again.front()->MapThumbnail->Sprite());

    // The row still opens its game, by its picture as anywhere else.
    std::optional<GameIDType> opened;
    Open::MultiPlayerGame.Fill([&](StackRef, GameIDType id, const std::string&, bool) { opened = id; });
    Click(*again.front()->MapThumbnail);
    EXPECT_EQ(opened, GameIDType(9));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TheMultiPlayerTabAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) {
                             return info.index == 0 ? std::string("Desktop") : std::string("Phone");
                         });

TEST_F(TheMultiPlayerTab, SaysSoWhenTheServerCannotBeReached) {
    MultiPlayerTab& tab = Open();
    Server.Take(Message::GetMyGamesAsync).Fail(ErrorTypes::CouldNotConnect);
    Ui.Step();
    // A failed load still reports to the callback, so whoever waits for the tab to show is not
    // left waiting.
    EXPECT_EQ(Shown, 1);
    EXPECT_TRUE(Ui.Has("NoConnection"));
    EXPECT_EQ(Rows(tab), 0);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// The setting is switched on in the player's record before any screen opens, so the toggle has a
// value to be filled from that differs from plain off.
struct SignedInSettings : testing::Test, test::TestClient {
    SignedInSettings() {
        Player& player = SignInAs(1000, "Ada");
        player.EnableReceiveCardDialog = true;
    }
};

TEST_F(SignedInSettings, FillsTheAccountRowsWithoutSendingAndPutsAFailedChangeBack) {
    SettingsScene& settings = Push<SettingsScene>();
    // Deals with the requests that opening the screen made, so that they are out of the way of the
    // checks on what is pending.
    Server.AnswerAll();
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("Name: Ada"));
    EXPECT_TRUE(settings.ReceiveCardDialogToggle->IsOn());
    // Writing the record's value into the toggle must not be taken for a click, or opening the
    // screen would send a change that the player never made.
    EXPECT_THAT(Server.Pending(), testing::Not(testing::Contains(MessageTypes::ChangeReceiveCardDialog)));

    Click(settings.ReceiveCardDialogToggle);
    EXPECT_EQ(WaitText(), "Changing receive card dialog...");
    // The error goes on to the handler of all errors, once the switch is back where the player's record has it.
    EXPECT_ANY_THROW({
        Server.Take(Message::ChangeReceiveCardDialogAsync).Fail(ErrorTypes::CouldNotConnect);
        Settle();
    });
    EXPECT_TRUE(settings.ReceiveCardDialogToggle->IsOn());
    // Putting the switch back must not count as a change either. Otherwise each failure would send
    // another request.
    EXPECT_THAT(Server.Pending(), testing::Not(testing::Contains(MessageTypes::ChangeReceiveCardDialog)));
}

TEST_F(SignedInSettings, AsksTheServersClockOnlyWhileItIsNotKnown) {
    Push<SettingsScene>();
    ASSERT_FALSE(ServerTimeVM::Available());
    Server.Take(Message::GetServerTimeAsync).Answer(TimeZk::UtcNow());
    Settle();
    ASSERT_TRUE(ServerTimeVM::Available());
    // Closes the screen, so the second push builds it from the start and has to decide anew
    // whether to ask for the time.
    Press(KeyCode::Escape);
    Push<SettingsScene>();
    EXPECT_THAT(Server.Pending(), testing::Not(testing::Contains(MessageTypes::GetServerTime)));
}

struct CoinWheelRows : SignedInSettings {
    /// Stands in for a device with rewarded adverts, as an automated run may.
    CoinWheelRows() {
        // Both switches outlive the test, unlike the members of the fixture. The destructor puts
        // them back, or later tests in the same run would see the wheel as well.
        ConfigurationVM::SetAutomatedTest(true);
        CoinWheelDialog::EnabledInAutomatedTests() = true;
    }
    ~CoinWheelRows() override {
        CoinWheelDialog::EnabledInAutomatedTests() = false;
        ConfigurationVM::SetAutomatedTest(false);
    }
};

// Opened offline, the screen asks for the server's clock again a while after the question fails, and shows the
// wheel's row once it is learnt.
TEST_F(CoinWheelRows, ComeOnceTheServersClockIsLearntAfterAFailedQuestion) {
    SignIn::CurrentPlayer().CanSpinWheel = true;
    SettingsScene& settings = Push<SettingsScene>();
    Server.Take(Message::GetServerTimeAsync).Fail(ErrorTypes::CouldNotConnect);
    Settle();
    // The two advances put the next question later than 15 seconds and no later than 21 seconds
    // after the failure.
    Advance(15'000);
    EXPECT_THAT(Server.Pending(), testing::Not(testing::Contains(MessageTypes::GetServerTime)))
        << "a pause after the failure";
    // The player may spin already, but without the server's clock the row stays hidden.
    EXPECT_FALSE(settings.CoinWheelContainer->IsActiveSelf());
    Advance(6'000);
    Server.Take(Message::GetServerTimeAsync).Answer(TimeZk::UtcNow());
    Settle();
    EXPECT_TRUE(settings.CoinWheelContainer->IsActiveSelf());
    EXPECT_TRUE(settings.CoinWheelBtn->Owner().IsActiveSelf());
}

TEST_F(CoinWheelRows, SayWhenTheNextSpinComesAndSendTheReminderOnlyWhenThePlayerSwitchesIt) {
    Player& player = SignIn::CurrentPlayer();
    // The flag and the switch say opposite things: the flag on means no reminder, so the switch
    // starts off.
    player.Flags.Set(PlayerFlags::NeverPopsUpCoinWheel, true);
    SettingsScene& settings = Push<SettingsScene>();
    Server.AnswerAll();
    Settle();
    EXPECT_FALSE(settings.CoinWheelContainer->IsActiveSelf()) << "no server time yet";

    ServerTimeVM::GotServerTime(TimeZk::Now(), Stopwatch());
    player.CanSpinWheel = false;
    player.NextPossibleWheelSpin = ServerTimeVM::Now() + TimeSpan::FromHours(2);
    Settle();
    ASSERT_TRUE(settings.CoinWheelContainer->IsActiveSelf());
    EXPECT_TRUE(settings.NotifyOfCoinWheelContainer->IsActiveSelf());
    EXPECT_FALSE(settings.CoinWheelBtn->Owner().IsActiveSelf());
    // A little of the two hours has gone by the time the label is written, so one whole hour and
    // some minutes are left. The minutes are not checked.
    EXPECT_THAT(settings.CoinWheelLabel->Text(), testing::StartsWith("In 1 hour"));
    EXPECT_FALSE(settings.NotifyOfCoinWheelToggle->IsOn());
    EXPECT_THAT(Server.Pending(), testing::Not(testing::Contains(MessageTypes::ChangeNeverPopsUpCoinWheel)));

    // The waiting time is over but the player may not spin yet. The label then names what is
    // missing, a win, instead of a time already past.
    player.NextPossibleWheelSpin = ServerTimeVM::Now() - TimeSpan::FromMinutes(1);
    Settle();
    EXPECT_EQ(settings.CoinWheelLabel->Text(), "After your next multi-player win");
    // Once a spin is allowed the button takes the label's place, so the two are never shown
    // together in the states checked here.
    player.CanSpinWheel = true;
    Settle();
    EXPECT_TRUE(settings.CoinWheelBtn->Owner().IsActiveSelf());
    EXPECT_FALSE(settings.CoinWheelLabel->Owner().IsActiveSelf());

    Click(settings.NotifyOfCoinWheelToggle);
    EXPECT_EQ(WaitText(), "Changing...");
    auto call = Server.Take(Message::ChangeNeverPopsUpCoinWheelAsync);
    EXPECT_FALSE(std::get<1>(call.Arguments)) << "reminded means the flag goes off";
    call.Answer();
    Settle();
    // The flag in the player's record is read after the reply, and the switch has to agree with it
    // in its opposite sense.
    EXPECT_FALSE(player.Flags.IsEnabled(PlayerFlags::NeverPopsUpCoinWheel));
    EXPECT_TRUE(settings.NotifyOfCoinWheelToggle->IsOn());
}

}  // namespace
}  // namespace quorvel
