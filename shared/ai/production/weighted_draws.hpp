#pragma once

#include <cmath>

#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"

// A long front has thousands of options and takes as many draws, too many to walk the whole list for each. All weights
// must be positive.
namespace quorvel::Prod {

/// Shuffles as if by drawing the items one after another, each with a chance in proportion to its weight.
template <class T>
void WeightedShuffle(std::vector<T>& items, auto weight) {
    // Each item gets a random waiting time whose mean is the inverse of its weight.
    SharedUtility::SortBy(items, [&](const T& item) {
        return -std::log(1 - RandomUtility::RandomPercentage()) / std::invoke(weight, item);
    });
}

/// Draws positions again and again from one list of weights.
class WeightedUrn {
public:
    explicit WeightedUrn(std::vector<double> weights) : _runningTotals(std::move(weights)) {
        std::partial_sum(_runningTotals.begin(), _runningTotals.end(), _runningTotals.begin());
    }

    std::size_t Draw() const {
        const double point = RandomUtility::RandomPercentage() * _runningTotals.back();
        return std::upper_bound(_runningTotals.begin(), _runningTotals.end() - 1, point) - _runningTotals.begin();
    }

private:
    std::vector<double> _runningTotals;
};

}  // namespace quorvel::Prod
