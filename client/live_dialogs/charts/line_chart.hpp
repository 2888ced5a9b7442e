#pragma once

#include <vector>

#include "client/live_dialogs/statistics/statistics.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/ui/node.hpp"

namespace quorvel {

/// A chart of lines over turns: a grid, both axes with their numbers and titles, and one coloured line with dots for
/// each series. It is drawn afresh from the graph it is given. Resting the pointer on a dot shows what it stands for.
class LineChart final : public engine::Graphic {
public:
    LineChart() : engine::Graphic(engine::kWhite, true) {}

    void SetGraph(Statistics::Graph graph);
    const Statistics::Graph& Graph() const { return _graph; }

    /// The rectangle, in local units, that the lines are drawn in.
    engine::Rect PlotArea() const;
    /// The local point of a value.
    engine::Vector2 ToLocal(const Statistics::Point& point) const;

    void Paint(engine::DrawList& list) const override;

private:
    struct Tick {
        engine::ObjectRef Object;
        /// The value along its axis.
        float Value = 0;
        bool OnYAxis = false;
    };

    void OnResized() override;
    void PlaceLabels();
    void RebuildTicks();
    void PlacePointHints();
    std::vector<float> YValues() const;
    std::vector<float> XValues() const;

    Statistics::Graph _graph;
    std::vector<Tick> _ticks;
    std::vector<engine::ObjectRef> _pointHints;
    engine::ObjectRef _xTitle;
    engine::ObjectRef _yTitle;
};

/// The chart and, below it, which colour is whose.
engine::Node LineChartWithLegend(engine::Handle<LineChart>& member, const Statistics::Graph& graph, float height);

}  // namespace quorvel
