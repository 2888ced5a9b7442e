/*
 * Checks that the slab behind a 3D map joins its pictures into one texture in reading order. Plain
 * one-colour pictures go in, and the colours at the tile middles of the finished texture are read
 * back and compared with the input order. A number of pictures that does not fill a square grid
 * has to be refused.
 */
#include "client/map/view/three_d_map_backing.hpp"

#include <gmock/gmock.h>

#include "engine/graphics/bitmap.hpp"
#include "engine/graphics/material.hpp"
#include "engine/graphics/texture.hpp"
#include "engine/scene/object.hpp"
#include "engine/world/mesh_renderer.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel {
namespace {

using engine::Color32;

Bytes PlainPicture(Color32 colour) {
    return engine::Bitmap({2, 2}, colour).EncodePng();
}

/// The colour at the middle of each tile of a picture cut into `side` by `side`, row by row from the top.
std::vector<Color32> TileColours(const engine::Bitmap& picture, int side) {
    std::vector<Color32> colours;
    // The division is a whole-number one, so the samples fit the tiles when `side` divides the
    // picture's size. For 6 by 6 pixels and a side of 3 a tile is 2 wide, and row 0 is sampled at
    // y = 2 * 2 + 1 = 5, the top line.
    const engine::Vector2Int tile = picture.Size() / side;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            // Bitmaps count their rows from the bottom.
            colours.push_back(picture.At(tile.x * column + tile.x / 2, tile.y * (side - 1 - row) + tile.y / 2));
        }
    }
    return colours;
}

TEST(ThreeDMapBacking, LaysItsPicturesRowByRowFromTheTopLeftAndRefusesOtherCounts) {
    test::Driver ui;
    // No colour occurs twice, so swapped, mirrored or repeated tiles cannot pass unnoticed.
    const std::vector<Color32> colours = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                          {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255},
                                          {90, 90, 90, 255},  {200, 120, 0, 255}, {10, 60, 130, 255}};
    for (const int side : {1, 2, 3}) {
        ThreeDMapBackingData backing;
        backing.Mesh.SubMeshes.resize(1);
        for (int i = 0; i < side * side; ++i) {
            backing.ImageOpt.push_back(PlainPicture(colours[static_cast<std::size_t>(i)]));
        }
        engine::Object& parent = engine::Object::Create("Layers");
        const engine::Object& slab = ThreeDMapBacking::Create(backing, {400, 400}, parent);
        const auto texture = slab.Require<engine::MeshRenderer>().Materials().front()->GetTexture("_MainTex");
        ASSERT_NE(texture, nullptr) << side;
        EXPECT_EQ(TileColours(texture->Pixels(), side),
                  std::vector<Color32>(colours.begin(), colours.begin() + side * side))
            << side << " by " << side;
    }

    ThreeDMapBackingData three;
    three.Mesh.SubMeshes.resize(1);
    // Three pictures lie between the full grids of one and four.
    three.ImageOpt.assign(3, PlainPicture(colours.front()));
    engine::Object& parent = engine::Object::Create("Layers");
    EXPECT_THROW(ThreeDMapBacking::Create(three, {400, 400}, parent), std::exception);
}

}  // namespace
}  // namespace quorvel
