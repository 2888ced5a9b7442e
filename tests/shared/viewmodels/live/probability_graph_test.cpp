#include <gmock/gmock.h>

#include "shared/viewmodels/live/probability_graph_vm.hpp"

namespace quorvel {
namespace {

TEST(ProbabilityGraph, RangeFollowsTheKillRate) {
    int simulated = 0;
    // A made-up combat: each attacker beyond ten adds four points of chance.
    ProbabilityGraphVM graph(0.6, 10, [&simulated](int attackers, int) {
        ++simulated;
        return std::clamp((attackers - 10) * 4, 0, 100);
    });
    EXPECT_EQ(graph.MinProbability(), 7);
    EXPECT_EQ(graph.ProbabilityPointsToDo(), 15);
    const std::vector<int>& data = graph.Data();
    EXPECT_TRUE(graph.IsComplete());
    // Hopeless and certain counts cut the series short rather than count as points.
    EXPECT_LT(simulated, 36);
    // Never less likely with more attackers, and certain at the end.
    EXPECT_TRUE(std::ranges::is_sorted(data));
    EXPECT_EQ(data.back(), 100);
    EXPECT_EQ(graph.Tick(), 1);
}

TEST(ProbabilityGraph, SmallTargetsStartAtNoAttackers) {
    ProbabilityGraphVM graph(0.6, 2, [](int attackers, int) { return attackers >= 4 ? 100 : attackers * 30; });
    EXPECT_EQ(graph.MinProbability(), 0);
    const std::vector<int>& data = graph.Data();
    ASSERT_GE(data.size(), 4u);
    EXPECT_THAT(std::vector(data.begin() + 1, data.begin() + 4), testing::ElementsAre(30, 60, 90));
}

TEST(ProbabilityGraph, Texts) {
    EXPECT_EQ(ProbabilityGraphVM::AttackingString(1, 12),
              "Attacking with 1 army gives approximately 12% chance of "
              "taking the territory");
    EXPECT_EQ(ProbabilityGraphVM::AttackingString(7, 80),
              "Attacking with 7 armies gives approximately 80% chance of "
              "taking the territory");
}

}  // namespace
}  // namespace quorvel
