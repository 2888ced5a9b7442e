/*
 * Draws a line chart of a Statistics::Graph, with ticks, titles, a hint on each point and, through
 * LineChartWithLegend, a legend. Grid, axes, lines and dots are painted in Paint, while the texts
 * and hints are child objects placed by PlaceLabels. Both work from PlotArea, ToLocal and the tick
 * values, so labels and drawing stay in line. SetGraph or a new size rebuilds the child objects.
 */
#include "client/live_dialogs/charts/line_chart.hpp"

#include <algorithm>
#include <cmath>

#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/utility/colors.hpp"
#include "engine/canvas/label.hpp"
#include "engine/graphics/draw_list.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/numbers/formatting.hpp"

namespace quorvel {

using namespace engine;

namespace {

// The margins hold the texts around the plot. A y label is 38 wide and ends 14 before the plot, so
// it covers 4 to 42 of the 56 units on the left; a change here has to leave room for that.
constexpr float kLeftMargin = 56;
constexpr float kBottomMargin = 44;
constexpr float kTopMargin = 30;
constexpr float kRightMargin = 16;
constexpr float kLineWidth = 2.5f;
constexpr float kDotSize = 6;
// The square around a dot that shows its hint.
constexpr float kDotHintSize = 14;
constexpr int kMaxXTicks = 16;
constexpr int kMaxYIntervals = 6;
constexpr Color kGrid = Theme::kChartGrid;
constexpr Color kAxis = Theme::kChartAxis;
constexpr Color kNoColor = Theme::kUncolored;

// An explicit Rgb wins over the game color, and a line with neither gets the uncolored tone. The
// legend uses the same choice, so its swatches match the lines.
Color LineColor(const Statistics::Series& line) {
    if (line.Rgb) {
        return Color::FromRgb(static_cast<std::uint32_t>(*line.Rgb));
    }
    return line.Color ? Utility::ColorFromGameColor(*line.Color) : kNoColor;
}

Object& MakeText(Object& parent, const std::string& text, HorizontalAlignment alignment, bool strong = false) {
    Object& object = Object::CreateUi("ChartText", &parent);
    object.Add<Label>(text,
                      TextStyle{.Size = strong ? 13.0f : 12.0f,
                                .Weight = strong ? FontWeight::SemiBold : FontWeight::Regular,
                                .Alignment = alignment,
                                .Rich = false,
                                .Wrap = false},
                      strong ? Theme::kText : Theme::kMutedText);
    // Anchored to the parent's bottom left corner, which is what PlaceLabels counts from. The size
    // is a default that the tick labels replace.
    object.RectTransform().SetAnchors({0, 0}, {0, 0});
    object.RectTransform().SetSize({120, 18});
    return object;
}

std::string TickText(float value) {
    // A value within 0.001 of a whole number is written without decimals, so 20.0004 reads as 20,
    // while 2.5 is given two.
    return ZkUtility::FormatFloat(value, std::abs(value - std::round(value)) < 0.001f ? 0 : 2);
}

}  // namespace

void LineChart::SetGraph(Statistics::Graph graph) {
    _graph = std::move(graph);
    // The titles are made on the first call and reused after that. Both are made together, so
    // testing one is enough.
    if (!_xTitle) {
        _xTitle = MakeText(Owner(), "", HorizontalAlignment::Center, true);
        _yTitle = MakeText(Owner(), "", HorizontalAlignment::Left, true);
    }
    _xTitle->Require<Label>().SetText(_graph.XTitle);
    _yTitle->Require<Label>().SetText(_graph.YTitle);
    // Comes after the graph is stored, since ticks, labels and hints are all worked out from it.
    PlaceLabels();
    RequestRedraw();
}

void LineChart::RebuildTicks() {
    for (Tick& tick : _ticks) {
        tick.Object->Destroy();
    }
    _ticks.clear();
    for (const float y : YValues()) {
        Object& label = MakeText(Owner(), TickText(y), HorizontalAlignment::Right);
        label.RectTransform().SetSize({kLeftMargin - 18, 16});
        _ticks.push_back({label, y, true});
    }
    for (const float x : XValues()) {
        Object& label = MakeText(Owner(), TickText(x), HorizontalAlignment::Center);
        label.RectTransform().SetSize({24, 16});
        _ticks.push_back({label, x, false});
    }
}

std::vector<float> LineChart::YValues() const {
    // Round steps of 1, 2, 2.5 or 5 times a power of ten, no more of them than the graph asks for and fit.
    const float range = _graph.YMax - _graph.YMin;
    // A flat graph gets one tick at its value. This also keeps zero out of the logarithm below.
    if (range <= 0) {
        return {_graph.YMin};
    }
    const int fit = std::max(2, static_cast<int>(PlotArea().Height / 28));
    // Between n ticks lie n - 1 intervals, and each needs about 28 units of height. At least one
    // is left, so the division below is sound.
    const int intervals = std::max(1, std::min({_graph.YTicks - 1, kMaxYIntervals, fit}));
    const float raw = range / static_cast<float>(intervals);
    const float magnitude = std::pow(10.0f, std::floor(std::log10(raw)));
    float step = magnitude * 10;
    for (const float nice : {1.0f, 2.0f, 2.5f, 5.0f, 10.0f}) {
        // Takes the first round step that is not smaller than the raw one. A range of 0 to 95 in 5
        // intervals gives raw 19 and magnitude 10; 1 is too small, so the step is 20 and the ticks
        // are 0, 20, 40, 60 and 80.
        if (nice * magnitude >= raw - 1e-4f) {
            step = nice * magnitude;
            break;
        }
    }
    // The ticks are counted, not stepped to: far from zero a float stops growing by a small step.
    const double first = std::ceil(static_cast<double>(_graph.YMin) / step - 1e-4);
    // The small slack keeps a tick that rounding has put just outside the range, such as a limit
    // that divides to 2.99999 instead of 3.
    const double last = std::floor(static_cast<double>(_graph.YMax) / step + 1e-4);
    std::vector<float> values;
    for (double i = first; i <= last && values.size() <= static_cast<std::size_t>(intervals) + 1; ++i) {
        const auto y = static_cast<float>(i * step);
        // Values next to zero become plain zero, so that no label shows a leftover of rounding or
        // a minus sign.
        values.push_back(std::abs(y) < 1e-4f ? 0 : y);
    }
    return values;
}

std::vector<float> LineChart::XValues() const {
    // Whole turns, no more of them than fit and never more than there are turns.
    const int first = static_cast<int>(_graph.XMin);
    const int last = std::max(first, static_cast<int>(_graph.XMax));
    const int fit = std::max(2, static_cast<int>(PlotArea().Width / 40));
    const int count = std::min({last - first + 1, kMaxXTicks, fit, std::max(_graph.MaxXTicks, 2)});
    // Rounded up so that the ticks do not outnumber the count. Turns 1 to 30 with room for 10
    // ticks give 29 / 9, so a step of 4 and ticks at 1, 5, 9 and on to 29; the last turn need not
    // have one.
    const int step =
        std::max(1, static_cast<int>(std::ceil(static_cast<float>(last - first) / std::max(count - 1, 1))));
    std::vector<float> values;
    for (int x = first; x <= last; x += step) {
        values.push_back(static_cast<float>(x));
    }
    return values;
}

// The chart's bounds less the margins. A chart smaller than its margins still gets a plot 1 unit
// wide and high, so no size is zero or negative.
Rect LineChart::PlotArea() const {
    const Rect bounds = Bounds();
    return Rect::FromMinMax({bounds.XMin() + kLeftMargin, bounds.YMin() + kBottomMargin},
                            {std::max(bounds.XMin() + kLeftMargin + 1, bounds.XMax() - kRightMargin),
                             std::max(bounds.YMin() + kBottomMargin + 1, bounds.YMax() - kTopMargin)});
}

Vector2 LineChart::ToLocal(const Statistics::Point& point) const {
    const Rect area = PlotArea();
    // A point's x counts from the first turn shown; the axis is in turns.
    const float turn = static_cast<float>(_graph.LabelOffset) + point.X;
    // At least 1, so a graph of a single turn does not divide by zero. With LabelOffset 10 and an
    // axis from 10 to 20, a point at x 2 is turn 12 and lands a fifth of the way across.
    const float xSpan = std::max(_graph.XMax - _graph.XMin, 1.0f);
    const float ySpan = _graph.YMax - _graph.YMin;
    const float x = area.XMin() + area.Width * (turn - _graph.XMin) / xSpan;
    // With no range in y, everything lies at mid height.
    const float y = ySpan > 0 ? area.YMin() + area.Height * (point.Y - _graph.YMin) / ySpan : area.Center().y;
    return {x, y};
}

void LineChart::OnResized() {
    // The number of ticks depends on the size of the plot, so the labels are made anew and not
    // just moved.
    PlaceLabels();
}

void LineChart::PlaceLabels() {
    RebuildTicks();
    const Rect area = PlotArea();
    const Rect bounds = Bounds();
    // Children are placed from the parent's bottom left corner; local points are from the pivot.
    const Vector2 origin = -bounds.Min();
    for (Tick& tick : _ticks) {
        auto& transform = tick.Object->RectTransform();
        if (tick.OnYAxis) {
            const float y = ToLocal({0, tick.Value}).y;
            transform.SetPivot({1, 0.5f});
            transform.SetAnchoredPosition(origin + Vector2(area.XMin() - 14, y));
        } else {
            // ToLocal adds LabelOffset to a point's x, but a tick already holds a turn, so the
            // offset is taken off first.
            const float x = ToLocal({tick.Value - static_cast<float>(_graph.LabelOffset), _graph.YMin}).x;
            transform.SetPivot({0.5f, 1});
            transform.SetAnchoredPosition(origin + Vector2(x, area.YMin() - 6));
        }
    }
    // A resize can come before the first SetGraph, when there are no titles yet.
    if (_xTitle) {
        _xTitle->RectTransform().SetPivot({0.5f, 0});
        _xTitle->RectTransform().SetAnchoredPosition(origin + Vector2(area.Center().x, bounds.YMin() + 2));
        _yTitle->RectTransform().SetPivot({0, 0});
        _yTitle->RectTransform().SetAnchoredPosition(origin + Vector2(bounds.XMin() + 12, area.YMax() + 8));
    }
    PlacePointHints();
}

// Puts a clear square of 14 units around each dot of 6, so the pointer need not hit the dot
// exactly. The old hints are destroyed first, since both the points and their places may have
// changed.
void LineChart::PlacePointHints() {
    for (ObjectRef& hint : _pointHints) {
        hint->Destroy();
    }
    _pointHints.clear();
    const Vector2 origin = -Bounds().Min();
    for (const Statistics::Series& line : _graph.Lines) {
        for (const Statistics::Point& point : line.Points) {
            Object& hint = Object::CreateUi("ChartPoint", &Owner());
            hint.Add<Panel>(PanelStyle{.Fill = kClear});
            auto& transform = hint.RectTransform();
            transform.SetAnchors({0, 0}, {0, 0});
            transform.SetPivot({0.5f, 0.5f});
            transform.SetSize({kDotHintSize, kDotHintSize});
            transform.SetAnchoredPosition(origin + ToLocal(point));
            Utility::SetTooltip(hint, _graph.HoverText(line, point));
            _pointHints.emplace_back(hint);
        }
    }
}

void LineChart::Paint(DrawList& list) const {
    const Rect area = PlotArea();
    list.DrawPanel(Bounds(), PanelStyle{.Fill = Theme::kSunken, .Radius = Corners(Theme::kControlRadius)});
    // The same values that RebuildTicks makes labels for, so each grid line runs level with its
    // label. Half a unit is taken off to center the line on its value.
    for (const float y : YValues()) {
        const float at = ToLocal({0, y}).y;
        list.DrawRect(Rect{area.XMin(), at - 0.5f, area.Width, 1}, kGrid);
    }
    list.DrawRect(Rect{area.XMin(), area.YMin() - 1, area.Width, 1.5f}, kAxis);
    list.DrawRect(Rect{area.XMin() - 1, area.YMin(), 1.5f, area.Height}, kAxis);
    for (const Statistics::Series& line : _graph.Lines) {
        std::vector<Vector2> points;
        for (const Statistics::Point& point : line.Points) {
            points.push_back(ToLocal(point));
        }
        const Color color = LineColor(line);
        // A line needs two points; a series with one shows only its dot.
        if (points.size() > 1) {
            list.DrawPolyline(points, kLineWidth, color);
        }
        // Drawn after the line, so that the dots lie on top of it.
        for (const Vector2 point : points) {
            list.DrawPanel(Rect::FromCenter(point, {kDotSize, kDotSize}),
                           PanelStyle{.Fill = color, .Radius = Corners(kDotSize / 2)});
        }
    }
}

Node LineChartWithLegend(Handle<LineChart>& member, const Statistics::Graph& graph, float height) {
    Node chart = Blank("LineChart").Height(height);
    member = chart.Get().Add<LineChart>();
    // The chart takes its own copy, so the caller's graph need not outlive this call, and the
    // legend below can still read it.
    member->SetGraph(graph);
    const Node legend = Wrap();
    for (const Statistics::Series& line : graph.Lines) {
        Row(Swatch({}, LineColor(line)).Size(Theme::kSwatchSize), Caption(line.Name).Plain())
            .Gap(Theme::kItemGap)
            .AddTo(legend.Get());
    }
    return Column(chart, legend.Gap(Theme::kGroupGap)).Gap(Theme::kItemGap);
}

}  // namespace quorvel
