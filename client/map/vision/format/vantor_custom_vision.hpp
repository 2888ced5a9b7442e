#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/map/vision/format/svg_asset.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/viewmodels/caches/vision.hpp"

namespace quorvel {

/// The slab of ground under a 3D map, in world units.
struct ThreeDMapBackingData {
    /// Encoded pictures that tile the slab row by row: one, four or nine. With none, the slab is plain.
    std::vector<Bytes> ImageOpt;
    /// Vertices, `UV0` and one sub-mesh.
    VisionMesh Mesh;
    engine::Vector3 Center{0};
    engine::Vector3 Size{0};

    bool operator==(const ThreeDMapBackingData&) const = default;
};

/// An object of a tessellated map as the view-models see it.
class VantorCustomVisionSprite final : public IVisionSprite {
public:
    /// The object must outlive the sprite.
    explicit VantorCustomVisionSprite(const SVGObject& object);

    const SVGObject& SvgObject() const { return *_object; }
    std::optional<TerritoryIDType> GetTerritoryID() const override { return _terrIDOpt; }
    std::optional<std::string> GetBonusLinkName() const override { return _bonusLinkNameOpt; }

private:
    const SVGObject* _object;
    std::optional<TerritoryIDType> _terrIDOpt;
    std::optional<std::string> _bonusLinkNameOpt;
};

/// A map that has been cut into triangles. It is shared between views, so each copies the meshes that it recolours.
class VantorCustomVision final : public IVision {
public:
    /// Throws for a territory whose id is not a number.
    VantorCustomVision(MapVisionType type, std::vector<SVGAsset> assets, int width, int height, int revision);
    // It cannot be copied, since its sprites point into its layers.
    VantorCustomVision(VantorCustomVision&&) = default;
    VantorCustomVision& operator=(VantorCustomVision&&) = default;

    /// The layers, from back to front.
    const std::vector<SVGAsset>& Assets() const { return _assets; }
    /// One for each object, layer by layer.
    const std::vector<VantorCustomVisionSprite>& Sprites() const { return _sprites; }

    std::vector<const IVisionSprite*> GetSprites() const override;
    int GetVisionRevision() const override { return _visionRevision; }
    int GetWidth() const override { return _width; }
    int GetHeight() const override { return _height; }
    MapVisionType VisionType() const override { return _type; }

    // Only a 3D vision has these, and it always has a backing.
    std::optional<Bytes> TextureImageOpt;
    /// In percent.
    std::uint8_t TextureImageStrength = 0;
    std::optional<ThreeDMapBackingData> BackingOpt;

private:
    MapVisionType _type;
    std::vector<SVGAsset> _assets;
    int _width;
    int _height;
    int _visionRevision;
    std::vector<VantorCustomVisionSprite> _sprites;
};

}  // namespace quorvel
