/*
 * Cuts filled areas into triangles or boundary loops with GLU's tessellator, and builds stroked
 * lines without it, as bands of linked vertex pairs. `GluTessellation` does all its work in its
 * constructor; `TessShapes` then reads its runs three vertices at a time, and `BoundaryOf` takes
 * each run as one loop. Triangles of fills and strokes alike pass through
 * `TriangleList::AddTriangle`, which settles the way they face. `RequireTessellable` stands apart,
 * and callers run it before handing over outlines that come from a drawing.
 */
#include "client/map/vision/tessellation/polygons.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <numbers>
#include <optional>

#include <GL/glu.h>
#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"

namespace quorvel {
namespace {

using engine::Vector2;

/// How far a round cap may stray from its half circle.
constexpr float kCurveTolerance = 0.05f;

}  // namespace

void RequireTessellable(std::span<const Outline> shapes) {
    constexpr std::size_t kMost = OutlineLimits::kMostCrossingsInAShape;
    const CrossingCount crossings = CountCrossings(shapes, kMost);
    // An unfinished count says nothing about the true number, so this is tested before the count
    // is compared with the limit.
    if (!crossings.Finished) {
        throw FormatError("A shape's outline is too intricate to draw");
    }
    if (crossings.Count > kMost) {
        throw FormatError(fmt::format("A shape's outline crosses itself more than {} times, too often to draw", kMost));
    }
}

namespace {

/// Runs GLU's tessellator and keeps what it emits: runs of points, each a triangle list or a boundary.
class GluTessellation {
public:
    struct Vertex {
        GLdouble Position[3];
        /// Its place among the results, once it has one.
        std::optional<std::uint32_t> Index;

        Vector2 Point() const { return {Position[0], Position[1]}; }
    };

    GluTessellation(std::span<const Outline> shapes, GraphicsPathWinding winding, bool boundaryOnly) {
        const std::unique_ptr<GLUtesselator, decltype(&gluDeleteTess)> tess(gluNewTess(), gluDeleteTess);
        Assert::Fatal(tess != nullptr, "Out of memory");
        Listen(tess.get());
        const bool isEvenOdd = winding == GraphicsPathWinding::EVEN_ODD;
        gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, isEvenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
        gluTessProperty(tess.get(), GLU_TESS_BOUNDARY_ONLY, boundaryOnly);
        // A given normal spares GLU from deriving one and fixes the direction of its output: outer
        // edges run anticlockwise about it and holes clockwise. The signs that `BoundaryOf`
        // promises rest on this.
        gluTessNormal(tess.get(), 0, 0, 1);

        // `this` comes back as the last argument of each callback, which is how the captureless
        // lambdas in `Listen` reach the object.
        gluTessBeginPolygon(tess.get(), this);
        for (const Outline& shape : shapes) {
            gluTessBeginContour(tess.get());
            for (const Vector2 point : shape) {
                Vertex& vertex = _vertices.emplace_back(Vertex{{point.x, point.y, 0}});
                gluTessVertex(tess.get(), vertex.Position, &vertex);
            }
            gluTessEndContour(tess.get());
        }
        gluTessEndPolygon(tess.get());
        // The error callback only notes the code, since it is called from inside GLU. It is
        // examined once GLU has finished.
        Assert::Fatal(_error == 0, "A shape could not be cut into triangles: error {}", _error);
    }

    // The pointers lead into `_vertices`, so they are valid only as long as this object is.
    const std::vector<std::vector<Vertex*>>& Runs() const { return _runs; }

private:
    void Listen(GLUtesselator* tess) {
        // The unary plus turns a captureless lambda into a plain function pointer, which the cast
        // needs.
        const auto on = [tess](GLenum event, auto callback) {
            gluTessCallback(tess, event, reinterpret_cast<_GLUfuncptr>(+callback));
        };
        on(GLU_TESS_BEGIN_DATA, [](GLenum, GluTessellation* self) { self->_runs.emplace_back(); });
        on(GLU_TESS_VERTEX_DATA, [](Vertex* vertex, GluTessellation* self) { self->_runs.back().push_back(vertex); });
        on(GLU_TESS_ERROR_DATA, [](GLenum error, GluTessellation* self) { self->_error = error; });
        // GLU asks for a new vertex where edges cross or points merge. Only its position matters
        // here, so the neighbours and their weights are ignored.
        on(GLU_TESS_COMBINE_DATA, [](GLdouble* at, void**, GLfloat*, Vertex** made, GluTessellation* self) {
            *made = &self->_vertices.emplace_back(Vertex{{at[0], at[1], 0}});
        });
        // Asking for edge flags rules out strips and fans.
        on(GLU_TESS_EDGE_FLAG_DATA, [](GLboolean, GluTessellation*) {});
    }

