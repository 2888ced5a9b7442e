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

// Attacker 1 can pay for one of targets 10 and 11, attacker 2 only for 10. Attacker 1 takes its favourite, 10,
// first; the path that then seats attacker 2 hands 10 over and moves 1 on to 11.
TEST(FlowNetwork, HandsATargetOverToSeatAnotherAttacker) {
    const BotTerritory first = Territory(1, 6);
    const BotTerritory second = Territory(2, 4);
    const BotTerritory near = Territory(10, 1);
    const BotTerritory far = Territory(11, 1);
    TerritoryBipartiteNetwork network;
    network.AddAttacker(first, 5);
    network.AddAttacker(second, 3);
    network.AddTarget(near, 3);
    network.AddTarget(far, 3);
    network.AddEdge({.Start = &first, .End = &near, .Score = 2}, 3);
    network.AddEdge({.Start = &first, .End = &far, .Score = 1}, 3);
    network.AddEdge({.Start = &second, .End = &near, .Score = 3}, 3);
    EXPECT_EQ(Assigned(network), (std::vector<std::pair<int, int>>{{111, 3}, {210, 3}}));
}

// Attackers 2 and then 1, three armies each; target 10 borders both and ranks above target 11, which borders only
// attacker 2. Attacker 2 takes 10 first; the next path hands 10 to attacker 1 and sends attacker 2 on to 11.
TEST(FlowNetwork, ReassignsAlongAPathThroughTheFirstAttackersTarget) {
    const BotTerritory first = Territory(1, 4);
    const BotTerritory second = Territory(2, 4);
    const BotTerritory shared = Territory(10, 1);
    const BotTerritory own = Territory(11, 1);
    TerritoryBipartiteNetwork network;
    network.AddAttacker(second, 3);
    network.AddAttacker(first, 3);
    network.AddTarget(shared, 3);
    network.AddTarget(own, 3);
    network.AddEdge({.Start = &second, .End = &shared, .Score = 2}, 3);
    network.AddEdge({.Start = &second, .End = &own, .Score = 1}, 3);
    network.AddEdge({.Start = &first, .End = &shared, .Score = 2}, 3);
    EXPECT_EQ(Assigned(network), (std::vector<std::pair<int, int>>{{211, 3}, {110, 3}}));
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
