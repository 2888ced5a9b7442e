#include "client/map/view/dynamic_textures.hpp"

#include <gmock/gmock.h>

#include "client/map/view/army_number_atlas.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel::test {
namespace {

using engine::Vector2;
using testing::ThrowsMessage;

std::vector<std::uint8_t> Png(int width, int height) {
    return engine::Bitmap({width, height}, {200, 30, 30, 255}).EncodePng();
}

struct DynamicTextures : testing::Test {
    ~DynamicTextures() override { EndRun(); }
    Driver ui;
};

TEST_F(DynamicTextures, PicturesArePackedInRowsWithPadding) {
    DynamicTexture page;
    Vector2 topLeft(0);
    Vector2 bottomRight(0);
    ASSERT_TRUE(page.TryAdd(Png(100, 100), topLeft, bottomRight));
    EXPECT_EQ(topLeft, Vector2(0.0009765625f, 0.0498046875f));
    EXPECT_EQ(bottomRight, Vector2(0.0498046875f, 0.0009765625f));
    ASSERT_TRUE(page.TryAdd(Png(10, 10), topLeft, bottomRight));
    EXPECT_EQ(topLeft.x, 106.f / 2048) << "the next starts four pixels on";
    EXPECT_EQ(page.Texture()->Pixels().At(2, 2).R, 200);
}

TEST_F(DynamicTextures, WhatNoEmptyPageHoldsIsRefusedBeforeItIsDecoded) {
    DynamicTexture page;
    Vector2 topLeft(0);
    Vector2 bottomRight(0);
    for (const auto& [width, height] : {std::pair(2048, 10), std::pair(10, 2047), std::pair(2045, 5)}) {
        EXPECT_THAT([&] { page.TryAdd(Png(width, height), topLeft, bottomRight); },
                    ThrowsMessage<std::runtime_error>("Texture too big"))
            << width << " by " << height;
    }
    EXPECT_THAT(
        [&] {
            page.TryAdd(std::vector<std::uint8_t>{1, 2, 3}, topLeft, bottomRight);
        },
        ThrowsMessage<std::runtime_error>("failed to load image"));
    EXPECT_TRUE(page.TryAdd(Png(2044, 2044), topLeft, bottomRight)) << "the largest that fits";
}

TEST_F(DynamicTextures, AFullPageMakesAnotherThatEveryMaterialSees) {
    const auto material = std::make_shared<engine::Material>();
    DynamicTextureManager::RegisterArmyNumberMaterial(material);
    int page = -1;
    Vector2 topLeft(0);
    Vector2 bottomRight(0);
    DynamicTextureManager::Add(Png(1500, 1500), page, topLeft, bottomRight);
    EXPECT_EQ(page, 0);
    DynamicTextureManager::Add(Png(1500, 1500), page, topLeft, bottomRight);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(material->GetTexture("_DynTex2"), DynamicTextureManager::GetTexture(2));
}

TEST_F(DynamicTextures, AModsUnitShowsItsPictureOrABlank) {
    int reads = 0;
    ArmyNumberTextureCoords::SetModImageReader([&](const ModImage& image) -> std::optional<Bytes> {
        ++reads;
        return image.Filename == "knight.png" ? std::optional(Png(40, 60)) : std::nullopt;
    });
    const auto unit = [](std::string file) {
        auto made = CustomSpecialUnit::Create(PlayerIDType(1));
        CustomUnitProperties properties;
        properties.ModID = ModIDType(4);
        properties.ImageFilename = std::move(file);
        made->SetProperties(properties);
        return made;
    };
    const ArmyNumberTextureCoords& knight = ArmyNumberTextureCoords::GetForSpecialUnit(*unit("knight.png"));
    EXPECT_EQ(knight.UV3, 1);
    EXPECT_FLOAT_EQ(knight.HeightAtWidth(1), 1.5f);
    EXPECT_TRUE(ArmyNumberTextureCoords::GetForSpecialUnit(*unit("lost.png")).IsSpace);
    EXPECT_TRUE(ArmyNumberTextureCoords::GetForSpecialUnit(*unit("lost.png")).IsSpace);
    EXPECT_EQ(reads, 2) << "each picture is read once, found or not";
}

}  // namespace
}  // namespace quorvel::test
