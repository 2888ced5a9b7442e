#include "client/map/view/dynamic_textures.hpp"

#include <fmt/format.h>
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
    std::vector<std::string> reads;
    bool gameOpen = false;
    ArmyNumberTextureCoords::SetModImageReader([&](const ModImage& image) -> std::optional<Bytes> {
        reads.push_back(fmt::format("{}/{}", image.ModID, image.Filename));
        if (!gameOpen) {
            return std::nullopt;
        }
        if (image.Filename != "knight.png") {
            throw std::runtime_error("Mod does not contain file SpecialUnitImages/" + image.Filename);
        }
        return Png(40, 60);
    });
    const auto unit = [](int mod, std::string file) {
        auto made = CustomSpecialUnit::Create(PlayerIDType(1));
        CustomUnitProperties properties;
        properties.ModID = ModIDType(mod);
        properties.ImageFilename = std::move(file);
        made->SetProperties(properties);
        return made;
    };
    // Before any open game has the mod the unit is blank, and asked again later.
    EXPECT_TRUE(ArmyNumberTextureCoords::GetForSpecialUnit(*unit(5, "knight.png")).IsSpace);
    gameOpen = true;
    const ArmyNumberTextureCoords& knight = ArmyNumberTextureCoords::GetForSpecialUnit(*unit(5, "knight.png"));
    EXPECT_EQ(knight.UV3, 1);
    EXPECT_FLOAT_EQ(knight.HeightAtWidth(1), 1.5f);
    EXPECT_EQ(&ArmyNumberTextureCoords::GetForSpecialUnit(*unit(5, "knight.png")), &knight) << "packed once";
    // A picture that the mod lacks is reported once and stays blank.
    EXPECT_TRUE(ArmyNumberTextureCoords::GetForSpecialUnit(*unit(5, "lost.png")).IsSpace);
    EXPECT_TRUE(ArmyNumberTextureCoords::GetForSpecialUnit(*unit(5, "lost.png")).IsSpace);
    ArmyNumberTextureCoords::GetForSpecialUnit(*unit(51, "knight.png"));
    EXPECT_EQ(reads, (std::vector<std::string>{"5/knight.png", "5/knight.png", "5/lost.png", "51/knight.png"}));

    // A new version of mod 5 is read afresh; mod 51 keeps its pictures.
    ArmyNumberTextureCoords::ResetCustomSpecialUnitsCache(ModIDType(5));
    reads.clear();
    ArmyNumberTextureCoords::GetForSpecialUnit(*unit(5, "knight.png"));
    ArmyNumberTextureCoords::GetForSpecialUnit(*unit(5, "lost.png"));
    ArmyNumberTextureCoords::GetForSpecialUnit(*unit(51, "knight.png"));
    EXPECT_EQ(reads, (std::vector<std::string>{"5/knight.png", "5/lost.png"}));
}

}  // namespace
}  // namespace quorvel::test
