#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace quorvel {

/// A list of amounts that is added to a total one after the other, again and again, such as a step's income: the
/// same total, to the bit, as `total += amount` for each amount in turn.
///
/// A double of [2^e, 2^(e+1)) is a multiple of its binade's unit 2^(e-52), so adding an amount to it and rounding
/// adds the amount rounded to a multiple of that unit, whatever the total, unless the amount lies halfway between
/// two multiples (which rounds to the even total) or the sum leaves the binade. While neither happens, the whole
/// list adds one sum of rounded amounts, worked out once for the binade: one addition rather than one an amount.
class RepeatedSum {
public:
    RepeatedSum() = default;
    explicit RepeatedSum(std::vector<double> amounts) : _amounts(std::move(amounts)) {}

    const std::vector<double>& Amounts() const { return _amounts; }

    /// `total` with every amount added to it in turn, each sum rounded as `+` rounds it.
    double AddTo(double total);

private:
    /// What the list adds to any total of one binade, or nothing where an amount must be added by itself.
    struct Binade {
        int Exponent = 0;
        double End = 0;  ///< 2^(e+1).
        std::optional<double> Sum;
    };

    double AddInTurn(double total) const;
    std::optional<double> SumIn(int exponent) const;

    std::vector<double> _amounts;
    /// The binades last met, as a list may be added to two totals in turn (an amount and its running count).
    std::array<std::optional<Binade>, 2> _binades;
    std::size_t _nextBinade = 0;
};

}  // namespace quorvel
