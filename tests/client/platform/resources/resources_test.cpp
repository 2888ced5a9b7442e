/*
 * Checks that a package folder answers requests through a callback in a later frame, and that
 * packaged maps open as drawings without a download. The first test writes a tiny package by hand,
 * with good, missing and broken entries, and the second runs over an installed map. `FakeClient`
 * supplies the stack, the frames and the lists of waits and downloads that the tests inspect.
 */
#include <gmock/gmock.h>

#include "client/platform/resources/resources_zk.hpp"
#include "engine/graphics/bitmap.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/paths.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::IsEmpty;

struct BuiltInResources : testing::Test, FakeClient {};

TEST_F(BuiltInResources, AnswersLaterWithExpandedOrSlicedContentAndAlwaysEndsItsWait) {
    const TempDir root;
    std::filesystem::create_directory(root.Path() / "Maps");
    const auto write = [&](std::string_view path, const Bytes& content) {
        engine::WriteFileAtomically(root.Path() / path, content);
    };
    // Both pictures are slices of one shared file, given by offset and length. Of its bytes {1, 2,
    // 3, 4}, offset 1 and length 2 give {2, 3}, while offset 3 and length 2 run one byte past the
    // end, so asking for the second picture throws.
    const ResourcesCombined table{
        {{"Maps/1.jpg", "Maps/1_thumbnails.bin", 1, 2}, {"Maps/2.jpg", "Maps/1_thumbnails.bin", 3, 2}}};
    write(ResourcesCombined::kPath, CompressionUtility::CompressBytes(SerializeBinaryHelper(table)));
    write("Maps/1_thumbnails.bin", {1, 2, 3, 4});
    write("Maps/1.map", CompressionUtility::CompressBytes(Bytes{9, 9}));
    write("Maps/2.map", {1});
    ResourcesZk::Init(ResourcePackage(root.Path()));

    std::vector<std::optional<Bytes>> answers;
    const auto ask = [&](const char* path) {
        ResourcesVM::TryGetBinary(Stack, path, [&](std::optional<Bytes> content) {
            // The wait has ended by the time the answer comes. The check after the request still
            // finds it, which shows that the answer did not come inside the call.
            EXPECT_THAT(Waits, IsEmpty());
            answers.push_back(content);
        });
        EXPECT_THAT(Waits, testing::ElementsAre("Reading resource..."));
        Advance();
    };
    ask("Maps/1.jpg");
    ask("Maps/1.map");
    // This picture is in neither the table nor the folder, so the answer is an empty optional and
    // not an exception.
    ask("Maps/3.jpg");
    EXPECT_ANY_THROW(ask("Maps/2.jpg"));
    EXPECT_ANY_THROW(ask("Maps/2.map"));
    EXPECT_THAT(Waits, IsEmpty());
    EXPECT_THAT(answers, testing::ElementsAre(Bytes{2, 3}, Bytes{9, 9}, std::nullopt));
}

TEST_F(BuiltInResources, ABuiltInMapOpensWithoutTheNetworkInEveryKindOfVision) {
    const auto map = PackagedMap(MapConstants::TutorialMapID);
    for (const bool hasServer : {true, false}) {
        for (const MapVisionType type : {MapVisionType::UCustom, MapVisionType::UCustomSplit, MapVisionType::ThreeD}) {
            ConfigurationVM::Init({.HttpRoot = hasServer ? "https://example.test/" : ""});
            InstallPackagedMaps(type);
            VisionPtr vision;
            VisionCacheManager::TryGetVision(
                Stack, map, std::nullopt, [&](VisionPtr got) { vision = got; }, [](const auto&) { FAIL(); });
            Advance();
            ASSERT_TRUE(vision);
            EXPECT_EQ(vision->VisionType(), type);
            EXPECT_EQ(vision->GetSprites().size(), map->Territories.size() + map->Bonuses.size());
            // The cast to a reference throws for a drawing of another class, so this checks the
            // class as well. A backing picture is optional, but one that is there has to decode.
            if (const auto& backing = dynamic_cast<const VantorCustomVision&>(*vision).BackingOpt) {
                EXPECT_TRUE(engine::Bitmap::Decode(backing->ImageOpt.at(0)));
            }
        }
    }
    EXPECT_THAT(Downloads, IsEmpty());
    EXPECT_THAT(Waits, IsEmpty());
}

}  // namespace
}  // namespace quorvel::test
