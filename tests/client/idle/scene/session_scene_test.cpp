#include <algorithm>
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/dialogs/counters/kelv_counter_dialogs.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/idle_time_dialog.hpp"
#include "client/idle/session/kelv_red_numbers.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/kelv_victory_dialog.hpp"
#include "client/idle/session/particles/particle_effects.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/inspect/kelv_tab_body_inspect.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/view/snapshots.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/screens/settings/startup_screen_setting.hpp"
#include "client/shell/debug/debug_menu.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/slider.hpp"
#include "engine/scene/object.hpp"
#include "engine/text/text_layout.hpp"
#include "engine/ui/inputs.hpp"
#include "engine/ui/theme.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "shared/idle/saves/kelv_session_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/client/sounds_heard.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/idle/level_run.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using namespace engine;

// A bonus link's tooltip tells what the bonus holds in the words of the inspect tab.
TEST(IdleBonusTooltip, TellsTheMoneyAndEveryThingTheBonusHolds) {
    KelvReward reward;
    reward.Cache = KelvCache{.Money = 5};
    reward.Arena = KelvArena{.ID = "<b>ring</b>"};
    reward.DigSite = KelvDigSite{};
    reward.Power = KelvPowerType::FreeCache;
    EXPECT_EQ(KelvSessionScene::BonusTooltip(BonusIDType(4), 2.25, reward, nullptr),
              fmt::format("￦2.25 money per second\nMoney Cache\nArena: {}\nDig Site\nPower: {}",
                          RichTextUtility::Literal("<b>ring</b>"), KelvPower::Name(KelvPowerType::FreeCache)));
    EXPECT_EQ(KelvSessionScene::BonusTooltip(BonusIDType(4), 0, KelvReward{}, nullptr), "");
}

/// A newcomer who has pressed "Idle" on the main menu, which takes them straight into the first level.
struct AnIdleNewcomer : testing::Test, test::TestApp {
    KelvSessionScene& OpenLevelOne() {
        Click(Shown<MainMenuScene>().KelvBtn);
        Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
        Settle();
        return Shown<KelvSessionScene>();
    }

    /// A border territory that the player may take once they have the armies.
    static std::optional<TerritoryIDType> Conquerable(const KelvSessionScene& scene) {
        for (const TerritoryIDType t : scene.FrontierTerritories()) {
            if (scene.SessionPlayer->CanConquer(t, true)) {
                return t;
            }
        }
        return std::nullopt;
    }

    /// Passes the time as under a player's hand, the device in use every second, so that the level steps ten times a
    /// second rather than once as it does when left alone.
    void AdvanceInHand(int milliseconds) {
        for (int passed = 0; passed < milliseconds; passed += 1000) {
            App().SinceLastInput.Restart();
            Advance(std::min(1000, milliseconds - passed));
        }
    }

    /// Taps the territory's middle, where the map shows it now.
    void Tap(KelvSessionScene& scene, TerritoryIDType t) {
        const PointVM middle = scene.Session->Map().Territories.at(t).MiddlePoint();
        Ui.ClickAt(scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0}));
    }
};

TEST_F(AnIdleNewcomer, OpensLevelOneFromTheMainMenuAndItsClockRuns) {
    KelvSessionScene& scene = OpenLevelOne();
    ASSERT_TRUE(scene.Session->LevelID);
    EXPECT_EQ(scene.Session->LevelID->GetValue(), 1);
    EXPECT_EQ(scene.GameNameLabel->Text(), scene.Session->Level().Name);
    EXPECT_EQ(scene.PersistInIndex, 0);
    // The menu stays beneath, so that closing the level goes back to it.
    EXPECT_FALSE(StackOf({}).EntriesOf<KelvMainMenuSceneInfo>().empty());

    // Taken in hand, the level steps within a second and then every tenth.
    AdvanceInHand(1000);
    const double age = scene.Session->Age;
    const double armies = scene.SessionPlayer->Armies;
    AdvanceInHand(3000);
    EXPECT_NEAR(scene.Session->Age - age, 3, 0.25) << "the session keeps to the clock";
    EXPECT_GT(scene.SessionPlayer->Armies, armies) << "the army camp trains armies as time passes";
    EXPECT_EQ(scene.ArmiesLabel->Text(), scene.ArmiesText());
}

// Under the player's hand the clock steps ten times a second and the amounts grow at each step; the counters show
// the growth and a fall at the next step.
TEST_F(AnIdleNewcomer, SeesTheCountersGrowAndFallAtTheNextStep) {
    KelvSessionScene& scene = OpenLevelOne();
    AdvanceInHand(1000);
    int changes = 0;
    std::string shown = scene.ArmiesLabel->Text();
    for (int step = 0; step < 40; ++step) {
        AdvanceInHand(100);
        changes += std::exchange(shown, scene.ArmiesLabel->Text()) != shown;
    }
    EXPECT_GE(changes, 6) << "the armies grow on screen over four seconds";

    AdvanceInHand(100);
    // A small fall, too small to glide, as a cheap purchase makes.
    scene.SessionPlayer->Armies -= 3;
    AdvanceInHand(100);
    EXPECT_EQ(scene.ArmiesLabel->Text(), scene.ArmiesText());
    EXPECT_NEAR(scene.SessionPlayer->Armies, std::stod(scene.ArmiesLabel->Text().substr(3)), 1)
        << "a fall shows at the next step";
}

// Left alone, the level steps once a second, so that the screen sleeps between the changes of its counters; any
// input brings the ten steps a second back. The session keeps to the clock either way.
TEST_F(AnIdleNewcomer, StepsOnceASecondWhileLeftAloneAndTenTimesOnceTouched) {
    KelvSessionScene& scene = OpenLevelOne();
    const auto stepsIn = [&](int tenths) {
        int steps = 0;
        for (int tenth = 0; tenth < tenths; ++tenth) {
            const double age = scene.Session->Age;
            Advance(100);
            steps += scene.Session->Age != age;
        }
        return steps;
    };
    Advance(4000);
    const double age = scene.Session->Age;
    EXPECT_LE(stepsIn(30), 4) << "three seconds left alone";
    EXPECT_NEAR(scene.Session->Age - age, 3, 1.05) << "the session keeps to the clock";

    Ui.Pointer(PointerPhase::Move, {640, 400});
    Advance(1000);
    EXPECT_GE(stepsIn(10), 8) << "a second after the pointer moved";
}

