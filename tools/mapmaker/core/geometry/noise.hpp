#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tools/mapmaker/core/geometry/shape.hpp"

namespace quorvel::mapmaker {

/// Chance that comes out the same with every standard library, so that a recipe always draws the same map.
class Dice {
public:
    explicit Dice(uint64_t seed) : _state(seed) {}

    /// From 0 up to, but not including, 1.
    double Fraction();
    size_t Below(size_t limit) { return static_cast<size_t>(Fraction() * static_cast<double>(limit)); }

    template <class T>
    void Shuffle(std::vector<T>& items) {
        for (size_t i = items.size(); i > 1; --i) {
            std::swap(items[i - 1], items[Below(i)]);
        }
    }

private:
    uint64_t _state;
};

/// Fractal hills and valleys between about -1 and 1: the largest are `Wavelength` wide, the finest a few units.
struct Noise {
    uint64_t Seed = 0;
    double Wavelength = 100;
    /// How much of its height each octave passes on to the next finer one.
    double Roughness = 0.55;

    double At(Point point) const;
    /// Two independent values, for pushing a point about.
    Point Offset(Point point) const;
};

}  // namespace quorvel::mapmaker
