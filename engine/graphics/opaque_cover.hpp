#pragma once

#include <cstdint>
#include <optional>

#include "engine/graphics/draw_list.hpp"

namespace quorvel::engine {

/// Where, in the order in which a list is drawn, a run of triangles of opaque plain colour begins that covers all of
/// an area, as the fill of a panel covers the texts on it: nothing drawn before it shows there.
struct OpaqueCover {
    std::size_t Batch = 0;
    /// Into the list's indices, at the first corner of the run's first triangle.
    std::uint32_t FirstIndex = 0;

    bool operator==(const OpaqueCover&) const = default;
};

/// The last such run of the list for an area of the window's pixels: a fan of triangles about one corner, in one
/// batch whose clip holds the area, whose outline is convex and holds the area with a pixel to spare. None when no
/// run covers it so plainly.
std::optional<OpaqueCover> OpaqueCoverOf(const DrawList& list, const Rect& area);

}  // namespace quorvel::engine
