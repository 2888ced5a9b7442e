/*
 * Takes territories on a real level one map and checks what the player is then shown: balloons,
 * dialogs, bursts, glows and the victory. Holding puts a chosen reward on a territory within
 * reach, and Conquer pays for it and taps it, so the reward passes through the scene as in play.
 * Balloons have two views, those open and those open or waiting, and the tests use the difference
 * to tell a delayed balloon from one that was not made. Time moves only as the tests advance it,
 * in milliseconds or in frames, so the order of steps decides what can be seen.
 */
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "client/idle/dialogs/artifacts/territory_dialogs.hpp"
#include "client/idle/dialogs/mortar/kelv_mortar_dialogs.hpp"
#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/idle_time_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/kelv_victory_dialog.hpp"
#include "client/idle/session/particles/slider_tweener.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/platform/notifications/push_notifications_local.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/ui/navigation/scene.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/slider.hpp"
#include "engine/scene/object.hpp"
#include "engine/ui/content.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_dig.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/storage/stored_options.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/client/sounds_heard.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// A player on level one, past its lessons, who taps territories whose rewards the test sets.
struct AConquestsReward : testing::Test, test::TestApp {
    KelvSessionScene& Open() {
        // This flag belongs to the class and not to a scene, so it is set before the scene opens
        // instead of being left as an earlier test had it.
        KelvTutorial::ShowedContinueBalloon() = false;
        Click(Shown<MainMenuScene>().KelvBtn);
        Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
        Settle();
        KelvSessionScene& scene = Shown<KelvSessionScene>();
        // A scene may have no tutorial, hence the check. A running one is stopped so that its
        // lessons do not mix with the balloons and dialogs that the tests count.
        if (scene.Tutorial()) {
            scene.Tutorial()->AbortIfRunning();
        }
        // The opening zoom lands on the starting territory first.
        Advance(3000);
        Settle();
        return scene;
    }

    /// The next territory that can be taken, with the reward it now holds.
    TerritoryIDType Holding(KelvSessionScene& scene, const KelvReward& reward) {
        // Keeps the first frontier territory that can be taken. Once that one has been conquered,
        // a later call finds another, so a test can call this repeatedly.
        std::optional<TerritoryIDType> target;
        for (const TerritoryIDType t : scene.FrontierTerritories()) {
            if (!target && scene.SessionPlayer->CanConquer(t, true)) {
                target = t;
            }
        }
        EXPECT_TRUE(target) << "nothing left to conquer";
        // Works on a copy of the session's level and hands it back through PostDeserialize, with
        // the same map and player. Copying the present level keeps the rewards that earlier calls
        // placed.
        auto level = std::make_shared<KelvLevel>(scene.Session->Level());
        level->TerritoryReward[*target] = reward;
        scene.Session->PostDeserialize(level, scene.Session->MapPtr(), scene.SessionPlayer->Player());
        if (reward.Power) {
            // As a level's powers are when its session begins.
            scene.SessionPlayer->PowerStatus[KelvRewardLocation::FromTerritory(*target)] =
                KelvPowerClaimStatus::Available;
        }
        return *target;
    }

    /// Taps the territory on the map with armies enough to take it.
    void Conquer(KelvSessionScene& scene, TerritoryIDType territory) {
        // Adds the cost and one more to what is already there, so the attack is affordable
        // whatever the player holds: for a cost of 40 it adds 41.
        scene.SessionPlayer->Armies += scene.Session->ActualTerritoryCost(territory) + 1;
        const PointVM middle = scene.Session->Map().Territories.at(territory).MiddlePoint();
        // Map points are a hundred times the size of the camera's units and run the other way
        // vertically: a middle at (500, 300) is looked up at (5, -3). The camera then gives the
        // screen point to tap, so the territory has to be in view.
        Ui.ClickAt(scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0}));
        Settle();
        // A failed assertion here leaves this helper but not the test that called it, which goes
        // on with its own checks.
        ASSERT_TRUE(scene.SessionPlayer->Owns(territory)) << territory.ToString();
    }

    // Searches the open balloons for an exact header and gives null when there is none. A balloon
    // still waiting for room or for a dialog to close is not found.
    static KelvBalloon* Titled(const KelvSessionScene& scene, const std::string& header) {
        for (KelvBalloon* balloon : scene.Balloons()) {
            if (balloon->Header->PlainText() == header) {
                return balloon;
            }
        }
        return nullptr;
    }

    // Adds one for a child with the row's name and nothing for the others, such as any plain text.
    // Only direct children are looked at.
    static int Rows(const KelvBalloon& balloon) {
        int rows = 0;
        for (const Object* child : balloon.Additional->Children()) {
            rows += child->Name() == "ResourceLabelContainer";
        }
        return rows;
    }

    // Counts the objects that carry the sparks and not the single sparks, so one burst or one glow
    // counts as 1. It searches the whole world, wherever the effect was attached.
    static int Sparks(const KelvSessionScene& scene) {
        int found = 0;
        for (const Object* object : scene.GetScene()->WorldRoot()->Subtree()) {
            found += object->Name() == "particle";
        }
        return found;
    }

    // Three copper smelted into a copper bar in 90 ticks. With a single ingredient, its balloon
    // has three rows: one consumed, one produced and one for the time.
    static std::shared_ptr<const KelvRecipe> CopperBarRecipe() {
        auto recipe = std::make_shared<KelvRecipe>();
        recipe->Produces = KelvResourceType::CopperBar;
        recipe->Requires[KelvResourceType::Copper] = 3;
        recipe->Ticks = 90;
        recipe->IsSmelted = true;
        return recipe;
    }
};

