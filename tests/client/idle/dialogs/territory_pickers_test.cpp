#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/dialogs/artifacts/territory_dialogs.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "tests/client/idle/dialogs/later_level.hpp"
#include "tests/support/app/screenshots.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct TerritoryPickers : testing::Test, test::IdleLevelOpener {};

// One window picks at a time: a second, of another kind, puts the first away as its Cancel would, so that the taps go
// to the window in sight; once it is done, a tap conquers again.
TEST_F(TerritoryPickers, OnePicksAtATimeAndTheNewestTakesTheTaps) {
    KelvSessionScene& scene = OpenLevelOne();
    const TerritoryIDType home = *scene.SessionPlayer->TerritoriesOwned().begin();
    const TerritoryIDType neighbour = scene.Session->Map().Territory(home).ConnectedTo.begin()->first;
    scene.SessionPlayer->Armies += scene.Session->ActualTerritoryCost(neighbour) + 1;
    ASSERT_TRUE(scene.SessionPlayer->CanConquer(neighbour, false)) << "a tap alone would conquer it";

    std::optional<TerritoryIDType> hospitalAt;
    scene.OpenFieldHospitalDialog([&](TerritoryIDType t) { hospitalAt = t; });
    Settle();
    ASSERT_NE(Showing<FieldHospitalDialog>(), nullptr);
    std::optional<TerritoryIDType> picked;
    scene.OpenSelectTerritoryDialog("Select Territory", "Pick one.", [&](TerritoryIDType t) {
        picked = t;
        return true;
    });
    Settle();
    EXPECT_EQ(Showing<FieldHospitalDialog>(), nullptr) << "the field hospital's window is put away";
    SelectTerritoryDialog& select = Shown<SelectTerritoryDialog>();

    scene.TerritoryClicked(neighbour);
    EXPECT_FALSE(scene.SessionPlayer->Owns(neighbour)) << "the select-territory dialog takes the map's taps";
    EXPECT_EQ(select.SelectedTerritoryLabel->Text(), "Territory: " + scene.Session->Map().Territory(neighbour).Name);
    Click(select.SubmitBtn);
    EXPECT_EQ(picked, neighbour);
    EXPECT_EQ(hospitalAt, std::nullopt) << "no field hospital was placed";

    scene.TerritoryClicked(neighbour);
    EXPECT_TRUE(scene.SessionPlayer->Owns(neighbour)) << "with no picker open a tap conquers again";
}

// A window that picks a territory opens clear of the map's middle, where the level brings the player's territories,
// and the map's taps still reach what it leaves in sight, at either size.
TEST_F(TerritoryPickers, OpenClearOfTheMapsMiddleAtBothSizes) {
    for (const test::LookSize& size : test::kBothSizes) {
        SCOPED_TRACE(size.Name);
        Ui.Resize(size.Screen);
        KelvSessionScene& scene = Showing<KelvSessionScene>() ? Shown<KelvSessionScene>() : OpenLevelOne();
        Click(scene.Tabs->APBtn);
        scene.OpenSelectTerritoryDialog("Select Territory", "Select a territory that isn't yours.",
                                        [](TerritoryIDType) { return true; });
        Settle();
        const Rect window = Shown<SelectTerritoryDialog>().RectTransform().ScreenRect();
        const Rect map = scene.GenericContainer().RectTransform().ScreenRect();
        EXPECT_FALSE(window.Contains(map.Center())) << "the map's middle is in sight";
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
        test::SaveAsShown(*this, "idle-select-territory-on-the-map");
        Click(Shown<SelectTerritoryDialog>().CloseBtn);
    }
}

}  // namespace
}  // namespace quorvel
