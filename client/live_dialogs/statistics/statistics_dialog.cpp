#include "client/live_dialogs/statistics/statistics_dialog.hpp"

#include "client/map/view/map_render_root.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/player_invite.hpp"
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
/// Every tab is as tall as the tallest, and the search's results scroll in a box of their own, so that the dialog
/// never moves under the pointer as the tab or the search changes.
constexpr float kPagesHeight = 560;
/// On a narrow screen the players' boxes wrap, and the graphs take more.
constexpr float kNarrowPagesHeight = 720;
constexpr float kSearchResultsHeight = 350;

Color RowColor(const StatisticsPlayerData& row) {
    return row.Color ? Utility::ColorFromGameColor(*row.Color) : Theme::kUncolored;
}

}  // namespace

StatisticsInput StatisticsInput::From(LiveVM& root, bool historyLoaded) {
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
    const bool hasLuck =
        links.Settings->LuckModifier != 0 || links.Settings->RoundingMode != RoundingModeEnum::StraightRound;
    for (int metric = 0; metric < Statistics::kNumMetrics; ++metric) {
        if (hasLuck || metric < static_cast<int>(Statistics::GraphMetric::CumulativeLuck)) {
            input.Metrics.push_back(static_cast<Statistics::GraphMetric>(metric));
        }
    }
    for (const PlayerIDType id : players) {
        const GamePlayer& player = game.Players.at(id);
        input.Players.push_back({id.GetValue(), player.DisplayName(), player.Color});
    }
    if (std::ranges::any_of(Values(game.Players), [](const GamePlayer& p) { return p.Team != PlayerInvite::NoTeam; })) {
        for (const auto& team : game.GetTeams()) {
            input.Teams.push_back(
                {team.front()->Team.GetValue(), GamePlayer::TeamName(team.front()->Team), team.front()->Color});
        }
    }
    if (game.NumberOfTurns == -1) {
        input.GraphMessage = "Graphs cannot be used until after territory distribution.";
    } else if (!historyLoaded) {
        input.GraphMessage = "Failed to load history.  Re-open this dialog to try again.";
    }
    input.RenderGraph = [&root, alive = root.Token()](Statistics::GraphMetric metric, const std::vector<int>& ids,
                                                      bool byTeams) {
        if (!alive.Alive()) {
            return Statistics::Graph{};
        }
        const GameZk& game = root.Links.GameDetails();
        std::optional<std::vector<PlayerIDType>> players;
        std::optional<std::vector<TeamIDType>> teams;
        if (byTeams) {
            teams = SharedUtility::Select(ids, [](int id) { return TeamIDType(id); });
        } else {
            players = SharedUtility::Select(ids, [](int id) { return PlayerIDType(id); });
        }
        return Statistics::RenderGraph(game, root.PastTurns(), 0, game.NumberOfTurns, metric, players, teams,
                                       root.Links.Settings->CommerceGame());
    };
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
            // A ring shows where the bonus lies once the map is there.
            if (auto* map = dynamic_cast<MapRenderRoot*>(&root.MapRender.View); map && map->Objects()) {
                map->BeginLocatorIndicatorOnBonus(bonus);
            }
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
    // The players' table needs no history: a download that fails leaves only the graphs without one.
    auto show = root.Bind([stack, &root, goToGraphs](bool historyLoaded) {
        if (!root.IsLoaded()) {
            return;
        }
        ShowDialog<StatisticsDialog>(GenericContainerOf(stack), stack, StatisticsInput::From(root, historyLoaded),
                                     goToGraphs);
    });
    if (root.Links.GameDetails().NumberOfTurns < 0) {
        return show(true);
    }
    root.PastTurns().LoadAllTurns(
        true, [show]() mutable { show(false); }, [show]() mutable { show(true); });
}

StatisticsDialog::StatisticsDialog(StackRef stack, StatisticsInput input, bool goToGraphs)
    : Dialog(stack), _input(std::move(input)), _goToGraphs(goToGraphs) {}

Node StatisticsDialog::PlayersTable() const {
    auto number = [](int value) { return Line(std::to_string(value)).Centered().Width(kNumberWidth); };
    const Node table = List(Row(Blank().Width(Theme::kSwatchSize), Caption("Name").Grow(),
                                Caption("Income").Centered().Width(kNumberWidth),
                                Caption("Territories").Centered().Width(kNumberWidth),
                                Caption("Armies").Centered().Width(kNumberWidth), Caption("State").Width(kStateWidth))
                                .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown));
    for (const StatisticsPlayerData& row : _input.Rows) {
        Row(Swatch({}, RowColor(row)).Size(Theme::kSwatchSize), Line(row.Name).Plain().Grow(), number(row.Income),
            number(row.NumTerritories), number(row.NumArmies),
            Caption(row.State ? ZkUtility::ToFriendlyStringGamePlayerState(*row.State) : "").Width(kStateWidth))
            .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
            .Named("Player_" + std::to_string(row.PlayerID.value_or(PlayerIDType{}).GetValue()))
            .AddTo(table.Get());
    }
    return ScrollAcross(table.MinWidth(Theme::kMediumDialogWidth));
}

bool StatisticsDialog::IsNarrow() const {
    const Object* parent = Owner().Parent();
    return parent && parent->RectTransform().Width() < Theme::kWideDialogWidth;
}

