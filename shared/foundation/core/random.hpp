#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <iterator>
#include <numeric>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/random_lcg.hpp"

namespace quorvel {

/// A small, fast generator (xoshiro256**) that gives the same sequence for a seed on every platform, which the
/// standard distributions do not. Not for secrets.
class Rng {
public:
    explicit Rng(std::uint64_t seed);
    /// Draws from the linear congruential generator instead: `Next(max)` is then `NextDouble() * max` cut toward
    /// zero, as the Idle challenges' recorded plays expect.
    explicit Rng(RandomLCG lcg) : _state{}, _lcg(lcg) {}

    std::uint64_t NextBits() {
        if (_lcg) [[unlikely]] {
            return std::uint64_t{static_cast<std::uint32_t>(_lcg->Next())} << 32;
        }
        const std::uint64_t result = std::rotl(_state[1] * 5, 7) * 9;
        const std::uint64_t shifted = _state[1] << 17;
        _state[2] ^= _state[0];
        _state[3] ^= _state[1];
        _state[1] ^= _state[2];
        _state[0] ^= _state[3];
        _state[2] ^= shifted;
        _state[3] = std::rotl(_state[3], 45);
        return result;
    }

    /// From 0 to `max` - 1, and 0 when `max` is 0. A negative bound throws `std::out_of_range`.
    int Next(int max);

    /// In [0, 1).
    double NextDouble() {
        if (_lcg) [[unlikely]] {
            return _lcg->NextDouble();
        }
        return static_cast<double>(NextBits() >> 11) * 0x1p-53;
    }

private:
    std::array<std::uint64_t, 4> _state;
    std::optional<RandomLCG> _lcg;
};

namespace RandomUtility {

inline constexpr std::string_view FriendlyTokenChars = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr std::string_view AllTokenChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890!@#$%^*";

/// The generator behind every draw that names no other. Each thread has its own, seeded by the system on first use.
Rng& RandomGenerator();

/// From 0 to `max` - 1.
int RandomNumber(int max);
/// In [0, 1).
double RandomPercentage();
/// In [0, 1), for the combat rolls of a turn that has taken long to resolve. It is the same draw on the same
/// generator, so that a seeded replay of a turn fights the same battles however long the turn took.
double RandomPercentageFast();
/// From the smaller bound up to, not including, the larger.
int RandomNumberBetween(int p1, int p2);
float RandomNumberBetweenF(float p1, float p2);
/// In [min, max), most often near the middle.
double BellRandom(double min, double max, Rng& rng = RandomGenerator());
/// From `minLength` up to, not including, `maxLength` characters; exactly so many when the two are equal.
std::string GenerateToken(int minLength, int maxLength, bool friendlyCharsOnly);

/// A copy of one element, each as likely as any other.
template <std::ranges::forward_range Range>
std::ranges::range_value_t<Range> Random(Range&& items, Rng& rng = RandomGenerator()) {
    const int count = static_cast<int>(std::ranges::distance(items));
    Assert::Fatal(count > 0, "Empty array passed to Random()");
    return *std::ranges::next(std::ranges::begin(items), rng.Next(count));
}

template <std::ranges::forward_range Range, class Predicate>
std::ranges::range_value_t<Range> RandomWhere(Range&& items, Predicate match, Rng& rng = RandomGenerator()) {
    std::vector<std::ranges::iterator_t<Range>> matches;
    for (auto item = std::ranges::begin(items); item != std::ranges::end(items); ++item) {
        if (std::invoke(match, *item)) {
            matches.push_back(item);
        }
    }
    return *Random(matches, rng);
}

template <std::ranges::random_access_range Range>
void RandomizeOrder(Range& items, Rng& rng = RandomGenerator()) {
    const auto first = std::ranges::begin(items);
    for (int count = static_cast<int>(std::ranges::ssize(items)); count > 1; --count) {
        std::ranges::iter_swap(first + rng.Next(count), first + (count - 1));
    }
}

/// A shuffled copy.
template <std::ranges::input_range Range>
auto OrderByRandom(Range&& items, Rng& rng = RandomGenerator()) {
    std::vector<std::ranges::range_value_t<Range>> shuffled;
    for (auto&& item : items) {
        shuffled.push_back(item);
    }
    RandomizeOrder(shuffled, rng);
    return shuffled;
}

template <class T>
T ExtractRandomFromList(std::vector<T>& list) {
    Assert::Fatal(!list.empty(), "Empty list");
    const auto position = list.begin() + RandomNumber(static_cast<int>(list.size()));
    T item = std::move(*position);
    list.erase(position);
    return item;
}

template <class T>
T ExtractRandomFromHashSet(HashSet<T>& set) {
    Assert::Fatal(!set.empty(), "Empty list");
    T item = Random(set);
    set.erase(item);
    return item;
}

/// A position, chosen with a chance in proportion to its weight; uniformly when all are zero. A negative weight, or
/// one that is not a number, never leads outside the list: what the walk cannot place is drawn uniformly. The list
/// must not be empty.
int WeightedIndex(std::span<const double> weights);

template <std::ranges::forward_range Range, class Weight>
std::vector<double> WeightsOf(Range& items, Weight& weightSelector) {
    std::vector<double> weights;
    for (auto&& item : items) {
        weights.push_back(static_cast<double>(std::invoke(weightSelector, item)));
    }
    return weights;
}

template <std::ranges::forward_range Range, class Weight>
int WeightedRandomIndex(Range&& items, Weight weightSelector) {
    return WeightedIndex(WeightsOf(items, weightSelector));
}

/// An element chosen the same way, or uniformly when the weights do not add up to more than zero.
template <std::ranges::forward_range Range, class Weight>
std::ranges::range_value_t<Range> WeightedRandom(Range&& items, Weight weightSelector) {
    const std::vector<double> weights = WeightsOf(items, weightSelector);
    if (std::accumulate(weights.begin(), weights.end(), 0.0) <= 0) {
        return Random(items);
    }
    return *std::ranges::next(std::ranges::begin(items), WeightedIndex(weights));
}

}  // namespace RandomUtility

/// Seeds this thread's shared generator for a scope, so that a test or a bug report replays exactly.
class ScopedRandomSeed {
public:
    explicit ScopedRandomSeed(std::uint64_t seed);
    ~ScopedRandomSeed();
    ScopedRandomSeed(const ScopedRandomSeed&) = delete;
    ScopedRandomSeed& operator=(const ScopedRandomSeed&) = delete;

private:
    Rng _previous;
};

}  // namespace quorvel
