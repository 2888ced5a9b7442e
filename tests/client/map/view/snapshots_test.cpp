/*
 * Checks the map's snapshot pictures through a stage built on a generated map of twelve
 * territories. A request for several groups renders them into one shared texture, and a picture is
 * then a texture id plus the rectangle of its cell. The later tests follow what makes a cached
 * picture stale, either a changed fill or a changed owner, and what a render leaves in the scene
 * while the debug switch is on. That switch is static and outlives a fixture, unlike the cache on
 * the stage.
 */
#include "client/map/view/snapshots.hpp"

#include <gmock/gmock.h>

#include "client/ui/utility/colors.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/scene/object.hpp"
#include "tests/support/map_view/map_stage.hpp"
#include "tests/support/maps/generated_maps.hpp"

namespace quorvel::test {
namespace {

constexpr int kSnapshotsBlue = 0x2266dd;

// The stage is constructed from the driver and the map, so it must stay declared after both. The
// framework builds a new fixture per test, which is why texture counts can be compared with exact
// numbers.
struct Pictures : testing::Test {
    GeneratedMap map = GridOfTerritories(12);
    Driver ui;
    MapStage stage{ui, map.Details, map.Vision};

    TerritorySvgObjectVM& Territory(int id) { return stage.VM().Territory(TerritoryIDType(id)); }
    static std::vector<TerritoryIDType> Ids(std::initializer_list<int> ids) {
        std::vector<TerritoryIDType> made;
        for (const int id : ids) {
            made.emplace_back(id);
        }
        return made;
    }
};

TEST_F(Pictures, ShowTheTerritoriesInTheirColoursInACellEach) {
    Territory(2).SetFill({kSnapshotsBlue});
    ui.Step();
    // Five groups need a grid of three by three, and the last group puts two territories into a
    // single cell.
    const auto pictures = stage.Map.Snapshots().TakeSnapshots({Ids({1}), Ids({2}), Ids({3}), Ids({4}), Ids({2, 3})});
    ASSERT_EQ(pictures.size(), 5u);
    const Snapshot& second = pictures[1];
    ASSERT_TRUE(second.Tex);
    EXPECT_EQ(second.Tex->Size(), engine::Vector2Int(750)) << "three by three cells";
    EXPECT_EQ(pictures[4].UVRect, (engine::Rect{1.f / 3, 1.f / 3, 1.f / 3, 1.f / 3}));
    EXPECT_EQ(pictures[0].TexID, pictures[4].TexID);

    const engine::Bitmap pixels = engine::Graphics::ReadPixels(*second.Tex);
    // Turns a fraction of a picture's cell into a texture pixel. The middle of the last picture is
    // (1/3 + 0.5/3) * 750 = 375 in both directions.
    const auto at = [&](const Snapshot& picture, float u, float v) {
        return pixels.At(static_cast<int>((picture.UVRect.X + u * picture.UVRect.Width) * 750),
                         static_cast<int>((picture.UVRect.Y + v * picture.UVRect.Height) * 750));
    };
    EXPECT_EQ(at(second, 0.5f, 0.5f), Utility::Calm(Utility::ColorFromInt32(kSnapshotsBlue)).ToBytes())
        << "as the map draws it";
    EXPECT_EQ(at(pictures[0], 0.5f, 0.5f), (engine::Color32{255, 255, 255, 255}));
    EXPECT_EQ(at(second, 0.02f, 0.02f).A, 0) << "the corner beyond the octagon is clear";
}

TEST_F(Pictures, AreKeptWhileTheFillsHold) {
    Snapshots& snapshots = stage.Map.Snapshots();
    const int first = snapshots.GetFromTerritory(TerritoryIDType(5)).TexID;
    EXPECT_EQ(snapshots.GetFromTerritory(TerritoryIDType(5)).TexID, first);
    Territory(5).SetFill({kSnapshotsBlue});
    EXPECT_NE(snapshots.GetFromTerritory(TerritoryIDType(5)).TexID, first);

    // Territory 5 was taken again after its fill changed and is still valid, so only 6 and 7 are
    // rendered. The count of two also shows that the outdated first texture is no longer held.
    snapshots.PreCache(Ids({5, 6, 7}), {});
    EXPECT_EQ(snapshots.TextureCount(), 2) << "the two that were not cached share one render";
    snapshots.ClearAllCache();
    EXPECT_EQ(snapshots.TextureCount(), 0);
}

TEST_F(Pictures, CanHoldOnTheOwnersInstead) {
    stage.Map.UseFillToDetermineIfCacheIsValid = false;
    Snapshots& snapshots = stage.Map.Snapshots();
    const int first = snapshots.GetFromTerritory(TerritoryIDType(5)).TexID;
    Territory(5).SetFill({kSnapshotsBlue});
    EXPECT_EQ(snapshots.GetFromTerritory(TerritoryIDType(5)).TexID, first);
    // The fill stays as it is here, so the new picture can only come from the change of owner.
    Territory(5).CurrentlyFilledForPlayerID = PlayerIDType(7);
    EXPECT_NE(snapshots.GetFromTerritory(TerritoryIDType(5)).TexID, first);
}

TEST_F(Pictures, KeepWhatTheyStagedWhileDebuggingAndClearItAfter) {
    Snapshots& snapshots = stage.Map.Snapshots();
    const auto staged = [&] {
        std::vector<std::string> names;
        for (const engine::Object* group : stage.Map.Owner().Find("SnapshotContainer")->Children()) {
            EXPECT_FALSE(group->IsActiveSelf()) << "kept out of sight";
            names.push_back(group->Name());
        }
        return names;
    };
    snapshots.TakeSnapshots({Ids({1})});
    ui.Step();
    EXPECT_THAT(staged(), testing::IsEmpty());

    Snapshots::Debug() = true;
    snapshots.TakeSnapshots({Ids({1}), Ids({2, 3})});
    snapshots.TakeSnapshots({Ids({4})});
    ui.Step();
    EXPECT_THAT(staged(), testing::ElementsAre("SnapshotGroup Territory_1", "SnapshotGroup Territory_2, Territory_3",
                                               "SnapshotGroup Territory_4"))
        << "each render adds its own, named for the objects it drew";

    // A failed EXPECT does not leave the test, so this reset is still reached and later tests do
    // not inherit the debug switch.
    Snapshots::Debug() = false;
    snapshots.TakeSnapshots({Ids({5})});
    ui.Step();
    EXPECT_THAT(staged(), testing::IsEmpty()) << "the next render clears what was kept";
}

}  // namespace
}  // namespace quorvel::test