TEST_F(AConquestsReward, AMineWithARecipeShowsOneMineBalloonPointingAtTheMinesTabUntilClosed) {
    KelvSessionScene& scene = Open();
    ASSERT_TRUE(scene.Balloons().empty());
    auto mine = std::make_shared<KelvAssetMine>();
    mine->ID = "Copper Hill";
    mine->Resources[KelvResourceType::Copper] = 1;
    // The argument is worked out first, so the reward is on the territory before Conquer asks for
    // its cost and taps it.
    Conquer(scene, Holding(scene, KelvReward{.Asset = mine, .Recipe = CopperBarRecipe()}));

    ASSERT_EQ(scene.Balloons().size(), 1u);
    KelvBalloon& balloon = *scene.Balloons().front();
    EXPECT_EQ(balloon.Header->PlainText(), "Mine: Copper Hill");
    const std::string text = balloon.Label->Text();
    EXPECT_TRUE(text.starts_with("You acquired a mine named Copper Hill!  It produces the following resources"))
        << text;
    EXPECT_TRUE(text.ends_with(" It comes with the " + KelvResource::Get(KelvResourceType::CopperBar).Name + " recipe"))
        << text;
    EXPECT_EQ(balloon.ShownArrow(), KelvBalloon::Arrow::LeftDown);
    EXPECT_EQ(Rows(balloon), 1) << "one row for each ore the mine produces";
    EXPECT_NE(balloon.IconContainer->Find("img"), nullptr) << "the map's own mine glyph";
    // It points at the tab from above, leaving the tab that it names in sight, at either size.
    for (const ScreenInfo& screen : {test::kPhoneScreen, test::kDesktopScreen}) {
        // The layout follows the new size only after settling. The balloon stays open throughout,
        // so it has to move with the tab instead of keeping the place it first had.
        Ui.Resize(screen);
        Settle();
        EXPECT_FALSE(
            balloon.RectTransform().ScreenRect().Overlaps(scene.Tabs->MinesBtn->Owner().RectTransform().ScreenRect()))
            << "the balloon covers the tab it points at, at " << screen.Size.x;
    }

    // The first levels leave it up until it is read.
    Advance(9000);
    // Nine seconds is longer than a balloon lasts from the third level on, where it starts to fade
    // after six.
    ASSERT_EQ(scene.Balloons().size(), 1u);
    const test::SoundsHeard heard;
    Click(balloon.CloseBtn);
    Settle();
    EXPECT_TRUE(scene.Balloons().empty());
    EXPECT_EQ(heard.Count("Audio_ButtonTick"), 1);
}

// A balloon that points at a tab used to stay where the tab was once its page opened, over the page's buttons: opening
// that tab puts it away, and opening another leaves it up.
TEST_F(AConquestsReward, OpeningTheTabThatABalloonPointsAtPutsTheBalloonAway) {
    KelvSessionScene& scene = Open();
    auto mine = std::make_shared<KelvAssetMine>();
    mine->ID = "Copper Hill";
    mine->Resources[KelvResourceType::Copper] = 1;
    Conquer(scene, Holding(scene, KelvReward{.Asset = mine}));
    ASSERT_NE(Titled(scene, "Mine: Copper Hill"), nullptr);

    // Opening a different tab first shows that the balloon goes because of the tab it points at
    // and not because some tab was opened.
    Click(scene.Tabs->ArmyCampsBtn);
    Settle();
    EXPECT_NE(Titled(scene, "Mine: Copper Hill"), nullptr) << "another tab";
    Click(scene.Tabs->MinesBtn);
    Settle();
    EXPECT_EQ(Titled(scene, "Mine: Copper Hill"), nullptr);
}

// A mortar that came with a recipe used to stop the screen on "asset Mortar": the recipe's balloon shows instead,
// and the mortar's own dialog opens as for a mortar alone.
TEST_F(AConquestsReward, AMortarWithARecipeShowsTheRecipeBalloonAndTheMortarDialog) {
    KelvSessionScene& scene = Open();
    auto mortar = std::make_shared<KelvAssetMortar>();
    mortar->ID = "Big Bertha";
    mortar->ShotCosts = {100, 200};
    Conquer(scene, Holding(scene, KelvReward{.Asset = mortar, .Recipe = CopperBarRecipe()}));

    KelvBalloon* recipe = Titled(scene, "Recipe: " + KelvResource::Get(KelvResourceType::CopperBar).Name);
    ASSERT_NE(recipe, nullptr);
    EXPECT_EQ(scene.Balloons().size(), 1u) << "no balloon for the mortar itself";
    EXPECT_EQ(recipe->ShownArrow(), KelvBalloon::Arrow::MidDown);
    // The single ingredient, the copper bar and the 90 ticks take one row each.
    EXPECT_EQ(Rows(*recipe), 3) << "what it consumes, what it produces and how long it takes";
    EXPECT_NE(Showing<MortarDialog>(), nullptr);
}

// The balloons of a large capture used to pop up over the dialog that its rewards opened: they wait for it to close,
// and the dismiss-all button takes those still waiting too.
TEST_F(AConquestsReward, ABalloonThatComesWhileADialogIsOpenWaitsForItToClose) {
    KelvSessionScene& scene = Open();
    auto mortar = std::make_shared<KelvAssetMortar>();
    mortar->ID = "Big Bertha";
    mortar->ShotCosts = {100, 200};
    Conquer(scene, Holding(scene, KelvReward{.Asset = mortar}));
    MortarDialog* dialog = Showing<MortarDialog>();
    ASSERT_NE(dialog, nullptr);

    // Made while the mortar's dialog is still open, so both have to wait. The two views below tell
    // waiting from lost: none open, yet two in hand.
    scene.CreateBonusBalloon("You captured a bonus!");
    scene.CreateBonusBalloon("And another.");
    Advance(1000);
    Settle();
    EXPECT_TRUE(scene.Balloons().empty()) << "nothing over the open dialog";
    EXPECT_EQ(scene.BalloonsUpOrWaiting().size(), 2u);

    dialog->CloseDialog();
    Advance(1000);
    Settle();
    ASSERT_EQ(scene.Balloons().size(), 2u) << "both open once the dialog has closed";
}

