/*
 * Checks how a drawing becomes the layers of meshes that a map is shown with. SVG text or
 * hand-made sprites go through MapTessellation::Go with a MapDetails; two tests then serialise the
 * result, decompress it and read it back, which holds writer and reader to each other. Positions
 * in a mesh are hundredths of the drawing's pixels with y turned upwards, and ground raised
 * towards the viewer has a negative z. The Relief and Backing tests put small height maps over a
 * drawing and check where extra points are added and how far they rise.
 */
#include <cmath>
#include <memory>
#include <numbers>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "client/map/vision/tessellation/map_tessellation.hpp"
#include "client/map/vision/tessellation/svg_asset_loader.hpp"
#include "client/map/vision/three_d/backing.hpp"
#include "client/map/vision/three_d/relief.hpp"
#include "engine/math/geometry.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "tests/client/map/vision/measures.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using engine::Color32;
using engine::Vector2;
using engine::Vector3;
using testing::ElementsAre;
using testing::HasSubstr;
using enum MapVisionType;

/// A ring, two islands, a link, a decoration under them and a route over them.
constexpr std::string_view kSample = R"(<svg width="1000" height="500">
    <rect width="400" height="300" fill="#123456"/>
    <path id="Territory_1" fill-rule="evenodd" stroke="red" d="M100 50h100v100H100zM120 70h40v40h-40z"/>
    <rect id="BonusLink_North" x="300" y="200" width="20" height="10" fill="blue"/>
    <path id="Territory_56577566" stroke="red" d="M200 50h50v20h-50zM300 50v30h30V50z"/>
    <path fill="none" stroke="white" d="M150 140h170"/>
</svg>)";

// The bonus's name has to match the id BonusLink_North in kSample, and the numbers 1 and 56577566
// the ids of its two territory paths. The colour is given alpha first: {255, 10, 20, 30} comes
// back in the meshes as Color32{10, 20, 30, 255}.
MapDetails SampleMap() {
    MapDetails map = MapBuilder().Connect(1, {56577566}).Bonus(1, 2, {1});
    map.Bonuses.at(Bid(1)).Name = "North";
    map.Bonuses.at(Bid(1)).Color = {255, 10, 20, 30};
    map.UVisionRevision = 9;
    return map;
}

/// Raised wherever `isRaised(column, row)`, on ten by ten pixels.
MapDesignHeightmapMetadata Heightmap(float height, auto isRaised) {
    Bytes pixels;
    // Pixels go row by row, so number 57 is column 7 of row 5.
    for (int i = 0; i < 100; ++i) {
        pixels.push_back(isRaised(i % 10, i / 10) ? 255 : 0);
    }
    return {height, pixels, 10, 10};
}

Outline Square(float corner, float side) {
    return {{corner, corner}, {corner + side, corner}, {corner + side, corner + side}, {corner, corner + side}};
}

/// A territory whose outline is a saw with this many points.
FlattenedSprite Saw(std::optional<TerritoryIDType> id, int points) {
    // No fill is begun, so the sprite is a stroke alone. The points run (1, 0), (2, 1), (3, 0) and
    // so on: no three neighbours lie on one line, so none of them is superfluous.
    FlattenedSprite sprite{{LineStyle{.width = 1, .miterLimit = 4}}, id};
    for (int i = 0; i < points; ++i) {
        sprite.DrawCommands.emplace_back(LineTo{i + 1.f, static_cast<float>(i % 2)});
    }
    return sprite;
}

