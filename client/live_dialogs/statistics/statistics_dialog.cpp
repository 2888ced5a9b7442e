/*
 * Shows a game's statistics in a tabbed window: tables of players and teams, graphs over the
 * turns, and a search of the map. `Open` loads the past turns, then `StatisticsInput::From` turns
 * the live game into plain rows plus a set of callbacks, and from there on the dialog and its
 * tables reach the game only through that input. The tables are made lazily and redraw when the
 * watchers registered in `Watch` fire, while the graphs redraw when a box, the measure or a
 * player's colour changes. The callbacks that keep a reference to the game's root test a lifetime
 * token or come from `root.Bind`. Both the tables and the search results can point the map at a
 * place: a table slides the window aside first, the search closes it.
 */
#include "client/live_dialogs/statistics/statistics_dialog.hpp"

#include "client/map/view/map_render_root.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/links.hpp"
#include "engine/canvas/label.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/web/links.hpp"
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

// These are the widths the columns start with. `StatisticsPlayersOrTeams::Build` sets smaller
// minimum widths for some of them.
constexpr float kNumberWidth = 84;
constexpr float kStateWidth = 88;
constexpr float kHighlightWidth = 36;
constexpr float kNameWidth = 128;
constexpr float kTeamWidth = 80;
constexpr float kSlideSeconds = 0.5f;
constexpr float kChartHeight = 300;
/// Every tab is as tall as the tallest, and the search's results scroll in a box of their own, so that the dialog
/// never moves under the pointer as the tab or the search changes.
constexpr float kPagesHeight = 560;
/// On a narrow screen the players' boxes wrap, and the graphs take more.
constexpr float kNarrowPagesHeight = 720;
constexpr float kSearchResultsHeight = 350;
/// The list follows the search text once typing has paused, so that a long map is not searched at every key.
constexpr TimeSpan kStatisticsSearchPause = TimeSpan::FromMilliseconds(200);
// With the pause of 200 ms, the list catches up between 0.2 and about 0.7 seconds after the last
// key. A tick 100 ms after the key is too early, so the search then waits for the tick at 600 ms.
constexpr double kStatisticsSearchPollSeconds = 0.5;

Color RowColor(const StatisticsPlayerData& row) {
    return row.Color ? Utility::ColorFromGameColor(*row.Color) : Theme::kUncolored;
}

/// Whether the standing on display is a turn looked back at or played back, whose players' states are its own.
bool ShowsPastTurn(const LiveVM& root) {
    return root.IsIn(LiveStateKind::History) || root.IsIn(LiveStateKind::WatchingLatestTurn);
}

/// The tables follow the standing that the game shows, and point the map at a row's land.
void WatchTheStanding(StatisticsInput& input, LiveVM& root, std::vector<PlayerIDType> withNeutral) {
    // `withNeutral` is moved into the closure, so the set of players is fixed when the window
    // opens, while the standing and the players' states are read afresh at each call.
    input.CurrentRows = [&root, alive = root.Token(), withNeutral = std::move(withNeutral)] {
        // The window can outlive the game's root, so the token is tested before `root` is touched.
        // An empty result leaves the tables without rows.
        if (!alive.Alive()) {
            return std::vector<StatisticsPlayerData>();
        }
        return StatisticsPlayerData::Build(root.Links.GameDetails(), root.Standing().DisplayingStanding(),
                                           root.Links.Settings->FogLevel, withNeutral, ShowsPastTurn(root));
    };
    // Once the root is gone the answer is the fog player, which `ArmiesChanged` treats as a
    // territory to ignore.
    input.OwnerOf = [&root, alive = root.Token()](TerritoryIDType territory) {
        return alive.Alive() ? root.Standing().DisplayingStanding().Territories.at(territory).OwnerPlayerID
                             : TerritoryStanding::FogPlayerID;
    };
    // A row with a team selects the whole team. A row with neither team nor player stands for
    // neutral, the same fallback that `RebuildData` uses for its keys.
    input.Highlight = root.Bind([&root](const StatisticsPlayerData& row) {
        const std::vector<TerritoryIDType> territories =
            row.TeamID ? root.SelectTeam(*row.TeamID)
                       : root.SelectPlayer(row.PlayerID.value_or(TerritoryStanding::NeutralPlayerID));
        // Nothing was selected, so there is no place to point at, and the mean below would divide
        // by zero.
        if (territories.empty()) {
            return;
        }
        double x = 0;
        double y = 0;
        for (const TerritoryIDType territory : territories) {
            const TerritoryDetails& details = root.Links.Map->Territories.at(territory);
            x += details.MiddlePointX;
            y += details.MiddlePointY;
        }
        // The ring goes to the plain mean of the territories' middle points: for x values of 100,
        // 200 and 600 it is 300. For scattered land that point may lie in none of them.
        const auto count = static_cast<double>(territories.size());
        // The view may be of another class or have no objects yet. The selection above still
        // stands then, and only the ring is left out.
        if (auto* map = dynamic_cast<MapRenderRoot*>(&root.MapRender.View); map && map->Objects()) {
            map->BeginLocatorIndicator({static_cast<float>(x / count), static_cast<float>(y / count)});
        }
    });
    // Each subscription is tied to `until`, the lifetime the caller passes, and holds its own copy
    // of the handler, so `watchers` need not outlive this call.
    input.Watch = [&root, alive = root.Token()](const LifetimeToken& until, StatisticsWatchers watchers) {
        if (!alive.Alive()) {
            return;
        }
        StandingManager& standing = root.Standing();
        standing.NewStanding.Add(until, [rebuild = watchers.Rebuild] { rebuild(); });
        standing.UpdateTerritories.Add(until, [rebuild = watchers.Rebuild] { rebuild(); });
        standing.SingleTerritoryArmyAdd.Add(
            until, [changed = watchers.ArmiesChanged](TerritoryIDType territory, const Armies& armies) {
                changed(territory, armies, true);
            });
        standing.SingleTerritoryArmyRemove.Add(
            until, [changed = watchers.ArmiesChanged](TerritoryIDType territory, const Armies& armies) {
                changed(territory, armies, false);
            });
        root.ColorChanged.Add(until,
                              [colorChanged = watchers.ColorChanged](PlayerIDType player) { colorChanged(player); });
    };
}

}  // namespace

