/*
 * Shows what an attack is likely to do, in one of two dialogs chosen by whether the game's
 * settings have luck. With luck, a view model works out the chances in timed slices behind a wait
 * dialog, and a line chart is drawn once it completes. Without luck, kills follow directly from
 * the kill rates, so two tabs draw bar rows at once. Both dialogs take their army count from the
 * shared slider and box, and redraw only on Recalculate or when the box is submitted.
 */
#include "client/live_dialogs/analysis/analyze_dialogs.hpp"

#include <algorithm>
#include <limits>

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/links.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/game/combat_roll.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/probability_graph_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The help page on reading these graphs.
Node HelpButton(ButtonRef& button) {
    // IconButton has to come first: it fills the reference that the next line uses to reach the
    // button's owner.
    const Node node = IconButton(button, "help_outline");
    button->Owner().Add<ExternalLinkButton>().Init(ZkUtility::WikiURL("Analyze_Graphs"));
    return node;
}

// The chart of kills: its two legends, which their texts fill, and a bar as tall as a caption's line.
constexpr float kLegendLeftWidth = 80;
constexpr float kLegendRightWidth = 110;
constexpr float kBarHeight = 18;

// The rates that FormulaText compares with to decide whether to mark a rate as non-standard.
constexpr double kStandardOffense = 0.6;
constexpr double kStandardDefense = 0.7;

}  // namespace

// The box holds the number that counts, and the slider is only a way to fill it. Dragging writes
// the whole number into the box without recalculating, so the graph keeps its old figures until
// the button is clicked or the box submitted.
Node AnalyzeDefendersSlider::Build(const std::string& label, int initial, std::function<void()> recalculate) {
    const Node node = Column(Row(Subheading(Label, label).Grow(), NumberField(DefendersBox),
                                 SecondaryButton(RecalculateBtn, "Recalculate").WithIcon("refresh")),
                             SliderBar(DefendersSlider, 0, 10, 0))
                          .Gap(Theme::kItemGap);
    DefendersSlider->SetWholeNumbers(true);
    SetRange(initial);
    DefendersBox->SetTextSilently(std::to_string(initial));
    RecalculateBtn->Clicked.Add(recalculate);
    DefendersBox->Submitted.Add([recalculate](const std::string&) { recalculate(); });
    DefendersSlider->ValueChanged.Add([this](float value) {
        if (!_settingSlider) {
            DefendersBox->SetTextSilently(std::to_string(static_cast<int>(value)));
        }
    });
    return node;
}

// Centres the slider on n, five to each side but not below zero: 12 gives 7 to 17, and 3 gives 0
// to 8. While the flag is set, a change raised by moving the bounds is ignored, so it cannot
// overwrite the number in the box.
void AnalyzeDefendersSlider::SetRange(int n) {
    _settingSlider = true;
    DefendersSlider->SetRange(static_cast<float>(std::max(0, n - 5)), static_cast<float>(n + 5));
    DefendersSlider->SetValueSilently(static_cast<float>(n));
    _settingSlider = false;
}

// Reads the box, not the slider, so a typed number may lie outside the slider's current range.
// Text that does not parse counts as 0.
int AnalyzeDefendersSlider::NumDefenders() const {
    return SharedUtility::TryParseInt(DefendersBox->Text()).value_or(0);
}

// The luck dialog keeps the shared settings, because its view model is built from them again at
// each recalculation. The other dialog needs no more than the two kill rates.
void AnalyzeAttackDialog::Open(StackRef stack, LiveVM& root, int defenders) {
    const std::shared_ptr<const GameSettings> settings = root.Links.Settings;
    if (ProbabilityGraphVM::HasLuck(*settings)) {
        ShowSoleDialog<AnalyzeAttackDialog>(GenericContainerOf(stack), stack, settings, defenders);
    } else {
        ShowSoleDialog<AnalyzeNoLuckDialog>(GenericContainerOf(stack), stack, settings->OffenseKillRate,
                                            settings->DefenseKillRate, defenders);
    }
}

AnalyzeAttackDialog::AnalyzeAttackDialog(StackRef stack, std::shared_ptr<const GameSettingsBase> settings,
                                         int defenders)
    : Dialog(stack), _settings(std::move(settings)), _initialDefenders(defenders) {}

void AnalyzeAttackDialog::Build() {
    DialogWindow("Attack analysis", Slider.Build("Defending armies:", _initialDefenders, _lifetime.Bind([this] {
        BuildGraphs(Slider.NumDefenders());
    })),
                 Row(Caption("The chance of taking the territory for each number of attacking armies.").Grow(),
                     HelpButton(WikiBtn)),
                 LineChartWithLegend(LuckGraph, {}, 280))
        .Width(Theme::kWideDialogWidth);
    // The first graph waits until the window is built, since the slider and the chart it uses are
    // created there.
    BuildGraphs(_initialDefenders);
}

