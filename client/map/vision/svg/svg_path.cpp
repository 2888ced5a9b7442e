/*
 * Walks a path's commands and its flat list of coordinates in step, carrying the pen from the end
 * of each segment to the start of the next.
 */
#include "client/map/vision/svg/svg_path.hpp"

#include <stdexcept>

namespace quorvel::svg {

using engine::Vector2;
using enum GraphicsPathCommand;

std::vector<PathSegment> SegmentsOf(const DrawPath& path, Vector2 pen) {
    std::size_t used = 0;
    const auto take = [&] {
        used += 2;
        return Vector2(path.data.at(used - 2), path.data.at(used - 1));
    };
    std::vector<PathSegment> segments;
    segments.reserve(path.commands.size());
    for (const GraphicsPathCommand command : path.commands) {
        if (command == MOVE_TO || command == LINE_TO) {
            segments.push_back({command, pen, pen, pen, take()});
        } else if (command == CUBIC_CURVE_TO) {
            // Braces evaluate their items from left to right, so the three calls read the two
            // controls and then the end.
            segments.push_back({command, pen, take(), take(), take()});
        } else if (command == CURVE_TO) {
            // Not quite two thirds, so that drawings come out the same here as on the server.
            constexpr float kTowardsControl = 0.66666f;
            const Vector2 control = take();
            const Vector2 end = take();
            // From (0, 0) with control (3, 0) and end (3, 3), the cubic's controls come to about
            // (2, 0) and (3, 1).
            segments.push_back(
                {CUBIC_CURVE_TO, pen, pen + (control - pen) * kTowardsControl, control + (end - control) / 3.f, end});
        } else {
            throw std::runtime_error("pathCommand");
        }
        pen = segments.back().To;
    }
    return segments;
}

}  // namespace quorvel::svg