// The rows, choices and messages are a snapshot of this moment, while the callbacks read the game
// again whenever they are called.
StatisticsInput StatisticsInput::From(LiveVM& root, bool historyLoaded) {
    const GameLinks& links = root.Links;
    const GameZk& game = links.GameDetails();
    std::vector<PlayerIDType> players;
    // Players removed in the lobby never took part, so they get neither a table row nor a box
    // among the graphs' players.
    for (const auto& [id, player] : game.Players) {
        if (!ZkUtility::RemovedAtLobby(player.State)) {
            players.push_back(id);
        }
    }
    std::vector<PlayerIDType> withNeutral = players;
    // Neutral goes into the copy only: it has a row in the tables but is no choice for the graphs,
    // which are built from `players`.
    withNeutral.push_back(TerritoryStanding::NeutralPlayerID);
    StatisticsInput input;
    input.Rows = StatisticsPlayerData::Build(game, root.Standing().DisplayingStanding(), links.Settings->FogLevel,
                                             withNeutral, ShowsPastTurn(root));
    // Luck counts as present when the modifier is not zero or when rounding is anything but
    // straight. A modifier of 0 with straight rounding is the one case that drops the luck
    // measures.
    const bool hasLuck =
        links.Settings->LuckModifier != 0 || links.Settings->RoundingMode != RoundingModeEnum::StraightRound;
    // This relies on the order of the enum: `CumulativeLuck` and everything after it are taken as
    // luck measures. A new measure that has nothing to do with luck must be placed before it, or
    // games without luck will not offer it.
    for (int metric = 0; metric < Statistics::kNumMetrics; ++metric) {
        if (hasLuck || metric < static_cast<int>(Statistics::GraphMetric::CumulativeLuck)) {
            input.Metrics.push_back(static_cast<Statistics::GraphMetric>(metric));
        }
    }
    // The choices carry plain integer ids so that players and teams share one type. `RenderGraph`
    // turns them back into player or team ids according to `byTeams`.
    for (const PlayerIDType id : players) {
        const GamePlayer& player = game.Players.at(id);
        input.Players.push_back({id.GetValue(), player.DisplayName(), player.Color});
    }
    // One player with a team is enough to make this a team game. Otherwise `Teams` and
    // `TeamMembers` both stay empty, and the dialog has no teams tab and no grouping switch.
    if (std::ranges::any_of(Values(game.Players), [](const GamePlayer& p) { return p.Team != PlayerInvite::NoTeam; })) {
        for (const auto& team : game.GetTeams()) {
            input.Teams.push_back(
                {team.front()->Team.GetValue(), GamePlayer::TeamName(team.front()->Team), team.front()->Color});
            input.TeamMembers.emplace_back(team.front()->Team,
                                           SharedUtility::Select(team, [](const GamePlayer* p) { return p->ID(); }));
        }
    }
    // This moves `withNeutral` away, so it has to come after the rows above have been built from
    // it.
    WatchTheStanding(input, root, std::move(withNeutral));
    // The missing distribution is tested first, so its message wins even if the history also
    // failed to load. Either message keeps the dialog from ever calling `RenderGraph` below.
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
        // Exactly one of these two is filled, and the other stays `nullopt`, which tells the
        // renderer whether the ids stand for players or for teams.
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
    // This captures the shared links by value instead of `root`, which is why it makes no test of
    // the lifetime, unlike its neighbours.
    input.Search = [links = root.SharedLinks()](std::string_view text) {
        return StatisticsSearch::Find(links->GameDetails(), *links->Map, text, links->Settings->CommerceGame());
    };
    // An item that names a bonus is treated as a bonus even if it also has a territory. In both
    // cases the selection comes first, then the move of the map, then the ring.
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
            // A named local is needed because the span below points at it, and it must stay in
            // place until the call returns.
            const TerritoryIDType territory = *item.Territory;
            root.MapRender.AnimateTo(RectangleVM::Encapsulate(
                {{MapVisual::GetJumpRectForTerrs(*root.Links.Map, std::span(&territory, 1))}}, 50));
            if (auto* map = dynamic_cast<MapRenderRoot*>(&root.MapRender.View); map && map->Objects()) {
                map->BeginLocatorIndicator(root.Links.Map->Territories.at(territory).MiddlePoint());
            }
        }
    });
    return input;
}

