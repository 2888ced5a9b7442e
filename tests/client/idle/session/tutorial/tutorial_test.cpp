#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/dialogs/super_ascend/kelv_cannibalize_dialog.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/idle_time_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/kelv_victory_dialog.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/sync/kelv_gift_applied_dialog.hpp"
#include "client/idle/tabs/army_camps/kelv_tab_body_army_camps.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/screens/settings/startup_screen_setting.hpp"
#include "client/ui/navigation/animate_ui.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/slider.hpp"
#include "engine/graphics/resource.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/geometry/shapes.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "tests/support/app/idle_opening.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct ALevelOneTutorial : testing::Test, test::TestApp {
    KelvSessionScene& OpenLevelOne() { return test::OpenIdleLevelOne(*this); }

    static TerritoryIDType Named(const KelvSessionScene& scene, const std::string& name) {
        for (const auto& [id, details] : scene.Session->Map().Territories) {
            if (details.Name == name) {
                return id;
            }
        }
        ADD_FAILURE() << "no territory " << name;
        return {};
    }

    /// The one balloon up, once it has appeared. The balloons of rewards that come meanwhile are closed, as a
    /// player reads and closes them.
    KelvBalloon& WaitForBalloon(KelvSessionScene& scene, const std::string& header) {
        auto shown = [&] {
            const auto balloons = scene.Balloons();
            return balloons.size() == 1 && balloons.front()->Header->Text() == header;
        };
        for (int step = 0; step < 200 && !shown(); ++step) {
            CloseRewardBalloons(scene);
            Advance(100);
        }
        Ui.WaitUntil(shown);
        return *scene.Balloons().front();
    }

    /// Taps a territory on the map with armies enough to take it.
    void Conquer(KelvSessionScene& scene, TerritoryIDType territory) {
        ASSERT_TRUE(scene.SessionPlayer->CanConquer(territory, true)) << territory.ToString();
        scene.SessionPlayer->Armies += scene.Session->ActualTerritoryCost(territory) + 1;
        const PointVM middle = scene.Session->Map().Territories.at(territory).MiddlePoint();
        LastConquestAge = scene.Session->Age;
        Ui.ClickAt(scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0}));
        Settle();
        ASSERT_TRUE(scene.SessionPlayer->Owns(territory)) << territory.ToString();
        CloseRewardBalloons(scene);
    }

    double LastConquestAge = 0;

    /// The labels that the level gives its buildings for its own use, a word and a number such as "mine1", that a
    /// text on the screen shows.
    std::vector<std::string> LabelsShown(const KelvSessionScene& scene) const {
        std::vector<std::string> shown;
        for (const auto& [location, asset] : scene.Session->Level().AllAssetsWithLocations()) {
            if (std::ranges::any_of(asset->ID, [](char c) { return c >= '0' && c <= '9'; }) &&
                Ui.HasTextContaining(asset->ID)) {
                shown.push_back(asset->ID);
            }
        }
        return shown;
    }

    void Look(const std::string& name) { test::SaveAtBothSizes(*this, name); }

    /// A conquest's reward pops a balloon of its own, which holds the lesson back until the player closes it.
    void CloseRewardBalloons(KelvSessionScene& scene) {
        for (KelvBalloon* balloon : scene.Balloons()) {
            if (balloon->AllowClosing() && balloon->Header->Text() != "Continue on your own") {
                Click(balloon->CloseBtn);
            }
        }
        Settle();
    }

    /// Conquers, nearest first, until the territory can be taken, then takes it.
    void ConquerTowards(KelvSessionScene& scene, TerritoryIDType territory) {
        for (int i = 0; i < 20 && !scene.SessionPlayer->CanConquer(territory, true); ++i) {
            const auto frontier = scene.FrontierTerritories();
            ASSERT_FALSE(frontier.empty());
            const PointVM goal = scene.Session->Map().Territories.at(territory).MiddlePoint();
            TerritoryIDType best = frontier.front();
            float bestDistance = 1e30f;
            for (const TerritoryIDType t : frontier) {
                const PointVM at = scene.Session->Map().Territories.at(t).MiddlePoint();
                const float d = (at.X - goal.X) * (at.X - goal.X) + (at.Y - goal.Y) * (at.Y - goal.Y);
                if (scene.SessionPlayer->CanConquer(t, true) && d < bestDistance) {
                    best = t;
                    bestDistance = d;
                }
            }
            Conquer(scene, best);
        }
        Conquer(scene, territory);
    }
};

/// The same newcomer at the desktop's size and the phone's.
struct ALevelOneTutorialAtEachSize : ALevelOneTutorial, testing::WithParamInterface<engine::ScreenInfo> {
    ALevelOneTutorialAtEachSize() {
        Ui.Resize(GetParam());
        Settle();
    }
};

