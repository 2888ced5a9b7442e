#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/math/affine.hpp"
#include "shared/protocol/map_design/svg_map_commands.hpp"

namespace quorvel::svg {

/// Collects a path as moves, lines and cubic curves, placing each point by a transform. Drawing commands cannot
/// close a figure, so a closed figure is one that ends where it began.
class PathBuilder {
public:
    using Point = glm::dvec2;

    explicit PathBuilder(const engine::Affine2& transform) : _transform(transform) {}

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

    engine::Affine2 _transform;
    DrawPath _path;
    Point _start{0};
    Point _pen{0};
    bool _isClosed = false;
};

/// One step of a path, from the end of the step before it. A quadratic curve appears as the equivalent cubic one.
struct PathSegment {
    GraphicsPathCommand Command;
    engine::Vector2 From;
    /// Only curves have these.
    engine::Vector2 FirstControl;
    engine::Vector2 SecondControl;
    engine::Vector2 To;

    bool IsCurve() const { return Command == GraphicsPathCommand::CUBIC_CURVE_TO; }
};

/// Throws for an unknown command, or when the path's numbers run out.
std::vector<PathSegment> SegmentsOf(const DrawPath& path, engine::Vector2 pen = {0, 0});

}  // namespace quorvel::svg
