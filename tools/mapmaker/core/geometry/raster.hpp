#pragma once

#include <vector>

#include "tools/mapmaker/core/geometry/noise.hpp"
#include "tools/mapmaker/core/geometry/shape.hpp"

namespace quorvel::mapmaker {

/// A fine grid laid over part of the drawing, with a label in each cell.
class Raster {
public:
    static constexpr int kBlank = -1;
    static constexpr double kCellSize = 1.5;

    explicit Raster(const Bounds& bounds);

    int Width() const { return _width; }
    int Size() const { return static_cast<int>(_labels.size()); }
    int& operator[](int cell) { return _labels[cell]; }
    int operator[](int cell) const { return _labels[cell]; }
    Point CenterOf(int cell) const;
    /// The cell under a point, or the nearest one.
    int CellAt(Point point) const;

    void Paint(const Shape& area, int label);
    /// The same picture as seen through rippled glass.
    Raster Warped(const Noise& noise, double strength) const;
    /// The smoothed area of each label from 0 to `labelCount` - 1. Neighbours share their borders exactly.
    std::vector<Shape> Trace(int labelCount) const;

private:
    int LabelAt(int column, int row) const;

    Point _origin;
    int _width;
    int _height;
    std::vector<int> _labels;
};

}  // namespace quorvel::mapmaker