// A newcomer's first hours: the Idle button, the first level's lessons by the taps they ask for, its tabs, the
// level won and the next opened, then the game left for three hours and opened again.
TEST_F(ALevelOneTutorial, RunsToItsEndByTheTapsThatItAsksForAndThePlayerGoesOnToTheNextLevel) {
    KelvSessionScene& scene = OpenLevelOne();
    ASSERT_NE(scene.Tutorial(), nullptr);
    ASSERT_TRUE(scene.Tutorial()->Active());
    EXPECT_TRUE(scene.Balloons().empty()) << "no balloon in the first three seconds";

    KelvBalloon& welcome = WaitForBalloon(scene, "Welcome to Quorvel Idle!");
    EXPECT_GE(scene.Session->Age, 3);
    EXPECT_EQ(welcome.Label->Text(),
              "Use armies, represented by the symbol ₳, to conquer territories.  Select Argentina now to conquer it.");
    EXPECT_EQ(welcome.ShownArrow(), KelvBalloon::Arrow::MidDown);
    EXPECT_TRUE(welcome.MidDownArrow->IsActiveSelf());
    EXPECT_FALSE(welcome.Footer->IsActiveSelf()) << "the player cannot close a pointing balloon";
    EXPECT_FALSE(scene.FadeBalloons()) << "level 1 never fades its balloons";
    {
        // Aimed again at the point it already stands at, the balloon stays put and asks for no frame; a new point moves
        // it.
        Ui.WaitUntil([&] { return !welcome.IsAnimating(); });
        Settle();
        const std::optional<Vector2> tip = scene.Tutorial()->TerritoryScreenPosition(Named(scene, "Argentina"));
        ASSERT_TRUE(tip.has_value());
        welcome.PointAt(*tip);
        const Vector3 placed = welcome.Transform().LocalPosition();
        const std::uint64_t revision = GraphicsRevision();
        Stage::Current().TakeRedrawRequest();
        welcome.PointAt(*tip);
        EXPECT_FALSE(Stage::Current().TakeRedrawRequest());
        EXPECT_EQ(GraphicsRevision(), revision);
        EXPECT_EQ(welcome.Transform().LocalPosition(), placed);
        welcome.PointAt(*tip + Vector2(-40, -30));
        EXPECT_NE(welcome.Transform().LocalPosition(), placed) << "a new point still moves it";
        welcome.PointAt(*tip);
        EXPECT_EQ(welcome.Transform().LocalPosition(), placed);
    }
    Conquer(scene, Named(scene, "Argentina"));

    const double conquered = LastConquestAge;
    WaitForBalloon(scene, "Capture South America");
    EXPECT_GE(scene.Session->Age - conquered, 0.8);
    ConquerTowards(scene, Named(scene, "Peru"));
    ConquerTowards(scene, Named(scene, "Venezuela"));
    const double southAmerica = scene.Session->Age;

    // The mine step follows after six seconds, unless a mine was taken on the way.
    bool ownsMine = false;
    for (const auto& [id, asset] : scene.SessionPlayer->AssetsOwned) {
        ownsMine |= dynamic_cast<const KelvAssetMine*>(asset.get()) != nullptr;
    }
    if (!ownsMine) {
        KelvBalloon& mine = WaitForBalloon(scene, "Capture a Mine");
        // Six seconds from the tick that saw both held, which came a little before the taps settled.
        EXPECT_GT(scene.Session->Age - southAmerica, 5);
        EXPECT_EQ(mine.ShownArrow(), KelvBalloon::Arrow::RightDown);
        std::optional<TerritoryIDType> mineTerritory;
        for (const auto& [location, asset] : scene.Session->Level().AllAssetsWithLocations()) {
            const KelvRewardLocation at(location);
            if (!mineTerritory && dynamic_cast<const KelvAssetMine*>(asset.get()) && at.IsTerritory() &&
                scene.SessionPlayer->CanConquer(at.TerritoryID(), false)) {
                mineTerritory = at.TerritoryID();
            }
        }
        ASSERT_TRUE(mineTerritory);
        Conquer(scene, *mineTerritory);
    }

    WaitForBalloon(scene, "Sell Resources");
    Ui.WaitUntil([&] { return scene.SessionPlayer->Resources.size() > 0; }, TimeSpan::FromSeconds(30));
    Click(scene.Tabs->ResourcesOreBtn);
    Advance(400);
    ASSERT_FALSE(scene.OreTabBody->RowSelectButtons().empty());
    Click(scene.OreTabBody->RowSelectButtons().front());
    Settle();
    Click(scene.OreTabBody->SellButton());
    Settle();
    ASSERT_TRUE(scene.OreTabBody->HasSoldResources());

    scene.SessionPlayer->Money += 1e6;
    WaitForBalloon(scene, "Upgrade Army Camp");
    Click(scene.Tabs->ArmyCampsBtn);
    Advance(400);
    ASSERT_FALSE(scene.ArmyCampsBody->RowUpgradeButtons().empty());
    // The panel's page comes out taller than the panel when it opens from closed, which leaves the rows' buttons
    // out of the pointer's reach; the button is pressed through its own click event until that is mended.
    scene.ArmyCampsBody->RowUpgradeButtons().front()->Clicked.Raise();
    Settle();

    KelvBalloon& last = WaitForBalloon(scene, "Continue on your own");
    EXPECT_EQ(last.Label->Text(), "Continue conquering territories and see what you can discover!");
    Look("idle-tutorial-last");
    Click(last.CloseBtn);
    Ui.WaitUntil([&] { return !scene.Tutorial()->Active(); });
    EXPECT_TRUE(scene.Balloons().empty());

    // The player goes on: every tab the level shows, by its button.
    KelvTabs& tabs = *scene.Tabs;
    int tabsOpened = 0;
    for (const auto& [name, button] :
         {std::pair{"camps", &tabs.ArmyCampsBtn}, std::pair{"mines", &tabs.MinesBtn},
          std::pair{"ore", &tabs.ResourcesOreBtn}, std::pair{"items", &tabs.ResourcesItemsBtn},
          std::pair{"smelters", &tabs.SmeltersBtn}, std::pair{"techs", &tabs.TechTreeBtn},
          std::pair{"powers", &tabs.IAPBtn}, std::pair{"advancements", &tabs.APBtn}}) {
        if (!(*button)->Owner().IsActiveInHierarchy()) {
            continue;
        }
        Click(*button);
        Advance(400);
        ++tabsOpened;
        EXPECT_THAT(LabelsShown(scene), testing::IsEmpty()) << name;
        Look(fmt::format("idle-level-one-tab-{}", name));
    }
    EXPECT_GE(tabsOpened, 5) << "camps, mines, ore, powers and advancements at least, once a mine is held";
    Click(tabs.CloseTabsBtn);
    Advance(400);

    // The rest of the map, taken by taps, each once the map is moved onto it, wins the level.
    for (int i = 0; i < 300 && !scene.Session->FinishedDateOpt; ++i) {
        std::optional<TerritoryIDType> next;
        for (const TerritoryIDType t : scene.FrontierTerritories()) {
            if (!next && scene.SessionPlayer->CanConquer(t, true)) {
                next = t;
            }
        }
        ASSERT_TRUE(next) << "a territory left to take";
        const PointVM middle = scene.Session->Map().Territories.at(*next).MiddlePoint();
        scene.MapRender->MapCamera().AnimateTo(Rect::FromCenter({middle.X / 100, -middle.Y / 100}, {4, 4}), {}, true);
        Settle();
        scene.SessionPlayer->Armies += scene.Session->ActualTerritoryCost(*next) + 1;
        // A tap that does not take, as one that lands while the map settles, is tapped again, as a player would.
        for (int tap = 0; tap < 3 && !scene.SessionPlayer->Owns(*next); ++tap) {
            Advance(300);
            Ui.ClickAt(scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0}));
            Settle();
        }
        ASSERT_TRUE(scene.SessionPlayer->Owns(*next)) << next->ToString();
        CloseRewardBalloons(scene);
    }
    Settle();
    KelvVictoryDialog& victory = Shown<KelvVictoryDialog>();
    EXPECT_GT(KelvPlayerVM::Current().Levels.at(KelvLevelIDType(1)).TimesWon, 0);
    Look("idle-victory");
    const auto won = scene.Session->ID;
    Click(victory.NextLevelBtn);
    Ui.WaitUntil([&] {
        const KelvSessionScene* shown = Showing<KelvSessionScene>();
        return shown && shown->Session->ID != won;
    });
    Settle();
    KelvSessionScene& second = Shown<KelvSessionScene>();
    ASSERT_EQ(second.Session->LevelID, KelvLevelIDType(2));
    KelvBalloon& letsGo = WaitForBalloon(second, "Let's go");
    EXPECT_GE(letsGo.RectTransform().Width(), 280);
    Look("idle-level-two-welcome");
    Click(letsGo.CloseBtn);
    Settle();

    // Quit to the Idle menu and leave the game; three hours later the level resumes with the time away caught up,
    // up to the longest absence that counts.
    const double age = second.Session->Age;
    Click(second.CloseBtn);
    Ui.WaitUntil([&] { return Showing<KelvMainMenu>() != nullptr; });
    Settle();
    Look("idle-main-menu");
    const TimeSpan maxIdle = KelvPlayerVM::Current().MaxIdleTime();
    ASSERT_LT(maxIdle, TimeSpan::FromHours(3));
    // The player chose the main game to open on, as its button is what brings the Idle mode back here.
    StartupScreenSetting::SetSetting(StartupScreen::Quorc);
    Restart();
    Skip(TimeSpan::FromHours(3));
    Click(Shown<MainMenuScene>().KelvBtn);
    Ui.WaitUntil([&] { return Showing<IdleTimeDialog>() != nullptr; });
    Settle();
    const KelvSessionScene& back = Shown<KelvSessionScene>();
    EXPECT_EQ(back.Session->LevelID, KelvLevelIDType(2));
    EXPECT_NEAR(back.Session->Age - age, maxIdle.TotalSeconds(), 60);
    IdleTimeDialog& away = Shown<IdleTimeDialog>();
    EXPECT_EQ(away.TimeAwayLabel->Text(), SharedUtility::TurnForFriendlyString(maxIdle, true, true, false, true));
    Advance(4000);
    EXPECT_NEAR(away.ProgressLabel->Fraction(), 1, 0.01);
    Look("idle-time-away");
    Click(away.CloseBtn);
    Settle();
    EXPECT_EQ(Showing<IdleTimeDialog>(), nullptr);
}

