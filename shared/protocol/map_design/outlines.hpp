#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "shared/protocol/map_design/svg_map_commands.hpp"

// The outlines of a drawing's shapes as devices cut them into triangles, and what that costs. The server and the
// device flatten a path the same way, so that the server refuses what a device would find too costly to draw.

namespace quorvel {

/// Points in a row. As a polygon, it runs from the last back to the first.
using Outline = std::vector<glm::vec2>;

/// One figure of a path, with its curves cut into lines. No point repeats the one before it.
struct Figure {
    Outline Points;
    bool IsClosed = false;
};

/// Throws `FormatError` for an unknown command, or when the path's numbers run out.
std::vector<Figure> Flatten(const DrawPath& path);

/// How many points `Flatten` can make of the path at most, counted without making them.
std::size_t MostPointsOf(const DrawPath& path);

/// What a device cuts into triangles, at most. A filled shape whose edges cross each other more often than this is
/// refused, on the server and on the device: each crossing makes the tessellator split its sweep, and past some
/// thousands of them its time and memory grow far faster than the crossings (20,000 took a minute, 40,000 twelve
/// minutes and 900 MB). Real maps cross themselves a few times at most.
struct OutlineLimits {
    /// In one filled shape, which the tessellator takes whole.
    static constexpr std::size_t kMostCrossingsInAShape = 1'000;
    /// In all the filled shapes of a drawing together.
    static constexpr std::size_t kMostCrossingsInADrawing = 4'000;
    /// Points of all outlines of a drawing once its curves are cut into lines, some 50 MB of triangles on a device.
    static constexpr std::size_t kMostPointsInADrawing = 2'000'000;
};

/// The pairs of edges that cross among closed polygons, each passing from one side of the other to its other side:
/// edges that only touch are no crossing. Counting stops once it passes `most`. The edges are swept in order along one
/// axis, then along the other if that went badly, against those that overlap them along it: n log n for drawings of
/// many short edges, which maps are. An input on which both sweeps would pass a budget of work proportional to its
/// edges is not counted to the end, and is too complex to tell: `Finished` is false.
struct CrossingCount {
    std::size_t Count = 0;
    bool Finished = true;
};
CrossingCount CountCrossings(std::span<const Outline> polygons, std::size_t most);

}  // namespace quorvel
