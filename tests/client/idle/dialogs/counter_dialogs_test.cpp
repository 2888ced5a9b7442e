/*
 * Plays the Idle mode's first level through the app and checks the dialogs that explain where
 * armies, money and modifiers come from. The fixture's tests begin with OpenLevelOne, then fill
 * the hover dialogs' rows by hand, win the level and read the victory statistics, or open the
 * modifier breakdown through a hook. The rate tests compare what is printed, not the player's
 * numbers: text from the counters and from the statistics goes through RateFigure, and the two
 * results must agree. The last test checks PartText alone and needs no app.
 */
#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/dialogs/counters/kelv_counter_dialogs.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/kelv_victory_dialog.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/session_bodies/kelv_scene_host.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/idle/breakdowns/modifier_breakdown.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct ACounterReader : testing::Test, test::TestApp {
    // The level need not be up when the click returns, so this waits until the scene is showing
    // before it settles. The reference belongs to the scene on screen and is good only while that
    // scene lives.
    KelvSessionScene& OpenLevelOne() {
        Click(Shown<MainMenuScene>().KelvBtn);
        Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
        Settle();
        return Shown<KelvSessionScene>();
    }

    // Counts direct children named "Row" and nothing deeper, so headings and the parts inside a
    // row leave the count alone.
    static int RowsUnder(const Object& parent) {
        int rows = 0;
        for (const Object* child : parent.Children()) {
            rows += child->Name() == "Row" ? 1 : 0;
        }
        return rows;
    }
};

TEST_F(ACounterReader, SeesMoreOfWhereTheArmiesCameFromWithTheStatisticsAdvancement) {
    KelvSessionScene& scene = OpenLevelOne();
    KelvPlayer& player = scene.SessionPlayer->Player();
    struct Case {
        double Statistics;
        bool Victory;
        int ArmyRows, MoneyRows;
    };
    // Without the advancement a win adds one row to the armies and none to the money. One level of
    // it lifts the counts to 10 and 9, and a second level adds two more rows for the armies alone.
    for (const Case& c : {Case{0, false, 3, 3}, Case{0, true, 4, 3}, Case{1, false, 10, 9}, Case{2, false, 12, 9}}) {
        // The value is written straight onto the live player, so one open level serves all the
        // cases.
        player.AP[KelvAPType::Statistics].Value = c.Statistics;
        Object& armies = Object::CreateUi("Armies", &scene.GenericContainer());
        Object& money = Object::CreateUi("Money", &scene.GenericContainer());
        ArmiesHoverDialog::MakeData(*scene.SessionPlayer, armies, 90, c.Victory);
        MoneyHoverDialog::MakeData(*scene.SessionPlayer, money, 90, c.Victory);
        EXPECT_EQ(RowsUnder(armies), c.ArmyRows) << c.Statistics << " " << c.Victory;
        EXPECT_EQ(RowsUnder(money), c.MoneyRows) << c.Statistics << " " << c.Victory;
        // Both parents go at the end of a round, so the next one builds its rows under fresh,
        // empty objects.
        armies.Destroy();
        money.Destroy();
    }
}

// The won level's statistics are the counters' own rows, money first, with the level's start even without the
// Statistics advancement.
TEST_F(ACounterReader, ReadsTheCountersRowsAgainWhenTheLevelIsWon) {
    KelvSessionScene& scene = OpenLevelOne();
    // The seven labels below hold only at zero: three money rows and four army rows, as in the
    // case of 0 with a victory above.
    ASSERT_EQ(scene.SessionPlayer->Player().GetAdvancementValue(KelvAPType::Statistics), 0);
    scene.WinLevel();
    Settle();
    const KelvVictoryDialog& victory = Shown<KelvVictoryDialog>();
    std::vector<std::string> labels;
    for (const Object* row : victory.StatsContainer->Children()) {
        ASSERT_EQ(row->Name(), "Row");
        labels.push_back(row->Children().front()->Require<Label>().PlainText());
    }
    EXPECT_THAT(labels, testing::ElementsAre("Money:", "Money per second:", "Total money earned:", "Armies:",
                                             "Armies per second:", "Total armies earned:", "Started this level:"));
    EXPECT_TRUE(Ui.HasTextContaining(" ago"));
    test::LookAtEachSize(*this, test::kBothSizes, "victory", "idle-victory-statistics", {.Rest = [this] { Settle(); }});
}

