/*
 * Checks the mines page: upgrades, the doubler, the supercharge countdown, the order of rows, the
 * layout and the statistics dialog. Tests change a mine or the player either by clicking, or
 * directly followed by Refresh, and then read the row's labels, its buttons or their rectangles on
 * screen. Rows are looked up by mine ID, while their order on screen is judged by mine index. The
 * tests that depend on screen size run on a desktop and on a phone screen, through a parameter or
 * a loop.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "client/idle/tabs/mines/kelv_tab_body_mines.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "tests/client/idle/tabs/tabs_fixture.hpp"

namespace quorvel::test {
namespace {

using MinesTab = IdleTabs;

/// The Mines tab as a player on a desktop or on a phone clicks it.
struct MinesTabAtEachSize : MinesTab, testing::WithParamInterface<engine::ScreenInfo> {
    // Resizes in the constructor, so the screen has its size before a test shows the page.
    MinesTabAtEachSize() { Client.Ui.Resize(GetParam()); }
};

TEST_P(MinesTabAtEachSize, AnUpgradeClickedRaisesTheMineAndSpendsItsCost) {
    auto& tab = ShowBody<KelvTabBodyMines>();
    KelvAssetMine& mine = First<KelvAssetMine>();
    KelvTabBodyMineRow& row = *tab.Rows().at(mine.ID);
    // Cost and money are read before the click, because the upgrade changes both the level and the
    // balance.
    const double cost = *mine.CostToUpgrade(SP());
    const double money = SP().Money;
    EXPECT_EQ(row.LevelLabel->Text(), "L1");
    EXPECT_THAT(Client.Ui.LayoutProblems(), testing::IsEmpty());

    Client.Click(row.UpgradeBtn);

    EXPECT_EQ(mine.MineLevel, 2);
    EXPECT_DOUBLE_EQ(SP().Money, money - cost);
    EXPECT_EQ(row.LevelLabel->Text(), "L2");
    // ElementsAre asks for exactly one action, so an upgrade reported twice fails as well.
    EXPECT_THAT(Host.ActionsTaken, testing::ElementsAre("UpgradedMine"));
}

TEST_P(MinesTabAtEachSize, AnUnaffordableOrReadOnlyUpgradeDoesNothing) {
    auto& tab = ShowBody<KelvTabBodyMines>();
    KelvAssetMine& mine = First<KelvAssetMine>();
    KelvTabBodyMineRow& row = *tab.Rows().at(mine.ID);
    // One unit short of the cost, the closest case that still has to be refused.
    SP().Money = *mine.CostToUpgrade(SP()) - 1;
    // The money was set behind the page's back, so the page is refreshed before the button's state
    // is read.
    tab.Refresh();
    EXPECT_FALSE(row.UpgradeBtn->IsInteractable());
    // Clicks the spot on screen rather than the button, to show that the disabled button lets
    // nothing through.
    Client.Ui.ClickAt(Client.Ui.CenterOf(row.UpgradeBtn));
    EXPECT_EQ(mine.MineLevel, 1);
    EXPECT_TRUE(Host.ActionsTaken.empty());
}

TEST_F(MinesTab, ResourceFiguresShowTheRateAndTheCountLineCountsUpgrades) {
    auto& tab = ShowBody<KelvTabBodyMines>();
    KelvAssetMine& mine = First<KelvAssetMine>();
    const KelvResourceType ore = mine.Resources.begin()->first;
    const double rate = mine.ResourcesPerSec(SP(), ore, std::nullopt, false);
    EXPECT_TRUE(Client.Ui.HasTextContaining(LargeNumberFormatter::FormatNumber(rate, false, 2, 0, false) + "/s"));

    // Covers the three wordings: no text at zero, the singular at one and the plural above.
    for (const auto& [count, text] :
         std::vector<std::pair<int, std::string>>{{0, ""}, {1, "1 upgrade available"}, {3, "3 upgrades available"}}) {
        tab.SetNumUpgradesAvailable(count);
        EXPECT_EQ(tab.NumAvailableLine->Text(), text);
    }
}

TEST_P(MinesTabAtEachSize, TheDoublerMovesFromMineToMine) {
    // The reward is granted before the page is shown, so that its rows are built for a player who
    // owns the doubler.
    SP().Player().RewardsEarned.insert("MineDoubler");
    auto& tab = ShowBody<KelvTabBodyMines>();
    // Two rows are needed, since the second is reached by stepping on from the first.
    ASSERT_GE(tab.Rows().size(), 2u);
    KelvTabBodyMineRow& a = *tab.Rows().begin()->second;
    KelvTabBodyMineRow& b = *std::next(tab.Rows().begin())->second;

    Client.Click(a.DoublerButton);
    // The player holds one doubled mine ID, so choosing the second mine replaces the first instead
    // of adding to it.
    EXPECT_EQ(SP().DoubledMineID, a.Mine().ID);
    EXPECT_FALSE(a.DoublerButton->IsInteractable());

    Client.Click(b.DoublerButton);
    tab.Refresh();
    EXPECT_EQ(SP().DoubledMineID, b.Mine().ID);
    // The first mine's button has to come back to life, or the doubler could not be moved back.
    EXPECT_TRUE(a.DoublerButton->IsInteractable());
    EXPECT_FALSE(b.DoublerButton->IsInteractable());
}

// Runs the parameterised tests once for each screen.
INSTANTIATE_TEST_SUITE_P(AtBothSizes, MinesTabAtEachSize, testing::Values(kDesktopScreen, kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             // The name comes from the shape, wider than high being the desktop.
                             // Test names have to be unique within the suite, so two screens of
                             // the same shape would clash here.
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

// The rows' buttons used to move under the pointer as a supercharge counted down, its text beside them growing and
// shrinking, and as the upgrade's cost changed its width: at both sizes they keep their places, and the rows theirs.
TEST_F(MinesTab, TheRowsAndTheirButtonsStayPutAsTheirTextsChange) {
    for (const engine::ScreenInfo& screen : {kDesktopScreen, kPhoneScreen}) {
        Client.Ui.Resize(screen);
        auto& tab = ShowBody<KelvTabBodyMines>();
        ASSERT_GE(tab.Rows().size(), 2u);
        KelvTabBodyMineRow& first = *tab.Rows().begin()->second;
        const KelvTabBodyMineRow& second = *std::next(tab.Rows().begin())->second;
        // Settles the layout before measuring, so that pending changes are counted. The second
        // row's rectangle is included because it would shift if the first row grew or shrank.
        const auto places = [&] {
            Client.Settle();
            return std::vector{first.UpgradeBtn->Owner().RectTransform().ScreenRect(),
                               first.UpgradeInfo->Owner().RectTransform().ScreenRect(),
                               second.Owner().RectTransform().ScreenRect()};
        };
        KelvAssetMine& mine = first.Mine();
        // 3599 seconds are 59 minutes and 59 seconds, so the countdown starts with a long text.
        mine.SuperchargedUntil = SP().Session().Age + 3599;
        tab.Refresh();
        // The baseline is taken with the countdown already showing; the test is about its text
        // changing, not about the label appearing.
        const auto before = places();
        EXPECT_TRUE(first.SuperchargedLabel->Owner().IsActiveInHierarchy());
        // 61 seconds is just over a minute and 5 is well under one, so the text takes on different
        // lengths.
        for (const double left : {61.0, 5.0}) {
            mine.SuperchargedUntil = SP().Session().Age + left;
            tab.Refresh();
            EXPECT_EQ(places(), before) << first.SuperchargedLabel->Text();
        }
        // Six levels are added directly, without paying, to change the cost on the button and the
        // level in the label.
        mine.MineLevel += 6;
        tab.Refresh();
        EXPECT_EQ(places(), before) << first.UpgradeBtn->Text();
        EXPECT_THAT(Client.Ui.LayoutProblems(), testing::IsEmpty());
        // Puts the mine back as it was, because the next screen size shows the same mine again.
        mine.MineLevel -= 6;
        mine.SuperchargedUntil.reset();
    }
}

// Every row's ore figures begin at one place, whatever the mine's name, and on the phone the upgrade button keeps to
// the line of the name rather than wrapping under it.
TEST_F(MinesTab, TheOreLinesUpAcrossRowsAndTheUpgradeStaysOnTheNamesLine) {
    for (const engine::ScreenInfo& screen : {kDesktopScreen, kPhoneScreen}) {
        SCOPED_TRACE(screen.Size.x);
        Client.Ui.Resize(screen);
        auto& tab = ShowBody<KelvTabBodyMines>();
        Client.Settle();
        ASSERT_GE(tab.Rows().size(), 2u);
        // Reset for each screen: the figures have to line up within one size, not between the two.
        std::optional<float> oreX;
        for (const auto& [id, row] : tab.Rows()) {
            SCOPED_TRACE(row->NameLabel->Text());
            const engine::Rect name = row->NameLabel->Owner().RectTransform().ScreenRect();
            const engine::Rect upgrade = row->UpgradeBtn->Owner().RectTransform().ScreenRect();
            // The first child is the first ore figure, and its left edge is the one compared
            // between rows.
            const engine::Rect ore = row->ResourcesContainer->Child(0).RectTransform().ScreenRect();
            // Screen rectangles count up from the bottom.
            EXPECT_GT(upgrade.YMax(), name.Y) << "the button stands beside the name, not under it";
            EXPECT_LE(upgrade.XMax(), static_cast<float>(screen.Size.x));
            // The top of the ore may touch the bottom of the name but not pass it: with a name
            // that ends at 100, an ore top of 100 passes and 101 fails.
            EXPECT_LE(ore.YMax(), name.Y) << "the ore under the name";
            // The first row sets the mark that the later rows are held to.
            if (!oreX) {
                oreX = ore.X;
            }
            EXPECT_FLOAT_EQ(ore.X, *oreX) << "the figures begin at one place in every row";
        }
        EXPECT_THAT(Client.Ui.LayoutProblems(), testing::IsEmpty());
        // Pictures are saved only when the environment variable names a folder; the screen's width
        // in the file name keeps the two sizes apart.
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Client.Ui.SaveScreenshot(std::filesystem::path(folder) /
                                     ("mines-tab-" + std::to_string(screen.Size.x) + ".png"));
        }
    }
}

// A mine lost and taken again goes from the list and comes back where the list would have put it: by its index,
// whatever order it came in.
TEST_F(MinesTab, AMineLostLeavesAndOneTakenLaterStandsInTheOrderOfItsIndex) {
    auto& tab = ShowBody<KelvTabBodyMines>();
    ASSERT_GE(tab.Rows().size(), 2u);
    // Holds the mines rather than their rows, because a row goes when its mine is removed.
    std::vector<KelvAssetMine*> ordered;
    for (const auto& [id, row] : tab.Rows()) {
        ordered.push_back(&row->Mine());
    }
    // Rows() is not taken to be in screen order, so the expected order is worked out from the mine
    // index; mines of equal index keep their order in Rows().
    std::ranges::stable_sort(ordered, {}, &KelvAssetMine::MineIndex);
    const int children = tab.MinesContainer->ChildCount();
    // The first and the last mine are the two ends, where an insertion that just appends or
    // prepends would show.
    for (KelvAssetMine* mine : {ordered.front(), ordered.back()}) {
        SCOPED_TRACE(mine->ID);
        const std::size_t before = tab.Rows().size();
        tab.MineRemoved(*mine);
        EXPECT_EQ(tab.Rows().size(), before - 1);
        EXPECT_FALSE(tab.Rows().contains(mine->ID));
        Client.Settle();

        tab.NewMineAdded(*mine, false);
        ASSERT_TRUE(tab.Rows().contains(mine->ID));
        // The place in the sorted list is the expected sibling index: 0 for the first mine, and 4
        // for the last of five.
        const int expected = static_cast<int>(std::ranges::find(ordered, mine) - ordered.begin());
        EXPECT_EQ(tab.Rows().at(mine->ID)->Owner().SiblingIndex(), expected);
        // One row left and one came, so the container is back at its starting count.
        EXPECT_EQ(tab.MinesContainer->ChildCount(), children);
        // Told twice, the list still holds one row of the mine.
        tab.NewMineAdded(*mine, false);
        EXPECT_EQ(tab.MinesContainer->ChildCount(), children);
    }
    // Gone is gone: a second loss of the same mine changes nothing.
    tab.MineRemoved(*ordered.front());
    tab.MineRemoved(*ordered.front());
    // The loop put both mines back, so two removals of the first leave exactly one row fewer.
    EXPECT_EQ(tab.Rows().size(), ordered.size() - 1);
}

TEST_F(MinesTab, StatisticsDialogSumsEveryMineOfAnOre) {
    auto& tab = ShowBody<KelvTabBodyMines>();
    tab.StatsClicked();
    Client.Settle();
    auto& dialog = Client.Shown<KelvMineStatsDialog>();
    // Adds up rate and number of mines by ore, independently of the dialog. A mine that yields two
    // ores counts once under each.
    Dictionary<KelvResourceType, std::pair<double, int>> expected;
    for (const auto& [id, asset] : SP().AssetsOwned) {
        // The player's assets are of several kinds; the cast passes over those that are not mines.
        if (auto* mine = dynamic_cast<KelvAssetMine*>(asset.get())) {
            for (const auto& [type, share] : mine->Resources) {
                expected[type].first += mine->ResourcesPerSec(SP(), type, std::nullopt, false);
                expected[type].second += 1;
            }
        }
    }
    ASSERT_EQ(dialog.Labels().size(), expected.size());
    for (const auto& [type, sum] : expected) {
        // The figure in brackets is the number of mines, so two mines of an ore end in "/ sec
        // (2)".
        EXPECT_EQ(dialog.Labels().at(type)->Text(), LargeNumberFormatter::FormatNumber(sum.first, false, 2, 0, false) +
                                                        " / sec (" + std::to_string(sum.second) + ")");
    }
}

}  // namespace
}  // namespace quorvel::test

namespace quorvel::test {
namespace {

// Samples the colour twice: at 500 ms the flash has to be visible, and at 1300 ms in total it has
// to be gone.
TEST_F(MinesTab, AHighlightedRowFlashesYellowAndBack) {
    auto& tab = ShowBody<KelvTabBodyMines>();
    KelvAssetMine& mine = First<KelvAssetMine>();
    engine::Panel& highlight = *tab.Rows().at(mine.ID)->HighlightImage;
    const engine::Color before = highlight.GetColor();

    tab.Highlight(mine);
    Client.Ui.Advance(TimeSpan::FromMilliseconds(500));
    EXPECT_NE(highlight.GetColor(), before);
    Client.Ui.Advance(TimeSpan::FromMilliseconds(800));
    EXPECT_EQ(highlight.GetColor(), before);

    // This mine has no row on the page; the call has to return without needing one.
    KelvAssetMine stranger;
    stranger.ID = "nowhere";
    tab.Highlight(stranger);
}

}  // namespace
}  // namespace quorvel::test