    // GLU and `_runs` hold pointers to these while more are added. A deque leaves its elements in
    // place when it grows at the end; a vector would move them.
    std::deque<Vertex> _vertices;
    std::vector<std::vector<Vertex*>> _runs;
    GLenum _error = 0;
};

/// Lays a band along a figure as a ladder of rungs, each a pair of vertices across the line.
class Stroker {
public:
    // Style and output are kept by reference, so both have to outlive the stroker.
    Stroker(const LineStyle& style, TriangleList& out) : _style(style), _half(style.width / 2), _out(out) {}

    void Stroke(const Figure& figure) {
        const Outline& points = figure.Points;
        const std::size_t count = points.size();
        // The direction from a point to the next, wrapping round at the end. Neighbouring points
        // have to differ, as a zero vector cannot be normalised. A lone point gets the x axis, so
        // that its caps can still form a dot.
        const auto heading = [&](std::size_t from) {
            return count == 1 ? Vector2(1, 0) : glm::normalize(points[(from + 1) % count] - points[from]);
        };
        // Marks where this figure begins, so that `AddRung` does not link its first rung to the
        // last rung of the figure before.
        _firstRung = static_cast<std::uint32_t>(_out.Vertices.size());
        if (figure.IsClosed) {
            for (std::size_t i = 0; i < count; ++i) {
                AddJoin(points[i], heading((i + count - 1) % count), heading(i));
            }
            // The rungs so far form an open ladder; this last quad joins its end to its start.
            Connect(LastRung(), _firstRung);
        } else if (count > 1 || _style.stroke_linecap != CapsStyle::NONE) {
            AddCap(points.front(), heading(0), true);
            for (std::size_t i = 1; i + 1 < count; ++i) {
                AddJoin(points[i], heading(i - 1), heading(i));
            }
            AddCap(points.back(), heading(count == 1 ? 0 : count - 2), false);
        }
    }

private:
    // A quarter turn, always the same way, so the first vertex of each rung stays on one side of
    // the line and the quads do not twist.
    static Vector2 Across(Vector2 heading) { return {-heading.y, heading.x}; }

    std::uint32_t LastRung() const { return static_cast<std::uint32_t>(_out.Vertices.size()) - 2; }

    // Rungs are named by their first vertex. Linking rungs 4 and 6 gives the triangles 4, 5, 6 and
    // 6, 5, 7.
    void Connect(std::uint32_t from, std::uint32_t to) {
        _out.AddTriangle(from, from + 1, to);
        _out.AddTriangle(to, from + 1, to + 1);
    }

    void AddRung(Vector2 middle, Vector2 halfSpan) {
        _out.Vertices.push_back(middle + halfSpan);
        _out.Vertices.push_back(middle - halfSpan);
        if (LastRung() != _firstRung) {
            Connect(LastRung() - 2, LastRung());
        }
    }

    void AddJoin(Vector2 corner, Vector2 in, Vector2 out) {
        // The mitre is 1 / |mean| times as long as the line is wide. Slight bends are mitred whatever the limit.
        const Vector2 mean = (in + out) / 2.f;
        const float limit = std::clamp(_style.miterLimit, 1.1f, 100.f);
        // For a right-angled turn |mean| is about 0.71: a limit of 4 gives 2.8 and a mitre, while
        // the least limit, 1.1, gives 0.78 and a bevel. When the line doubles back the mean is
        // zero, which fails the test and so never reaches the division below.
        if (glm::length(mean) * limit >= 1) {
            AddRung(corner, Across(mean) * (_half / glm::dot(mean, mean)));
        } else {
            // Two rungs at the same corner, one square to each side, make a bevel: the quad
            // between them fills the outer notch.
            AddRung(corner, Across(in) * _half);
            AddRung(corner, Across(out) * _half);
        }
    }

