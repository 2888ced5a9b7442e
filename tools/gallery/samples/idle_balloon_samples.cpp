/*
 * Puts the Idle level screen into the states in which its balloons, notes and conquest effects
 * appear, one sample to a state. Each sample has the driver keep a TestApp, opens a level, and
 * then lets the screen bring up its own balloon or calls for one directly. Most go through
 * OpenQuiet first, so that the lessons do not mix with the balloon under show, and those that show
 * a reward hand it to Receive. Time is advanced last, because a balloon has to be on screen before
 * it can play its entrance.
 */
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tools/gallery/sample.hpp"
#include "tools/gallery/samples/idle_levels.hpp"

// The balloons of the Idle level screen: the first level's tutorial, the rewards' balloons and notes, and the
// animations of a conquest caught as they play.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

// The first lesson points at Argentina once the opening zoom has landed.
const Sample kTutorialWelcome("idle/tutorial-welcome", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenTheFirstLevel(game);
    game.Advance(6000);
});

// South America held and armies enough: the third lesson points at a mine that can be taken, and leaves it in sight.
const Sample kTutorialMine("idle/tutorial-mine", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenTheFirstLevel(game);
    // Works on a copy of the owned set and hands the whole set back, so the territories held at
    // the start stay owned beside the three added by name.
    HashSet<TerritoryIDType> owned = scene.SessionPlayer->TerritoriesOwned();
    for (const auto& [id, details] : scene.Session->Map().Territories) {
        if (details.Name == "Argentina" || details.Name == "Peru" || details.Name == "Venezuela") {
            owned.insert(id);
        }
    }
    scene.SessionPlayer->SetTerritoriesOwned(owned);
    // Ownership was written straight to the player and not won by conquest, so the scene has to be
    // told to bring its territories up to date. The order matters: the update must see the new
    // set.
    scene.UpdateAllTerritories();
    scene.SessionPlayer->Armies = 1e9;
    game.Advance(8000);
});

// The second level welcomes the player as it starts, opened straight from the first without the menu between.
const Sample kLevelTwoWelcome("idle/balloon-level-two-welcome", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    const KelvSessionScene& first = OpenTheFirstLevel(game);
    // The home territory is read from the first level before ShowSession puts another scene up,
    // and carried over as a plain number. At least one territory must be owned for begin() to
    // point at anything.
    const int home = first.SessionPlayer->TerritoriesOwned().begin()->GetValue();
    test::IdleLevelBuilder builder(first.Session->Map());
    builder.ID(2).Start(home);
    builder.ArmyCamp(home, "camp");
    // Kept by the driver and not in a local, so the built level lives on after this function
    // returns while its session is on screen.
    const test::BuiltIdleLevel& built = ui.Keep<test::BuiltIdleLevel>(builder.Build());
    ShowSession(game, built.Start(KelvPlayerVM::Current()), 3000);
});

const Sample kCacheBalloon("idle/balloon-cache", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenTheFirstLevel(game);
    // Balloons already up and lessons still running are cleared before the cache's balloon is
    // popped, so that it stands alone.
    scene.DismissAllBalloons();
    if (scene.Tutorial()) {
        scene.Tutorial()->AbortIfRunning();
    }
    KelvCache cache;
    cache.Armies = 250;
    scene.PopCacheBalloon(cache, "");
    game.Advance(1000);
});

/// Level one, its lessons put away, with the opening zoom landed.
KelvSessionScene& OpenQuiet(TestApp& game) {
    // Shared opening for the samples that need an undisturbed level. Tutorial() can be null, hence
    // the test, and the lessons are stopped before time runs so that they do not carry on during
    // the zoom. Settling afterwards means that what a sample adds next starts from a screen at
    // rest.
    KelvSessionScene& scene = OpenTheFirstLevel(game);
    if (scene.Tutorial()) {
        scene.Tutorial()->AbortIfRunning();
    }
    game.Advance(3000);
    game.Settle();
    return scene;
}

/// What a conquest of the first territory next to the player's would bring, shown as the screen shows it.
void Receive(TestApp& game, KelvSessionScene& scene, const KelvReward& reward, const std::string& prefix = "") {
    // The territory only supplies the location that the reward is reported for; this helper does
    // not conquer it. The frontier must not be empty, since front() needs an element.
    const TerritoryIDType t = scene.FrontierTerritories().front();
    scene.ReceivedReward(reward, KelvRewardLocation::FromTerritory(t), prefix, false, true);
    game.Advance(1000);
}

std::shared_ptr<const KelvRecipe> BronzeRecipe() {
    // Three Copper make one CopperBar by smelting, over 90 ticks. The recipe is filled in while
    // mutable and returned as a pointer to const, so the rewards that share it cannot change it.
    auto recipe = std::make_shared<KelvRecipe>();
    recipe->Produces = KelvResourceType::CopperBar;
    recipe->Requires[KelvResourceType::Copper] = 3;
    recipe->Ticks = 90;
    recipe->IsSmelted = true;
    return recipe;
}

