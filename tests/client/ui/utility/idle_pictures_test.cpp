/*
 * Runs through the shipped idle-game records and checks that the name IdlePictures gives for each
 * can be loaded as a sprite, and that records meant to look different do. Tints and sound clips
 * are checked in the same way, the clips as files in the resource directory. Several counts are
 * pinned, so a new item, artifact, glyph or metal means changing its number as well as adding its
 * picture or colour.
 */
#include "client/ui/utility/idle_pictures.hpp"

#include <filesystem>
#include <set>
#include <tuple>

#include <gmock/gmock.h>

#include "client/ui/utility/assets.hpp"
#include "engine/services/files.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

struct IdlePicturesTest : testing::Test, test::TestClient {
    /// Every name must load, and no two records of a family may share a picture.
    static void ExpectDistinctPictures(const std::vector<std::string>& names) {
        std::set<std::string> seen;
        for (const std::string& name : names) {
            EXPECT_TRUE(Assets::GetSprite(name)) << name;
            EXPECT_TRUE(seen.insert(name).second) << name;
        }
    }
};

TEST_F(IdlePicturesTest, EveryRecordOfTheShippedDataHasItsPicture) {
    std::vector<std::string> items;
    for (const KelvResource& resource : KelvResource::All()) {
        const std::string name = IdlePictures::Resource(resource.ID);
        EXPECT_TRUE(Assets::GetSprite(name)) << resource.MemberName;
        if (resource.Kind == KelvResourceKind::Item) {
            items.push_back(name);
        } else {
            // Ores share one picture and the other kinds here another, so only items enter the
            // distinctness check; the tint tells metals apart.
            EXPECT_EQ(name, resource.Kind == KelvResourceKind::Ore ? "Rock" : "MetalBar") << resource.MemberName;
        }
    }
    EXPECT_EQ(items.size(), 46u);
    ExpectDistinctPictures(items);

    std::set<std::string> techs;
    for (const KelvTechTemplate& node : KelvTechTemplate::Create()) {
        // The set folds nodes with the same name into one, so for techs the call below comes down
        // to loading.
        techs.insert(IdlePictures::Tech(node.Type));
    }
    ExpectDistinctPictures({techs.begin(), techs.end()});

    std::vector<std::string> artifacts;
    for (const KelvArtifactTemplate& kind : KelvArtifactTemplate::All()) {
        artifacts.push_back(IdlePictures::Artifact(kind.ID));
    }
    EXPECT_EQ(artifacts.size(), 41u);
    ExpectDistinctPictures(artifacts);

    std::vector<std::string> rarities;
    // The loop walks the underlying values, so the rarities must run from 0 to Insane without a
    // gap.
    for (int rarity = 0; rarity <= static_cast<int>(KelvArtifactRarity::Insane); ++rarity) {
        rarities.push_back(IdlePictures::Rarity(static_cast<KelvArtifactRarity>(rarity)));
    }
    ExpectDistinctPictures(rarities);

    std::vector<std::string> glyphs;
    // Both ends are included and give 17 types; a type inserted between them needs a glyph too, or
    // this test fails.
    for (int type = static_cast<int>(StructureType::ArmyCamp); type <= static_cast<int>(StructureType::Recipe);
         ++type) {
        glyphs.push_back(IdlePictures::Glyph(static_cast<StructureType>(type)));
    }
    EXPECT_EQ(glyphs.size(), 17u);
    ExpectDistinctPictures(glyphs);

    for (const char* other : {"PiggyBank", "HeadAndShoulders", "Border", "RoundedRectangleEmbossed", "ChatCarrot",
                              "AttackProjectile", "MapFog", "BalloonFrame", "BalloonArrow"}) {
        EXPECT_TRUE(Assets::GetSprite(other)) << other;
    }
}

TEST_F(IdlePicturesTest, RecordsWithoutAPictureAreRefused) {
    // A refusal is a logic_error, not an empty name that would fail only when loaded.
    EXPECT_THROW(IdlePictures::Artifact(KelvArtifactID::Uneqipped), std::logic_error);
    EXPECT_THROW(IdlePictures::Artifact(KelvArtifactID::Destroyed), std::logic_error);
    EXPECT_THROW(IdlePictures::Rarity(static_cast<KelvArtifactRarity>(7)), std::logic_error);
    EXPECT_THROW(IdlePictures::Tech(static_cast<KelvTechType>(99)), std::logic_error);
    EXPECT_THROW(IdlePictures::Glyph(StructureType::City), std::logic_error);
    // Names do not always follow the enumerator: TimeWarp differs, TechDiscount matches.
    EXPECT_EQ(IdlePictures::Artifact(KelvArtifactID::Active_AdvanceTimeByMinutes), "Artifacts_TimeWarp");
    EXPECT_EQ(IdlePictures::Artifact(KelvArtifactID::TechDiscount), "Artifacts_TechDiscount");
}

TEST_F(IdlePicturesTest, EverySoundTheIdleScreensPlayIsSynthesised) {
    // Clip names carry no folder or extension; both are added here.
    for (const std::string_view clip : IdlePictures::Sounds()) {
        EXPECT_TRUE(
            std::filesystem::is_regular_file(engine::ResourceDirectory() / "Sounds" / (std::string(clip) + ".wav")))
            << clip;
    }
}

TEST_F(IdlePicturesTest, OresAndAlloysWearTheColourOfTheirMetal) {
    std::set<std::tuple<float, float, float>> metals;
    for (const KelvResource& resource : KelvResource::All()) {
        const engine::Color tint = IdlePictures::ResourceTint(resource.ID);
        if (resource.Kind == KelvResourceKind::Item) {
            EXPECT_EQ(tint, engine::kWhite) << resource.MemberName << " is drawn in its own colours";
            continue;
        }
        // The last two digits of an id name the metal, so an ore and its alloys meet in one value:
        // 123 % 100 = 23.
        const auto metal = static_cast<KelvResourceType>(static_cast<int>(resource.ID) % 100);
        EXPECT_EQ(tint, IdlePictures::ResourceTint(metal)) << resource.MemberName << " takes its ore's colour";
        // Only ores are collected, one for each metal; were two tinted alike, the set would fall
        // short of 23.
        if (resource.Kind == KelvResourceKind::Ore) {
            EXPECT_EQ(tint.A, 1);
            metals.insert({tint.R, tint.G, tint.B});
        }
    }
    EXPECT_EQ(metals.size(), 23u) << "no two metals look alike";
    EXPECT_EQ(IdlePictures::ResourceTint(KelvResourceType::Copper), engine::Color::FromRgb(0xFFC000));
    EXPECT_EQ(IdlePictures::ResourceTint(static_cast<KelvResourceType>(123)), engine::Color::FromRgb(0x1A20B0));
}

}  // namespace
}  // namespace quorvel
