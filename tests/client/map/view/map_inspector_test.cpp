/*
 * Drives the inspector panel through a simulated screen: what it lists, how it closes, what it
 * opens in the browser and where it stands. The fixture opens a stage and an inspector on a
 * generated map, selects a territory and settles the driver, after which tests read texts, click
 * labels or count arrows on the map's animations layer. The placement tests compare the panel's
 * rectangle in pixels with the projected edge of the territory, over several screens and canvas
 * scales. The inspector is built on the stage's map, so it has to be reset before the stage is
 * replaced or destroyed.
 */
#include "client/map/view/inspector/map_inspector.hpp"

#include <gmock/gmock.h>

#include "client/map/view/inspector/map_inspector_arrow.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/snapshots.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/layout/layout_group.hpp"
#include "engine/services/browser.hpp"
#include "shared/viewmodels/map/overlays.hpp"
#include "tests/support/map_view/map_stage.hpp"
#include "tests/support/maps/generated_maps.hpp"

namespace quorvel::test {
namespace {

using testing::Contains;
using testing::HasSubstr;

struct Inspector : testing::Test {
    Inspector() {
        // The map's details are held through a pointer shared with others, so the fixture changes
        // a copy and swaps it in. The name closes a noparse tag on purpose: if names were read as
        // markup, the rest of it would turn bold and its tags would vanish from the text.
        auto details = std::make_shared<MapDetails>(*map.Details);
        details->Territories.at(TerritoryIDType(3)).Name = "Hold </noparse><b>fast";
        map.Details = details;
    }

    GeneratedMap map = GridOfTerritories(12);
    Driver ui;
    std::optional<MapStage> stage;
    std::optional<MapInspectorManager> inspector;
    // Filled by the SelectTerritory callback, in the order of the clicks on neighbours.
    std::vector<TerritoryIDType> selected;
    /// The panel's parent, which covers the screen.
    engine::Object* screen = nullptr;

    // Emplacing destroys any earlier stage first, so a test that opens a second time resets the
    // inspector beforehand. Without a screen of its own, the panel hangs on the driver's root.
    void Open(int territory) {
        stage.emplace(ui, map.Details, map.Vision);
        inspector.emplace(stage->Map, screen ? *screen : ui.Root());
        Inspect(territory);
    }

    void Inspect(int territory) {
        // The details double the id, so territory 1 reads "2 armies". A row that showed the
        // selected territory's details instead of the neighbour's would read "4 armies" when 2 is
        // open.
        inspector->SelectTerritory(
            TerritoryIDType(territory), "Controlled by you",
            {.SelectTerritory = [this](TerritoryIDType id) { selected.push_back(id); },
             .TerritoryArmyDetails = [](TerritoryIDType id) { return fmt::format("{} armies", id.GetValue() * 2); }});
        ui.Settle();
    }