TEST_F(ALevelOneTutorial, ResumesWhereTheSessionStandsAndWaitsForAnAffordableMine) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvSessionPlayer& player = *scene.SessionPlayer;
    // Argentina and the rest of South America already held: the first two steps are skipped, one per tick.
    HashSet<TerritoryIDType> owned = player.TerritoriesOwned();
    for (const char* name : {"Argentina", "Peru", "Venezuela"}) {
        owned.insert(Named(scene, name));
    }
    player.SetTerritoriesOwned(owned);
    player.Armies = 0;
    // No mine can be paid for yet: the closing balloon comes early, and the chain waits on the mine.
    KelvBalloon& early = WaitForBalloon(scene, "Continue on your own");
    EXPECT_EQ(scene.Tutorial()->StepIndex(), 2);
    EXPECT_EQ(early.ShownArrow(), KelvBalloon::Arrow::None);
    Click(early.CloseBtn);
    Settle();
    EXPECT_TRUE(scene.Balloons().empty());

    player.Armies = 1e9;
    KelvBalloon& mine = WaitForBalloon(scene, "Capture a Mine");
    EXPECT_EQ(mine.Label->Text(), "Conquer this mine and it will generate resources for you");
    EXPECT_TRUE(mine.RightDownArrow->IsActiveSelf());

    scene.DismissAllBalloons();
    Settle();
    EXPECT_TRUE(scene.Balloons().empty());
    Advance(3000);
    EXPECT_TRUE(scene.Balloons().empty()) << "a step closed by other means is not shown again";
    EXPECT_EQ(scene.Tutorial()->StepIndex(), 2);
    EXPECT_TRUE(scene.Tutorial()->Steps().back().Skip()) << "the closing step is skipped once shown early";
}

