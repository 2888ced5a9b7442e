#pragma once

#include <span>
#include <vector>

#include "engine/math/vector.hpp"
#include "shared/protocol/map_design/svg_map_commands.hpp"

namespace quorvel::svg {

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
