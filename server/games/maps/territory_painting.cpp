#include "server/games/maps/territory_painting.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "server/accounts/image_check.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/map/territory_index_image.hpp"

namespace quorvel::server {
namespace {

constexpr std::uint32_t kPaintedSea = 0x14202e;

struct PaintRgb {
    double R = 0, G = 0, B = 0;

    static PaintRgb Of(std::uint32_t rgb) {
        return {static_cast<double>((rgb >> 16) & 0xff), static_cast<double>((rgb >> 8) & 0xff),
                static_cast<double>(rgb & 0xff)};
    }
    PaintRgb Times(double factor) const { return {R * factor, G * factor, B * factor}; }
    PaintRgb Plus(const PaintRgb& other) const { return {R + other.R, G + other.G, B + other.B}; }
};

/// The sea a little lighter towards the middle, as the map's other pictures have it.
PaintRgb PaintedSeaAt(int x, int y, int width, int height) {
    const double dx = (x - width / 2.0) / width;
    const double dy = (y - height / 2.0) / width;
    const double fromMiddle = std::min(1.0, std::sqrt(dx * dx + dy * dy) / 0.6);
    return PaintRgb::Of(kPaintedSea).Times(1.45 - 0.58 * fromMiddle);
}

/// The colour of one pixel of the territory picture: a pixel on the edge of its territory is the border, darker.
PaintRgb PaintedPixelAt(const TerritoryIndexImage& image, const std::vector<PaintRgb>& fills, int x, int y) {
    const std::uint16_t index = image.IndexAt(x, y);
    if (index == 0) {
        return PaintedSeaAt(x, y, image.Width, image.Height);
    }
    const auto differs = [&](int nx, int ny) {
        return nx >= 0 && ny >= 0 && nx < image.Width && ny < image.Height && image.IndexAt(nx, ny) != index;
    };
    const bool edge = differs(x + 1, y) || differs(x - 1, y) || differs(x, y + 1) || differs(x, y - 1);
    return edge ? fills[index].Times(0.6) : fills[index];
}

}  // namespace

Bytes PaintTerritories(const TerritoryIndexImage& territories, const Dictionary<TerritoryIDType, std::uint32_t>& fills,
                       int shrink, std::uint32_t unheld) {
    if (shrink < 1 || territories.Width < shrink || territories.Height < shrink) {
        throw std::invalid_argument("A territory picture too small to paint");
    }
    std::vector<PaintRgb> fillOf{PaintRgb{}};
    for (const TerritoryIDType id : territories.Territories) {
        const std::uint32_t* fill = SharedUtility::GetValueOrNull(fills, id);
        fillOf.push_back(PaintRgb::Of(fill ? *fill : unheld));
    }
    const int width = territories.Width / shrink;
    const int height = territories.Height / shrink;
    const double samples = static_cast<double>(shrink) * shrink;
    Bytes rgb;
    rgb.reserve(std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            PaintRgb sum;
            for (int dy = 0; dy < shrink; ++dy) {
                for (int dx = 0; dx < shrink; ++dx) {
                    sum = sum.Plus(PaintedPixelAt(territories, fillOf, shrink * x + dx, shrink * y + dy));
                }
            }
            for (const double channel : {sum.R, sum.G, sum.B}) {
                rgb.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(channel / samples), 0L, 255L)));
            }
        }
    }
    return EncodeJpeg(width, height, rgb);
}

}  // namespace quorvel::server