    ~Inspector() override {
        // The reverse of the order in Open, since the inspector was built on the stage's map.
        inspector.reset();
        stage.reset();
    }
};

TEST_F(Inspector, ShowsATerritoryItsNeighboursAndArrowsToThem) {
    Open(2);
    EXPECT_TRUE(ui.Has("Territory 2"));
    EXPECT_TRUE(ui.Has("Controlled by you"));
    EXPECT_TRUE(ui.Has("Territory 1"));
    EXPECT_TRUE(ui.Has("2 armies")) << "a neighbour's details";
    EXPECT_EQ(inspector->Arrows().size(), map.Details->Territories.at(TerritoryIDType(2)).ConnectedTo.size());
    EXPECT_GT(inspector->Arrows().front()->Parts().front()->GetAlpha(), 0.7f) << "grown in";

    ui.Click("Territory 1");
    EXPECT_THAT(selected, testing::ElementsAre(TerritoryIDType(1)));
    EXPECT_TRUE(ui.LayoutProblems().empty());
}

TEST_F(Inspector, ShowsNamesFromTheMapAsTheyAre) {
    Open(3);
    EXPECT_THAT(ui.Texts(), Contains(HasSubstr("Hold </noparse><b>fast")));
}

// The arrows of what was inspected fade out where they are, whether the panel closes or another territory replaces
// it, while the new territory's grow in.
TEST_F(Inspector, ClosesWithItsButtonAndFadesTheArrowsOut) {
    Open(2);
    // Counts every part on the layer. It can be compared with the number of arrows because no
    // border here wraps, so each arrow is a single part.
    const auto onMap = [this] { return stage->Map.VM().AnimationsLayer.Children().size(); };
    const std::size_t borders = inspector->Arrows().size();
    ASSERT_GT(borders, 0U);
    ui.Click("close");
    EXPECT_FALSE(inspector->IsOpen());
    EXPECT_TRUE(inspector->Arrows().empty());
    EXPECT_FALSE(ui.Has("Territory 2"));
    ui.Advance(TimeSpan::FromMilliseconds(100));
    EXPECT_EQ(onMap(), borders) << "still fading";
    ui.Advance(TimeSpan::FromMilliseconds(400));
    EXPECT_EQ(onMap(), 0U);

    // Escape presses the X.
    Inspect(2);
    ui.Press(engine::KeyCode::Escape);
    ui.Settle();
    EXPECT_FALSE(inspector->IsOpen());
    ui.Advance(TimeSpan::FromMilliseconds(500));
    EXPECT_EQ(onMap(), 0U);

    Inspect(2);
    // Selected without settling, so the old arrows have only begun to fade when the new ones
    // appear. After 100 ms both sets are counted, and after 500 ms only the new one.
    inspector->SelectTerritory(TerritoryIDType(5), "", {});
    const std::size_t replacing = inspector->Arrows().size();
    ui.Advance(TimeSpan::FromMilliseconds(100));
    EXPECT_EQ(onMap(), borders + replacing);
    ui.Advance(TimeSpan::FromMilliseconds(400));
    EXPECT_EQ(onMap(), replacing);
}

// While the pictures are looked into, the panel draws no pictures but the one it heads with.
TEST_F(Inspector, DrawsNoRowsWhileThePicturesAreLookedInto) {
    // A switch shared by the whole program, set before the panel is built and put back at the end
    // so that later tests get their rows.
    Snapshots::Debug() = true;
    Open(2);
    EXPECT_TRUE(ui.Has("Territory 2"));
    EXPECT_FALSE(ui.Has("Territory 1")) << "no neighbour's row";
    EXPECT_TRUE(ui.Has("Nowhere"));
    EXPECT_TRUE(ui.Has("None")) << "no bonus";
    inspector->SelectBonus(map.Details->Bonuses.at(BonusIDType(1)), {});
    ui.Settle();
    EXPECT_TRUE(ui.Has("None"));
    Snapshots::Debug() = false;
}

TEST_F(Inspector, LooksUpTerritoriesOfRealMapsAndEveryBonusOnWikipedia) {
    std::vector<std::string> opened;
    // The opener stays installed beyond this scope and refers to the local vector, so it is
    // replaced at the end of the test.
    engine::Browser::SetOpener([&](const std::string& address) { opened.push_back(address); });
    Open(2);
    EXPECT_FALSE(ui.Has("open_in_new")) << "a made-up map's territory has nothing to look up";

    auto details = std::make_shared<MapDetails>(*map.Details);
    // The "Real World" tag is all that sets this map apart from the one above, where the button
    // was missing.
    details->FamilyForClient = MapFamily{.Tags = {"Real World"}};
    details->Territories.at(TerritoryIDType(2)).Name = "Côte d'Ivoire";
    map.Details = details;
    inspector.reset();
    Open(2);
    ui.Click("open_in_new");
    inspector->SelectBonus(map.Details->Bonuses.at(BonusIDType(1)), {});
    ui.Settle();
    ui.Click("open_in_new");
    // The name is encoded byte by byte in UTF-8: "ô" is the two bytes C3 B4 and becomes %C3%B4,
    // the space becomes %20 and the apostrophe %27.
    EXPECT_THAT(opened, testing::ElementsAre("https://en.wikipedia.org/wiki/Special:Search/C%C3%B4te%20d%27Ivoire",
                                             "https://en.wikipedia.org/wiki/Special:Search/Bonus%201"));
    engine::Browser::SetOpener({});
}

/// Of the panel's rectangle, whether it lies on the screen whole, and whether it stands beside the territory's right
/// edge, level with its middle, where there is room for it there.
struct Placement {
    bool OnTheScreen = false;
    bool BesideTheRightEdge = false;
    bool RoomOnTheRight = false;
};

Placement PlacementOf(Driver& ui, MapStage& stage, int territory) {
    const TerritoryIDType id(territory);
    // Works in screen pixels throughout: the territory's bounds come in world units and only the
    // middle of their right edge is projected, while the panel's rectangle is already on the
    // screen.
    const engine::Rect world = stage.Map.GetBoundsWorld(std::span(&id, 1));
    const engine::Vector2 right =
        stage.Map.MapCamera().MapToScreen({world.Center().x + world.Width / 2, world.Center().y, 0});
    const engine::Rect panel = ui.Find("FloatingPanel").RectTransform().ScreenRect();
    const engine::Vector2 size(ui.Offscreen().Screen().Size);
    // The panel's sizes are in canvas units, so they are multiplied by the scale before being
    // compared with pixels. At a scale of 2 the margin of 8 is 16 pixels, and the room needed on
    // the right is 300 * 2 + 16 = 616.
    const float units = ui.Root().Get<engine::Canvas>()->ScaleFactor();
    const float margin = 8 * units;
    // Level means that the panel's top or bottom edge meets the height of the point, within a
    // pixel, so it may extend either way from there.
    const bool level = std::abs(panel.YMin() - right.y) < 1 || std::abs(panel.YMax() - right.y) < 1;
    return {.OnTheScreen = panel.XMin() >= 0 && panel.YMin() >= 0 && panel.XMax() <= size.x && panel.YMax() <= size.y,
            .BesideTheRightEdge = std::abs(panel.XMin() - right.x) < 1 && level,
            .RoomOnTheRight = right.x >= margin && size.x - right.x >= 300 * units + margin && right.y >= margin &&
                              right.y <= size.y - margin};
}

// The panel goes beside what it shows, measured on its own parent in that parent's units, whatever the parent's
// layout and however the canvas is scaled against the screen's pixels.
TEST_F(Inspector, StandsBesideATerritoryWhollyOnTheScreen) {
    struct Case {
        engine::ScreenInfo Screen;
        std::optional<float> CanvasScale;
    };
    // The last case sets the canvas to 1.5 on a screen of scale 2, so a panel placed by the
    // screen's scale instead of the canvas's would stand in the wrong spot.
    for (const Case& c : {Case{kDesktopScreen}, Case{kDesktopScreen2x}, Case{kDesktopScreen2x, 1.5f}}) {
        SCOPED_TRACE(fmt::format("{}x{} at {}x, canvas at {}x", c.Screen.Size.x, c.Screen.Size.y, c.Screen.Scale,
                                 c.CanvasScale.value_or(c.Screen.Scale)));
        ui.Resize(c.Screen);
        ui.Root().Get<engine::Canvas>()->SetScaleFactor(c.CanvasScale);
        // A screen whose children its own layout places, as every screen's.
        engine::Object& parent = engine::Object::CreateUi("Screen", &ui.Root());
        parent.Add<engine::OverlayLayoutGroup>();
        parent.RectTransform().Stretch();
        screen = &parent;
        int beside = 0;
        Open(1);
        for (const auto& [id, territory] : map.Details->Territories) {
            Inspect(id.GetValue());
            const Placement placement = PlacementOf(ui, *stage, id.GetValue());
            EXPECT_TRUE(placement.OnTheScreen) << territory.Name;
            // Only territories with enough room are held to standing beside the edge; the others
            // need only keep the panel on the screen. The count guards against a loop in which
            // none qualified.
            if (placement.RoomOnTheRight) {
                EXPECT_TRUE(placement.BesideTheRightEdge) << territory.Name;
                ++beside;
            }
        }
        EXPECT_GT(beside, 0) << "no territory had room on its right";
        // The inspector was built on both the map and this parent, so it goes before either.
        inspector.reset();
        stage.reset();
        parent.Destroy();
        ui.Step();
    }
}

// What it shows may be panned off the screen, and the window may change size under it.
TEST_F(Inspector, StaysWhollyOnTheScreenWhenTheTerritoryIsOffItOrTheWindowChanges) {
    ui.Resize(kDesktopScreen2x);
    engine::Object& parent = engine::Object::CreateUi("Screen", &ui.Root());
    parent.Add<engine::OverlayLayoutGroup>();
    parent.RectTransform().Stretch();
    screen = &parent;
    Open(2);
    MapCamera& camera = stage->Map.MapCamera();
    const TerritoryDetails& far = map.Details->Territories.at(TerritoryIDType(12));
    // Zoomed in about another territory, so that panning can carry territory 2 out of view.
    camera.Zoom(20, stage->ScreenPointOf({static_cast<float>(far.MiddlePointX), static_cast<float>(far.MiddlePointY)}));
    ui.Settle();
    for (const engine::Vector2 away : {engine::Vector2(-4000, 0), engine::Vector2(0, 4000)}) {
        camera.Pan(away);
        ui.Settle();
        const TerritoryDetails& shown = map.Details->Territories.at(TerritoryIDType(2));
        const engine::Vector2 middle =
            stage->ScreenPointOf({static_cast<float>(shown.MiddlePointX), static_cast<float>(shown.MiddlePointY)});
        const engine::Vector2 size(ui.Offscreen().Screen().Size);
        // The premise of the check below: with the territory still in view, the panel would prove
        // nothing about being kept on the screen.
        ASSERT_TRUE(middle.x < 0 || middle.y < 0 || middle.x > size.x || middle.y > size.y) << "still on the screen";
        Inspect(2);
        EXPECT_TRUE(PlacementOf(ui, *stage, 2).OnTheScreen) << "panned by " << away.x << ", " << away.y;
    }

    // Nothing is selected again in this loop, so the panel has to find its new place from the
    // change of size alone.
    for (const engine::ScreenInfo& size : {kPhoneScreen2x, kDesktopScreen2x, kPhoneScreen, kDesktopScreen}) {
        ui.Resize(size);
        ui.Settle();
        const Placement placement = PlacementOf(ui, *stage, 2);
        EXPECT_TRUE(placement.OnTheScreen) << size.Size.x << "x" << size.Size.y << " at " << size.Scale << "x";
        // The front of the list is read only when the expectation fails, and then the list is not
        // empty.
        EXPECT_TRUE(ui.LayoutProblems().empty()) << ui.LayoutProblems().front();
    }
}

}  // namespace
}  // namespace quorvel::test