void StatisticsDialog::Open(StackRef stack, LiveVM& root, bool goToGraphs) {
    // The players' table needs no history: a download that fails leaves only the graphs without one.
    auto show = root.Bind([stack, &root, goToGraphs](bool historyLoaded) {
        // The download ends some time after the click, and the game may have been unloaded by
        // then. Its details and standing must not be read in that case.
        if (!root.IsLoaded()) {
            return;
        }
        // Opened again, from the menu, a key or the end of the game, it replaces the one that is open.
        ShowSoleDialog<StatisticsDialog>(GenericContainerOf(stack), stack, StatisticsInput::From(root, historyLoaded),
                                         goToGraphs);
    });
    // Before the first turn there is no history to fetch. Passing `true` is harmless here, since
    // at -1 turns `From` picks the message about distribution anyway.
    if (root.Links.GameDetails().NumberOfTurns < 0) {
        return show(true);
    }
    // The failure callback comes first and the success callback second. Both open the window, and
    // differ only in what they tell `From` about the history.
    root.PastTurns().LoadAllTurns(
        true, [show]() mutable { show(false); }, [show]() mutable { show(true); });
}

StatisticsDialog::StatisticsDialog(StackRef stack, StatisticsInput input, bool goToGraphs)
    : Dialog(stack), _input(std::move(input)), _goToGraphs(goToGraphs) {}

// The width is taken from the parent, as the dialog has no size of its own while it is being
// built. Without a parent the screen counts as wide.
bool StatisticsDialog::IsNarrow() const {
    const Object* parent = Owner().Parent();
    return parent && parent->RectTransform().Width() < Theme::kWideDialogWidth;
}

