#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "engine/math/vector.hpp"

namespace quorvel {

/// Finds the map object under a point from the triangles of the objects' fills, so that a point in a hole of a
/// territory, on the sea or between two territories' fills is no hit. A grid over the map keeps each look-up to a
/// few triangles.
class MapPicker {
public:
    /// The drawing must outlive the picker.
    explicit MapPicker(const VantorCustomVision& vision);

    /// The frontmost object at the world point, bonus links before territories; null for none.
    const SVGObject* ObjectAt(engine::Vector2 world) const;
    /// Every object at the world point, each once, frontmost first.
    std::vector<const SVGObject*> ObjectsAt(engine::Vector2 world) const;
    int TriangleCount() const { return static_cast<int>(_triangles.size()); }

private:
    /// Read from the drawing, which outlives the picker, rather than copied.
    struct Triangle {
        /// Its three indices in its layer's sub-mesh.
        const std::uint32_t* Corners;
        /// Into `_objects`, which lists the objects from back to front.
        std::uint32_t Object;
    };
    struct Corners {
        engine::Vector2 A, B, C;
    };

    void Add(const SVGAsset& asset, const SVGObject& object);
    Corners CornersOf(const Triangle& triangle) const;
    std::size_t CellOf(int x, int y) const { return static_cast<std::size_t>(y * _columns + x); }
    /// The cell's triangles, none off the map.
    std::span<const std::uint32_t> TrianglesNear(engine::Vector2 world) const;

    std::vector<const SVGObject*> _objects;
    /// The layer of each object.
    std::vector<const SVGAsset*> _layers;
    std::vector<Triangle> _triangles;
    engine::Vector2 _origin{0};
    float _cellSize = 1;
    int _columns = 0;
    int _rows = 0;
    /// For each cell, its triangles from `_cellStart[cell]` up to the next cell's start, in `_cellTriangles`.
    std::vector<std::uint32_t> _cellStart;
    std::vector<std::uint32_t> _cellTriangles;
};

}  // namespace quorvel
