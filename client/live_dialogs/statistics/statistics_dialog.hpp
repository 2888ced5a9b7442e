#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "client/live_dialogs/charts/line_chart.hpp"
#include "client/live_dialogs/statistics/statistics.hpp"
#include "client/live_dialogs/statistics/statistics_search.hpp"
#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

class LiveVM;

/// What the statistics show, worked out once as the window opens.
struct StatisticsInput {
    std::vector<StatisticsPlayerData> Rows;
    /// One for each metric, in the order of their numbers.
    std::vector<Statistics::Graph> Graphs;
    /// What the search tab says of the map, and how it finds and shows its bonuses and territories.
    std::string SearchTotals;
    std::function<std::vector<StatisticsSearchItem>(std::string_view text)> Search;
    std::function<void(const StatisticsSearchItem&)> Locate;

    /// From the standing that the game displays and its whole history, which must be loaded.
    static StatisticsInput From(LiveVM& root);
};

/// The statistics of an open game: a table of the players as the viewer sees them now, and charts of the game so far.
class StatisticsDialog final : public Dialog {
public:
    /// Loads the history first, and opens on the graphs when asked.
    static void Open(StackRef stack, LiveVM& root, bool goToGraphs);

    StatisticsDialog(StackRef stack, StatisticsInput input, bool goToGraphs);

    engine::TabStripRef Tabs;
    engine::DropdownRef Metric;
    engine::Handle<LineChart> Chart;
    engine::InputFieldRef SearchBox;
    engine::ObjectRef SearchResults;
    engine::LabelRef SearchCount;

private:
    void Build() override;
    engine::Node PlayersTable() const;
    engine::Node SearchPage();
    void RefreshSearch(std::string_view text);

    StatisticsInput _input;
    bool _goToGraphs;
};

}  // namespace quorvel
