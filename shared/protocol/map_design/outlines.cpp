#include "shared/protocol/map_design/outlines.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

#include "shared/foundation/core/exceptions.hpp"

namespace quorvel {
namespace {

using Vector2 = glm::vec2;
using enum GraphicsPathCommand;

/// How far a line may stray from the curve that it stands for. It stays smooth at the closest zoom.
constexpr float kOutlinesCurveTolerance = 0.05f;
constexpr float kMostCurveSteps = 256;
constexpr float kSamePoint = 1e-3f;

/// So many edge pairs are looked at for each edge before a sweep gives up, beyond a share that every input gets.
constexpr std::size_t kWorkPerEdge = 128;
constexpr std::size_t kWorkForAll = 4'000'000;

void AddPoint(Outline& points, Vector2 point) {
    if (points.empty() || glm::distance(points.back(), point) > kSamePoint) {
        points.push_back(point);
    }
}

float StepsOf(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    const float bend = std::max(glm::length(a - 2.f * b + c), glm::length(b - 2.f * c + d));
    return std::clamp(std::ceil(std::sqrt(0.75f * bend / kOutlinesCurveTolerance)), 1.f, kMostCurveSteps);
}

void AddCurve(Outline& points, Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    const float steps = StepsOf(a, b, c, d);
    for (float step = 1; step < steps; ++step) {
        const float t = step / steps;
        const float u = 1 - t;
        AddPoint(points, u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d);
    }
}

/// An edge, and its extent along the axis of a sweep.
struct Edge {
    glm::dvec2 From;
    glm::dvec2 To;
    double Low = 0;
    double High = 0;
};

double Cross(glm::dvec2 origin, glm::dvec2 a, glm::dvec2 b) {
    return (a.x - origin.x) * (b.y - origin.y) - (a.y - origin.y) * (b.x - origin.x);
}

int Sign(double value) {
    return (value > 0) - (value < 0);
}

/// Whether each edge has the ends of the other on either side of it: edges that only touch, at a corner, along a line
/// or where one ends on the other, do not cross, and cost the tessellator no split of its sweep.
bool Cross(const Edge& a, const Edge& b) {
    return Sign(Cross(a.From, a.To, b.From)) * Sign(Cross(a.From, a.To, b.To)) < 0 &&
           Sign(Cross(b.From, b.To, a.From)) * Sign(Cross(b.From, b.To, a.To)) < 0;
}

/// Along x, or along y when `alongY`. Nothing once the budget of work is spent.
std::optional<std::size_t> Sweep(std::vector<Edge> edges, bool alongY, std::size_t most) {
    const auto along = [alongY](glm::dvec2 point) { return alongY ? point.y : point.x; };
    const auto across = [alongY](glm::dvec2 point) { return alongY ? point.x : point.y; };
    for (Edge& edge : edges) {
        edge.Low = std::min(along(edge.From), along(edge.To));
        edge.High = std::max(along(edge.From), along(edge.To));
    }
    std::ranges::sort(edges, {}, &Edge::Low);
    const std::size_t budget = kWorkForAll + kWorkPerEdge * edges.size();
    std::size_t work = 0;
    std::size_t count = 0;
    std::vector<const Edge*> open;
    for (const Edge& edge : edges) {
        const double low = std::min(across(edge.From), across(edge.To));
        const double high = std::max(across(edge.From), across(edge.To));
        for (std::size_t i = 0; i < open.size();) {
            const Edge& other = *open[i];
            if (other.High < edge.Low) {
                open[i] = open.back();
                open.pop_back();
                continue;
            }
            ++i;
            if (++work > budget) {
                return std::nullopt;
            }
            if (std::max(across(other.From), across(other.To)) < low ||
                std::min(across(other.From), across(other.To)) > high || !Cross(edge, other)) {
                continue;
            }
            if (++count > most) {
                return count;
            }
        }
        open.push_back(&edge);
    }
    return count;
}

/// Calls `visit(command, from, first, second, to)` for each step of the path, with a quadratic curve as the cubic one.
template <class Visit>
void WalkPath(const DrawPath& path, Visit visit) {
    std::size_t used = 0;
    const auto take = [&] {
        if (used + 2 > path.data.size()) {
            throw FormatError("A path's numbers ran out");
        }
        used += 2;
        return Vector2(path.data[used - 2], path.data[used - 1]);
    };
    Vector2 pen{0, 0};
    for (const GraphicsPathCommand command : path.commands) {
        const Vector2 from = pen;
        if (command == MOVE_TO || command == LINE_TO) {
            pen = take();
            visit(command, from, from, from, pen);
        } else if (command == CUBIC_CURVE_TO) {
            const Vector2 first = take();
            const Vector2 second = take();
            pen = take();
            visit(command, from, first, second, pen);
        } else if (command == CURVE_TO) {
            // Not quite two thirds, so that drawings come out the same on devices as on the server.
            constexpr float kTowardsControl = 0.66666f;
            const Vector2 control = take();
            pen = take();
            visit(CUBIC_CURVE_TO, from, from + (control - from) * kTowardsControl, control + (pen - control) / 3.f,
                  pen);
        } else {
            throw FormatError("A path has an unknown command");
        }
    }
}

}  // namespace

std::vector<Figure> Flatten(const DrawPath& path) {
    std::vector<Figure> figures;
    bool isDrawing = false;
    WalkPath(path, [&](GraphicsPathCommand command, Vector2 from, Vector2 first, Vector2 second, Vector2 to) {
        const bool wasDrawing = std::exchange(isDrawing, command != MOVE_TO);
        if (!isDrawing) {
            return;
        }
        if (!wasDrawing) {
            figures.push_back({{from}});
        }
        if (command == CUBIC_CURVE_TO) {
            AddCurve(figures.back().Points, from, first, second, to);
        }
        AddPoint(figures.back().Points, to);
    });
    for (auto& [points, isClosed] : figures) {
        while (points.size() > 2 && glm::distance(points.front(), points.back()) <= kSamePoint) {
            points.pop_back();
            isClosed = true;
        }
    }
    return figures;
}

std::size_t MostPointsOf(const DrawPath& path) {
    std::size_t points = 0;
    WalkPath(path, [&](GraphicsPathCommand command, Vector2 from, Vector2 first, Vector2 second, Vector2 to) {
        points += command == CUBIC_CURVE_TO ? static_cast<std::size_t>(StepsOf(from, first, second, to)) : 1;
    });
    return points;
}

CrossingCount CountCrossings(std::span<const Outline> polygons, std::size_t most) {
    std::vector<Edge> edges;
    for (const Outline& points : polygons) {
        // Two points make one edge there and back; more close the polygon.
        const std::size_t count = points.size() < 2 ? 0 : points.size() == 2 ? 1 : points.size();
        for (std::size_t i = 0; i < count; ++i) {
            edges.push_back({.From = points[i], .To = points[(i + 1) % points.size()]});
        }
    }
    for (const bool alongY : {false, true}) {
        if (const std::optional<std::size_t> count = Sweep(edges, alongY, most)) {
            return {.Count = *count};
        }
    }
    return {.Count = 0, .Finished = false};
}

}  // namespace quorvel
