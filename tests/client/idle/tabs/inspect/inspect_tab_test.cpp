/*
 * Checks the page that describes one inspected territory or bonus. The tests pick a place from the
 * session's map, pass it to the page, and then read its labels, its buttons and the lists it
 * opens. What the page asks of its surroundings, such as highlights, pictures and arrows, is read
 * from the host's records. Those records add up over a test, so a test that compares a whole
 * record clears it first.
 */
#include "client/idle/tabs/inspect/kelv_tab_body_inspect.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/model/map/map_details.hpp"
#include "tests/client/idle/tabs/tabs_fixture.hpp"

namespace quorvel::test {
namespace {

using InspectTab = IdleTabs;

TEST_F(InspectTab, AnOwnedMinesTerritoryOffersToFindItsRow) {
    auto& tab = ShowBody<KelvTabBodyInspect>();
    const KelvAssetMine& mine = First<KelvAssetMine>();
    std::optional<TerritoryIDType> where;
    for (const auto& [terr, reward] : Host.Session().Level().TerritoryReward) {
        // A territory's reward may have no asset, so the pointer is tested first; the mine is then
        // matched by its ID.
        if (reward.Asset && reward.Asset->ID == mine.ID) {
            where = terr;
        }
    }
    ASSERT_TRUE(where);
    tab.InspectTerritory(*where);
    Client.Settle();
    EXPECT_THAT(tab.MainLabel->Text(), testing::StartsWith("Territory: "));
    // The level only labels its mines: this one is named by its territory.
    EXPECT_TRUE(Client.Ui.HasTextContaining(Host.Session().Map().Territory(*where).Name + " Mine")) << mine.ID;
    // An owned territory shows no hospital line.
    EXPECT_THAT(tab.DetailsLabel->Text(), testing::Not(testing::HasSubstr("hospitals will retain")));

    Client.Click("FindBtn");
    // The host notes the kind and the ID together, and ElementsAre also fails if a second row is
    // highlighted.
    EXPECT_THAT(Host.Highlighted, testing::ElementsAre("Mine " + mine.ID));
}

TEST_F(InspectTab, TheConnectionsListInspectsTheOneTapped) {
    auto& tab = ShowBody<KelvTabBodyInspect>();
    // Territory 1 has to exist on the fixture's map and have a neighbour, because its first
    // connection is read below.
    tab.InspectTerritory(TerritoryIDType(1));
    // The button is named as the list that it opens.
    EXPECT_EQ(tab.ShowConnectionsBtn->Text(), "Connections");
    Client.Click(tab.ShowConnectionsBtn);
    auto& dialog = Client.Shown<KelvTabBodyInspectDialog>();
    EXPECT_TRUE(
        Client.Ui.HasTextContaining(Host.Session().Map().Territories.at(TerritoryIDType(1)).Name + " Connections"));
    ASSERT_FALSE(dialog.Container->Children().empty());
    // The list follows the order of ConnectedTo, so its first child stands for the first
    // neighbour.
    const TerritoryIDType first = Host.Session().Map().Territories.at(TerritoryIDType(1)).ConnectedTo.begin()->first;
    Client.Click(*dialog.Container->Children().front());
    EXPECT_EQ(tab.Territory(), first);
    // Tapping an entry both moves the page to that territory and closes the list.
    EXPECT_EQ(Client.Showing<KelvTabBodyInspectDialog>(), nullptr);
}

// A list of places draws all their pictures in one go before it shows them one by one.
TEST_F(InspectTab, AListsPicturesAreDrawnTogetherBeforeItShowsThem) {
    auto& tab = ShowBody<KelvTabBodyInspect>();
    const MapDetails& map = Host.Session().Map();
    tab.InspectTerritory(TerritoryIDType(1));
    // Drops pictures recorded while the page was being shown, so the comparison below sees just
    // those of the list.
    Host.Pictures.clear();
    Client.Click(tab.ShowConnectionsBtn);
    // The first entry is the joint drawing and the rest are single pictures: neighbours 2 and 5
    // give "[t2 t5]", "t2", "t5".
    std::vector<std::string> expected{""};
    for (const auto& [neighbour, connection] : map.Territories.at(TerritoryIDType(1)).ConnectedTo) {
        expected.front() += (expected.front().empty() ? "" : " ") + fmt::format("t{}", neighbour.GetValue());
        expected.push_back(fmt::format("t{}", neighbour.GetValue()));
    }
    expected.front() = "[" + expected.front() + "]";
    EXPECT_EQ(Host.Pictures, expected);
    Client.Shown<KelvTabBodyInspectDialog>().CloseDialog();
    Client.Settle();

    const auto& [bonusID, bonus] = *map.Bonuses.begin();
    tab.InspectBonus(bonusID);
    Host.Pictures.clear();
    Client.Click(tab.ShowTerritoriesInThisBonusBtn);
    ASSERT_FALSE(Host.Pictures.empty());
    EXPECT_EQ(Host.Pictures.front().front(), '[');
    // One joint drawing plus at most 51 single pictures: a bonus of 4 territories gives 5 entries,
    // one of 60 gives 52.
    EXPECT_EQ(std::ssize(Host.Pictures), 1 + std::min<std::ptrdiff_t>(std::ssize(bonus.Territories), 51));
}

TEST_F(InspectTab, ArrowsGoWhenAnotherPlaceIsInspected) {
    auto& tab = ShowBody<KelvTabBodyInspect>();
    tab.InspectTerritory(TerritoryIDType(1));
    Client.Click(tab.ShowConnectionArrowsBtn);
    EXPECT_EQ(Host.ArrowsShown, 1);
    EXPECT_TRUE(tab.HasArrows());
    // Moving on to a bonus has to take the arrows down and swap the territory's buttons for the
    // bonus's.
    tab.InspectBonus(Host.Session().Map().Bonuses.begin()->first);
    EXPECT_EQ(Host.ArrowsRemoved, 1);
    EXPECT_FALSE(tab.ShowConnectionsBtn->Owner().IsActiveSelf());
    EXPECT_TRUE(tab.ShowTerritoriesInThisBonusBtn->Owner().IsActiveSelf());
}

TEST_F(InspectTab, AFoggedTerritoryHidesWhatItHolds) {
    auto& tab = ShowBody<KelvTabBodyInspect>();
    std::optional<TerritoryIDType> fogged;
    for (const auto& [id, details] : Host.Session().Map().Territories) {
        // Keeps the first fogged territory found; the assertion after the loop stops the test if
        // the map has none.
        if (!fogged && SP().IsFogged(id)) {
            fogged = id;
        }
    }
    ASSERT_TRUE(fogged);
    tab.InspectTerritory(*fogged);
    EXPECT_EQ(tab.DetailsLabel->Text(), "(fogged)");
    EXPECT_TRUE(tab.AssetsContainer->Children().empty());
    // Fog hides the details and assets, while the connections stay open to the player.
    EXPECT_TRUE(tab.ShowConnectionsBtn->Owner().IsActiveSelf());
}

}  // namespace
}  // namespace quorvel::test
