#include "client/ui/docking/dockable_panel.hpp"

#include <gmock/gmock.h>

#include "client/ui/screen_kit.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct DockingTest : testing::Test, test::TestClient {
    DockablePanel& NewPanel() {
        Object& panel = FloatingPanel().AddTo(Controller().PersistantDialogs());
        panel.RectTransform().SetSize({200, 300});
        return panel.Add<DockablePanel>(DockablePanel::Settings());
    }

    static Rect PlaceOf(const DockablePanel& panel) { return panel.RectTransform().ScreenRect(); }
    Rect ScreenPlace() const { return GenericContainerOf(Stack()).RectTransform().ScreenRect(); }
};

TEST_F(DockingTest, EarlierPanelsKeepTheCornersAndTheScreenMakesRoom) {
    DockablePanel& left = NewPanel();
    DockablePanel& top = NewPanel();
    left.SetDock(SideDockedTo::Left);
    top.SetDock(SideDockedTo::Top);
    EXPECT_EQ(PlaceOf(left), (Rect{0, 0, 200, 800}));
    EXPECT_EQ(PlaceOf(top), (Rect{200, 500, 1080, 300}));
    EXPECT_EQ(ScreenPlace(), (Rect{200, 0, 1080, 500}));

    left.SetActive(false);
    Ui.Resize({.Size = {1000, 600}});
    EXPECT_EQ(PlaceOf(top), (Rect{0, 300, 1000, 300}));
    EXPECT_EQ(ScreenPlace(), (Rect{0, 0, 1000, 300}));
}

TEST_F(DockingTest, APanelIsDockedResizedAndTornOffByDragging) {
    DockablePanel& panel = NewPanel();
    Ui.Drag({640, 400}, {1260, 400});
    EXPECT_EQ(PlaceOf(panel), (Rect{1080, 0, 200, 800}));
    Ui.Drag({1085, 400}, {900, 300});
    EXPECT_EQ(PlaceOf(panel), (Rect{900, 0, 380, 800}));
    EXPECT_EQ(ScreenPlace().Width, 900);

    Ui.Drag({1000, 700}, {500, 700});
    EXPECT_EQ(PlaceOf(panel), (Rect{400, 410, 380, 300}));
    EXPECT_EQ(ScreenPlace().Width, 1280);
    Ui.Drag({775, 415}, {410, 700});
    EXPECT_EQ(PlaceOf(panel), (Rect{400, 610, 100, 100}));
}

TEST_F(DockingTest, ASideThatIsTakenIsNotOffered) {
    NewPanel().SetDock(SideDockedTo::Left);
    DockablePanel& second = NewPanel();
    Ui.Drag({640, 400}, {10, 400});
    EXPECT_EQ(second.Docked(), SideDockedTo::None);
}

}  // namespace
}  // namespace quorvel
