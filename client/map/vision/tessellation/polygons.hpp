#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/vector.hpp"
#include "shared/protocol/map_design/outlines.hpp"
#include "shared/protocol/map_design/svg_map_commands.hpp"

// Flat geometry in SVG units.

namespace quorvel {

// `Outline`, `Figure` and `Flatten` are those of the server's check (shared/protocol/map_design/outlines.hpp).

struct TriangleList {
    std::vector<engine::Vector2> Vertices;
    std::vector<std::uint32_t> Indices;

    /// Turns the triangle so that it faces the viewer.
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
};

/// Positive when the points run clockwise in a space whose y points up.
double ClockwiseArea(std::span<const engine::Vector2> polygon);

/// Throws `FormatError` for polygons that cross each other more often than `OutlineLimits::kMostCrossingsInAShape`, or
/// too intricately to tell, which would take the tessellator minutes and gigabytes: what comes from a drawing passes
/// here before `TessShapes` or `BoundaryOf` sees it.
void RequireTessellable(std::span<const Outline> shapes);

/// Triangles that cover the inside of the polygons, which may cross themselves and each other.
TriangleList TessShapes(std::span<const Outline> shapes, GraphicsPathWinding winding = GraphicsPathWinding::NON_ZERO);

/// The edge of the same area as simple polygons: shores have a negative `ClockwiseArea`, and holes a positive one.
std::vector<Outline> BoundaryOf(std::span<const Outline> shapes, GraphicsPathWinding winding);

/// Triangles that cover a line of the given style along the figures.
TriangleList TessStroke(std::span<const Figure> figures, const LineStyle& style);

}  // namespace quorvel