// Left alone, the level wakes the loop only for its steps, which the application's own checks wait for.
TEST_F(AnIdleNewcomer, LeftAloneWakesTheLoopOnlyForItsStepsOnceASecond) {
    OpenLevelOne();
    Advance(4000);
    const auto wakes = Ui.WakesOver(TimeSpan::FromSeconds(6));
    EXPECT_LE(wakes.size(), 7u) << testing::PrintToString(wakes);
}

TEST_F(AnIdleNewcomer, WinsTheLevelAndTheNextOneOpensInItsPlace) {
    KelvSessionScene& scene = OpenLevelOne();
    const KelvSessionIDTypeNew first = scene.Session->ID;
    const double armies = scene.SessionPlayer->Armies;
    scene.WinLevel();
    Settle();
    KelvVictoryDialog& victory = Shown<KelvVictoryDialog>();
    // The win pays for each territory, and the counter goes on from what the player had, with what was found: it once
    // read the largest number there is, in 309 digits.
    EXPECT_GE(scene.SessionPlayer->Armies, armies);
    EXPECT_LT(scene.SessionPlayer->Armies, 1e9);
    EXPECT_LT(scene.ArmiesLabel->PlainText().size(), 24u) << scene.ArmiesLabel->PlainText();
    EXPECT_TRUE(scene.Session->FinishedDateOpt);
    EXPECT_GT(KelvPlayerVM::Current().Levels.at(KelvLevelIDType(1)).TimesWon, 0);

    // The mines the win brought show their tabs; the tech tree only on a level that has techs.
    EXPECT_TRUE(scene.Tabs->MinesBar->IsActiveSelf());
    EXPECT_TRUE(scene.Tabs->ResourcesOreBar->IsActiveSelf());
    EXPECT_EQ(scene.Tabs->TechTreeBar->IsActiveSelf(), !scene.Session->Level().Techs.empty());

    Click(victory.NextLevelBtn);
    Ui.WaitUntil([&] {
        const KelvSessionScene* next = Showing<KelvSessionScene>();
        return next && next->Session->ID != first;
    });
    Settle();
    const KelvSessionScene& next = Shown<KelvSessionScene>();
    ASSERT_TRUE(next.Session->LevelID);
    EXPECT_EQ(next.Session->LevelID->GetValue(), 2);
    EXPECT_EQ(next.PersistInIndex, 0) << "the next level takes the won level's place";
    EXPECT_EQ(StackOf({}).EntriesOf<KelvSessionSceneInfo>().size(), 1u) << "one session screen at a time";
}

TEST_F(AnIdleNewcomer, LaysItsTopBarOutForThePhoneWhenTheWindowShrinksAndBackWhenItGrows) {
    KelvSessionScene& scene = OpenLevelOne();
    const auto rect = [](const Object& object) { return object.RectTransform().ScreenRect(); };
    const auto oneLine = [&] {
        return std::abs(rect(*scene.MoneyContainer).Center().y - rect(scene.CloseBtn->Owner()).Center().y) < 8;
    };
    ASSERT_TRUE(oneLine()) << "one line on a desktop";
    const float desktopHeight = rect(*scene.Owner().Find("TopBar")).Height;
    const float desktopCounter = rect(*scene.MoneyContainer).Width;

    // On a phone the counters take a line of their own below the title, at the phone's width, as when started there.
    Ui.Resize(test::kPhoneScreen);
    Settle();
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    const Rect close = rect(scene.CloseBtn->Owner());
    const Rect money = rect(*scene.MoneyContainer);
    const Rect armies = rect(*scene.ArmiesContainer);
    EXPECT_LT(money.YMax(), close.Y) << "the counters stand below the title";
    EXPECT_NEAR(money.Center().y, armies.Center().y, 1) << "side by side";
    EXPECT_LT(money.Width, desktopCounter) << "narrower counters";
    EXPECT_LT(rect(*scene.Owner().Find("TopBar")).Width, test::kPhoneScreen.Size.x);
    EXPECT_GT(rect(scene.GameNameLabel->Owner()).Width, 0) << "the name takes what the line leaves";
    // A figure in the thousands with its rate in the thousands too is read whole there.
    for (const LabelRef* label : {&scene.MoneyLabel, &scene.ArmiesLabel}) {
        (*label)->SetText("₳340.6K (4.76K/sec)");
        EXPECT_FALSE((*label)->Shown().IsTruncated()) << (*label)->Owner().Name();
    }

    Ui.Resize(test::kDesktopScreen);
    Settle();
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    EXPECT_TRUE(oneLine()) << "one line again";
    EXPECT_FLOAT_EQ(rect(*scene.Owner().Find("TopBar")).Height, desktopHeight);
}

// The tab buttons show their names beside their icons on a desktop and their short names beneath them on a phone held
// upright, on one line either way, whichever size the window had when the level opened.
TEST_F(AnIdleNewcomer, ShowsTheTabButtonsNamesBesideTheirIconsOnADesktopAndBeneathOnAPhoneAfterEachResize) {
    KelvSessionScene& scene = OpenLevelOne();
    const KelvTabs& tabs = *scene.Tabs;
    const auto named = [&] {
        for (const Object* part : tabs.APBtn->Owner().Children()) {
            if (const Label* label = part->Get<Label>()) {
                return part->IsActiveInHierarchy() && label->Text() == "Advancements";
            }
        }
        return false;
    };
    const auto stacked = [&] {
        const Object* under = tabs.APBtn->Owner().Find("Stacked");
        return under && under->IsActiveInHierarchy() && under->RequireInChildren<Label>().Text() == "Advance" &&
               under->GetInChildren<Icon>() != nullptr;
    };
    const auto oneLine = [&] {
        const auto centre = [](const Button& button) { return button.Owner().RectTransform().ScreenRect().Center().y; };
        return std::abs(centre(*tabs.ArmyCampsBtn) - centre(*tabs.APBtn)) < 1;
    };
    ASSERT_TRUE(tabs.APBar->IsActiveSelf());
    EXPECT_TRUE(named());
    EXPECT_FALSE(stacked());
    EXPECT_TRUE(oneLine());

    Ui.Resize(test::kPhoneScreen);
    Settle();
    EXPECT_FALSE(named());
    EXPECT_TRUE(stacked()) << "the icon over its short name";
    EXPECT_TRUE(oneLine());
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());

    Ui.Resize(test::kDesktopScreen);
    Settle();
    EXPECT_TRUE(named());
    EXPECT_FALSE(stacked());
    EXPECT_TRUE(oneLine());
}