// Balloons that come together used to open one on another in the middle of the screen: each opens beside the
// others, or waits for room, and none lies on another or on the tabs, on a desktop and on a phone.
TEST_F(AConquestsReward, BalloonsThatComeTogetherNeverLieOnEachOther) {
    KelvSessionScene& scene = Open();
    for (const ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        Settle();
        KelvCache cache;
        cache.Armies = 100;
        scene.CreateBonusBalloon("You captured Chile!  It earns you ￦5 money per second");
        for (int each = 0; each < 8; ++each) {
            // Together with the bonus balloon above this makes nine, more than are sure to have
            // room at once.
            scene.PopCacheBalloon(cache, "");
        }
        // Looks three times, half a second apart, because a balloon may open or move between the
        // checks and overlap then.
        for (int wait = 0; wait < 3; ++wait) {
            Advance(500);
            Settle();
            const std::vector<KelvBalloon*> up = scene.Balloons();
            EXPECT_EQ(scene.BalloonsUpOrWaiting().size(), 9u) << "none is lost while it waits";
            // Nor on the tabs, whose buttons they would hide.
            const Rect tabs = scene.Tabs->Owner().RectTransform().ScreenRect();
            for (const KelvBalloon* balloon : up) {
                EXPECT_FALSE(balloon->RectTransform().ScreenRect().Overlaps(tabs))
                    << balloon->Header->Text() << " over the tabs at " << screen.Size.x;
            }
            for (size_t a = 0; a < up.size(); ++a) {
                // Starts after the first balloon of the pair, so none is compared with itself and
                // no pair is checked twice: three balloons give 0-1, 0-2 and 1-2.
                for (size_t b = a + 1; b < up.size(); ++b) {
                    EXPECT_FALSE(up[a]->RectTransform().ScreenRect().Overlaps(up[b]->RectTransform().ScreenRect()))
                        << up[a]->Header->Text() << " and " << up[b]->Header->Text() << " at " << screen.Size.x;
                }
            }
        }
        const size_t before = scene.Balloons().size();
        EXPECT_GE(before, 3u) << "those that have room open at once, at " << screen.Size.x;
        // Closing one makes room for the next, where there is a next.
        Click(scene.Balloons().back()->CloseBtn);
        Advance(1000);
        Settle();
        EXPECT_EQ(scene.BalloonsUpOrWaiting().size(), 8u);
        // Eight are left after the close. If four had room before, the next one waiting makes it
        // four again; if all nine were open, none is waiting and eight remain.
        EXPECT_EQ(scene.Balloons().size(), std::min<size_t>(before, 8)) << screen.Size.x;
        // Clears the waiting ones as well as the open ones, so that the next screen size starts
        // from nothing and again counts nine.
        scene.DismissAllBalloons();
        Settle();
        EXPECT_TRUE(scene.BalloonsUpOrWaiting().empty());
    }
}

TEST_F(AConquestsReward, EachKindOfRewardHasItsOwnBalloon) {
    KelvSessionScene& scene = Open();
    auto camp = std::make_shared<KelvAssetArmyCamp>();
    camp->ID = "Fort";
    auto hospital = std::make_shared<KelvAssetHospital>();
    hospital->ID = "Ward";
    hospital->BaseArmiesSaved = 5;
    auto market = std::make_shared<KelvAssetMarket>();
    market->ID = "Bazaar";
    auto smelter = std::make_shared<KelvAssetSmelterOrCrafter>();
    smelter->ID = "Forge";
    smelter->IsSmelter = true;
    KelvCache both;
    both.Money = 40;
    both.Armies = 60;
    both.Resources[KelvResourceType::Tin] = 7;
    // One reward with the header, the opening words and the arrow its balloon should have. Only
    // the beginning of the text is compared, as the rest depends on the level's numbers.
    struct Case {
        KelvReward Reward;
        std::string Header;
        std::string Begins;
        KelvBalloon::Arrow Arrow;
    };
    const Case cases[] = {
        {{.Asset = camp},
         "Army Camp: Fort",
         "You acquired an army camp named Fort!  It produces ₳",
         KelvBalloon::Arrow::LeftDown},
        {{.Asset = hospital},
         "Hospital",
         "You found a hospital!  When conquering territories within 4 spaces",
         KelvBalloon::Arrow::LeftDown},
        {{.Asset = market},
         "Market",
         "You found a market!  Here you can purchase the items listed below:",
         KelvBalloon::Arrow::MidDown},
        {{.Asset = smelter},
         "Smelter",
         "You acquired a smelter!  It converts ores into metal bars",
         KelvBalloon::Arrow::MidDown},
        {{.Cache = both}, "Cache", "You found a cache!", KelvBalloon::Arrow::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Header);
        Conquer(scene, Holding(scene, c.Reward));
        KelvBalloon* balloon = Titled(scene, c.Header);
        ASSERT_NE(balloon, nullptr);
        EXPECT_TRUE(balloon->Label->Text().starts_with(c.Begins)) << balloon->Label->Text();
        EXPECT_EQ(balloon->ShownArrow(), c.Arrow);
        // Closed before the next case, so that the next balloon has room to open and the count of
        // open ones does not grow with the table. The assets themselves stay with the player.
        Click(balloon->CloseBtn);
        Settle();
        EXPECT_EQ(Titled(scene, c.Header), nullptr);
    }
}

