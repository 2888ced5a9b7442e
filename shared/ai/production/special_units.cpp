/*
 * Gives orders to our commanders and bosses, one unit at a time, as MoveSpecialUnits finds them on
 * our territories. A commander obeys a directive if there is one, and otherwise gets an escort and
 * moves to the neighbour furthest from the enemy. A boss follows a patrol route, returns to one,
 * or roams for prey, each falling back on the next. Units share no state except the orders: a
 * territory that one of them marks as avoided is no longer prey for a boss that roams later.
 */
#include <fmt/ranges.h>

#include "shared/ai/production/map_analysis.hpp"
#include "shared/ai/production/stages.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"

namespace quorvel::Prod {
namespace {

using namespace SharedUtility;

constexpr std::string_view kSpecialUnitsArea = "SpecialUnits";
/// A boss does not throw itself at a defence of more than this.
constexpr int kStrongestBossTarget = 299;

// An empty remainder is not the same as no match: "Name=" gives an empty text, and a text without
// the prefix gives nothing.
std::optional<std::string_view> After(std::string_view prefix, std::string_view text) {
    return text.starts_with(prefix) ? std::optional(text.substr(prefix.size())) : std::nullopt;
}

/// What follows the keyword, in each directive that begins with it.
std::vector<std::string_view> DirectivesOf(const BotState& bot, std::string_view keyword) {
    // The views point into the strings of bot.Directives, so they are good only while those stay
    // unchanged.
    std::vector<std::string_view> found;
    for (const std::string& directive : bot.Directives) {
        if (const auto rest = After(keyword, directive)) {
            found.push_back(*rest);
        }
    }
    return found;
}

/// `from` itself once it is there, and nothing when there is no way.
std::optional<TerritoryIDType> StepTowards(const BotState& bot, TerritoryIDType from, TerritoryIDType goal) {
    const auto path = FindPath::TryFindShortestPath(bot, from, [goal](TerritoryIDType id) { return id == goal; });
    return path ? std::optional(path->front()) : std::nullopt;
}

// Commanders.

std::optional<TerritoryIDType> CommanderDirective(const BotState& bot, TerritoryIDType commanderOn) {
    // "CommanderRunTo 12" leaves "12", the id of the goal. The result is empty both without a
    // directive and when the goal cannot be reached, and DoCommander then falls back on its usual
    // behaviour.
    const auto goals = DirectivesOf(bot, "CommanderRunTo ");
    if (goals.empty()) {
        return std::nullopt;
    }
    Assert::Fatal(goals.size() == 1, "More than one CommanderRunTo directive");
    return StepTowards(bot, commanderOn, TerritoryIDType(ParseInt(goals.front())));
}

/// Returns the armies meant for the purpose, whether or not they could be deployed there.
int DefendCommander(const BotState& bot, OrdersManager& orders, TerritoryIDType home) {
    const double attackers = Sum(bot.NeighborsOf(home), [&](TerritoryIDType id) -> double {
        return bot.IsOpponent(bot.OwnerOf(id)) ? bot.ArmiesOn(id).AttackPowerOr(0) : 0;
    });
    // Neighbouring opponents with a joint attack of 30 against a defence of 12 make a threat of
    // 18. At a factor of 1.5 that asks for 27 armies, cut to 20 if only 20 are left to deploy.
    const double threat = attackers - bot.ArmiesOn(home).DefensePower();
    if (threat <= 0) {
        return 0;
    }
    const int escort =
        std::min(RoundHalfAway(threat * bot.Vary(1, 0.5, 1.5)), orders.IncomeTracker().RemainingUndeployed());
    if (escort >= 1 && orders.TryDeploy(home, escort)) {
        AILog::Log(kSpecialUnitsArea, "Deployed {} to defend commander", escort);
    }
    return escort;
}

// Staying is always an option, as home joins the list, so the result is never empty. A neighbour
// that is not ours qualifies with a defence below 5. Among equal distances the choice is left to
// the bot: with home at 2 and two neighbours at 3, one of those two is taken.
TerritoryIDType ChooseRefuge(const BotState& bot, TerritoryIDType home) {
    TerritoryList options = Where(bot.NeighborsOf(home), [&](TerritoryIDType id) {
        return bot.Owns(id) || bot.ArmiesOn(id).DefensePowerOr(0) < 5;
    });
    options.push_back(home);
    const auto safety =
        ToDictionary(options, std::identity(), [&](TerritoryIDType id) { return bot.DistanceFromEnemy(id); });
    const auto describe = [&](TerritoryIDType id) {
        return fmt::format("{} dist={}", bot.TerrString(id), safety.at(id));
    };
    AILog::Log(kSpecialUnitsArea, "Commander run options: {}", JoinStrings(Select(options, describe), ", "));
    return bot.Choose(HighestScoring(options, [&](TerritoryIDType id) { return safety.at(id); }));
}

void DoCommander(const BotState& bot, OrdersManager& orders, TerritoryIDType home) {
    const int armies = bot.ArmiesOn(home).NumArmies();
    // A directive comes before defence and flight, and no escort is deployed for it.
    if (const auto step = CommanderDirective(bot, home)) {
        AILog::Log(kSpecialUnitsArea, "Directive directs us to move the commander from {} to {}", bot.TerrString(home),
                   bot.TerrString(*step));
        if (*step != home) {
            orders.AddAttack(home, *step, armies, {.Commanders = true});
        }
        // Marked even when the commander is already at its goal and no move is ordered.
        orders.AvoidTerritories.insert(home);
        return;
    }
    // Must come before the move: the escort is deployed at home, and the order below counts it on
    // top of the armies already there.
    const int escort = DefendCommander(bot, orders, home);
    if (const TerritoryIDType refuge = ChooseRefuge(bot, home); refuge != home) {
        AILog::Log(kSpecialUnitsArea, "Moving commander from {} to {}", bot.TerrString(home), bot.TerrString(refuge));
        orders.AddAttack(home, refuge, SaturatingAdd(armies, escort), {.Commanders = true});
    }
}

// Bosses.

/// A loop of territories for a boss to patrol.
struct BossRoute {
    // In walking order; after the last territory comes the first again.
    TerritoryList Route;
    std::string Name;
    /// That the boss follows it in a given turn.
    double Chance = 0;
    /// Decides between routes that meet.
    double Weight = 0;