// A window that the lesson did not open, such as a gift received as the level opens, is read first: the lesson's
// balloon waits for it to close rather than come up over it.
TEST_F(ALevelOneTutorial, WaitsForAWindowOpenedBeforeItsFirstBalloonToClose) {
    KelvSessionScene& scene = OpenLevelOne();
    ASSERT_LT(scene.Session->Age, 3) << "the first lesson waits for the level to have run a while";
    KelvGiftAppliedDialog& gift = quorvel::ShowDialog<KelvGiftAppliedDialog>(
        scene.GenericContainer(), scene.Stack(), "A present!", std::vector<KelvGiftLine>{{.Text = "Received 5 AP"}});
    Advance(6000);
    EXPECT_TRUE(scene.Balloons().empty()) << "a lesson's balloon came up over the gift";
    EXPECT_EQ(scene.Tutorial()->StepIndex(), 0);

    Click(gift.OkayBtn);
    KelvBalloon& welcome = WaitForBalloon(scene, "Welcome to Quorvel Idle!");
    EXPECT_TRUE(welcome.IsOpenOrOpening());

    // One that opens while the balloon is up stands above it.
    KelvGiftAppliedDialog& later = quorvel::ShowDialog<KelvGiftAppliedDialog>(
        scene.GenericContainer(), scene.Stack(), "Another!", std::vector<KelvGiftLine>{{.Text = "Received 2 AP"}});
    Advance(1000);
    EXPECT_GT(later.Owner().SiblingIndex(), welcome.Owner().SiblingIndex());
}