TEST_F(AConquestsReward, ACacheBalloonListsMoneyArmiesAndEachResourceReceived) {
    KelvSessionScene& scene = Open();
    KelvCache both;
    both.Money = 40;
    both.Armies = 60;
    both.Resources[KelvResourceType::Tin] = 7;
    // A resource that is named in the cache but with an amount of 0 must not get a row, which
    // leaves 40 money, 60 armies and 7 tin.
    both.Resources[KelvResourceType::Iron] = 0;
    Conquer(scene, Holding(scene, KelvReward{.Cache = both}));
    KelvBalloon* balloon = Titled(scene, "Cache");
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(Rows(*balloon), 3) << "money, armies and the tin; no row for the iron that came to nothing";
}

TEST_F(AConquestsReward, TheBurstOfAConquestEndsAndTheScreenGoesBackToRest) {
    KelvSessionScene& scene = Open();
    // Step returns how many of the frames it ran were drawn. This is the figure for a screen at
    // rest, measured before the burst, to compare with afterwards.
    const int restingFrames = Ui.Step(60);
    Conquer(scene, Holding(scene, KelvReward::CreateMoneyPerSec(0)));
    // The sparks fly for a fifth of a second and live a fifth; then they and their object are gone.
    Advance(1000);
    EXPECT_EQ(Sparks(scene), 0);
    EXPECT_LE(Ui.Step(60), restingFrames) << "no more frames once it has ended than before it began";

    const TerritoryIDType next = Holding(scene, KelvReward::CreateMoneyPerSec(0));
    // The tap is made here and not through Conquer, so that no settling comes between it and the
    // frames that are examined.
    scene.SessionPlayer->Armies += scene.Session->ActualTerritoryCost(next) + 1;
    const PointVM middle = scene.Session->Map().Territories.at(next).MiddlePoint();
    Ui.ClickAt(scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0}));
    Ui.Step(3);
    EXPECT_EQ(Sparks(scene), 1) << "a burst in the player's colour over the territory taken";
    // Six frames asked for and six drawn: a screen that skipped frames while idle would return
    // fewer, and the burst would stutter.
    EXPECT_EQ(Ui.Step(6), 6) << "every frame draws while it moves";
}

TEST_F(AConquestsReward, AnAutomaticBehavioursNoticeFadesAndTheNextReplacesIt) {
    KelvSessionScene& scene = Open();
    // Fires the notice from the session, as the automatic behaviour itself would, and leaves it to
    // the scene to show it.
    scene.Session->AutoFiredOpt(KelvSession::LocalPlayerID, KelvAPType::AutoSell, "Auto-sold excess Tin");
    Settle();
    ASSERT_EQ(scene.AutoTooltipContainer->GetAllInChildren<FadeOutTooltip>().size(), 1u);
    EXPECT_TRUE(Ui.HasTextContaining("Auto-sold excess Tin"));
    scene.Session->AutoFiredOpt(KelvSession::LocalPlayerID, KelvAPType::AutoBuyTechs, "Auto-bought tech \"Picks\"");
    Settle();
    // Still one notice and not two: the second takes the place of the first instead of being
    // stacked on it.
    ASSERT_EQ(scene.AutoTooltipContainer->GetAllInChildren<FadeOutTooltip>().size(), 1u);
    EXPECT_FALSE(Ui.HasTextContaining("Auto-sold excess Tin"));
    Advance(6000);
    EXPECT_TRUE(scene.AutoTooltipContainer->GetAllInChildren<FadeOutTooltip>().empty());
}

TEST_F(AConquestsReward, ADraftFloatsUpAndGoes) {
    KelvSessionScene& scene = Open();
    const Rect screen = scene.GenericContainer().RectTransform().ScreenRect();
    scene.DoDraftAnimation(1234, screen.Center());
    Object* note = scene.GenericContainer().Find("DraftContainer");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(Ui.HasTextContaining("Drafted ₳1.23K"));
    // Kept as a number, since the note's position changes while it floats.
    const float startY = note->Transform().LocalPosition().y;
    Advance(1000);
    // Checked before the note is used again, because the pointer is of no use once the note has
    // been removed.
    ASSERT_NE(scene.GenericContainer().Find("DraftContainer"), nullptr);
    EXPECT_GT(note->Transform().LocalPosition().y, startY) << "it rises";
    // This makes 2.2 seconds in all, by which time the note has removed itself.
    Advance(1200);
    EXPECT_EQ(scene.GenericContainer().Find("DraftContainer"), nullptr);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

/// A bonus that pays money only, with all but its last territory already held.
const BonusDetails& AlmostHeldBonus(KelvSessionScene& scene) {
    KelvSessionPlayer& player = *scene.SessionPlayer;
    const MapDetails& map = scene.Session->Map();
    const BonusDetails* bonus = nullptr;
    for (const auto& [id, reward] : scene.Session->Level().BonusReward) {
        // The reward must be empty apart from its money, so that nothing else opens a balloon or a
        // dialog. More than one territory is needed because all but the last are handed to the
        // player.
        if (!bonus && reward.IsEmpty() && reward.MoneyPerSec >= 1 && map.Bonuses.at(id).Territories.size() > 1) {
            bonus = &map.Bonuses.at(id);
        }
    }
    // Stops here with a message when the level has no such bonus, since the lines below use it
    // without a further check.
    Assert::Fatal(bonus != nullptr, "No bonus that pays money only");
    HashSet<TerritoryIDType> owned = player.TerritoriesOwned();
    const TerritoryIDType last = bonus->Territories.back();
    for (const TerritoryIDType t : bonus->Territories) {
        if (t != last) {
            owned.insert(t);
        }
    }
    // The player may already hold this territory, and then taking it would complete nothing. The
    // rest of what the player held is kept.
    owned.erase(last);
    player.SetTerritoriesOwned(owned);
    // Changing the set of owned territories does not by itself bring the map up to date, so the
    // scene is told to before the next tap.
    scene.UpdateAllTerritories();
    return *bonus;
}

TEST_F(AConquestsReward, ABonusCaptureGlowsFliesToTheBonusAndThenTellsWhatItEarns) {
    KelvSessionScene& scene = Open();
    const BonusDetails* bonus = &AlmostHeldBonus(scene);
    const TerritoryIDType last = bonus->Territories.back();
    Settle();
    ASSERT_TRUE(scene.SessionPlayer->CanConquer(last, true));
    Conquer(scene, last);

    // Three frames are enough for the glow to begin, but far too few for the camera to reach the
    // bonus, which is what the balloon waits for.
    Ui.Step(3);
    EXPECT_EQ(Sparks(scene), 1) << "the bonus glows";
    EXPECT_EQ(Titled(scene, "Captured Bonus"), nullptr) << "not before the camera has arrived";
    Advance(3500);
    KelvBalloon* balloon = Titled(scene, "Captured Bonus");
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->Label->Text().starts_with("You captured " + bonus->Name + "!  It earns you ￦"))
        << balloon->Label->Text();
    EXPECT_EQ(Sparks(scene), 0) << "the glow ends with the highlight";
    Click(balloon->CloseBtn);
    Settle();
    EXPECT_EQ(Titled(scene, "Captured Bonus"), nullptr);
}

