#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/live_dialogs/charts/line_chart.hpp"
#include "client/live_dialogs/statistics/statistics.hpp"
#include "client/live_dialogs/statistics/statistics_search.hpp"
#include "client/ui/animation/tween.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/tables/paging.hpp"
#include "client/ui/tables/table.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/game/game_color.hpp"

namespace quorvel {

class Armies;
class LiveVM;
class StatisticsDialog;

/// What the tables hear of the standing on display.
struct StatisticsWatchers {
    /// A new standing, or territories that changed.
    Action Rebuild;
    /// Armies added to, or taken from, one territory on the map.
    std::function<void(TerritoryIDType, const Armies&, bool added)> ArmiesChanged;
    std::function<void(PlayerIDType)> ColorChanged;
};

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

    /// The players' rows as the window opens, the neutral one last.
    std::vector<StatisticsPlayerData> Rows;
    /// Each team with its players, in the game's order of teams; empty where nobody has a team.
    std::vector<std::pair<TeamIDType, std::vector<PlayerIDType>>> TeamMembers;
    /// The players' rows afresh, from the standing on display. Without it the tables keep to `Rows`.
    std::function<std::vector<StatisticsPlayerData>()> CurrentRows;
    /// Who holds a territory in the standing on display.
    std::function<PlayerIDType(TerritoryIDType)> OwnerOf;
    /// Selects the territories of a row's player or team on the map, and points at them.
    std::function<void(const StatisticsPlayerData&)> Highlight;
    /// Tells the watchers of every change to the standing on display until the lifetime ends.
    std::function<void(const LifetimeToken&, StatisticsWatchers)> Watch;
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

/// A table of the players, or of the teams, as the viewer sees them now. It follows the standing on display, and its
/// magnifiers point the map at a row's territories.
class StatisticsPlayersOrTeams final : public engine::View {
public:
    StatisticsPlayersOrTeams(StatisticsDialog& parent, bool isTeams);

    engine::Handle<Table> TableView;
    engine::Handle<TableHeaderCell> HighlightHeader;
    /// Only in the players' table.
    engine::Handle<TableHeaderCell> ColorHeader;
    engine::Handle<TableHeaderCell> NameHeader;
    /// Only in the players' table of a team game.
    engine::Handle<TableHeaderCell> TeamsHeaderOpt;
    engine::Handle<TableHeaderCell> IncomeHeader;
    engine::Handle<TableHeaderCell> TerritoriesHeader;
    engine::Handle<TableHeaderCell> ArmiesHeader;
    /// Only in the players' table.
    engine::Handle<TableHeaderCell> StateHeader;

    bool IsTeams() const { return _teams; }
    /// Every row again, sorted as the table is.
    void RebuildData();
    /// Changes one row's armies, and nothing else: the order stays.
    void ArmyAdd(TerritoryIDType territory, const Armies& armies) { ArmiesChanged(territory, armies, 1); }
    void ArmyRemove(TerritoryIDType territory, const Armies& armies) { ArmiesChanged(territory, armies, -1); }

private:
    void Build() override;
    std::vector<engine::Node> BuildObjects(const StatisticsPlayerData& row);
    engine::Node HighlightButton(const StatisticsPlayerData& row);
    void HighlightClicked(Action action);
    void ArmiesChanged(TerritoryIDType territory, const Armies& armies, int sign);
    void UpdateArmyCount(const StatisticsPlayerData& row);
    std::optional<TeamIDType> TeamOf(PlayerIDType player) const;

    StatisticsDialog& _parent;
    bool _teams;
    Dictionary<PlayerIDType, StatisticsPlayerData> _data;
};

/// The statistics of an open game: tables of the players and the teams as the viewer sees them now, and charts of the
/// game so far.
class StatisticsDialog final : public Dialog {
public:
    /// Loads the history first, and opens on the graphs when asked.
    static void Open(StackRef stack, LiveVM& root, bool goToGraphs);

    StatisticsDialog(StackRef stack, StatisticsInput input, bool goToGraphs);

    const StatisticsInput& Input() const { return _input; }
    bool HasTeams() const { return !_input.Teams.empty(); }
    /// Moves the window right until only the columns before `keptInSight` show at the screen's edge, and lets the
    /// map be used beside it; then `then`. Once moved it stays so.
    void SlideAside(const engine::Object& keptInSight, Action then);
    /// Each table once, on first use.
    StatisticsPlayersOrTeams& CheckInitPlayers();
    StatisticsPlayersOrTeams& CheckInitTeams();

    engine::TabStripRef Tabs;
    engine::ObjectRef Players;
    engine::ObjectRef Teams;
    engine::Handle<StatisticsPlayersOrTeams> PlayersTableOpt;
    engine::Handle<StatisticsPlayersOrTeams> TeamsTableOpt;
    engine::ButtonRef WikiBtn;
    /// Shown once the window has slid aside, under the players' and the teams' magnifiers.
    engine::ButtonRef BottomLeftCloseBtn;
    engine::ButtonRef TeamsBottomLeftCloseBtn;
    bool TweenedPlayersOrTeams = false;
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
    engine::Handle<Paging> SearchPaging;

private:
    bool IsNarrow() const;
    void Build() override;
    engine::Node TablePage(engine::ObjectRef& container, engine::ButtonRef& close);
    void Watch();
    void TabChosen(int tab);
    engine::Node GraphsPage();
    void RefreshPlayersList();
    void CheckOrUncheckAll(bool check);
    void RenderGraph();
    void PresentGraphMessage(const std::string& message);
    engine::Node SearchPage();
    /// Twice a second: the list follows a search text that has not changed for a moment.
    bool SearchInterval();
    void RefreshSearch(std::string_view text);
    void ShowSearchPage(std::span<const StatisticsSearchItem> page);

    StatisticsInput _input;
    bool _goToGraphs;
    /// The boxes of the players or the teams, with their ids.
    std::vector<std::pair<engine::ToggleRef, int>> _boxes;
    /// Set while all the boxes are set at once, which draws once at the end.
    bool _ignoreCallbacks = false;
    TweenRunnerZk _slide;
    /// What the search text matches, which its pager reads page by page.
    std::vector<StatisticsSearchItem> _found;
    /// Since the last change of the search text that the list has not yet followed.
    std::optional<Stopwatch> _lastCharacterTyped;
};

}  // namespace quorvel
