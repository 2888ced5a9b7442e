#pragma once

#include "client/map/vision/format/svg_asset.hpp"
#include "client/map/vision/tessellation/polygons.hpp"

namespace quorvel::test {

/// The area, in SVG units, of those triangles of a world mesh that face the viewer and start in the vertex range.
inline double FrontArea(const VisionMesh& mesh, int firstVertex, int vertexCount) {
    double area = 0;
    for (const auto& indices : mesh.SubMeshes) {
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            const engine::Vector2 corners[] = {mesh.Vertices[indices[i]], mesh.Vertices[indices[i + 1]],
                                               mesh.Vertices[indices[i + 2]]};
            const int first = static_cast<int>(indices[i]);
            if (first >= firstVertex && first < firstVertex + vertexCount) {
                area += std::max(0.0, ClockwiseArea(corners));
            }
        }
    }
    return area * kSvgUnitsPerWorldUnit * kSvgUnitsPerWorldUnit;
}

inline double AreaOf(const TriangleList& triangles) {
    double area = 0;
    for (std::size_t i = 0; i < triangles.Indices.size(); i += 3) {
        const auto corner = [&](std::size_t k) { return triangles.Vertices[triangles.Indices[i + k]]; };
        area -= ClockwiseArea(std::array{corner(0), corner(1), corner(2)});
    }
    return area;
}

}  // namespace quorvel::test
