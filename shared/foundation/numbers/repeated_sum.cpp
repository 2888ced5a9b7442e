#include "shared/foundation/numbers/repeated_sum.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvel {
namespace {

/// A double's significand has 53 bits.
constexpr int kSignificandBits = std::numeric_limits<double>::digits;
constexpr double kTwoTo53 = 9007199254740992.0;

}  // namespace

double RepeatedSum::AddTo(double total) {
    // Totals of no binade of normal numbers, and those at which the list is short, are added in turn.
    if (!(total >= std::numeric_limits<double>::min()) || !std::isfinite(total) || _amounts.size() < 2) {
        return AddInTurn(total);
    }
    const int exponent = std::ilogb(total);
    const Binade* kept = nullptr;
    for (const std::optional<Binade>& binade : _binades) {
        if (binade && binade->Exponent == exponent) {
            kept = &*binade;
        }
    }
    if (!kept) {
        std::optional<Binade>& slot = _binades[_nextBinade];
        _nextBinade = (_nextBinade + 1) % _binades.size();
        slot = Binade{.Exponent = exponent, .End = std::ldexp(1.0, exponent + 1), .Sum = SumIn(exponent)};
        kept = &*slot;
    }
    if (kept->Sum) {
        // Both are multiples of the binade's unit, so that a sum still within the binade is exact; a sum at or past
        // its end is rounded as well as out of it, and is made again in turn.
        const double sum = total + *kept->Sum;
        if (sum < kept->End) {
            return sum;
        }
    }
    return AddInTurn(total);
}

double RepeatedSum::AddInTurn(double total) const {
    for (const double amount : _amounts) {
        total += amount;
    }
    return total;
}

std::optional<double> RepeatedSum::SumIn(int exponent) const {
    const int unitExponent = exponent - (kSignificandBits - 1);
    std::int64_t units = 0;
    for (const double amount : _amounts) {
        // Scaling by a power of two is exact while it neither overflows nor falls below the normal numbers.
        const double inUnits = std::ldexp(amount, -unitExponent);
        if (!(inUnits >= 0) || !(inUnits < kTwoTo53) ||
            (inUnits != 0 && inUnits < std::numeric_limits<double>::min())) {
            return std::nullopt;
        }
        const double whole = std::floor(inUnits);
        const double part = inUnits - whole;
        if (part == 0.5) {
            return std::nullopt;
        }
        units += static_cast<std::int64_t>(whole) + (part > 0.5 ? 1 : 0);
        // The sum stays exact, and within the binade only while below this.
        if (units >= static_cast<std::int64_t>(kTwoTo53)) {
            return std::nullopt;
        }
    }
    return std::ldexp(static_cast<double>(units), unitExponent);
}

}  // namespace quorvel
