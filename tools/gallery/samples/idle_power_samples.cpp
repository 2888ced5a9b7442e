/*
 * Defines gallery samples of the lists and balloons that belong to Idle powers. Each one opens the
 * first level, clears what a newcomer would see over it and calls KelvUsePower, either to use a
 * power or to pop the balloon that tells its result. The callbacks passed along are empty, as
 * nothing follows the choice. A fixed second is then played, so that each picture is taken at the
 * same point.
 */
#include <memory>

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/powers/kelv_use_power.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "tests/support/app/test_app.hpp"
#include "tools/gallery/sample.hpp"
#include "tools/gallery/samples/idle_levels.hpp"

// The Idle powers that ask for a target: their pick-one lists and the balloons that tell what they did.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

// Opens the first level without its balloons and lessons, which would otherwise share the screen
// with the power's own window. Tutorial() can be null, so it is tested before the lesson is
// stopped.
KelvSessionScene& OpenLevelOne(TestApp& game) {
    KelvSessionScene& scene = OpenTheFirstLevel(game);
    scene.DismissAllBalloons();
    if (scene.Tutorial()) {
        scene.Tutorial()->AbortIfRunning();
    }
    return scene;
}

const Sample kArmyCampList("idle/power-army-camp-list", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLevelOne(game);
    KelvUsePower::UsePower(scene.Stack(), 1, scene, KelvPowerType::SuperchargeArmyCamp5m, [] {});
    game.Advance(1000);
});

// Multi Level, for a player who has won the first levels: the menu's rows of the levels that may be started.
const Sample kMultiLevelList("idle/power-multi-level", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLevelOne(game);
    // Must be set before the power is used, as the rows are chosen by what the player has won.
    KelvPlayerVM::Current().HighestLevelWon = KelvLevelIDType(30);
    KelvUsePower::UsePower(scene.Stack(), 1, scene, KelvPowerType::MultiLevel, [] {});
    game.Advance(1000);
});

const Sample kMercenaryList("idle/power-mercenary-list", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLevelOne(game);
    // Gives one camp with armies left and one that is used up, so the list has both kinds to deal
    // with.
    for (const double left : {1250.0, 0.0}) {
        auto camp = std::make_shared<KelvAssetMercenaryCamp>();
        camp->ID = "Mercenary camp";
        camp->CostPerArmy = 4;
        camp->NumArmiesLeft = left;
        // The key is made from the number of armies, giving gallery-mercs-1250 and
        // gallery-mercs-0. Two camps with the same whole number would share a key, and the later
        // would replace the earlier.
        scene.SessionPlayer->AssetsOwned["gallery-mercs-" + std::to_string(static_cast<int>(left))] = camp;
    }
    KelvUsePower::UsePower(scene.Stack(), 1, scene, KelvPowerType::InspireMercenaries, [] {});
    game.Advance(1000);
});

const Sample kMarketRaidPowerBalloon("idle/power-market-raid-balloon", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLevelOne(game);
    // The amounts go straight to the balloon, with no raid carried out: one is whole and one has a
    // fraction, which shows how each is written.
    Dictionary<KelvResourceType, double> raided;
    raided[KelvResourceType::Copper] = 1520;
    raided[KelvResourceType::Tin] = 38.5;
    KelvUsePower::PopMarketRaidBalloon(scene.Stack(), scene, raided);
    game.Advance(1000);
});

const Sample kMercenaryBalloon("idle/power-mercenary-balloon", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLevelOne(game);
    KelvUsePower::PopMercenaryBalloon(scene.Stack(), scene, 1250);
    game.Advance(1000);
});

}  // namespace
}  // namespace quorvel::gallery
