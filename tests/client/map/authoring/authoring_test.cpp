/*
 * Tests the cache of tessellated maps and the previews that rescale a mesh's heights. The cache
 * tests run against a fake client: a request to make a map either leaves a download to be answered
 * or is served from storage, and that difference shows whether an entry was kept. The preview
 * tests build small meshes from bare depths, update them in place and read the depths back.
 */
#include <gmock/gmock.h>

#include "client/map/authoring/displacement_previews.hpp"
#include "client/map/authoring/map_tessellation_cache.hpp"
#include "client/map/vision/svg/svg_reader.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::FloatEq;
using testing::Pointwise;

struct TessellationCache : testing::Test, FakeClient {
    /// Serves the drawing if it is asked for, and tells whether it was.
    bool OpenDownloads(bool is3d) {
        // Cleared first, so that a Vision found afterwards comes from this call and not an earlier
        // one.
        Vision = nullptr;
        MapTessellationCache::PromptToMake(Stack, Map, {}, is3d, [this](auto vision) { Vision = vision; });
        if (Downloads.empty()) {
            return false;
        }
        const auto drawing = SvgToCommands(R"(<svg width="9" height="9"><circle id="Territory_1" r="4"/></svg>)");
        // Taking the list out leaves Downloads empty, which the check above relies on in the next
        // call.
        std::exchange(Downloads, {}).front().Succeed(SerializeBinaryHelper(drawing));
        Server.Take(Message::GetMapBackgroundImageAsync).Answer(std::vector<Bytes>{{1, 2}});
        return true;
    }

    std::shared_ptr<const MapDetails> Map = std::make_shared<MapDetails>(MapBuilder::Line(1).Build());
    std::shared_ptr<const VantorCustomVision> Vision;
};

TEST_F(TessellationCache, KeepsEachModeUntilItIsCleared) {
    EXPECT_TRUE(OpenDownloads(false));
    EXPECT_TRUE(OpenDownloads(true));
    EXPECT_THAT(Waits, testing::IsEmpty());

    // Each mode has its own entry: both had to download once, and the second request for 3D is now
    // served from storage.
    EXPECT_FALSE(OpenDownloads(true));
    EXPECT_EQ(Vision->BackingOpt.value().ImageOpt, (std::vector<Bytes>{{1, 2}}));
    // Clearing 3D must leave the other mode alone, so the next call downloads nothing and the one
    // after it does.
    MapTessellationCache::ClearCache(*Map, true);
    EXPECT_FALSE(OpenDownloads(false));
    EXPECT_EQ(Vision->Sprites().at(0).GetTerritoryID(), Tid(1));
    EXPECT_TRUE(OpenDownloads(true));
}

TEST_F(TessellationCache, ReplacesAnEntryThatCannotBeRead) {
    for (const StoredValue& damaged : {StoredValue(Bytes(40, 7)), StoredValue(5)}) {
        // The key must be the one the cache uses for this map and mode. Otherwise the second pass
        // would find the good entry left by the first, and no download would follow.
        LocalStorageVM::SharedBucket()->SetValue("MapTessCache_1_0_False", damaged);
        EXPECT_TRUE(OpenDownloads(false));
        EXPECT_FALSE(OpenDownloads(false));
        EXPECT_TRUE(Vision);
    }
}

TEST_F(TessellationCache, AFailedDownloadEndsTheWaitAndTellsThePlayer) {
    // The callback must not run when the download fails.
    MapTessellationCache::PromptToMake(Stack, Map, {}, false, [](auto) { FAIL(); });
    ASSERT_EQ(Waits.size(), 1u);
    Downloads.front().Fail("unplugged");
    EXPECT_THAT(Waits, testing::IsEmpty());
    EXPECT_THAT(Popups, testing::ElementsAre(testing::HasSubstr("could not connect")));
}

std::shared_ptr<engine::Mesh> MeshAt(const std::vector<float>& depths) {
    std::vector<engine::Vector3> vertices;
    for (const float z : depths) {
        vertices.emplace_back(0, 0, z);
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices(vertices);
    return mesh;
}

std::vector<float> DepthsOf(const engine::Mesh& mesh) {
    std::vector<float> depths;
    std::ranges::transform(mesh.Vertices(), std::back_inserter(depths), [](auto vertex) { return vertex.z; });
    return depths;
}

TEST(DisplacementPreview, RescalesWhatWasLiftedAndLeavesTheRest) {
    // Without a reference, or with 0, the deepest fill vertex serves as one: 10 / 2.5 = 4 times
    // the height. A stroke keeps its own offset of -0.001 and scales just the lift: -0.5 * 2 -
    // 0.001 = -1.001 for reference 5.
    const struct {
        std::optional<float> Reference;
        float Fill;
        float Stroke;
    } cases[] = {{5, -5, -1.001f}, {std::nullopt, -10, -2.001f}, {0, -10, -2.001f}};
    for (const auto& [reference, fill, stroke] : cases) {
        const auto mesh = MeshAt({-2.5f, 0, 0.12f, -0.501f, -0.001f});
        const SVGObject object{.fillVertexCount = 3, .strokeVertexStart = 3, .strokeVertexCount = 2};
        float lowestZ = 0;
        int repositioned = 0;
        const PreviewHeightmapDisplacement preview({{mesh, object, [&](float z) { lowestZ = z; }}}, reference,
                                                   [&] { ++repositioned; });
        // Going through 0 first shows that heights are worked out from the original depths;
        // scaling flattened ones could not bring them back.
        preview.UpdateTo(0);
        preview.UpdateTo(10);
        EXPECT_THAT(DepthsOf(*mesh), Pointwise(FloatEq(), {fill, 0.f, 0.12f, stroke, -0.001f}));
        EXPECT_FLOAT_EQ(lowestZ, fill);
        EXPECT_EQ(repositioned, 2);
    }
}

TEST(DisplacementPreview, MovesOnlyTheRaisedPartsOfTheSlab) {
    const auto slab = MeshAt({-0.02f, 0, 0.05f});
    // 6 / 2 triples the negative depth, -0.02 to -0.06, while zero and positive depths stay.
    PreviewBackgroundHeightmapDisplacement(slab, 2).UpdateTo(6);
    EXPECT_THAT(DepthsOf(*slab), Pointwise(FloatEq(), {-0.06f, 0.f, 0.05f}));
    EXPECT_ANY_THROW(PreviewBackgroundHeightmapDisplacement(nullptr, 1));
}

}  // namespace
}  // namespace quorvel::test