    // "Name=A Chance=50 Weight=100 3 4 5" gives a chance of 0.5, a weight of 1 and the route 3, 4,
    // 5. The keys may stand anywhere, and a token without a known key is read as a territory id,
    // so a name cannot contain a space. A missing chance or weight stays 0.
    static BossRoute Parse(std::string_view text) {
        BossRoute route;
        for (const std::string& token : SplitOnChar(text, ' ')) {
            if (const auto chance = After("Chance=", token)) {
                route.Chance = ParseOrZero(*chance) / 100.0;
            } else if (const auto weight = After("Weight=", token)) {
                route.Weight = ParseOrZero(*weight) / 100.0;
            } else if (const auto name = After("Name=", token)) {
                route.Name = *name;
            } else {
                route.Route.emplace_back(ParseInt(token));
            }
        }
        return route;
    }

    // On the route 3, 4, 5 the step after 5 is 3. Nothing is returned off the route or where the
    // map does not connect the two. The position test also turns away an empty route before the
    // division by its size.
    std::optional<TerritoryIDType> NextTerr(const MapDetails& map, TerritoryIDType from) const {
        const int position = IndexOf(Route, from);
        if (position < 0) {
            return std::nullopt;
        }
        const TerritoryIDType next = Route[(position + 1) % Route.size()];
        return map.Territories.at(from).ConnectsTo(next) ? std::optional(next) : std::nullopt;
    }

    bool IsFollowedThisTurn() const { return RandomUtility::RandomPercentage() <= Chance; }