// The camera stays still for a bonus that the player can already see, as one taken by a tap is, so that it does not
// jump away under the next tap; the balloon still waits for the glow.
TEST_F(AConquestsReward, ABonusInViewKeepsTheCameraStillUnderThePlayersTaps) {
    KelvSessionScene& scene = Open();
    const BonusDetails& bonus = AlmostHeldBonus(scene);
    Settle();
    MapCamera& camera = scene.MapRender->MapCamera();
    std::vector<PointVM> middles;
    for (const TerritoryIDType t : bonus.Territories) {
        middles.push_back(scene.Session->Map().Territories.at(t).MiddlePoint());
    }
    // The player looks at the bonus and round it.
    camera.AnimateTo(RectangleVM::EncapsulatePoints(middles, 300), {.Seconds = 0.2f}, {});
    Advance(500);
    for (const PointVM& middle : middles) {
        ASSERT_TRUE(camera.IsOnScreen({middle.X / 100, -middle.Y / 100, 0}));
    }
    // Where the map's origin falls on the screen stands for the camera's whole position: a pan
    // would shift it. The same point is compared exactly at the end.
    const engine::Vector2 origin = camera.MapToScreen({0, 0, 0});
    Conquer(scene, bonus.Territories.back());
    Advance(1000);
    EXPECT_EQ(Titled(scene, "Captured Bonus"), nullptr) << "not before the glow has shown";
    // Now 3.5 seconds after the capture. The balloon was absent after one second, so it waits for
    // the glow even when there is no flight to wait for.
    Advance(2500);
    EXPECT_NE(Titled(scene, "Captured Bonus"), nullptr);
    EXPECT_EQ(camera.MapToScreen({0, 0, 0}), origin) << "the camera moved";
}

// Hours away with automatic conquest on: what was found meanwhile is in the money and armies that the dialog of the
// time away tells of, and in the tabs, not in a balloon each over the map.
TEST_F(AConquestsReward, FoundWhileAwayIsToldOfInTheDialogOfTheTimeAwayNotInABalloonEach) {
    KelvSessionScene& scene = Open();
    KelvPlayer& lasting = KelvPlayerVM::Current();
    // Automatic conquest is set up in two places, the advancement's value and the player's own
    // switch, and both are set here before time is skipped.
    lasting.AP[KelvAPType::AutoConquer].Value = 1;
    lasting.AutoConquer = true;
    const std::size_t before = scene.SessionPlayer->TerritoriesOwned().size();
    Skip(TimeSpan::FromHours(3));
    Click(scene.Tabs->ArmyCampsBtn);
    Advance(3000);
    // Makes sure that there was something to tell of: with few or no territories taken, the
    // absence of balloons below would show nothing.
    ASSERT_GT(scene.SessionPlayer->TerritoriesOwned().size(), before + 5) << "territories were taken while away";
    EXPECT_NE(Showing<IdleTimeDialog>(), nullptr);
    EXPECT_TRUE(scene.BalloonsUpOrWaiting().empty());
    Click(Shown<IdleTimeDialog>().CloseBtn);
    Settle();
    EXPECT_FALSE(scene.TellsOfTimeAway()) << "what is found from now on has its balloons again";
    EXPECT_NE(Showing<KelvVictoryDialog>(), nullptr) << "the level was won while away, and its victory stands alone";
    EXPECT_TRUE(scene.BalloonsUpOrWaiting().empty());
}