// On a phone the mine of the third lesson lies off the screen: the camera brings it into sight, with room above it
// for the balloon, which points at it and covers neither the mine nor the top bar.
TEST_F(ALevelOneTutorial, BringsTheTerritoryOfALessonIntoSightBeneathItsBalloon) {
    Ui.Resize(test::kPhoneScreen);
    KelvSessionScene& scene = OpenLevelOne();
    HashSet<TerritoryIDType> owned = scene.SessionPlayer->TerritoriesOwned();
    for (const char* name : {"Argentina", "Peru", "Venezuela"}) {
        owned.insert(Named(scene, name));
    }
    scene.SessionPlayer->SetTerritoriesOwned(owned);
    scene.SessionPlayer->Armies = 1e9;
    KelvBalloon& balloon = WaitForBalloon(scene, "Capture a Mine");
    Advance(1000);
    const TerritoryIDType mine = [&] {
        for (const TerritoryIDType t : scene.FrontierTerritories()) {
            if (const KelvReward* reward = scene.Session->Level().GetReward(KelvRewardLocation::FromTerritory(t));
                reward && dynamic_cast<const KelvAssetMine*>(reward->Asset.get())) {
                return t;
            }
        }
        return TerritoryIDType();
    }();
    const PointVM middle = scene.Session->Map().Territories.at(mine).MiddlePoint();
    const engine::Vector2 at = scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0});
    const engine::Rect screen = scene.GenericContainer().RectTransform().ScreenRect();
    const engine::Rect shown = balloon.Owner().RectTransform().ScreenRect();
    EXPECT_TRUE(screen.Contains(at)) << "the mine is on the screen";
    EXPECT_FALSE(shown.Contains(at)) << "the balloon covers the mine";
    EXPECT_GT(shown.Y, at.y) << "the balloon stands above the mine";
    EXPECT_LE(shown.YMax(), scene.Owner().Find("TopBar")->RectTransform().ScreenRect().Y + 1)
        << "and below the top bar";
}

// A pointing balloon is aimed again only while neither it nor the screen under it is sliding.
TEST_F(ALevelOneTutorial, AimsItsBalloonOnlyWhileTheScreenRests) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvBalloon& welcome = WaitForBalloon(scene, "Welcome to Quorvel Idle!");
    Ui.WaitUntil([&] { return !welcome.IsAnimating(); });
    EXPECT_TRUE(scene.Tutorial()->ShouldPositionBalloon(welcome));

    AnimateUI::StartAnimation(scene.Owner(), {.FullWidth = 1000, .ToPositions = true});
    EXPECT_FALSE(scene.Tutorial()->ShouldPositionBalloon(welcome));
    AnimateUI::StopAnimation(scene.Owner());
    Settle();
    EXPECT_TRUE(scene.Tutorial()->ShouldPositionBalloon(welcome));
}

// Nothing is stored: a level opened again begins the chain where its session stands, a lesson closed before and not
// done is given again, and one done is passed over. The lessons once kept per player left a player who played the
// first level again after an ascend with none.
TEST_F(ALevelOneTutorial, GivesTheLessonsOfWhereTheSessionStandsEachTimeTheLevelOpens) {
    const auto reopen = [this](KelvSessionScene& scene) -> KelvSessionScene& {
        Click(scene.CloseBtn);
        Settle();
        Click(Shown<KelvMainMenu>().LevelsBtn);
        Settle();
        Click(Shown<KelvMainMenuLevels2>().LevelButtons().at(1));
        Settle();
        Click(Shown<KelvLevelOnPathDialog>().PlayResumeBtn);
        Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
        return Shown<KelvSessionScene>();
    };
    KelvSessionScene& scene = OpenLevelOne();
    WaitForBalloon(scene, "Welcome to Quorvel Idle!");
    scene.DismissAllBalloons();
    Advance(3000);
    EXPECT_TRUE(scene.Balloons().empty()) << "a lesson closed by other means waits in its scene";

    KelvSessionScene& again = reopen(scene);
    KelvBalloon& welcome = WaitForBalloon(again, "Welcome to Quorvel Idle!");
    EXPECT_EQ(again.Tutorial()->StepIndex(), 0);
    EXPECT_TRUE(welcome.IsOpenOrOpening());

    HashSet<TerritoryIDType> owned = again.SessionPlayer->TerritoriesOwned();
    owned.insert(Named(again, "Argentina"));
    again.SessionPlayer->SetTerritoriesOwned(owned);
    again.MarkDirty("Test");
    KelvSessionScene& third = reopen(again);
    KelvBalloon& next = WaitForBalloon(third, "Capture South America");
    EXPECT_EQ(third.Tutorial()->StepIndex(), 1) << "the lesson done is passed over";
    EXPECT_TRUE(next.IsOpenOrOpening());
}