// The page functions fill the refs that the wiring further down uses, so the pages must be put
// together before any handler is added.
void StatisticsDialog::Build() {
    // The tabs' positions depend on the teams tab: with teams the graphs are at 2 and the search
    // at 3, without teams at 1 and 2. `TabChosen` and the jump to the graphs below both count on
    // this order.
    std::vector<TabPage> pages{{"Players", TablePage(Players, BottomLeftCloseBtn)}};
    if (HasTeams()) {
        pages.push_back({"Teams", TablePage(Teams, TeamsBottomLeftCloseBtn)});
    }
    pages.push_back({"Graphs", GraphsPage()});
    pages.push_back({"Search", SearchPage()});
    DialogWindow("Statistics", TabPages(Tabs, pages).MinHeight(IsNarrow() ? kNarrowPagesHeight : kPagesHeight),
                 Row(Spacer(), IconButton(WikiBtn, "help_outline")))
        // As wide as a page, so that a team game's table of players shows every column where the screen has room.
        .Width(Theme::kPageWidth);
    WikiBtn->Owner().Add<ExternalLinkButton>().Init(ZkUtility::WikiURL("Statistics_Window"));
    // A team game draws its teams at first.
    GroupTeamsBox->SetIsOnSilently(HasTeams());
    Metric->ValueChanged.Add([this](int) { RenderGraph(); });
    // The boxes are replaced before the graph is drawn, because `RenderGraph` reads the ids from
    // them. In the other order team ids would be taken for player ids, or the reverse.
    GroupTeamsBox->ValueChanged.Add([this](bool) {
        RefreshPlayersList();
        RenderGraph();
    });
    CheckAllBtn->Clicked.Add([this] { CheckOrUncheckAll(true); });
    UncheckAllBtn->Clicked.Add([this] { CheckOrUncheckAll(false); });
    RefreshPlayersList();
    RenderGraph();
    // Typing only restarts the stopwatch. The search itself is run by `SearchInterval` once the
    // text has been still for long enough.
    SearchBox->ValueChanged.Add([this](const std::string&) { _lastCharacterTyped.emplace(); });
    PmqExtenz::StartInterval(*this, kStatisticsSearchPollSeconds, [this] { return SearchInterval(); });
    // The search page starts with the result for an empty text, without waiting for the first key.
    RefreshSearch("");
    // A table is made as its tab is first shown, so that opening on the graphs makes none.
    Tabs->ValueChanged.Add([this](int tab) { TabChosen(tab); });
    if (_goToGraphs) {
        Tabs->SetValue(HasTeams() ? 2 : 1);
    } else {
        // The tab is not changed on this path, so the handler above is not relied on to make the
        // table of the tab that is already in front.
        CheckInitPlayers();
    }
    Watch();
}

// The second close button sits under the magnifiers, which stay in sight when the window has slid aside.
Node StatisticsDialog::TablePage(ObjectRef& container, ButtonRef& close) {
    // The container starts empty and receives its table later from `CheckInitPlayers` or
    // `CheckInitTeams`. The close button stays hidden until `SlideAside` shows it.
    const Node page = Column(ScrollAcross(Column().MinWidth(Theme::kMediumDialogWidth).As(container)),
                             Row(IconButton(close, "close").Hidden(), Spacer()))
                          .Gap(Theme::kItemGap);
    close->Clicked.Add([this] { Close(); });
    return page;
}

// Position 1 is the graphs tab in a game without teams, so the teams table is made only after
// `HasTeams` has been tested.
void StatisticsDialog::TabChosen(int tab) {
    if (tab == 0) {
        CheckInitPlayers();
    } else if (tab == 1 && HasTeams()) {
        CheckInitTeams();
    }
}

StatisticsPlayersOrTeams& StatisticsDialog::CheckInitPlayers() {
    if (!PlayersTableOpt) {
        PlayersTableOpt = CreateView<StatisticsPlayersOrTeams>(&*Players, *this, false);
    }
    return *PlayersTableOpt;
}

StatisticsPlayersOrTeams& StatisticsDialog::CheckInitTeams() {
    Assert::Fatal(HasTeams(), "No teams");
    if (!TeamsTableOpt) {
        TeamsTableOpt = CreateView<StatisticsPlayersOrTeams>(&*Teams, *this, true);
    }
    return *TeamsTableOpt;
}

void StatisticsDialog::Watch() {
    if (!_input.Watch) {
        return;
    }
    // The tables are looked up at every event rather than once, since either may be made after the
    // watching began. One not yet made misses nothing: its `Build` reads the current rows itself.
    const auto tables = [this] {
        std::vector<StatisticsPlayersOrTeams*> made;
        for (StatisticsPlayersOrTeams* table : {PlayersTableOpt.Get(), TeamsTableOpt.Get()}) {
            if (table) {
                made.push_back(table);
            }
        }
        return made;
    };
    StatisticsWatchers watchers;
    watchers.Rebuild = [tables] {
        for (StatisticsPlayersOrTeams* table : tables()) {
            table->RebuildData();
        }
    };
    watchers.ArmiesChanged = [tables](TerritoryIDType territory, const Armies& armies, bool added) {
        for (StatisticsPlayersOrTeams* table : tables()) {
            added ? table->ArmyAdd(territory, armies) : table->ArmyRemove(territory, armies);
        }
    };
    // The order matters: the new colour is copied into the choices first, since
    // `RefreshPlayersList` takes its swatches from there, and only then are the boxes made again.
    watchers.ColorChanged = [this, rebuild = watchers.Rebuild](PlayerIDType player) {
        rebuild();
        if (_input.CurrentRows) {
            for (const StatisticsPlayerData& row : _input.CurrentRows()) {
                for (StatisticsInput::Choice& choice : _input.Players) {
                    if (row.PlayerID == player && choice.ID == player.GetValue()) {
                        choice.Color = row.Color;
                    }
                }
            }
        }
        // The players' boxes show the new colour and stay checked as they were.
        std::vector<int> unchecked;
        // The unchecked ids are noted before `RefreshPlayersList`, which throws the old boxes away
        // and checks every new one.
        for (const auto& [box, id] : _boxes) {
            if (!box->IsOn()) {
                unchecked.push_back(id);
            }
        }
        RefreshPlayersList();
        // The boxes are set silently, so the graph is drawn once, by the call below, and not once
        // for each box.
        for (const auto& [box, id] : _boxes) {
            box->SetIsOnSilently(std::ranges::find(unchecked, id) == unchecked.end());
        }
        RenderGraph();
    };
    // The handlers capture `this`, so they are tied to the lifetime of the dialog's own object.
    _input.Watch(Owner().Token(), std::move(watchers));
}

