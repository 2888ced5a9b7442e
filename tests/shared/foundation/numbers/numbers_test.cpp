/*
 * Checks how numbers are read, printed, rounded and converted, mostly by tables that put one input
 * beside the results expected of it. The NumberTexts tests run once per region, because the
 * machine's decimal marks and signs must not leak into the results; the other tests run once.
 * Limits, NaN and infinity recur because that is where the functions part ways: some saturate,
 * some throw and some give zero.
 */
#include <cmath>
#include <limits>

#include <gmock/gmock.h>

#include "shared/foundation/app/version.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/numeric.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "tests/support/locale.hpp"

namespace quorvel {
namespace {

using namespace SharedUtility;
using testing::ThrowsMessage;

constexpr int kMost = std::numeric_limits<int>::max();
constexpr int kLeast = std::numeric_limits<int>::min();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::nullopt_t kNone = std::nullopt;

class NumberTexts : public test::InEveryRegion {};
INSTANTIATE_TEST_SUITE_P(, NumberTexts, test::kRegions, test::RegionName);

TEST_P(NumberTexts, ParseByFourRules) {
    // Digits takes only a sign and digits. Whole takes any notation whose value is a whole number
    // that fits an int, such as 1.2e1. The last two differ in the comma: a decimal mark for one, a
    // thousands separator for the other, so "1,5" is 1.5 or 15. Space around the number is
    // ignored, and 1e999 is refused rather than read as infinity.
    const struct {
        const char* Text;
        std::optional<int> Digits;
        std::optional<int> Whole;
        std::optional<double> DecimalComma;
        std::optional<double> Grouped;
    } cases[] = {
        {" -7\t", -7, -7, -7, -7},
        {"+7", 7, 7, 7, 7},
        {"1.2e1", kNone, 12, 12, 12},
        {"12.5", kNone, kNone, 12.5, 12.5},
        {"1,5", kNone, kNone, 1.5, 15},
        {"1,000.5", kNone, kNone, kNone, 1000.5},
        {"1.5,0", kNone, kNone, kNone, kNone},
        {"2147483648", kNone, kNone, 2147483648, 2147483648},
        {"-Infinity", kNone, kNone, -kInfinity, -kInfinity},
        {"", kNone, kNone, kNone, kNone},
        {"+-1", kNone, kNone, kNone, kNone},
        {"1 2", kNone, kNone, kNone, kNone},
        {"0x10", kNone, kNone, kNone, kNone},
        {"inf", kNone, kNone, kNone, kNone},
        {"1e999", kNone, kNone, kNone, kNone},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(TryParseInt(row.Text), row.Digits);
        EXPECT_EQ(ParseIntOrNull(row.Text), row.Whole);
        EXPECT_EQ(TryParseDouble(row.Text), row.DecimalComma);
        EXPECT_EQ(TryParseGroupedDouble(row.Text), row.Grouped);
    }
}

TEST_P(NumberTexts, ParseDespiteDirectionMarksAndExplainFailures) {
    // Invisible direction marks, here U+061C after and U+200E before the number, are skipped.
    EXPECT_EQ(ParseDouble("2.5\u061C"), 2.5);
    EXPECT_EQ(ParseLongSafe("\u200E9000000000"), 9'000'000'000);
    EXPECT_EQ(ParseFloat("0,1"), 0.1f);
    // 1e39 is a good double but beyond the largest float, about 3.4e38, so it counts as a failure.
    EXPECT_EQ(ParseFloatOrZero("1e39"), 0);
    EXPECT_TRUE(ParseBool(" TRUE "));
    EXPECT_FALSE(ParseBool("yes"));
    EXPECT_THAT([] { ParseInt("12.0", "x"); }, ThrowsMessage<FormatError>("Did not parse to int: 12.0 debug=x"));
    EXPECT_THAT([] { ParseDouble("1,000.5", "x"); },
                ThrowsMessage<FormatError>("Did not parse to double: 1,000.5 debug=x"));
}

TEST_P(NumberTexts, PrintFifteenDigits) {
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is really 0.30000000000000004. An
    // exponent appears at 0.00001 and at 1.5e15, and negative zero loses its sign.
    const std::pair<double, const char*> cases[] = {
        {0.1 + 0.2, "0.3"},        {1.0 / 3, "0.333333333333333"}, {0.0001, "0.0001"}, {0.00001, "1E-05"},
        {1e14, "100000000000000"}, {-1.5e15, "-1.5E+15"},          {-0.0, "0"},        {kNaN, "NaN"},
        {kInfinity, "Infinity"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(DoubleToString(value), text);
    }
    EXPECT_EQ(FloatToString(0.1f), "0.1");
}

TEST_P(NumberTexts, RoundDecimalHalvesAwayFromZero) {
    // Value, decimals, the short text, and the text with its sign and trailing zeros. The double
    // nearest 1.005 lies slightly below it, yet the result is 1.01, so rounding follows the
    // decimal digits, not the binary value. The sign is chosen after rounding: -0.0004 becomes
    // +0.00.
    const std::tuple<double, int, const char*, const char*> cases[] = {
        {2.5, 0, "3", "+3"},
        {1.25, 1, "1.3", "+1.3"},
        {-1.25, 1, "-1.3", "-1.3"},
        {1.005, 2, "1.01", "+1.01"},
        {1.5, 3, "1.5", "+1.500"},
        {99.996, 2, "100", "+100.00"},
        {0.005, 2, "0.01", "+0.01"},
        {0.5, 0, "1", "+1"},
        {-0.0004, 2, "0", "+0.00"},
        {0, 0, "0", "+0"},
        {1e20, 1, "100000000000000000000", "+100000000000000000000.0"},
    };
    for (const auto& [value, decimals, plain, full] : cases) {
        EXPECT_EQ(ZkUtility::FormatFloat(value, decimals), plain);
        EXPECT_EQ(ZkUtility::FormatFloat(value, decimals, true, true), full);
    }
    EXPECT_EQ(ZkUtility::PercentageToString(0.125), "12.5%");
    EXPECT_THROW(ZkUtility::FormatFloat(1, -1), AssertFailedException);
}

TEST_P(NumberTexts, GroupDigitsAndCents) {
    EXPECT_EQ(ToCommaString(1234567), "1,234,567");
    EXPECT_EQ(ToCommaString(-123), "-123");
    // The sign is not counted as a digit; otherwise -123 above would come out with a comma after
    // the minus.
    EXPECT_EQ(ToCommaString(-123456), "-123,456");
    EXPECT_EQ(PadNumber(7, 3), "007");
    // The width is a minimum, so a longer number is not cut.
    EXPECT_EQ(PadNumber(1234, 3), "1234");
    EXPECT_EQ(CentsAsDollarsString(1999, true), "$19.99 USD");
    EXPECT_EQ(CentsAsDollarsString(7), "$0.07");
}

TEST_P(NumberTexts, AbbreviateLargeAmounts) {
    using namespace LargeNumberFormatter;
    using LargeNumberFormatter::Parse;
    // The suffix is chosen after rounding: 999.7 rounds to 1000 and so becomes 1K, and 999,500
    // becomes 1M. One decimal is shown for 9499 but none for 9500, which goes to 10K. Beyond the
    // last suffix the number itself grows, as in 2000^.
    const std::pair<double, const char*> cases[] = {
        {5.25, "5.3"},   {999.4, "999"},        {999.7, "1K"}, {9499, "9.5K"},  {9500, "10K"},
        {999'500, "1M"}, {-2'500'000, "-2.5M"}, {3e36, "3@"},  {2e48, "2000^"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(FormatNumber(value), text);
    }
    // In the whole-number form 2.5 goes up to 3, while 12.5 and 13.5 go to their even neighbours,
    // 12 and 14.
    EXPECT_EQ(FormatNumber(2.5, true), "3");
    EXPECT_EQ(FormatNumber(12.5, true), "12");
    EXPECT_EQ(FormatNumber(13.5, true), "14");
    // The last argument cuts instead of rounding, so 999.7 does not reach 1K.
    EXPECT_EQ(FormatNumber(999.7, false, 1, 0, true), "999");

    EXPECT_EQ(Parse("1.5k"), 1500);
    // An "e" followed by digits is an exponent, whereas the "E" that ends the next text is a
    // suffix worth 1e18.
    EXPECT_EQ(Parse("2e5"), 200'000);
    EXPECT_EQ(Parse("3E"), 3e18);
    EXPECT_EQ(Parse("1,500"), 1500);
    for (const char* text : {"", "K", "12x", "1K5"}) {
        EXPECT_THROW(Parse(text), FormatError) << text;
    }
}

TEST(Rounding, EachKindTreatsHalvesAndSignsItsOwnWay) {
    // Ceiling goes away from zero, so -2.1 gives -3 where std::ceil would give -2. Floor goes down
    // for both signs. NaN gives 0 in every column.
    const struct {
        double Value;
        int HalfAway, HalfTowardZero, HalfEven, AwayFromZero, Down;
    } cases[] = {{2.5, 3, 2, 2, 3, 2},       {-2.5, -3, -2, -2, -3, -3}, {3.5, 4, 3, 4, 4, 3},
                 {-2.6, -3, -3, -3, -3, -3}, {-2.1, -2, -2, -2, -3, -3}, {4, 4, 4, 4, 4, 4},
                 {kNaN, 0, 0, 0, 0, 0}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Value);
        EXPECT_EQ(Round(row.Value, Halves::AwayFromZero), row.HalfAway);
        EXPECT_EQ(Round(row.Value, Halves::TowardZero), row.HalfTowardZero);
        EXPECT_EQ(RoundHalfEven(row.Value), row.HalfEven);
        EXPECT_EQ(Ceiling(row.Value), row.AwayFromZero);
        EXPECT_EQ(Floor(row.Value), row.Down);
    }
}

TEST(Rounding, StopsAtTheLimitsOrSaysSo) {
    EXPECT_EQ(Round(3e9, Halves::AwayFromZero, BeyondRange::Saturates), kMost);
    // This is 2^31, one above kMost and the nearest float to it, so it gives the limit instead of
    // throwing as -3e9f does below.
    EXPECT_EQ(RoundF(0x1p31f), kMost);
    EXPECT_THAT([] { Round(3e9); }, ThrowsMessage<std::runtime_error>("Round exceeded max limit"));
    EXPECT_THAT([] { RoundF(-3e9f); }, ThrowsMessage<std::runtime_error>("RoundF exceeded min limit"));
    EXPECT_EQ(TruncateToInt(-kInfinity), kLeast);
    // Plain int arithmetic would overflow here, which is undefined behaviour.
    EXPECT_EQ(SaturatingAdd(kMost, 1), kMost);
    EXPECT_EQ(SaturatingMultiply(kMost, -2), kLeast);
}

TEST(Rounding, EveryWholePercentageComesBackWhole) {
    // In doubles 0.29 * 100 is 28.999999999999996, which bare truncation would turn into 28.
    for (int percent = -300; percent <= 300; ++percent) {
        EXPECT_EQ(TruncateToPercent(percent / 100.0), percent);
    }
    // The allowance for noise is no rounding: 12.9 is still cut to 12.
    EXPECT_EQ(TruncateToPercent(0.129), 12);
}

TEST(Numeric, SmallFunctions) {
    EXPECT_EQ(PowInt(3, 0), 1);
    EXPECT_EQ(PowInt(-2, 3), -8);
    // Overflow wraps here instead of saturating or throwing: 2^31 comes back as the least int.
    EXPECT_EQ(PowInt(2, 31), kLeast);
    EXPECT_THROW(PowInt(2, -1), AssertFailedException);
    // NaN sorts below negative infinity and equal to itself, which gives doubles a complete order.
    EXPECT_EQ(CompareDoubles(kNaN, -kInfinity), -1);
    EXPECT_EQ(CompareDoubles(kNaN, kNaN), 0);
    // The bounds may be given in either order, and the larger one is outside the range.
    EXPECT_TRUE(IsBetween(5, 9, 1));
    EXPECT_FALSE(IsBetween(9, 9, 1));
    // Sorted, the values are 1, 3, 5, 9. An even count takes the upper of the two middle ones, not
    // their mean, 4.
    EXPECT_EQ(MedianD(std::array{9.0, 1.0, 5.0, 3.0}), 5);
    // One more than the largest number, wherever it stands in the list.
    EXPECT_EQ(NextSequence(std::array{4, 9, 2}), 10);
    EXPECT_EQ(PercentToExponent(0.5f), 0.75f);
    EXPECT_TRUE(PointIsInTriangle(0, 0, 4, 0, 0, 4, 1, 1));
    // A point on an edge is outside, and a triangle shrunk to one point contains nothing, not even
    // that point.
    EXPECT_FALSE(PointIsInTriangle(0, 0, 4, 0, 0, 4, 2, 0));
    EXPECT_FALSE(PointIsInTriangle(1, 1, 1, 1, 1, 1, 1, 1));
}

TEST(Numeric, ASinglePrecisionValueComesBackAsTheDecimalItShows) {
    constexpr float kLargestFloat = std::numeric_limits<float>::max();
    // Widening 2.1f directly gives 2.0999999046..., so the value must go by its shortest decimal
    // form. The largest float shows as 3.4028235e38, slightly above its exact value, and must
    // still convert back instead of counting as too large.
    const std::pair<float, double> cases[] = {{2.1f, 2.1},   {0.1f, 0.1},   {25.f, 25},
                                              {-3.3f, -3.3}, {1e-7f, 1e-7}, {kLargestFloat, 3.4028235e38}};
    for (const auto& [single, shown] : cases) {
        EXPECT_EQ(ToDouble(single), shown) << single;
        EXPECT_EQ(ToFloat(ToDouble(single)), single) << "and goes back to the same float";
    }
    EXPECT_EQ(ToDouble(kNone), kNone);
    EXPECT_EQ(ToFloat(kNone), kNone);
    EXPECT_EQ(ToDouble(std::numeric_limits<float>::infinity()), kInfinity);
    // NaN is not equal to itself, so it cannot stand in the table.
    EXPECT_TRUE(std::isnan(*ToDouble(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(ToFloat(1e300), kLargestFloat) << "beyond the floats it stops at the largest";
    EXPECT_EQ(ToFloat(-1e300), -kLargestFloat);
    // Infinity stays infinite; only finite values stop at the largest float.
    EXPECT_EQ(ToFloat(-kInfinity), -std::numeric_limits<float>::infinity());
}

TEST(Versions, CompareByTheirNumbers) {
    // Parts compare as numbers, so 5.9 comes before 5.10, and a leading "v" is ignored. A missing
    // part ranks below a zero, a part that is no number counts as zero, and an empty part is
    // skipped.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"v5.23.0", "5.23", 1}, {"v5.23.0", "5.23.0", 0}, {"5.9", "5.10", -1}, {"5.x", "5.0", 0}, {"5..1", "5.1", 0}};
    for (const auto& [first, second, order] : cases) {
        EXPECT_EQ(Version::CompareVersions(first, second), order) << first;
        // Swapping the two versions must flip the sign, as sorting relies on.
        EXPECT_EQ(Version::CompareVersions(second, first), -order) << first;
    }
}

}  // namespace
}  // namespace quorvel
