/*
 * Opens the Idle session screen's dialogs and hover texts in chosen states, each over a level
 * built for the purpose. The helpers open the first level for its map and starting territory,
 * build another level on them with IdleLevelBuilder, and show its session in place of the first.
 * The samples then open a dialog through the scene, its hooks or a button. KelvPlayerVM::Current()
 * is shared by the session and the dialogs, so changes to it are made before the dialog that
 * should reflect them is opened.
 */
#include "client/idle/dialogs/counters/kelv_counter_dialogs.hpp"
#include "client/idle/dialogs/daily_bonus/kelv_daily_bonus_dialog.hpp"
#include "client/idle/dialogs/mortar/kelv_mortar_dialogs.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tools/gallery/sample.hpp"
#include "tools/gallery/samples/idle_levels.hpp"

// The dialogs of the Idle session screen, each over a level on the first level's map.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

/// A level on the first level's map whose starting territory holds a mortar.
KelvSessionScene& OpenWithMortar(TestApp& game, std::vector<double> shotCosts) {
    // The first level is opened only to borrow its map and starting territory. The ID is copied
    // out, so it does not depend on the first scene once the new session is shown.
    KelvSessionScene& first = OpenTheFirstLevel(game);
    const TerritoryIDType home = *first.SessionPlayer->TerritoriesOwned().begin();
    test::IdleLevelBuilder builder(first.Session->Map());
    builder.ID(7).Start(home.GetValue());
    builder.ArmyCamp(home.GetValue(), "camp");
    // One entry for each shot. The list may be empty, as it is for OpenLaterLevel, which wants the
    // level and not the mortar.
    builder.Mortar(home.GetValue(), "mortar", std::move(shotCosts));
    std::shared_ptr<KelvSession> session = builder.Build().Start(KelvPlayerVM::Current());
    // Set before the session is shown. Of the shots that cost 1000 and 2000 it covers either one,
    // but not both, which come to 3000.
    session->Players.begin()->second->Money = 2500;
    return ShowSession(game, session, 6000);
}

KelvAssetMortar& MortarOf(KelvSessionScene& scene) {
    // The key is the ID that OpenWithMortar gives the mortar. In a level without that asset at()
    // throws, and an asset of another type makes the cast throw.
    return dynamic_cast<KelvAssetMortar&>(*scene.SessionPlayer->AssetsOwned.at("mortar"));
}

// A later level's win, which offers more AP for coins at its price.
const Sample kVictoryBonus("idle/victory-bonus", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& first = OpenTheFirstLevel(game);
    const TerritoryIDType home = *first.SessionPlayer->TerritoriesOwned().begin();
    test::IdleLevelBuilder builder(first.Session->Map());
    builder.ID(2).Start(home.GetValue());
    builder.ArmyCamp(home.GetValue(), "camp");
    KelvSessionScene& scene = ShowSession(game, builder.Build().Start(KelvPlayerVM::Current()), 500);
    // The win is called for directly, so no territory has to be conquered first.
    scene.WinLevel();
    game.Settle();
});

const Sample kMortar("idle/mortar", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    // Two costs, so that the dialog has a further shot to come after the first.
    KelvSessionScene& scene = OpenWithMortar(game, {1000, 2000});
    scene.OpenMortarDialog(MortarOf(scene));
    game.Settle();
});

const Sample kMortarLoading("idle/mortar-loading", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenWithMortar(game, {1000, 2000});
    scene.OpenMortarDialog(MortarOf(scene));
    game.Settle();
    game.Click(game.Shown<MortarDialog>().LoadOrFireBtn);
    // The first load's gift of a Time Warp is told first.
    game.Press(engine::KeyCode::Escape);
    // Time moves on without a Settle, so that the dialog is seen while the mortar is still
    // loading.
    game.Advance(3000);
});

const Sample kMortarFire("idle/mortar-fire", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenWithMortar(game, {1000});
    // The state is set before the dialog is opened, because it decides which one appears: a loaded
    // mortar brings up MortarFireDialog, the one fetched below, and an unloaded one MortarDialog.
    MortarOf(scene).IsLoaded = true;
    scene.OpenMortarDialog(MortarOf(scene));
    game.Settle();
    MortarFireDialog& fire = game.Shown<MortarFireDialog>();
    const TerritoryIDType home = *scene.SessionPlayer->TerritoriesOwned().begin();
    // Aims at the first neighbour that the player does not own, and stops there so that one target
    // is chosen. If all neighbours were owned, the dialog would be shown without a target.
    for (const auto& [t, connection] : scene.Session->Map().Territory(home).ConnectedTo) {
        if (!scene.SessionPlayer->Owns(t)) {
            fire.TerritoryClicked(t);
            break;
        }
    }
    game.Settle();
});

}  // namespace
}  // namespace quorvel::gallery

namespace quorvel::gallery {
namespace {

/// A later level on the first level's map, where the daily bonus is offered.
KelvSessionScene& OpenLaterLevel(TestApp& game) {
    // The level is numbered 7, so it does not count as the first one. No shot costs are given,
    // since the samples that use it do not open the mortar.
    KelvSessionScene& scene = OpenWithMortar(game, {});
    return scene;
}

const Sample kDailyBonus("idle/daily-bonus", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLaterLevel(game);
    game.Click(scene.DailyBonusBtn);
});

const Sample kDailyBonusOpened("idle/daily-bonus-opened", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLaterLevel(game);
    game.Click(scene.DailyBonusBtn);
    // The door belongs to the dialog that the first click opens, so the two clicks cannot change
    // places.
    game.Click(game.Shown<KelvDailyBonusDialog>().Door2);
});

}  // namespace
}  // namespace quorvel::gallery

