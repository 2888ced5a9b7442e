/*
 * Looks for a script of orders that wins a level, by a beam search over whole games, and plays or
 * prints such scripts. For each turn `SearchForWin` takes the kept lines, has bots and plans
 * propose orders as text through `CandidateLine`, plays them with `Continue` and keeps the best by
 * `LevelScore`. The games draw from one shared random generator, so each line carries its own copy
 * of it, put in place before the line is played and saved afterwards. That lets `ReplayScript` and
 * `ShowScript` meet the same chances from the same seed.
 */
#include "tools/sim/core/search.hpp"

#include <algorithm>
#include <chrono>
#include <deque>
#include <ostream>

#include "shared/ai/bot_factory.hpp"
#include "shared/ai/common/seat.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "tools/sim/core/game_setup.hpp"
#include "tools/sim/core/scripted_orders.hpp"
#include "tools/sim/core/simulator.hpp"

namespace quorvel::sim {
namespace {

// Far above ordinary scores, which reach 6 at most, so a finished game can't be mistaken for a
// good or bad position. The tests against `kWon - 10000` leave room for the turns that
// `LevelScore` takes off: a win on turn 12 scores 999988.
constexpr double kWon = 1e6;

/// One line of play: the game as it stands after it, with the chance that the game goes on with.
struct Line {
    ServerGameSP Game;
    // The state of the generator right after the last turn. Without it, the next turn would depend
    // on which other lines were played in between.
    Rng Chance;
    // The orders since the start of the game, one text for each turn.
    std::vector<std::string> Script;
    double Score = 0;
    /// The place of the line that it continues, so that no one line fills the whole beam.
    int Parent = 0;
};

/// The orders of one line of a script, read from the view that the seat has when it plays.
class OneLine final : public ISendrakAI {
public:
    explicit OneLine(const std::string& line) : _line(line) {}
    std::vector<TerritoryIDType> GetPicks(const BotView&) override { return {}; }
    OrderList GetOrders(const BotView& view) override { return OrdersOfLine(Seat(view), _line); }
    std::string Name() const override { return "OneLine"; }
    std::string Description() const override { return "Gives the orders of one line of a script."; }
    bool SupportsSettings(const GameSettingsBase&, std::string&) const override { return true; }
    bool RecommendsSettings(const GameSettingsBase&, std::string&) const override { return true; }

private:
    // Not a copy, so the text must outlive the bot. In `Continue` it outlives the `PlayStep` that
    // uses it.
    const std::string& _line;
};

// How `ApplyPlan` rewrites a bot's orders. A plan that finds nothing to act on returns them as
// they came, and `SearchForWin` then drops the repeated text.
enum class Plan {
    /// The bot's orders as it gave them.
    AsGiven,
    /// The biggest stack, fed by all free deployments, marches on the nearest enemy commander, or boss when no enemy
    /// has a commander.
    Hunt,
    /// The same, with our commander marching in it.
    HuntWithCommander,
    /// Nothing that carries our commander moves.
    CommanderStays,
    /// Our biggest stack beside an enemy boss becomes a neutral wall by an Emergency Blockade, which wears the boss
    /// down when it walks into it.
    BlockBoss,
    /// Whichever stack of ours borders an enemy commander and can kill it this turn, with every free deployment
    /// added, attacks it with all it has.
    Snipe,
    /// As `Hunt`, while our next biggest stack marches on the nearest commander of another enemy.
    TwoFronts,
};

bool IsOurSide(const GameZk& game, PlayerIDType us, PlayerIDType other) {
    const auto seat = game.Players.find(other);
    return other == us || (seat != game.Players.end() && game.Players.at(us).IsTeammate(seat->second.Team));
}

// Neutral and owners without a seat are neither on our side nor enemies, so both tests are false
// for them.
bool IsEnemy(const GameZk& game, PlayerIDType us, PlayerIDType owner) {
    return owner != TerritoryStanding::NeutralPlayerID && game.Players.contains(owner) && !IsOurSide(game, us, owner);
}

bool HoldsUnitOf(const TerritoryStanding& territory, const std::function<bool(const SpecialUnit&)>& matches) {
    return std::ranges::any_of(territory.NumArmies.SpecialUnits(),
                               [&](const SpecialUnitPtr& unit) { return matches(*unit); });
}

/// Steps from `from` to the nearest territory that `isTarget`, or an empty path when none can be reached.
std::vector<TerritoryIDType> PathTo(const MapDetails& map, TerritoryIDType from,
                                    const std::function<bool(TerritoryIDType)>& isTarget) {
    // A breadth-first search, so the first hit is as near as any in steps. It crosses territories
    // of whatever owner. `cameFrom` also marks what has been reached, and the entry of `from` for
    // itself keeps the search from coming back to it.
    Dictionary<TerritoryIDType, TerritoryIDType> cameFrom{{from, from}};
    std::deque<TerritoryIDType> frontier{from};
    while (!frontier.empty()) {
        const TerritoryIDType here = frontier.front();
        frontier.pop_front();
        // A target on `from` itself doesn't count, so a path that is found has at least one step,
        // and its front is the next territory to enter.
        if (here != from && isTarget(here)) {
            std::vector<TerritoryIDType> path;
            // Walks back from the target, then turns the steps round: along 1, 2, 3 with the
            // target on 3, it collects 3, 2 and returns 2, 3.
            for (TerritoryIDType step = here; step != from; step = cameFrom.at(step)) {
                path.push_back(step);
            }
            std::ranges::reverse(path);
            return path;
        }
        for (const TerritoryIDType next : Keys(map.Territories.at(here).ConnectedTo)) {
            if (cameFrom.emplace(next, here).second) {
                frontier.push_back(next);
            }
        }
    }
    return {};
}

// Goes by the owner of the unit, not of the territory that it stands on. `boss` chooses between
// bosses and commanders.
bool HoldsEnemyUnit(const GameZk& game, PlayerIDType us, const TerritoryStanding& territory, bool boss) {
    return HoldsUnitOf(territory, [&](const SpecialUnit& unit) {
        return (boss ? unit.IsBoss() : unit.Kind() == SpecialUnitKind::Commander) && IsEnemy(game, us, unit.OwnerID);
    });
}

/// Moves the deployments on `from` to another territory of ours, and drops the moves out of it.
void Empty(OrderList& orders, TerritoryIDType from, const Seat& seat) {
    // The first other territory of ours takes the deployments. If there is none, the erase below
    // drops them.
    const auto other = std::ranges::find_if(seat.OurTerritories(), [&](TerritoryIDType id) { return id != from; });
    for (OrderPtr& order : orders) {
        const auto* deploy = order->TryAs<GameOrderDeploy>();
        if (deploy && deploy->DeployOn == from && other != seat.OurTerritories().end()) {
            order = std::make_shared<GameOrderDeploy>(seat.PlayerID, deploy->NumArmies, *other);
        }
    }
    std::erase_if(orders, [&](const OrderPtr& order) {
        const auto* deploy = order->TryAs<GameOrderDeploy>();
        const auto* move = order->TryAs<GameOrderAttackTransfer>();
        return (move && move->From == from) || (deploy && deploy->DeployOn == from);
    });
}

// Leaves the orders alone without an unused card or a fitting stack beside a boss. A stack with
// our commander is passed over, since the card would turn its territory neutral.
OrderList BlockBoss(OrderList orders, const Seat& seat, const ServerGame& game) {
    const std::vector<CardInstance> cards = seat.UnusedCards();
    const auto card = std::ranges::find(cards, CardType::EmergencyBlockade.CardID, &CardInstance::CardID);
    if (card == cards.end()) {
        return orders;
    }
    const GameStanding& board = *game.LatestTurnStanding;
    std::optional<TerritoryIDType> wall;
    for (const TerritoryIDType id : seat.OurTerritories()) {
        const bool besideBoss = std::ranges::any_of(seat.NeighborsOf(id), [&](TerritoryIDType next) {
            return HoldsEnemyUnit(game.Game, seat.PlayerID, board.Territories.at(next), true);
        });
        if (besideBoss && !seat.HoldsOurCommander(id) &&
            (!wall || seat.ArmiesOn(id).NumArmies() > seat.ArmiesOn(*wall).NumArmies())) {
            wall = id;
        }
    }
    if (!wall) {
        return orders;
    }
    // Moves out of the wall would thin it, and armies deployed there would turn neutral with it.
    Empty(orders, *wall, seat);
    orders.push_back(std::make_shared<GameOrderPlayCardAbandon>(card->ID, seat.PlayerID, *wall));
    // The card was added at the end. The sort brings it to its phase and keeps the bot's order
    // within each phase.
    std::ranges::stable_sort(orders, {}, [](const OrderPtr& order) { return order->OccursInPhase(); });
    return orders;
}

// The shot is judged by the standing before the turn, so armies that the enemy deploys on the
// target this turn can still spoil it.
OrderList Snipe(OrderList orders, const Seat& seat, const ServerGame& game) {
    const GameStanding& board = *game.LatestTurnStanding;
    // Stays 0 with local deployments, whose armies can't all be brought to one stack.
    int free = 0;
    for (const OrderPtr& order : orders) {
        if (const auto* deploy = order->TryAs<GameOrderDeploy>(); deploy && !seat.Settings.LocalDeployments) {
            free += deploy->NumArmies;
        }
    }
    // The stack that kills with the most to spare, luck aside.
    std::optional<std::pair<TerritoryIDType, TerritoryIDType>> shot;
    int bestSpare = -1;
    for (const TerritoryIDType id : seat.OurTerritories()) {
        for (const TerritoryIDType next : seat.NeighborsOf(id)) {
            const TerritoryStanding& target = board.Territories.at(next);
            if (!HoldsEnemyUnit(game.Game, seat.PlayerID, target, false)) {
                continue;
            }
            // With 20 armies on the stack, 5 free and a kill rate of 0.6, the stack kills 15;
            // against a defence of 12 it has 3 to spare. `free` counts in full for each stack,
            // because just one of them will get it.
            const int kills = GameZk::Roll(seat.ArmiesOn(id).NumArmies() + free, game.Settings().OffenseKillRate, 0,
                                           game.Settings().RoundingMode);
            const int spare = kills - target.NumArmies.DefensePower();
            // An exact kill with nothing to spare is enough. Among equal shots the first one found
            // stays.
            if (spare >= 0 && spare > bestSpare) {
                bestSpare = spare;
                shot = {id, next};
            }
        }
    }
    if (!shot) {
        return orders;
    }
    const auto [from, to] = *shot;
    // The free deployments are replaced by a single one on `from`, and the bot's moves from there
    // would compete for the armies that the attack takes.
    std::erase_if(orders, [&](const OrderPtr& order) {
        const auto* deploy = order->TryAs<GameOrderDeploy>();
        const auto* move = order->TryAs<GameOrderAttackTransfer>();
        return (deploy && !seat.Settings.LocalDeployments) || (move && move->From == from);
    });
    if (free > 0) {
        orders.push_back(std::make_shared<GameOrderDeploy>(seat.PlayerID, free, from));
    }
    // Built from a number alone, so special units on `from` stay behind.
    orders.push_back(std::make_shared<GameOrderAttackTransfer>(seat.PlayerID, from, to, AttackTransferEnum::Attack,
                                                               false, Armies(seat.ArmiesOn(from).NumArmies() + free)));
    std::ranges::stable_sort(orders, {}, [](const OrderPtr& order) { return order->OccursInPhase(); });
    return orders;
}

/// Rewrites the bot's orders by a plan. The plans see the whole board, since a script may know what it likes.
OrderList ApplyPlan(Plan plan, OrderList orders, const Seat& seat, const ServerGame& game) {
    if (plan == Plan::AsGiven) {
        return orders;
    }
    const GameStanding& board = *game.LatestTurnStanding;
    if (plan == Plan::BlockBoss) {
        return BlockBoss(std::move(orders), seat, game);
    }
    if (plan == Plan::Snipe) {
        return Snipe(std::move(orders), seat, game);
    }
    if (plan == Plan::CommanderStays) {
        // Goes by special units of whatever kind, so a move that carries another unit than the
        // commander is dropped too.
        std::erase_if(orders, [&](const OrderPtr& order) {
            const auto* move = order->TryAs<GameOrderAttackTransfer>();
            return move && move->NumArmies.HasSpecialUnits();
        });
        return orders;
    }
    // What the orders put on each territory. It has to be kept up to date below, because
    // `armiesOn` reads it at the time of each call.
    Dictionary<TerritoryIDType, int> deployed;
    int free = 0;
    for (const OrderPtr& order : orders) {
        if (const auto* deploy = order->TryAs<GameOrderDeploy>()) {
            deployed[deploy->DeployOn] += deploy->NumArmies;
        }
    }
    const auto armiesOn = [&](TerritoryIDType id) {
        return seat.ArmiesOn(id).NumArmies() + SharedUtility::GetOr(deployed, id, 0);
    };
    const TerritoryList& ours = seat.OurTerritories();
    if (ours.empty()) {
        return orders;
    }
    // The biggest stack once the bot's deployments have landed, not as it stands now. The first
    // one wins a tie.
    const TerritoryIDType stack = *std::ranges::max_element(ours, {}, armiesOn);
    // Bosses become the quarry only when no enemy commander stands anywhere on the board. If there
    // is a commander but no way to it, the path is empty and the orders come back unchanged.
    const bool anyCommander = std::ranges::any_of(Values(board.Territories), [&](const TerritoryStanding& territory) {
        return HoldsEnemyUnit(game.Game, seat.PlayerID, territory, false);
    });
    const std::vector<TerritoryIDType> path = PathTo(game.Map(), stack, [&](TerritoryIDType id) {
        return HoldsEnemyUnit(game.Game, seat.PlayerID, board.Territories.at(id), !anyCommander);
    });
    if (path.empty()) {
        return orders;
    }
    // Free armies all go to the stack; armies bound to a bonus stay where the bot put them.
    if (!seat.Settings.LocalDeployments) {
        // With 10 armies on the stack, 3 deployed there by the bot and 4 elsewhere, the 4 become
        // free and the march takes 17. Taking them off `deployed` keeps the second front from
        // counting armies that have gone to the stack.
        std::erase_if(orders, [&](const OrderPtr& order) {
            const auto* deploy = order->TryAs<GameOrderDeploy>();
            if (deploy && deploy->DeployOn != stack) {
                free += deploy->NumArmies;
                deployed[deploy->DeployOn] -= deploy->NumArmies;
                return true;
            }
            return false;
        });
        if (free > 0) {
            orders.push_back(std::make_shared<GameOrderDeploy>(seat.PlayerID, free, stack));
            deployed[stack] += free;
        }
    }
    // The march takes the whole stack, so the bot's own moves out of it would ask for the same
    // armies twice.
    std::erase_if(orders, [&](const OrderPtr& order) {
        const auto* move = order->TryAs<GameOrderAttackTransfer>();
        return move && move->From == stack;
    });
    SpecialUnitList units;
    // Takes along our other special units on the stack too, not just the commander. If the stack
    // holds none, the result is the same as for `Hunt`, and the search plays it once.
    if (plan == Plan::HuntWithCommander) {
        for (const SpecialUnitPtr& unit : seat.ArmiesOn(stack).SpecialUnits()) {
            if (unit->OwnerID == seat.PlayerID) {
                units.push_back(unit);
            }
        }
    }
    // One step of the path, since the next turn plans anew from its own board. `AttackTransfer`
    // suits a next territory that is ours as well as one that isn't.
    orders.push_back(std::make_shared<GameOrderAttackTransfer>(seat.PlayerID, stack, path.front(),
                                                               AttackTransferEnum::AttackTransfer, false,
                                                               Armies(armiesOn(stack), std::move(units))));
    if (plan == Plan::TwoFronts && anyCommander && ours.size() > 1) {
        // The path ends on the first quarry, so the owner of its last territory is the one that
        // the second front leaves out.
        const PlayerIDType firstQuarry = board.Territories.at(path.back()).OwnerPlayerID;
        // The stack counts as -1, below even an empty territory, so with at least two territories
        // the maximum falls on another one.
        const TerritoryIDType second =
            *std::ranges::max_element(ours, {}, [&](TerritoryIDType id) { return id == stack ? -1 : armiesOn(id); });
        const std::vector<TerritoryIDType> secondPath = PathTo(game.Map(), second, [&](TerritoryIDType id) {
            const TerritoryStanding& territory = board.Territories.at(id);
            return territory.OwnerPlayerID != firstQuarry && HoldsEnemyUnit(game.Game, seat.PlayerID, territory, false);
        });
        if (!secondPath.empty() && armiesOn(second) > 0) {
            std::erase_if(orders, [&](const OrderPtr& order) {
                const auto* move = order->TryAs<GameOrderAttackTransfer>();
                return move && move->From == second;
            });
            orders.push_back(std::make_shared<GameOrderAttackTransfer>(seat.PlayerID, second, secondPath.front(),
                                                                       AttackTransferEnum::AttackTransfer, false,
                                                                       Armies(armiesOn(second))));
        }
    }
    std::ranges::stable_sort(orders, {}, [](const OrderPtr& order) { return order->OccursInPhase(); });
    return orders;
}

/// What a bot gives the seat under a chance of its own, which leaves the game's chance untouched.
std::string CandidateLine(const ServerGameSP& game, PlayerIDType human, Bot bot, std::uint64_t chance, Plan plan) {
    Rng& shared = RandomUtility::RandomGenerator();
    const Rng gameChance = shared;
    shared = Rng(chance);
    std::string line;
    // A bot that fails gives an empty line, which is a turn without orders, and the generator is
    // still put back after the catch.
    try {
        const LatestGameInfo latest = game.GetLatestGameInfo(human);
        const BotView view = BotFactory::CreateView(human, game.Game, latest, game.DistributionStanding.get(), {}, {});
        const Seat seat(view);
        OrderList orders = BotFactory::Construct(bot)->GetOrders(view);
        // The orders become text before they are tried, so what the format can't say is already
        // gone when the line is scored and can't surprise a later replay.
        line = LineOfOrders(seat, ApplyPlan(plan, std::move(orders), seat, game));
    } catch (const std::exception&) {
        line.clear();
    }
    shared = gameChance;
    return line;
}

// The first seat that no AI holds, in the order of `Players`.
PlayerIDType HumanOf(const GameZk& game) {
    for (const auto& [id, player] : game.Players) {
        if (!player.IsAI()) {
            return id;
        }
    }
    throw std::runtime_error("The game seats no human");
}

// One step of SplitMix64. Inputs that differ by 1, as those of neighbouring variations do, come
// out far apart. The unsigned arithmetic is meant to wrap.
std::uint64_t Mix(std::uint64_t value) {
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

/// The line continued by one turn of the script line, or nothing when the game refuses it.
std::optional<Line> Continue(const Line& from, const std::string& orders, int parent, PlayerIDType human) {
    // Whatever was played before, the turn starts from the chance of its own line. The generator
    // isn't put back here; `SearchForWin` does that on both of its normal ways out.
    RandomUtility::RandomGenerator() = from.Chance;
    // A copy, so a refused turn leaves `from` as it was and other orders can be tried on it.
    Line next{from.Game, from.Chance, from.Script, 0, parent};
    try {
        PlayStep(next.Game, {.Human = [&orders] { return std::make_unique<OneLine>(orders); }});
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Where the turn left the generator, so that playing on from here draws the same numbers as
    // playing the script in one go.
    next.Chance = RandomUtility::RandomGenerator();
    next.Script.push_back(orders);
    next.Score = LevelScore(next.Game, human);
    return next;
}

std::string Describe(const ServerGame& game, PlayerIDType human) {
    const GameStanding& board = *game.LatestTurnStanding;
    int territories = 0;
    int armies = 0;
    for (const auto& [id, territory] : board.Territories) {
        if (territory.OwnerPlayerID == human) {
            ++territories;
            armies += territory.NumArmies.NumArmies();
        }
    }
    std::string enemies;
    for (const auto& [id, player] : game.Game.Players) {
        if (IsEnemy(game.Game, human, id)) {
            enemies +=
                fmt::format("{}{}", enemies.empty() ? "" : " ",
                            player.State == GamePlayerState::Playing ? std::to_string(player.Income(0, board).Total())
                                                                     : std::string("out"));
        }
    }
    std::string bosses;
    for (const auto& [id, territory] : board.Territories) {
        if (HoldsEnemyUnit(game.Game, human, territory, true)) {
            // What is left of the defence after taking off the plain armies one for one: 50 with 8
            // armies gives 42. Several special units on one territory are added up.
            bosses += fmt::format("; boss of power {} on {}",
                                  territory.NumArmies.DefensePower() - territory.NumArmies.NumArmies(), id);
        }
    }
    return fmt::format("{} territories, {} armies, income {}; enemies' incomes {}{}", territories, armies,
                       game.Game.Players.at(human).Income(0, board).Total(), enemies, bosses);
}

}  // namespace

// Rates the standing for `playerID`, who must have a seat; higher is better. An earlier win scores
// above a later one, and a player who has neither won nor is still playing gets the lowest score.
double LevelScore(const ServerGame& game, PlayerIDType playerID) {
    const GameZk& zk = game.Game;
    const GamePlayer& me = zk.Players.at(playerID);
    if (me.State == GamePlayerState::Won) {
        return kWon - zk.NumberOfTurns;
    }
    if (me.State != GamePlayerState::Playing) {
        return -kWon;
    }
    const GameStanding& board = *game.LatestTurnStanding;
    double ourArmies = 0, theirArmies = 0, ourTerritories = 0, theirTerritories = 0;
    // Teammates count on our side, and neutral territories on neither.
    for (const auto& [id, territory] : board.Territories) {
        const double power = territory.NumArmies.DefensePower();
        if (IsOurSide(zk, playerID, territory.OwnerPlayerID)) {
            ourArmies += power;
            ++ourTerritories;
        } else if (IsEnemy(zk, playerID, territory.OwnerPlayerID)) {
            theirArmies += power;
            ++theirTerritories;
        }
    }
    double ourIncome = 0, theirIncome = 0, strongestEnemyIncome = 0;
    int enemies = 0, eliminated = 0;
    for (const auto& [id, player] : zk.Players) {
        const bool enemy = IsEnemy(zk, playerID, id);
        enemies += enemy;
        // An enemy who no longer plays counts as eliminated and brings no income. A teammate who
        // no longer plays is just passed over.
        if (player.State != GamePlayerState::Playing) {
            eliminated += enemy;
            continue;
        }
        const double income = player.Income(0, board).Total();
        if (enemy) {
            theirIncome += income;
            strongestEnemyIncome = std::max(strongestEnemyIncome, income);
        } else if (IsOurSide(zk, playerID, id)) {
            ourIncome += income;
        }
    }
    // Nothing on either side gives a half, which avoids dividing by zero and favours nobody.
    const auto share = [](double ours, double theirs) { return ours + theirs > 0 ? ours / (ours + theirs) : 0.5; };
    // With 1 of 3 enemies out, incomes of 30 to 10 and even armies and territories, this is 1 +
    // 1.125 + 0.5 + 0.25 = 2.875. The most it can reach is 6. The `max` covers a game without
    // enemies.
    double score = 3.0 * eliminated / std::max(enemies, 1) + 1.5 * share(ourIncome, theirIncome) +
                   1.0 * share(ourArmies, theirArmies) + 0.5 * share(ourTerritories, theirTerritories);
    // A commander that the enemies around it could take next turn, with all they can deploy there.
    for (const auto& [id, territory] : board.Territories) {
        // Looks for this player's own commander; those of teammates don't count.
        const bool holdsOurCommander = HoldsUnitOf(territory, [&](const SpecialUnit& unit) {
            return unit.Kind() == SpecialUnitKind::Commander && unit.OwnerID == playerID;
        });
        if (!holdsOurCommander) {
            continue;
        }
        double threat = 0;
        for (const TerritoryIDType next : Keys(game.Map().Territories.at(id).ConnectedTo)) {
            const TerritoryStanding& neighbour = board.Territories.at(next);
            if (IsEnemy(zk, playerID, neighbour.OwnerPlayerID)) {
                threat += neighbour.NumArmies.AttackPower();
            }
        }
        // Enemy armies must already stand beside the commander, as income alone is no threat. With
        // an attack power of 30 around it, a strongest income of 10 and a kill rate of 0.6, a
        // defence of 24 or less costs 0.6 points.
        if (threat > 0 &&
            (threat + strongestEnemyIncome) * game.Settings().OffenseKillRate >= territory.NumArmies.DefensePower()) {
            score -= 0.6;
        }
    }
    return score;
}

// Returns at the first win that it meets, which need not be the shortest. Without a win, the
// outcome holds the best line of the last turn that left any.
SearchOutcome SearchForWin(const SearchSettings& settings, std::ostream& progress) {
    // Wall-clock time, since the game's clock stands still while the search plays.
    const auto started = std::chrono::steady_clock::now();
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    const ManualClock stoppedClock(TimeZk::UtcNow());
    SearchOutcome outcome;
    Options options;
    options.Template = settings.Template;
    std::vector<Line> beam;
    {
        // The seed covers just the start of the game. The generator is copied inside this scope,
        // after `StartGame` has drawn from it, so the first turn goes on where a replay with the
        // same seed would.
        const ScopedRandomSeed seeded(settings.Seed);
        ServerGameSP game = StartGame(options);
        beam.push_back({std::move(game), RandomUtility::RandomGenerator()});
    }
    const PlayerIDType human = HumanOf(beam.front().Game.Game);
    constexpr Plan kPlans[] = {Plan::Hunt,  Plan::HuntWithCommander, Plan::CommanderStays, Plan::BlockBoss,
                               Plan::Snipe, Plan::TwoFronts};
    // The chance of the seat is kept apart from that of the game, and put back after every search step.
    const Rng outside = RandomUtility::RandomGenerator();
    for (int turn = 0; turn < settings.MaxTurns && !beam.empty(); ++turn) {
        std::vector<Line> next;
        // Goes by the resulting game and spans the whole turn, since different orders can lead to
        // the same game. `distinct` below goes by text and spares playing the same orders twice on
        // one line.
        HashSet<std::string> seen;
        for (int parent = 0; parent < std::ssize(beam); ++parent) {
            const Line& line = beam[static_cast<std::size_t>(parent)];
            std::vector<std::string> candidates;
            HashSet<std::string> distinct;
            const auto offer = [&](std::string orders) {
                if (distinct.insert(orders).second) {
                    candidates.push_back(std::move(orders));
                }
            };
            for (std::size_t bot = 0; bot < settings.Bots.size(); ++bot) {
                for (int variation = 0; variation < settings.Variations; ++variation) {
                    // Built from the seed, turn, bot, variation and parent alone, so it doesn't
                    // depend on what was drawn before. Turn 2, bot 1, variation 3 and parent 1 add
                    // 15838 + 131 + 3 + 104729 = 120701 to the seed's part before mixing.
                    const std::uint64_t chance =
                        Mix(settings.Seed * 1000003 + static_cast<std::uint64_t>(turn) * 7919 + bot * 131 +
                            static_cast<std::uint64_t>(variation) + static_cast<std::uint64_t>(parent) * 104729);
                    offer(CandidateLine(line.Game, human, settings.Bots[bot], chance, Plan::AsGiven));
                    // The plans are tried on the first bot and at most two chances, which adds up
                    // to 12 candidates to a line. With 3 bots and 4 variations, a line gets at
                    // most 12 + 12 = 24.
                    if (bot == 0 && variation < 2) {
                        for (const Plan plan : kPlans) {
                            offer(CandidateLine(line.Game, human, settings.Bots[bot], chance, plan));
                        }
                    }
                }
            }
            for (const std::string& orders : candidates) {
                std::optional<Line> continued = Continue(line, orders, parent, human);
                // Counts refused turns too, as does the count in the look-ahead.
                ++outcome.TurnsPlayed;
                if (!continued || continued->Score <= -kWon) {
                    continue;
                }
                // The first line to reach a game keeps it. Copies would take places in the beam
                // without adding anything to try.
                if (!seen.insert(Digest(continued->Game)).second) {
                    continue;
                }
                if (settings.Lookahead > 0 && continued->Score < kWon - 10000) {
                    // A copy is played ahead. Unless it wins, the line itself goes on as it stood
                    // after one turn, and just its score changes.
                    Line probe = *continued;
                    for (int ahead = 0; ahead < settings.Lookahead && std::abs(probe.Score) < kWon - 10000; ++ahead) {
                        // Leaves out the parent, so that lines are compared under the same chance
                        // for the bot. The second step ahead on turn 5 and the first on turn 6
                        // share one, as both have the sum 6.
                        const std::uint64_t chance =
                            Mix(settings.Seed + 0x51ed * static_cast<std::uint64_t>(turn + ahead));
                        std::optional<Line> step = Continue(
                            probe, CandidateLine(probe.Game, human, settings.Bots.front(), chance, Plan::AsGiven),
                            parent, human);
                        ++outcome.TurnsPlayed;
                        // The probe keeps the last position that could be played, and that one is
                        // scored.
                        if (!step) {
                            break;
                        }
                        probe = std::move(*step);
                    }
                    if (probe.Score >= kWon - 10000) {
                        // The look-ahead itself won: its bot's orders carry the script to the end.
                        continued = std::move(probe);
                    } else {
                        // A lost probe counts as -1 instead of -1000000: a line of 3.2 whose probe
                        // loses gets 1.6 - 0.5 = 1.1. It falls behind but stays in the running,
                        // since other orders may still save it.
                        continued->Score = 0.5 * continued->Score + 0.5 * std::max(probe.Score, -1.0);
                    }
                }
                if (continued->Score >= kWon - 10000) {
                    // This way out skips the end of the function, so the generator is put back and
                    // the time taken here as well.
                    RandomUtility::RandomGenerator() = outside;
                    outcome.Won = true;
                    // Read from the game, so turns won by looking ahead are included, just as they
                    // are in the script.
                    outcome.Turns = continued->Game.Game.NumberOfTurns;
                    outcome.Script = std::move(continued->Script);
                    outcome.Seconds = seconds();
                    progress << fmt::format("turn {}: won after {:.0f} s", outcome.Turns, outcome.Seconds) << std::endl;
                    return outcome;
                }
                next.push_back(std::move(*continued));
            }
        }
        std::ranges::stable_sort(next, std::greater{}, &Line::Score);
        // No one line may fill more than a third of the beam, so that the search keeps several ideas alive.
        const int perParent = std::max(2, settings.Beam / 3);
        Dictionary<int, int> taken;
        std::vector<bool> kept(next.size(), false);
        // From here on `Parent` serves only as a label to count by, since the places that it names
        // belong to the beam that is being replaced.
        beam.clear();
        for (std::size_t place = 0; place < next.size() && std::ssize(beam) < settings.Beam; ++place) {
            if (taken[next[place].Parent]++ < perParent) {
                kept[place] = true;
                beam.push_back(next[place]);
            }
        }
        // Too few lines to go round: the best of the rest fill the beam.
        for (std::size_t place = 0; place < next.size() && std::ssize(beam) < settings.Beam; ++place) {
            if (!kept[place]) {
                beam.push_back(next[place]);
            }
        }
        // The lines filled in last can score above some taken before them. The order matters
        // beyond the report: it gives the lines their parent numbers in the next turn, and those
        // enter into the bots' chances.
        std::ranges::stable_sort(beam, std::greater{}, &Line::Score);
        // The outcome still holds the turn and script of the beam before this one.
        if (beam.empty()) {
            progress << fmt::format("turn {}: every line lost", turn + 1) << std::endl;
            break;
        }
        // Noted after each turn, so a search that runs out of turns still returns its best script.
        outcome.Turns = beam.front().Game.Game.NumberOfTurns;
        outcome.Script = beam.front().Script;
        progress << fmt::format("turn {}: best {:.3f} ({}), {} lines, {:.0f} s", outcome.Turns, beam.front().Score,
                                Describe(beam.front().Game, human), beam.size(), seconds())
                 << std::endl;
    }
    outcome.Seconds = seconds();
    RandomUtility::RandomGenerator() = outside;
    return outcome;
}

// The seed stays in force from the start of the game to its end. The seat reads its orders from
// text instead of asking a bot, so the game itself goes on from the chance that `StartGame`
// leaves, as the search does.
Replay ReplayScript(TemplateIDType level, std::uint64_t seed, std::span<const std::string> script) {
    const ScopedRandomSeed seeded(seed);
    Options options;
    options.Template = level;
    ServerGameSP game = StartGame(options);
    // Views into `script`, and `ScriptedOrders` in turn holds a span of them, so both must last
    // until the game has been played.
    const std::vector<std::string_view> turns(script.begin(), script.end());
    // The length of the script is also the limit on turns, so play stops after its last line, won
    // or not.
    PlayGame(game, {.Human = [&turns] { return std::make_unique<ScriptedOrders>(turns); }},
             static_cast<int>(script.size()));
    const GamePlayer& human = game.Game.Players.at(HumanOf(game.Game));
    return {human.State == GamePlayerState::Won, game.Game.NumberOfTurns};
}

// `before` may be null. Otherwise it must be a game on the same map, because its territories are
// looked up by the IDs of this one.
std::string Standing(const ServerGame& game, PlayerIDType human, const ServerGame* before) {
    const GameZk& zk = game.Game;
    const GameStanding& board = *game.LatestTurnStanding;
    const MapDetails& map = game.Map();
    const PlayerNameFn nameOf = [&](PlayerIDType id) {
        const auto seat = zk.Players.find(id);
        return seat == zk.Players.end() ? std::string("neutral") : seat->second.DisplayName(&board);
    };
    std::string text = fmt::format("turn {}: {}\n", zk.NumberOfTurns, Describe(game, human));
    for (const auto& [id, player] : zk.Players) {
        int territories = 0;
        int armies = 0;
        for (const auto& [territoryID, territory] : board.Territories) {
            if (territory.OwnerPlayerID == id) {
                ++territories;
                armies += territory.NumArmies.NumArmies();
            }
        }
        text += fmt::format("  {} {} (team {}): ", id, player.DisplayName(&board), player.Team.GetValue());
        text += player.State == GamePlayerState::Playing
                    ? fmt::format("income {}, {} territories, {} armies\n", player.Income(0, board).Total(),
                                  territories, armies)
                    : std::string("out\n");
    }
    for (const auto& [id, territory] : board.Territories) {
        for (const SpecialUnitPtr& unit : territory.NumArmies.SpecialUnits()) {
            text += fmt::format("  {} on {} {} ({} of {}), with {} armies\n", unit->ReadableString(true, nameOf, true),
                                id, map.Territories.at(id).Name, unit->OwnerID, nameOf(unit->OwnerID),
                                territory.NumArmies.NumArmies());
        }
    }
    if (before != nullptr) {
        std::string changes;
        for (const auto& [id, territory] : board.Territories) {
            const TerritoryStanding& was = before->LatestTurnStanding->Territories.at(id);
            // A change between two other owners is listed when an enemy gains the territory. One
            // that goes to neutral or to a teammate appears only if the human held it.
            if (was.OwnerPlayerID != territory.OwnerPlayerID &&
                (was.OwnerPlayerID == human || territory.OwnerPlayerID == human ||
                 IsEnemy(zk, human, territory.OwnerPlayerID))) {
                changes += fmt::format(" {}:{}>{}", id, was.OwnerPlayerID, territory.OwnerPlayerID);
            }
        }
        if (!changes.empty()) {
            text += "  changed hands (territory:from>to):" + changes + "\n";
        }
    }
    const LatestGameInfo latest = game.GetLatestGameInfo(human);
    const BotView view = BotFactory::CreateView(human, zk, latest, game.DistributionStanding.get(), {}, {});
    std::string cards;
    for (const CardInstance& card : Seat(view).UnusedCards()) {
        cards += fmt::format(" {}", CardType::GetByID(card.CardID).Name);
        if (card.Armies) {
            cards += fmt::format("({})", *card.Armies);
        }
    }
    if (!cards.empty()) {
        text += "  our cards:" + cards + "\n";
    }
    std::string inside;
    for (const auto& [id, territory] : board.Territories) {
        if (territory.OwnerPlayerID != human) {
            continue;
        }
        std::string borders;
        for (const TerritoryIDType next : Keys(map.Territories.at(id).ConnectedTo)) {
            const TerritoryStanding& neighbour = board.Territories.at(next);
            if (neighbour.OwnerPlayerID != human) {
                // Territory 22 shows as "22n:5" when neutral and as "22p7:5" when player 7 holds
                // it, with the defence power after the colon. Teammates are shown with a "p" too.
                borders += fmt::format(" {}{}:{}", next,
                                       neighbour.OwnerPlayerID == TerritoryStanding::NeutralPlayerID
                                           ? std::string("n")
                                           : fmt::format("p{}", neighbour.OwnerPlayerID),
                                       neighbour.NumArmies.DefensePower());
            }
        }
        // Territories whose neighbours are all the human's go into one short list, without a row
        // of their own.
        if (borders.empty()) {
            inside += fmt::format(" {}:{}", id, territory.NumArmies.NumArmies());
        } else {
            text += fmt::format("  ours {} {}: {} armies; borders{}\n", id, map.Territories.at(id).Name,
                                territory.NumArmies.NumArmies(), borders);
        }
    }
    if (!inside.empty()) {
        text += "  ours inside:" + inside + "\n";
    }
    return text;
}

// Plays as `ReplayScript` does, but step by step, with a full standing at the start and after the
// last turn and a short row for the turns between. An empty script shows just the first standing.
Replay ShowScript(TemplateIDType level, std::uint64_t seed, std::span<const std::string> script, std::ostream& out) {
    const ScopedRandomSeed seeded(seed);
    const ManualClock stoppedClock(TimeZk::UtcNow());
    Options options;
    options.Template = level;
    ServerGameSP game = StartGame(options);
    const PlayerIDType human = HumanOf(game.Game);
    const std::vector<std::string_view> turns(script.begin(), script.end());
    const Contestants contestants{.Human = [&turns] { return std::make_unique<ScriptedOrders>(turns); }};
    out << Standing(game, human);
    while (game.Game.State != GameState::Finished && game.Game.NumberOfTurns < std::ssize(script)) {
        // A whole copy of the game, taken before the step, because whether this turn is the last
        // one is known only afterwards.
        const ServerGameSP before = game;
        PlayStep(game, contestants);
        const bool last = game.Game.State == GameState::Finished || game.Game.NumberOfTurns >= std::ssize(script);
        out << (last ? Standing(game, human, &before)
                     : fmt::format("turn {}: {}\n", game.Game.NumberOfTurns, Describe(game, human)));
    }
    const GamePlayer& player = game.Game.Players.at(human);
    return {player.State == GamePlayerState::Won, game.Game.NumberOfTurns};
}

// Writes the script as C++ string literals, one entry for each turn. The pieces of a broken line
// have no comma between them, so they join as adjacent literals. An empty turn still gives "",
// which keeps the later turns in place. The text isn't escaped; the words that `LineOfOrders`
// writes hold no quotes or backslashes.
std::string ScriptAsCode(std::span<const std::string> script) {
    std::string code;
    for (const std::string& line : script) {
        // Lines of at most 120 columns, broken between words.
        std::string rest = line;
        std::string prefix = "    \"";
        while (rest.size() + prefix.size() + 2 > 120) {
            // The 2 leaves room for the closing quote and the comma. With the prefix of 5, the
            // blank is sought up to position 113, so a piece has at most 114 characters and its
            // row 120.
            std::size_t cut = rest.rfind(' ', 120 - prefix.size() - 2);
            // Without a blank to break at, the rest stays on one row, however long.
            if (cut == std::string::npos || cut == 0) {
                break;
            }
            // The blank stays at the end of the piece; without it, the words on both sides of the
            // break would run together.
            code += prefix + rest.substr(0, cut + 1) + "\"\n";
            rest = rest.substr(cut + 1);
            prefix = "    \"";
        }
        code += prefix + rest + "\",\n";
    }
    return code;
}

}  // namespace quorvel::sim
