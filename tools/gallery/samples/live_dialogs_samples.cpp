/*
 * Shows dialogs and tutorial balloons filled with made-up data, so that no game has to be played
 * for a picture. A balloon sample builds its whole scene in one struct that the driver keeps: a
 * map, a manager holding the script's steps, and a host that tells the balloon what it can point
 * at. The statistics samples compute both their charts and their table from one set of four seats,
 * and the end-of-game samples borrow a chart from the same set. Where the statistics dialog would
 * ask a game for something, it gets callbacks that answer from captured charts or a fixed list.
 */
#include <fmt/format.h>

#include "client/live_dialogs/analysis/analyze_dialogs.hpp"
#include "client/live_dialogs/balloons/map_balloon_targets.hpp"
#include "client/live_dialogs/balloons/sp_balloon.hpp"
#include "client/live_dialogs/end_game/end_game_dialog.hpp"
#include "client/live_dialogs/info/info_dialogs.hpp"
#include "client/live_dialogs/statistics/statistics_dialog.hpp"
#include "engine/ui/ui.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/live/end_game_window_vm.hpp"
#include "shared/viewmodels/tutorial/balloon_manager.hpp"
#include "shared/viewmodels/tutorial/balloon_step_creator.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/map_view/map_stage.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/model/builders.hpp"
#include "tools/gallery/sample.hpp"

// The dialogs and balloons over a game in progress.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestClient;

/// The tutorial's map behind a balloon of its script.
struct TutorialBalloon {
    // Client, Stage and Manager are built in the order of their declaration, before the body,
    // which uses all three. The host is given a pointer to the map and a lambda that holds this,
    // so the object must stay at one address while the balloon is up.
    TutorialBalloon(Driver& ui, std::size_t stepIndex, TemplateIDType level = BuiltInTemplate::Tutorial)
        : Client(ui),
          Stage(ui, test::PackagedMap(MapConstants::TutorialMapID), test::PackagedVision(MapConstants::TutorialMapID)),
          // Made without steps, so that it launches none of its own: the sample shows one balloon by hand.
          Manager(nullptr, level, nullptr, [](BalloonManager&) { return std::vector<BalloonStep>(); }) {
        // The steps are made from a finished Manager, so they can only be filled in here. The
        // lambdas are fixed answers in place of a game: no attack exists, no territory is neutral,
        // no turns have passed and it is a building turn.
        Manager.Steps =
            BalloonStepCreator::TutorialSteps(Manager, {.ColorName = "Orange",
                                                        .AttackExistsTo = [](std::string_view) { return false; },
                                                        .IsNeutral = [](std::string_view) { return false; },
                                                        .NumberOfTurns = [] { return 0; },
                                                        .IsBuildingTurn = [] { return true; }});
        Stage.PaintSample(false);
        // The balloon stands over the map alone, as the game's screen leaves it room.
        Client.Stack().Controller().Owner().SetActive(false);
        // The commit button of the game's status panel, in the corner where the game has it.
        engine::PrimaryButton(Commit, "Commit").WithIcon("check").Pinned({1, 0}, {-24, 24}).AddTo(ui.Root());
        Host = std::make_shared<BalloonHost>(MapBalloonHost({.Map = &Stage.Map,
                                                             .Container = &ui.Root(),
                                                             .TemplateID = level,
                                                             .ControlOf = [this](BalloonPointAt at) -> engine::Object* {
                                                                 // The commit button is the one control this scene
                                                                 // has; for other targets the answer is null.
                                                                 return at == BalloonPointAt::CommitButton
                                                                            ? &Commit->Owner()
                                                                            : nullptr;
                                                             },
                                                             .Displaying = [] { return nullptr; }}));
        // An index past the end of the script makes at() throw, so a wrong number stops the
        // sample.
        ShowDialog<SPBalloon>(ui.Root(), Client.Stack(), Manager, Manager.Steps.at(stepIndex), Host);
        ui.Settle();
    }

