/*
 * Compares RepeatedSum with plain addition, bit for bit. ExpectSameSums sends two totals of
 * different size through one RepeatedSum in alternation, so whatever the object keeps between
 * calls must serve both, while InTurn works out the expected values beside it. A table supplies
 * the rounding edges, a seeded generator supplies long lists, and a last test takes NaN and the
 * infinities, where bits are not compared.
 */
#include "shared/foundation/numbers/repeated_sum.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gmock/gmock.h>

namespace quorvel {
namespace {

// The reference result. Amounts go in from left to right, because double addition is not
// associative and another order may round differently; an empty list returns the total untouched.
double InTurn(double total, const std::vector<double>& amounts) {
    for (const double amount : amounts) {
        total += amount;
    }
    return total;
}

/// Adds the list to the total again and again, and to a running count beside it, as a step's income does, and
/// compares every sum with the additions one at a time, bit for bit.
void ExpectSameSums(const std::vector<double>& amounts, double total, double count, int steps) {
    RepeatedSum sum(amounts);
    double expectedTotal = total;
    double expectedCount = count;
    for (int step = 0; step < steps; ++step) {
        total = sum.AddTo(total);
        count = sum.AddTo(count);
        expectedTotal = InTurn(expectedTotal, amounts);
        expectedCount = InTurn(expectedCount, amounts);
        // Comparing bits tells 0.0 from -0.0, which == would call equal. The assertion leaves this
        // helper at the first difference, since later steps would only carry the same error on.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(total), std::bit_cast<std::uint64_t>(expectedTotal))
            << "step " << step << ": " << total << " against " << expectedTotal;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(count), std::bit_cast<std::uint64_t>(expectedCount)) << "step " << step;
    }
}

TEST(ARepeatedSum, GivesTheSumsOfAddingEachAmountInTurn) {
    // The gap between neighbouring doubles from 1 up to 2. Added to 1, half a gap is a tie and
    // falls back to 1, which is even, and one and a half gaps then tie again and rise to two gaps.
    // To 3, where the gap is twice as wide, neither amount is a tie.
    constexpr double kUnitOfOne = 0x1p-52;
    const struct {
        const char* Case;
        std::vector<double> Amounts;
        double Total;
        double Count;
        int Steps;
    } cases[] = {
        {"an income of tenths", {0.1, 0.2, 0.30000000000000004, 0.7, 1.1}, 1000, 0, 2000},
        {"amounts far below the total's unit", {1e-9, 3e-12, 2.5e-10}, 1e9, 1e6, 500},
        {"across many binades from nothing", {0.123, 4.56, 78.9}, 0, 1e-300, 3000},
        {"amounts halfway between two units, which round to even",
         {0.5 * kUnitOfOne, 1.5 * kUnitOfOne, 0.25},
         1,
         3,
         400},
        {"a halfway amount in the binade of the total alone", {3 * 0x1p-33, 0x1p-30, 0x1p-40}, 0x1p20, 0x1p10, 300},
        {"amounts larger than the total", {1e6, 2e6, 0.5}, 1, 7, 300},
        {"a negative amount", {5, -3, 0.1}, 100, 0, 300},
        {"zeros of both signs", {0.0, -0.0, 2.0}, 1.5, -0.0, 100},
        {"a subnormal amount", {std::numeric_limits<double>::denorm_min(), 1e-310, 1}, 1e-308, 2, 100},
        {"totals near the largest doubles", {1e300, 3e299}, 1e307, 1e308, 50},
        {"one amount", {0.1}, 10, 0, 100},
        {"no amount", {}, 10, 0, 10},
    };
    for (const auto& c : cases) {
        // The assertions lie in a shared helper, so a failure needs the case's name beside it.
        SCOPED_TRACE(c.Case);
        ExpectSameSums(c.Amounts, c.Total, c.Count, c.Steps);
    }
}

TEST(ARepeatedSum, GivesTheSumsOfAddingEachAmountInTurnForRandomIncomes) {
    // A fixed seed repeats the same lists on each run, so a failure can be reproduced.
    std::mt19937_64 random(47);
    // Drawing the exponent rather than the amount spreads the amounts evenly over the scales from
    // 1e-6 to 1e4.
    std::uniform_real_distribution<double> magnitude(-6, 4);
    for (int income = 0; income < 40; ++income) {
        std::vector<double> amounts(std::uniform_int_distribution<int>(2, 400)(random));
        for (double& amount : amounts) {
            amount = std::pow(10.0, magnitude(random));
        }
        const double total = std::pow(10.0, std::uniform_real_distribution<double>(-2, 9)(random));
        ExpectSameSums(amounts, total, 0, 1500);
    }
}

TEST(ARepeatedSum, LeavesNotANumberAndTheInfinitiesAsAddingInTurnDoes) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    RepeatedSum sum({1, 2, 3});
    // NaN equals nothing, itself included, so isnan has to do the check.
    EXPECT_TRUE(std::isnan(sum.AddTo(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(sum.AddTo(kInfinity), kInfinity);
    EXPECT_EQ(sum.AddTo(-kInfinity), -kInfinity);
    RepeatedSum withInfinity({1, kInfinity});
    EXPECT_EQ(withInfinity.AddTo(5), kInfinity);
}

}  // namespace
}  // namespace quorvel