TEST(MapTessellation, ADrawingReadsBackWithItsAreasAndIdsInEveryType) {
    std::string log;
    LoggingVM::Init([&](std::string_view area, std::string_view line) { log += fmt::format("{}: {}\n", area, line); });
    // A shared_ptr runs its deleter even for a null pointer, so logging is switched off on every
    // way out of the test, a failed ASSERT included. It is declared after the string and therefore
    // destroyed before it, so the callback never outlives the log it appends to.
    const std::shared_ptr<void> stopLogging(nullptr, [](void*) { LoggingVM::Init(nullptr); });
    for (const MapVisionType type : {UCustom, UCustomSplit, ThreeD}) {
        SCOPED_TRACE(EnumName(type));
        log.clear();
        const auto made = MapTessellation::Go(SampleMap(), SvgToCommands(kSample), type);
        // In 3D each territory and bonus link loads on its own, and the two decorations not at all.
        EXPECT_EQ(log.find("MapTessellation: Starting to load 3 assets...\n") != std::string::npos, type == ThreeD);
        const auto vision =
            GetVantorCustomVision(CompressionUtility::DecompressBytes(MapTessellation::Serialize(*made)), type);
        EXPECT_EQ(vision->Assets(), made->Assets());
        EXPECT_EQ(vision->BackingOpt, made->BackingOpt);
        EXPECT_EQ(vision->BackingOpt.has_value(), type == ThreeD);
        EXPECT_THAT((std::array{vision->GetWidth(), vision->GetHeight(), vision->GetVisionRevision()}),
                    ElementsAre(1000, 500, 9));
        // The flat types put both territories in one layer and the bonus link in a second one. In
        // 3D the three have a layer each.
        EXPECT_EQ(vision->Assets().size(), type == ThreeD ? 3u : 2u);
        EXPECT_EQ(vision->Assets()[1].name, "map1_iter002");

        std::map<std::string, int> areas;
        for (const SVGAsset& asset : vision->Assets()) {
            for (const SVGObject& object : asset.svgObjects) {
                // Areas are in square pixels of the drawing. The ring is 100 x 100 less its 40 x
                // 40 hole, 8400; the two islands are 50 x 20 and 30 x 30, 1900 together; the link
                // is 20 x 10.
                areas[object.ID] = std::lround(FrontArea(asset.mesh, object.fillVertexStart, object.fillVertexCount));
                const auto own = std::span(asset.mesh.SubMeshes[object.Submesh]);
                // This count and the all_of after it belong together: the submesh has exactly
                // TrianglesCount * 3 indices that point into the object, and the object's own run
                // holds nothing else. So its triangles are one unbroken run that shares no vertex
                // with a neighbour. TrianglesStart counts indices, while TrianglesCount counts
                // triangles.
                EXPECT_EQ(std::ranges::count_if(own, [&](int i) { return object.UsesVertex(i); }),
                          object.TrianglesCount * 3);
                EXPECT_TRUE(std::ranges::all_of(own.subspan(object.TrianglesStart, object.TrianglesCount * 3),
                                                [&](int i) { return object.UsesVertex(i); }));
            }
        }
        EXPECT_EQ(areas, (std::map<std::string, int>{
                             {"Territory_1", 8400}, {"Territory_56577566", 1900}, {"BonusLink_North", 200}}));
        // In 3D the sprites keep the order of the drawing, where the link stands between the
        // territories. The flat types list the territory layer first, which moves the link to the
        // end.
        EXPECT_EQ(vision->GetSprites()[type == ThreeD ? 2 : 1]->GetTerritoryID(), Tid(56577566));
        EXPECT_EQ(vision->GetSprites()[type == ThreeD ? 1 : 2]->GetBonusLinkName(), "North");

        const SVGAsset& layer = vision->Assets().front();
        const SVGObject& ring = layer.svgObjects.front();
        // The ring spans x 100 to 200 and y 50 to 150, so its middle is pixel (150, 100). Centre
        // and size keep y downwards; the vertices checked below have it upwards, hence the -1
        // there.
        EXPECT_EQ(ring.center, Vector2(1.5f, 1));
        EXPECT_EQ(ring.size, Vector2(1, 1));
        const auto fill =
            engine::Bounds::Around(std::span(layer.mesh.Vertices).subspan(ring.fillVertexStart, ring.fillVertexCount));
        // Vertices are stored relative to the layer's svgOffset, which has to be added back to get
        // a place on the map.
        EXPECT_LT(glm::distance(Vector2(fill.Center()) + layer.svgOffset, {1.5f, -1}), 1e-5);
        EXPECT_FLOAT_EQ(fill.Size().z, type == ThreeD ? 0.12f : 0);
        // One border for the outer edge and one for the hole. The corner (2, -1.5) is pixel (200,
        // 150), and the hole's area is 0.4 x 0.4.
        ASSERT_EQ(ring.Borders.size(), 2u);
        EXPECT_THAT(ring.Borders[0].Verts, testing::Contains(Vector2(2, -1.5f)));
        EXPECT_NEAR(ClockwiseArea(ring.Borders[1].Verts), 0.16, 1e-6);
        // The fill is white whatever the drawing says, and the stroke takes the colour of the
        // bonus that holds the territory instead of the drawing's red.
        EXPECT_EQ(layer.mesh.Colors[ring.fillVertexStart], (Color32{255, 255, 255, 255}));
        EXPECT_EQ(layer.mesh.Colors[ring.strokeVertexStart], (Color32{10, 20, 30, 255}));
    }
}