/// The figure of a rate as the counters and the statistics print it, such as "89", "1.25" or "12.5K".
double RateFigure(std::string_view text) {
    // Skips what stands before the first digit, such as a currency sign or a bracket, so
    // "(89/sec)" is read from the 8. A minus sign would be skipped too.
    const std::size_t digit = text.find_first_of("0123456789");
    if (digit == std::string_view::npos) {
        // Throws rather than returning 0, so a missing figure fails the test instead of being
        // compared as a rate. The ASSERT macros can't serve here, since they need a function that
        // returns void.
        throw std::runtime_error("no figure in " + std::string(text));
    }
    text.remove_prefix(digit);
    double value = 0;
    // Parsing stops at the first character that is not part of the number and leaves `end` there.
    // "12.5K" gives 12.5 with `end` on the K, which makes 12500 below. A thousands separator would
    // cut the figure short.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) {
        throw std::runtime_error("no figure in " + std::string(text));
    }
    const std::string_view suffix = text.substr(static_cast<std::size_t>(end - text.data()));
    // Only K and M scale the figure. Other text after it, such as "/sec)", leaves it as it is.
    return suffix.starts_with('K') ? value * 1e3 : suffix.starts_with('M') ? value * 1e6 : value;
}

/// The rate in a counter's text, "₩33.8K (89/sec)".
double CounterRate(const Label& counter) {
    const std::string& text = counter.PlainText();
    // The total in front of the bracket has digits as well. Without this step "₩33.8K (89/sec)"
    // would be read as 33800 instead of 89.
    const std::size_t open = text.find('(');
    if (open == std::string::npos) {
        throw std::runtime_error("no rate in " + text);
    }
    return RateFigure(std::string_view(text).substr(open));
}

// A row's first child holds its name and its last child the value. The name must match in full,
// colon included, as in "Money per second:".
double StatisticsRate(const KelvVictoryDialog& victory, const std::string& name) {
    for (const Object* row : victory.StatsContainer->Children()) {
        if (row->Children().front()->Require<Label>().PlainText() == name) {
            return RateFigure(row->Children().back()->Require<Label>().PlainText());
        }
    }
    throw std::runtime_error("no row " + name);
}

/// After the win the session goes on: a few seconds later the statistics' rates are those that the won map earns,
/// which the counters above them read too.
void ExpectTheStatisticsRatesOfTheCounters(test::TestApp& app, KelvSessionScene& scene) {
    const KelvVictoryDialog& victory = app.Shown<KelvVictoryDialog>();
    app.Advance(3000);
    app.Settle();
    // The counters keep three figures or so ("130" for 130.4), the statistics four decimals.
    const auto expectRate = [&](const std::string& row, const Label& counter) {
        const double shown = CounterRate(counter);
        // The tolerance is one percent of the counter's figure but at least 0.01. A counter of 130
        // allows 1.3, which lets 130.4 pass, while a rate of 0.5 gets 0.01 rather than 0.005.
        EXPECT_NEAR(StatisticsRate(victory, row), shown, std::max(0.01, shown * 0.01)) << counter.PlainText();
    };
    expectRate("Money per second:", *scene.MoneyLabel);
    expectRate("Armies per second:", *scene.ArmiesLabel);
}

