#include "shared/protocol/map_design/svg_path.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "shared/foundation/core/exceptions.hpp"

namespace quorvel::svg {
namespace {

using Vector2 = glm::vec2;
using Point = PathBuilder::Point;
using enum GraphicsPathCommand;

constexpr double kPi = std::numbers::pi;
constexpr float kFarthestCoordinate = 10.f * SvgMapCommands::kLongestSide;
/// Nearer than this, a figure's end is its start.
constexpr double kSamePoint = 1e-6;

Point Rotated(Point point, double radians) {
    const double cos = std::cos(radians);
    const double sin = std::sin(radians);
    return {point.x * cos - point.y * sin, point.x * sin + point.y * cos};
}

/// Reads path data a command at a time.
class PathDataReader {
public:
    PathDataReader(std::string_view data, PathBuilder& path) : _scanner(data), _path(path) {}

    void ReadAll() {
        while (!_scanner.AtEnd()) {
            const char letter = _scanner.Character();
            _isRelative = letter >= 'a';
            char command = _isRelative ? static_cast<char>(letter - 'a' + 'A') : letter;
            do {
                ReadCommand(command);
                command = command == 'M' ? 'L' : command;
            } while (command != 'Z' && _scanner.AtNumber());
        }
    }

private:
    Point Origin() const { return _isRelative ? _path.Pen() : Point(0); }
    Point ReadPoint() { return Origin() + _scanner.Point(); }
    Point Mirrored(std::optional<Point> control) const { return 2.0 * _path.Pen() - control.value_or(_path.Pen()); }

    void ReadCommand(char command) {
        const std::optional<Point> cubicControl = std::exchange(_cubicControl, {});
        const std::optional<Point> quadraticControl = std::exchange(_quadraticControl, {});
        switch (command) {
            case 'M': return _path.MoveTo(ReadPoint());
            case 'L': return _path.LineTo(ReadPoint());
            case 'H': return _path.LineTo({Origin().x + _scanner.Number(), _path.Pen().y});
            case 'V': return _path.LineTo({_path.Pen().x, Origin().y + _scanner.Number()});
            case 'C': return ReadCubic(ReadPoint());
            case 'S': return ReadCubic(Mirrored(cubicControl));
            case 'Q': return ReadQuadratic(ReadPoint());
            case 'T': return ReadQuadratic(Mirrored(quadraticControl));
            case 'A': return ReadArc();
            case 'Z': return _path.Close();
            default: throw FormatError("Unknown path command");
        }
    }

    void ReadCubic(Point firstControl) {
        _cubicControl = ReadPoint();
        _path.CubicTo(firstControl, *_cubicControl, ReadPoint());
    }

    void ReadQuadratic(Point control) {
        _quadraticControl = control;
        _path.QuadraticTo(control, ReadPoint());
    }

    void ReadArc() {
        const Point radii = _scanner.Point();
        const double degrees = _scanner.Number();
        const bool isLarge = _scanner.Flag();
        const bool isClockwise = _scanner.Flag();
        _path.ArcTo(radii, degrees, isLarge, isClockwise, ReadPoint());
    }

    Scanner _scanner;
    PathBuilder& _path;
    bool _isRelative = false;
    // The last control point of the command before, which a smooth curve of the same kind mirrors.
    std::optional<Point> _cubicControl;
    std::optional<Point> _quadraticControl;
};

}  // namespace

void PathBuilder::Add(GraphicsPathCommand command, std::initializer_list<Point> points) {
    if (command != MOVE_TO && (_isClosed || _path.commands.empty())) {
        MoveTo(_pen);
    }
    _path.commands.push_back(command);
    for (const Point point : points) {
        const Vector2 placed = Apply(_transform, point);
        if (!(std::abs(placed.x) <= kFarthestCoordinate && std::abs(placed.y) <= kFarthestCoordinate)) {
            throw FormatError("A point lies too far outside the drawing");
        }
        _path.data.push_back(placed.x);
        _path.data.push_back(placed.y);
        _pen = point;
    }
}

void PathBuilder::MoveTo(Point to) {
    Add(MOVE_TO, {to});
    _start = to;
    _isClosed = false;
}

void PathBuilder::LineTo(Point to) {
    Add(LINE_TO, {to});
}

void PathBuilder::CubicTo(Point first, Point second, Point to) {
    Add(CUBIC_CURVE_TO, {first, second, to});
}

void PathBuilder::QuadraticTo(Point control, Point to) {
    CubicTo(_pen + (control - _pen) * (2.0 / 3), to + (control - to) * (2.0 / 3), to);
}

// Works in the space in which the ellipse is a unit circle, and draws it in pieces of at most a quarter turn.
void PathBuilder::ArcTo(Point radii, double degrees, bool isLarge, bool isClockwise, Point to) {
    radii = glm::abs(radii);
    if (glm::distance(_pen, to) < kSamePoint || std::min(radii.x, radii.y) < kSamePoint) {
        return LineTo(to);
    }
    const double tilt = degrees * kPi / 180;
    Point halfChord = Rotated((to - _pen) / 2.0, -tilt) / radii;
    const double growth = std::max(1.0, glm::length(halfChord));  // Radii too small to reach are enlarged.
    radii *= growth;
    halfChord /= growth;

    const double reach = std::min(1.0, glm::length(halfChord));
    const double side = isLarge == isClockwise ? -1 : 1;
    const Point center = Point(-halfChord.y, halfChord.x) * (side * std::sqrt(1 - reach * reach) / reach);
    const double smallSweep = 2 * std::asin(reach);
    const double sweep = (isLarge ? 2 * kPi - smallSweep : smallSweep) * (isClockwise ? 1 : -1);

    const Point middle = (_pen + to) / 2.0;
    const auto place = [&](Point onCircle) { return middle + Rotated((center + onCircle) * radii, tilt); };
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 2) - kSamePoint)));
    const double handle = 4.0 / 3 * std::tan(sweep / pieces / 4);
    Point from = -halfChord - center;
    for (int piece = 1; piece <= pieces; ++piece) {
        const Point next = Rotated(from, sweep / pieces);
        CubicTo(place(from + Point(-from.y, from.x) * handle), place(next - Point(-next.y, next.x) * handle),
                piece == pieces ? to : place(next));
        from = next;
    }
}

void PathBuilder::Close() {
    if (_pen != _start) {
        LineTo(_start);
    }
    _isClosed = true;
}

void PathBuilder::AddRoundRect(Point corner, Point size, Point radii) {
    if (size.x <= 0 || size.y <= 0) {
        return;
    }
    radii = radii.x > 0 && radii.y > 0 ? glm::min(radii, size / 2.0) : Point(0);
    const Point far = corner + size;
    const auto sideAndCorner = [&](Point sideEnd, Point cornerEnd) {
        if (glm::distance(_pen, sideEnd) > kSamePoint) {
            LineTo(sideEnd);
        }
        if (radii.x > 0) {
            ArcTo(radii, 0, false, true, cornerEnd);
        }
    };
    MoveTo({corner.x + radii.x, corner.y});
    sideAndCorner({far.x - radii.x, corner.y}, {far.x, corner.y + radii.y});
    sideAndCorner({far.x, far.y - radii.y}, {far.x - radii.x, far.y});
    sideAndCorner({corner.x + radii.x, far.y}, {corner.x, far.y - radii.y});
    sideAndCorner({corner.x, corner.y + radii.y}, _start);
    Close();
}

void PathBuilder::AddPathData(std::string_view data) {
    PathDataReader(data, *this).ReadAll();
}

}  // namespace quorvel::svg