// The second level's welcome is made while the level starts, before the screen has been given its size.
TEST_F(AnIdleNewcomer, TheSecondLevelsWelcomeIsAsWideAsABalloonWhenTheLevelOpensDirectly) {
    const KelvSessionScene& first = OpenLevelOne();
    const int home = first.SessionPlayer->TerritoriesOwned().begin()->GetValue();
    test::IdleLevelBuilder builder(first.Session->Map());
    builder.ID(2).Start(home);
    builder.ArmyCamp(home, "camp");
    const test::BuiltIdleLevel built = builder.Build();
    std::shared_ptr<KelvSession> session = built.Start(KelvPlayerVM::Current());
    StackOf({}).Push(std::make_shared<KelvSessionSceneInfo>(StackRef(), session, std::nullopt));
    Ui.WaitUntil([&] {
        const KelvSessionScene* shown = Showing<KelvSessionScene>();
        return shown && shown->Session == session;
    });
    Settle();
    const std::vector<KelvBalloon*> balloons = Shown<KelvSessionScene>().Balloons();
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons.front()->Header->Text(), "Let's go");
    EXPECT_GE(balloons.front()->RectTransform().Width(), 280) << "laid out at the screen's width, not before it";
    EXPECT_LT(balloons.front()->RectTransform().Height(), 400);
}

// A newer copy of the level brought from another device shows the tabs of what it owns at once, where the tab bar
// kept the old copy's tabs until the level was opened again.
TEST_F(AnIdleNewcomer, SeesTheTabsOfANewerCopyOfTheLevelAsItIsBrought) {
    KelvSessionScene& scene = OpenLevelOne();
    ASSERT_FALSE(scene.Tabs->MinesBar->IsActiveSelf());
    std::shared_ptr<KelvSession> newer =
        KelvSessionSerialization::Deserialize(KelvSessionSerialization::Serialize(*scene.Session), std::nullopt, false);
    newer->ID = scene.Session->ID;
    newer->PostDeserialize(scene.Session->LevelPtr(), scene.Session->MapPtr(), KelvPlayerVM::Current());
    // The other device took all but a territory of the level.
    test::TakeAllBut(*newer, 1);
    ASSERT_TRUE(std::ranges::any_of(Values(newer->SP().AssetsOwned), [](const auto& asset) {
        return dynamic_cast<const KelvAssetMine*>(asset.get()) != nullptr;
    })) << "the copy owns a mine";

    scene.ResetToSession(newer);
    Settle();
    EXPECT_TRUE(scene.Tabs->MinesBar->IsActiveSelf());
    EXPECT_TRUE(scene.Tabs->ResourcesOreBar->IsActiveSelf());
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
}

// The arena's reward opens as soon as nothing that the player sees stands where it opens, at either size: sparks, the
// money counter's panel under the pointer and a balloon that points at a tab no longer hold it back, and it stands
// clear of them; it waits only while a window holds the player, and then opens once that window has closed.
TEST_F(AnIdleNewcomer, IsShownTheArenasRewardOnceNothingSeenStandsInItsWay) {
    KelvSessionScene& scene = OpenLevelOne();
    scene.Tutorial()->AbortIfRunning();
    Settle();
    const auto reward = [&]() -> const KelvBalloon* {
        for (const KelvBalloon* balloon : scene.Balloons()) {
            if (balloon->Header->Text() == "Arena Completed" && balloon->Owner().IsActiveInHierarchy()) {
                return balloon;
            }
        }
        return nullptr;
    };
    KelvCache money;
    money.Money = 40;
    for (const ScreenInfo& size : {test::kDesktopScreen, test::kPhoneScreen}) {
        SCOPED_TRACE(size.Size.x);
        Ui.Resize(size);
        Settle();
        ParticleEffects::CreateBurst(scene.GenericContainer(), {}, 1, ParticleEffects::kGold, true, true, 30, 10);
        Ui.Hover(scene.MoneyContainer);
        scene.CreatePowerBalloon("Time Warp", false, "");
        Settle();
        const MoneyHoverDialog* panel = Showing<MoneyHoverDialog>();
        ASSERT_NE(panel, nullptr) << "the counter's panel is up under the pointer";
        ASSERT_EQ(scene.Balloons().size(), 1u) << "the power's balloon is up";
        scene.PopArenaRewardBalloon(money, TemplateIDType(1));
        Advance(1000);
        const KelvBalloon* shown = reward();
        ASSERT_NE(shown, nullptr) << "held back by what stands elsewhere";
        const Rect at = shown->RectTransform().ScreenRect();
        EXPECT_FALSE(at.Overlaps(panel->RectTransform().ScreenRect())) << "over the counter's panel";
        EXPECT_FALSE(at.Overlaps(scene.Balloons().front()->RectTransform().ScreenRect())) << "over the power's";
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
        test::SaveAsShown(*this, "idle-arena-reward-beside");
        scene.DismissAllBalloons();
        Ui.Hover(scene.Tabs->IAPBtn);
        Settle();

        // A window that holds the player comes first; the reward follows it.
        scene.OpenIdleTimeDialog(TimeSpan::FromHours(2), 1200, 40);
        Settle();
        scene.PopArenaRewardBalloon(money, TemplateIDType(1));
        Advance(1500);
        EXPECT_EQ(reward(), nullptr) << "over the time away";
        Click(Shown<IdleTimeDialog>().CloseBtn);
        Advance(1000);
        EXPECT_NE(reward(), nullptr) << "once the time away has closed";
        scene.DismissAllBalloons();
        Settle();
    }
}

TEST_F(AnIdleNewcomer, SeesTheMapFlyOverTheirTerritoriesOnceAsTheLevelOpens) {
    OpenLevelOne();
    Advance(3000);
    const std::string log = Logging::GetBuffer();
    EXPECT_EQ(SharedUtility::NumOccurancesOf(log, "Starting initial zoom of 1 territories"), 1) << log;
}

