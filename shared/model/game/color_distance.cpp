#include "shared/model/game/color_distance.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quorvel {
namespace {

struct Lab {
    double L = 0, A = 0, B = 0;
};

double Linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

/// sRGB under the D65 white.
Lab ToLab(const GameColor& color) {
    const double r = Linear(color.R()), g = Linear(color.G()), b = Linear(color.B());
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

double Degrees(double radians) {
    const double degrees = radians * 180 / std::numbers::pi;
    return degrees < 0 ? degrees + 360 : degrees;
}

double Pow7(double v) {
    return v * v * v * v * v * v * v;
}

}  // namespace

double ColorDifference(const GameColor& first, const GameColor& second) {
    constexpr double kLightness = 2;
    const Lab p = ToLab(first), q = ToLab(second);
    const double meanChroma = (std::hypot(p.A, p.B) + std::hypot(q.A, q.B)) / 2;
    const double g = 0.5 * (1 - std::sqrt(Pow7(meanChroma) / (Pow7(meanChroma) + Pow7(25))));
    const double a1 = (1 + g) * p.A, a2 = (1 + g) * q.A;
    const double c1 = std::hypot(a1, p.B), c2 = std::hypot(a2, q.B);
    const double h1 = Degrees(std::atan2(p.B, a1)), h2 = Degrees(std::atan2(q.B, a2));
    const bool grey = c1 * c2 == 0;

    double dh = grey ? 0 : h2 - h1;
    dh += dh > 180 ? -360 : dh < -180 ? 360 : 0;
    const double dL = q.L - p.L, dC = c2 - c1;
    const double dH = 2 * std::sqrt(c1 * c2) * std::sin(Radians(dh / 2));

    const double meanL = (p.L + q.L) / 2, meanC = (c1 + c2) / 2;
    double meanH = h1 + h2;
    if (!grey) {
        meanH = std::abs(h1 - h2) <= 180 ? meanH / 2 : (meanH < 360 ? meanH + 360 : meanH - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(Radians(meanH - 30)) + 0.24 * std::cos(Radians(2 * meanH)) +
                     0.32 * std::cos(Radians(3 * meanH + 6)) - 0.2 * std::cos(Radians(4 * meanH - 63));
    const double rotation = 30 * std::exp(-std::pow((meanH - 275) / 25, 2));
    const double rc = 2 * std::sqrt(Pow7(meanC) / (Pow7(meanC) + Pow7(25)));
    const double sl = 1 + 0.015 * (meanL - 50) * (meanL - 50) / std::sqrt(20 + (meanL - 50) * (meanL - 50));
    const double sc = 1 + 0.045 * meanC, sh = 1 + 0.015 * meanC * t;
    const double rt = -std::sin(Radians(2 * rotation)) * rc;
    const double l = dL / (kLightness * sl), c = dC / sc, h = dH / sh;
    return std::sqrt(std::max(0.0, l * l + c * c + h * h + rt * c * h));
}

double NearestDifference(const GameColor& color, std::span<const GameColor> others) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const GameColor& other : others) {
        nearest = std::min(nearest, ColorDifference(color, other));
    }
    return nearest;
}

}  // namespace quorvel