// Wins by a click on the map instead of WinLevel. All territories but one are taken by direct
// calls, the counters get time to measure that income, and the click on the last one then changes
// the rates and ends the level together.
TEST_F(ACounterReader, ReadsTheWonMapsRatesInTheStatisticsOnceTheLastTerritoryIsClicked) {
    KelvSessionScene& scene = OpenLevelOne();
    // The pointer is null when the level has no tutorial, hence the check.
    if (scene.Tutorial()) {
        scene.Tutorial()->AbortIfRunning();
    }
    KelvSessionPlayer& player = *scene.SessionPlayer;
    const auto& territories = scene.Session->Map().Territories;
    // Only hands out the armies for a territory, its cost and one to spare. The conquest is a step
    // of its own, by a call in the loop and by a click at the end.
    const auto take = [&](TerritoryIDType id) { player.Armies += scene.Session->ActualTerritoryCost(id) + 1; };
    // One sweep may not be enough, because a territory out of reach when the loop meets it can
    // come into reach through a later conquest. The sweeps end when one of them takes nothing or
    // when a single territory is left: with ten on the map, at nine owned.
    for (bool took = true; took && player.TerritoriesOwned().size() + 1 < territories.size();) {
        took = false;
        for (const auto& [id, territory] : territories) {
            // The count is checked here again because it grows within a sweep. Otherwise a single
            // pass could take the last territory too and leave nothing to click.
            if (!player.Owns(id) && player.CanConquer(id, true) &&
                player.TerritoriesOwned().size() + 1 < territories.size()) {
                take(id);
                player.ConquerTerritory(id, false, 0);
                took = true;
            }
        }
    }
    std::optional<TerritoryIDType> last;
    for (const auto& [id, territory] : territories) {
        if (!player.Owns(id)) {
            last = id;
        }
    }
    ASSERT_TRUE(last);
    // The counters have measured what all but the last territory earn.
    Advance(3000);
    // A balloon lying over the map could take the click that follows, which goes to a point on the
    // screen and not to a control.
    scene.DismissAllBalloons();
    Settle();
    // The level must still be running here, or the click would prove nothing about the win.
    ASSERT_EQ(Showing<KelvVictoryDialog>(), nullptr);
    take(*last);
    const PointVM middle = territories.at(*last).MiddlePoint();
    // The map's point is scaled down by 100 and its Y turned round before the camera projects it:
    // a middle of (250, 400) becomes (2.5, -4, 0).
    Ui.ClickAt(scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0}));
    Settle();
    // Shows that the click hit the territory, so a miss fails here and not later as a missing
    // victory dialog.
    ASSERT_TRUE(player.Owns(*last));
    ExpectTheStatisticsRatesOfTheCounters(*this, scene);
    test::LookAtEachSize(*this, test::kBothSizes, "victory", "idle-victory-rates", {.Rest = [this] { Settle(); }});
}

// The win comes as soon as the level has opened, without the three seconds of earning that the
// test above allows the counters first.
TEST_F(ACounterReader, ReadsTheWonMapsRatesInTheStatisticsOfALevelWonAtOnce) {
    KelvSessionScene& scene = OpenLevelOne();
    scene.WinLevel();
    Settle();
    ExpectTheStatisticsRatesOfTheCounters(*this, scene);
}

TEST_F(ACounterReader, SeesTheArmiesDialogWhileThePointerRestsOnTheCounter) {
    KelvSessionScene& scene = OpenLevelOne();
    Ui.Hover(scene.ArmiesContainer);
    Settle();
    EXPECT_NE(Showing<ArmiesHoverDialog>(), nullptr);
    EXPECT_EQ(Showing<MoneyHoverDialog>(), nullptr);
    Ui.Hover(scene.MoneyContainer);
    Settle();
    EXPECT_EQ(Showing<ArmiesHoverDialog>(), nullptr) << "leaving the counter closes it";
    EXPECT_NE(Showing<MoneyHoverDialog>(), nullptr);
    // By the first test's cases, one level of the advancement gives the armies dialog ten rows
    // instead of three.
    KelvPlayerVM::Current().AP[KelvAPType::Statistics].Value = 1;
    // The pointer still rests on the money counter, so it is this hover that opens the armies
    // dialog. It is repeated at each size because a new layout can move the counter away from
    // under the pointer.
    test::LookAtEachSize(*this, test::kBothSizes, "The armies counter's rows", "idle-armies-counter", {.Rest = [&] {
        Settle();
        Ui.Hover(scene.ArmiesContainer);
        Settle();
    }});
    EXPECT_NE(Showing<ArmiesHoverDialog>(), nullptr);
}