void StatisticsDialog::SlideAside(const Object& keptInSight, Action then) {
    // This is set before the slide has finished, so that a second magnifier clicked meanwhile runs
    // its action at once and does not start another slide.
    TweenedPlayersOrTeams = true;
    // In a game without teams the second ref was never filled, hence the test for each.
    for (const ButtonRef& close : {BottomLeftCloseBtn, TeamsBottomLeftCloseBtn}) {
        if (close) {
            close->Owner().SetActive(true);
        }
    }
    StopBeingModal();
    KeepsInSight = false;
    const Object& parent = *Owner().Parent();
    const Rect screen = parent.RectTransform().ScreenRect();
    // This is how many screen pixels make one unit of the parent's layout: 1920 pixels over a
    // width of 960 units gives 2. The floor of 1 avoids a division by zero for a parent without
    // width.
    const float pixels = screen.Width / std::max(1.f, parent.RectTransform().Width());
    // The distance puts the left edge of `keptInSight` on the right edge of the screen, so only
    // what lies left of it still shows. With that edge at 700 on a 1920 pixel screen and 2 pixels
    // to a unit, the window moves (1920 - 700) / 2 = 610 units.
    const float by = (screen.XMax() - keptInSight.RectTransform().ScreenRect().X) / pixels;
    const Vector3 from = Transform().LocalPosition();
    // `then` runs when the slide ends, so the map is pointed at a place only after the window has
    // moved out of the way.
    _slide.StartTween(Vector3TweenZk(kSlideSeconds, EaseType::EaseOutQuad, from, from + Vector3(by, 0, 0),
                                     [this](Vector3 at) { Transform().SetLocalPosition(at); })
                          .Then(std::move(then)),
                      this);
}

StatisticsPlayersOrTeams::StatisticsPlayersOrTeams(StatisticsDialog& parent, bool isTeams)
    : _parent(parent), _teams(isTeams) {}

// The optional headers are left unset where they do not apply, and `BuildObjects` tests those same
// handles to decide which cells to make. A column added here needs its cell there, at the same
// position.
void StatisticsPlayersOrTeams::Build() {
    const bool teamColumn = !_teams && _parent.HasTeams();
    std::vector<Node> headers{TableHeader(HighlightHeader, "", kHighlightWidth)};
    if (!_teams) {
        headers.push_back(TableHeader(ColorHeader, "", Theme::kSwatchSize));
    }
    headers.push_back(TableHeader(NameHeader, "Name", kNameWidth, Table::SortTMPStrings));
    if (teamColumn) {
        headers.push_back(TableHeader(TeamsHeaderOpt, "Team", kTeamWidth, Table::SortTMPStrings));
    }
    headers.push_back(TableHeader(IncomeHeader, "Income", kNumberWidth, Table::SortTMPInts, false));
    headers.push_back(TableHeader(TerritoriesHeader, "Territories", kNumberWidth, Table::SortTMPInts, false));
    headers.push_back(TableHeader(ArmiesHeader, "Armies", kNumberWidth, Table::SortTMPInts, false));
    if (!_teams) {
        headers.push_back(TableHeader(StateHeader, "State", kStateWidth, Table::SortTMPStrings));
    }
    Content(TableOf(TableView, headers).Named(_teams ? "TeamsTable" : "PlayersTable"));
    // The narrow columns keep their size, the others may be narrowed to this.
    for (TableHeaderCell* header : {IncomeHeader.Get(), TerritoriesHeader.Get(), ArmiesHeader.Get()}) {
        header->MinimumWidth = 34;
    }
    HighlightHeader->MinimumWidth = 10;
    if (StateHeader) {
        StateHeader->MinimumWidth = 50;
    }
    // This comes last, as the cells depend on which headers exist.
    RebuildData();
}