    // Members are destroyed from the last to the first, so Host is released before the Stage whose
    // map it points to. Keep Stage declared above it.
    TestClient Client;
    test::MapStage Stage;
    BalloonManager Manager;
    std::shared_ptr<BalloonHost> Host;
    engine::ButtonRef Commit;
};

// The numbers are positions in the list that TutorialSteps returns. A step added to the script or
// taken out of it shifts those behind it, and the indexes here have to follow.
const Sample kWelcome("live/balloon-welcome", [](Driver& ui) { ui.Keep<TutorialBalloon>(ui, 0); });
const Sample kDeploy("live/balloon-deploy", [](Driver& ui) { ui.Keep<TutorialBalloon>(ui, 4); });
const Sample kBonus("live/balloon-bonus", [](Driver& ui) { ui.Keep<TutorialBalloon>(ui, 11); });
const Sample kCommit("live/balloon-commit", [](Driver& ui) { ui.Keep<TutorialBalloon>(ui, 9); });
const Sample kFinish("live/balloon-finish", [](Driver& ui) { ui.Keep<TutorialBalloon>(ui, 23); });

/// Four players of a sample game: how many armies they start with, how fast they grow, and the turn that the last
/// of them is out after.
struct Seat {
    std::string Name;
    int Color;
    float Start;
    float Growth;
    // The last turn with a point on the charts. These end at turn 16, so 99 keeps a player in to
    // the end, while 11 gives a line of eleven points.
    int Out;
};

const std::vector<Seat>& SampleSeats() {
    static const std::vector<Seat> seats{{"Aurelia", 3, 18, 4.2f, 99},
                                         {"Brannoc", 9, 18, 2.6f, 99},
                                         {"Cassia", 14, 18, 3.4f, 99},
                                         {"Dunmere", 6, 18, 0.9f, 11}};
    return seats;
}

/// The armies of four players over fifteen turns, and the other measures: one chart each.
std::vector<Statistics::Graph> SampleGraphs() {
    const std::vector<Seat>& seats = SampleSeats();
    std::vector<Statistics::Graph> graphs;
    for (int metric = 0; metric < Statistics::kNumMetrics; ++metric) {
        Statistics::Graph graph{
            .XMin = 1, .XMax = 16, .MaxXTicks = 16, .Metric = static_cast<Statistics::GraphMetric>(metric)};
        // Titles go by the metric's number: 1 and 2 have their own, 4 and above share "Luck", and
        // both 0 and 3 are "Armies".
        graph.YTitle = metric == 1 ? "Territories" : metric == 2 ? "Income" : metric >= 4 ? "Luck" : "Armies";
        // Both bounds start at 0, so zero lies within the range of the axis even when the values
        // are all positive.
        float low = 0;
        float high = 0;
        for (std::size_t i = 0; i < seats.size(); ++i) {
            const Seat& seat = seats[i];
            Statistics::Series line{seat.Name, GameColor{seat.Color}, {}};
            for (int turn = 1; turn <= 16 && turn <= seat.Out; ++turn) {
                // The seat's index shifts the phase, so the lines don't rise and dip together. For
                // the first seat at turn 1 this is sin(0.7), about 0.64.
                const float wave = std::sin(static_cast<float>(turn + i * 2) * 0.7f);
                float y = 0;
                switch (metric) {
                    // Steady growth that sways by up to 15 percent of what has grown: the first
                    // seat at turn 1 has 18 + 4.2 * 1.097, about 22.6.
                    case 0: y = seat.Start + seat.Growth * turn * (1 + 0.15f * wave); break;
                    case 1: y = std::round(6 + seat.Growth * turn * 0.45f + wave); break;
                    case 2: y = std::round(5 + seat.Growth * turn * 0.5f); break;
                    // Equals metric 2 one turn before: the first seat has 7 here at turn 2, as it
                    // has there at turn 1, while metric 2 is at 9 by turn 2.
                    case 3: y = std::round(5 + seat.Growth * (turn - 1) * 0.5f); break;
                    // A drift on top of the wave makes the lines part over time: the four seats
                    // move by -0.3, -0.1, 0.1 and 0.3 a turn. These are the values that can fall
                    // below zero.
                    default: y = wave * 1.5f + (static_cast<float>(i) - 1.5f) * 0.2f * turn; break;
                }
                line.Points.push_back({static_cast<float>(turn), y});
                low = std::min(low, y);
                high = std::max(high, y);
            }
            graph.Lines.push_back(std::move(line));
        }
        graph.YMin = std::floor(low);
        graph.YMax = std::ceil(high);
        // One tick for each whole number where that fits, but at least 2 and at most 6: a span of
        // 3 gives 4 ticks, a span of 39 gives 6.
        graph.YTicks = std::min(std::max(static_cast<int>(graph.YMax - graph.YMin) + 1, 2), 6);
        graphs.push_back(std::move(graph));
    }
    return graphs;
}

