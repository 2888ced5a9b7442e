/*
 * Checks the two pages that list ores and other goods, and the dialog of a market. One page class
 * serves both lists, and the flag given to ShowBody chooses the ore page or the items page.
 * Selling goes from selecting a row, through the slider, to the sell button; buying goes from the
 * market's row, through its dialog, to the purchase button. The tests compare stock and money
 * before and after, and refresh by hand after they change the player directly.
 */
#include <cmath>

#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"
#include "client/idle/tabs/resources/kelv_tab_body_resources.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/slider.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/assets/market.hpp"
#include "tests/client/idle/tabs/tabs_fixture.hpp"

namespace quorvel::test {
namespace {

using ResourcesTab = IdleTabs;

TEST(ResourcesSelling, TheSliderRunsFromOneUnitToAllThatIsHeld) {
    struct Case {
        double Held, Slider, ToSell;
    };
    // The results fit 1 + slider * (whole units - 1), with the stock rounded down. 5.7 held counts
    // as 5, so half the slider gives 1 + 0.5 * 4 = 3. With 0.4 held there is no whole unit, and
    // the result is 0 instead of 1.
    for (const Case c : {Case{5.7, 0, 1}, Case{5.7, 1, 5}, Case{5.7, 0.5, 3}, Case{1, 0.7, 1}, Case{0.4, 1, 0}}) {
        EXPECT_EQ(KelvTabBodyResources::ToSell(c.Held, c.Slider), c.ToSell) << c.Held << " at " << c.Slider;
    }
}

TEST_F(ResourcesTab, EachPageListsItsKindCheapestFirst) {
    auto& ore = ShowBody<KelvTabBodyResources>(true);
    std::vector<double> prices;
    for (const KelvTabBodyResourceRow* row : ore.Rows()) {
        EXPECT_EQ(KelvResource::Get(row->Resource()).Kind, KelvResourceKind::Ore);
        // Prices are collected in the order of the rows, so a sorted list proves that the rows run
        // from cheap to dear.
        prices.push_back(SP().ActualSellPrice(row->Resource(), false));
    }
    EXPECT_TRUE(std::ranges::is_sorted(prices));
    auto& items = ShowBody<KelvTabBodyResources>(false);
    ASSERT_FALSE(items.Rows().empty());
    for (const KelvTabBodyResourceRow* row : items.Rows()) {
        EXPECT_NE(KelvResource::Get(row->Resource()).Kind, KelvResourceKind::Ore);
    }
}

// An empty page used to show nothing at all, not even what would fill it.
TEST_F(ResourcesTab, AnEmptyPageSaysWhatFillsIt) {
    auto& filled = ShowBody<KelvTabBodyResources>(false);
    EXPECT_FALSE(filled.EmptyLabel->Owner().IsActiveInHierarchy());
    EXPECT_TRUE(filled.SelectResourceContainer->IsActiveInHierarchy());

    // Resources, recipes and markets can each put something on the page, so all three are emptied.
    SP().Resources.clear();
    SP().Recipes.clear();
    // The IDs are gathered first and erased afterwards, because erasing inside the loop would
    // invalidate its iterator.
    std::vector<std::string> markets;
    for (const auto& [id, asset] : SP().AssetsOwned) {
        if (dynamic_cast<const KelvAssetMarket*>(asset.get())) {
            markets.push_back(id);
        }
    }
    for (const std::string& id : markets) {
        SP().AssetsOwned.erase(id);
    }
    for (const bool ore : {true, false}) {
        auto& empty = ShowBody<KelvTabBodyResources>(ore);
        EXPECT_TRUE(empty.EmptyLabel->Owner().IsActiveInHierarchy()) << ore;
        EXPECT_EQ(empty.EmptyLabel->Text(), KelvTabBodyResources::EmptyText(ore));
        EXPECT_FALSE(empty.SelectResourceContainer->IsActiveInHierarchy()) << "nothing to choose";
    }
}

TEST_F(ResourcesTab, SellingBySelectAndSellPaysForWholeUnits) {
    auto& ore = ShowBody<KelvTabBodyResources>(true);
    // The fraction is deliberate: 0.7 of a unit cannot be sold and has to stay in stock.
    SP().Resources[KelvResourceType::Copper] = 5.7;
    ore.Refresh();
    KelvTabBodyResourceRow* copper = nullptr;
    for (KelvTabBodyResourceRow* row : ore.Rows()) {
        copper = row->Resource() == KelvResourceType::Copper ? row : copper;
    }
    ASSERT_NE(copper, nullptr);
    EXPECT_FALSE(ore.HasSelection());
    Client.Click(copper->SelectBtn);
    EXPECT_TRUE(ore.HasSelection());
    // The button of the selected row goes dead, as there is nothing left for it to select.
    EXPECT_FALSE(copper->SelectBtn->IsInteractable());

    // Half the slider over 5 whole units means 3, the number that the button announces and the
    // sale uses.
    ore.SellSlider->SetValue(0.5f);
    const double price = SP().ActualSellPrice(KelvResourceType::Copper, false);
    const double money = SP().Money;
    EXPECT_THAT(ore.SellBtn->Text(), testing::StartsWith("Sell 3\nfor "));
    Client.Click(ore.SellBtn);

    // 5.7 less the 3 sold leaves 2.7, so the fraction survives the sale.
    EXPECT_NEAR(SP().Resources[KelvResourceType::Copper], 2.7, 1e-9);
    EXPECT_NEAR(SP().Money, money + 3 * price, 1e-6);
    EXPECT_TRUE(ore.HasSoldResources());
    EXPECT_EQ(Host.MoneyBursts, 1);

    // Half a unit is less than the smallest sale, so the button has to be disabled.
    SP().Resources[KelvResourceType::Copper] = 0.5;
    ore.Refresh();
    EXPECT_FALSE(ore.SellBtn->IsInteractable());
}

TEST_F(ResourcesTab, AMarketSellsWhatMoneyCoversAndRaisesItsPrices) {
    auto& items = ShowBody<KelvTabBodyResources>(false);
    // Makes the page known to the host before the market is used.
    Host.Items = &items;
    KelvAssetMarket& market = First<KelvAssetMarket>();
    KelvTabBodyMarketRow& row = *items.Markets().at(market.ID);
    Client.Click(row.OpenBtn);
    KelvMarketDialog& dialog = *row.Dialog();
    const KelvResourceType good = market.ResourceTypesAvailable().front();
    Client.Click(dialog.DialogRows().at(good)->SelectBtn);
    EXPECT_EQ(dialog.NumToBuyBox->Text(), "1");

    // Zero is a number but no purchase, so the refresh raises it to 1; text that is no number
    // stays in the box and the button asks for a valid one.
    Client.Fill(dialog.NumToBuyBox, "0");
    dialog.Refresh();
    EXPECT_EQ(dialog.NumToBuyBox->Text(), "1");
    Client.Fill(dialog.NumToBuyBox, "lots");
    dialog.Refresh();
    EXPECT_EQ(dialog.PurchaseBtn->Text(), "(enter a valid number)");

    SP().Money = 100;
    // Worked out before the purchase, because buying raises the market's multiplier and with it
    // the prices.
    const double afford = market.MaxCanAfford(Host.Session(), good, 100);
    const double cost = market.CostToPurchase(Host.Session(), good, afford);
    const double before = KelvPanelKit::Stock(SP(), good);
    const std::string priceBefore = dialog.DialogRows().at(good)->PriceLabel->Text();
    // Asks for far more than 100 money can buy; the purchase is cut down to the affordable amount
    // instead of being refused.
    Client.Fill(dialog.NumToBuyBox, "100000");
    Client.Click(dialog.PurchaseBtn);

    EXPECT_DOUBLE_EQ(KelvPanelKit::Stock(SP(), good), before + afford);
    EXPECT_NEAR(SP().Money, 100 - cost, 1e-9);
    // The raised multiplier also has to reach the label, which gets a new price ending in a
    // coloured plus sign.
    EXPECT_GT(market.Multiplier, 1);
    EXPECT_NE(dialog.DialogRows().at(good)->PriceLabel->Text(), priceBefore);
    EXPECT_THAT(dialog.DialogRows().at(good)->PriceLabel->Text(), testing::EndsWith("+</color>"));
    EXPECT_THAT(Host.ActionsTaken, testing::ElementsAre("PurchasedFromMarket"));
}

TEST_F(ResourcesTab, AMarketABattleTakesLeavesWithItsRowAndItsDialog) {
    auto& items = ShowBody<KelvTabBodyResources>(false);
    Host.Items = &items;
    KelvAssetMarket& market = First<KelvAssetMarket>();
    // Copied, because the ID is still needed after the market has left the player's assets.
    const std::string id = market.ID;
    Client.Click(items.Markets().at(id)->OpenBtn);
    ASSERT_NE(Client.Showing<KelvMarketDialog>(), nullptr);
    // Keeps the market alive: it is erased from the player before the page is told, and the page
    // is still given a reference to it.
    const std::shared_ptr<KelvAsset> taken = SP().AssetsOwned.at(id);
    SP().AssetsOwned.erase(id);
    items.MarketRemoved(market);
    Client.Settle();
    EXPECT_FALSE(items.Markets().contains(id));
    EXPECT_EQ(Client.Showing<KelvMarketDialog>(), nullptr) << "it would buy from a market that is no longer held";
}

}  // namespace
}  // namespace quorvel::test