    std::string ToString() const {
        return fmt::format("Route Name={} Chance={} Weight={} path={}", Name, Chance, Weight, fmt::join(Route, ","));
    }
};

class BossMover {
public:
    BossMover(const BotState& bot, OrdersManager& orders, TerritoryIDType at)
        : _bot(bot), _orders(orders), _at(at), _routes(Select(DirectivesOf(bot, "BossRoute "), BossRoute::Parse)) {}

    void Move() {
        const auto matches =
            Where(_routes, [this](const BossRoute& route) { return route.NextTerr(_bot.Map, _at).has_value(); });
        // Being on a route with a usable next step wins over returning to one. If either attempt
        // fails, be it by chance or for want of a path, the boss roams instead, so a skipped route
        // does not mean a turn without a move.
        const bool hasMoved = matches.empty() ? !_routes.empty() && TryReturnToRoute() : TryFollowRoute(matches);
        if (!hasMoved) {
            Roam();
        }
    }

private:
    // Route points into _routes, which does not change while the mover lives. A null Route with
    // position -1 means that the territory is on no route.
    struct Waypoint {
        TerritoryIDType ID;
        const BossRoute* Route = nullptr;
        int Position = -1;
    };

    bool TryFollowRoute(const std::vector<BossRoute>& matches) {
        const BossRoute route = RandomUtility::WeightedRandom(matches, &BossRoute::Weight);
        AILog::Log(kSpecialUnitsArea, "{} matching routes: {}, selected {}", matches.size(),
                   JoinStrings(Select(matches, &BossRoute::Name), ", "), route.ToString());
        // Cannot be empty, since Move kept only the routes that have a next step from here.
        const TerritoryIDType next = route.NextTerr(_bot.Map, _at).value();
        if (!route.IsFollowedThisTurn()) {
            AILog::Log(kSpecialUnitsArea, "Skipping boss route to {} due to failed random chance. ", next);
            return false;
        }
        AILog::Log(kSpecialUnitsArea, "Moving boss along route to {}. ", _bot.TerrString(next));
        _orders.AddAttack(_at, next, 0, {.AttackTeammates = true, .Bosses = true});
        _orders.AvoidTerritories.insert(next);
        return true;
    }

    /// Where the territory comes latest on any route. Without a route when it is on none.
    Waypoint WaypointAt(TerritoryIDType id) const {
        Waypoint latest{id};
        for (const BossRoute& route : _routes) {
            // Starting past the best position so far lets only a later one replace it. A territory
            // at index 1 of one route and index 4 of another yields the second; at equal indexes
            // the earlier route stays.
            for (int position = latest.Position + 1; position < Count(route.Route); ++position) {
                if (route.Route[position] == id) {
                    latest = {id, &route, position};
                }
            }
        }
        return latest;
    }

    /// Of the nearest, the one furthest along. Nothing when the only one in reach is where the boss stands.
    std::optional<Waypoint> NearestWaypoint() const {
        for (RingSearch search(_bot.Map, _at); search.Advance();) {
            const auto ring = Select(search.Ring(), [this](TerritoryIDType id) { return WaypointAt(id); });
            // Territories off the routes have position -1, so the best of a ring lacks a route
            // only if the whole ring does, and then the search widens.
            if (const Waypoint* best = MaxSelectorOrDefault(ring, &Waypoint::Position); best->Route) {
                return *best;
            }
        }
        // A boss that stands on a route itself is no error, merely one with no other waypoint to
        // go to. Routes that it cannot reach at all are.
        if (!WaypointAt(_at).Route) {
            throw std::runtime_error("Never found route territory");
        }
        return std::nullopt;
    }