/// Four players fifteen turns into a game, the last of them out after the eleventh.
StatisticsInput SampleStatistics() {
    const std::vector<Seat>& seats = SampleSeats();
    StatisticsInput input;
    for (int metric = 0; metric < Statistics::kNumMetrics; ++metric) {
        input.Metrics.push_back(static_cast<Statistics::GraphMetric>(metric));
    }
    // Players are numbered from 1 in the order of their lines.
    input.RenderGraph = [graphs = SampleGraphs()](Statistics::GraphMetric metric, const std::vector<int>& ids, bool) {
        Statistics::Graph graph = graphs.at(static_cast<std::size_t>(metric));
        std::vector<Statistics::Series> lines;
        for (const int id : ids) {
            lines.push_back(graph.Lines.at(static_cast<std::size_t>(id - 1)));
        }
        graph.Lines = std::move(lines);
        return graph;
    };
    int index = 0;
    for (const Seat& seat : seats) {
        // The charts run to turn 16, so a seat that is out before then is listed as eliminated,
        // with zeros for its holdings.
        const bool out = seat.Out < 16;
        // The index is raised here, so this row and the Players entry below carry the same number.
        // The casts drop the fraction: the first seat's 6 + 4.2 * 7 = 35.4 territories become 35,
        // and its income of about 36.5 becomes 36.
        input.Rows.push_back({.PlayerID = PlayerIDType(++index),
                              .Name = seat.Name,
                              .NumTerritories = out ? 0 : static_cast<int>(6 + seat.Growth * 7),
                              .NumArmies = out ? 0 : static_cast<int>(seat.Start + seat.Growth * 15),
                              .Income = out ? 0 : static_cast<int>(5 + seat.Growth * 7.5f),
                              .State = out ? GamePlayerState::Eliminated : GamePlayerState::Playing,
                              .Color = GameColor{seat.Color}});
        input.Players.push_back({index, seat.Name, GameColor{seat.Color}});
    }
    // Neutral gets a table row but no entry in Players, because it has no line in the charts:
    // their lookup takes 1 from the id, which leaves no place for 0.
    input.Rows.push_back({.PlayerID = PlayerIDType(0), .Name = "Neutral", .NumTerritories = 9, .NumArmies = 18});
    input.SearchTotals = "This map has 42 territories and 6 bonuses worth a total of 24 armies per turn.";
    // Ignores the text it is given and returns the same seven items, two bonuses and five
    // territories.
    input.Search = [](std::string_view) {
        std::vector<StatisticsSearchItem> items{{.Text = "Bonus: Northern Reach worth 5 armies per turn"},
                                                {.Text = "Bonus: The Isles worth 2 armies per turn"}};
        for (const std::string_view name : {"Ashford", "Brightwater", "Coldharbour", "Dunmore", "Eastmarch"}) {
            items.push_back({.Text = "Territory: " + std::string(name)});
        }
        return items;
    };
    return input;
}

const Sample kStatisticsPlayers("live/statistics-players", [](Driver& ui) {
    ui.Keep<TestClient>(ui).Show<StatisticsDialog>(SampleStatistics(), false);
});