TEST_F(AnIdleNewcomer, OpensAndClosesTheTabPanelByItsButtons) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvTabs& tabs = *scene.Tabs;
    EXPECT_FALSE(tabs.IsOpen());
    EXPECT_EQ(tabs.CurrentHeight(), 0);
    // A fresh level shows the tabs of what the player owns: no mine, smelter, crafter or market yet.
    EXPECT_TRUE(tabs.ArmyCampsBar->IsActiveInHierarchy());
    EXPECT_TRUE(tabs.IAPBar->IsActiveInHierarchy());
    EXPECT_TRUE(tabs.APBar->IsActiveInHierarchy());
    EXPECT_FALSE(tabs.MinesBar->IsActiveInHierarchy());
    EXPECT_FALSE(tabs.SmeltersBar->IsActiveInHierarchy());
    const float reserveClosed = scene.GetScene()->ReservedSpace.Bottom;
    test::SoundsHeard heard;

    Click(tabs.ArmyCampsBtn);
    Advance(300);
    EXPECT_EQ(heard.Count("Audio_ButtonTick"), 1);
    EXPECT_TRUE(tabs.ArmyCampTabIsOpenAndVisible());
    EXPECT_FLOAT_EQ(tabs.CurrentHeight(), tabs.ComputedOpenSize());
    EXPECT_TRUE(tabs.ArmyCampsBtnSelected->IsActiveInHierarchy());
    EXPECT_GT(scene.GetScene()->ReservedSpace.Bottom, reserveClosed) << "the map keeps clear of the open panel";

    Click(tabs.ArmyCampsBtn);
    Advance(300);
    EXPECT_TRUE(tabs.IsOpen()) << "the button of the tab in view never closes the panel";

    Click(tabs.CloseTabsBtn);
    EXPECT_EQ(heard.Count("Audio_ButtonTick"), 3) << "each tap ticks once";
    EXPECT_FALSE(tabs.ArmyCampTabIsOpenAndVisible()) << "closing counts from the moment it starts";
    Advance(300);
    EXPECT_EQ(tabs.CurrentHeight(), 0);
    EXPECT_FALSE(tabs.ArmyCampsBtnSelected->IsActiveInHierarchy());
    EXPECT_FLOAT_EQ(scene.GetScene()->ReservedSpace.Bottom, reserveClosed);
}

TEST_F(AnIdleNewcomer, SeesAndClicksTheTopRowOfAnOpenedPage) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvTabs& tabs = *scene.Tabs;
    int clicks = 0;
    Object& row = IconButton("star", [&] { ++clicks; })
                      .Pinned({0.5f, 1}, {0, -Theme::kItemGap})
                      .Named("TopRow")
                      .AddTo(*tabs.Pages[KelvTabs::ArmyCampsTabIndex]);
    for (const std::optional<float> height : {std::optional<float>(), std::optional(KelvTabs::InspectOpenSize)}) {
        SCOPED_TRACE(height ? "at a given height" : "at the computed height");
        tabs.SetActive(KelvTabs::ArmyCampsTabIndex, {}, height);
        Advance(300);
        const Rect panel = tabs.BottomTabContentsContainer->RectTransform().ScreenRect();
        const Rect top = row.RectTransform().ScreenRect();
        EXPECT_GE(top.YMin(), panel.YMin() - 0.5f);
        EXPECT_LE(top.YMax(), panel.YMax() + 0.5f) << "the page's top lies inside the panel";
        const int before = clicks;
        Click(row);
        EXPECT_EQ(clicks, before + 1);
        tabs.CloseIfOpen();
        Advance(300);
    }
}

TEST_F(AnIdleNewcomer, OpensTheInspectTabLowAndATabButtonRaisesIt) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvTabs& tabs = *scene.Tabs;
    tabs.OpenInspectTab();
    Advance(300);
    EXPECT_TRUE(tabs.InspectTabIsOpenAndVisible());
    EXPECT_FLOAT_EQ(tabs.CurrentHeight(), KelvTabs::InspectOpenSize);

    Click(tabs.APBtn);
    Advance(300);
    EXPECT_FLOAT_EQ(tabs.CurrentHeight(), tabs.ComputedOpenSize());
    tabs.OpenInspectTab();
    Advance(300);
    EXPECT_FLOAT_EQ(tabs.CurrentHeight(), tabs.ComputedOpenSize()) << "an open panel keeps its height";

    bool ran = false;
    tabs.CloseIfOpen([&] { ran = true; });
    EXPECT_FALSE(ran) << "the continuation waits for the slide";
    Advance(300);
    EXPECT_TRUE(ran);
    ran = false;
    tabs.CloseIfOpen([&] { ran = true; });
    EXPECT_TRUE(ran) << "on a closed panel it runs at once";
}

TEST_F(AnIdleNewcomer, ConquersABorderTerritoryByTappingItOnTheMap) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvSessionPlayer& player = *scene.SessionPlayer;
    const std::optional<TerritoryIDType> target = Conquerable(scene);
    ASSERT_TRUE(target);
    player.Armies = scene.Session->ActualTerritoryCost(*target) + 1;
    // The initial zoom has flown the camera onto the starting territory by now.
    Advance(3000);
    Tap(scene, *target);
    EXPECT_TRUE(player.Owns(*target));
    // Marked at once; the next tick saves it, which the conquest's animation outlasts.
    EXPECT_TRUE(KelvLocalStoragePersistence::IsDirty());
    Settle();
    EXPECT_TRUE(player.Owns(*target));
}

TEST_F(AnIdleNewcomer, TheInspectTabOfATerritoryTellsOfItsCaptureOnceItIsTaken) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvSessionPlayer& player = *scene.SessionPlayer;
    const std::optional<TerritoryIDType> target = Conquerable(scene);
    ASSERT_TRUE(target);
    Advance(3000);
    // Too few armies: the tap inspects it.
    player.Armies = 0;
    Tap(scene, *target);
    Settle();
    ASSERT_FALSE(player.Owns(*target));
    const KelvTabBodyInspect& inspect = Shown<KelvTabBodyInspect>();
    ASSERT_EQ(inspect.Territory(), target);
    EXPECT_THAT(inspect.DetailsLabel->Text(), testing::HasSubstr("to conquer"));
    // Its neighbours' pictures are drawn together, on one texture.
    ASSERT_GT(scene.Session->Map().Territories.at(*target).ConnectedTo.size(), 1U);
    const int textures = scene.MapRender->Snapshots().TextureCount();
    Click(inspect.ShowConnectionsBtn);
    EXPECT_EQ(scene.MapRender->Snapshots().TextureCount(), textures + 1);
    Press(engine::KeyCode::Escape);
    Settle();

    player.Armies = scene.Session->ActualTerritoryCost(*target) + 1;
    Tap(scene, *target);
    Settle();
    ASSERT_TRUE(player.Owns(*target));
    EXPECT_THAT(inspect.DetailsLabel->Text(), testing::StartsWith("Conquered by you"));
}

