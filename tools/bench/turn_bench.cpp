#include <algorithm>
#include <memory>

#include <benchmark/benchmark.h>

#include "shared/ai/bot_factory.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "tools/sim/core/game_setup.hpp"
#include "tools/sim/core/simulator.hpp"

namespace quorvel {
namespace {

using OrdersByPlayer = Dictionary<PlayerIDType, OrderList>;

/// Every territory is dealt out, so that nearly every border is a front.
ServerGameSP CrowdedGame(int territories, int players, int armies) {
    const auto map = std::make_shared<MapDetails>(CreateGridMap({.Territories = territories}));
    GameTemplate rules;
    rules.TemplateName = "Benchmark";
    rules.MapID = map->ID;
    rules.InitialPlayerArmiesPerTerritory = armies;
    rules.SetCard(CardGameReinforcement(1000, 1, 1, 0, ReinforcementCardMode::Fixed, 0, 5));
    return sim::StartGame(rules, map, players);
}

/// Each player deploys all their income, and sends so many armies out of every territory.
OrdersByPlayer BusyOrders(const ServerGame& game, int armies) {
    const GameStanding& standing = *game.LatestTurnStanding;
    OrdersByPlayer orders;
    for (const TerritoryStanding& from : Values(standing.Territories)) {
        const PlayerIDType owner = from.OwnerPlayerID;
        if (from.IsNeutral()) {
            continue;
        }
        OrderList& own = orders[owner];
        if (own.empty()) {
            const int income = game.Game.Players.at(owner).Income(0, standing).Total();
            own.push_back(std::make_shared<GameOrderDeploy>(owner, income, from.ID));
        }
        const TerritoryIDType to = RandomUtility::Random(Keys(game.Map().Territories.at(from.ID).ConnectedTo));
        own.push_back(std::make_shared<GameOrderAttackTransfer>(owner, from.ID, to, AttackTransferEnum::AttackTransfer,
                                                                false, Armies(armies)));
    }
    return orders;
}

/// The last commit resolves the turn.
void CommitAll(ServerGameSP& game, const OrdersByPlayer& orders) {
    const int turnNumber = game.Game.TurnNumber();
    for (const auto& [playerID, own] : orders) {
        game.SendOrders(playerID, turnNumber, own);
    }
}

/// Each round plays the same turn on a fresh copy of the game. Copying the game and freeing it afterwards are no part
/// of a commit, so they stay out of the time.
void TimeTurnOf(const ServerGameSP& start, const OrdersByPlayer& orders, benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<ServerGameSP>(start);
        state.ResumeTiming();
        CommitAll(*game, orders);
        benchmark::DoNotOptimize(game->Turns);
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
}

/// Checks and commits the orders of 40 players, and resolves the turn. The argument is the number of territories.
void ResolveTurn(benchmark::State& state) {
    const ScopedRandomSeed seed(1);
    const ServerGameSP game = CrowdedGame(static_cast<int>(state.range(0)), 40, 10);
    TimeTurnOf(game, BusyOrders(game, 10), state);
}
BENCHMARK(ResolveTurn)->Arg(400)->Arg(4000)->Arg(40'000)->Unit(benchmark::kMillisecond);

/// The same on 150 territories, after so many turns in which the armies were too strong to lose any.
void CommitAtTurn(benchmark::State& state) {
    const ScopedRandomSeed seed(1);
    ServerGameSP game = CrowdedGame(150, 2, 10'000);
    while (game.Game.TurnNumber() < state.range(0)) {
        CommitAll(game, BusyOrders(game, 1));
    }
    TimeTurnOf(game, BusyOrders(game, 1), state);
}
BENCHMARK(CommitAtTurn)->Arg(10)->Arg(300)->Unit(benchmark::kMicrosecond);

/// Fogs the latest turn and both its standings for one of 40 players, as is done for every bot in every turn.
void ViewOfLatestTurn(benchmark::State& state) {
    const ScopedRandomSeed seed(1);
    ServerGameSP game = CrowdedGame(static_cast<int>(state.range(0)), 40, 10);
    CommitAll(game, BusyOrders(game, 10));
    for (auto _ : state) {
        benchmark::DoNotOptimize(game.GetLatestGameInfo(PlayerIDType(1)));
    }
}
BENCHMARK(ViewOfLatestTurn)->Arg(400)->Arg(4000)->Unit(benchmark::kMillisecond);

/// The production bot's orders for the human's seat, a few turns into a game that the bots have played so far. The
/// arguments are the numbers of territories and of players. The clock stands still, as in the simulator, so that the
/// bot plans the whole turn rather than what fits in its time budget.
void BotPlansTurn(benchmark::State& state) {
    const ScopedRandomSeed seed(1);
    const ManualClock stoppedClock;
    const auto map = std::make_shared<MapDetails>(CreateGridMap({.Territories = static_cast<int>(state.range(0))}));
    GameTemplate rules;
    rules.TemplateName = "Benchmark";
    rules.MapID = map->ID;
    ServerGameSP game = sim::StartGame(rules, map, static_cast<int>(state.range(1)));
    const BotMaker bot = BotFactory::MakerOf(Bot::Prod2_0);
    sim::PlayGame(game, {bot, bot}, 5);

    const PlayerIDType seat = game.Game.Players.front().first;
    const LatestGameInfo latest = game.GetLatestGameInfo(seat);
    std::size_t orders = 0;
    for (auto _ : state) {
        const BotView view = BotFactory::CreateView(seat, game.Game, latest, game.DistributionStanding.get());
        orders = bot()->GetOrders(view).size();
    }
    state.counters["orders"] = static_cast<double>(orders);
    state.counters["owned"] = static_cast<double>(
        std::ranges::count_if(Values(latest.LatestStanding->Territories),
                              [&](const TerritoryStanding& territory) { return territory.OwnerPlayerID == seat; }));
    state.counters["turn"] = game.Game.NumberOfTurns;
}
BENCHMARK(BotPlansTurn)->Args({150, 4})->Args({4000, 40})->Args({4000, 4})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