void StatisticsDialog::Build() {
    DialogWindow("Statistics",
                 TabPages(Tabs, {{"Players", PlayersTable()}, {"Graphs", GraphsPage()}, {"Search", SearchPage()}})
                     .MinHeight(IsNarrow() ? kNarrowPagesHeight : kPagesHeight))
        .Width(Theme::kWideDialogWidth);
    Metric->ValueChanged.Add([this](int) { RenderGraph(); });
    GroupTeamsBox->ValueChanged.Add([this](bool) {
        RefreshPlayersList();
        RenderGraph();
    });
    CheckAllBtn->Clicked.Add([this] { CheckOrUncheckAll(true); });
    UncheckAllBtn->Clicked.Add([this] { CheckOrUncheckAll(false); });
    RefreshPlayersList();
    RenderGraph();
    if (_goToGraphs) {
        Tabs->SetValue(1);
    }
    SearchBox->ValueChanged.Add([this](const std::string& text) { RefreshSearch(text); });
    RefreshSearch("");
}

Node StatisticsDialog::GraphsPage() {
    std::vector<std::string> metrics;
    for (const Statistics::GraphMetric metric : _input.Metrics) {
        metrics.push_back(Statistics::ToFriendlyString(metric));
    }
    return Column(FormRow("Show", DropdownBox(Metric, metrics)),
                  SwitchRow(GroupTeamsBox, "Group by teams").Hidden(_input.Teams.empty()),
                  Row(Caption(PlayersOrTeamsLabel, "Players:").Grow(), LinkButton(CheckAllBtn, "Check all"),
                      LinkButton(UncheckAllBtn, "Uncheck all")),
                  Wrap().Gap(Theme::kGroupGap).As(PlayersContainer),
                  Column().MinHeight(kChartHeight).As(GraphContainer))
        .Gap(Theme::kGroupGap);
}

void StatisticsDialog::RefreshPlayersList() {
    const bool byTeams = !_input.Teams.empty() && GroupTeamsBox->IsOn();
    PlayersOrTeamsLabel->SetText(byTeams ? "Teams:" : "Players:");
    PlayersContainer->DestroyChildren();
    _boxes.clear();
    for (const StatisticsInput::Choice& choice : byTeams ? _input.Teams : _input.Players) {
        ToggleRef box;
        const Color color = choice.Color ? Utility::ColorFromGameColor(*choice.Color) : Theme::kUncolored;
        Row(Swatch({}, color).Size(Theme::kSwatchSize), CheckBox(box, RichTextUtility::Literal(choice.Name)))
            .Gap(Theme::kItemGap)
            .Named((byTeams ? "Team_" : "Player_") + std::to_string(choice.ID))
            .AddTo(*PlayersContainer);
        box->SetIsOnSilently(true);
        box->ValueChanged.Add([this](bool) { RenderGraph(); });
        _boxes.emplace_back(box, choice.ID);
    }
}

void StatisticsDialog::CheckOrUncheckAll(bool check) {
    _ignoreCallbacks = true;
    for (const auto& [box, id] : _boxes) {
        box->SetIsOn(check);
    }
    _ignoreCallbacks = false;
    RenderGraph();
}

void StatisticsDialog::RenderGraph() {
    if (_ignoreCallbacks) {
        return;
    }
    if (_input.GraphMessage) {
        return PresentGraphMessage(*_input.GraphMessage);
    }
    const bool byTeams = !_input.Teams.empty() && GroupTeamsBox->IsOn();
    std::vector<int> ids;
    for (const auto& [box, id] : _boxes) {
        if (box->IsOn()) {
            ids.push_back(id);
        }
    }
    if (ids.empty()) {
        return PresentGraphMessage(byTeams ? "Check at least one team" : "Check at least one player");
    }
    const Statistics::GraphMetric metric = _input.Metrics.at(static_cast<std::size_t>(Metric->Value()));
    const Statistics::Graph graph = _input.RenderGraph ? _input.RenderGraph(metric, ids, byTeams) : Statistics::Graph{};
    GraphContainer->DestroyChildren();
    LineChartWithLegend(Chart, graph, kChartHeight).AddTo(*GraphContainer);
}

void StatisticsDialog::PresentGraphMessage(const std::string& message) {
    GraphContainer->DestroyChildren();
    Chart = {};
    Paragraph(message).Centered().MinHeight(kChartHeight).Named("PresentGraphMessage").AddTo(*GraphContainer);
}

Node StatisticsDialog::SearchPage() {
    return Column(Caption(_input.SearchTotals), SearchField(SearchBox, "Search bonuses and territories"),
                  Scroll(List().As(SearchResults)).Height(kSearchResultsHeight), Caption(SearchCount, ""))
        .Gap(Theme::kGroupGap);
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
            .Padding(Theme::kRowPaddingAcross, Theme::kTightGap)
            .Named("SearchRow")
            .AddTo(*SearchResults);
    }
    SearchCount->SetText(found.size() > kMostRows ? fmt::format("Showing {} of {} matches", kMostRows, found.size())
                         : found.empty()          ? "Nothing on this map has that name."
                                         : fmt::format("{} {}", found.size(), found.size() == 1 ? "match" : "matches"));
}

}  // namespace quorvel