void StatisticsPlayersOrTeams::RebuildData() {
    const StatisticsInput& input = _parent.Input();
    _data.clear();
    // `current` is a copy even when it comes from `input.Rows`, so moving its rows into `_data`
    // below leaves the input whole for the next rebuild.
    std::vector<StatisticsPlayerData> current = input.CurrentRows ? input.CurrentRows() : input.Rows;
    for (StatisticsPlayerData& row : current) {
        // A row without a player is kept under the neutral id, which is how the teams table finds
        // it again below.
        const PlayerIDType id = row.PlayerID.value_or(TerritoryStanding::NeutralPlayerID);
        _data.insert_or_assign(id, std::move(row));
    }
    Dictionary<std::string, std::vector<Node>> rows;
    if (!_teams) {
        for (const StatisticsPlayerData& row : Values(_data)) {
            // `UpdateArmyCount` builds the same key, with the same fallback for a row without a
            // player, to find the row again. The two formats must change together.
            rows.try_emplace(fmt::format("Player_{}", row.PlayerID.value_or(PlayerIDType{}).GetValue()),
                             BuildObjects(row));
        }
    } else {
        for (const auto& [team, members] : input.TeamMembers) {
            std::vector<StatisticsPlayerData> memberRows;
            for (const PlayerIDType member : members) {
                // A member without a row in `_data` is left out of the team instead of being
                // counted as an empty player.
                if (const auto found = _data.find(member); found != _data.end()) {
                    memberRows.push_back(found->second);
                }
            }
            if (team == PlayerInvite::NoTeam) {
                // Players without a team stand each on their own.
                for (const StatisticsPlayerData& member : memberRows) {
                    rows.try_emplace(fmt::format("Player_{}", member.PlayerID.value_or(PlayerIDType{}).GetValue()),
                                     BuildObjects(member));
                }
                continue;
            }
            rows.try_emplace(fmt::format("Team_{}", team.GetValue()),
                             BuildObjects(StatisticsPlayerData::BuildTeam(team, memberRows)));
        }
        // Neutral is added on its own, from `_data`, so that the teams table shows it beside the
        // teams.
        if (const auto neutral = _data.find(TerritoryStanding::NeutralPlayerID); neutral != _data.end()) {
            rows.try_emplace("Neutral", BuildObjects(neutral->second));
        }
    }
    TableView->CheckInit();
    TableView->Rebuild(rows);
}

// A player in the group without a team gets `nullopt`, just like one found in no group, and the
// Team cell is then left blank.
std::optional<TeamIDType> StatisticsPlayersOrTeams::TeamOf(PlayerIDType player) const {
    for (const auto& [team, members] : _parent.Input().TeamMembers) {
        if (team != PlayerInvite::NoTeam && std::ranges::find(members, player) != members.end()) {
            return team;
        }
    }
    return std::nullopt;
}

// The cells must come in the order of the headers in `Build`. The name "Armies" is also how
// `UpdateArmyCount` finds its cell.
std::vector<Node> StatisticsPlayersOrTeams::BuildObjects(const StatisticsPlayerData& row) {
    const auto number = [](std::string name, int value) {
        return TableCell(std::to_string(value)).Centered().Named(std::move(name));
    };
    std::vector<Node> cells{HighlightButton(row)};
    if (ColorHeader) {
        cells.push_back(Swatch({}, RowColor(row)).Size(Theme::kSwatchSize).Named("ColorContainer"));
    }
    cells.push_back(TableCell(row.Name).Plain().Named("Name"));
    if (TeamsHeaderOpt) {
        const std::optional<TeamIDType> team = row.PlayerID ? TeamOf(*row.PlayerID) : std::nullopt;
        cells.push_back(TableCell(team ? GamePlayer::TeamName(*team) : "").Centered().Named("Team"));
    }
    cells.push_back(number("Income", row.Income));
    cells.push_back(number("Territories", row.NumTerritories));
    cells.push_back(number("Armies", row.NumArmies));
    if (StateHeader) {
        cells.push_back(
            TableCell(row.State ? ZkUtility::ToFriendlyStringGamePlayerState(*row.State) : "").Named("State"));
    }
    return cells;
}