namespace quorvel::gallery {
namespace {

/// The first level's map with a power and a dig site on the starting territory and on each of two neighbours.
KelvSessionScene& OpenWithFinds(TestApp& game) {
    KelvSessionScene& first = OpenTheFirstLevel(game);
    const TerritoryIDType home = *first.SessionPlayer->TerritoriesOwned().begin();
    std::vector<TerritoryIDType> near;
    for (const auto& [t, connection] : first.Session->Map().Territory(home).ConnectedTo) {
        near.push_back(t);
    }
    test::IdleLevelBuilder builder(first.Session->Map());
    builder.ID(7).Start(home.GetValue());
    builder.ArmyCamp(home.GetValue(), "camp");
    // Matched by index with costs and near: the first neighbour gets FreeCache and a dig of 12500,
    // the second AdvanceTimeHour and 800, the third RemoveFog25 and 3200.
    const KelvPowerType powers[] = {KelvPowerType::FreeCache, KelvPowerType::AdvanceTimeHour,
                                    KelvPowerType::RemoveFog25};
    const double costs[] = {12500, 800, 3200};
    // At most three neighbours are used, to fit the two arrays. With only two neighbours the third
    // power and cost are left out.
    for (std::size_t i = 0; i < std::min<std::size_t>(3, near.size()); ++i) {
        // Both calls name the same territory, so that it holds a power and a dig site at once.
        builder.Reward(near[i].GetValue()).Power = powers[i];
        builder.Reward(near[i].GetValue()).DigSite = KelvDigSite{.Cost = costs[i]};
    }
    std::shared_ptr<KelvSession> session = builder.Build().Start(KelvPlayerVM::Current());
    // The finds are conquered on the session itself, before any scene shows it, so the screen
    // opens with them already made.
    KelvSessionPlayer& player = *session->Players.begin()->second;
    // Powers are left to claim when the player held the most of them as they were found.
    for (const KelvPowerType power : powers) {
        KelvPlayerVM::Current().Powers[power] = KelvPlayerVM::Current().MaxPowersCanHold;
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(3, near.size()); ++i) {
        // The cost is asked for each territory just before it is taken, so it reflects the
        // conquests before it. A cost of 10 adds 11 armies, one more than is needed.
        player.Armies += session->ActualTerritoryCost(near[i]) + 1;
        player.ConquerTerritory(near[i], false, 0);
    }
    // Lowered only after the conquests. Done earlier, the player would have had room, and the
    // powers would have been taken up as they were found and not left to claim.
    for (const KelvPowerType power : powers) {
        KelvPlayerVM::Current().Powers[power] = 1;
    }
    return ShowSession(game, session, 4000);
}

const Sample kUnclaimedPowers("idle/unclaimed-powers", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenWithFinds(game).OpenUnclaimedPowersDialog();
    game.Settle();
});

const Sample kUndugDigSites("idle/undug-dig-sites", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    OpenWithFinds(game).OpenUndugDigSitesDialog();
    game.Settle();
});

}  // namespace
}  // namespace quorvel::gallery

namespace quorvel::gallery {
namespace {

const Sample kAdWatch("idle/ad-watch", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLaterLevel(game);
    // The desktop has no advertising network, so the dialog is opened as its button would.
    KelvSessionScene::DialogHooks().AdWatch(scene);
    game.Settle();
});

}  // namespace
}  // namespace quorvel::gallery

namespace quorvel::gallery {
namespace {

const Sample kArmiesHover("idle/armies-hover", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLaterLevel(game);
    // Set before the pointer arrives, so that the hover text is made with this value in place.
    KelvPlayerVM::Current().AP[KelvAPType::Statistics].Value = 2;
    game.Ui.Hover(scene.ArmiesContainer);
    game.Settle();
});

const Sample kMoneyHover("idle/money-hover", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLaterLevel(game);
    game.Ui.Hover(scene.MoneyContainer);
    game.Settle();
});

const Sample kModifiers("idle/modifiers", [](Driver& ui) {
    TestApp& game = ui.Keep<TestApp>(ui);
    KelvSessionScene& scene = OpenLaterLevel(game);
    // Set before the breakdown is opened, so that it is worked out with the additional AP in it.
    KelvPlayerVM::Current().SAAdditionalAP = 2;
    KelvSessionScene::DialogHooks().ModifierBreakdown(scene);
    game.Settle();
    // The first row that has parts, opened onto them.
    for (engine::Object* main : game.Shown<ModifierBreakdownDialog>().MainContainer->Children()) {
        // Each row must contain a button, and only a row with parts has one that can be pressed.
        // The loop leaves after the first such row, so the others stay closed.
        if (engine::Button& expand = main->RequireInChildren<engine::Button>(); expand.IsInteractable()) {
            game.Click(expand);
            // Gives the row time to unfold before the picture.
            game.Advance(500);
            break;
        }
    }
});

}  // namespace
}  // namespace quorvel::gallery