TEST_F(AnIdleNewcomer, TheHintOfAHoveredTerritoryLeavesItsNumberInSight) {
    KelvSessionScene& scene = OpenLevelOne();
    Advance(3000);
    const std::vector<TerritoryIDType> frontier = scene.FrontierTerritories();
    ASSERT_FALSE(frontier.empty());
    const TerritoryDetails& target = scene.Session->Map().Territories.at(frontier.front());
    const PointVM middle = target.MiddlePoint();
    // The pointer rests on the territory's price, where it is drawn.
    const Vector2 pointer = scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0});
    Ui.Pointer(PointerPhase::Move, pointer);
    Advance(800);
    const Tooltip& hint = Tooltip::Shared();
    ASSERT_TRUE(hint.IsVisible());
    EXPECT_THAT(hint.Text->Text(), testing::HasSubstr(target.Name));
    const Rect shown = hint.RectTransform().ScreenRect();
    const std::vector<Rect> numbers = scene.MapRender->NumberScreenRects();
    const auto under = std::ranges::find_if(numbers, [&](const Rect& number) { return number.Contains(pointer); });
    ASSERT_NE(under, numbers.end());
    EXPECT_FALSE(under->Overlaps(shown)) << "the number at " << under->X << "," << under->Y << " " << under->Width
                                         << "x" << under->Height << " lies under the hint at " << shown.X << ","
                                         << shown.Y << " " << shown.Width << "x" << shown.Height;
}

TEST_F(AnIdleNewcomer, SeesNoNumberOverAnotherOnTheWholeMap) {
    KelvSessionScene& scene = OpenLevelOne();
    // Every territory shows its price; zoomed out, the small ones' lie close together, on a phone closest.
    scene.SessionPlayer->Armies = 0;
    Advance(3000);
    for (const ScreenInfo& size : {test::kDesktopScreen, test::kPhoneScreen}) {
        SCOPED_TRACE(size.Size.x);
        Ui.Resize(size);
        Settle();
        scene.MapRender->MapCamera().ZoomToFit();
        Advance(3000);
        const std::vector<Rect> numbers = scene.MapRender->NumberScreenRects();
        ASSERT_GT(numbers.size(), 10U);
        int overlaps = 0;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            for (std::size_t j = i + 1; j < numbers.size(); ++j) {
                if (numbers[i].Overlaps(numbers[j])) {
                    ++overlaps;
                    ADD_FAILURE() << numbers[i].X << "," << numbers[i].Y << " " << numbers[i].Width << "x"
                                  << numbers[i].Height << " lies over " << numbers[j].X << "," << numbers[j].Y << " "
                                  << numbers[j].Width << "x" << numbers[j].Height;
                }
            }
        }
        EXPECT_EQ(overlaps, 0);
        test::SaveAsShown(*this, "idle-numbers-zoomed-out");
    }
}

TEST(KelvTabsOpenSize, FollowsTheScreensHeightBetweenItsBounds) {
    struct Case {
        float Height;
        bool Landscape;
        float Expected;
    };
    for (const Case& c : {Case{1000, false, 400}, Case{600, false, 265}, Case{400, false, 200}, Case{400, true, 200},
                          Case{1000, true, 300}, Case{700, true, 300}}) {
        EXPECT_FLOAT_EQ(KelvTabs::OpenSizeFor(c.Height, c.Landscape), c.Expected)
            << c.Height << (c.Landscape ? " landscape" : " portrait");
    }
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST_F(AnIdleNewcomer, ShowsTheArmyCampsRedNumberUntilTheTabIsOpened) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvSessionPlayer& player = *scene.SessionPlayer;
    ASSERT_EQ(player.AssetsOwned.size(), 1u);
    KelvAsset& camp = *player.AssetsOwned.begin()->second;
    const std::optional<double> cost = camp.CostToUpgrade(player);
    ASSERT_TRUE(cost) << "level 1 starts with an army camp that can be upgraded";

    player.Money = *cost - 1;
    scene.RedNumbers->Refresh();
    EXPECT_FALSE(scene.ArmyCampNumberContainer->IsActiveSelf());
    player.Money = *cost + 1;
    scene.RedNumbers->Refresh();
    ASSERT_TRUE(scene.ArmyCampNumberContainer->IsActiveSelf());
    EXPECT_EQ(scene.ArmyCampNumber->Text(), "1");

    Click(scene.Tabs->ArmyCampsBtn);
    EXPECT_FALSE(scene.ArmyCampNumberContainer->IsActiveSelf()) << "looking at the tab marks its upgrades seen";
    Click(scene.Tabs->CloseTabsBtn);
    Advance(300);
    scene.RedNumbers->Refresh();
    EXPECT_FALSE(scene.ArmyCampNumberContainer->IsActiveSelf()) << "the same upgrade stays seen";
}

TEST_F(AnIdleNewcomer, ARecordingShowsNeitherMagnifiersNorTerritoryNumbersNorADigSite) {
    Player developer = Player::Create(PlayerIDType(7), std::nullopt, "Dev");
    developer.Flags.Enable(PlayerFlags::CanSeeTerritoryIDs);
    SignIn::DoSignIn(developer, EncodedAuth("dev@example.com", "token-7"));
    KelvSessionScene& scene = OpenLevelOne();
    KelvPlayerVM::Current().ActiveDigSiteOpt = KelvPlayerActiveDigSite{};

    scene.SetUpForRecording();
    EXPECT_FALSE(scene.MagnifyingButtonsContainer->IsActiveSelf());
    EXPECT_FALSE(SignIn::HasFlag(PlayerFlags::CanSeeTerritoryIDs));
    EXPECT_FALSE(KelvPlayerVM::Current().ActiveDigSiteOpt);
}

