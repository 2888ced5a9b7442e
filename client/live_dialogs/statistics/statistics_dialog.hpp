#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/live_dialogs/charts/line_chart.hpp"
#include "client/live_dialogs/statistics/statistics.hpp"
#include "client/live_dialogs/statistics/statistics_search.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "shared/model/game/game_color.hpp"

namespace quorvel {

class LiveVM;

/// What the statistics show, worked out once as the window opens.
struct StatisticsInput {
    /// A player or a team that the graphs may draw.
    struct Choice {
        int ID = 0;
        std::string Name;
        std::optional<GameColor> Color;
    };
    using Render =
        std::function<Statistics::Graph(Statistics::GraphMetric metric, const std::vector<int>& ids, bool byTeams)>;

    std::vector<StatisticsPlayerData> Rows;
    /// The measures on offer: those of luck only where there is luck.
    std::vector<Statistics::GraphMetric> Metrics;
    std::vector<Choice> Players;
    /// None where nobody has a team.
    std::vector<Choice> Teams;
    /// Draws the chart of the measure for those players or teams over the whole game.
    Render RenderGraph;
    /// Why no graph can be drawn, when that is so.
    std::optional<std::string> GraphMessage;
    /// What the search tab says of the map, and how it finds and shows its bonuses and territories.
    std::string SearchTotals;
    std::function<std::vector<StatisticsSearchItem>(std::string_view text)> Search;
    std::function<void(const StatisticsSearchItem&)> Locate;

    /// From the standing that the game displays and its whole history, which is loaded unless it failed to.
    static StatisticsInput From(LiveVM& root, bool historyLoaded = true);
};

/// The statistics of an open game: a table of the players as the viewer sees them now, and charts of the game so far.
class StatisticsDialog final : public Dialog {
public:
    /// Loads the history first, and opens on the graphs when asked.
    static void Open(StackRef stack, LiveVM& root, bool goToGraphs);

    StatisticsDialog(StackRef stack, StatisticsInput input, bool goToGraphs);

    engine::TabStripRef Tabs;
    engine::DropdownRef Metric;
    engine::ToggleRef GroupTeamsBox;
    engine::LabelRef PlayersOrTeamsLabel;
    engine::ObjectRef PlayersContainer;
    engine::ButtonRef CheckAllBtn;
    engine::ButtonRef UncheckAllBtn;
    engine::ObjectRef GraphContainer;
    engine::Handle<LineChart> Chart;
    engine::InputFieldRef SearchBox;
    engine::ObjectRef SearchResults;
    engine::LabelRef SearchCount;

private:
    bool IsNarrow() const;
    void Build() override;
    engine::Node PlayersTable() const;
    engine::Node GraphsPage();
    void RefreshPlayersList();
    void CheckOrUncheckAll(bool check);
    void RenderGraph();
    void PresentGraphMessage(const std::string& message);
    engine::Node SearchPage();
    void RefreshSearch(std::string_view text);

    StatisticsInput _input;
    bool _goToGraphs;
    /// The boxes of the players or the teams, with their ids.
    std::vector<std::pair<engine::ToggleRef, int>> _boxes;
    /// Set while all the boxes are set at once, which draws once at the end.
    bool _ignoreCallbacks = false;
};

}  // namespace quorvel