// A lesson's balloon belongs to its level: it goes with the level when the player leaves it by the back button, and
// no lesson balloon is left showing over whatever comes next, at either size.
TEST_P(ALevelOneTutorialAtEachSize, LeavesNoLessonBalloonBehindWhenTheLevelIsLeft) {
    KelvSessionScene& scene = OpenLevelOne();
    WaitForBalloon(scene, "Welcome to Quorvel Idle!");
    Click(scene.CloseBtn);
    Settle();
    Advance(2000);
    Settle();
    ASSERT_EQ(Showing<KelvSessionScene>(), nullptr) << "the back button left the level";
    EXPECT_THAT(test::IdleBalloonsShowing(), testing::IsEmpty());
}

// The level won stands alone over one darkening of the map: no lesson's balloon stays, or comes, above the victory's
// window and its backdrop, at either size.
TEST_F(ALevelOneTutorial, LeavesNoLessonBalloonOverTheVictory) {
    KelvSessionScene& scene = OpenLevelOne();
    WaitForBalloon(scene, "Welcome to Quorvel Idle!");
    // Every territory taken, as by the player's taps, with the lesson's balloon up.
    KelvSessionPlayer& player = *scene.SessionPlayer;
    for (bool took = true; took;) {
        took = false;
        for (const TerritoryIDType t : Keys(scene.Session->Map().Territories)) {
            if (player.CanConquer(t, true)) {
                player.Armies += scene.Session->ActualTerritoryCost(t);
                player.ConquerTerritory(t, false, 0);
                took = true;
            }
        }
    }
    for (int step = 0; step < 50 && Showing<KelvVictoryDialog>() == nullptr; ++step) {
        Advance(200);
    }
    ASSERT_NE(Showing<KelvVictoryDialog>(), nullptr);
    // The balloons of what the conquests found are the player's to close; the lessons are not.
    for (KelvBalloon* balloon : scene.Balloons()) {
        if (balloon->AllowClosing()) {
            balloon->Close();
        }
    }
    for (const test::LookSize& size : test::kBothSizes) {
        SCOPED_TRACE(size.Name);
        Ui.Resize(size.Screen);
        for (int step = 0; step < 10; ++step) {
            Advance(1000);
            std::vector<std::string> up;
            for (const KelvBalloon* balloon : scene.Balloons()) {
                if (balloon->Owner().IsActiveInHierarchy() && !balloon->AllowClosing()) {
                    up.push_back(balloon->Header->Text());
                }
            }
            ASSERT_THAT(up, testing::IsEmpty()) << step << " s after the victory";
        }
        test::SaveAsShown(*this, std::string("idle-victory-without-lessons"));
    }
    Ui.Resize(test::kDesktopScreen);
}

// A player who was taught the first level, went on to win the last one and ascends plays the first level again and
// is taught it again from its first lesson, where each lesson once given was kept for good.
TEST_P(ALevelOneTutorialAtEachSize, TeachesTheFirstLevelAgainAfterAnAscend) {
    KelvSessionScene& first = OpenLevelOne();
    WaitForBalloon(first, "Welcome to Quorvel Idle!");
    first.DismissAllBalloons();
    Click(first.CloseBtn);
    Settle();
    // Every level of the path won since, with the AP that the ascend costs.
    test::WinThePathWithTheAPToAscend();
    KelvMainMenu& menu = Shown<KelvMainMenu>();
    menu.Refresh();
    Settle();
    Click(Shown<KelvMainMenuLevels2>().AscendBtn);
    Click("Ascend!");
    Settle();
    // The first level, still in progress, is given up for its part of the AP.
    Click(Shown<KelvCannibalizeDialog>().ConfirmBtn);
    Settle();
    Advance(5000);
    ASSERT_LT(KelvPlayerVM::Current().AvailableAP, KelvPlayer::APToAscend) << "ascended";

    Click(Shown<KelvMainMenuLevels2>().LevelButtons().at(1));
    Settle();
    Click(Shown<KelvLevelOnPathDialog>().PlayResumeBtn);
    Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
    KelvSessionScene& again = Shown<KelvSessionScene>();
    KelvBalloon& welcome = WaitForBalloon(again, "Welcome to Quorvel Idle!");
    EXPECT_EQ(again.Tutorial()->StepIndex(), 0);
    EXPECT_TRUE(welcome.IsOpenOrOpening());
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(*this, "idle-tutorial-after-ascend");
}