TEST_F(AnIdleNewcomer, IsGivenAnotherColourByTheDebugMenuAndSeesTheirTerritoriesInIt) {
    Player developer = Player::Create(PlayerIDType(7), std::nullopt, "Dev");
    // Not a base colour, so that the one drawn next is another.
    developer.DefaultColor = GameColor::FromIndex(GameColor::NumberOfBaseColors);
    SignIn::DoSignIn(developer, EncodedAuth("dev@example.com", "token-7"));
    KelvSessionScene& scene = OpenLevelOne();
    const TerritoryIDType home = *scene.SessionPlayer->TerritoriesOwned().begin();
    const auto drawn = [&] { return scene.MapRender->VM().Territory(home).Fill(); };
    EXPECT_EQ(drawn(), SvgObjectFill::FromGameColor(*developer.DefaultColor));

    Press(KeyCode::E, {.Shift = true, .Control = true});
    Fill(Shown<DebugMenu>().DebugBox, "RandomizeColor");
    Click("Test 1");
    const GameColor now = SignIn::CurrentPlayer().DefaultColor.value();
    EXPECT_TRUE(now.IsBaseColor());
    EXPECT_EQ(drawn(), SvgObjectFill::FromGameColor(now)) << "the territories are drawn again in the new colour";
}

TEST_F(AnIdleNewcomer, TheAccountMenuOffersASyncOnlyOfASessionThatHoldsItsPlaceOnTheDevice) {
    SignIn::DoSignIn(Player::Create(PlayerIDType(7), std::nullopt, "Dev"), EncodedAuth("dev@example.com", "token-7"));
    KelvSessionScene& scene = OpenLevelOne();
    Click("AccountBtn");
    // A second sync waits a few seconds for the first, also in the menu opened again.
    Click("Sync");
    // Here there is no server to sync with.
    EXPECT_EQ(AlertText(), "Could not sync -- check your internet connection and try again");
    Click("Okay");
    Click("AccountBtn");
    Button& sync = *Ui.Find("Sync").GetInParents<Button>();
    EXPECT_FALSE(sync.IsInteractable());
    Advance(3100);
    EXPECT_TRUE(sync.IsInteractable());
    Press(KeyCode::Escape);
    // As after a victory whose next level took the place.
    scene.PersistInIndex.reset();
    Click("AccountBtn");
    EXPECT_THAT(Ui.Texts(), testing::Contains("Settings"));
    EXPECT_THAT(Ui.Texts(), testing::Not(testing::Contains("Sync")));
}

TEST_F(AnIdleNewcomer, AdvancementsSeenAreKeptOnTheDevice) {
    KelvSessionScene& scene = OpenLevelOne();
    Click(scene.Tabs->APBtn);
    // Nothing can be bought yet, so what is stored is empty, and the number stays hidden from now on.
    const std::optional<std::string> stored =
        LocalStorageVM::PlayerSpecificBucket()->Get<std::string>(KelvSessionRedNumberManager::APsAcknowledgedKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, "");
    EXPECT_FALSE(scene.APNumberContainer->IsActiveSelf());
}

// What was seen is the signed-in account's, read again from its own storage after a change of sign-in.
TEST_F(AnIdleNewcomer, AdvancementsSeenAreThoseOfTheAccountSignedIn) {
    using Numbers = KelvSessionRedNumberManager;
    Numbers::SetAPsAcknowledged({"3_Copper_1"});
    SignIn::DoSignIn(Player::Create(PlayerIDType(7), std::nullopt, "Dev"), EncodedAuth("dev@example.com", "token-7"));
    LocalStorageVM::PlayerSpecificBucket()->SetValue(Numbers::APsAcknowledgedKey, std::string("5__0|6__2"));
    EXPECT_THAT(Numbers::APsAcknowledged(), testing::ElementsAre("5__0", "6__2"));
    SignIn::DoSignOut();
    EXPECT_THAT(Numbers::APsAcknowledged(), testing::ElementsAre("3_Copper_1"));
}

TEST_F(AnIdleNewcomer, AHighlightOnAClosedPanelWaitsForItsSlide) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvTabs& tabs = *scene.Tabs;
    bool ran = false;
    tabs.SetActive(KelvTabs::ArmyCampsTabIndex, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(tabs.ArmyCampTabIsOpenAndVisible()) << "open from the moment the slide starts";
    Advance(100);
    EXPECT_FALSE(ran);
    Advance(200);
    EXPECT_TRUE(ran);
    ran = false;
    tabs.SetActive(KelvTabs::ArmyCampsTabIndex, [&] { ran = true; });
    EXPECT_TRUE(ran) << "on a panel open at full height it runs at once";
}

