#pragma once

#include <span>

#include "client/map/vision/format/svg_asset.hpp"
#include "client/map/vision/svg/svg_reader.hpp"
#include "shared/protocol/map_design/map_design_metadata.hpp"

/// Cuts the shapes of a drawing into the triangles of one layer.
namespace quorvel::SVGAssetLoader {

/// The most vertices that a layer may have on a device with 16-bit indices.
inline constexpr std::size_t kMostVerticesWhenSplit = 65'000;

struct Settings {
    /// Of the whole drawing, in SVG units.
    engine::Vector2 DocumentSize{0};
    /// How far each overlapping shape lies in front of the one under it, in world units.
    float DepthOffset = 0;
    /// Stops before the shape that would take the layer beyond `kMostVerticesWhenSplit`.
    bool SplitBigVerts = false;
    /// Makes bodies of the shapes, lifted as this design says.
    const MapDesignMetadata* ThreeDMapData = nullptr;
};

struct Import {
    /// Decorations are drawn in it, but only territories and bonus links become its objects. It has no name yet.
    SVGAsset Asset;
    /// The shapes that a split layer had no room for.
    std::span<const SvgShape> Remaining;
};

Import Load(std::span<const SvgShape> shapes, const Settings& settings);

}  // namespace quorvel::SVGAssetLoader