    bool TryReturnToRoute() {
        const std::optional<Waypoint> goal = NearestWaypoint();
        if (!goal) {
            return false;
        }
        // The chance is rolled for the way back as well, so a route with a low chance seldom pulls
        // the boss in.
        if (!goal->Route->IsFollowedThisTurn()) {
            AILog::Log(kSpecialUnitsArea, "Skipping moving boss to route due to failed random check: {}",
                       goal->Route->ToString());
            return false;
        }
        const auto step = StepTowards(_bot, _at, goal->ID);
        if (!step) {
            return false;
        }
        AILog::Log(kSpecialUnitsArea, "Moving boss to get back to route. Moving to {} to get to {} index={} {}",
                   _bot.TerrString(*step), _bot.TerrString(goal->ID), goal->Position, goal->Route->ToString());
        _orders.AddAttack(_at, *step, 0, {.AttackTeammates = true, .Bosses = true});
        _orders.AvoidTerritories.insert(goal->ID);
        return true;
    }

    /// A boss would rather trample another AI than the human, and either rather than neutrals.
    int Appetite(PlayerIDType owner) const {
        if (_bot.IsOpponent(owner)) {
            return _bot.Game.Players.at(owner).IsAI() ? 3 : 2;
        }
        // Roam leaves friendly territories out beforehand, so any owner but an opponent, neutral
        // or fog breaks an assumption.
        if (owner != TerritoryStanding::NeutralPlayerID && owner != TerritoryStanding::FogPlayerID) {
            throw std::runtime_error(fmt::format("Unexpected owner {}", owner));
        }
        return 1;
    }

    // A defence of 299 is still attacked, one of 300 is not. Unlike the route moves, the attack
    // does not ask to hit teammates, whose territories are filtered out here.
    void Roam() {
        const TerritoryList prey = Where(_bot.NeighborsOf(_at), [this](TerritoryIDType id) {
            return !_bot.IsFriendly(id) && _bot.ArmiesOn(id).DefensePowerOr(0) <= kStrongestBossTarget &&
                   !_orders.Avoids(id);
        });
        if (prey.empty()) {
            HeadForBorder();
            return;
        }
        const TerritoryIDType target = RandomUtility::Random(
            HighestScoring(prey, [this](TerritoryIDType id) { return Appetite(_bot.OwnerOf(id)); }));
        AILog::Log(kSpecialUnitsArea, "Normal boss move to {}", _bot.TerrString(target));
        _orders.AddAttack(_at, target, 0, {.Bosses = true});
        _orders.AvoidTerritories.insert(target);
    }

    void HeadForBorder() {
        // The border with opponents comes first, and any other border only if no step leads there.
        // If both searches fail, the boss gets no order.
        for (const auto facing : {BorderSearch::Facing::Opponents, BorderSearch::Facing::Anyone}) {
            if (const auto step = BorderSearch(_bot, facing).MoveTowardsNearestBorder(_at)) {
                AILog::Log(kSpecialUnitsArea, "Landlocked boss move to {}", _bot.TerrString(*step));
                _orders.AddAttack(_at, *step, 0, {.Bosses = true});
                return;
            }
        }
    }

    const BotState& _bot;
    OrdersManager& _orders;
    const TerritoryIDType _at;
    const std::vector<BossRoute> _routes;
};

}  // namespace

// A unit of ours on somebody else's territory stays put, since the game takes no orders from there.
void MoveSpecialUnits(const BotState& bot, OrdersManager& orders) {
    for (const TerritoryIDType id : bot.OurTerritories()) {
        for (const SpecialUnitPtr& unit : bot.ArmiesOn(id).SpecialUnits()) {
            // A territory of ours can also hold a unit that belongs to someone else, which is not
            // ours to order.
            if (unit->OwnerID != bot.PlayerID) {
                continue;
            }
            if (unit->Kind() == SpecialUnitKind::Commander) {
                DoCommander(bot, orders, id);
            } else if (unit->IsBoss()) {
                AILog::Log(kSpecialUnitsArea, "Considering boss {} on {}", unit->ID, bot.TerrString(id));
                BossMover(bot, orders, id).Move();
            }
        }
    }
}

}  // namespace quorvel::Prod
