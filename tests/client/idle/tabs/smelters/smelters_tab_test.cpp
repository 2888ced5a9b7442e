/*
 * Exercises the tab for smelters and crafters against a sample session, from picking a recipe in
 * the switch dialog to the bars it yields. A row's button opens the dialog, a choice there changes
 * the row's asset and is noted in the host's list of actions, and a refresh of the tab brings the
 * labels in line with the asset. Tests that change assets or tick the session themselves must
 * therefore refresh before reading a label. The last test checks the figures of the recipe
 * comparison without putting a tab on screen.
 */
#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"
#include "client/idle/tabs/smelters/kelv_tab_body_smelters_and_crafters.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "tests/client/idle/tabs/tabs_fixture.hpp"

namespace quorvel::test {
namespace {

using SmeltersTab = IdleTabs;

// Takes the first smelter in the rows' order that produces nothing, passing over crafters. It
// throws when there is none, so a change to the sample ends the test with a clear reason. The row
// belongs to the tab and is gone once the tab removes it.
KelvTabBodySmelterOrCrafterRow& InactiveSmelter(KelvTabBodySmeltersAndCrafters& tab) {
    for (const auto& [id, row] : tab.Rows()) {
        if (row->Asset().IsSmelter && !row->Asset().Producing) {
            return *row;
        }
    }
    throw std::runtime_error("No idle smelter");
}

TEST_F(SmeltersTab, ChoosingARecipeStartsTheSmelterAndTheBatchShowsItsProgress) {
    auto& tab = ShowBody<KelvTabBodySmeltersAndCrafters>();
    KelvTabBodySmelterOrCrafterRow& row = InactiveSmelter(tab);
    EXPECT_EQ(row.ProgressLabel->Text(), "Inactive");

    Client.Click(row.SwitchRecipeBtn);
    KelvSwitchRecipeDialog& dialog = Client.Shown<KelvSwitchRecipeDialog>();
    EXPECT_FALSE(dialog.DeactivateBtn->Owner().IsActiveInHierarchy()) << "an inactive smelter has nothing to stop";
    ASSERT_FALSE(dialog.RecipeRows().empty());
    const KelvRecipe& recipe = dialog.RecipeRows().front()->Recipe();
    EXPECT_TRUE(recipe.IsSmelted);
    Client.Click(dialog.RecipeRows().front()->SelectBtn);

    EXPECT_EQ(row.Asset().Producing, recipe.Produces);
    EXPECT_EQ(Client.Showing<KelvSwitchRecipeDialog>(), nullptr);
    // Expects exactly one entry, so a choice that was reported twice would fail too.
    EXPECT_THAT(Host.ActionsTaken, testing::ElementsAre("SwitchedRecipe"));

    // Progress is set by hand, so the label can be checked without running the session. Zero ticks
    // reads as waiting rather than as 0%, and half the recipe's ticks reads as 50%: 30 of 60, for
    // example.
    row.Asset().TicksSmelted = 0;
    tab.Refresh();
    EXPECT_EQ(row.ProgressLabel->Text(), "Waiting for Resources");
    row.Asset().TicksSmelted = recipe.Ticks / 2;
    tab.Refresh();
    EXPECT_EQ(row.ProgressLabel->Text(), "50%");
    EXPECT_TRUE(Client.Ui.HasTextContaining(KelvResource::Get(recipe.Produces).Name + " ("));
}

TEST_F(SmeltersTab, SmeltingMakesBarsAsTheSessionTicks) {
    auto& tab = ShowBody<KelvTabBodySmeltersAndCrafters>();
    KelvTabBodySmelterOrCrafterRow& row = InactiveSmelter(tab);
    Client.Click(row.SwitchRecipeBtn);
    KelvSwitchRecipeDialog& dialog = Client.Shown<KelvSwitchRecipeDialog>();
    const KelvRecipe& recipe = dialog.RecipeRows().front()->Recipe();
    Client.Click(dialog.RecipeRows().front()->SelectBtn);
    const double before = KelvPanelKit::Stock(SP(), recipe.Produces);

    // Time for three batches leaves slack for the start. The check asks only for more stock than
    // before, not for three full batches.
    Host.Session().Tick(recipe.Ticks * 3);
    tab.Refresh();

    EXPECT_GT(KelvPanelKit::Stock(SP(), recipe.Produces), before);
}

TEST_F(SmeltersTab, DeactivatingStopsTheBuilding) {
    auto& tab = ShowBody<KelvTabBodySmeltersAndCrafters>();
    KelvTabBodySmelterOrCrafterRow* running = nullptr;
    for (const auto& [id, row] : tab.Rows()) {
        // Keeps the last row that is producing, whether smelter or crafter. The button text
        // expected below therefore relies on the sample's last running building being a smelter.
        running = row->Asset().Producing ? row.Get() : running;
    }
    ASSERT_NE(running, nullptr);
    Client.Click(running->SwitchRecipeBtn);
    KelvSwitchRecipeDialog& dialog = Client.Shown<KelvSwitchRecipeDialog>();
    EXPECT_EQ(dialog.DeactivateBtn->Text(), "Deactivate Smelter");
    EXPECT_TRUE(dialog.DeactivateBtn->Owner().IsActiveInHierarchy());
    Client.Click(dialog.DeactivateBtn);
    tab.Refresh();
    EXPECT_FALSE(running->Asset().Producing.has_value());
    EXPECT_EQ(running->ProgressLabel->Text(), "Inactive");
}

// A battle may take the smelter whose switch dialog is open: the dialog goes with its row, and chooses for nobody.
TEST_F(SmeltersTab, TheSwitchDialogOfASmelterABattleTakesClosesWithItsRow) {
    auto& tab = ShowBody<KelvTabBodySmeltersAndCrafters>();
    KelvTabBodySmelterOrCrafterRow& row = InactiveSmelter(tab);
    // Copied, because the row and its asset reference can't be used after the removal, while the
    // ID is still needed to look for the row.
    const std::string id = row.Asset().ID;
    Client.Click(row.SwitchRecipeBtn);
    ASSERT_NE(Client.Showing<KelvSwitchRecipeDialog>(), nullptr);
    // Holding a shared pointer keeps the asset alive after it is erased from the player's map,
    // since the tab is still handed a reference to it.
    const std::shared_ptr<KelvAsset> taken = SP().AssetsOwned.at(id);
    SP().AssetsOwned.erase(id);
    tab.SmelterOrCrafterRemoved(dynamic_cast<const KelvAssetSmelterOrCrafter&>(*taken));
    Client.Settle();
    EXPECT_FALSE(tab.Rows().contains(id));
    EXPECT_EQ(Client.Showing<KelvSwitchRecipeDialog>(), nullptr);
    // No action may be recorded: closing the dialog this way must not count as choosing or
    // stopping a recipe.
    EXPECT_TRUE(Host.ActionsTaken.empty());
}

TEST_F(SmeltersTab, TheRecipeTableComparesWhatEachRecipeCostsAndEarns) {
    const auto data = KelvRecipeStatsDialog::Data(Host);
    ASSERT_EQ(data.size(), SP().Recipes.size());
    for (const auto& [product, recipe] : SP().Recipes) {
        // Rows are keyed by the product's enum number written as text.
        const auto& cells = data.at(std::to_string(static_cast<int>(product)));
        ASSERT_EQ(cells.size(), 8u);
        EXPECT_EQ(cells[0], KelvResource::Get(product).Name);
        double cost = 0;
        for (const auto& [type, amount] : recipe->ActualRequires(SP())) {
            // A recipe's cost is what its ingredients would sell for. Two at 5 and one at 3 cost
            // 13, so a product that sells for 20 shows 13 in the second cell and 7 in the third.
            cost += SP().ActualSellPrice(type, false) * amount;
        }
        EXPECT_EQ(cells[1], LargeNumberFormatter::FormatNumber(cost, false, 2, 0, false));
        EXPECT_EQ(cells[2],
                  LargeNumberFormatter::FormatNumber(SP().ActualSellPrice(product, false) - cost, false, 2, 0, false));
    }
}

}  // namespace
}  // namespace quorvel::test
