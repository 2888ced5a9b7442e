/*
 * Turns a map's serialized drawing commands into tessellated visions and plain pictures. Both
 * vision makers run one path, which decodes the commands, paints a ground picture for a 3D map
 * whose design brings none, and passes the lot to the tessellator. Painting a picture to fit a box
 * is separate: it reports failure as an empty result, while the vision makers let exceptions reach
 * their caller.
 */
#include "client/map/vision/built_in_vision.hpp"

#include <algorithm>

#include "client/map/vision/svg/commands_to_svg.hpp"
#include "client/map/vision/tessellation/map_tessellation.hpp"
#include "engine/graphics/bitmap.hpp"
#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {
namespace {

/// A 3D vision has no decorations, so the shallows and sea routes are painted on the slab under it.
Bytes PaintBacking(SvgMapCommands drawing) {
    const engine::Color32 sea = kSeaColor.ToBytes();
    // Overhangs the drawing by one unit on each side, from (-1, -1) to (1001, 601) for 1000 by
    // 600, so the water's edge stays outside the picture.
    const FlattenedSprite water{
        {BeginFill{sea.R << 16 | sea.G << 8 | sea.B}, DrawRect{-1, -1, drawing.Width + 2.f, drawing.Height + 2.f}}};
    // Sprites with an id go, which leaves the decorations. `drawing` is a copy, so the tessellator
    // still gets the full list.
    std::erase_if(drawing.Sprites, [](const FlattenedSprite& sprite) { return sprite.ID().has_value(); });
    drawing.Sprites.insert(drawing.Sprites.begin(), water);

    // The longer side comes out at the largest texture size, and the shorter keeps its proportion.
    const float scale = float{MapDesignMetadata::MaxTextureSize} / std::max(drawing.Width, drawing.Height);
    return engine::Bitmap::FromSvg(CommandsToSvg::Go(drawing, {}, true).ToString(), scale).value().EncodeJpeg(95);
}

}  // namespace

std::shared_ptr<const VantorCustomVision> MakeBuiltInVision(const MapDetails& map, ByteSpan drawing,
                                                            MapVisionType type) {
    return MakeBuiltInVisionOfDesign(map, drawing, type, {});
}

std::shared_ptr<const VantorCustomVision> MakeBuiltInVisionOfDesign(const MapDetails& map, ByteSpan drawing,
                                                                    MapVisionType type, MapDesignMetadata design) {
    const auto commands = DeserializeBinaryHelper<SvgMapCommands>(drawing);
    if (type == MapVisionType::ThreeD && !design.BackgroundImageOpt) {
        design.BackgroundImageOpt.emplace().push_back(PaintBacking(commands));
    }
    return MapTessellation::Go(map, commands, type, design);
}

std::optional<engine::Bitmap> PaintMapPicture(ByteSpan drawing, engine::Vector2Int box) {
    try {
        SvgMapCommands commands = DeserializeBinaryHelper<SvgMapCommands>(drawing);
        if (commands.Width <= 0 || commands.Height <= 0 || box.x <= 0 || box.y <= 0) {
            return std::nullopt;
        }
        // The smaller ratio wins so that neither side overflows: 1000 by 500 in a 400 by 300 box
        // gives min(0.4, 0.6), a picture of 400 by 200.
        const float scale = std::min(static_cast<float>(box.x) / static_cast<float>(commands.Width),
                                     static_cast<float>(box.y) / static_cast<float>(commands.Height));
        // The sea first, then the whole drawing over it.
        const engine::Color32 sea = kSeaColor.ToBytes();
        commands.Sprites.insert(commands.Sprites.begin(),
                                FlattenedSprite{{BeginFill{sea.R << 16 | sea.G << 8 | sea.B},
                                                 DrawRect{-1, -1, commands.Width + 2.f, commands.Height + 2.f}}});
        return engine::Bitmap::FromSvg(CommandsToSvg::Go(commands, {}, true).ToString(), scale);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace quorvel
