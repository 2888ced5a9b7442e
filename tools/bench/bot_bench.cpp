#include <benchmark/benchmark.h>

#include "shared/ai/bot_factory.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "tools/sim/core/game_setup.hpp"
#include "tools/sim/core/simulator.hpp"

namespace quorvel {
namespace {

constexpr int kTurnsBeforeTiming = 6;

/// The strategic 1 v 1 rules on a generated map, played by the production bot for a few turns, so that the timed bot
/// meets a front, neutrals and bonuses half taken.
ServerGameSP MidGame(int territories) {
    const auto map = std::make_shared<MapDetails>(CreateGridMap({.Territories = territories}));
    const GameTemplate& rules = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Strategic1v1).Template();
    ServerGameSP game = sim::StartGame(sim::MoveToMap(rules, *map), map, 2);
    const sim::Contestants production{BotFactory::MakerOf(Bot::Prod2_0), BotFactory::MakerOf(Bot::Prod2_0)};
    while (game.Game.NumberOfTurns < kTurnsBeforeTiming && game.Game.State != GameState::Finished) {
        sim::PlayStep(game, production);
    }
    return game;
}

/// One bot's orders for the human's seat. The arguments are the bot and the number of territories. The clock stands
/// still, so that a bot with a time budget plans the whole turn.
void PlanTurn(benchmark::State& state) {
    const Bot bot = static_cast<Bot>(state.range(0));
    state.SetLabel(EnumName(bot));
    const ScopedRandomSeed seed(1);
    const ManualClock stoppedClock;
    const ServerGameSP game = MidGame(static_cast<int>(state.range(1)));
    const PlayerIDType seat = game.Game.PlayingPlayers().front()->ID();
    const LatestGameInfo latest = game.GetLatestGameInfo(seat);
    const BotView view = BotFactory::CreateView(seat, game.Game, latest, game.DistributionStanding.get());
    std::size_t orders = 0;
    for (auto _ : state) {
        orders = BotFactory::Construct(bot)->GetOrders(view).size();
    }
    state.counters["turn"] = game.Game.NumberOfTurns;
    state.counters["orders"] = static_cast<double>(orders);
}

/// One bot's starting picks on a map whose territories are all up for picking, as in the strategic 1 v 1 rules.
void PickTerritories(benchmark::State& state) {
    const Bot bot = static_cast<Bot>(state.range(0));
    state.SetLabel(EnumName(bot));
    const ScopedRandomSeed seed(1);
    const ManualClock stoppedClock;
    const auto map = std::make_shared<MapDetails>(CreateGridMap({.Territories = static_cast<int>(state.range(1))}));
    GameTemplate rules =
        sim::MoveToMap(BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Strategic1v1).Template(), *map);
    rules.AutomaticTerritoryDistribution = false;
    const ServerGameSP game = sim::StartGame(rules, map, 2);
    const PlayerIDType seat = game.Game.PlayingPlayers().front()->ID();
    const LatestGameInfo latest = game.GetLatestGameInfo(seat);
    const BotView view = BotFactory::CreateView(seat, game.Game, latest, game.DistributionStanding.get());
    for (auto _ : state) {
        benchmark::DoNotOptimize(BotFactory::Construct(bot)->GetPicks(view));
    }
}

/// The search bot's orders on a map whose every territory is dealt out among ten players, so that its plan grows with
/// the tenth of the map that it owns. The argument is the number of territories.
void SearchBotAmongTenPlayers(benchmark::State& state) {
    const ScopedRandomSeed seed(1);
    const ManualClock stoppedClock;
    const auto map = std::make_shared<MapDetails>(CreateGridMap({.Territories = static_cast<int>(state.range(0))}));
    GameTemplate rules;
    rules.TemplateName = "Benchmark";
    rules.MapID = map->ID;
    rules.InitialPlayerArmiesPerTerritory = 5;
    const ServerGameSP game = sim::StartGame(rules, map, 10);
    const PlayerIDType seat = game.Game.PlayingPlayers().front()->ID();
    const LatestGameInfo latest = game.GetLatestGameInfo(seat);
    const BotView view = BotFactory::CreateView(seat, game.Game, latest, game.DistributionStanding.get());
    std::size_t orders = 0;
    for (auto _ : state) {
        orders = BotFactory::Construct(Bot::Veduridevev)->GetOrders(view).size();
    }
    state.counters["orders"] = static_cast<double>(orders);
}
BENCHMARK(SearchBotAmongTenPlayers)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void EveryBotAndSize(benchmark::internal::Benchmark* benchmark) {
    for (const Bot bot : BotFactory::All()) {
        for (const int territories : {150, 1000, 4000}) {
            benchmark->Args({static_cast<int>(bot), territories});
        }
    }
}
BENCHMARK(PlanTurn)->Apply(EveryBotAndSize)->Unit(benchmark::kMillisecond);
BENCHMARK(PickTerritories)->Apply(EveryBotAndSize)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