TEST_F(AnIdleNewcomer, CatchesUpTheTimeAwayUpToTheLongestThatCounts) {
    const KelvSessionScene& first = OpenLevelOne();
    const double age = first.Session->Age;
    const TimeSpan maxIdle = KelvPlayerVM::Current().MaxIdleTime();
    ASSERT_LT(maxIdle, TimeSpan::FromHours(3));

    // The player chose the main game to open on, as its button is what brings the Idle mode back here.
    StartupScreenSetting::SetSetting(StartupScreen::Quorc);
    Restart();
    Skip(TimeSpan::FromHours(3));
    KelvSessionScene& scene = OpenLevelOne();
    EXPECT_NEAR(scene.Session->Age - age, maxIdle.TotalSeconds(), 60);
    IdleTimeDialog& dialog = Shown<IdleTimeDialog>();
    EXPECT_EQ(dialog.TimeAwayLabel->Text(), SharedUtility::TurnForFriendlyString(maxIdle, true, true, false, true));
    EXPECT_NEAR(dialog.ProgressLabel->Fraction(), 1, 0.01) << "all of the longest absence that counts was used";
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST_F(AnIdleNewcomer, SetsALevelWhoseStepFailsAsideAndGoesBackToTheMenu) {
    KelvSessionScene& scene = OpenLevelOne();
    scene.SessionPlayer->Money = -1;  // what no step can go on from
    Advance(500);
    Ui.WaitUntil([&] { return AlertText().has_value(); });
    EXPECT_THAT(*AlertText(), testing::HasSubstr("This level ran into a problem and could not go on"));
    EXPECT_TRUE(LocalStorageVM::PlayerSpecificBucket()->ValueExists("Damaged_KelvSession_0"));
    EXPECT_TRUE(KelvLocalStoragePersistence::PresentIndexes().empty());
    Click("Okay");
    Settle();
    EXPECT_EQ(Showing<KelvSessionScene>(), nullptr);
    EXPECT_NE(Showing<KelvMainMenu>(), nullptr) << "the rest of the Idle mode plays on";
}

TEST_F(AnIdleNewcomer, GoesOnThroughAClockSetBackWithoutEarningTheTimeTwice) {
    KelvSessionScene& scene = OpenLevelOne();
    AdvanceInHand(1000);
    const DateTime now = TimeZk::UtcNow();
    double age = scene.Session->Age;
    Ui.SetWallClock(now - TimeSpan::FromHours(2));
    AdvanceInHand(3000);
    EXPECT_NEAR(scene.Session->Age - age, 3, 0.25) << "the level goes on by the time that passed";
    const std::string log = Logging::GetBuffer();
    std::size_t said = 0;
    for (std::size_t at = log.find("Negative tick"); at != std::string::npos; at = log.find("Negative tick", at + 1)) {
        ++said;
    }
    EXPECT_EQ(said, 1u);

    // Set right again, the clock shows the three seconds that the level has already had.
    age = scene.Session->Age;
    Ui.SetWallClock(now + TimeSpan::FromSeconds(3));
    AdvanceInHand(1000);
    EXPECT_NEAR(scene.Session->Age - age, 1, 0.25);
}

TEST_F(AnIdleNewcomer, DropsABrokenLevelAndResumesTheOther) {
    OpenLevelOne();
    KelvUtility::StartLevelWithoutOverwriteCheck(Stack(), KelvLevelInfo::GetLevelByID(KelvLevelIDType(2)), 1, false);
    Ui.WaitUntil([&] {
        const KelvSessionScene* shown = Showing<KelvSessionScene>();
        return shown && shown->PersistInIndex == 1;
    });
    Settle();
    ASSERT_EQ(KelvLocalStoragePersistence::PresentIndexes().size(), 2u);

    // The player chose the main game to open on, as its button is what brings the Idle mode back here.
    StartupScreenSetting::SetSetting(StartupScreen::Quorc);
    Restart();
    LocalStorageVM::PlayerSpecificBucket()->SetValue(KelvLocalStoragePersistence::SessionKey(1),
                                                     std::string("<KelvSession broken"));
    Click(Shown<MainMenuScene>().KelvBtn);
    Ui.WaitUntil([&] { return AlertText().has_value(); });
    Settle();
    EXPECT_EQ(Showing<KelvSessionScene>(), nullptr) << "the broken level does not open";
    EXPECT_THAT(*AlertText(), testing::HasSubstr("could not be read: its file is damaged. It was set aside"));
    EXPECT_TRUE(LocalStorageVM::PlayerSpecificBucket()->ValueExists("Damaged_KelvSession_1"));
    ASSERT_EQ(KelvLocalStoragePersistence::PresentIndexes().size(), 1u);
    EXPECT_EQ(KelvLocalStoragePersistence::PresentIndexes().front().Index, 0);
    EXPECT_EQ(WaitText(), std::nullopt) << "nothing is left waiting";

    Press(KeyCode::Escape);
    Settle();
    Click("Resume Tutorial");
    Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
    Settle();
    EXPECT_EQ(Shown<KelvSessionScene>().Session->LevelID, KelvLevelIDType(1));
}

// A level whose file cannot be downloaded ends its start as it fails: the player is told why, nothing is left
// waiting for it, and the menu beneath works; the next start that can be had goes ahead.
TEST_F(AnIdleNewcomer, IsToldWhenALevelCannotBeDownloadedAndKeepsTheMenu) {
    KelvSessionScene& first = OpenLevelOne();
    first.Tutorial()->AbortIfRunning();
    first.DismissAllBalloons();
    Click(first.CloseBtn);
    Settle();
    ASSERT_NE(Showing<KelvMainMenu>(), nullptr) << SceneName();

    // A level that has to be downloaded, with nothing to download it from.
    KelvLevelInfo level = KelvLevelInfo::GetLevelByID(KelvLevelIDType(2));
    level.LevelXmlCompressed.reset();
    KelvUtility::StartLevelWithoutOverwriteCheck(Stack(), level, 1, false);
    EXPECT_TRUE(KelvUtility::LevelStarting());
    Ui.WaitUntil([&] { return Ui.Has("Could not connect"); });
    Settle();
    EXPECT_FALSE(KelvUtility::LevelStarting()) << "the failed download still counts as starting";
    EXPECT_EQ(WaitText(), std::nullopt) << "nothing is left waiting";
    EXPECT_EQ(Showing<KelvSessionScene>(), nullptr);
    EXPECT_EQ(KelvLocalStoragePersistence::PresentIndexes().size(), 1u) << "no level was started in its place";

    Click("Close");
    Settle();
    ASSERT_NE(Showing<KelvMainMenu>(), nullptr) << SceneName();
    Click("Resume Tutorial");
    Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
    EXPECT_FALSE(KelvUtility::LevelStarting());
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// The hint that names a hovered territory hangs from an anchor of its own on the map, which once took the pointer
// where it lay: over the east of New Guinea on the first level's map, which then answered neither hover nor click.
TEST_F(AnIdleNewcomer, AnswersHoverAndClickAllOverATerritoryOnceItsHintHasShown) {
    KelvSessionScene& scene = OpenLevelOne();
    scene.SessionPlayer->Armies = 0;
    const SvgObjectVM& newGuinea = scene.MapRender->VM().Territory(TerritoryIDType(38));
    const auto onScreen = [&](float x, float y) {
        return scene.MapRender->MapCamera().MapToScreen({x / 100, -y / 100, 0});
    };
    for (const ScreenInfo& size : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(size);
        Advance(3000);
        scene.MapRender->MapCamera().AnimateTo(RectangleVM{1630, 583, 1805, 646},
                                               {.AnimateEvenIfAlreadyOnScreen = true});
        Advance(3000);
        Ui.Pointer(PointerPhase::Move, onScreen(1660, 590));
        Advance(800);
        ASSERT_TRUE(Tooltip::Shared().IsVisible());
        int missed = 0;
        for (float x = 1630; x < 1805; x += 3) {
            for (float y = 583; y < 646; y += 3) {
                const Object* hit = HitTest(onScreen(x, y));
                missed += scene.MapRender->ObjectAt({x, y}) == &newGuinea && (!hit || hit->Name() != "MapArea");
            }
        }
        EXPECT_EQ(missed, 0) << size.Size.x << "x" << size.Size.y;

        // The east of the island names it and inspects it.
        Ui.Pointer(PointerPhase::Move, onScreen(1741, 632));
        Advance(800);
        ASSERT_TRUE(Tooltip::Shared().IsVisible());
        EXPECT_THAT(Tooltip::Shared().Text->Text(), testing::HasSubstr("New Guinea"));
        Ui.ClickAt(onScreen(1741, 632));
        Settle();
        const KelvTabBodyInspect* inspect = Showing<KelvTabBodyInspect>();
        ASSERT_NE(inspect, nullptr);
        EXPECT_EQ(inspect->Territory(), TerritoryIDType(38));
        Ui.Pointer(PointerPhase::Move, {1, 1});
        scene.Tabs->CloseIfOpen();
        Advance(1000);
    }
}

// A lesson's balloon lets taps through to the territory it points at; the hint that names the territory under the
// pointer once stood over the balloon, and stayed there when a balloon opened over it.
TEST_F(AnIdleNewcomer, SeesTheHintOfAHoveredTerritoryClearOfTheBalloons) {
    KelvSessionScene& scene = OpenLevelOne();
    const auto overlapsABalloon = [&] {
        const Rect hint = Tooltip::Shared().RectTransform().ScreenRect();
        for (const KelvBalloon* balloon : scene.GenericContainer().GetAllInChildren<KelvBalloon>()) {
            if (balloon->Owner().IsActiveInHierarchy() && balloon->RectTransform().ScreenRect().Overlaps(hint)) {
                return true;
            }
        }
        return false;
    };
    TerritoryIDType argentina{};
    for (const auto& [id, territory] : scene.Session->Map().Territories) {
        if (territory.Name == "Argentina") {
            argentina = id;
        }
    }
    const PointVM middle = scene.Session->Map().Territories.at(argentina).MiddlePoint();
    for (const ScreenInfo& size : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(size);
        Advance(3000);
        ASSERT_TRUE(Ui.HasTextContaining("Select Argentina")) << "the first lesson points at Argentina";
        const Vector2 point = scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0});
        Ui.Pointer(PointerPhase::Move, point);
        Advance(800);
        ASSERT_TRUE(Tooltip::Shared().IsVisible());
        EXPECT_THAT(Tooltip::Shared().Text->Text(), testing::HasSubstr("Argentina"));
        EXPECT_FALSE(overlapsABalloon()) << "beside the lesson's balloon, " << size.Size.x << "x" << size.Size.y;

        // A notice that opens over the hint moves it away.
        const Rect hint = Tooltip::Shared().RectTransform().ScreenRect();
        KelvBalloon& notice = KelvBalloon::Create(scene.GenericContainer(), scene.Stack())
                                  .Init(false, hint.Center() - Vector2(0, 4), KelvBalloon::Arrow::MidDown, nullptr,
                                        "Notice", "A notice over the map", nullptr, nullptr, true);
        Advance(1000);
        EXPECT_FALSE(Tooltip::Shared().IsVisible() && overlapsABalloon())
            << "under a notice, " << size.Size.x << "x" << size.Size.y;
        notice.Close();
        Ui.Pointer(PointerPhase::Move, {1, 1});
        Advance(1000);
    }
}