TEST_F(ACounterReader, OpensAModifierOntoItsParts) {
    KelvSessionScene& scene = OpenLevelOne();
    ASSERT_TRUE(KelvSessionScene::DialogHooks().ModifierBreakdown);
    KelvSessionScene::DialogHooks().ModifierBreakdown(scene);
    Settle();
    ModifierBreakdownDialog& dialog = Shown<ModifierBreakdownDialog>();
    // The dialog has one row for each breakdown. The same count after the refresh shows that the
    // old rows went before the new ones came.
    EXPECT_EQ(static_cast<std::size_t>(dialog.MainContainer->ChildCount()),
              ModifierBreakdown::GetAll(*scene.Session).size());
    Click(dialog.RefreshBtn);
    EXPECT_EQ(static_cast<std::size_t>(dialog.MainContainer->ChildCount()),
              ModifierBreakdown::GetAll(*scene.Session).size())
        << "refreshing rebuilds, never adds";
}

TEST_F(ACounterReader, SlidesAModifiersPartsOpenAndShut) {
    KelvSessionScene& scene = OpenLevelOne();
    // Gives at least one breakdown a part, so that its button can be pressed. It is set before the
    // dialog opens, so the rows are built with it.
    KelvPlayerVM::Current().SAAdditionalAP = 2;
    KelvSessionScene::DialogHooks().ModifierBreakdown(scene);
    Settle();
    ModifierBreakdownDialog& dialog = Shown<ModifierBreakdownDialog>();
    Object* opened = nullptr;
    float sliding = 0;
    for (Object* main : dialog.MainContainer->Children()) {
        Button& expand = main->RequireInChildren<Button>();
        Object& slide = *main->Find("slide");
        EXPECT_FALSE(slide.IsActiveSelf()) << "every row starts shut";
        // Only the first row that has parts is opened. The loop still visits the rest, which shows
        // that they stay shut while another is open.
        if (expand.IsInteractable() && !opened) {
            Click(expand);
            // The height is taken 60 ms into the slide and again after 500 ms more, when it must
            // have grown. A slide that opened at once would give the same height twice.
            Advance(60);
            sliding = slide.RectTransform().LocalRect().Height;
            Advance(500);
            opened = &slide;
        }
    }
    ASSERT_NE(opened, nullptr) << "the super-ascend reward is a part of a breakdown";
    EXPECT_TRUE(opened->IsActiveInHierarchy());
    const float open = opened->RectTransform().LocalRect().Height;
    EXPECT_GT(open, 0);
    EXPECT_GT(sliding, 0);
    EXPECT_LT(sliding, open) << "the parts slide into view rather than appear";
    test::LookAtEachSize(*this, test::kBothSizes, "A modifier opened onto its parts", "idle-modifier-parts",
                         {.Rest = [this] { Settle(); }});
    // The row is the slide's parent, and its button both opens and shuts it. Once shut, the parts
    // must be switched off and not merely have no height.
    Click(opened->Parent()->RequireInChildren<Button>());
    Advance(500);
    EXPECT_FALSE(opened->IsActiveSelf());
}

TEST_F(ACounterReader, OpensTheModifiersAsTheArmyCampsTabAsks) {
    KelvSessionScene& scene = OpenLevelOne();
    // This hook is separate from the scene's own one used above, and both must lead to the same
    // dialog.
    ASSERT_TRUE(KelvSceneHost::OtherDialogs().ModifierBreakdown);
    KelvSceneHost::OtherDialogs().ModifierBreakdown(scene);
    Settle();
    EXPECT_NE(Showing<ModifierBreakdownDialog>(), nullptr);
}

// A part of 0.125 is 12.5 percent, an exact half, so "+13%" tells rounding away from zero from
// rounding to even, which would give 12. A raw sum is not rounded: the same 0.125 stays "+0.125".
TEST(ModifierPartText, ShowsEachKindAsItAddsUp) {
    const ModifierBreakdown multiplied{.Type = ModifierBreakdownType::Multiplied};
    const ModifierBreakdown percent{.Type = ModifierBreakdownType::PercentSum};
    const ModifierBreakdown raw{.Type = ModifierBreakdownType::RawSum};
    EXPECT_EQ(ModifierBreakdownDialog::PartText(multiplied, 0.2), "x20%");
    EXPECT_EQ(ModifierBreakdownDialog::PartText(percent, 0.125), "+13%") << "halves go away from zero";
    EXPECT_EQ(ModifierBreakdownDialog::PartText(raw, 3), "+3");
    EXPECT_EQ(ModifierBreakdownDialog::PartText(raw, 0.125), "+0.125") << "as the sum shows it, whole";
}

}  // namespace
}  // namespace quorvel
