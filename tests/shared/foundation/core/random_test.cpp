/*
 * Checks the random helpers mainly by repetition: Outcomes gathers the distinct results of many
 * draws, and the test compares them with the full set a helper may give. A missing value means the
 * range is too narrow, an extra one that it is too wide. The fixture holds a fixed seed while a
 * test runs, so results repeat from run to run.
 */
#include "shared/foundation/core/random.hpp"

#include <limits>
#include <set>

#include <gmock/gmock.h>

#include "shared/foundation/core/guid.hpp"

namespace quorvel::RandomUtility {
namespace {

using testing::ElementsAre;

class RandomTest : public testing::Test {
protected:
    /// Every result that many draws give.
    static auto Outcomes(auto draw) {
        // The set sorts its values and drops repeats, so expected values must be listed in
        // ascending order.
        std::set<decltype(draw())> outcomes;
        for (int i = 0; i < 500; ++i) {
            outcomes.insert(draw());
        }
        return outcomes;
    }

private:
    // A new fixture is built for each test, so each starts from seed 1 whatever ran before it.
    ScopedRandomSeed _seed{1};
};

TEST_F(RandomTest, ASeedReplaysAndLeavesTheOuterSequenceAlone) {
    const auto draw = [](std::uint64_t seed) {
        // Ends on return, once the guid is drawn, and puts the outer generator back.
        const ScopedRandomSeed scope(seed);
        return Guid::NewGuid();
    };
    // This is a copy, which foretells what the outer sequence gives next. After the four seeded
    // draws below, the live generator must still stand at the same place.
    Rng outer = RandomGenerator();
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(7), draw(8));
    EXPECT_EQ(RandomGenerator().NextBits(), outer.NextBits());
}

TEST_F(RandomTest, DrawsCoverTheirRangeAndNoMore) {
    EXPECT_THAT(Outcomes([] { return RandomNumber(0); }), ElementsAre(0));
    // The bounds may come in either order and the upper one is left out, so 7 and 3 give 3 to 6.
    // GenerateToken, below, refuses swapped bounds instead.
    EXPECT_THAT(Outcomes([] { return RandomNumberBetween(7, 3); }), ElementsAre(3, 4, 5, 6));
    EXPECT_THAT(Outcomes([] { return GenerateToken(2, 4, true).size(); }), ElementsAre(2, 3));
    EXPECT_THAT(Outcomes([] { return static_cast<int>(BellRandom(2, 5)); }), ElementsAre(2, 3, 4));
    using Limits = std::numeric_limits<int>;
    // The width of this range does not fit an int, so a difference computed in int would overflow;
    // seeing both signs shows that it does not collapse.
    EXPECT_THAT(Outcomes([] { return RandomNumberBetween(Limits::min(), Limits::max()) < 0; }),
                ElementsAre(false, true));
    EXPECT_THROW(RandomNumber(-1), std::out_of_range);
    EXPECT_THROW(GenerateToken(4, 2, true), std::out_of_range);
}

TEST_F(RandomTest, PicksAndShuffles) {
    std::vector list{1, 2, 3};
    // Three items have 3! = 6 orders, and all of them must turn up.
    EXPECT_EQ(Outcomes([&] { return OrderByRandom(list); }).size(), 6U);
    EXPECT_THAT(Outcomes([&] { return RandomWhere(list, [](int n) { return n != 2; }); }), ElementsAre(1, 3));
    EXPECT_THROW(Random(std::vector<int>()), AssertFailedException);

    HashSet<int> set{10, 20};
    // Each pick removes its item, so two picks give 10 and 20 in some order. A repeat would add up
    // to 20 or 40.
    EXPECT_EQ(ExtractRandomFromHashSet(set) + ExtractRandomFromHashSet(set), 30);
    EXPECT_EQ(ExtractRandomFromList(list) + ExtractRandomFromList(list) + ExtractRandomFromList(list), 6);
    EXPECT_THROW(ExtractRandomFromList(list), AssertFailedException);
}

TEST_F(RandomTest, WeightedPicksFollowTheirWeights) {
    EXPECT_THAT(Outcomes([] { return WeightedIndex(std::array{0.0, 0.0, 5.0}); }), ElementsAre(2));
    // When the weights sum to zero, any position may be picked.
    EXPECT_THAT(Outcomes([] { return WeightedIndex(std::array{0.0, 0.0}); }), ElementsAre(0, 1));
    int heavy = 0;
    for (int i = 0; i < 4000; ++i) {
        heavy += WeightedRandom(std::array{1, 3}, std::identity()) == 3;
    }
    // A share of 3 in 4 makes 3000 of 4000 draws. The standard deviation is about 27, so the
    // margin of 120 allows for more than four of them.
    EXPECT_NEAR(heavy, 3000, 120);
}

// Weights that add up to nothing, or are not numbers at all, still give a position inside the list, and an empty
// list gives none rather than one past its end.
TEST_F(RandomTest, WeightedPicksStayInsideTheListWhateverTheWeights) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // The sum decides what happens: -1 + 5 = 4 still follows the weights and never picks the
    // negative one, while -5 + 1 = -4 makes either position possible.
    EXPECT_THAT(Outcomes([] { return WeightedIndex(std::array{-1.0, 5.0}); }), ElementsAre(1));
    EXPECT_THAT(Outcomes([] { return WeightedIndex(std::array{-1.0, -2.0}); }), ElementsAre(0, 1));
    EXPECT_THAT(Outcomes([] { return WeightedIndex(std::array{-5.0, 1.0}); }), ElementsAre(0, 1));
    const auto inside = [](int count) { return testing::Each(testing::AllOf(testing::Ge(0), testing::Lt(count))); };
    // With NaN or infinity only the bounds are promised, not which position comes out.
    EXPECT_THAT(Outcomes([] { return WeightedIndex(std::array{kNaN, 1.0, 2.0}); }), inside(3));
    EXPECT_THAT(Outcomes([] { return WeightedIndex(std::array{kInfinity, 1.0}); }), inside(2));
    EXPECT_THAT(Outcomes([] { return WeightedRandom(std::array{-1, -3}, std::identity()); }), ElementsAre(-3, -1));
    EXPECT_THROW(WeightedIndex(std::span<const double>()), AssertFailedException);
    EXPECT_THROW(WeightedRandomIndex(std::vector<int>(), std::identity()), AssertFailedException);
}

}  // namespace
}  // namespace quorvel::RandomUtility
