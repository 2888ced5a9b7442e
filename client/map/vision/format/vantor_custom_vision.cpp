/*
 * Gives each object of a tessellated map a sprite that knows its territory or bonus link, and
 * lists those sprites for the view-models.
 */
#include "client/map/vision/format/vantor_custom_vision.hpp"

#include <utility>

namespace quorvel {

VantorCustomVisionSprite::VantorCustomVisionSprite(const SVGObject& object)
    : _object(&object), _terrIDOpt(TerritoryOfObjectID(object.ID)), _bonusLinkNameOpt(BonusLinkOfObjectID(object.ID)) {}

VantorCustomVision::VantorCustomVision(MapVisionType type, std::vector<SVGAsset> assets, int width, int height,
                                       int revision)
    : _type(type), _assets(std::move(assets)), _width(width), _height(height), _visionRevision(revision) {
    // Runs over the member, not the moved-from parameter, since the sprites keep pointers to these
    // objects. The layers must not change afterwards.
    for (const SVGAsset& asset : _assets) {
        for (const SVGObject& object : asset.svgObjects) {
            _sprites.emplace_back(object);
        }
    }
}

// The pointers lead into `_sprites`, so they are valid only while that list lives.
std::vector<const IVisionSprite*> VantorCustomVision::GetSprites() const {
    std::vector<const IVisionSprite*> sprites;
    sprites.reserve(_sprites.size());
    for (const VantorCustomVisionSprite& sprite : _sprites) {
        sprites.push_back(&sprite);
    }
    return sprites;
}

}  // namespace quorvel
