/*
 * Checks the tech tree in two halves: the builder that turns a list of templates into cells and
 * connecting lines, and the tab that shows them and sells techs. The layout tests need no screen
 * and compare exact coordinates. The tab tests show a body, activate it so that its nodes exist,
 * and then tap nodes to open the dialog, buy or close. Ownership is read from the session player
 * and the node's look after a refresh.
 */
#include <stdexcept>

#include <gmock/gmock.h>

#include "client/idle/tabs/tech_tree/kelv_tab_body_tech_tree.hpp"
#include "client/idle/tabs/tech_tree/kelv_tech_tree_builder.hpp"
#include "client/platform/logging/logging.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/techs/kelv_tech.hpp"
#include "tests/client/idle/tabs/tabs_fixture.hpp"

namespace quorvel::test {
namespace {

using TechTree = IdleTabs;
using Builder = KelvTechTreeBuilder;
using testing::HasSubstr;

// The optional number names the parent by its place in the list counted from one, so 1 means the
// first row. Without a value the tech is a root.
std::vector<KelvTechTemplate> Templates(std::vector<std::tuple<std::string, int, std::optional<int>>> rows) {
    std::vector<KelvTechTemplate> templates;
    for (auto& [name, column, dependsOn] : rows) {
        templates.push_back({.ColumnIndex = column, .Name = name, .DependsOn = dependsOn});
    }
    return templates;
}

TEST(TechTreeLayout, AChildContinuesDownItsParentsColumnOrBranchesRight) {
    const auto down = Builder::Arrange(Templates({{"Root", 0, std::nullopt}, {"Child", 0, 1}}));
    ASSERT_EQ(down.Cells.size(), 2u);
    EXPECT_EQ(down.Cells[1].Row, 1);
    // Cells are 67 apart in both directions, starting at (35, -35), with y falling as rows go
    // down. The next row is thus at -102, and column 2 is at 35 + 2 * 67 = 169.
    EXPECT_FLOAT_EQ(down.Cells[0].CenterX(), 35);
    EXPECT_FLOAT_EQ(down.Cells[0].CenterY(), -35);
    EXPECT_FLOAT_EQ(down.Cells[1].CenterY(), -102);
    ASSERT_EQ(down.Lines.size(), 1u);
    EXPECT_FLOAT_EQ(down.Lines[0].SizeX, 1.6f);
    // A line spans the distance between the two centres plus its own thickness: 67 + 1.6 = 68.6.
    // Its middle lies halfway between -35 and -102, at -68.5.
    EXPECT_FLOAT_EQ(down.Lines[0].SizeY, 68.6f);
    EXPECT_FLOAT_EQ(down.Lines[0].CenterX, 35);
    EXPECT_FLOAT_EQ(down.Lines[0].CenterY, -68.5f);

    const auto right = Builder::Arrange(Templates({{"Root", 0, std::nullopt}, {"Branch", 2, 1}}));
    // A branch to the right stays in its parent's row. Its line covers two columns, 134 + 1.6 =
    // 135.6.
    EXPECT_EQ(right.Cells[1].Row, 0);
    EXPECT_FLOAT_EQ(right.Cells[1].CenterX(), 169);
    EXPECT_FLOAT_EQ(right.Lines[0].SizeX, 135.6f);
}

TEST(TechTreeLayout, ABadTemplateListStopsTheBuild) {
    try {
        // A child may not lie left of its parent. The message names both techs and their columns,
        // so the faulty entry can be found in a long list.
        Builder::Arrange(Templates({{"Root", 2, std::nullopt}, {"Left", 0, 1}}));
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Left col 0 depends on Root col 2");
    }
    // Two roots in the same column are refused as well.
    EXPECT_ANY_THROW(Builder::Arrange(Templates({{"A", 0, std::nullopt}, {"B", 0, std::nullopt}})));
    // The real list lays out without a fault.
    EXPECT_EQ(Builder::Arrange(KelvTechTemplate::Create()).Cells.size(), KelvTechTemplate::Create().size());
}

TEST_F(TechTree, NothingIsBuiltUntilTheTabIsFirstShown) {
    auto& tree = ShowBody<KelvTabBodyTechTree>();
    // Refreshing and resetting can reach a tab that was never opened, so both must leave it
    // unbuilt. Activation is what creates one node for each tech of the level.
    tree.Refresh();
    tree.ResetToSession();
    EXPECT_FALSE(tree.IsBuilt());
    tree.Activated();
    EXPECT_EQ(tree.Nodes().size(), Host.Session().Level().Techs.size());
}

TEST_F(TechTree, TwoQuickTapsOnAnAffordableTechBuyIt) {
    auto& tree = ShowBody<KelvTabBodyTechTree>();
    tree.Activated();
    Client.Settle();
    KelvTabBodyTech* affordable = nullptr;
    for (const auto& node : tree.Nodes()) {
        // The border colour is what tells an affordable tech from the others, so the search also
        // depends on the nodes being coloured by the time the screen has settled.
        if (!affordable && node->CanSee() && node->Border->GetColor() == KelvTabBodyTech::kAffordable) {
            affordable = node.Get();
        }
    }
    ASSERT_NE(affordable, nullptr);
    const KelvTech& tech = *affordable->Tech();

    Client.Ui.Click(affordable->ClickHandler);
    ASSERT_NE(tree.OpenDialog(), nullptr);
    EXPECT_TRUE(tree.OpenDialog()->PurchaseBtn->IsInteractable());
    // The taps are 200 ms apart with no settling between them, because the second has to follow
    // quickly to count as a purchase. The first one only opens the dialog.
    Client.Ui.Advance(TimeSpan::FromMilliseconds(200));
    Client.Ui.Click(affordable->ClickHandler);
    Client.Settle();

    EXPECT_TRUE(SP().OwnsTech(tech));
    EXPECT_THAT(Host.ActionsTaken, testing::ElementsAre("PurchasedTech"));
    tree.Refresh();
    EXPECT_EQ(affordable->Border->GetColor(), KelvTabBodyTech::kOwned);
    EXPECT_FALSE(affordable->ResourcesContainer->IsActiveSelf());
}

TEST_F(TechTree, TheDialogLeavesItsCellInTheClearForTheSecondTapAtEitherSize) {
    for (const engine::ScreenInfo& screen : {kDesktopScreen, kPhoneScreen}) {
        // Resized before the body is made, so that each pass lays out a new tree at its own size.
        Client.Ui.Resize(screen);
        auto& tree = ShowBody<KelvTabBodyTechTree>();
        tree.Activated();
        Client.Settle();
        for (const auto& node : tree.Nodes()) {
            if (!node->CanSee()) {
                continue;
            }
            // The driver refuses a tap on what something else covers.
            Client.Ui.Click(node->ClickHandler);
            Client.Settle();
            ASSERT_NE(tree.OpenDialog(), nullptr) << screen.Size.x;
            const engine::Rect dialog = tree.OpenDialog()->Owner().RectTransform().ScreenRect();
            // If the dialog lay over its cell, the second quick tap would hit the dialog and not
            // the node.
            EXPECT_FALSE(dialog.Overlaps(node->Owner().RectTransform().ScreenRect())) << screen.Size.x;
            // Closed before moving on, so that it can't cover the next node to be tapped.
            Client.Ui.Click(tree.OpenDialog()->CloseBtn);
            Client.Settle();
        }
    }
}

TEST_F(TechTree, APurchaseClickedBuysAndAnOwnedTechSaysSo) {
    auto& tree = ShowBody<KelvTabBodyTechTree>();
    tree.Activated();
    Client.Settle();
    KelvTabBodyTech& first = *tree.Nodes().front();
    Client.Click(first.ClickHandler);
    Client.Click(tree.OpenDialog()->PurchaseBtn);
    EXPECT_TRUE(SP().OwnsTech(*first.Tech()));
    Client.Settle();
    // A purchase closes the dialog, so later steps ask the tree for the current one rather than
    // keep a reference.
    EXPECT_EQ(tree.OpenDialog(), nullptr);

    Client.Click(first.ClickHandler);
    EXPECT_TRUE(Client.Ui.HasTextContaining("You already own this tech"));
    EXPECT_FALSE(tree.OpenDialog()->PurchaseBtn->IsInteractable());
}

}  // namespace
}  // namespace quorvel::test

namespace quorvel::test {
namespace {

TEST_F(TechTree, APressAwayFromTheDialogClosesItAndOneOnItDoesNot) {
    auto& tree = ShowBody<KelvTabBodyTechTree>();
    tree.Activated();
    Client.Settle();
    Client.Click(tree.Nodes().front()->ClickHandler);
    Client.Settle();
    KelvTabBodyTechDialog& dialog = *tree.OpenDialog();
    // A press on a label inside the dialog counts as a press on the dialog, even though the label
    // is no button.
    Client.Ui.Click(dialog.NameLabel);
    Client.Settle();
    EXPECT_TRUE(dialog.IsOpenOrOpening());

    // This point lies outside the dialog. From here on the old reference may be dead, so the tree
    // is asked instead.
    Client.Ui.ClickAt({100, 300});
    Client.Settle();
    EXPECT_EQ(tree.OpenDialog(), nullptr);
    // The expected text stops at the bracket, so the distance itself may vary with the layout.
    EXPECT_THAT(Logging::GetBuffer(), HasSubstr("Closing since mouse clicked away.  cursorOffBy=("))
        << "the log tells how far away the press was";
}

}  // namespace
}  // namespace quorvel::test