const Sample kMineBalloon("idle/balloon-mine", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenQuiet(game);
    auto mine = std::make_shared<KelvAssetMine>();
    mine->ID = "Copper Hill";
    mine->Resources[KelvResourceType::Copper] = 0.6;
    mine->Resources[KelvResourceType::Tin] = 0.4;
    // The mine is entered under its own ID among the player's assets before the tabs are
    // refreshed, so that their visibility is worked out with the mine in place. Only then is the
    // reward announced.
    scene.SessionPlayer->AssetsOwned[mine->ID] = mine;
    scene.Tabs->RefreshVisibility();
    // One reward carries both the mine and a recipe, where the next sample gives the recipe alone.
    Receive(game, scene, KelvReward{.Asset = mine, .Recipe = BronzeRecipe()});
});

const Sample kRecipeBalloon("idle/balloon-recipe", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenQuiet(game);
    Receive(game, scene, KelvReward{.Recipe = BronzeRecipe()});
});

const Sample kMarketBalloon("idle/balloon-market", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenQuiet(game);
    auto market = std::make_shared<KelvAssetMarket>();
    market->ID = "Bazaar";
    market->Resources[KelvResourceType::CopperBar] = 0.01;
    market->Resources[KelvResourceType::TinBar] = 0.01;
    market->Resources[KelvResourceType::Iron] = 0.02;
    // The prefix is given here and left empty by the other callers. Its two trailing spaces set it
    // apart from the words that follow.
    Receive(game, scene, KelvReward{.Asset = market}, "You captured Chile!  ");
});

const Sample kCacheRowsBalloon("idle/balloon-cache-rows", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenQuiet(game);
    KelvCache cache;
    // Money, armies and two resources together give the balloon several rows to lay out, where the
    // earlier cache sample holds armies alone.
    cache.Money = 400;
    cache.Armies = 250;
    cache.Resources[KelvResourceType::Tin] = 12;
    cache.Resources[KelvResourceType::Iron] = 5;
    Receive(game, scene, KelvReward{.Cache = cache});
});

const Sample kPowerBalloon("idle/balloon-power", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenQuiet(game).CreatePowerBalloon("Time Warp", false, "");
    game.Advance(1000);
});

const Sample kBonusBalloon("idle/balloon-bonus", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    // The text holds a gain, a cost and a blank line between them, so the balloon is seen with a
    // paragraph break and with a negative amount.
    OpenQuiet(game).CreateBonusBalloon(
        "You captured South America!  It earns you ￦2.76 money per second\n\nThe bonus "
        "Mexico costs you ￦-1.50 money per second to maintain. Enjoy.");
    game.Advance(1000);
});

const Sample kDigStartedBalloon("idle/balloon-dig-started", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenQuiet(game).PopDigStartedBalloon();
    game.Advance(1000);
});

const Sample kMortarTimeWarpBalloon("idle/balloon-mortar-time-warp", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenQuiet(game).PopMortarTimeWarpBalloon();
    game.Advance(1000);
});

const Sample kMercenariesBalloon("idle/balloon-mercenaries", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenQuiet(game).PopMercenaryBalloon(1530);
    game.Advance(1000);
});

const Sample kMarketRaidBalloon("idle/balloon-market-raid", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenQuiet(game).PopMarketRaidBalloon({{KelvResourceType::Copper, 14}, {KelvResourceType::Tin, 9}});
    game.Advance(1000);
});

// Caught in flight: the note of a draft and an automatic notice.
const Sample kConquestAnimations("idle/conquest-animations", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenQuiet(game);
    // The container's rectangle is taken in screen coordinates, because its centre is where the
    // draft's animation is placed.
    const engine::Rect screen = scene.GenericContainer().RectTransform().ScreenRect();
    scene.DoDraftAnimation(1234, screen.Center());
    scene.AutoFired(KelvSession::LocalPlayerID, KelvAPType::AutoSell, "Auto-sold excess Tin and Copper");
    // A short step without a Settle after it, so both notes are still moving when time stops. The
    // step has to come first, as nothing would move once the time scale is 0.
    game.Ui.Step(20);
    // Held where they are, so that the picture catches them in flight.
    App().TimeScale = 0;
});

const Sample kBonusGlow("idle/conquest-bonus-glow", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenQuiet(game);
    const MapDetails& map = scene.Session->Map();
    // Plays the glow for the first rewarded bonus that spans more than one territory, then stops,
    // so a single glow is shown. If no bonus qualifies, the plain level is shown. Each rewarded
    // bonus looked at must be on the map, since at() throws for an unknown ID.
    for (const auto& [id, reward] : scene.Session->Level().BonusReward) {
        if (map.Bonuses.at(id).Territories.size() > 1) {
            // Nothing has to follow the animation, so the callback for its end is empty.
            scene.DoBonusConquerAnimation(id, map, [] {});
            break;
        }
    }
});

}  // namespace
}  // namespace quorvel::gallery