TEST_F(AConquestsReward, ABonusGlowGoesOutAsSoonAsTheMapHighlightsSomethingElse) {
    KelvSessionScene& scene = Open();
    const BonusDetails& bonus = AlmostHeldBonus(scene);
    Settle();
    Conquer(scene, bonus.Territories.back());
    Ui.Step(3);
    ASSERT_EQ(Sparks(scene), 1);

    // Another territory tapped while the camera flies to the bonus takes the highlight, and the glow with it.
    const TerritoryIDType elsewhere = *std::ranges::find_if(scene.SessionPlayer->TerritoriesOwned(), [&](auto t) {
        return std::ranges::find(bonus.Territories, t) == bonus.Territories.end();
    });
    scene.TerritoryClicked(elsewhere);
    Ui.Step(3);
    EXPECT_EQ(Sparks(scene), 0);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST_F(AConquestsReward, TheCounterBarsGlideOnlyOverRealJumps) {
    MeterRef meter;
    Ui.Show(Progress(meter));
    struct Case {
        double From, To;
        bool Glides;
    };
    // Both the share and the size of the change matter. From 100, a step to 120 glides and one to
    // 104 does not; 1000 to 1050 is a larger step but just 5 percent. Falling from 50 to 0 glides,
    // while 3 to 0 loses everything and is still too small.
    for (const Case& c :
         {Case{100, 104, false}, Case{100, 120, true}, Case{1000, 1050, false}, Case{50, 0, true}, Case{3, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.From) + " to " + std::to_string(c.To));
        double label = c.From;
        // The tweener drives two things from one value: the bar through the first function, where
        // 120 fills 0.06 of it, and the number through the second. The label starts at the old
        // value because nothing is reported until SetTo.
        SliderTweener tweener(
            *meter, *meter, [](double value) { return static_cast<float>(value / 2000); },
            [&label](double value) { label = value; }, c.From);
        tweener.SetTo(c.To);
        EXPECT_EQ(tweener.IsGliding(), c.Glides);
        if (c.Glides) {
            // After three frames the glide is under way, so the number is neither the old one nor
            // the new one.
            Ui.Step(3);
            EXPECT_GT(std::abs(label - c.From), 0) << "on its way";
            EXPECT_GT(std::abs(label - c.To), 0);
        } else {
            EXPECT_EQ(label, c.To) << "at once";
        }
        Advance(400);
        EXPECT_EQ(label, c.To);
        EXPECT_FLOAT_EQ(meter->Fraction(), static_cast<float>(c.To / 2000));
        EXPECT_FALSE(tweener.IsGliding());
    }

    // A small change while it glides moves where the glide ends, rather than jumping there.
    double label = 100;
    SliderTweener tweener(
        *meter, *meter, [](double value) { return static_cast<float>(value / 2000); },
        [&label](double value) { label = value; }, 100);
    tweener.SetTo(120);
    Ui.Step(3);
    // A step from 120 to 121 alone would be set at once. During a glide it only moves the end, so
    // the label is still below 120 here and reaches 121 later.
    tweener.SetTo(121);
    EXPECT_TRUE(tweener.IsGliding());
    EXPECT_LT(label, 120);
    Advance(400);
    EXPECT_EQ(label, 121);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

/// Keeps what the device is asked to remind the player of.
struct RecordingReminders final : ILocalNotificationProvider {
    void RegisterChannel(std::string_view, std::string_view, std::string_view) override {}
    int Schedule(const LocalNotification& notification) override {
        // Keeps the channel alone and returns the new length as the identifier, so the first
        // reminder is 1 and the second 2.
        Channels.push_back(notification.ChannelID);
        return static_cast<int>(Channels.size());
    }
    // Emptying the list makes it stand for what is still scheduled and not for all that was ever
    // asked for.
    void CancelAllScheduled() override { Channels.clear(); }

    std::vector<std::string> Channels;
};

TEST_F(AConquestsReward, ADigSiteOpensItsDialogAndDiggingPointsAtTheAdvancementsTabAndSetsItsReminder) {
    auto reminders = std::make_shared<RecordingReminders>();
    // Set before the scene opens, so that whatever is scheduled from then on reaches the recorder.
    // The test keeps its own pointer to read the list afterwards.
    PushNotificationsLocal::SetProvider(reminders);
    KelvSessionScene& scene = Open();
    KelvDigSite site;
    site.Probabilities[KelvArtifactRarity::Common] = 1;
    site.DigDuration = TimeSpan::FromHours(2);
    const TerritoryIDType t = Holding(scene, KelvReward{.DigSite = site});
    Conquer(scene, t);
    EXPECT_TRUE(scene.UndugDigSites().contains(KelvRewardLocation::FromTerritory(t)));

    Click(Shown<KelvDigSiteDialog>().DigBtn);
    Settle();
    ASSERT_TRUE(KelvPlayerVM::Current().ActiveDigSiteOpt);
    KelvBalloon* started = Titled(scene, "Dig Started");
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->ShownArrow(), KelvBalloon::Arrow::RightDown);
    // Starting the dig takes the site off the list of those not yet dug, where it stood just after
    // the conquest.
    EXPECT_FALSE(scene.UndugDigSites().contains(KelvRewardLocation::FromTerritory(t)));
    EXPECT_NE(std::ranges::find(reminders->Channels, "ArtifactDigComplete"), reminders->Channels.end())
        << "the device will say when the dig is done";
    Click(started->CloseBtn);
    Settle();
    EXPECT_EQ(Titled(scene, "Dig Started"), nullptr);
}

TEST_F(AConquestsReward, APowerIsReceivedOrWaitsToBeClaimedWhenThePlayerHoldsTheMost) {
    KelvSessionScene& scene = Open();
    Conquer(scene, Holding(scene, KelvReward{.Power = KelvPowerType::FreeCache}));
    KelvBalloon* received = Titled(scene, "Power: Free Cache");
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->Label->Text(), "You acquired the Free Cache power!  Use it now or save it for later");
    EXPECT_EQ(received->ShownArrow(), KelvBalloon::Arrow::RightDown);
    Click(received->CloseBtn);
    Settle();

    // Puts the player at the limit, so that the next one cannot be added. The first territory is
    // owned by now, so Holding below gives a different one.
    KelvPlayerVM::Current().Powers[KelvPowerType::FreeCache] = 1000;
    const TerritoryIDType t = Holding(scene, KelvReward{.Power = KelvPowerType::FreeCache});
    Conquer(scene, t);
    KelvBalloon* waiting = Titled(scene, "Power: Free Cache");
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->Label->Text().starts_with("This has the Free Cache power, but you're already at the max."))
        << waiting->Label->Text();
    // The power is not lost at the limit: its place is remembered by reward location, to be
    // claimed later.
    EXPECT_TRUE(scene.UnclaimedPowers().contains(KelvRewardLocation::FromTerritory(t)));
}