/// A signed-in player whose device holds the Idle progress of another account, at the desktop's size and the phone's.
struct AnotherAccountsIdleSave : testing::TestWithParam<ScreenInfo>, test::TestApp {
    AnotherAccountsIdleSave() : test::TestApp(GetParam()) {
        SignIn::DoSignIn(Player::Create(PlayerIDType(5), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "t"));
    }

    test::FakeServer Server;
};

// The other account's progress is kept apart untouched, where it was replaced by the player's own without a word:
// the player is told so, and goes on with the progress that the account holds.
TEST_P(AnotherAccountsIdleSave, IsKeptApartAndThePlayerToldAndGivenTheirOwn) {
    auto stranger = KelvPlayer::Create(PlayerIDType(9));
    stranger->AvailableAP = 77;
    const std::string strangers = KelvPlayerSerialization::Serialize(*stranger);
    LocalStorageVM::PlayerSpecificBucket()->SetValue(std::string(KelvPlayerVM::PlayerKey), strangers);
    KelvPlayerVM::Reset();

    Click(Shown<MainMenuScene>().KelvBtn);
    auto own = KelvPlayer::Create(PlayerIDType(5));
    own->AvailableAP = 12;
    KelvRetrieveReturn account{.RevToken = "accounts", .ServerTime = TimeZk::UtcNow()};
    account.KelvPlayerCompressed = CompressionUtility::CompressString(KelvPlayerSerialization::Serialize(*own));
    Server.Take(Message::KelvRetrieveAsync).Answer(account);
    Settle();
    ASSERT_TRUE(AlertText().has_value()) << "the player is told";
    EXPECT_THAT(*AlertText(), testing::HasSubstr("belonged to another account. It was set aside untouched"));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(*this, "idle-another-accounts-save");
    Click("Okay");
    Settle();
    EXPECT_EQ(AlertText(), std::nullopt);
    EXPECT_EQ(LocalStorageVM::PlayerSpecificBucket()->Get<std::string>("OtherAccount_KelvPlayer"), strangers)
        << "kept whole";
    ASSERT_NE(KelvPlayerVM::CurrentOrNull(), nullptr);
    EXPECT_EQ(KelvPlayerVM::Current().PlayerID, PlayerIDType(5));
    EXPECT_DOUBLE_EQ(KelvPlayerVM::Current().AvailableAP, 12) << "the account's own progress";
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, AnotherAccountsIdleSave,
                         testing::Values(test::kDesktopScreen, test::kPhoneScreen), test::ScreenSizeName());

}  // namespace
}  // namespace quorvel