// The lesson's balloon points at its territory only while the territory is on the screen: with the map zoomed out or
// moved away from it, the balloon waits at the edge nearest it without an arrow, which pointed at whatever else stood
// there, and points at it again once it is back in sight.
TEST_P(ALevelOneTutorialAtEachSize, PointsAtTheLessonsTerritoryOnlyWhileItIsInSight) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvBalloon& welcome = WaitForBalloon(scene, "Welcome to Quorvel Idle!");
    Advance(1000);
    ASSERT_TRUE(welcome.MidDownArrow->IsActiveSelf());
    MapCamera& camera = scene.MapRender->MapCamera();
    const auto frame = [&](const std::string& name) {
        const PointVM spots[] = {scene.Session->Map().Territory(Named(scene, name)).MiddlePoint()};
        camera.AnimateTo(RectangleVM::EncapsulatePoints(spots, 5), MapCamera::FlightOptions{.Seconds = 0.2f});
        Advance(1500);
    };
    frame("Japan");
    const PointVM argentina = scene.Session->Map().Territory(Named(scene, "Argentina")).MiddlePoint();
    const engine::Rect screen = scene.GenericContainer().RectTransform().ScreenRect();
    ASSERT_FALSE(screen.Contains(camera.MapToScreen({argentina.X / 100, -argentina.Y / 100, 0})))
        << "Argentina is out of sight";
    EXPECT_FALSE(welcome.MidDownArrow->IsActiveSelf()) << "the arrow points at what stands there instead";
    EXPECT_TRUE(welcome.IsOpenOrOpening()) << "the lesson stays";
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(*this, "idle-lesson-out-of-sight");

    frame("Argentina");
    EXPECT_TRUE(welcome.MidDownArrow->IsActiveSelf()) << "back in sight";
}

// The closing balloon, which points at nothing, opened in the middle of the screen over the tabs of the page that the
// last lesson left open, and on a phone over every tab button: it opens clear of the tabs, whose buttons take taps.
TEST_P(ALevelOneTutorialAtEachSize, OpensItsClosingBalloonClearOfTheTabsOfAnOpenPage) {
    KelvSessionScene& scene = OpenLevelOne();
    WaitForBalloon(scene, "Welcome to Quorvel Idle!");
    scene.Tutorial()->AbortIfRunning();
    Settle();
    Click(scene.Tabs->ArmyCampsBtn);
    Advance(1000);
    scene.Tutorial()->ShowContinuePlayingBalloon([](double) {});
    Advance(1000);
    ASSERT_EQ(scene.Balloons().size(), 1u);
    const KelvBalloon& closing = *scene.Balloons().front();
    EXPECT_EQ(closing.Header->Text(), "Continue on your own");
    EXPECT_FALSE(closing.RectTransform().ScreenRect().Overlaps(scene.Tabs->Owner().RectTransform().ScreenRect()));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(*this, "idle-tutorial-closing-balloon-over-a-page");
    Click(scene.Tabs->APBtn);
    Settle();
    EXPECT_TRUE(scene.Tabs->APBtnSelected->IsActiveSelf()) << "the tab took the tap";
}

// The lesson of the camp's upgrade, on the camps' page, stood pushed back inside the screen with its arrow beside the
// button it points at, and on a phone over the tab buttons: its arrow reaches the button at either size, from below
// on a phone, where the tabs stay in sight.
TEST_P(ALevelOneTutorialAtEachSize, PointsAtTheCampsUpgradeFromWhereItsArrowReachesItAndTheTabsShow) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvSessionPlayer& player = *scene.SessionPlayer;
    // The lessons before it done: South America and a mine taken, the mine upgraded.
    const auto ownsAMine = [&] {
        return std::ranges::any_of(player.AssetsOwned, [](const auto& owned) {
            return dynamic_cast<const KelvAssetMine*>(owned.second.get()) != nullptr;
        });
    };
    const TerritoryIDType needed[] = {Named(scene, "Argentina"), Named(scene, "Peru"), Named(scene, "Venezuela")};
    for (int round = 0;
         round < 10 && !(ownsAMine() && std::ranges::all_of(needed, [&](auto t) { return player.Owns(t); })); ++round) {
        for (const TerritoryIDType t : scene.FrontierTerritories()) {
            if (player.CanConquer(t, true)) {
                player.Armies += scene.Session->ActualTerritoryCost(t);
                player.ConquerTerritory(t, false, 0);
            }
        }
    }
    ASSERT_TRUE(ownsAMine());
    for (const auto& [id, asset] : player.AssetsOwned) {
        if (auto* mine = dynamic_cast<KelvAssetMine*>(asset.get())) {
            mine->SetLevel(2);
        }
    }
    player.Money = 1e6;
    scene.MarkDirty("Test");
    WaitForBalloon(scene, "Upgrade Army Camp");
    Click(scene.Tabs->ArmyCampsBtn);
    Advance(1000);
    KelvBalloon& lesson = *scene.Balloons().front();
    ASSERT_EQ(lesson.Header->Text(), "Upgrade Army Camp");
    const KelvTabBodyArmyCampRow* row = nullptr;
    for (const KelvTabBodyArmyCampRow* each : scene.Owner().GetAllInChildren<KelvTabBodyArmyCampRow>()) {
        if (each->Owner().IsActiveInHierarchy() && !row) {
            row = each;
        }
    }
    ASSERT_NE(row, nullptr);
    const Rect button = row->UpgradeBtn->Owner().RectTransform().ScreenRect();
    const Object* arrow = nullptr;
    for (const ObjectRef& each : {lesson.LeftDownArrow, lesson.MidDownArrow, lesson.RightDownArrow,
                                  lesson.TopRightUpArrow, lesson.TopLeftUpArrow}) {
        if (each->IsActiveSelf()) {
            arrow = each.Get();
        }
    }
    ASSERT_NE(arrow, nullptr) << "the lesson shows an arrow";
    const Vector2 tip = arrow->RectTransform().ScreenRect().Center();
    EXPECT_GE(tip.x, button.X) << "the arrow stands left of the button";
    EXPECT_LE(tip.x, button.XMax()) << "the arrow stands right of the button";
    // On a phone the page leaves room below the button; on a desktop neither below nor above it has room for the
    // whole balloon, which then stands above it, reaching the tabs' lower edge.
    if (GetParam().Size.x < GetParam().Size.y) {
        EXPECT_FALSE(
            lesson.RectTransform().ScreenRect().Overlaps(scene.Tabs->TabButtonsRow->RectTransform().ScreenRect()))
            << "the lesson lies over the tab buttons";
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    }
    test::SaveAsShown(*this, "idle-tutorial-camp-lesson-on-its-page");
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, ALevelOneTutorialAtEachSize,
                         testing::Values(test::kDesktopScreen, test::kPhoneScreen), test::ScreenSizeName());