// Starts a calculation and returns before it is done; the chart changes only in the last step. A
// new view model is made for each call, as the number of defenders is fixed when it is
// constructed.
void AnalyzeAttackDialog::BuildGraphs(int defenders) {
    Slider.SetRange(defenders);
    const StackRef stack = Stack();
    WaitDialogVM::Start(stack, "Calculating...");
    auto vm = std::make_shared<ProbabilityGraphVM>(*_settings, defenders);
    // The function is shared so that it can schedule itself again. It holds itself only weakly, as
    // a strong reference would be a cycle that never frees it; _steps and the pending timer keep
    // it alive between slices.
    auto step = std::make_shared<std::function<void()>>();
    // Each step works for a slice of time, so that the progress shows and the window keeps drawing.
    _steps.push_back(step);
    *step = [this, vm, stack, weakStep = std::weak_ptr(step)] {
        if (!vm->IsComplete()) {
            const float progress = vm->Tick();
            WaitDialogVM::ReportProgress(stack, progress);
            // Below 1 the next slice is queued and this one ends. At 1 the code falls through and
            // draws the chart in the same call.
            if (progress < 1) {
                if (const auto next = weakStep.lock()) {
                    TimerVM::Delay("AnalyzeAttackDialog", 1, _lifetime.Bind([next] { (*next)(); }));
                }
                return;
            }
        }
        LoggingVM::Log("AnalyzeAttackDialog", "Complete");
        WaitDialogVM::Stop(stack, "AnalyzeAttackDialog");
        const std::vector<int>& data = vm->Data();
        Statistics::Series line{.Name = "Chance of taking the territory", .Rgb = Utility::MapColorOf(Theme::kLuckLine)};
        // Entry i belongs to MinProbability() + i armies: with a minimum of 4, three entries land
        // at 4, 5 and 6.
        for (std::size_t i = 0; i < data.size(); ++i) {
            line.Points.push_back(
                {static_cast<float>(vm->MinProbability() + static_cast<int>(i)), static_cast<float>(data[i])});
        }
        Statistics::Graph graph{
            .XTitle = "Attacking armies", .YTitle = "% chance", .YMin = 0, .YMax = 100, .YTicks = 6};
        graph.XMin = static_cast<float>(vm->MinProbability());
        // At least one wide, so that a single entry does not give an axis of no width.
        graph.XMax = static_cast<float>(vm->MinProbability() + std::max<int>(static_cast<int>(data.size()) - 1, 1));
        // One tick for each whole number up to ten: an axis from 4 to 6 gets 3, one from 4 to 30
        // gets 10.
        graph.MaxXTicks = std::min(10, static_cast<int>(graph.XMax - graph.XMin) + 1);
        graph.Lines.push_back(std::move(line));
        graph.PointTextOpt = [](const Statistics::Series&, const Statistics::Point& point) {
            return ProbabilityGraphVM::AttackingString(RoundHalfAway(point.X), RoundHalfAway(point.Y));
        };
        LuckGraph->SetGraph(std::move(graph));
    };
    // The steps stop with the dialog; so must the wait.
    OnClose.Add([stack, vm] {
        if (!vm->IsComplete()) {
            WaitDialogVM::Stop(stack, "AnalyzeAttackDialog");
        }
    });
    TimerVM::Delay("AnalyzeAttackDialog", 1, _lifetime.Bind([step] { (*step)(); }));
}

AnalyzeNoLuckDialog::AnalyzeNoLuckDialog(StackRef stack, double offenseKillRate, double defenseKillRate, int defenders)
    : Dialog(stack),
      _offenseKillRate(offenseKillRate),
      _defenseKillRate(defenseKillRate),
      _initialDefenders(defenders) {}

// The text names the side that loses armies first: attacking gives the defenders killed, defending
// the attackers killed.
std::string AnalyzeNoLuckDialog::FormulaText(bool attacking, double killRate) {
    // Two decimals where the rate has them, and always one.
    std::string rate = ZkUtility::FormatFloat(killRate, 2);
    // A rate formatted without a point, such as "1", becomes "1.0".
    if (rate.find('.') == std::string::npos) {
        rate += ".0";
    }
    // The comparison is exact, with no tolerance, and uses the unrounded rate. A rate of 0.601 for
    // the offense would therefore be marked even though two decimals show 0.6.
    const double standard = attacking ? kStandardOffense : kStandardDefense;
    return (attacking ? "Defenders killed = Attacking Armies * " : "Attackers killed = Defending Armies * ") + rate +
           (killRate != standard ? " (non-standard)" : "");
}

