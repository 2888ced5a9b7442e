#include "shared/foundation/core/random.hpp"

#include <algorithm>
#include <numeric>
#include <random>
#include <stdexcept>

namespace quorvel {
namespace {

std::uint64_t SystemSeed() {
    std::random_device device;
    return std::uint64_t{device()} << 32 | device();
}

/// Scales 32 random bits to [0, bound), drawing again in the few cases that would favour some results.
std::uint32_t Below(std::uint32_t bound, Rng& rng) {
    std::uint64_t scaled = (rng.NextBits() >> 32) * bound;
    while (static_cast<std::uint32_t>(scaled) < bound && static_cast<std::uint32_t>(scaled) < -bound % bound) {
        scaled = (rng.NextBits() >> 32) * bound;
    }
    return static_cast<std::uint32_t>(scaled >> 32);
}

}  // namespace

// SplitMix64 spreads the seed, so that neighbouring seeds give unrelated sequences.
Rng::Rng(std::uint64_t seed) {
    for (std::uint64_t& word : _state) {
        word = seed += 0x9E3779B97F4A7C15;
        word = (word ^ (word >> 30)) * 0xBF58476D1CE4E5B9;
        word = (word ^ (word >> 27)) * 0x94D049BB133111EB;
        word ^= word >> 31;
    }
}

int Rng::Next(int max) {
    if (max < 0) {
        throw std::out_of_range("The bound of a random number cannot be negative");
    }
    if (_lcg) {
        return _lcg->Next(max);
    }
    return static_cast<int>(Below(static_cast<std::uint32_t>(max), *this));
}

namespace RandomUtility {

Rng& RandomGenerator() {
    thread_local Rng generator(SystemSeed());
    return generator;
}

int RandomNumber(int max) {
    return RandomGenerator().Next(max);
}

double RandomPercentage() {
    return RandomGenerator().NextDouble();
}

double RandomPercentageFast() {
    return RandomPercentage();
}

int RandomNumberBetween(int p1, int p2) {
    const std::int64_t low = std::min(p1, p2);
    const auto width = static_cast<std::uint32_t>(std::max(p1, p2) - low);
    return static_cast<int>(low + Below(width, RandomGenerator()));
}

float RandomNumberBetweenF(float p1, float p2) {
    const auto [low, high] = std::minmax(p1, p2);
    return low + (high - low) * static_cast<float>(RandomPercentage());
}

double BellRandom(double min, double max, Rng& rng) {
    const double half = (max - min) * 0.5;
    const double first = rng.NextDouble();
    const double second = rng.NextDouble();
    return half * second + half * first + min;
}

std::string GenerateToken(int minLength, int maxLength, bool friendlyCharsOnly) {
    const int length = minLength == maxLength ? minLength : minLength + RandomNumber(maxLength - minLength);
    std::string token;
    for (int i = 0; i < length; ++i) {
        token += Random(friendlyCharsOnly ? FriendlyTokenChars : AllTokenChars);
    }
    return token;
}

int WeightedIndex(std::span<const double> weights) {
    // An empty list has no position to give: a fallback of 0 would index past its end.
    Assert::Fatal(!weights.empty(), "Empty list");
    double remainder = std::accumulate(weights.begin(), weights.end(), 0.0) * RandomPercentage();

    // A weight may be zero or negative, and then the order of the walk matters: it must favour no position.
    std::vector<int> positions(weights.size());
    std::iota(positions.begin(), positions.end(), 0);
    RandomizeOrder(positions);
    for (const int position : positions) {
        remainder -= weights[position];
        if (remainder <= 0) {
            return position;
        }
    }
    return RandomNumber(static_cast<int>(weights.size()));
}

}  // namespace RandomUtility

ScopedRandomSeed::ScopedRandomSeed(std::uint64_t seed)
    : _previous(std::exchange(RandomUtility::RandomGenerator(), Rng(seed))) {}

ScopedRandomSeed::~ScopedRandomSeed() {
    RandomUtility::RandomGenerator() = _previous;
}

}  // namespace quorvel