TEST_F(AConquestsReward, TheConquestThatWinsTheLevelShowsTheVictoryAndNoAnimation) {
    KelvSessionScene& scene = Open();
    KelvSessionPlayer& player = *scene.SessionPlayer;
    HashSet<TerritoryIDType> owned;
    for (const auto& [id, details] : scene.Session->Map().Territories) {
        owned.insert(id);
    }
    // Chosen while the frontier is still that of the level's start, before the player is given
    // everything else. The zero income leaves no other reward to show.
    const TerritoryIDType last = Holding(scene, KelvReward::CreateMoneyPerSec(0));
    owned.erase(last);
    player.SetTerritoriesOwned(owned);
    scene.UpdateAllTerritories();
    ASSERT_TRUE(player.CanConquer(last, true));
    scene.SessionPlayer->Armies += scene.Session->ActualTerritoryCost(last) + 1;
    const PointVM middle = scene.Session->Map().Territories.at(last).MiddlePoint();
    Ui.ClickAt(scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0}));
    // Three frames after the tap the victory is already up. A burst, had there been one, would
    // show by now, as it does after an ordinary conquest.
    Ui.Step(3);
    EXPECT_TRUE(scene.DisplayedVictoryDialog());
    EXPECT_EQ(Sparks(scene), 0) << "no burst over the victory";
}

