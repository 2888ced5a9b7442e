/*
 * Turns shapes into labelled cells and back into smooth areas. Paint fills a flat, row-major
 * array, Warped copies it with shifted labels, and Trace joins the cell edges where labels differ
 * into borders, then rebuilds faces from them. Each border is smoothed once and serves both sides,
 * which is why neighbours fit exactly. Later paint overwrites earlier paint.
 */
#include "tools/mapmaker/core/geometry/raster.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::mapmaker {
namespace {

constexpr int kSmoothingPasses = 4;

int CellsIn(double distance) {
    return static_cast<int>(std::floor(distance / Raster::kCellSize));
}

// Takes the steps out of a line that follows cell edges. Its ends stay, because other lines meet there.
void Smooth(Path& line) {
    for (int pass = 0; pass < kSmoothingPasses; ++pass) {
        const Path before = line;
        for (size_t i = 1; i + 1 < line.size(); ++i) {
            // Reading from the copy keeps points already moved in this pass from pulling on the
            // next. Heights 0, 1.5, 0 give (0 + 3 + 0) / 4 = 0.75 in the middle.
            line[i] = (before[i - 1] + 2.0 * before[i] + before[i + 1]) / 4.0;
        }
    }
}

}  // namespace

Raster::Raster(const Bounds& bounds)
    : _origin(bounds.Min),
      _width(CellsIn(bounds.Size().x) + 1),
      _height(CellsIn(bounds.Size().y) + 1),
      _labels(static_cast<size_t>(_width) * _height, kBlank) {}

Point Raster::CenterOf(int cell) const {
    return _origin + (Point(cell % _width, cell / _width) + 0.5) * kCellSize;
}

int Raster::CellAt(Point point) const {
    const Point offset = point - _origin;
    return std::clamp(CellsIn(offset.y), 0, _height - 1) * _width + std::clamp(CellsIn(offset.x), 0, _width - 1);
}

int Raster::LabelAt(int column, int row) const {
    return column < 0 || row < 0 || column >= _width || row >= _height ? kBlank : _labels[row * _width + column];
}

void Raster::Paint(const Shape& area, int label) {
    // Finds the first cell whose centre is at or past a position: 2.5 gives 2, 2.6 gives 3. Starts
    // and ends both use it, so a centre on a shared edge falls to one side only.
    const auto firstFrom = [](double position, int limit) {
        return std::clamp(static_cast<int>(std::ceil(position - 0.5)), 0, limit);
    };
    std::vector<std::vector<double>> crossings(_height);
    for (const Path& ring : area.Paths()) {
        for (size_t i = 1; i < ring.size(); ++i) {
            const Point a = (ring[i - 1] - _origin) / kCellSize;
            const Point b = (ring[i] - _origin) / kCellSize;
            // A level edge has an empty range here, so the division below never meets a zero
            // height.
            for (int row = firstFrom(std::min(a.y, b.y), _height); row < firstFrom(std::max(a.y, b.y), _height);
                 ++row) {
                crossings[row].push_back(std::lerp(a.x, b.x, (row + 0.5 - a.y) / (b.y - a.y)));
            }
        }
    }
    for (int row = 0; row < _height; ++row) {
        std::ranges::sort(crossings[row]);
        const auto cells = _labels.begin() + row * _width;
        // Sorted crossings pair up as entry and exit, which leaves holes unpainted.
        for (size_t i = 1; i < crossings[row].size(); i += 2) {
            std::fill(cells + firstFrom(crossings[row][i - 1], _width), cells + firstFrom(crossings[row][i], _width),
                      label);
        }
    }
}

Raster Raster::Warped(const Noise& noise, double strength) const {
    Raster warped = *this;
    for (int cell = 0; cell < Size(); ++cell) {
        const Point center = CenterOf(cell);
        warped[cell] = _labels[CellAt(center + noise.Offset(center) * strength)];
    }
    return warped;
}

std::vector<Shape> Raster::Trace(int labelCount) const {
    const auto corner = [&](int column, int row) { return _origin + Point(column, row) * kCellSize; };
    std::vector<Path> edges;
    // Going one past the last row and column, where LabelAt gives kBlank, closes areas that reach
    // the rim.
    for (int row = 0; row <= _height; ++row) {
        for (int column = 0; column <= _width; ++column) {
            if (LabelAt(column, row) != LabelAt(column - 1, row)) {
                edges.push_back({corner(column, row), corner(column, row + 1)});
            }
            if (LabelAt(column, row) != LabelAt(column, row - 1)) {
                edges.push_back({corner(column, row), corner(column + 1, row)});
            }
        }
    }
    std::vector<Path> borders = Shape::JoinSegments(edges);
    for (Path& border : borders) {
        Smooth(border);
        border = Shape::Line(border).Simplified(0.1).Paths().at(0);
    }

    std::vector<std::vector<Shape>> faces(labelCount);
    for (const Shape& face : Shape::Faces(borders)) {
        // Smoothing has shifted the borders, so the label is read deep inside the face.
        if (const int label = _labels[CellAt(face.LargestCircle().Center)]; label != kBlank) {
            faces[label].push_back(face);
        }
    }
    std::vector<Shape> areas;
    std::ranges::transform(faces, std::back_inserter(areas), Shape::Union);
    return areas;
}

}  // namespace quorvel::mapmaker