TEST(MapTessellation, TerritoriesShareAPlaneBetweenTheDecorationsUnderAndOverThem) {
    MapDetails map = SampleMap();
    map.FamilyID = MapFamilyIDType(22014);
    const auto vision = MapTessellation::Go(map, SvgToCommands(kSample), UCustom);
    const SVGAsset& layer = vision->Assets().front();
    EXPECT_THAT(layer.Shaders, ElementsAre(SVGAsset::SVGShader::Opaque, SVGAsset::SVGShader::Transparent));
    std::vector<float> depths;
    std::ranges::transform(layer.mesh.Vertices, std::back_inserter(depths), [](Vector3 v) { return v.z; });
    // Only neighbouring equal depths are merged, so the list also shows the order of the vertices.
    // Two territories on different planes, or a return to an earlier plane, would give a fourth
    // entry.
    depths.erase(std::ranges::unique(depths).begin(), depths.end());
    EXPECT_THAT(depths, ElementsAre(0, -0.005f, -0.01f));
    // The link is blue in the drawing but takes its bonus's colour.
    EXPECT_EQ(vision->Assets()[1].mesh.Colors.front(), (Color32{10, 20, 30, 255}));
}

TEST(MapTessellation, SplitsLayersToFitSixteenBitIndices) {
    const MapDetails map = MapBuilder::Line(2);
    // Sixteen bits can number 65,536 vertices. The saws of 20,000 and 15,000 points each fit in a
    // layer but not in one together, and the saw of 33,000 fits in none, so the territories fill
    // two layers and the decoration's layer stays empty.
    const auto vision = MapTessellation::Go(
        map, {99'000, 9, 0, {Saw(Tid(1), 20'000), Saw(Tid(2), 15'000), Saw({}, 33'000)}}, UCustomSplit);
    std::vector<std::size_t> objects;
    for (const SVGAsset& asset : vision->Assets()) {
        EXPECT_LE(asset.mesh.Vertices.size(), SVGAssetLoader::kMostVerticesWhenSplit);
        objects.push_back(asset.svgObjects.size());
    }
    EXPECT_THAT(objects, ElementsAre(1, 1, 0, 0)) << "The huge decoration is dropped, and there are no links";
    // A decoration that is too large may be left out, but a map without one of its territories
    // could not be played, so the same 33,000 points are an error here.
    EXPECT_THAT(
        [&] {
            MapTessellation::Go(map, {99'000, 9, 0, {Saw(Tid(1), 33'000)}}, UCustomSplit);
        },
        testing::ThrowsMessage<std::exception>(HasSubstr("Can't skip territory. ")));
}

TEST(MapTessellation, OverlappingBodiesGetDifferentOffsets) {
    SvgMapCommands drawing{500, 100};
    // The bodies span 0-10, 5-55, 8-13, 50-60 and 200-210. Each gets one more than the highest
    // offset among the earlier bodies it overlaps. The fourth overlaps only the second, which has
    // 1, and so gets 2, although 0 would also differ; the fifth touches nothing and gets 0.
    for (const auto& [x, width] : {std::pair{0.f, 10.f}, {5, 50}, {8, 5}, {50, 10}, {200, 10}}) {
        drawing.Sprites.push_back({{BeginFill{}, DrawRect{x, 0, width, 10}}, Tid(std::ssize(drawing.Sprites) + 1)});
    }
    std::vector<int> offsets;
    const auto vision = MapTessellation::Go(MapBuilder::Line(5), drawing, ThreeD);
    std::ranges::transform(vision->Assets(), std::back_inserter(offsets), &SVGAsset::ZOffsetForTearing);
    EXPECT_THAT(offsets, ElementsAre(0, 1, 2, 2, 0));
}

TEST(MapTessellation, RefusesTwoBonusLinksThatTheDocumentWouldGiveOneId) {
    // XML cannot hold the last character of either name, so both would be "BonusLink_North" in the document.
    SvgMapCommands drawing{100, 20};
    for (const char* name : {"North\x01", "North\xff"}) {
        // The rectangles start at x 0 and 30 and are 20 wide, so they do not overlap and only
        // their names can clash.
        drawing.Sprites.push_back(
            {{BeginFill{}, DrawRect{std::ssize(drawing.Sprites) * 30.f, 0, 20, 10}}, std::nullopt, name});
    }
    for (const MapVisionType type : {UCustom, ThreeD}) {
        EXPECT_THAT([&] { MapTessellation::Go(SampleMap(), drawing, type); },
                    testing::ThrowsMessage<FormatError>(HasSubstr("More than one element has the id")))
            << EnumName(type);
    }
    // Alone, either reads back under the name that the document holds.
    drawing.Sprites.pop_back();
    const auto made = MapTessellation::Go(SampleMap(), drawing, UCustom);
    const auto vision =
        GetVantorCustomVision(CompressionUtility::DecompressBytes(MapTessellation::Serialize(*made)), UCustom);
    EXPECT_EQ(vision->GetSprites().at(0)->GetBonusLinkName(), "North");
}