// The far-in victory used to stand over the dialog that a find on the way had opened, and over its darkening too.
TEST_F(AConquestsReward, TheVictoryStandsAloneOverOneDarkeningOfTheMap) {
    KelvSessionScene& scene = Open();
    auto mortar = std::make_shared<KelvAssetMortar>();
    mortar->ID = "Big Bertha";
    mortar->ShotCosts = {100, 200};
    Conquer(scene, Holding(scene, KelvReward{.Asset = mortar}));
    ASSERT_NE(Showing<MortarDialog>(), nullptr);

    // Called directly while the mortar's dialog is still open, which is the situation that the
    // victory has to clear.
    scene.WinLevel();
    Advance(1000);
    Settle();
    std::vector<std::string> windows;
    int backdrops = 0;
    for (const Object* child : scene.GenericContainer().Children()) {
        // Children that are no longer active may still be attached to the container, so they are
        // passed over and only what can be seen is counted.
        if (!child->IsActiveInHierarchy()) {
            continue;
        }
        const Dialog* dialog = child->Get<Dialog>();
        // A balloon is itself a kind of dialog, so it is taken out here and does not count as a
        // second window.
        if (dialog && !dynamic_cast<const KelvBalloon*>(dialog)) {
            windows.push_back(child->Name());
        }
        backdrops += child->Name() == "Backdrop";
    }
    EXPECT_EQ(windows.size(), 1u) << testing::PrintToString(windows);
    EXPECT_NE(Showing<KelvVictoryDialog>(), nullptr);
    EXPECT_EQ(Showing<MortarDialog>(), nullptr);
    EXPECT_EQ(backdrops, 1);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST_F(AConquestsReward, ADigThatCostsMoreThanThePlayerHasCanBeStartedOnceTheMoneyHasGrown) {
    KelvSessionScene& scene = Open();
    KelvDigSite site;
    site.Probabilities[KelvArtifactRarity::Common] = 1;
    site.DigDuration = TimeSpan::FromHours(2);
    site.Cost = 1'000'000;
    const TerritoryIDType t = Holding(scene, KelvReward{.DigSite = site});
    Conquer(scene, t);
    KelvDigSiteDialog& dialog = Shown<KelvDigSiteDialog>();
    EXPECT_FALSE(dialog.DigBtn->IsInteractable());

    // Exactly the cost and nothing over, so having just enough must do. The dialog is not
    // reopened: it has to notice the change by itself within the two seconds.
    scene.SessionPlayer->Money = site.Cost;
    Advance(2000);
    EXPECT_TRUE(dialog.DigBtn->IsInteractable()) << "the dialog follows the money while it is open";
}

TEST_F(AConquestsReward, AutoDigClaimsTheFinishedDigAndStartsOneAtAnUndugSite) {
    KelvSessionScene& scene = Open();
    KelvDigSite site;
    site.Probabilities[KelvArtifactRarity::Common] = 1;
    site.DigDuration = TimeSpan::FromHours(2);
    const TerritoryIDType t = Holding(scene, KelvReward{.DigSite = site});
    Conquer(scene, t);
    // Closed without digging, so the site stays on the list of undug ones for the automatic dig to
    // find.
    Shown<KelvDigSiteDialog>().CloseDialog();
    Settle();

    KelvPlayer& player = KelvPlayerVM::Current();
    // The server's clock ends a dig; this device has heard it.
    ServerTimeVM::GotServerTime(TimeZk::UtcNow(), Stopwatch());
    // A dig at another place that ended a minute ago by the server's clock. That clock has to be
    // set first, as the end time is worked out from it.
    player.ActiveDigSiteOpt =
        KelvPlayerActiveDigSite{.LocationAndLevel = "elsewhere",
                                .Probabilities = {{KelvArtifactRarity::Common, 1}},
                                .DigDuration = TimeSpan::FromHours(1),
                                .DigCompleteAt = ServerTimeVM::UtcNowST().Subtract(TimeSpan::FromMinutes(1))};
    // Counts artifacts in both places, because a claimed one may be equipped or not. An equipped
    // slot can be empty or hold a placeholder, and neither counts.
    auto held = [&player] {
        std::size_t count = player.UnequippedArtifacts.size();
        for (const auto& artifact : player.EquippedArtifacts) {
            count += artifact && !artifact->IsPlaceholder();
        }
        return count;
    };
    const std::size_t artifacts = held();
    // The switch and the advancement's value are both set, and last of all, so that nothing is dug
    // before the finished dig and the count are in place.
    player.AutoDig = true;
    player.AP[KelvAPType::AutoDig] = KelvAP{.Value = 1};
    Advance(1000);
    EXPECT_EQ(held(), artifacts + 1) << "the finished dig is claimed";
    EXPECT_TRUE(scene.Session->DigsStarted.contains(KelvRewardLocation::FromTerritory(t)));
    ASSERT_TRUE(player.ActiveDigSiteOpt);
    // The dig that is now active takes two hours, so it cannot be complete. If the old one had
    // stayed, it would be.
    EXPECT_FALSE(player.ActiveDigSiteOpt->IsComplete());
    EXPECT_TRUE(Ui.HasTextContaining("Auto-Dig started digging"));
}

TEST_F(AConquestsReward, BalloonsFadeByThemselvesFromTheThirdLevelButAPowerToClaimStays) {
    KelvSessionScene& scene = Open();
    // As if on the third level; the clock waits meanwhile, so that nothing is saved under the wrong level.
    scene.SetPauseTicking(true);
    scene.Session->LevelID = KelvLevelIDType(3);
    ASSERT_TRUE(scene.FadeBalloons());
    KelvCache cache;
    cache.Armies = 100;
    scene.PopCacheBalloon(cache, "");
    scene.CreatePowerBalloon("Free Cache", true, "");
    // The times add up: at 5.5 seconds the cache balloon is still up, and at 8 it has passed the
    // six seconds of showing and the one of fading.
    Advance(5500);
    EXPECT_NE(Titled(scene, "Cache"), nullptr) << "up for six seconds";
    Advance(2500);
    EXPECT_EQ(Titled(scene, "Cache"), nullptr) << "then fading out over one";
    EXPECT_NE(Titled(scene, "Power: Free Cache"), nullptr);
    // The true level is put back before the clock runs again; the other way round, a tick could
    // save this session as level three's.
    scene.Session->LevelID = KelvLevelIDType(1);
    scene.SetPauseTicking(false);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

/// Takes the last territory of a bonus that now pays, or costs, this much a second; returns its balloon a few
/// frames later.
KelvBalloon* CaptureBonusPaying(AConquestsReward& test, KelvSessionScene& scene, double moneyPerSec,
                                std::string& name) {
    KelvSessionPlayer& player = *scene.SessionPlayer;
    const MapDetails& map = scene.Session->Map();
    const BonusDetails* bonus = nullptr;
    for (const auto& [id, details] : map.Bonuses) {
        // What the bonus pays in the level does not matter, since its reward is replaced below. It
        // needs more than one territory, so that there are others to hold before the last.
        if (!bonus && details.Territories.size() > 1 && scene.Session->Level().BonusReward.contains(id)) {
            bonus = &details;
        }
    }
    EXPECT_NE(bonus, nullptr);
    name = bonus->Name;
    // A copy is changed and handed back to the session before the territories are given out, so
    // the capture already meets the new income.
    auto level = std::make_shared<KelvLevel>(scene.Session->Level());
    level->BonusReward[bonus->ID] = KelvReward::CreateMoneyPerSec(moneyPerSec);
    scene.Session->PostDeserialize(level, scene.Session->MapPtr(), player.Player());
    HashSet<TerritoryIDType> owned = player.TerritoriesOwned();
    const TerritoryIDType last = bonus->Territories.back();
    owned.insert(bonus->Territories.begin(), bonus->Territories.end());
    // Everything in the bonus is inserted first and the last taken out again, which also covers a
    // player who held it already.
    owned.erase(last);
    player.SetTerritoriesOwned(owned);
    scene.UpdateAllTerritories();
    EXPECT_TRUE(player.CanConquer(last, true));
    test.Conquer(scene, last);
    // Just three frames, so a balloon found now came at once and did not wait for a flight or a
    // glow. The result is null when there is none yet.
    test.Ui.Step(3);
    return AConquestsReward::Titled(scene, "Captured Bonus");
}

TEST_F(AConquestsReward, WithoutTheCameraFlightABonusTellsWhatItEarnsAtOnce) {
    KelvSessionScene& scene = Open();
    // This setting is not part of the scene, so it has to be off before the capture and is turned
    // on again at the end for whatever runs next.
    ConfigurationVM::KelvBonusCameraMovement.Set(false);
    std::string name;
    KelvBalloon* balloon = CaptureBonusPaying(*this, scene, 3, name);
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->Label->Text().starts_with("You captured " + name + "!  It earns you ￦"))
        << balloon->Label->Text();
    EXPECT_EQ(Sparks(scene), 1) << "the territory's burst instead of the bonus's glow";
    ConfigurationVM::KelvBonusCameraMovement.Set(true);
}

TEST_F(AConquestsReward, ABonusThatOnlyCostsMoneyTellsItsUpkeepAtOnce) {
    KelvSessionScene& scene = Open();
    std::string name;
    // An income of -2 is an upkeep. There is nothing to celebrate, so the balloon comes at once,
    // with the camera setting left as it was.
    KelvBalloon* balloon = CaptureBonusPaying(*this, scene, -2, name);
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->Label->Text().starts_with("The bonus " + name + " costs you ￦")) << balloon->Label->Text();
    EXPECT_TRUE(balloon->Label->Text().ends_with(" money per second to maintain. Enjoy."));
    EXPECT_EQ(Sparks(scene), 0) << "neither burst nor glow";
}

}  // namespace
}  // namespace quorvel
