/*
 * Makes repeatable randomness out of integer hashing: a stream of fractions for Dice and smooth
 * fractal hills for Noise. Dice moves its state on with each draw, while Noise keeps none and can
 * be asked about points in any order.
 */
#include "tools/mapmaker/core/geometry/noise.hpp"

#include <cmath>

#include <glm/common.hpp>

namespace quorvel::mapmaker {
namespace {

constexpr double kFinestWavelength = 5;

// The finaliser of SplitMix64.
uint64_t Mix(uint64_t value) {
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9;
    value = (value ^ (value >> 27)) * 0x94d049bb133111eb;
    return value ^ (value >> 31);
}

double GradientNoise(uint64_t seed, Point point) {
    const Point cell = glm::floor(point);
    const Point within = point - cell;
    const auto slope = [&](int dx, int dy) {
        // By way of int64_t, since a cell may be negative and a negative double has no defined
        // conversion to uint64_t.
        const auto x = static_cast<uint64_t>(static_cast<int64_t>(cell.x) + dx);
        const auto y = static_cast<uint64_t>(static_cast<int64_t>(cell.y) + dy);
        const uint64_t hash = Mix(seed + x * 0x9e3779b97f4a7c15 + y * 0xc2b2ae3d27d4eb4f);
        const Point gradient = Point(hash & 0xffff, (hash >> 16) & 0xffff) / 32768.0 - 1.0;
        return glm::dot(gradient, within - Point(dx, dy));
    };
    // The curve is flat at 0 and 1, so slopes meet without a crease at cell edges.
    const Point ease = within * within * (3.0 - 2.0 * within);
    return 2 *
           std::lerp(std::lerp(slope(0, 0), slope(1, 0), ease.x), std::lerp(slope(0, 1), slope(1, 1), ease.x), ease.y);
}

}  // namespace

double Dice::Fraction() {
    _state += 0x9e3779b97f4a7c15;
    // The top 53 bits fit a double exactly, so the result stays below 1.
    return static_cast<double>(Mix(_state) >> 11) * 0x1p-53;
}

double Noise::At(Point point) const {
    double sum = 0;
    double height = 1;
    uint64_t seed = Seed;
    // A wavelength of 100 gives five octaves: 100, 50, 25, 12.5 and 6.25.
    for (double wavelength = Wavelength; wavelength >= kFinestWavelength; wavelength /= 2) {
        // Each octave is turned, so that no direction stands out.
        point = {0.8 * point.x - 0.6 * point.y, 0.6 * point.x + 0.8 * point.y};
        seed = Mix(seed + 1);
        sum += height * GradientNoise(seed, point / wavelength);
        height *= Roughness;
    }
    return sum;
}

Point Noise::Offset(Point point) const {
    return {At(point), Noise{~Seed, Wavelength, Roughness}.At(point)};
}

}  // namespace quorvel::mapmaker