// Gives eight consecutive army counts with their kills, from four below n to three above: 10 gives
// 6 to 13. Near zero the window shifts instead of shrinking, so 2 gives 0 to 7. The upper limit on
// the start leaves room for adding i without overflow.
std::vector<std::pair<int, int>> AnalyzeNoLuckDialog::Kills(int n, double killRate) {
    const int start = std::clamp(n - 4, 0, std::numeric_limits<int>::max() - 1000);
    std::vector<std::pair<int, int>> rows;
    for (int i = 0; i < 8; ++i) {
        const int armies = start + i;
        rows.emplace_back(armies, KillsWithoutLuck(armies, killRate));
    }
    return rows;
}

// Both tabs start from the same number of armies. On the attacking tab the shared slider's
// NumDefenders() is the number of attackers.
void AnalyzeNoLuckDialog::Build() {
    auto page = [](AnalyzeDefendersSlider& slider, ObjectRef& container, ButtonRef& wiki, const std::string& label,
                   int initial, std::function<void()> recalculate) {
        return Column(slider.Build(label, initial, std::move(recalculate)), Column().Gap(Theme::kItemGap).As(container),
                      Row(Spacer(), HelpButton(wiki)))
            .Gap(Theme::kGroupGap);
    };
    DialogWindow(
        "Attack analysis",
        TabPages(Tabs, {{"Attacking", page(AttackingSlider, AttackingGraphContainer, AttackingWikiBtn,
                                           "Attacking armies:", _initialDefenders,
                                           [this] {
                                               const int n = AttackingSlider.NumDefenders();
                                               AttackingSlider.SetRange(n);
                                               BuildGraph(n, *AttackingGraphContainer, _offenseKillRate, "Attackers",
                                                          "Defenders Killed", FormulaText(true, _offenseKillRate));
                                           })},
                        {"Defending", page(DefendingSlider, DefendingGraphContainer, DefendingWikiBtn,
                                           "Defending armies:", _initialDefenders,
                                           [this] {
                                               const int n = DefendingSlider.NumDefenders();
                                               DefendingSlider.SetRange(n);
                                               BuildGraph(n, *DefendingGraphContainer, _defenseKillRate, "Defenders",
                                                          "Attackers Killed", FormulaText(false, _defenseKillRate));
                                           })}}))
        .Width(Theme::kWideDialogWidth);
    // The containers are filled only once the tabs exist. Later redraws come from each tab's own
    // callback, which also recentres its slider.
    BuildGraph(_initialDefenders, *AttackingGraphContainer, _offenseKillRate, "Attackers", "Defenders Killed",
               FormulaText(true, _offenseKillRate));
    BuildGraph(_initialDefenders, *DefendingGraphContainer, _defenseKillRate, "Defenders", "Attackers Killed",
               FormulaText(false, _defenseKillRate));
}

// Clears the container first, so a recalculation replaces the old rows, legends and formula
// instead of adding to them.
void AnalyzeNoLuckDialog::BuildGraph(int armies, Object& container, double killRate, const std::string& legendLeft,
                                     const std::string& legendRight, const std::string& formula) {
    container.DestroyChildren();
    Row(Caption(legendLeft).Width(kLegendLeftWidth), Spacer(),
        Caption(legendRight).Width(kLegendRightWidth).RightAligned())
        .AddTo(container);
    const std::vector<std::pair<int, int>> rows = Kills(armies, killRate);
    // The last row's bar spans the whole width; none divides by nothing.
    const int scale = std::max(1, rows.back().second);
    for (const auto& [count, kills] : rows) {
        // The bar and the blank after it divide the row as shown to scale - shown: with a scale of
        // 8, a row of 6 kills splits 6 to 2. Clamping keeps both shares from going negative, and a
        // share of zero gets no element at all.
        const int shown = std::clamp(kills, 0, scale);
        const Node bar = Row().Gap(0).Grow();
        if (shown > 0) {
            Blank("Bar")
                .Height(kBarHeight)
                .Background(Theme::kDangerFill)
                .Radius(Theme::kSmallRadius)
                .Share(shown)
                .AddTo(bar.Get());
        }
        if (shown < scale) {
            Blank().Share(scale - shown).AddTo(bar.Get());
        }
        Row(Line(std::to_string(count)).RightAligned().Width(Theme::kFigureWidth), bar,
            Line(std::to_string(kills)).RightAligned().Width(Theme::kFigureWidth))
            .Gap(Theme::kItemGap)
            .AddTo(container);
    }
    Caption(formula).Centered().AddTo(container);
}

}  // namespace quorvel
