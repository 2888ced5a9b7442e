#include "client/live_dialogs/statistics/statistics_dialog.hpp"

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/live/history/history_manager.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/visuals/map_visual.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kNumberWidth = 84;
constexpr float kStateWidth = 120;
constexpr float kChartHeight = 300;

Color RowColor(const StatisticsPlayerData& row) {
    return row.Color ? Utility::ColorFromGameColor(*row.Color) : Color::FromRgb(0xc8c8c8);
}

}  // namespace

StatisticsInput StatisticsInput::From(LiveVM& root) {
    const GameLinks& links = root.Links;
    const GameZk& game = links.GameDetails();
    std::vector<PlayerIDType> players;
    for (const auto& [id, player] : game.Players) {
        if (!ZkUtility::RemovedAtLobby(player.State)) {
            players.push_back(id);
        }
    }
    std::vector<PlayerIDType> withNeutral = players;
    withNeutral.push_back(TerritoryStanding::NeutralPlayerID);
    StatisticsInput input;
    input.Rows =
        StatisticsPlayerData::Build(game, root.Standing().DisplayingStanding(), links.Settings->FogLevel, withNeutral);
    for (int metric = 0; metric < Statistics::kNumMetrics; ++metric) {
        input.Graphs.push_back(Statistics::RenderGraph(game, root.PastTurns(), 0, game.NumberOfTurns,
                                                       static_cast<Statistics::GraphMetric>(metric), players,
                                                       std::nullopt, links.Settings->CommerceGame()));
    }
    input.SearchTotals = StatisticsSearch::TotalsText(game, *links.Map, links.Settings->CommerceGame());
    input.Search = [links = root.SharedLinks()](std::string_view text) {
        return StatisticsSearch::Find(links->GameDetails(), *links->Map, text, links->Settings->CommerceGame());
    };
    input.Locate = root.Bind([&root](const StatisticsSearchItem& item) {
        if (item.Bonus) {
            const BonusDetails& bonus = root.Links.Map->Bonuses.at(*item.Bonus);
            root.SelectBonus(bonus);
            root.MapRender.AnimateTo(
                RectangleVM::Encapsulate({{MapVisual::GetJumpRectForBonus(*root.Links.Map, bonus.ID)}}, 50));
        } else if (item.Territory) {
            root.SelectTerritory(*item.Territory);
            const TerritoryIDType territory = *item.Territory;
            root.MapRender.AnimateTo(RectangleVM::Encapsulate(
                {{MapVisual::GetJumpRectForTerrs(*root.Links.Map, std::span(&territory, 1))}}, 50));
        }
    });
    return input;
}

void StatisticsDialog::Open(StackRef stack, LiveVM& root, bool goToGraphs) {
    root.PastTurns().LoadAllTurns(true, {}, root.Bind([stack, &root, goToGraphs] {
        if (root.IsDisposed() || !root.IsLoaded()) {
            return;
        }
        ShowDialog<StatisticsDialog>(GenericContainerOf(stack), stack, StatisticsInput::From(root), goToGraphs);
    }));
}

StatisticsDialog::StatisticsDialog(StackRef stack, StatisticsInput input, bool goToGraphs)
    : Dialog(stack), _input(std::move(input)), _goToGraphs(goToGraphs) {}

Node StatisticsDialog::PlayersTable() const {
    auto number = [](int value) { return Line(std::to_string(value)).Centered().Width(kNumberWidth); };
    const Node table =
        List(Row(Blank().Width(14), Caption("Name").Grow(), Caption("Income").Centered().Width(kNumberWidth),
                 Caption("Territories").Centered().Width(kNumberWidth),
                 Caption("Armies").Centered().Width(kNumberWidth), Caption("State").Width(kStateWidth))
                 .Padding(12, 8));
    for (const StatisticsPlayerData& row : _input.Rows) {
        Row(Swatch({}, RowColor(row)).Size(14), Line(row.Name).Plain().Grow(), number(row.Income),
            number(row.NumTerritories), number(row.NumArmies),
            Caption(row.State ? ZkUtility::ToFriendlyStringGamePlayerState(*row.State) : "").Width(kStateWidth))
            .Padding(12, 10)
            .Named("Player_" + std::to_string(row.PlayerID.value_or(PlayerIDType{}).GetValue()))
            .AddTo(table.Get());
    }
    return ScrollAcross(table.MinWidth(560));
}

void StatisticsDialog::Build() {
    std::vector<std::string> metrics;
    for (int metric = 0; metric < Statistics::kNumMetrics; ++metric) {
        metrics.push_back(Statistics::ToFriendlyString(static_cast<Statistics::GraphMetric>(metric)));
    }
    const Statistics::Graph& first = _input.Graphs.at(0);
    DialogWindow("Statistics", TabPages(Tabs, {{"Players", PlayersTable()},
                                               {"Graphs", Column(FormRow("Show", DropdownBox(Metric, metrics)),
                                                                 LineChartWithLegend(Chart, first, kChartHeight))
                                                              .Gap(Theme::kGapLarge)},
                                               {"Search", SearchPage()}}))
        .Width(Theme::kWideDialogWidth);
    Metric->ValueChanged.Add([this](int metric) { Chart->SetGraph(_input.Graphs.at(metric)); });
    if (_goToGraphs) {
        Tabs->SetValue(1);
    }
    SearchBox->ValueChanged.Add([this](const std::string& text) { RefreshSearch(text); });
    RefreshSearch("");
}

Node StatisticsDialog::SearchPage() {
    return Column(Caption(_input.SearchTotals), SearchField(SearchBox, "Search bonuses and territories"),
                  List().As(SearchResults), Caption(SearchCount, ""))
        .Gap(Theme::kGapLarge);
}

void StatisticsDialog::RefreshSearch(std::string_view text) {
    // A page of rows at most: the rest are found by typing more.
    constexpr std::size_t kMostRows = 50;
    SearchResults->DestroyChildren();
    const std::vector<StatisticsSearchItem> found =
        _input.Search ? _input.Search(text) : std::vector<StatisticsSearchItem>();
    for (std::size_t i = 0; i < found.size() && i < kMostRows; ++i) {
        Row(IconButton("search",
                       [this, item = found[i]] {
                           if (_input.Locate) {
                               _input.Locate(item);
                               Close();
                           }
                       }),
            Line(found[i].Text).Plain().Grow())
            .Padding(12, 4)
            .Named("SearchRow")
            .AddTo(*SearchResults);
    }
    SearchCount->SetText(found.size() > kMostRows ? fmt::format("Showing {} of {} matches", kMostRows, found.size())
                         : found.empty()          ? "Nothing on this map has that name."
                                         : fmt::format("{} {}", found.size(), found.size() == 1 ? "match" : "matches"));
}

}  // namespace quorvel
