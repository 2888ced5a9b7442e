/*
 * Evaluates the shape expressions of a recipe. The constructor settles the seed, then the atlas or
 * plain size, then the named shapes, because drawing depends on all of these. Draw splits an
 * expression at its operators, and DrawTerm peels off leading modifiers by calling itself until a
 * name or a figure with numbers remains. Figures get their positions through Locate, so the same
 * recipe syntax works in degrees when there is a frame and in drawing units when there is none.
 */
#include "tools/mapmaker/core/recipe/canvas.hpp"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/trigonometric.hpp>

#include "tools/mapmaker/core/geometry/partition.hpp"

namespace quorvel::mapmaker {
namespace {

const std::map<std::string, Projection> kProjections = {
    {"globe", Projection::Globe}, {"chart", Projection::Chart}, {"region", Projection::Region}};

/// Angles run clockwise from the right.
Point Direction(double degrees) {
    return {std::cos(glm::radians(degrees)), std::sin(glm::radians(degrees))};
}

// Both ends are included, with at most 1.5 degrees between points: 90 degrees give 61 points. If
// `from` is larger than `to` the arc runs backwards, which Sector uses for its inner side.
Path Arc(Point center, double radius, double from, double to) {
    const int steps = static_cast<int>(std::ceil(std::abs(to - from) / 1.5));
    Path arc;
    for (int step = 0; step <= steps; ++step) {
        arc.push_back(center + radius * Direction(std::lerp(from, to, static_cast<double>(step) / steps)));
    }
    return arc;
}

Shape Sector(Point center, double inner, double outer, double from, double to) {
    Path outline = Arc(center, outer, from, to);
    const Path back = Arc(center, inner, to, from);
    outline.insert(outline.end(), back.begin(), back.end());
    return Shape::Polygon(outline);
}

Shape Oval(Point center, Point radii, double tilt) {
    // Stops one step short of the full circle, so the first of the 240 points is not repeated. The
    // unit circle is then stretched along the two tilted axes.
    Path outline = Arc({}, 1, 0, 358.5);
    for (Point& point : outline) {
        point = center + point.x * radii.x * Direction(tilt) + point.y * radii.y * Direction(tilt + 90);
    }
    return Shape::Polygon(outline);
}

Shape Star(Point center, double outer, double inner, int points, double tilt) {
    Path outline;
    for (int i = 0; i < 2 * points; ++i) {
        // Starts at an outer point straight above the center and alternates between the radii. A
        // star of 5 points has 10 corners, 36 degrees apart.
        outline.push_back(center + (i % 2 == 0 ? outer : inner) * Direction(tilt - 90 + 180.0 * i / points));
    }
    return Shape::Polygon(outline);
}

// Chaikin's corner cutting.
Path Rounded(Path path, bool closed) {
    for (int pass = 0; pass < 4; ++pass) {
        Path cut;
        for (size_t i = 0; i < path.size() - (closed ? 0 : 1); ++i) {
            // Each side is replaced by the points at a quarter and three quarters of it, which
            // doubles the number of points per pass. After four passes, a square has 64.
            cut.push_back(glm::mix(path[i], path[(i + 1) % path.size()], 0.25));
            cut.push_back(glm::mix(path[i], path[(i + 1) % path.size()], 0.75));
        }
        // An open path would shrink at its ends with each pass, so these are put back.
        if (!closed) {
            cut.insert(cut.begin(), path.front());
            cut.push_back(path.back());
        }
        path = cut;
    }
    return path;
}

// A river meanders, and widens from its source to its mouth.
Shape River(const Path& course, double width, uint64_t seed) {
    constexpr double kStep = 3;
    const double length = Shape::Line(course).Length();
    std::vector<Shape> pools;
    double travelled = 0;
    for (size_t i = 1; i < course.size(); ++i) {
        const double stretch = glm::distance(course[i - 1], course[i]);
        for (double along = 0; along < stretch; along += kStep) {
            const Point point = glm::mix(course[i - 1], course[i], along / stretch);
            // Without the noise, the width grows from 0.55 of the given one at the source to 1.25
            // at the mouth. Noise from another seed keeps the swelling independent of the
            // meanders.
            const double swell = 0.55 + 0.7 * (travelled + along) / length + 0.22 * Noise{seed + 1, 60}.At(point);
            // The offset depends only on the seed and the place, so rivers whose courses meet at a
            // point are shifted alike there and stay joined.
            pools.push_back(Shape::Disc(point + Noise{seed, 120, 0.42}.Offset(point) * 24.0, width / 2 * swell));
        }
        travelled += stretch;
    }
    // Growing and shrinking by the same amount fills the notches between neighboring discs and
    // leaves smooth banks.
    return Shape::Union(pools).Buffered(5).Buffered(-5).Simplified(0.3);
}

// Rows of squares, as in "pixels 0 0 40 .X./XXX".
Shape Pixels(const std::string& term) {
    // The rows are what follows the last space, so they cannot contain one themselves. In the
    // example above, the first row gives one square from (40, 0) to (80, 40) and the second gives
    // three below it.
    const size_t rowsAt = term.rfind(' ');
    const Phrase placement(term.substr(0, rowsAt));
    const Point origin(placement.Number(0), placement.Number(1));
    const double size = placement.Number(2);
    std::vector<Shape> squares;
    for (int row = 0; const std::string& line : Split(term.substr(rowsAt), '/')) {
        for (size_t column = 0; column < line.size(); ++column) {
            // Any character but a dot makes a square. The origin is in drawing units even when
            // there is an atlas.
            if (const Point corner = origin + Point(column, row) * size; line[column] != '.') {
                squares.push_back(Shape::Box({corner, corner + size}));
            }
        }
        ++row;
    }
    return Shape::Union(squares).Simplified(0.01);
}

}  // namespace

Canvas::Canvas(const Recipe& recipe, const std::filesystem::path& atlasFolder) {
    // The map's number fills the lower half of the seed and the optional seed statement is added
    // to the upper half, so map 12 with seed 3 gives 3 * 2^32 + 12.
    _seed = static_cast<uint64_t>(Phrase(recipe.Require("map").Head).Number(0));
    recipe.ForEach({"seed"},
                   [&](const Statement& seed) { _seed += static_cast<uint64_t>(Phrase(seed.Head).Number(0)) << 32; });
    recipe.ForEach({"frame"}, [&](const Statement& statement) {
        const Phrase frame(statement.Head);
        if (!kProjections.contains(frame.Words)) {
            throw std::runtime_error("a frame is a globe, a chart or a region");
        }
        const Bounds degrees{{frame.Number(0), frame.Number(1)}, {frame.Number(2), frame.Number(3)}};
        _atlas.emplace(atlasFolder, Frame{kProjections.at(frame.Words), degrees, frame.Number(4)});
        _named["world"] = _atlas->Land();
    });
    // With a frame the atlas decides the size; a canvas statement is required only without one.
    _size = _atlas ? _atlas->Size() : Phrase(recipe.Require("canvas").Head).Points().front();
    // The same inset of 12 that the atlas gives its land.
    _named["everything"] = Shape::Box(Bounds{{}, _size}.Padded(-12));
    // Drawn at once, so a body can use only names stored so far. The body is evaluated before the
    // assignment, so a shape may build on an earlier one of the same name.
    recipe.ForEach({"shape"}, [&](const Statement& shape) { _named[shape.Head] = Draw(shape.Body); });
}

// Only positions are converted from degrees; radii and line widths remain in drawing units.
Path Canvas::Locate(Path positions) const {
    for (Point& position : positions) {
        position = _atlas ? _atlas->Project(position) : position;
    }
    return positions;
}

Shape Canvas::Draw(const std::string& expression) const {
    Shape result;
    std::string operation = "+";
    std::string term;
    // The extra plus sign at the end flushes the last term. Operators have equal rank and apply
    // from left to right: "a + b - c & d" means ((a + b) - c) & d. They must stand as separate
    // words, so that a minus sign can also belong to a number.
    for (const std::string& word : Split(expression + " +", ' ')) {
        if (word != "+" && word != "-" && word != "&") {
            term += " " + word;
            continue;
        }
        const Shape operand = DrawTerm(Trim(std::exchange(term, "")));
        result = operation == "+" ? result + operand : operation == "-" ? result - operand : result & operand;
        operation = word;
    }
    return result;
}

Shape Canvas::DrawTerm(const std::string& term) const {
    const auto [first, rest] = SplitOnce(term, " ").value_or(std::pair(term, ""));
    if (first == "rough") {
        // A modifier covers the rest of its own term but not what follows the next operator:
        // "rough grown 5 world - lake" roughens the grown world and then cuts out the lake.
        return Roughen(DrawTerm(rest), _seed);
    }
    if (first == "grown" || first == "coarse") {
        const auto [number, shape] = SplitOnce(rest, " ").value_or(std::pair(rest, ""));
        const double amount = Phrase(number).Number(0);
        return first == "grown" ? DrawTerm(shape).Buffered(amount) : DrawTerm(shape).WithoutSpecks(amount);
    }
    // Handled before the term is read as a phrase, because the rows are a drawing and not words or
    // numbers.
    if (first == "pixels") {
        return Pixels(term);
    }
    const Phrase figure(term);
    return figure.Numbers.empty() ? DrawNamed(term) : DrawFigure(figure);
}

Shape Canvas::DrawNamed(const std::string& name) const {
    // The recipe's own names come first, so a shape can stand in for a country of the same name.
    if (_named.contains(name)) {
        return _named.at(name);
    }
    if (_atlas && _atlas->Countries().contains(name)) {
        // Growing before cutting with the land lets the country reach the smoothed coast.
        // Neighbors therefore overlap a little along their common border.
        return _atlas->Countries().at(name).Buffered(2).WithoutSpecks(45) & _atlas->Land();
    }
    throw std::runtime_error(fmt::format("there is no shape or country called \"{}\"", name));
}

Shape Canvas::DrawFigure(const Phrase& figure) const {
    const std::string& kind = figure.Words;
    const auto number = [&](size_t index) { return figure.Number(index); };
    if (kind == "poly") {
        return Shape::Polygon(Locate(figure.Points()));
    }
    if (kind == "blob") {
        return Shape::Polygon(Rounded(Locate(figure.Points()), true));
    }
    if (kind == "line" || kind == "curve" || kind == "river") {
        // The first number is the width, so the points start at index 1.
        const Path course = kind == "line" ? Locate(figure.Points(1)) : Rounded(Locate(figure.Points(1)), false);
        return kind == "river" ? River(course, number(0), _seed) : Shape::Line(course).Buffered(number(0) / 2);
    }
    if (kind == "box") {
        // The four corners are converted one by one, so in degrees the box becomes a quadrilateral
        // with straight sides, not one that follows the parallels.
        return Shape::Polygon(
            Locate({{number(0), number(1)}, {number(2), number(1)}, {number(2), number(3)}, {number(0), number(3)}}));
    }
    const Point center = Locate({{number(0), number(1)}}).front();
    if (kind == "oval" || kind == "isle") {
        // With a single radius the oval is a circle. A tilt can be given only after both radii.
        const Shape oval = Oval(center, {number(2), figure.NumberOr(3, number(2))}, figure.NumberOr(4, 0));
        return kind == "isle" ? Roughen(oval, _seed) : oval;
    }
    if (kind == "sector") {
        return Sector(center, number(2), number(3), number(4), number(5));
    }
    if (kind == "star") {
        return Star(center, number(2), number(3), static_cast<int>(number(4)), figure.NumberOr(5, 0));
    }
    throw std::runtime_error(fmt::format("there is no figure called \"{}\"", kind));
}

}  // namespace quorvel::mapmaker