/// The same four players in two teams of two.
StatisticsInput SampleTeamStatistics() {
    StatisticsInput input = SampleStatistics();
    // Teams are numbered from 0 while players are numbered from 1. The renderer below works out a
    // team's players from its number, so the pairs listed here must stay in step with that
    // arithmetic.
    input.Teams = {{0, "Team A", std::nullopt}, {1, "Team B", std::nullopt}};
    input.TeamMembers = {{TeamIDType(0), {PlayerIDType(1), PlayerIDType(2)}},
                         {TeamIDType(1), {PlayerIDType(3), PlayerIDType(4)}}};
    // Grouped by teams, a team's line is the sum of its two players' lines, players 1 and 2 making team 0.
    input.RenderGraph = [byPlayers = input.RenderGraph](Statistics::GraphMetric metric, const std::vector<int>& ids,
                                                        bool byTeams) {
        if (!byTeams) {
            return byPlayers(metric, ids, false);
        }
        // Asking for no players gives the metric's chart with its title and axes but no lines,
        // ready to take those of the teams.
        Statistics::Graph graph = byPlayers(metric, {}, false);
        for (const int team : ids) {
            // Team 1 asks for players 3 and 4, as 2 * 1 + 1 = 3 and 2 * 1 + 2 = 4.
            const Statistics::Graph members = byPlayers(metric, {2 * team + 1, 2 * team + 2}, false);
            // The sum starts as a copy of the first member's line, so that player's name and
            // colour have to be replaced.
            Statistics::Series line = members.Lines.at(0);
            line.Name = fmt::format("Team {}", static_cast<char>('A' + team));
            line.Color.reset();
            // Adds only the turns that both lines have. In team 1, player 3 has 16 points and
            // player 4 has 11, so from turn 12 on the team's line is player 3's alone.
            for (std::size_t i = 0; i < line.Points.size() && i < members.Lines[1].Points.size(); ++i) {
                line.Points[i].Y += members.Lines[1].Points[i].Y;
            }
            graph.Lines.push_back(std::move(line));
        }
        return graph;
    };
    return input;
}

const Sample kStatisticsTeams("live/statistics-teams", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.Show<StatisticsDialog>(SampleTeamStatistics(), false);
    client.Click("Teams");
});

const Sample kStatisticsGraphs("live/statistics-graphs", [](Driver& ui) {
    ui.Keep<TestClient>(ui).Show<StatisticsDialog>(SampleStatistics(), true);
});

const Sample kStatisticsSearch("live/statistics-search", [](Driver& ui) {
    // Show gives back the dialog, so the tab is set directly instead of by a click, and the
    // interface is left to settle afterwards.
    ui.Keep<TestClient>(ui).Show<StatisticsDialog>(SampleStatistics(), false).Tabs->SetValue(2);
    ui.Settle();
});

const Sample kAnalyzeLuck("live/analyze-attack", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    auto settings = std::make_shared<GameSettings>();
    settings->LuckModifier = 0.16;
    client.Show<AnalyzeAttackDialog>(settings, 12);
    client.Advance(2000);
});

const Sample kAnalyzeNoLuck("live/analyze-no-luck",
                            [](Driver& ui) { ui.Keep<TestClient>(ui).Show<AnalyzeNoLuckDialog>(0.6, 0.7, 6); });

/// A window at the end of a game, shown without its game: the choices are made by hand.
std::shared_ptr<EndGameWindowVM> EndOfGame(std::string header, std::string sub, int turns) {
    auto vm = std::make_shared<EndGameWindowVM>();
    vm->HeaderText = std::move(header);
    vm->SubText = std::move(sub);
    // The count is stored apart from the sentence in sub, so a caller that mentions the number of
    // turns has to write the same one twice, like the 16 of the first sample below.
    vm->NumTurns = turns;
    vm->StatsOpt = EndGameWindowVM::HistoryStats{
        .HighestIncome = 38, .ArmiesProduced = 412, .ArmiesLost = 187, .ArmiesKilled = 2296};
    return vm;
}

