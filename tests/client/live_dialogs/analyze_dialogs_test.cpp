/*
 * Opens the attack analysis of a live game and checks the dialog that the luck setting leads to: a
 * probability graph with hints when there is luck, tables of kills when there is none. A test
 * calls OpenWith first, since the settings must be linked before the game opens, and then the
 * opener. The graph is computed in slices as time advances, so Compute must run before its
 * contents are read, and again after each recalculation.
 */
#include "client/live_dialogs/analysis/analyze_dialogs.hpp"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/openers/live_game.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "engine/ui/ui.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/probability_graph_vm.hpp"
#include "tests/support/app/online_game.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// The attack analysis of a game on the server, at the desktop's size and the phone's.
struct AttackAnalysis : testing::TestWithParam<ScreenInfo>, test::TestApp {
    test::OnlineGame Game{*this};

    AttackAnalysis() { Ui.Resize(GetParam()); }

    // The luck is a fraction, 0.16 for 16%, and it decides which dialog a test gets:
    // AnalyzeAttackDialog for 0.16, AnalyzeNoLuckDialog for 0. A clone is edited and linked, so
    // the settings linked before are left as they were.
    void OpenWith(double luck) {
        auto settings = std::make_shared<GameSettings>(Game.Game.LinkedSettings().Clone());
        settings->LuckModifier = luck;
        settings->RoundingMode = RoundingModeEnum::StraightRound;
        Game.Game.LinkSettings(settings);
        Game.Open();
        Click("Not now");
    }

    void Shot(const std::string& what) {
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) /
                              fmt::format("attack-analysis-{}-{}x{}.png", what, GetParam().Size.x, GetParam().Size.y));
        }
    }

    /// Runs the computation's slices until its wait is over.
    void Compute() {
        // At most 400 steps of 20 ms, 8 seconds of the app's time, so a computation that never
        // ends fails the assertion below and does not hang the test.
        for (int i = 0; i < 400 && Ui.HasTextContaining("Calculating..."); ++i) {
            Advance(20);
        }
        ASSERT_FALSE(Ui.HasTextContaining("Calculating..."));
        Settle();
    }

    std::string HintShown() {
        Tooltip& tooltip = Tooltip::Shared();
        return tooltip.Owner().IsActiveInHierarchy() && tooltip.IsVisible() ? tooltip.Text->Text() : "";
    }

    int OpenCount() {
        int open = 0;
        for (const Object* child : GenericContainerOf(Stack()).Children()) {
            const Dialog* dialog = child->Get<AnalyzeAttackDialog>();
            // Adds 1 for a dialog that is open or on its way in. One that is closing may still be
            // among the stack's children and must not count.
            open += dialog != nullptr && dialog->IsOpenOrOpening();
        }
        return open;
    }
};

INSTANTIATE_TEST_SUITE_P(Sizes, AttackAnalysis, testing::Values(test::kDesktopScreen, test::kPhoneScreen));

TEST_P(AttackAnalysis, WithLuckEachDotSaysItsChanceAndRecalculatingRecentresTheSlider) {
    OpenWith(0.16);
    Open::AttackAnalysis(Stack(), Game.VM(), 6);
    Open::AttackAnalysis(Stack(), Game.VM(), 6);
    Compute();
    EXPECT_EQ(OpenCount(), 1) << "opening it again closes the one before";
    AnalyzeAttackDialog& dialog = Shown<AnalyzeAttackDialog>();
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    Shot("luck");

    const Statistics::Graph& graph = dialog.LuckGraph->Graph();
    ASSERT_FALSE(graph.Lines.empty());
    // The coordinates are cut to whole numbers for the text, so the hint is compared with the very
    // string the view model makes from them.
    const Statistics::Point& point = graph.Lines[0].Points.back();
    const std::string expected =
        ProbabilityGraphVM::AttackingString(static_cast<int>(point.X), static_cast<int>(point.Y));
    EXPECT_THAT(expected, testing::StartsWith("Attacking with "));
    const TooltipTrigger* dot = nullptr;
    for (const Object* child : dialog.LuckGraph->Owner().Children()) {
        const TooltipTrigger* trigger = child->Get<TooltipTrigger>();
        // A child that does not match leaves dot as it was, so the last matching point wins, and
        // null means that no point carries the text.
        dot = child->Name() == "ChartPoint" && trigger != nullptr && trigger->Text == expected ? trigger : dot;
    }
    ASSERT_NE(dot, nullptr) << "the last dot's hint";
    Ui.Hover(*dot);
    Advance(600);
    EXPECT_EQ(HintShown(), expected);
    Shot("luck-hint");

    // The slider edits the number only; recalculating works on it and centres the slider there.
    Ui.Fill(dialog.Slider.DefendersBox, "20");
    // Copied as a number before recalculating, because graph only refers to the data held by
    // LuckGraph.
    const float firstX = graph.XMin;
    Click(dialog.Slider.RecalculateBtn);
    Compute();
    EXPECT_GT(dialog.LuckGraph->Graph().XMin, firstX);
    EXPECT_EQ(dialog.Slider.DefendersSlider->Value(), 20);
    // The slider reaches 5 to each side of its number, so 20 starts it at 15.
    EXPECT_EQ(dialog.Slider.DefendersSlider->Min(), 15);
}

TEST_P(AttackAnalysis, WithoutLuckTheTablesShowTheKillsAroundTheNumber) {
    OpenWith(0);
    Open::AttackAnalysis(Stack(), Game.VM(), 6);
    Settle();
    AnalyzeNoLuckDialog& dialog = Shown<AnalyzeNoLuckDialog>();
    EXPECT_TRUE(Ui.HasTextContaining("Defenders killed = Attacking Armies * 0.6"));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    Shot("no-luck");

    Click("Defending");
    Ui.Fill(dialog.DefendingSlider.DefendersBox, "2");
    Click(dialog.DefendingSlider.RecalculateBtn);
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("Attackers killed = Defending Armies * 0.7"));
    // Around 2 the lower end would be 2 - 5 = -3 and is held at 0, while the upper end is 2 + 5 =
    // 7.
    EXPECT_EQ(dialog.DefendingSlider.DefendersSlider->Min(), 0);
    EXPECT_EQ(dialog.DefendingSlider.DefendersSlider->Max(), 7);
    Shot("no-luck-defending");
}

}  // namespace
}  // namespace quorvel
