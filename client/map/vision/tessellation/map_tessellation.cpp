/*
 * Writes the drawing commands as SVG text, reads that back into shapes and packs the shapes into
 * mesh layers through `SVGAssetLoader`. The prefix of a shape's id decides its treatment: flat
 * visions put bonus links in layers after everything else, while 3D ones give each territory and
 * bonus link its own layer and then number the layers by overlap. The finished layers are named in
 * order and moved into the vision, so whatever changes a layer has to happen before that.
 */
#include "client/map/vision/tessellation/map_tessellation.hpp"

#include <algorithm>
#include <set>

#include "client/map/vision/svg/commands_to_svg.hpp"
#include "client/map/vision/tessellation/svg_asset_loader.hpp"
#include "client/map/vision/three_d/backing.hpp"
#include "shared/foundation/bytes/colors.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/protocol/map_design/outlines.hpp"

namespace quorvel::MapTessellation {
namespace {

using CommandsToSvg::SvgColor;

constexpr std::string_view kLogArea = "MapTessellation";

/// The one family whose drawings need their overlapping shapes further apart.
constexpr MapFamilyIDType kDeepLayersFamily{22014};

// The distance in z between neighbouring depths. A piece at depth 3 is shifted by 0.0009 with the
// usual offset and by 0.015 with the larger one.
float DepthOffsetOf(const MapDetails& map) {
    return map.FamilyID == kDeepLayersFamily ? 0.005f : 0.0003f;
}

// The first bonus with a matching link name and at least four colour bytes wins. A shorter colour
// is passed over, which also keeps `first<4>()` within the data.
std::optional<SvgColor> BonusLinkColor(const MapDetails& map, const std::string& linkName) {
    for (const BonusDetails& bonus : Values(map.Bonuses)) {
        if (bonus.Color.size() >= 4 && ZkUtility::BonusLinkNameOfBonus(bonus.Name) == linkName) {
            return SvgColor{SharedUtility::IntColorFromByteArray(std::span(bonus.Color).first<4>())};
        }
    }
    return std::nullopt;
}

/// Imports the shapes into as many layers as they need, and always at least one.
void ExportPartialMap(std::span<const SvgShape> shapes, const SVGAssetLoader::Settings& settings,
                      std::vector<SVGAsset>& assets) {
    // The body runs before the test, so an empty span still yields one layer.
    do {
        auto [asset, remaining] = SVGAssetLoader::Load(shapes, settings);
        // Nothing was taken, so the first shape alone is over the limit. Unless it is dropped
        // here, the next round would get the same shapes and the loop would never end. A territory
        // fails the assertion instead of being dropped.
        if (!shapes.empty() && remaining.size() == shapes.size()) {
            const std::string details = fmt::format("{} has more vertices than a layer holds", shapes.front().ID);
            LoggingVM::Log(kLogArea, "WARNING: Skipping element because no elements were removed.  {}", details);
            Assert::Fatal(!shapes.front().ID.starts_with(kTerritoryPrefix), "Can't skip territory. {}", details);
            remaining = shapes.subspan(1);
        }
        assets.push_back(std::move(asset));
        shapes = remaining;
    } while (!shapes.empty());
}

std::vector<SVGAsset> FlatLayers(SvgDrawing svg, const SVGAssetLoader::Settings& settings) {
    // Being stable, the partition keeps the painting order within both groups: territory, link 1,
    // decoration, link 2 becomes territory, decoration, link 1, link 2. The returned range covers
    // the links at the end.
    const auto bonusLinks = std::ranges::stable_partition(
        svg.Shapes, [](const SvgShape& shape) { return !shape.ID.starts_with(kBonusLinkPrefix); });
    std::vector<SVGAsset> assets;
    ExportPartialMap({svg.Shapes.begin(), bonusLinks.begin()}, settings, assets);
    ExportPartialMap(bonusLinks, settings, assets);
    return assets;
}

std::vector<SVGAsset> ThreeDLayers(const SvgDrawing& svg, const MapDesignMetadata& metadata) {
    // Each territory and bonus link is a layer of its own; decorations have no place in 3D.
    const auto count = std::ranges::count_if(svg.Shapes, [](const SvgShape& shape) { return IsMapObjectID(shape.ID); });
    LoggingVM::Log(kLogArea, "Starting to load {} assets...", count);
    std::vector<SVGAsset> assets;
    for (const SvgShape& shape : svg.Shapes) {
        if (IsMapObjectID(shape.ID)) {
            ExportPartialMap({&shape, 1}, {.DocumentSize = svg.Size, .ThreeDMapData = &metadata}, assets);
        }
    }
    // A shape that draws nothing leaves a layer without objects. `SetZOffsetsForTearing` reads the
    // first object of each layer, so such layers have to go first.
    std::erase_if(assets, [](const SVGAsset& asset) { return asset.svgObjects.empty(); });
    return assets;
}

}  // namespace

std::shared_ptr<const VantorCustomVision> Go(const MapDetails& map, const SvgMapCommands& drawing, MapVisionType type,
                                             const MapDesignMetadata& metadata) {
    LoggingVM::Log(kLogArea, "Exporting map {} in custom formats", map.ID);
    SvgDrawing svg = ReadSvg(MakeSVG(drawing, map));
    // Curves are cut into lines of up to 256 points each, which a drawing of few commands could take to gigabytes.
    std::size_t points = 0;
    for (const SvgShape& shape : svg.Shapes) {
        points += MostPointsOf(shape.Path);
    }
    // This comes before any shape is flattened or tessellated, so an oversized drawing is refused
    // before that memory is spent.
    if (points > OutlineLimits::kMostPointsInADrawing) {
        throw FormatError(
            fmt::format("The drawing has {} points once its curves are cut into lines, more than the {} "
                        "that a device draws",
                        points, OutlineLimits::kMostPointsInADrawing));
    }
    // Copied because the flat branch moves `svg` away in the same call that passes the size.
    const engine::Vector2 size = svg.Size;
    const bool is3d = type == MapVisionType::ThreeD;

    std::vector<SVGAsset> assets;
    if (is3d) {
        assets = ThreeDLayers(svg, metadata);
        SetZOffsetsForTearing(drawing, assets);
    } else {
        assets = FlatLayers(std::move(svg), {size, DepthOffsetOf(map), type == MapVisionType::UCustomSplit});
    }
    // The number is raised before it is used, so the layers of map 7 are called "map7_iter001",
    // "map7_iter002" and so on.
    for (int number = 0; SVGAsset & asset : assets) {
        asset.name = fmt::format("map{}_iter{:03}", map.ID, ++number);
    }
    LoggingVM::Log(kLogArea, "Generated {} assets", assets.size());

    auto vision = std::make_shared<VantorCustomVision>(type, std::move(assets), drawing.Width, drawing.Height,
                                                       map.UVisionRevision);
    if (is3d) {
        vision->BackingOpt = TessellateBacking(metadata, size);
        vision->TextureImageOpt = metadata.TerrainTextureImageOpt;
        vision->TextureImageStrength = metadata.TerrainTextureStrength;
    }
    return vision;
}

// The callbacks refer to `map` rather than copy it, which is enough because the text is complete
// before this returns.
std::string MakeSVG(const SvgMapCommands& drawing, const MapDetails& map) {
    const CommandsToSvg::Overrides colors{
        // Every territory is cut out in white, which the map recolours as it draws it.
        .Fill = [](TerritoryIDType) { return SvgColor{0xffffff}; },
        .Stroke = [&](TerritoryIDType id) { return SvgColor::FromDrawing(map.StrokeColor(id)); },
        .BonusLinkFill = [&](const std::string& name) { return BonusLinkColor(map, name); },
    };
    return CommandsToSvg::Go(drawing, colors).Root().ToIndentedString();
}

void SetZOffsetsForTearing(const SvgMapCommands& drawing, std::span<SVGAsset> assets) {
    const Dictionary<std::string, RectangleVM> bounds = CommandsToBounds::Go(drawing);
    std::vector<std::pair<RectangleVM, int>> placed;
    for (SVGAsset& asset : assets) {
        // Each layer needs at least one object, and the id of its first object has to be among the
        // drawing's bounds.
        const RectangleVM& own = bounds.at(asset.svgObjects.at(0).ID);
        std::set<int> taken;
        for (const auto& [other, offset] : placed) {
            if (other.Intersects(own)) {
                taken.insert(offset);
            }
        }
        // Only layers placed earlier count, so the order of `assets` affects the numbers. Zero is
        // kept for a layer that touches none of them; the others take the least free number from 1
        // up. If A has 0 and B touches A, B gets 1. If C touches only B, it gets 2 and not 0.
        asset.ZOffsetForTearing = taken.empty() ? 0 : 1;
        while (taken.contains(asset.ZOffsetForTearing)) {
            ++asset.ZOffsetForTearing;
        }
        placed.emplace_back(own, asset.ZOffsetForTearing);
    }
}

Bytes Serialize(const VantorCustomVision& vision, std::uint8_t version) {
    const Bytes plain = WriteVision(vision, version);
    Bytes compressed = CompressionUtility::CompressBytes(plain);
    LoggingVM::Log(kLogArea, "Saved uncompressed={} compressed={}", SharedUtility::ToCommaString(std::ssize(plain)),
                   SharedUtility::ToCommaString(std::ssize(compressed)));
    return compressed;
}

}  // namespace quorvel::MapTessellation
