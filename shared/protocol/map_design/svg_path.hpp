#pragma once

#include <string_view>

#include <glm/vec2.hpp>

#include "shared/protocol/map_design/svg_map_commands.hpp"
#include "shared/protocol/map_design/svg_syntax.hpp"

namespace quorvel::svg {

/// Collects a path as moves, lines and cubic curves, placing each point by a transform. Drawing commands cannot
/// close a figure, so a closed figure is one that ends where it began.
class PathBuilder {
public:
    using Point = glm::dvec2;

    explicit PathBuilder(const Transform& transform) : _transform(transform) {}

    Point Pen() const { return _pen; }

    void MoveTo(Point to);
    void LineTo(Point to);
    void CubicTo(Point first, Point second, Point to);
    void QuadraticTo(Point control, Point to);
    /// A part of an ellipse, given as SVG gives it.
    void ArcTo(Point radii, double degrees, bool isLarge, bool isClockwise, Point to);
    void Close();

    /// With radii of half its size, this is an ellipse.
    void AddRoundRect(Point corner, Point size, Point radii);
    /// The text of a `d` attribute. Throws `FormatError` when it is malformed.
    void AddPathData(std::string_view data);

    DrawPath Take() { return std::move(_path); }

private:
    void Add(GraphicsPathCommand command, std::initializer_list<Point> points);

    Transform _transform;
    DrawPath _path;
    Point _start{0};
    Point _pen{0};
    bool _isClosed = false;
};

}  // namespace quorvel::svg