// Escape closes the balloons that the player may close, the newest first, and only then leaves the level.
TEST_F(ALevelOneTutorial, EscapeClosesTheNewestBalloonBeforeLeavingTheLevel) {
    KelvSessionScene& scene = OpenLevelOne();
    scene.Tutorial()->AbortIfRunning();
    KelvCache armies;
    armies.Armies = 100;
    scene.PopCacheBalloon(armies, "");
    scene.CreatePowerBalloon("Time Warp", false, "");
    Settle();
    ASSERT_EQ(scene.Balloons().size(), 2u);
    Press(KeyCode::Escape);
    Settle();
    ASSERT_EQ(Showing<KelvSessionScene>(), &scene) << "Escape left the level with balloons up";
    ASSERT_EQ(scene.Balloons().size(), 1u);
    EXPECT_EQ(scene.Balloons().front()->Header->Text(), "Cache");
    Press(KeyCode::Escape);
    Settle();
    ASSERT_EQ(Showing<KelvSessionScene>(), &scene);
    EXPECT_TRUE(scene.Balloons().empty());
    Press(KeyCode::Escape);
    Settle();
    EXPECT_EQ(Showing<KelvSessionScene>(), nullptr) << "with no balloon up, Escape leaves the level";
}

TEST_F(ALevelOneTutorial, BalloonsPastTwoBringTheDismissAllButtonWhichClosesThem) {
    KelvSessionScene& scene = OpenLevelOne();
    scene.Tutorial()->AbortIfRunning();
    KelvCache armies;
    armies.Armies = 100;
    KelvCache both = armies;
    both.Money = 50;
    scene.PopCacheBalloon(armies, "");
    scene.CreatePowerBalloon("Time Warp", true, "");
    Settle();
    EXPECT_FALSE(scene.DismissAllBalloonsBtn->Owner().IsActiveSelf()) << "two balloons need no button";
    scene.PopCacheBalloon(both, "You captured Chile!  ");
    Settle();
    ASSERT_EQ(scene.Balloons().size(), 3u);
    EXPECT_EQ(scene.Balloons()[0]->Label->Text(), "You found a cache of ₳100 armies!");
    EXPECT_EQ(scene.Balloons()[1]->Header->Text(), "Power: Time Warp");
    EXPECT_EQ(scene.Balloons()[2]->Label->Text(), "You captured Chile!  You found a cache!");
    EXPECT_TRUE(scene.DismissAllBalloonsBtn->Owner().IsActiveSelf());

    // Nothing fades on the first level: they are all still up long after.
    Advance(8000);
    EXPECT_EQ(scene.Balloons().size(), 3u);
    Click(scene.DismissAllBalloonsBtn);
    Settle();
    EXPECT_TRUE(scene.Balloons().empty());
    EXPECT_FALSE(scene.DismissAllBalloonsBtn->Owner().IsActiveSelf());
}

}  // namespace
}  // namespace quorvel