// A territory whose outline crosses itself 20,000 times once took a device a minute to cut into triangles, and 40,000
// times twelve minutes and 900 MB: it is refused at once, in 2-D and 3-D alike, and so is a drawing whose curves would
// be cut into more points than a device draws. One that crosses itself a few hundred times is still drawn.
TEST(MapTessellation, RefusesOutlinesThatWouldTakeMinutesToCut) {
    // Each line skips to the third corner along the circle, which makes a star with two crossings
    // for each corner: about 20,000 for 10,000 corners and 400 for 200, on either side of the
    // limit of 1000. The number of corners must not be a multiple of three, or the path would go
    // round a smaller polygon three times and miss the other corners.
    const auto star = [](int corners) {
        std::string d;
        for (int i = 0; i < corners; ++i) {
            const double angle = 2 * std::numbers::pi * ((i * 3) % corners) / corners;
            d += fmt::format("{}{:.2f} {:.2f}", i == 0 ? "M" : "L", 500 + 400 * std::cos(angle),
                             500 + 400 * std::sin(angle));
        }
        return SvgToCommands(
            fmt::format(R"(<svg width="1000" height="1000"><path id="Territory_1" d="{}z"/></svg>)", d));
    };
    for (const MapVisionType type : {UCustom, ThreeD}) {
        EXPECT_THAT([&] { MapTessellation::Go(MapBuilder::Line(1), star(10'000), type); },
                    testing::ThrowsMessage<FormatError>(HasSubstr("crosses itself more than 1000 times")))
            << EnumName(type);
        EXPECT_NO_THROW(MapTessellation::Go(MapBuilder::Line(1), star(200), type)) << EnumName(type);
    }
    std::string curves;
    for (int i = 0; i < 8'000; ++i) {
        // The second curve brings the pen back to where the first began, so 16,000 curves lie over
        // each other within the drawing's width and the text stays short while the number of
        // points grows.
        curves += "c0 900 900 900 900 0c0-900-900-900-900 0";
    }
    EXPECT_THAT(
        [&] {
            MapTessellation::Go(MapBuilder::Line(1),
                                SvgToCommands(R"(<svg width="1000" height="1000"><path id="Territory_1" d="M0 0)" +
                                              curves + R"(z"/></svg>)"),
                                UCustom);
        },
        testing::ThrowsMessage<FormatError>(HasSubstr("once its curves are cut into lines")));
}

TEST(Relief, AddsSquaresOnlyWhollyInsideAShapeAndNearRaisedGround) {
    // Returns how many squares were added, since the result holds the given shapes as well. The
    // height map is the same everywhere, so only the outlines and the length decide where squares
    // go.
    const auto squares = [](std::vector<Outline> shapes, float length, bool isRaised) {
        const MapDesignMetadata design{.MainHeightmapOpt = Heightmap(5, [=](int, int) { return isRaised; }),
                                       .MainTessellationLengthThreshold = length};
        return Relief(design, {100, 100}).AddHeightmapGrid(shapes).size() - shapes.size();
    };
    // A length of 10 cuts the map into 10 x 10 cells. Those along the rim touch the outline and
    // are not wholly inside, which leaves 8 x 8.
    EXPECT_EQ(squares({Square(0, 100)}, 10, true), 64u);
    EXPECT_EQ(squares({Square(0, 100)}, 10, false), 0u);
    EXPECT_EQ(squares({Square(0, 100)}, 0, true), 0u);
    // The hole runs from 35 to 65 and cuts into the cells from 30 to 70 both ways, so 4 x 4 of the
    // 64 go.
    EXPECT_EQ(squares({Square(0, 100), Square(35, 30)}, 10, true), 48u) << "Edges of the hole lie on scan lines";
    // An outline without width has no inside.
    EXPECT_EQ(squares({{{5, 0}, {5, 50}, {5, 100}}}, 10, true), 0u);
    // A tiny length must not ask for billions of cells: the grid stops at 256 each way.
    EXPECT_LE(squares({Square(0, 90'000)}, 1e-9f, true), 256u * 256);
}

TEST(Relief, AHillLiftsTheMiddleOfATerritoryWithoutChangingItsArea) {
    // One outline runs each way round, and only the ring's left side stands on raised ground.
    const auto isRaised = [](int column, int row) { return column <= 1 || (column == 7 && row == 5); };
    const MapDesignMetadata design{.MainHeightmapOpt = Heightmap(8, isRaised), .MainTessellationLengthThreshold = 10};
    const SvgMapCommands drawing = SvgToCommands(R"(<svg width="1000" height="500">
        <path id="Territory_1" fill-rule="evenodd" d="M100 50h100v100H100zM120 70h40v40h-40z"/>
        <path id="Territory_56577566" d="M600 150v200h200V150z"/></svg>)");
    const auto vision = MapTessellation::Go(SampleMap(), drawing, ThreeD, design);

    // Height 8 lifts the ground by 0.08, so both fills reach -0.08. The strokes lie 0.001 above
    // the ground under them: the ring's border crosses raised ground and reaches -0.081, while the
    // other territory's hill is inside it and its border stays at -0.001.
    for (const auto& [index, area, strokeTop] : {std::tuple{0, 8400, -0.081f}, {1, 40'000, -0.001f}}) {
        const SVGAsset& layer = vision->Assets()[index];
        const SVGObject& object = layer.svgObjects.front();
        EXPECT_NEAR(FrontArea(layer.mesh, 0, object.fillVertexCount), area, 0.5);
        EXPECT_FLOAT_EQ(object.LowestZ, -0.08f);
        EXPECT_FLOAT_EQ(engine::Bounds::Around(std::span(layer.mesh.Vertices).subspan(object.strokeVertexStart)).Min.z,
                        strokeTop);
        // UV0 is in pixels of the drawing, UV2 is the same point as a fraction of the drawing's
        // size.
        EXPECT_EQ(layer.mesh.UV2.front(), layer.mesh.UV0.front() / Vector2(1000, 500));
    }
}

TEST(Relief, ReadsAPictureTopRowFirst) {
    // At counts y from the bottom, so (0, 1) is the top left pixel and comes first in the bytes,
    // and (1, 0) is the last. Alpha only matters when it is 0, which gives height 0: white with
    // alpha 1 still counts as 255.
    engine::Bitmap picture({2, 2}, {128, 128, 128, 255});
    picture.At(0, 1) = {255, 255, 255, 1};
    picture.At(1, 0) = {255, 255, 255, 0};
    EXPECT_EQ(ReadHeightmap(picture, 3), (MapDesignHeightmapMetadata{3, Bytes{255, 128, 128, 0}, 2, 2}));
}

TEST(Backing, IsAPlainBoxExceptNearRaisedGround) {
    MapDesignMetadata design;
    const ThreeDMapBackingData plain = TessellateBacking(design, {1000, 500});
    // Six faces with four corners of their own, and two triangles for each face.
    EXPECT_EQ(plain.Mesh.Vertices.size(), 24u);
    EXPECT_EQ(plain.Mesh.SubMeshes[0].size(), 36u);
    EXPECT_EQ(plain.Center, Vector3(5, -2.5f, 0.025f));
    EXPECT_EQ(plain.Size, Vector3(10, 5, 0.05f));
    EXPECT_THAT(std::span(plain.Mesh.UV0).first(4),
                ElementsAre(Vector2(0, 0), Vector2(1, 0), Vector2(0, -1), Vector2(1, -1)));

    design.TerrainHeightmapOpt = Heightmap(10, [](int column, int row) { return column == 9 && row == 9; });
    EXPECT_EQ(TessellateBacking(design, {1000, 500}).Mesh.Vertices.size(), 24u) << "No grid without a length";

    design.BackingTessellationLengthThreshold = 25;
    const VisionMesh hilly = TessellateBacking(design, {1000, 500}).Mesh;
    // The surface comes first; the other five faces keep four vertices each and follow it.
    const int surface = static_cast<int>(hilly.Vertices.size()) - 20;
    EXPECT_NEAR(FrontArea(hilly, 0, surface), 500'000, 1);
    // A grid of 25 pixels over the whole map would have 40 x 20 cells. Fewer than 50 vertices
    // shows that only the ground near the raised corner is divided.
    EXPECT_THAT(surface, testing::AllOf(testing::Gt(15), testing::Lt(50)));
    EXPECT_FLOAT_EQ(hilly.Vertices[surface - 1].z, -0.1f);
    // Height 10 lifts the surface's corner to -0.1, and the underside keeps the thickness of 0.05
    // below it.
    EXPECT_FLOAT_EQ(hilly.Vertices[surface].z, -0.05f) << "The underside's corner follows";
}

}  // namespace
}  // namespace quorvel::test