    void AddCap(Vector2 end, Vector2 heading, bool isStart) {
        const Vector2 outward = heading * (isStart ? -_half : _half);
        const Vector2 across = Across(heading) * _half;
        if (_style.stroke_linecap != CapsStyle::ROUND) {
            return AddRung(_style.stroke_linecap == CapsStyle::SQUARE ? end + outward : end, across);
        }
        // Ever shorter rungs fill the half circle.
        const int rungs = std::clamp(static_cast<int>(std::sqrt(_half / kCurveTolerance) * 0.6f) + 1, 2, 16);
        // A start cap begins with its outermost rung and an end cap finishes with it, so the
        // ladder runs on along the line. A width of 4 gives four rungs at 0, 26, 51 and 77
        // degrees; stopping short of 90 leaves the last one some width.
        for (int i = 0; i < rungs; ++i) {
            const float angle = (isStart ? rungs - 1 - i : i) * std::numbers::pi_v<float> / (2 * rungs - 1);
            AddRung(end + outward * std::sin(angle), across * std::cos(angle));
        }
    }

    const LineStyle& _style;
    float _half;
    TriangleList& _out;
    std::uint32_t _firstRung = 0;
};

}  // namespace

// The three vertices have to be in the list already, because their positions decide the order of
// the indices. (0, 0), (1, 0), (0, 1) has an area of -0.5 and stays as it is.
void TriangleList::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // The engine's fronts run clockwise, and y is yet to be turned over.
    const Vector2 corners[] = {Vertices[a], Vertices[b], Vertices[c]};
    if (ClockwiseArea(corners) >= 0) {
        std::swap(b, c);
    }
    Indices.insert(Indices.end(), {a, b, c});
}

// Adds up the signed area between each edge and the x axis, with the last point joined to the
// first. (0, 0), (0, 1), (1, 1), (1, 0) gives 1, and no points give 0. Widening to double before
// subtracting limits the rounding.
double ClockwiseArea(std::span<const Vector2> polygon) {
    double sum = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vector2& from = polygon[i];
        const Vector2& to = polygon[(i + 1) % polygon.size()];
        sum += (double{to.x} - from.x) * (double{from.y} + to.y);
    }
    return sum / 2;
}

TriangleList TessShapes(std::span<const Outline> shapes, GraphicsPathWinding winding) {
    TriangleList triangles;
    // A vertex gets its index on first use and keeps it, so triangles share corners: a square
    // becomes 4 vertices and 6 indices. Points that no triangle uses are left out.
    const auto indexOf = [&](GluTessellation::Vertex* vertex) {
        if (!vertex->Index) {
            vertex->Index = static_cast<std::uint32_t>(triangles.Vertices.size());
            triangles.Vertices.push_back(vertex->Point());
        }
        return *vertex->Index;
    };
    const GluTessellation tessellation(shapes, winding, false);
    for (const auto& run : tessellation.Runs()) {
        for (std::size_t i = 0; i + 2 < run.size(); i += 3) {
            const std::uint32_t corners[] = {indexOf(run[i]), indexOf(run[i + 1]), indexOf(run[i + 2])};
            triangles.AddTriangle(corners[0], corners[1], corners[2]);
        }
    }
    return triangles;
}

std::vector<Outline> BoundaryOf(std::span<const Outline> shapes, GraphicsPathWinding winding) {
    std::vector<Outline> boundary;
    const GluTessellation tessellation(shapes, winding, true);
    for (const auto& run : tessellation.Runs()) {
        // The points are copied, since the vertices disappear with `tessellation`.
        std::ranges::transform(run, std::back_inserter(boundary.emplace_back()), &GluTessellation::Vertex::Point);
    }
    return boundary;
}

// The bands go into one list without being merged, so triangles overlap where lines cross.
TriangleList TessStroke(std::span<const Figure> figures, const LineStyle& style) {
    TriangleList triangles;
    Stroker stroker(style, triangles);
    for (const Figure& figure : figures) {
        stroker.Stroke(figure);
    }
    return triangles;
}

}  // namespace quorvel
