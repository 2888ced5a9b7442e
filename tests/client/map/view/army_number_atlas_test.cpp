#include "client/map/view/army_number_atlas.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/core/enum_names.hpp"
#include "shared/model/units/bosses.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel::test {
namespace {

using Coords = ArmyNumberTextureCoords;

/// The atlas's pixel under a point of a record, from its bottom left (0, 0) to its top right (1, 1).
engine::Color32 AtlasAt(const Coords& coords, float u, float v) {
    // Held for the whole run: nothing else holds them here, and they would be drawn again at each call.
    static const std::shared_ptr<const engine::Texture> glyphs = Coords::Texture();
    static const std::shared_ptr<const engine::Texture> pictures = Coords::PictureTexture();
    EXPECT_EQ(Coords::TextureOf(coords), coords.UV3 == Coords::kPicturesPage ? pictures : glyphs);
    const engine::Bitmap& atlas = Coords::TextureOf(coords)->Pixels();
    const engine::Rect region = ArmyNumbersExtenz::RegionOf(coords);
    const float x = (region.X + region.Width * u) * static_cast<float>(atlas.Width());
    const float y = (region.Y + region.Height * v) * static_cast<float>(atlas.Height());
    return atlas.At(static_cast<int>(x), static_cast<int>(y));
}

/// The pixels of both textures at the places that a record names, in the atlas's own pixels from its top left.
engine::Color32 LaidOutAt(const Coords& coords, int x, int y) {
    const engine::Bitmap& atlas = Coords::TextureOf(coords)->Pixels();
    const engine::Rect region = ArmyNumbersExtenz::RegionOf(coords);
    const float left = region.X * static_cast<float>(atlas.Width());
    const float top = (region.Y + region.Height) * static_cast<float>(atlas.Height());
    return atlas.At(static_cast<int>(std::lround(left)) + x, static_cast<int>(std::lround(top)) - 1 - y);
}

TEST(ArmyNumberAtlas, RecordsFollowTheAtlasLayout) {
    // The glyphs are in the right half of the square, the pictures at its bottom left.
    const Coords& zero = Coords::GetForChar(U'0');
    EXPECT_EQ(zero.UV3, 0);
    EXPECT_FLOAT_EQ(zero.UVTopLeft.x, 1133.f / 2048);
    EXPECT_FLOAT_EQ(ArmyNumbersExtenz::RegionOf(zero).X, (1133.f - 1024) / 1024);
    EXPECT_FLOAT_EQ(zero.UVTopLeft.y, (2048.f - 674) / 2048);
    EXPECT_FLOAT_EQ(zero.UVBottomRight.y, (2048.f - 674 - 334) / 2048);
    EXPECT_FLOAT_EQ(Coords::GetForChar(U'K').Scale, 1.17f);
    EXPECT_FLOAT_EQ(Coords::GetForChar(U'H').UVTopRight.x, 2053.f / 2048) << "the eighth column runs past the edge";
    const Coords& market = Coords::GetFromIcon(StructureType::Market);
    EXPECT_EQ(market.UV3, Coords::kPicturesPage);
    EXPECT_FLOAT_EQ(ArmyNumbersExtenz::RegionOf(market).X, 544.f / 1152);
    EXPECT_FLOAT_EQ(ArmyNumbersExtenz::RegionOf(market).Y, (2048.f - 1036 - 230) / 1600);
    EXPECT_EQ(Coords::City().UV3, Coords::kPicturesPage) << "tinted like the glyphs, but among the pictures";
    EXPECT_EQ(&Coords::GetForChar(U'k'), &Coords::GetForChar(U'K'));
    EXPECT_TRUE(Coords::GetForChar(U'€').IsSpace) << "what the atlas lacks is blank";
    EXPECT_TRUE(Coords::GetFromIcon(StructureType::Market).Colored);
    EXPECT_ANY_THROW(Coords::GetFromIcon(StructureType::City));
}

TEST(ArmyNumberAtlas, PicturesKeepTheShapeOfTheirCells) {
    const float height = Coords::Blank().HeightAtWidth(0.1f);
    EXPECT_TRUE(std::isfinite(height));
    EXPECT_GT(height, 0);
    // Cells of 286 by 334 pixels, 100 by 124 and 236 by 230, whichever texture holds them.
    EXPECT_FLOAT_EQ(Coords::GetForChar(U'0').HeightAtWidth(286), 334);
    EXPECT_FLOAT_EQ(Coords::GetForChar(U'A').WidthAtHeight(124), 100);
    EXPECT_FLOAT_EQ(Coords::GetFromIcon(StructureType::Market).HeightAtWidth(236), 230);
}

TEST(ArmyNumberAtlas, GlyphsHaveInkInsideAnOutline) {
    Driver ui;  // for the fonts
    const Coords& one = Coords::GetForChar(U'1');
    const engine::Color32 middle = AtlasAt(one, 0.6f, 0.5f);
    const engine::Color32 corner = AtlasAt(one, 0.02f, 0.98f);
    EXPECT_GT(middle.R, 200) << "the stem of the 1";
    EXPECT_EQ(corner.R, 0);
    EXPECT_EQ(corner.G, 0);
}

// Every digit takes a whole cell, and a bare stem there read as a gap, "2 1K" for "21K": the 1 stands on a foot nearly
// as wide as a 0.
TEST(ArmyNumberAtlas, TheOneStandsOnAFootThatFillsItsCell) {
    Driver ui;
    const auto widestRow = [](const Coords& digit) {
        float widest = 0;
        for (float v = 0; v < 1; v += 0.01f) {
            float first = 2, last = -1;
            for (float u = 0; u < 1; u += 0.005f) {
                if (AtlasAt(digit, u, v).R > 128) {
                    first = std::min(first, u);
                    last = std::max(last, u);
                }
            }
            widest = std::max(widest, last - first);
        }
        return widest;
    };
    EXPECT_GT(widestRow(Coords::GetForChar(U'1')), 0.7f * widestRow(Coords::GetForChar(U'0')));
}

TEST(ArmyNumberAtlas, TheMoneySignIsDrawnOnceANumberShowsIt) {
    Driver ui;
    // Its cell, taken from the layout so as not to ask for the sign.
    const Coords cell = Coords::FromPixels(false, 1239 + 102 * 6, 4 + 126 * 4, 100, 124, 1.17f);
    const auto inkIn = [](const Coords& coords) {
        int ink = 0;
        // The eighth column runs past the atlas's edge.
        for (float u = 0.05f; u < 0.9f; u += 0.1f) {
            for (float v = 0.05f; v < 1; v += 0.1f) {
                ink += AtlasAt(coords, u, v).R > 128;
            }
        }
        return ink;
    };
    EXPECT_EQ(inkIn(cell), 0) << "no map here has shown the sign, so its face is not opened";
    EXPECT_GT(inkIn(Coords::GetForChar(U'\u20B3')), 5) << "the other sign is in the interface's face";

    const Coords& sign = Coords::GetForChar(U'\uFFE6');
    EXPECT_EQ(sign.UVTopLeft, cell.UVTopLeft);
    EXPECT_GT(inkIn(sign), 5) << "the atlas already shown is drawn again with the sign";
}

TEST(ArmyNumberAtlas, EveryStructureHasAPicture) {
    Driver ui;
    for (int type = static_cast<int>(StructureType::ArmyCamp); type <= static_cast<int>(StructureType::Recipe);
         ++type) {
        const Coords& icon = Coords::GetFromIcon(static_cast<StructureType>(type));
        int opaque = 0;
        for (float u = 0.05f; u < 1; u += 0.1f) {
            for (float v = 0.05f; v < 1; v += 0.1f) {
                opaque += AtlasAt(icon, u, v).A > 128;
            }
        }
        EXPECT_GT(opaque, 10) << EnumName(static_cast<StructureType>(type));
    }
}

TEST(ArmyNumberAtlas, BossesOfEveryStageHaveTheirOwnPictures) {
    const auto commander = SpecialUnit::CreateForScenario(SpecialUnitKind::Commander);
    auto stage1 = SpecialUnit::CreateForScenario(SpecialUnitKind::Boss2);
    auto stage3 = std::static_pointer_cast<Boss2>(SpecialUnit::CreateForScenario(SpecialUnitKind::Boss2));
    stage3->Stage = 3;
    EXPECT_TRUE(Coords::GetForSpecialUnit(*commander).Colored);
    EXPECT_NE(&Coords::GetForSpecialUnit(*stage1), &Coords::GetForSpecialUnit(*stage3));
    EXPECT_GT(AtlasAt(Coords::GetForSpecialUnit(*commander), 0.5f, 0.5f).A, 200);
}

TEST(ArmyNumberAtlas, TheGlyphsKeepRedAndGreenAloneAndThePicturesAllFour) {
    Driver ui;
    const auto glyphs = Coords::Texture();
    const auto pictures = Coords::PictureTexture();
    EXPECT_EQ(glyphs->Options().Channels, engine::TextureChannels::RedGreen);
    EXPECT_EQ(pictures->Options().Channels, engine::TextureChannels::Rgba);
    EXPECT_EQ(glyphs->Options().Filter, engine::TextureFilter::Mipmapped);
    EXPECT_EQ(pictures->Options().Filter, engine::TextureFilter::Mipmapped);
    // What the glyphs' texture drops carries nothing: every pixel of a glyph's cell is opaque and without blue.
    for (const char32_t character : Coords::Chars()) {
        const Coords& glyph = Coords::GetForChar(character);
        for (const auto& [x, y] : {std::pair{0, 0}, {40, 60}, {50, 100}, {90, 123}}) {
            const engine::Color32 pixel = LaidOutAt(glyph, x, y);
            EXPECT_EQ(pixel.B, 0);
            EXPECT_EQ(pixel.A, 255);
        }
    }
    // The two are cut from one drawing at the places that the records name.
    const engine::Color32 commander =
        LaidOutAt(Coords::GetForSpecialUnit(*SpecialUnit::CreateForScenario(SpecialUnitKind::Commander)), 58, 113);
    EXPECT_GT(commander.A, 200);
}

}  // namespace
}  // namespace quorvel::test