// The row is captured by value, because `_data` is cleared and filled again at every rebuild,
// which would leave a reference dangling.
Node StatisticsPlayersOrTeams::HighlightButton(const StatisticsPlayerData& row) {
    return IconButton("search",
                      [this, row] {
                          HighlightClicked([this, row] {
                              if (_parent.Input().Highlight) {
                                  _parent.Input().Highlight(row);
                              }
                          });
                      })
        .Small()
        .Named("HighlightBtnContainer");
}

// The first magnifier clicked slides the window so that only the columns before the name stay in
// view, then acts. Later clicks act at once, and the flag is shared by both tables.
void StatisticsPlayersOrTeams::HighlightClicked(Action action) {
    if (_parent.TweenedPlayersOrTeams) {
        return action();
    }
    _parent.SlideAside(NameHeader->Owner(), std::move(action));
}

// `sign` is 1 for armies added and -1 for armies taken away. Fogged armies have no number to
// count, so the row is left as it is.
void StatisticsPlayersOrTeams::ArmiesChanged(TerritoryIDType territory, const Armies& armies, int sign) {
    if (armies.Fogged()) {
        return;
    }
    // A team's row sums up several players and is not kept in `_data`, so the teams table is
    // worked out again as a whole.
    if (_teams) {
        return RebuildData();
    }
    const StatisticsInput& input = _parent.Input();
    // Without an `OwnerOf` callback the owner counts as fogged, and the change is ignored. Land
    // still open for distribution belongs to no row either.
    const PlayerIDType owner = input.OwnerOf ? input.OwnerOf(territory) : TerritoryStanding::FogPlayerID;
    if (owner == TerritoryStanding::FogPlayerID || owner == TerritoryStanding::AvailableForDistribution) {
        return;
    }
    auto row = _data.find(owner);
    if (row == _data.end()) {
        return;
    }
    // This is a reference into `_data`, so the new count is kept and the next change builds on it:
    // 40 armies less 6 gives 34, and 3 more then gives 37. The next `RebuildData` replaces the
    // running count.
    StatisticsPlayerData& data = row.value();
    data.NumArmies += sign * armies.NumArmies();
    UpdateArmyCount(data);
}

// Only the label's text is replaced, so the table is neither rebuilt nor sorted again. It serves
// the players' table alone, as team rows have other keys.
void StatisticsPlayersOrTeams::UpdateArmyCount(const StatisticsPlayerData& row) {
    Assert::Fatal(!_teams, "Assert failed");
    const std::string key = fmt::format("Player_{}", row.PlayerID.value_or(PlayerIDType{}).GetValue());
    for (TableRow* tableRow : TableView->Rows()) {
        if (tableRow->RowID == key) {
            Object* cell = tableRow->Owner().Find("Armies");
            Assert::Fatal(cell != nullptr, "No armies cell");
            cell->RequireInChildren<Label>().SetText(std::to_string(row.NumArmies));
            return;
        }
    }
    Assert::Fatal(false, "No row " + key);
}

Node StatisticsDialog::GraphsPage() {
    std::vector<std::string> metrics;
    // The names go into the dropdown in the order of `_input.Metrics`, because `RenderGraph` uses
    // the chosen position as an index into that list.
    for (const Statistics::GraphMetric metric : _input.Metrics) {
        metrics.push_back(Statistics::ToFriendlyString(metric));
    }
    // The grouping switch is made even in a game without teams and merely hidden, since `Build`
    // and `RefreshPlayersList` use it in either case.
    return Column(FormRow("Show", DropdownBox(Metric, metrics)),
                  SwitchRow(GroupTeamsBox, "Group by teams").Hidden(_input.Teams.empty()),
                  Row(Caption(PlayersOrTeamsLabel, "Players:").Grow(), LinkButton(CheckAllBtn, "Check all"),
                      LinkButton(UncheckAllBtn, "Uncheck all")),
                  Wrap().Gap(Theme::kGroupGap).As(PlayersContainer),
                  Column().MinHeight(kChartHeight).As(GraphContainer))
        .Gap(Theme::kGroupGap);
}

