#include <array>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "shared/ai/flow_bot/flow/territory_bipartite_network.hpp"

namespace quorvel::Malvik {
namespace {

BotTerritory Territory(int id, int armies) {
    return {.ID = TerritoryIDType(id), .Armies = armies};
}

std::vector<std::pair<int, int>> Assigned(TerritoryBipartiteNetwork& network) {
    std::vector<std::pair<int, int>> assigned;
    for (const auto& [attack, flow] : network.GenerateStrictFlow()) {
        assigned.emplace_back(attack.Start->ID.GetValue() * 100 + attack.End->ID.GetValue(), flow);
    }
    return assigned;
}

// Two attackers, two targets and three edges, the attackers and targets added in the order given: which attack
// each attacker ends up with, once a later path has handed a target over to seat another attacker.
struct FlowNetworkHandover {
    const char* Case;
    // The attackers' ids and armies, in the order added, and the armies each offers.
    std::pair<int, int> FirstAdded, SecondAdded;
    int FirstOffers, SecondOffers;
    // Each edge's attacker, target and score.
    std::array<std::array<int, 3>, 3> Edges;
    std::vector<std::pair<int, int>> Expected;
};

TEST(FlowNetwork, HandsATargetOverAlongAPathToSeatAnotherAttacker) {
    const FlowNetworkHandover cases[] = {
        // Attacker 1 can pay for one of targets 10 and 11, attacker 2 only for 10. Attacker 1 takes its favourite,
        // 10, first; the path that then seats attacker 2 hands 10 over and moves 1 on to 11.
        {"to seat another attacker",
         {1, 6},
         {2, 4},
         5,
         3,
         {{{1, 10, 2}, {1, 11, 1}, {2, 10, 3}}},
         {{111, 3}, {210, 3}}},
        // Attackers 2 and then 1, three armies each; target 10 borders both and ranks above target 11, which
        // borders only attacker 2. Attacker 2 takes 10 first; the next path hands 10 to attacker 1 and sends
        // attacker 2 on to 11.
        {"through the first attacker's target",
         {2, 4},
         {1, 4},
         3,
         3,
         {{{2, 10, 2}, {2, 11, 1}, {1, 10, 2}}},
         {{211, 3}, {110, 3}}},
    };
    for (const FlowNetworkHandover& c : cases) {
        SCOPED_TRACE(c.Case);
        const BotTerritory firstAdded = Territory(c.FirstAdded.first, c.FirstAdded.second);
        const BotTerritory secondAdded = Territory(c.SecondAdded.first, c.SecondAdded.second);
        const BotTerritory ten = Territory(10, 1);
        const BotTerritory eleven = Territory(11, 1);
        const auto territory = [&](int id) -> const BotTerritory& {
            return id == firstAdded.ID.GetValue()    ? firstAdded
                   : id == secondAdded.ID.GetValue() ? secondAdded
                   : id == 10                        ? ten
                                                     : eleven;
        };
        TerritoryBipartiteNetwork network;
        network.AddAttacker(firstAdded, c.FirstOffers);
        network.AddAttacker(secondAdded, c.SecondOffers);
        network.AddTarget(ten, 3);
        network.AddTarget(eleven, 3);
        for (const auto& [from, to, score] : c.Edges) {
            network.AddEdge({.Start = &territory(from), .End = &territory(to), .Score = static_cast<double>(score)}, 3);
        }
        EXPECT_EQ(Assigned(network), c.Expected);
    }
}

// Only the first word on an attacker's armies or a target's cost counts, and without spare armies nothing moves.
TEST(FlowNetwork, KeepsTheFirstAmountsAndFindsNothingWithoutArmies) {
    const BotTerritory attacker = Territory(1, 9);
    const BotTerritory target = Territory(10, 1);
    const struct {
        int Spare;
        int SpareAgain;
        int Cost;
        int CostAgain;
        std::vector<std::pair<int, int>> Expected;
    } cases[] = {
        {5, 1, 3, 3, {{110, 3}}},
        {1, 5, 3, 3, {}},
        {5, 5, 3, 0, {{110, 3}}},
        {0, 0, 3, 3, {}},
    };
    for (const auto& c : cases) {
        TerritoryBipartiteNetwork network;
        network.AddAttacker(attacker, c.Spare);
        network.AddAttacker(attacker, c.SpareAgain);
        network.AddTarget(target, c.Cost);
        network.AddTarget(target, c.CostAgain);
        network.AddEdge({.Start = &attacker, .End = &target, .Score = 1}, c.Cost);
        EXPECT_EQ(Assigned(network), c.Expected) << c.Spare << " then " << c.SpareAgain;
    }
    TerritoryBipartiteNetwork empty;
    EXPECT_TRUE(Assigned(empty).empty());
}

// An attack carries the whole cost or nothing: 2 armies never make a part payment on a cost of 3.
TEST(FlowNetwork, NeverPaysPartOfACost) {
    const BotTerritory attacker = Territory(1, 3);
    const BotTerritory target = Territory(10, 2);
    TerritoryBipartiteNetwork network;
    network.AddAttacker(attacker, 2);
    network.AddTarget(target, 3);
    network.AddEdge({.Start = &attacker, .End = &target, .Score = 1}, 3);
    EXPECT_TRUE(Assigned(network).empty());
}

// Scores that are infinite or NaN, as a move that costs nothing has, neither crash the search nor stop it.
TEST(FlowNetwork, ToleratesScoresWithoutAnOrder) {
    const BotTerritory attacker = Territory(1, 10);
    const BotTerritory a = Territory(10, 1);
    const BotTerritory b = Territory(11, 1);
    const BotTerritory c = Territory(12, 1);
    TerritoryBipartiteNetwork network;
    network.AddAttacker(attacker, 9);
    for (const BotTerritory* target : {&a, &b, &c}) {
        network.AddTarget(*target, 3);
    }
    network.AddEdge({.Start = &attacker, .End = &a, .Score = std::numeric_limits<double>::quiet_NaN()}, 3);
    network.AddEdge({.Start = &attacker, .End = &b, .Score = std::numeric_limits<double>::infinity()}, 3);
    network.AddEdge({.Start = &attacker, .End = &c, .Score = 1}, 3);
    EXPECT_EQ(Assigned(network).size(), 3u);
}

}  // namespace
}  // namespace quorvel::Malvik