const Sample kEndGame("live/end-of-game", [](Driver& ui) {
    auto vm = EndOfGame("Victory!", "Congratulations! You won in 16 turns because your opponent surrendered.", 16);
    // The achievements' header is made from a count and not from the list, so the 2 must match the
    // number of entries under it.
    EndGameChoices choices{.Outcome = EndGameChoices::Picture::CheckMark,
                           .History = true,
                           .ExportToYouTube = true,
                           .Rematch = true,
                           .PointsText = "You earned 1,240 points from winning this game!",
                           .AchievementsHeader = EndGameTexts::AchievementsHeader(2),
                           .Achievements = {{"Achievement_1", "500 points for Win a game", ""},
                                            {"Achievement_2", "250 points for Win in under 20 turns", ""}},
                           .RateMapText = EndGameTexts::RateMap(4),
                           .ShowGraph = true};
    // Chart 0 is the armies chart of the four sample seats. It has no link to the turns or totals
    // in the window's text.
    ui.Keep<TestClient>(ui).Show<EndGameDialog>(std::move(vm), std::move(choices), SampleGraphs().at(0));
});

const Sample kEndLevelWon("live/end-of-level-won", [](Driver& ui) {
    auto vm = EndOfGame("Victory!",
                        "Congratulations! You won in 9 turns. This earned you a gold star!" +
                            EndGameWindowVM::LevelWonText(false, RecordSPEReturnType::None),
                        9);
    EndGameChoices choices{.Outcome = EndGameChoices::Picture::GoldStar,
                           .WinSaveText = EndGameWindowVM::WinSaveText(SaveToProfileResult::Success, false),
                           .History = true,
                           .NextLevel = true,
                           .TryAgain = false,
                           .ShowGraph = true};
    ui.Keep<TestClient>(ui).Show<EndGameDialog>(std::move(vm), std::move(choices), SampleGraphs().at(0));
});

const Sample kEndLevelLost("live/end-of-level-lost", [](Driver& ui) {
    auto vm = EndOfGame("Defeat", "You'll get them next time.", 12);
    EndGameChoices choices{
        .Outcome = EndGameChoices::Picture::Defeat, .History = true, .TryAgain = true, .ShowGraph = true};
    ui.Keep<TestClient>(ui).Show<EndGameDialog>(std::move(vm), std::move(choices), SampleGraphs().at(0));
});

const Sample kIncome("live/income-breakdown", [](Driver& ui) {
    // Player 1 gets territories 1 to 5, which completes both bonuses, {1, 2} and {3, 4, 5}.
    // Territory 6 belongs to neither and goes to player 2, so the breakdown has two whole bonuses
    // to account for.
    const GameZk game =
        test::GameBuilder(test::MapBuilder::Line(6).Bonus(1, 3, {1, 2}).Bonus(2, 5, {3, 4, 5})).Player(1).Player(2);
    const GameStanding standing = test::StandingBuilder(game).Own(1, {1, 2, 3, 4, 5}, 4).Own(2, {6}, 3);
    ui.Keep<TestClient>(ui).Show<IncomeBreakdownDialog>(game.Players.at(PlayerIDType(1)), standing, 0,
                                                        "Player 1 receives these armies each turn:");
});

// All of this is finished text, so the durations have to be kept in line with the times by hand:
// 14:00:02 to 14:11:32 is 11 minutes 30 seconds, and 14:01:10 to 14:03:14 is 2 minutes 4, as the
// times don't show the half second. The details put the quicker player first, apart from the move
// order, and cover two of the four.
const Sample kMoveOrder("live/move-order", [](Driver& ui) {
    ui.Keep<TestClient>(ui).Show<ShowCycleDialog>(
        "1st: Aurelia\n2nd: Cassia\n3rd: Brannoc\n4th: Dunmere",
        std::vector<ShowCycleDialog::Detail>{
            {"Cassia", "Cassia in 2 minutes, 4.5 seconds",
             "They started their first turn on 03/09/2026 14:01:10 and ended it on 03/09/2026 14:03:14"},
            {"Aurelia", "Aurelia in 11 minutes, 30 seconds",
             "They started their first turn on 03/09/2026 14:00:02 and ended it on 03/09/2026 14:11:32"}});
});

}  // namespace
}  // namespace quorvel::gallery
