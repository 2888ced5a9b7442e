/*
 * Tests and prints the vertex and triangle ranges that tie an object to its layer's mesh.
 */
#include "client/map/vision/format/svg_asset.hpp"

#include <fmt/format.h>

namespace quorvel {

bool SVGObject::UsesVertex(int index) const {
    // The end is exclusive: start 10 and count 5 cover 10 to 14. Subtracting avoids a sum that
    // could overflow for a large start.
    const auto within = [index](int start, int count) { return index >= start && index - start < count; };
    return within(fillVertexStart, fillVertexCount) || within(strokeVertexStart, strokeVertexCount);
}

std::string SVGObject::ToString() const {
    return fmt::format("ID={} submesh={} center=({}, {}) size=({}, {}) fill={}/{} stroke={}/{} triangles={}/{}", ID,
                       Submesh, center.x, center.y, size.x, size.y, fillVertexStart, fillVertexCount, strokeVertexStart,
                       strokeVertexCount, TrianglesStart, TrianglesCount);
}

}  // namespace quorvel
