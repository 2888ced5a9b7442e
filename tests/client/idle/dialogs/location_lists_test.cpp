/*
 * Checks the two lists of places in a level, powers left to claim and dig sites not yet dug. Open
 * builds a level in which both lists have two entries, plays the conquests before anything is on
 * screen and then shows the session. The tests open a list from the scene, press its first button
 * and look at the player, the sound and whether the list has closed.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/dialogs/locations/kelv_location_lists.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "tests/client/idle/dialogs/later_level.hpp"
#include "tests/support/client/sounds_heard.hpp"
#include "tests/support/idle/level_builder.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// Home and two neighbours, all owned: a power on each and a dig site on each neighbour.
struct AnOwnerOfPowersAndDigSites : testing::Test, test::IdleLevelOpener {
    // Prepares the player in a fixed order: powers filled to the limit, neighbours conquered,
    // powers emptied again, session shown. The first territory must have at least two neighbours,
    // since both places in the list are used without a check.
    KelvSessionScene& Open() {
        const KelvSessionScene& first = OpenLevelOne();
        const TerritoryIDType home = *first.SessionPlayer->TerritoriesOwned().begin();
        for (const auto& [t, connection] : first.Session->Map().Territory(home).ConnectedTo) {
            if (Neighbours.size() < 2) {
                Neighbours.push_back(t);
            }
        }
        test::IdleLevelBuilder builder(first.Session->Map());
        builder.ID(7).Start(home.GetValue());
        builder.ArmyCamp(home.GetValue(), "camp");
        builder.Reward(Neighbours[0].GetValue()).Power = KelvPowerType::FreeCache;
        builder.Reward(Neighbours[1].GetValue()).Power = KelvPowerType::AdvanceTimeHour;
        // The cheaper site lies on the second neighbour, so a list in the order of this setup
        // would fail the test for cheapest first.
        builder.Reward(Neighbours[0].GetValue()).DigSite = KelvDigSite{.Cost = 500};
        builder.Reward(Neighbours[1].GetValue()).DigSite = KelvDigSite{.Cost = 2.5};
        Built = builder.Build();
        std::shared_ptr<KelvSession> session = Built.Start(KelvPlayerVM::Current());
        // No scene shows this session yet, so its player is taken from the session itself.
        KelvSessionPlayer& player = *session->Players.begin()->second;
        // A power is only left to claim when the player held the most of it as it was found.
        KelvPlayer& lasting = KelvPlayerVM::Current();
        for (const KelvPowerType power : {KelvPowerType::FreeCache, KelvPowerType::AdvanceTimeHour}) {
            lasting.Powers[power] = lasting.MaxPowersCanHold;
        }
        for (const TerritoryIDType t : Neighbours) {
            // Pays for the conquest with the cost and one army to spare. The cost is asked for
            // anew for each neighbour, just before it is taken.
            player.Armies += session->ActualTerritoryCost(t) + 1;
            player.ConquerTerritory(t, false, 0);
        }
        // Makes room again, so that a later claim can succeed. Done before the conquests, it would
        // undo the filling above and leave nothing to claim.
        for (const KelvPowerType power : {KelvPowerType::FreeCache, KelvPowerType::AdvanceTimeHour}) {
            lasting.Powers[power] = 0;
        }
        return Show(session);
    }

    // Filled by Open with the first two neighbours of the start, in the order in which the map
    // lists them.
    std::vector<TerritoryIDType> Neighbours;
};

TEST_F(AnOwnerOfPowersAndDigSites, ClaimsAPowerFromTheListAndItLeavesTheList) {
    KelvSessionScene& scene = Open();
    KelvPlayer& player = KelvPlayerVM::Current();
    scene.OpenUnclaimedPowersDialog();
    Settle();
    UnclaimedPowersDialog& dialog = Shown<UnclaimedPowersDialog>();
    ASSERT_EQ(dialog.ClaimButtons.size(), 2u);
    // Time Warp's number is below Free Cache's, so it comes first.
    const int warps = player.Powers[KelvPowerType::AdvanceTimeHour];
    // Made just before the click, so the sounds of opening the list are not in the count.
    const test::SoundsHeard heard;
    Click(dialog.ClaimButtons.front());
    EXPECT_EQ(heard.Count("Audio_ButtonTick"), 1);
    EXPECT_EQ(player.Powers[KelvPowerType::AdvanceTimeHour], warps + 1);
    EXPECT_EQ(Showing<UnclaimedPowersDialog>(), nullptr);

    // The first list closed with the claim, so a new one is opened to see that a single power is
    // left.
    scene.OpenUnclaimedPowersDialog();
    Settle();
    EXPECT_EQ(Shown<UnclaimedPowersDialog>().ClaimButtons.size(), 1u) << "the list is read afresh";
}

TEST_F(AnOwnerOfPowersAndDigSites, KeepsTheListOpenWhenTheClaimIsRefused) {
    KelvSessionScene& scene = Open();
    KelvPlayer& player = KelvPlayerVM::Current();
    // Filled to the limit again, so the claim has no room. This is the power at the head of the
    // list, the one the first button claims.
    player.Powers[KelvPowerType::AdvanceTimeHour] = player.MaxPowersCanHold;
    scene.OpenUnclaimedPowersDialog();
    Settle();
    UnclaimedPowersDialog& dialog = Shown<UnclaimedPowersDialog>();
    Click(dialog.ClaimButtons.front());
    EXPECT_TRUE(AlertText().has_value());
    EXPECT_NE(Showing<UnclaimedPowersDialog>(), nullptr);
    EXPECT_EQ(player.Powers[KelvPowerType::AdvanceTimeHour], player.MaxPowersCanHold);
}

TEST_F(AnOwnerOfPowersAndDigSites, ListsDigSitesCheapestFirstAndOpensTheOneChosen) {
    KelvSessionScene& scene = Open();
    std::optional<std::pair<double, std::string>> opened;
    // Must be a reference: a copy would leave the scene's own hook in place, and the click would
    // not reach the function below.
    auto& hook = KelvSessionScene::DialogHooks().DigSite;
    const auto saved = hook;
    // Notes the cost and the place, and returns null because it opens no dialog.
    hook = [&](KelvSessionScene&, const KelvDigSite& site, const std::string& location) -> Object* {
        opened.emplace(site.Cost, location);
        return nullptr;
    };
    scene.OpenUndugDigSitesDialog();
    Settle();
    UndugDigSitesDialog& dialog = Shown<UndugDigSitesDialog>();
    ASSERT_EQ(dialog.DigButtons.size(), 2u);
    // Money is written as everywhere in the Idle panels: a small sum keeps its part of a coin.
    std::vector<std::string> cheapest;
    // The button's parent is the whole entry, so the labels found include more than the price.
    // That is why the check asks only that the price is among them.
    for (const Label* label : dialog.DigButtons.front()->Owner().Parent()->GetAllInChildren<Label>()) {
        cheapest.push_back(label->PlainText());
    }
    EXPECT_THAT(cheapest, testing::Contains("￦2.5"));
    const test::SoundsHeard heard;
    Click(dialog.DigButtons.front());
    // Put back right after the click, because the hook is shared and the function in it refers to
    // `opened`, a local of this test.
    hook = saved;
    EXPECT_EQ(heard.Count("Audio_ButtonTick"), 1);
    EXPECT_EQ(Showing<UndugDigSitesDialog>(), nullptr);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->first, 2.5);
    // Cost and place have to belong together: 2.5 is the site on the second neighbour.
    EXPECT_EQ(opened->second, KelvRewardLocation::FromTerritory(Neighbours[1]));
}

}  // namespace
}  // namespace quorvel
