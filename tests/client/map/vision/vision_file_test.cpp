/*
 * Pins down the bytes of a vision file, flat and 3D, by comparing WriteVision and
 * GetVantorCustomVision with files spelled out in the notation that Hex turns into bytes. Triangle
 * is the same layer as a value, so the two directions are checked separately and not only against
 * each other. Further tests damage or shorten these files and expect the reader to refuse them.
 */
#include "client/map/vision/format/vision_file.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/text/strings.hpp"
#include "tests/support/binary.hpp"

namespace quorvel::test {
namespace {

using enum MapVisionType;

// As floats, 0000803f is 1, 00000040 is 2, 00002040 is 2.5 and 00004844 is 800.
const std::string kLayerStart = "'a' #1 00000040 0000803f #0 00002040 0000803f ";
// One object with fill vertices 0 to 2, no stroke, centre (1, 2), size (2, 1), submesh 0, one
// triangle from index 0 and one border of the single point (1, 0). A float of zero is written #0,
// since both are four zero bytes.
const std::string kObject =
    "#1 'Territory_12' #0 #3 #0 #0 0000803f 00000040 00000040 0000803f 00 #0 #1 #1 #1 0000803f #0 ";
const std::string kMesh = "#3 #0 #0 #0 0000803f #0 #0 #0 0000803f #0  #3 01020304 01020304 01020304  01 #3 #0 #2 #1 ";
// Strings at namespace level are built in the order they stand in, so this one must come after the
// parts it joins. The layer count before the first layer is one byte here and four in the 3D form.
const std::string kFlat = "03 #7 #3 #1 01 " + kLayerStart + "00004844 01 'SolidColorAlphaBlended' " + kObject + kMesh;

std::string ThreeDFile(std::string_view version, std::string_view images) {
    // The 3D form adds the tearing offset #4 after the layer's start, LowestZ 2 after the object,
    // and a picture of two bytes with its strength, 32 in hex being 50. The backing's images,
    // empty mesh, centre and size end the file.
    return std::string(version) + " #7 #3 #1 #1 " + kLayerStart + "#4 " + kObject + "00000040 " + kMesh + "#0 #0 " +
           "#2 aabb 32 " + std::string(images) + " #0 #0 #0  #0 #0 0000803f  00000040 #0 #0";
}

// Has to agree field by field with the strings above; a change to one needs the same change to the
// other.
SVGAsset Triangle(std::string name = "a") {
    return {.name = name,
            .svgObjects = {{"Territory_12", 0, 3, 0, 0, {1, 2}, {2, 1}, 0, 0, 1, {{{{1, 0}}}}}},
            .svgOffset = {1, 0},
            .svgSize = {2.5f, 1},
            .mesh = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {3, {1, 2, 3, 4}}, {{0, 2, 1}}},
            .depthOffset = 2,
            .Shaders = {SVGAsset::SVGShader::Transparent}};
}

TEST(VisionFile, AFlatVisionHasTheAgreedLayout) {
    EXPECT_EQ(WriteVision({UCustom, {Triangle()}, 0, 0, 7}), Hex(kFlat));
    const auto vision = GetVantorCustomVision(Hex(kFlat), UCustom);
    EXPECT_EQ(vision->Assets(), std::vector{Triangle()});
    EXPECT_EQ(vision->GetSprites().at(0)->GetTerritoryID(), TerritoryIDType(12));

    // Shaders are stored by name, and the name in the file differs from the enum's.
    const Bytes both = Hex(ReplaceAll(kFlat, "SolidColorAlphaBlended", "AlphaOpaque"));
    EXPECT_EQ(GetVantorCustomVision(both, UCustom)->Assets()[0].Shaders[0], SVGAsset::SVGShader::Opaque);
}

TEST(VisionFile, A3dVisionCountsItsPicturesFromVersionThree) {
    const struct {
        std::uint8_t Version;
        std::string File;
        std::vector<Bytes> Images;
    } cases[] = {{2, ThreeDFile("02", "#1 ee"), {{0xee}}},
                 {3, ThreeDFile("03", "02 #1 ee #1 ff"), {{0xee}, {0xff}}},
                 {3, ThreeDFile("03", "00"), {}}};
    for (const auto& [version, file, images] : cases) {
        const auto vision = GetVantorCustomVision(Hex(file), ThreeD);
        EXPECT_EQ(vision->BackingOpt, (ThreeDMapBackingData{images, {.SubMeshes = {{}}}, {0, 0, 1}, {2, 0, 0}}));
        EXPECT_EQ(vision->TextureImageOpt, (Bytes{0xaa, 0xbb}));
        EXPECT_EQ(vision->TextureImageStrength, 50);
        EXPECT_EQ(vision->Assets()[0].ZOffsetForTearing, 4);
        EXPECT_EQ(vision->Sprites()[0].SvgObject().LowestZ, 2);
        EXPECT_EQ(WriteVision(*vision, version), Hex(file));
    }
    // Two pictures have no place in version 2, and writing must fail rather than lose one.
    EXPECT_ANY_THROW(WriteVision(*GetVantorCustomVision(Hex(cases[1].File), ThreeD), 2));
}

TEST(VisionFile, RefusesDamagedData) {
    // Besides unknown names, these break each range by one or by a negative number: a fill of 1 +
    // 3 among 3 vertices, triangle index 3, a second submesh. Twice 2147483647 overflows an int
    // when start and count are added, 0000807f is infinity, and the last entry leaves two colours
    // for three vertices.
    const std::pair<const char*, const char*> damages[] = {
        {"SolidColorAlphaBlended", "Glass"},
        {"Territory_12'", "Territory_x'"},
        {"_12' #0 #3", "_12' #1 #3"},
        {"_12' #0 #3", "_12' #-1 #3"},
        {"_12' #0 #3 #0 #0", "_12' #0 #3 #2147483647 #2147483647"},
        {" 00 #0 #1", " 01 #0 #1"},
        {" 00 #0 #1", " 00 #0 #2"},
        {"#0 #2 #1", "#0 #3 #1"},
        {"#0 #2 #1", "#0 #-1 #1"},
        {"#3 #0 #0 #0 0000803f", "#2147483647 #0 #0 #0 0000803f"},
        {"#3 #0 #0 #0 0000803f", "#-3 #0 #0 #0 0000803f"},
        {"#3 #0 #0 #0 0000803f", "#3 #0 #0 #0 0000807f"},
        {"#3 01020304 ", "#2 "},
    };
    for (const auto& [good, bad] : damages) {
        // If a pattern no longer occurs in kFlat, the file stays whole, nothing is thrown and the
        // case fails, so an outdated entry is noticed.
        EXPECT_ANY_THROW(GetVantorCustomVision(Hex(ReplaceAll(kFlat, good, bad)), UCustom)) << bad;
    }
    const Bytes whole = Hex(ThreeDFile("03", "01 #1 ee"));
    for (std::size_t length = 0; length < whole.size(); ++length) {
        EXPECT_THROW(GetVantorCustomVision(ByteSpan(whole).first(length), ThreeD), EndOfDataException) << length;
    }
}

TEST(VisionFile, WritesUpTo255FlatLayersInTheOrderOfTheirNames) {
    // The layer that must come first is put last, so the order read back can only come from
    // sorting by name. One layer more than 255 no longer fits the byte that counts them.
    std::vector<SVGAsset> layers(255, {.name = "b"});
    layers.back().name = "a";
    const auto vision = GetVantorCustomVision(WriteVision({UCustom, layers, 0, 0, 0}), UCustom);
    ASSERT_EQ(vision->Assets().size(), 255u);
    EXPECT_EQ(vision->Assets().front().name, "a");
    layers.emplace_back();
    EXPECT_ANY_THROW(WriteVision({UCustom, layers, 0, 0, 0}));
}

}  // namespace
}  // namespace quorvel::test