// This starts over with every box checked and draws nothing itself, so each caller follows it with
// `RenderGraph`.
void StatisticsDialog::RefreshPlayersList() {
    const bool byTeams = !_input.Teams.empty() && GroupTeamsBox->IsOn();
    PlayersOrTeamsLabel->SetText(byTeams ? "Teams:" : "Players:");
    PlayersContainer->DestroyChildren();
    // The refs must go together with the boxes just destroyed, or `RenderGraph` would read boxes
    // that no longer exist.
    _boxes.clear();
    for (const StatisticsInput::Choice& choice : byTeams ? _input.Teams : _input.Players) {
        ToggleRef box;
        const Color color = choice.Color ? Utility::ColorFromGameColor(*choice.Color) : Theme::kUncolored;
        Row(Swatch({}, color).Size(Theme::kSwatchSize), CheckBox(box, RichTextUtility::Literal(choice.Name)))
            .Gap(Theme::kItemGap)
            .Named((byTeams ? "Team_" : "Player_") + std::to_string(choice.ID))
            .AddTo(*PlayersContainer);
        // The box is checked before its handler is added, and silently, so that making the list
        // does not draw a half-filled graph.
        box->SetIsOnSilently(true);
        box->ValueChanged.Add([this](bool) { RenderGraph(); });
        _boxes.emplace_back(box, choice.ID);
    }
}

void StatisticsDialog::CheckOrUncheckAll(bool check) {
    // Each `SetIsOn` may call `RenderGraph` through the box's handler, which would draw up to 20
    // times for 20 players. The flag turns those calls into no-ops and must be cleared before the
    // one real draw below.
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
    // A general message wins over the choice of boxes, so without history the viewer is not asked
    // to check a player.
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
    // The dropdown's value is a position in the list of measures on offer, not the measure itself.
    const Statistics::GraphMetric metric = _input.Metrics.at(static_cast<std::size_t>(Metric->Value()));
    const Statistics::Graph graph = _input.RenderGraph ? _input.RenderGraph(metric, ids, byTeams) : Statistics::Graph{};
    GraphContainer->DestroyChildren();
    LineChartWithLegend(Chart, graph, kChartHeight).AddTo(*GraphContainer);
}

// The chart is destroyed with the container's children, so its handle is emptied too and does not
// point at a chart that is gone.
void StatisticsDialog::PresentGraphMessage(const std::string& message) {
    GraphContainer->DestroyChildren();
    Chart = {};
    Paragraph(message).Centered().MinHeight(kChartHeight).Named("PresentGraphMessage").AddTo(*GraphContainer);
}

Node StatisticsDialog::SearchPage() {
    return Column(Caption(_input.SearchTotals), SearchField(SearchBox, "Search bonuses and territories"),
                  Scroll(List().As(SearchResults)).Height(kSearchResultsHeight), Caption(SearchCount, "").Hidden(),
                  Embed(SearchPaging))
        .Gap(Theme::kGroupGap);
}

bool StatisticsDialog::SearchInterval() {
    if (_lastCharacterTyped && _lastCharacterTyped->Elapsed() > kStatisticsSearchPause) {
        // Clearing the stopwatch makes each pause in typing cause a single search. The ticks after
        // it do nothing until the text changes again.
        _lastCharacterTyped.reset();
        RefreshSearch(SearchBox->Text());
    }
    return true;
}

void StatisticsDialog::RefreshSearch(std::string_view text) {
    constexpr int kItemsPerPage = 50;
    // The matches are kept in a member because the pager goes on reading them after this method
    // has returned.
    _found = _input.Search ? _input.Search(text) : std::vector<StatisticsSearchItem>();
    SearchCount->SetText(_found.empty() ? "Nothing on this map has that name." : "");
    // Either the message or the pager is shown, never both.
    SearchCount->Owner().SetActive(_found.empty());
    SearchPaging->Owner().SetActive(!_found.empty());
    // The pager is set up for an empty result too, since `ShowSearchPage`, which clears the old
    // rows, is reached only through it. With 50 items to a page, 120 matches fill three pages of
    // 50, 50 and 20.
    SearchPaging->Init<StatisticsSearchItem>(
        Stack(), "Items", _found, kItemsPerPage,
        [this](std::span<const StatisticsSearchItem> page) { ShowSearchPage(page); });
}

void StatisticsDialog::ShowSearchPage(std::span<const StatisticsSearchItem> page) {
    SearchResults->DestroyChildren();
    for (const StatisticsSearchItem& item : page) {
        // The item is captured by value, because the next search replaces `_found` while `page` is
        // only a view of the items.
        Row(IconButton("search",
                       [this, item] {
                           if (_input.Locate) {
                               // `Locate` belongs to this dialog's `_input`, so it is called
                               // before the dialog closes. Without it a click leaves the window
                               // open.
                               _input.Locate(item);
                               Close();
                           }
                       }),
            Paragraph(item.Text).Plain().Grow())
            .Padding(Theme::kRowPaddingAcross, Theme::kTightGap)
            .Named("SearchRow")
            .AddTo(*SearchResults);
    }
}

}  // namespace quorvel
