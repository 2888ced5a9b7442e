/*
 * Exercises the map view as a player meets it: drawing, picking, camera flights, arrows, boxes of
 * armies, highlights, 3D maps and army numbers. Most tests change a view model, let the driver
 * step or advance its clock, then read pixels or the meshes, because changes reach the picture
 * only with a step. Places are given in the drawing's units, a hundred to a world unit with y
 * running down, and projected to pixels through the stage. Settings shared by the whole program,
 * such as the camera's tuning and the target system, are put back after use.
 */
#include <gmock/gmock.h>

#include "client/map/view/army_numbers.hpp"
#include "client/map/view/basic_arrow_builder.hpp"
#include "client/map/view/magnifying_buttons.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/overlay_views.hpp"
#include "client/map/view/svg_object_manager.hpp"
#include "client/map/vision/built_in_vision.hpp"
#include "client/map/vision/tessellation/map_tessellation.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/ui/utility/colors.hpp"
#include "engine/graphics/texture.hpp"
#include "engine/scene/stage.hpp"
#include "engine/world/camera.hpp"
#include "engine/world/mesh_renderer.hpp"
#include "engine/world/world_passes.hpp"
#include "engine/world/world_text.hpp"
#include "shared/model/units/custom_special_unit.hpp"
#include "shared/protocol/map_design/svg_reader.hpp"
#include "shared/viewmodels/map/overlays.hpp"
#include "tests/support/map_view/map_stage.hpp"
#include "tests/support/maps/generated_maps.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using engine::Color32;
using engine::Vector2;

// Both colours are written as 0xRRGGBB, the layout that Near takes apart channel by channel.
constexpr int kBlue = 0x2266dd;
constexpr int kRed = 0xdd3322;

/// Twelve octagons, the first a ring around open sea; each is 60 units across and the first lies at (60, 60).
struct MapView : testing::Test {
    GeneratedMap map = GridOfTerritories(12, true);
    Driver ui;
    MapStage stage{ui, map.Details, map.Vision};

    TerritorySvgObjectVM& Territory(int id) { return stage.VM().Territory(TerritoryIDType(id)); }
    PointVM Centre(int id) { return Territory(id).Details().MiddlePoint(); }
    static PointVM Offset(PointVM point, float dx, float dy) { return {point.X + dx, point.Y + dy}; }

    /// The pixels of a square about the point that are much darker than the fill below it.
    int DarkPixelsAround(PointVM point, int halfSize) {
        const engine::Bitmap picture = ui.Screenshot();
        const Vector2 centre = stage.ScreenPointOf(point);
        int dark = 0;
        const auto brightness = [](Color32 c) { return c.R + c.G + c.B; };
        // The reference is the fill 18 units below the point, clear of the digits. Taking it from
        // the picture itself lets one threshold serve any fill colour and the fog alike.
        const Vector2 aside = stage.ScreenPointOf(Offset(point, 0, 18));
        const int reference = brightness(picture.At(static_cast<int>(aside.x), static_cast<int>(aside.y)));
        for (int y = -halfSize; y <= halfSize; ++y) {
            for (int x = -halfSize; x <= halfSize; ++x) {
                // A pixel counts when its three channels together fall more than 150 below the
                // reference. With a half size of 8 the square holds 17 * 17 = 289 pixels.
                dark += brightness(picture.At(static_cast<int>(centre.x) + x, static_cast<int>(centre.y) + y)) <
                        reference - 150;
            }
        }
        return dark;
    }
};

/// A player's colour as the map draws it.
int Drawn(int rgb) {
    // The map calms a player's colour before drawing it, so the expected value goes through the
    // same steps, down to whole bytes, instead of being compared raw.
    return Utility::Int32FromColor32(Utility::Calm(Utility::ColorFromInt32(rgb)).ToBytes());
}

bool Near(Color32 pixel, int rgb) {
    // Leaves room for blending and rounding: a channel of 0x22, which is 34, matches anything from
    // 23 to 45.
    const auto close = [](int a, int b) { return std::abs(a - b) < 12; };
    return close(pixel.R, rgb >> 16 & 0xFF) && close(pixel.G, rgb >> 8 & 0xFF) && close(pixel.B, rgb & 0xFF);
}

TEST_F(MapView, ACapturedTerritoryChangesColour) {
    // Y runs down, so this is 18 units above the middle, still within the octagon but away from
    // its number.
    const PointVM beside = Offset(Centre(2), 0, -18);
    Territory(2).SetFill({kBlue});
    ui.Step();
    EXPECT_TRUE(Near(stage.PixelAt(beside), Drawn(kBlue)));
    EXPECT_TRUE(Near(stage.PixelAt(Offset(Centre(3), 0, -18)), 0xFFFFFF)) << "its neighbour keeps its colour";

    Territory(2).SetFill({kRed});
    ui.Step();
    EXPECT_TRUE(Near(stage.PixelAt(beside), Drawn(kRed)));
}

TEST_F(MapView, FogHidesTheNumbers) {
    Territory(2).SetFill({kBlue});
    Territory(2).Show(std::nullopt, Armies(88));
    ui.Step();
    EXPECT_GT(DarkPixelsAround(Centre(2), 8), 10) << "the digits show";

    // The colour given with the fog is 0, so nothing of the former owner's blue may remain in the
    // picture.
    Territory(2).SetFill({0, SvgObjectFill::kFogTexture});
    Territory(2).Show(std::nullopt, Armies::CreateFogged());
    ui.Step();
    EXPECT_EQ(DarkPixelsAround(Centre(2), 8), 0);
    EXPECT_FALSE(Near(stage.PixelAt(Offset(Centre(2), 0, -18)), Drawn(kBlue))) << "the fog hides the owner";
}

TEST_F(MapView, AClickInATerritorysHoleMissesIt) {
    int clicks = 0;
    // The listener sits on the ring, so a click counted at its centre would mean that picking went
    // by the outline alone and ignored the hole.
    Territory(1).RegisterMouseClickListener([&](VMEventArgs&) { ++clicks; });
    Territory(1).SetFill({kBlue});
    ui.Step();

    EXPECT_TRUE(Near(stage.PixelAt(Centre(1)), Utility::Int32FromColor(kSeaColor))) << "the sea shows in the hole";
    ui.ClickAt(stage.ScreenPointOf(Centre(1)));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(stage.Map.ObjectAt(Centre(1)), nullptr);

    // Twenty units below the centre is past the hole and on the ring.
    ui.ClickAt(stage.ScreenPointOf(Offset(Centre(1), 0, 20)));
    EXPECT_EQ(clicks, 1) << "the ring itself takes the click";
    EXPECT_EQ(stage.Map.ObjectAt(Centre(2)), &Territory(2));
    EXPECT_EQ(stage.Map.ObjectAt({-50, 10}), nullptr) << "off the map";
}

TEST_F(MapView, NothingIsDrawnWhileNothingMoves) {
    ui.Settle();
    // Step returns how many frames were drawn, not how many passed. Ten steps at rest therefore
    // give 0, and a single change gives 1 however many steps follow it.
    EXPECT_EQ(ui.Step(10), 0);

    Territory(4).SetFill({kRed});
    EXPECT_EQ(ui.Step(3), 1) << "one frame for a change";
    ui.Drag({300, 300}, {360, 320});
    const Vector2 moved(stage.Camera.Transform().Position());
    EXPECT_NE(moved, Vector2(0));
    ui.Settle();
    EXPECT_EQ(ui.Step(10), 0);
}

TEST_F(MapView, TheWheelZoomsAboutThePointer) {
    const Vector2 pointer = stage.ScreenPointOf(Centre(5));
    const float before = stage.Map.MapCamera().Distance();
    // The pointer is put in place first, so that the wheel turns over a spot the loop already
    // knows.
    ui.Loop().Inject(engine::RawPointer{.Position = pointer});
    ui.Send(engine::RawWheel{.Position = pointer, .Delta = {0, 2}});
    EXPECT_LT(stage.Map.MapCamera().Distance(), before);
    EXPECT_LT(glm::distance(stage.ScreenPointOf(Centre(5)), pointer), 2.f) << "the point under the pointer stays";
}

TEST_F(MapView, ASpotIsShownInThePartOfTheScreenThatPanelsLeave) {
    stage.Map.MapCamera().SetReservedSpace({.Left = 600});
    stage.Map.MapCamera().AnimateTo(stage.Map.GetBoundsWorld(std::array{TerritoryIDType(8)}), {}, true);
    // The last argument lands the camera at once, which is why the place can be measured without a
    // step in between.
    const Vector2 middle = stage.ScreenPointOf(Centre(8));
    // The screen is 1280 by 800. With 600 pixels reserved on the left, 680 remain, and their
    // middle lies at 600 + 340 = 940.
    EXPECT_NEAR(middle.x, 600 + 680 / 2, 2);
    EXPECT_NEAR(middle.y, 400, 2);
}

TEST_F(MapView, FullyZoomedOutTheMapSitsBesideAPanel) {
    MapCamera& camera = stage.Map.MapCamera();
    const float wholeScreen = camera.FarthestDistance();
    // The tuning is shared, so the wider buffer is in force only while SetMapBounds works out the
    // camera's limits. The checks below read what it stored, after the tuning is back to its old
    // value.
    const float buffer = std::exchange(MapCamera::Tuned().MapBuffer, 9.f);
    camera.SetMapBounds(camera.MapBounds());
    MapCamera::Tuned().MapBuffer = buffer;
    EXPECT_FLOAT_EQ(camera.Buffer(), 9 * camera.OverDrag());
    EXPECT_GT(camera.FarthestDistance(), wholeScreen) << "a wider buffer leaves more room around the whole map";
    EXPECT_FLOAT_EQ(camera.FarthestDistance(), camera.RawZoomLevelToSeeRect(camera.Boundary()));
    // Works the limits out again with the usual buffer, so that the growth checked next comes from
    // the reserved space alone.
    camera.SetMapBounds(camera.MapBounds());
    camera.ZoomToFit();
    camera.SetReservedSpace({.Left = 320});
    EXPECT_GT(camera.FarthestDistance(), wholeScreen) << "a smaller free area needs a farther camera";
    EXPECT_NEAR(camera.Distance(), camera.FarthestDistance(), 1e-3f) << "a player fully zoomed out stays so";

    // Asks for far more than the limit allows, so the camera stops at its farthest distance.
    camera.Zoom(-40, {800, 400});
    const engine::Rect bounds = camera.MapBounds();
    // Two opposite corners are enough: this camera looks straight down, so the map's rectangle
    // stays a rectangle on the screen. The free area runs from 320 to 1280 across.
    for (const Vector2 corner : {Vector2(bounds.XMin(), bounds.YMin()), Vector2(bounds.XMax(), bounds.YMax())}) {
        const Vector2 screen = camera.MapToScreen({corner, 0});
        EXPECT_GE(screen.x, 320) << "no part of the map lies under the panel";
        EXPECT_LE(screen.x, 1280);
        EXPECT_GE(screen.y, 0);
        EXPECT_LE(screen.y, 800);
    }

    camera.Zoom(8, {800, 400});
    const float zoomedIn = camera.Distance();
    const Vector2 spot = stage.ScreenPointOf(Centre(5));
    // The same change that moved the camera when fully zoomed out must leave it alone here, both
    // in distance and in what it is centred on.
    camera.SetReservedSpace({.Left = 320, .Bottom = 100});
    EXPECT_NEAR(camera.Distance(), zoomedIn, 1e-3f) << "a player zoomed in keeps the view";
    EXPECT_LT(glm::distance(stage.ScreenPointOf(Centre(5)), spot), 1.f);
}

TEST_F(MapView, OnlyTheFreeAreaCountsAsOnScreen) {
    MapCamera& camera = stage.Map.MapCamera();
    camera.SetReservedSpace({.Left = 320});
    // The point lies far beyond the map, so only the rule for a fully zoomed out camera can make
    // it count as shown.
    EXPECT_TRUE(camera.IsOnScreen({-1000, 1000, 0})) << "fully zoomed out, everything is shown";
    EXPECT_TRUE(camera.ZoomedTooFarOutToSeeAnything(40)) << "though at a huge interface scale nothing reads";
    // Raised for a single check and put back at once, as other tests read the same tuning.
    const float cutoff = std::exchange(MapCamera::Tuned().ZoomCutoff, 1000.f);
    EXPECT_FALSE(camera.ZoomedTooFarOutToSeeAnything(40)) << "unless the cutoff is raised";
    MapCamera::Tuned().ZoomCutoff = cutoff;

    camera.AnimateTo(stage.Map.GetBoundsWorld(std::array{TerritoryIDType(8)}), {}, true);
    EXPECT_FALSE(camera.ZoomedTooFarOutToSeeAnything(1));
    // Turns a pixel into the map point under it and asks about that, so the cases can be written
    // as places on the screen.
    const auto onScreen = [&](Vector2 pixel) { return camera.IsOnScreen({*camera.ScreenToMap(pixel), 0}); };
    EXPECT_TRUE(onScreen({800, 400}));
    EXPECT_FALSE(onScreen({200, 400})) << "under the panel";
    // The panel ends at 320, so this pixel is only 20 beyond it. The next one is 10 below the top
    // edge at 800, since screen y runs up.
    EXPECT_FALSE(onScreen({340, 400})) << "too near the panel's edge";
    EXPECT_FALSE(onScreen({800, 790})) << "too near the top";
}

TEST_F(MapView, ThePlusAndMinusButtonsZoomAboutTheFreeMiddle) {
    MapCamera& camera = stage.Map.MapCamera();
    camera.SetReservedSpace({.Left = 320});
    ASSERT_NE(MagnifyingButtons::CreateOpt(ui.Root(), stage.Map), nullptr) << "a desktop has the buttons";
    ui.Step();
    const float out = camera.Distance();
    // The free area is 960 wide after the panel, so its middle is 320 + 480 = 800, not the 640 of
    // the whole screen.
    const Vector2 middle(320 + 960 / 2, 400);
    // The map point under that middle before any press. If the buttons zoomed about the whole
    // screen's middle, another point would take its place.
    const auto before = camera.ScreenToMap(middle);

    ui.Click("PlusButton");
    EXPECT_LT(camera.Distance(), out * 0.6f);
    EXPECT_LT(glm::distance(*camera.ScreenToMap(middle), *before), 0.01f) << "the middle beside the panel stays";
    ui.Click("MinusButton");
    EXPECT_NEAR(camera.Distance(), out, out * 0.01f);

    int clicks = 0;
    Territory(2).RegisterMouseClickListener([&](VMEventArgs&) { ++clicks; });
    ui.ClickAt(stage.ScreenPointOf(Offset(Centre(2), 0, -18)));
    EXPECT_EQ(clicks, 1) << "the buttons leave the rest of the map to take clicks";
}

TEST_F(MapView, AFlightGoesOnlyWhereItIsNeededAndTheHandStopsIt) {
    MapCamera& camera = stage.Map.MapCamera();
    camera.AnimateTo(stage.Map.GetBoundsWorld(std::array{TerritoryIDType(5)}), {}, true);
    const engine::Vector3 shown = stage.Camera.Transform().Position();
    // A square 40 units wide about a territory's middle, in the units that the view model's own
    // AnimateTo takes.
    const auto around = [&](int id) {
        const PointVM middle = Centre(id);
        return RectangleVM{middle.X - 20, middle.Y - 20, middle.X + 20, middle.Y + 20};
    };
    int arrived = 0;
    // The callback has to run within the call when there is nothing to do, or whoever waits on the
    // flight would hang. The count is therefore read without a step.
    stage.VM().AnimateTo(around(5), [&] { ++arrived; });
    EXPECT_EQ(arrived, 1) << "what already shows, readably, is not flown to";
    EXPECT_FALSE(camera.IsAnimating());
    EXPECT_EQ(stage.Camera.Transform().Position(), shown);

    stage.VM().AnimateTo(around(12), [&] { ++arrived; });
    ASSERT_TRUE(camera.IsAnimating()) << "a spot off the screen is flown to";
    ui.Step();
    // Taking hold of the map ends the flight, and its callback runs then instead of on arrival.
    ui.Drag({300, 300}, {360, 320});
    EXPECT_FALSE(camera.IsAnimating()) << "the player's hand wins";
    EXPECT_EQ(arrived, 2) << "and whoever waits on the flight goes on";
    // Two flights are begun back to back. The second ends the first, whose callback runs at once
    // and makes three; the fourth comes only when the second lands. Each callback thus runs
    // exactly once, whatever ends its flight.
    camera.AnimateTo(stage.Map.GetBoundsWorld(std::array{TerritoryIDType(3)}), [&] { ++arrived; });
    camera.AnimateTo(stage.Map.GetBoundsWorld(std::array{TerritoryIDType(4)}), [&] { ++arrived; });
    EXPECT_EQ(arrived, 3) << "a flight replaced by another still arrives";
    ui.Settle();
    EXPECT_EQ(arrived, 4);
}

TEST_F(MapView, BoundsAndTheMouseAreGivenInTheDrawingsUnits) {
    const std::array five{TerritoryIDType(5)};
    const engine::Rect svg = stage.Map.GetBoundsSVG(five);
    EXPECT_NEAR(svg.Center().x, Centre(5).X, 0.5f);
    EXPECT_NEAR(svg.Center().y, Centre(5).Y, 0.5f);
    // An octagon, a little smaller than its cell.
    EXPECT_NEAR(svg.Width, kGeneratedCell - 3, 3);
    EXPECT_NEAR(svg.Height, kGeneratedCell - 3, 3);
    // The world's y runs up, the drawing's down.
    const engine::Rect world = stage.Map.GetBoundsWorld(five);
    // A factor of 100 leads from world to drawing. The flipped y also swaps the ends: the highest
    // world y is the drawing's lowest, so YMax pairs with YMin.
    EXPECT_NEAR(world.XMin() * 100, svg.XMin(), 1);
    EXPECT_NEAR(-world.YMax() * 100, svg.YMin(), 1);
    EXPECT_FLOAT_EQ(MapRenderRoot::WorldUnits(30), 0.3f);

    const PointVM aside = Offset(Centre(5), 12, -7);
    // The mouse's place in the drawing is read back from this move, so the pointer's pixel makes a
    // round trip through the camera.
    ui.Pointer(engine::PointerPhase::Move, stage.ScreenPointOf(aside));
    const std::optional<PointVM> mouse = stage.Map.SvgPositionOfMouse();
    ASSERT_TRUE(mouse);
    EXPECT_NEAR(mouse->X, aside.X, 0.5f);
    EXPECT_NEAR(mouse->Y, aside.Y, 0.5f);
    EXPECT_LT(glm::distance(stage.Map.MapCamera().SvgToCanvasWorld(aside), stage.ScreenPointOf(aside)), 0.5f);
}

TEST_F(MapView, AnEditedBonusOutlinesItsTerritoriesInItsColour) {
    BonusDetails bonus = map.Details->Bonuses.at(BonusIDType(1));
    // Alpha comes first, then the three bytes of kRed, which is why the stroke can be compared
    // with that constant below.
    bonus.Color = {0xff, 0xdd, 0x33, 0x22};
    // Where the border runs, inside the territory's edge.
    const PointVM edge = Offset(Centre(3), 0, -26);
    EXPECT_FALSE(Near(stage.PixelAt(edge), kRed));
    stage.Map.BonusEdited(bonus);
    ui.Step();
    EXPECT_EQ(Territory(3).StrokeColor(), kRed);
    EXPECT_TRUE(Near(stage.PixelAt(edge), kRed));
}

TEST_F(MapView, AFingerThatMissesTakesTheNearestTerritoryWithinReach) {
    int clicks = 0;
    Territory(2).RegisterMouseClickListener([&](VMEventArgs&) { ++clicks; });
    // Seen from close by, the gap between two fills is wide enough on the screen to be aimed at.
    stage.Map.MapCamera().AnimateTo(stage.Map.GetBoundsWorld(std::array{TerritoryIDType(2)}), {}, true);
    // Between the fills of two territories, nearer the middle of the one that listens.
    const PointVM between = Offset(Centre(2), kGeneratedCell / 2 - 1, 0);
    ASSERT_EQ(stage.Map.ObjectAt(between), nullptr);
    ui.ClickAt(stage.ScreenPointOf(between));
    EXPECT_EQ(clicks, 0) << "a mouse is exact";

    // The application's profile outlives the test, so the real system is kept and put back. Only
    // the system changes between the two clicks, while the pixel stays the same.
    const TargetSystem system = App().Profile.System;
    App().Profile.System = TargetSystem::Android;
    ui.ClickAt(stage.ScreenPointOf(between));
    EXPECT_EQ(clicks, 1) << "a finger reaches the nearest middle";
    // Ninety units above the middle of territory 2, just past the limit of 80 that a finger can
    // bridge.
    ui.ClickAt(stage.ScreenPointOf(Offset(Centre(2), 0, -90)));
    EXPECT_EQ(clicks, 1) << "but no farther than 80 units";
    App().Profile.System = system;
}

TEST_F(MapView, TheFarPlaneLiesBeyondTheFarthestZoom) {
    MapCamera& camera = stage.Map.MapCamera();
    // Pulled in until it would cut the whole map away. Setting the bounds again has to push it out
    // past the farthest distance, which the pixel below then confirms in the picture.
    stage.Camera.Set(&engine::CameraSettings::FarClipPlane, 1.f);
    camera.SetMapBounds(camera.MapBounds());
    EXPECT_GT(stage.Camera.Settings().FarClipPlane, camera.FarthestDistance());
    camera.ZoomToFit();
    ui.Step();
    EXPECT_TRUE(Near(stage.PixelAt(Offset(Centre(4), 0, -18)), 0xffffff)) << "the whole map is drawn";
}

/// A map large enough to fly about: twenty rows of twenty.
struct MapFlights : testing::Test {
    GeneratedMap map = GridOfTerritories(400);
    Driver ui;
    MapStage stage{ui, map.Details, map.Vision};
    MapCamera& camera = stage.Map.MapCamera();

    RectangleVM Around(int id) {
        const PointVM middle = stage.VM().Territory(TerritoryIDType(id)).Details().MiddlePoint();
        return {middle.X - 20, middle.Y - 20, middle.X + 20, middle.Y + 20};
    }
    /// The territory nearest the map's middle, or a point that far from it, which the camera may show anywhere on the
    /// screen.
    int Middle(float dx = 0, float dy = 0) {
        // Looks through every territory for the middle closest to the bounds' middle moved by dx
        // and dy, in the drawing's units. Any first distance beats the starting maximum, and on a
        // tie the one met first stays.
        const RectangleVM bounds = stage.VM().Bounds();
        int nearest = 1;
        float best = std::numeric_limits<float>::max();
        for (const auto& [id, territory] : map.Details->Territories) {
            const float distance = glm::distance(Vector2(territory.MiddlePoint().X, territory.MiddlePoint().Y),
                                                 Vector2(bounds.MiddleX() + dx, bounds.MiddleY() + dy));
            if (distance < best) {
                best = distance;
                nearest = id.GetValue();
            }
        }
        return nearest;
    }
    // The pixel at which a territory's middle shows, for comparing with the place a flight was
    // asked to land it.
    Vector2 ShownAt(int id) {
        return stage.ScreenPointOf(stage.VM().Territory(TerritoryIDType(id)).Details().MiddlePoint());
    }
};

TEST_F(MapFlights, LandTheirSpotWhereAskedAndComeNoCloserThanTheirLeast) {
    int arrived = 0;
    // MinZoom is a least distance: the bounds of a small spot would draw the camera closer than 8.
    // ScreenPos asks for the spot to end at that pixel instead of the middle of the free area.
    camera.AnimateTo(Around(Middle()),
                     {.AnimateEvenIfAlreadyOnScreen = true, .MinZoom = 8, .ScreenPos = Vector2(900, 300)},
                     [&] { ++arrived; });
    ASSERT_TRUE(camera.IsAnimating());
    ui.Settle();
    EXPECT_EQ(arrived, 1);
    EXPECT_NEAR(camera.Distance(), 8, 0.01f) << "a small spot is not flown to closer than asked";
    EXPECT_LT(glm::distance(ShownAt(Middle()), Vector2(900, 300)), 2.f);

    // Without a least distance of its own, a flight stops where the map still reads as a map.
    const int middle = Middle(0, 240);
    stage.VM().AnimateTo(Around(middle), [&] { ++arrived; });
    ui.Settle();
    EXPECT_EQ(arrived, 2);
    EXPECT_NEAR(camera.Distance(), MapCamera::kDefaultMinZoom, 0.01f);
    EXPECT_LT(glm::distance(ShownAt(middle), Vector2(640, 400)), 2.f) << "in the middle by default";

    // Already in view, it goes there only when told to go anyway.
    camera.AnimateTo(Around(middle), {}, [&] { ++arrived; });
    EXPECT_FALSE(camera.IsAnimating());
    EXPECT_EQ(arrived, 3);
    camera.AnimateTo(Around(middle), {.AnimateEvenIfAlreadyOnScreen = true, .ScreenPos = Vector2(300, 500)});
    EXPECT_TRUE(camera.IsAnimating());
    ui.Settle();
    EXPECT_LT(glm::distance(ShownAt(middle), Vector2(300, 500)), 2.f);
}

TEST_F(MapFlights, DoNotStartWhileThePlayersHandIsOnTheMap) {
    // The press is left down while the flight is asked for, so the map is in the player's hand at
    // that moment.
    ui.Pointer(engine::PointerPhase::Down, {600, 400});
    ui.Pointer(engine::PointerPhase::Move, {640, 420});
    int arrived = 0;
    camera.AnimateTo(Around(390), {.AnimateEvenIfAlreadyOnScreen = true}, [&] { ++arrived; });
    EXPECT_FALSE(camera.IsAnimating());
    EXPECT_EQ(arrived, 1) << "whoever waits goes on at once";
    // Lifted directly after a move, so the drag turns into a glide. Flights are refused for as
    // long as the map glides, and the same request succeeds once the driver has settled.
    ui.Pointer(engine::PointerPhase::Up, {640, 420});
    EXPECT_TRUE(camera.IsMomentumScrolling()) << "let go while moving, the map glides on";
    camera.AnimateTo(Around(390), {.AnimateEvenIfAlreadyOnScreen = true}, [&] { ++arrived; });
    EXPECT_FALSE(camera.IsAnimating());
    EXPECT_EQ(arrived, 2);
    ui.Settle();
    camera.AnimateTo(Around(390), {.AnimateEvenIfAlreadyOnScreen = true}, [&] { ++arrived; });
    EXPECT_TRUE(camera.IsAnimating());

    // A finger put down during a flight stops it where it is, and whoever waits goes on.
    ui.Step(3);
    // Unlike a drag, this press does not move at all; touching the map is enough to end the
    // flight.
    ui.Pointer(engine::PointerPhase::Down, {600, 400});
    EXPECT_FALSE(camera.IsAnimating());
    EXPECT_EQ(arrived, 3);
    const engine::Vector3 stopped = stage.Camera.Transform().Position();
    // Ten further steps would show any leftover motion, either of the flight or of a glide.
    ui.Step(10);
    EXPECT_EQ(stage.Camera.Transform().Position(), stopped);
    ui.Pointer(engine::PointerPhase::Up, {600, 400});
}

TEST_F(MapView, TwoFingersPinchToZoom) {
    // Starts from far out, so that there is distance to lose before the nearest limit is reached.
    stage.Map.MapCamera().Zoom(-10, {640, 400});
    const float before = stage.Map.MapCamera().Distance();
    ui.Pointer(engine::PointerPhase::Down, {540, 400}, 0);
    ui.Pointer(engine::PointerPhase::Down, {740, 400}, 1);
    // The second number is the pointer's id, which keeps the two fingers apart. They start 200
    // pixels apart and end 360 apart; 200 / 360 is about 0.56, so a result under 0.8 leaves a wide
    // margin.
    for (int step = 1; step <= 10; ++step) {
        ui.Pointer(engine::PointerPhase::Move, {540.f - 8 * step, 400}, 0);
        ui.Pointer(engine::PointerPhase::Move, {740.f + 8 * step, 400}, 1);
    }
    ui.Pointer(engine::PointerPhase::Up, {460, 400}, 0);
    ui.Pointer(engine::PointerPhase::Up, {820, 400}, 1);
    EXPECT_LT(stage.Map.MapCamera().Distance(), before * 0.8f) << "spreading the fingers comes closer";
}

TEST_F(MapView, HoveringFollowsThePointer) {
    std::vector<std::string> seen;
    Territory(5).RegisterMouseOverListener([&](VMEventArgs&) { seen.push_back("over 5"); });
    Territory(5).RegisterMouseOutListener([&](VMEventArgs&) { seen.push_back("out 5"); });
    // The second move leaves 5 for a neighbour without listeners, so exactly one "over" and one
    // "out" are expected.
    ui.Pointer(engine::PointerPhase::Move, stage.ScreenPointOf(Offset(Centre(5), 0, 15)));
    ui.Pointer(engine::PointerPhase::Move, stage.ScreenPointOf(Offset(Centre(6), 0, 15)));
    EXPECT_THAT(seen, testing::ElementsAre("over 5", "out 5"));
}

TEST_F(MapView, HoveringFollowsTheMapAsItMovesUnderAStillPointer) {
    std::vector<int> over;
    for (const int id : {5, 6}) {
        // The id is captured by value, since the loop variable is gone by the time the listener
        // runs.
        Territory(id).RegisterMouseOverListener([&over, id](VMEventArgs&) { over.push_back(id); });
    }
    // Lands at once, so the map jumps under the pointer without any pointer event being sent.
    const auto flyTo = [&](int id) {
        stage.Map.MapCamera().AnimateTo(stage.Map.GetBoundsWorld(std::array{TerritoryIDType(id)}), {}, true);
    };
    flyTo(5);
    const Vector2 pointer = stage.ScreenPointOf(Centre(5));
    ui.Pointer(engine::PointerPhase::Move, pointer);
    // The camera flies on to the neighbour, as a playback takes it, and the pointer stays where it was.
    flyTo(6);
    // Picking already finds the neighbour here. The steps that follow must notice this by
    // themselves and tell the listener.
    ASSERT_EQ(stage.Map.ObjectAtScreenPoint(pointer), &Territory(6));
    ui.Step(2);
    EXPECT_THAT(over, testing::ElementsAre(5, 6));
}

TEST_F(MapView, ArrowsStandOffTheMapOnAnArcAndTakeClicksWhereTheyAreSeen) {
    const ArrowPath path = ArrowPath::Between(Centre(2), Centre(3));
    BasicArrowVM arrow(stage.VM(), path, kRed, TerritoryIDType(2), TerritoryIDType(3));
    // Draws the arrow from the start of its path to the full length, as it looks once it has
    // grown.
    arrow.DrawBasicArrow(0, path.Length);
    stage.VM().ArmiesLayer.AddChild(arrow);
    ui.Step();
    const ArrowShape& shape = arrow.Shape();
    // The arrow's top face, in world units: it rises toward the camera between its ends, highest halfway.
    const auto height = [&](float distance) {
        return ArrowZ + BasicArrowBuilder::CalcZ(shape.FullLength / 100, distance / 100, true, 0, 0);
    };
    // A smaller z is closer to the camera. The crown has to rise clearly above a place near the
    // start, or the tests of parallax below would hold for a flat arrow too.
    ASSERT_LT(height(path.Length / 2), height(path.Length * 0.1f) - 0.04f);
    // The top face takes the light by its slope along the arc, so it is the arrow's red, lighter or darker.
    const auto seen = [&](float distance, float across = 0) {
        const Color32 pixel = stage.PixelAt(Offset(path.PointAt(distance), 0, across), height(distance));
        // White map fails the test since its channels are equal. The arrow's own red of 221, 51
        // and 34 passes, and so do its darker faces as long as red stays above 100 and twice the
        // others.
        return pixel.R > 100 && pixel.R > 2 * pixel.G && pixel.R > 2 * pixel.B;
    };
    // Where a click on the arrow's top face at that place lands on the map.
    const auto clickOn = [&](float distance, float across = 0) {
        // Projects the raised place to a pixel and then casts that pixel back onto the map's
        // plane. The result is the map point a player really hits when aiming at the arrow, and it
        // is turned back into the drawing's units.
        const Vector2 screen = stage.ScreenPointOf(Offset(path.PointAt(distance), 0, across), height(distance));
        const Vector2 world = stage.Map.MapCamera().ScreenToMap(screen).value();
        return PointVM{world.x * 100, -world.y * 100};
    };

    EXPECT_TRUE(seen(path.Length * 0.3f));
    EXPECT_TRUE(arrow.HitTest(clickOn(path.Length * 0.3f)));
    EXPECT_FALSE(arrow.HitTest(clickOn(path.Length * 0.3f, 25)));
    // Seen from the camera the raised arrow lies off the map point below it, and a click takes it where it is seen,
    // to its edges.
    const PointVM edge = clickOn(path.Length * 0.3f, shape.TailWidth * 0.45f);
    const PointVM below = Offset(path.PointAt(path.Length * 0.3f), 0, shape.TailWidth * 0.45f);
    // The shift between the seen and the flat place must exceed a tenth of the width. Otherwise
    // the hit on the edge would not show that the height is taken into account.
    ASSERT_GT(std::hypot(edge.X - below.X, edge.Y - below.Y), shape.TailWidth * 0.1f);
    EXPECT_TRUE(arrow.HitTest(edge));
    EXPECT_TRUE(arrow.HitTest(clickOn(path.Length * 0.3f, -shape.TailWidth * 0.45f)));

    // Only a band as wide as the tail takes a click, up to the tip: not the head's wings, nor behind the start.
    ASSERT_GT(shape.HeadWidth, shape.TailWidth * 1.5f);
    // The tip is searched for in the picture, one unit at a time from 0.7 of the path, until the
    // next place is no longer red.
    float tip = path.Length * 0.7f;
    while (tip < path.Length && seen(tip + 1)) {
        ++tip;
    }
    const float neck = tip - shape.HeadLength * 0.85f;
    // Halfway between the edge of the tail and that of the head. With a tail 10 wide and a head 20
    // wide it would be (5 + 10) / 2 = 7.5, outside the tail's band but still within the head.
    const float wing = (shape.TailWidth / 2 + shape.HeadWidth / 2) / 2;
    const PointVM wingPoint = Offset(path.PointAt(neck), 0, wing);
    EXPECT_FALSE(Near(stage.PixelAt(wingPoint, height(neck)), 0xFFFFFF)) << "a wing is drawn over the map there";
    EXPECT_FALSE(arrow.HitTest(clickOn(neck, wing)));
    EXPECT_TRUE(arrow.HitTest(clickOn(neck)));
    EXPECT_TRUE(arrow.HitTest(clickOn(tip - 2)));
    // Six units past the tip, and then three behind the start, bound the band along its length as
    // the wing bounds it across.
    EXPECT_FALSE(arrow.HitTest(clickOn(tip + 6)));
    EXPECT_FALSE(arrow.HitTest(clickOn(-3)));

    // A box of the arrow's armies stands on its arc where it is put, as the armies lost at its tip do.
    ArmiesInBox box(stage.VM(), {.Armies = Armies(7)}, {.FillColor = kBlue, .ShownAlongThisArrowOpt = &arrow});
    box.SetPosition(path.PointAt(path.Length * 0.75f));
    stage.VM().ArmiesLayer.AddChild(box);
    ui.Step();
    const engine::Object* boxObject = stage.Map.Owner().Find("Box");
    ASSERT_NE(boxObject, nullptr);
    const engine::Vector3 placed = boxObject->Transform().Position();
    EXPECT_NEAR(placed.x * 100, path.PointAt(path.Length * 0.75f).X, 0.01f);
    EXPECT_NEAR(-placed.y * 100, path.PointAt(path.Length * 0.75f).Y, 0.01f);
    EXPECT_NEAR(placed.z, height(path.Length * 0.75f), 0.01f);
    EXPECT_LT(placed.z, height(path.Length * 0.75f)) << "in front of the arrow";

    // Half the opacity is 127 of 255, in the fill and the outline alike.
    arrow.SetAlpha(0.5f);
    ui.Step();
    const engine::Object* arrowObject = stage.Map.Owner().Find("Arrow");
    ASSERT_NE(arrowObject, nullptr);
    EXPECT_TRUE(std::ranges::all_of(arrowObject->Get<engine::MeshRenderer>()->Mesh()->Colors(),
                                    [](Color32 color) { return color.A == 127; }));

    arrow.SetAlpha(0);
    ui.Step();
    // The same place was red at full alpha, so its absence now shows that a clear arrow leaves no
    // trace.
    EXPECT_FALSE(seen(path.Length * 0.3f));
}

TEST_F(MapView, ABoxOfArmiesKeepsARimThatShowsOnTheDarkestColours) {
    struct Case {
        int Fill;
        bool LightRim;
    };
    for (const Case c : {Case{0x100C08, true}, Case{0x4169E1, true}, Case{0xFFFF00, false}, Case{kRed, false}}) {
        ArmiesInBox box(stage.VM(), {.Armies = Armies(3)}, {.FillColor = c.Fill});
        box.SetPosition(Centre(2));
        stage.VM().ArmiesLayer.AddChild(box);
        ui.Step();
        const engine::Object* mesh = stage.Map.Owner().Find("BoxMesh");
        ASSERT_NE(mesh, nullptr);
        // The rim's vertices come first.
        const Color32 rim = mesh->Get<engine::MeshRenderer>()->Mesh()->Colors().front();
        // The sum passes 450 only when the channels average more than 150, which tells a light rim
        // from a dark one.
        EXPECT_EQ(rim.R + rim.G + rim.B > 3 * 150, c.LightRim) << fmt::format("{:06X}", c.Fill);
        // Taken off the layer before the box goes out of scope, and stepped, so that the next pass
        // finds its own mesh under the same name.
        stage.VM().ArmiesLayer.RemoveChild(box);
        ui.Step();
    }
}

// Overlays draw in the order of the sprite tree, from the first queue after the map's own, but boxes of armies and
// text go over everything else: a box on the first arrow is not hidden by the arrow after it.
TEST_F(MapView, OverlaysDrawInTheOrderOfTheTreeWithTheBoxesOverAll) {
    const ArrowPath first = ArrowPath::Between(Centre(2), Centre(3));
    const ArrowPath second = ArrowPath::Between(Centre(3), Centre(4));
    BasicArrowVM arrow1(stage.VM(), first, kRed, TerritoryIDType(2), TerritoryIDType(3));
    BasicArrowVM arrow2(stage.VM(), second, kRed, TerritoryIDType(3), TerritoryIDType(4));
    arrow1.DrawBasicArrow(0, first.Length);
    arrow2.DrawBasicArrow(0, second.Length);
    ArmiesInBox box(stage.VM(), {.Armies = Armies(3)}, {.FillColor = kRed, .ShownAlongThisArrowOpt = &arrow1});
    box.SetPosition(first.PointAt(first.Length / 2));
    // The box hangs under the first arrow, not beside it. By the order of the tree alone it would
    // be drawn before the second arrow and hidden by it.
    arrow1.AddChild(box);
    stage.VM().ArmiesLayer.AddChild(arrow1);
    stage.VM().ArmiesLayer.AddChild(arrow2);
    ui.Step();

    // Collected in the order of the tree, while a higher queue is drawn later. The box at 3057 and
    // its text at 3058 come before the second arrow at 3056 in the list but are painted after it.
    // A renderer without a queue would show up as -1.
    std::vector<int> queues;
    for (const engine::Object* overlay : stage.Map.Owner().Find("Overlays")->Children()) {
        for (const engine::MeshRenderer* renderer : overlay->GetAllInChildren<engine::MeshRenderer>()) {
            queues.push_back(renderer->RenderQueue().value_or(-1));
        }
    }
    // The first arrow, the box's backing and its text, the second arrow, as they hang.
    EXPECT_THAT(queues, testing::ElementsAre(3055, 3057, 3058, 3056));
    stage.VM().ArmiesLayer.RemoveChild(arrow1);
    stage.VM().ArmiesLayer.RemoveChild(arrow2);
}

// A box of armies pictures the special units that go with them, after the count, inside the box; units that go
// without armies show alone. They are drawn with the box's text, over the box.
TEST_F(MapView, ABoxOfArmiesPicturesItsSpecialUnitsBesideTheCount) {
    struct Case {
        int Count;
        std::string Text;
    };
    // A count of 0 puts "-" in the prefix, so both cases have some text for the picture to stand
    // beside.
    for (const Case& c : {Case{3, "3"}, Case{0, "-"}}) {
        ArmiesInBox box(stage.VM(),
                        {.PrefixText = c.Count == 0 ? "-" : "",
                         .Armies = Armies(c.Count, {SpecialUnit::CreateForScenario(SpecialUnitKind::Commander)})},
                        {.FillColor = kRed});
        box.SetPosition(Centre(2));
        stage.VM().ArmiesLayer.AddChild(box);
        ui.Step();
        const engine::Object* units = stage.Map.Owner().Find("ArmyNumberMesh BoxUnits");
        ASSERT_NE(units, nullptr) << c.Text;
        const auto& unitsMesh = *units->Get<engine::MeshRenderer>()->Mesh();
        // A picture is one rectangle of four vertices, so the size of the mesh gives the number of
        // units drawn.
        EXPECT_EQ(unitsMesh.Vertices().size(), 4u) << "one picture";
        const auto* label = stage.Map.Owner().Find("BoxText")->Get<engine::WorldText>();
        EXPECT_EQ(label->Text(), c.Text);
        // The picture lies after the text and within the box.
        const auto* box3 = stage.Map.Owner().Find("BoxMesh")->Get<engine::MeshRenderer>();
        const engine::Bounds boxBounds = box3->Mesh()->LocalBounds();
        const engine::Bounds picture = unitsMesh.LocalBounds();
        EXPECT_GE(picture.Min.x, boxBounds.Min.x) << c.Text;
        EXPECT_LE(picture.Max.x, boxBounds.Max.x) << c.Text;
        EXPECT_GT(picture.Center().x, label->Owner().Transform().LocalPosition().x) << c.Text;
        // The units share the queue of the text and both lie above the box, whose backing would
        // cover them otherwise.
        EXPECT_EQ(units->Get<engine::MeshRenderer>()->RenderQueue(), label->RenderQueue());
        EXPECT_GT(label->RenderQueue(), box3->RenderQueue());
        stage.VM().ArmiesLayer.RemoveChild(box);
        ui.Step();
    }
    // Without units the box draws none.
    ArmiesInBox plain(stage.VM(), {.Armies = Armies(3)}, {.FillColor = kRed});
    plain.SetPosition(Centre(2));
    stage.VM().ArmiesLayer.AddChild(plain);
    ui.Step();
    EXPECT_EQ(stage.Map.Owner().Find("ArmyNumberMesh BoxUnits"), nullptr);
    stage.VM().ArmiesLayer.RemoveChild(plain);
}

TEST(MapClicks, GoFrontToBackUntilAnObjectTakesThemAndPassOverLinksThatShowNothing) {
    // A territory with three links over it: "North" shows its bonus, "Quiet" is emptied, and "Stray" has no bonus.
    MapDetails details = MapBuilder::Line(1).Bonus(1, 3, {1}).Bonus(2, 4, {1});
    // A link finds its bonus by name: the part of its id after "BonusLink_" is matched with these.
    // No bonus is called "Stray", so the third link stays without one.
    details.Bonuses.at(Bid(1)).Name = "North";
    details.Bonuses.at(Bid(2)).Name = "Quiet";
    const SvgMapCommands drawing = SvgToCommands(R"(<svg width="400" height="400">
        <path id="Territory_1" d="M20 20h360v360H20z"/>
        <rect id="BonusLink_North" x="60" y="60" width="60" height="40"/>
        <rect id="BonusLink_Quiet" x="160" y="60" width="60" height="40"/>
        <rect id="BonusLink_Stray" x="260" y="60" width="60" height="40"/></svg>)");
    auto map = std::make_shared<const MapDetails>(details);
    Driver ui;
    MapStage stage(ui, map, MapTessellation::Go(*map, drawing, MapVisionType::UCustom, {}));
    MapRenderVM& vm = stage.VM();
    // Finds a link by the id of its bonus and dereferences the result unchecked, so it may be
    // called only for bonuses 1 and 2. The stray link has no bonus to be found by.
    const auto link = [&](int bonus) -> BonusLinkSvgObjectVM& {
        return **std::ranges::find(vm.BonusLinks(), Bid(bonus), &BonusLinkSvgObjectVM::BonusID);
    };
    link(2).SetDisplay({});
    ui.Step();
    TerritorySvgObjectVM& territory = vm.Territory(TerritoryIDType(1));
    // The middles of the three links: the first rectangle starts at 60, 60 and measures 60 by 40,
    // so its middle is 90, 80. All three also lie on the territory beneath.
    const PointVM north{90, 80};
    const PointVM quiet{190, 80};
    const PointVM stray{290, 80};
    EXPECT_EQ(stage.Map.ObjectAt(north), &link(1));
    EXPECT_EQ(stage.Map.ObjectAt(quiet), &territory) << "an emptied link is passed over";
    EXPECT_EQ(stage.Map.ObjectAt(stray), &territory) << "so is one without a bonus";

    std::vector<std::string> clicks;
    territory.RegisterMouseClickListener([&](VMEventArgs& args) {
        // Writes down each arrival and stops the click there, so a click let through by a link
        // ends at the territory.
        clicks.emplace_back("territory");
        args.StopPropagation = true;
    });
    for (const PointVM at : {north, quiet, stray}) {
        ui.ClickAt(stage.ScreenPointOf(at));
    }
    EXPECT_THAT(clicks, testing::ElementsAre("territory", "territory", "territory"))
        << "a link that does not listen leaves the click to what is beneath it";

    bool takes = false;
    link(1).RegisterMouseClickListener([&](VMEventArgs& args) {
        clicks.emplace_back("link");
        // Reads the flag at the time of the click, so one listener plays both parts. The first
        // click goes through link and territory, and the second, with the flag set, stops at the
        // link.
        args.StopPropagation = takes;
    });
    clicks.clear();
    ui.ClickAt(stage.ScreenPointOf(north));
    takes = true;
    ui.ClickAt(stage.ScreenPointOf(north));
    EXPECT_THAT(clicks, testing::ElementsAre("link", "territory", "link"));

    // Hovering has to pass over the emptied link just as clicks do.
    stage.Map.HoverAt(stage.ScreenPointOf(quiet));
    EXPECT_EQ(stage.Map.Hovered(), &territory);
}

TEST_F(MapView, ASelectedTerritoryGlows) {
    // Thirty units above the middle, at the rim of the octagon, where the glow falls.
    const PointVM edge = Offset(Centre(6), 0, -30);
    const Color32 before = stage.PixelAt(edge);
    Territory(6).SetSelected(true);
    ui.Step();
    EXPECT_GT(stage.PixelAt(edge).R, before.R + 25);
    Territory(6).SetSelected(false);
    ui.Step();
    // Compared exactly, since taking the glow away must leave nothing behind.
    EXPECT_EQ(stage.PixelAt(edge), before);
}

TEST_F(MapView, AHighlightLiftsTheTerritoriesAndTheirNumbers) {
    Territory(7).SetFill({kBlue});
    Territory(7).Show(std::nullopt, Armies(5));
    ui.Step();
    // The original is hidden and a lifted copy drawn in its place. Its number on the map goes to
    // alpha 0 for the same reason, as it would otherwise show twice.
    stage.VM().HighlightTerritories({TerritoryIDType(7)}, 0.2f);
    ui.Advance(TimeSpan::FromSeconds(1));
    const SvgObjectMeshObject& original = stage.Map.Objects()->ObjectFromKey("Territory_7");
    EXPECT_TRUE(original.IsHidden);
    EXPECT_TRUE(Near(stage.PixelAt(Offset(Centre(7), 0, -18)), Drawn(kBlue))) << "the copy shows in its place";
    EXPECT_EQ(stage.Map.ArmyNumbers()->TerritoryNumbers().Get("Territory_7").Latest().Alpha, 0);

    ui.Advance(TimeSpan::FromSeconds(8));
    // A glow that went on pulsing would keep the loop drawing for as long as the highlight lasts.
    EXPECT_EQ(ui.Step(5), 0) << "the glow comes to rest";

    stage.VM().DehighlightTerritories();
    ui.Step();
    EXPECT_FALSE(original.IsHidden);
    EXPECT_EQ(stage.Map.ArmyNumbers()->TerritoryNumbers().Get("Territory_7").Latest().Alpha, 1);
}

/// The object of that name just under the map's root container, or null.
engine::Object* UnderRoot(MapRenderRoot& map, std::string_view name) {
    // Looks at direct children only, so an object of the same name deeper in the tree is not taken
    // for it.
    for (engine::Object* child : map.RootContainer()->Children()) {
        if (child->Name() == name) {
            return child;
        }
    }
    return nullptr;
}

TEST_F(MapView, AHighlightsGlowWidensAndNarrowsWithItsPulseAndRestsWidest) {
    stage.VM().HighlightTerritories({TerritoryIDType(7)}, 0.2f);
    ui.Step();
    engine::Object* lifted = UnderRoot(stage.Map, "Lifted");
    ASSERT_NE(lifted, nullptr);
    engine::Object* glow = lifted->Find("TerritoryGlow");
    ASSERT_NE(glow, nullptr);
    const auto band = [&] {
        // The first two vertices face each other across the band, so their distance is its present
        // width in world units. The mesh is read anew on every call because the width changes as
        // time advances.
        const std::vector<engine::Vector3>& vertices = glow->Require<engine::MeshRenderer>().Mesh()->Vertices();
        return glm::length(vertices[1] - vertices[0]);
    };
    // A beat of 2.29 seconds: from 20 map units at its narrowest to 35 at its widest, a quarter beat in, and back to
    // the narrowest three quarters in.
    constexpr float kNarrowest = 0.2f / 2;
    constexpr float kWidest = 0.35f / 2;
    EXPECT_GT(band(), kNarrowest);
    EXPECT_LT(band(), kWidest);
    ui.Advance(TimeSpan::FromSeconds(2.29 / 4));
    EXPECT_NEAR(band(), kWidest, 0.005f);
    // Half a beat after the widest point at a quarter, which makes three quarters in all.
    ui.Advance(TimeSpan::FromSeconds(2.29 / 2));
    EXPECT_NEAR(band(), kNarrowest, 0.005f);
    // The pulse must end on its widest rather than wherever the eight seconds happen to stop it,
    // hence the tighter tolerance.
    ui.Advance(TimeSpan::FromSeconds(8));
    EXPECT_NEAR(band(), kWidest, 0.001f) << "it rests on the widest, with the yellow";
}

TEST_F(MapView, AHighlightBouncesOneTerritoryFurtherThanSeveralOverItsTime) {
    struct Case {
        std::vector<TerritoryIDType> Territories;
        float Peak;
    };
    for (const Case& c : {Case{{TerritoryIDType(7)}, 1.4f}, Case{{TerritoryIDType(7), TerritoryIDType(8)}, 1.1f}}) {
        stage.VM().HighlightTerritories(c.Territories, 1);
        ui.Step();
        // Looks the container up each time, since every highlight makes its own. Without one the
        // result is 0, which fails the checks instead of reading through null.
        const auto scale = [&] {
            engine::Object* lifted = UnderRoot(stage.Map, "Lifted");
            return lifted ? lifted->Transform().LocalScale().x : 0.f;
        };
        ui.Advance(TimeSpan::FromSeconds(0.25));
        const float early = scale();
        // For a single territory this is 1 + 0.4 * 0.6 = 1.24 a quarter of the way through,
        // already more than half of the rise to 1.4. For two it is 1.06 on the way to 1.1.
        EXPECT_GT(early, 1 + (c.Peak - 1) * 0.6f) << "it rises fast";
        EXPECT_LT(early, c.Peak);
        ui.Advance(TimeSpan::FromSeconds(0.25));
        EXPECT_NEAR(scale(), c.Peak, 0.01f);
        // Lower z is nearer to the camera, so the lifted group must be in front of the layer it
        // came from.
        EXPECT_LT(UnderRoot(stage.Map, "Lifted")->Transform().LocalPosition().z,
                  stage.Map.Objects()->MapAverageZ() - 0.05f)
            << "and comes towards the viewer as it grows";
        ui.Advance(TimeSpan::FromSeconds(0.25));
        // At three quarters of the second a single territory must be below 1 + 0.4 * 0.8 = 1.32.
        EXPECT_LT(scale(), 1 + (c.Peak - 1) * 0.8f) << "and falls back quickening";
        // Goes a quarter of a second past the end, by which time the scale has to be exactly 1 and
        // not merely close.
        ui.Advance(TimeSpan::FromSeconds(0.5));
        EXPECT_FLOAT_EQ(scale(), 1);
    }
    stage.VM().HighlightTerritories({}, 1);
    ui.Step();
    EXPECT_EQ(UnderRoot(stage.Map, "Lifted"), nullptr) << "an empty highlight only removes the last";
}

TEST_F(MapView, ColoursAreWrittenOnlyWhenTheyChange) {
    const SvgObjectMesh& layer = *stage.Map.Objects()->Meshes().front();
    Territory(3).SetFill({kBlue});
    ui.Step();
    // The revision rises with each write to the mesh's colours. Red and blue are both set before a
    // step, so the two changes cancel out and nothing should be written.
    const auto revision = layer.Mesh()->RevisionOf(engine::Mesh::Channel::Colors);
    Territory(3).SetFill({kRed});
    Territory(3).SetFill({kBlue});
    ui.Step();
    EXPECT_EQ(layer.Mesh()->RevisionOf(engine::Mesh::Channel::Colors), revision) << "back where it was";
    // The second channel of UVs exists only after some fill has asked for a pattern, which spares
    // maps without patterns from carrying it.
    EXPECT_TRUE(layer.Mesh()->UVs(1).empty()) << "plain fills need no channel of patterns";

    Territory(3).SetFill({kBlue, 3});
    ui.Step();
    const SVGObject& record = stage.Map.Objects()->ObjectFromKey("Territory_3").Object;
    const std::vector<engine::Vector2>& patterns = layer.Mesh()->UVs(1);
    // Once made, the channel must have an entry for every vertex of the layer, including those of
    // plain neighbours.
    ASSERT_EQ(patterns.size(), layer.Mesh()->Vertices().size());
    EXPECT_EQ(patterns[static_cast<std::size_t>(record.fillVertexStart)].x, 3) << "a new pattern";
    const auto patterned = std::ranges::count_if(patterns, [](engine::Vector2 uv) { return uv.x != 0; });
    // Exactly as many entries differ from 0 as the fill has vertices. With the check of the first
    // vertex above, this shows that the pattern did not spill over to others.
    EXPECT_EQ(patterned, record.fillVertexCount) << "the others plain";
    Territory(3).SetFill({kBlue});
    ui.Step();
    EXPECT_EQ(layer.Mesh()->UVs(1)[static_cast<std::size_t>(record.fillVertexStart)].x, 0) << "and back to plain";
}

TEST_F(MapView, AHiddenObjectTakesItsFillInvisibly) {
    SvgObjectMeshObject& object = stage.Map.Objects()->ObjectFromKey("Territory_8");
    SvgObjectMeshObject* objectPointer = &object;
    // Takes a list of pointers, so the one object is passed as a span of length one.
    object.Parent->HideOrUnHideObjects(std::span(&objectPointer, 1), true);
    Territory(8).SetFill({kRed});
    ui.Step();
    // Held by reference on purpose: showing the object again changes these same colours, and they
    // are read below without a step. The red set while hidden has to appear then.
    const auto& colors = object.Parent->Mesh()->Colors();
    EXPECT_EQ(colors[static_cast<std::size_t>(object.Object.fillVertexStart)].A, 0);
    object.Parent->HideOrUnHideObjects(std::span(&objectPointer, 1), false);
    EXPECT_TRUE(Near(colors[static_cast<std::size_t>(object.Object.fillVertexStart)], Drawn(kRed)));
}

/// Two territories, one above the other, on a 3D map.
std::shared_ptr<const VantorCustomVision> TwoTerritories3d(std::optional<Bytes> picture, std::uint8_t strength) {
    // The first territory spans y from 20 to 180 and the second from 220 to 380, so points at y
    // 100 and 300 lie in the middle of each.
    const SvgMapCommands drawing = SvgToCommands(R"(<svg width="400" height="400">
        <path id="Territory_1" d="M50 20h300v160H50z"/><path id="Territory_2" d="M50 220h300v160H50z"/></svg>)");
    return MapTessellation::Go(MapBuilder::Line(2), drawing, MapVisionType::ThreeD,
                               {.TerrainTextureImageOpt = std::move(picture), .TerrainTextureStrength = strength});
}

/// Green in its top half and magenta in its bottom half.
Bytes TwoColourPicture() {
    engine::Bitmap picture({8, 8}, {0, 200, 0, 255});
    // Row 0 is the bottom of a bitmap here, so painting the first four rows makes the lower half
    // magenta.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            picture.At(x, y) = {200, 0, 200, 255};
        }
    }
    return picture.EncodePng();
}

TEST(ThreeDMapView, IsSeenFromATiltedCameraUnderALightWhereAFlatMapIsNot) {
    Driver ui;
    const auto map = std::make_shared<const MapDetails>(MapBuilder::Line(2));
    MapStage flat{ui, map, GridOfTerritories(2).Vision};
    EXPECT_EQ(flat.Map.Owner().GetInChildren<engine::DirectionalLight>(), nullptr);
    // The turned z axis is the way the camera looks. A z of 1 points straight at the map, and the
    // bounds of 0.9 and 0.99 further down amount to a tilt between about 8 and 26 degrees.
    EXPECT_NEAR((flat.Camera.Transform().Rotation() * engine::Vector3(0, 0, 1)).z, 1, 1e-4f) << "straight down";

    MapStage walled{ui, map, TwoTerritories3d(std::nullopt, 0)};
    EXPECT_NE(walled.Map.Owner().GetInChildren<engine::DirectionalLight>(), nullptr);
    EXPECT_FLOAT_EQ(walled.Camera.Settings().FieldOfView, 50);
    EXPECT_LT((walled.Camera.Transform().Rotation() * engine::Vector3(0, 0, 1)).z, 0.99f) << "tilted";
    EXPECT_GT((walled.Camera.Transform().Rotation() * engine::Vector3(0, 0, 1)).z, 0.9f);
}

TEST(ThreeDMapHighlight, DrawsTheObjectsBrighterPulsesThemAndPutsThemBack) {
    Driver ui;
    const auto map = std::make_shared<const MapDetails>(MapBuilder::Line(2));
    MapStage stage{ui, map, TwoTerritories3d(std::nullopt, 0)};
    // A 3D highlight moves the layer's own object to another parent instead of drawing a copy. The
    // parent and materials are noted here to check that both come back.
    engine::Object& mesh = stage.Map.Objects()->ObjectFromKey("Territory_1").Parent->Object();
    engine::Object* const layers = mesh.Parent();
    const auto materials = mesh.Require<engine::MeshRenderer>().Materials();
    const PointVM inside{200, 100};
    const PointVM other{200, 300};
    for (const int id : {1, 2}) {
        stage.VM().Territory(TerritoryIDType(id)).SetFill({0x705030});
    }
    ui.Step();
    const Color32 before = stage.PixelAt(inside);
    // Both territories start out the same, so the second one can serve as the unlit measure later.
    ASSERT_EQ(before, stage.PixelAt(other));

    bool dehighlighted = false;
    stage.Map.DeHighlightTerritoriesOpt = [&] { dehighlighted = true; };
    stage.VM().HighlightTerritories({TerritoryIDType(1)}, 5);
    // Cleared after highlighting, so that only the later call to take the highlight away can set
    // it.
    dehighlighted = false;
    ui.Step();
    engine::Object* container = UnderRoot(stage.Map, "3dSelectedObjectsContainer");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(mesh.Parent(), container);
    // The territory's middle is at y 100 in the drawing, which is -1 in the world. Being moved
    // under the container must not shift it.
    EXPECT_NEAR(stage.Map.GetBoundsWorld(std::array{TerritoryIDType(1)}).Center().y, -1, 0.02f) << "its place holds";
    ui.Advance(TimeSpan::FromSeconds(0.1));
    // Five seconds were asked for, yet the peak of 1.3 comes after a tenth of a second and the
    // scale is back at 1 after three tenths.
    EXPECT_NEAR(container->Transform().LocalScale().x, 1.3f, 0.05f) << "a pulse of its own, whatever was asked";
    ui.Advance(TimeSpan::FromSeconds(0.2));
    EXPECT_FLOAT_EQ(container->Transform().LocalScale().x, 1);
    const Color32 lit = stage.PixelAt(inside);
    EXPECT_GT(lit.R + lit.G + lit.B, before.R + before.G + before.B + 20) << "drawn brighter";
    EXPECT_EQ(stage.PixelAt(other), before);

    stage.VM().DehighlightTerritories();
    ui.Step();
    EXPECT_TRUE(dehighlighted);
    EXPECT_EQ(mesh.Parent(), layers);
    EXPECT_EQ(mesh.Require<engine::MeshRenderer>().Materials(), materials);
    EXPECT_EQ(stage.PixelAt(inside), before);
}

TEST(ThreeDMapTexture, IsLaidOverTheFacesTopSideUpAndFollowsItsStrength) {
    Driver ui;
    const auto map = std::make_shared<const MapDetails>(MapBuilder::Line(2));
    MapStage stage{ui, map, TwoTerritories3d(TwoColourPicture(), 50)};
    const std::shared_ptr<engine::Material>& material = stage.Map.Objects()->ThreeDObjectMaterial();
    ASSERT_NE(material, nullptr);
    // The strength is given in percent, so 50 becomes an amount of 0.5.
    EXPECT_FLOAT_EQ(material->GetFloat("_TextureAmount"), 0.5f);
    // All layers share the material, which is what lets the test change the amount in one place
    // for the whole map.
    for (const auto& mesh : stage.Map.Objects()->Meshes()) {
        for (const auto& used : mesh->Object().Require<engine::MeshRenderer>().Materials()) {
            EXPECT_EQ(used, material) << "one material for every layer";
        }
    }

    const PointVM top{200, 100};
    const PointVM bottom{200, 300};
    const auto pixels = [&](float amount) {
        material->SetFloat("_TextureAmount", amount);
        ui.Step();
        return std::pair{stage.PixelAt(top), stage.PixelAt(bottom)};
    };
    // The white territories, lit, as they are without a picture.
    const auto [plainTop, plainBottom] = pixels(0);
    ASSERT_GT(plainTop.R, 100);
    // Equal without the picture, so any difference seen later comes from the picture alone.
    EXPECT_EQ(plainTop, plainBottom);
    for (const float amount : {0.25f, 0.5f}) {
        // The picture is mixed in by its amount. A plain red of 200 at the top would fall to 150
        // at 0.25 and to 100 at 0.5, because the green half adds no red of its own.
        const auto [atTop, atBottom] = pixels(amount);
        // The picture has no red at the top and no green at the bottom, so those fall by the amount.
        EXPECT_NEAR(atTop.R, plainTop.R * (1 - amount), 6) << amount;
        EXPECT_NEAR(atBottom.G, plainBottom.G * (1 - amount), 6) << amount;
        EXPECT_GT(atTop.G, atTop.R + 20) << "green lies at the top of the map";
        EXPECT_GT(atBottom.B, atBottom.G + 20) << "magenta at its bottom";
    }
}

TEST(ThreeDMapTexture, OnlyA3dMapWithAPictureOrInTheDesignerHasOne) {
    Driver ui;
    const auto map = std::make_shared<const MapDetails>(MapBuilder::Line(2));
    {
        // A strength without a picture is not enough to get a material outside the designer.
        MapStage plain{ui, map, TwoTerritories3d(std::nullopt, 30)};
        EXPECT_EQ(plain.Map.Objects()->ThreeDObjectMaterial(), nullptr);
    }
    ui.Step();
    GeneratedMap flat = GridOfTerritories(2);
    MapStage flatStage{ui, flat.Details, flat.Vision};
    EXPECT_EQ(flatStage.Map.Objects()->ThreeDObjectMaterial(), nullptr);

    // The designer can show a picture as soon as one is chosen; until then its picture is clear and shows nothing.
    engine::Object& world = engine::Object::Create("DesignerScene");
    // The last argument marks the designer, the only difference from the plain map above that
    // matters here. The strength of 30 already arrives as 0.3, though the picture is still clear.
    SvgObjectManager designer(TwoTerritories3d(std::nullopt, 30), world, true);
    ASSERT_NE(designer.ThreeDObjectMaterial(), nullptr);
    EXPECT_FLOAT_EQ(designer.ThreeDObjectMaterial()->GetFloat("_TextureAmount"), 0.3f);
    const auto clear = designer.ThreeDObjectMaterial()->GetTexture("_TexturesTex");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->Size(), engine::Vector2Int(2));
    EXPECT_EQ(clear->Pixels().At(0, 0).A, 0);
    world.Destroy();
}

// Adds a look into the mesh that holds the territories' numbers. Each number owns a run of
// vertices from its VertexStart, as long as what it displays needs.
struct ArmyNumberMeshes : MapView {
    const ArmyNumberMeshObject& Number(int id) {
        return stage.Map.ArmyNumbers()->TerritoryNumbers().Get(fmt::format("Territory_{}", id));
    }
    // Returns a copy of the run, so that it can still be compared after the number has been laid
    // out again. It reads from the first of the meshes, so it serves only ids whose numbers are in
    // that one.
    std::vector<engine::Vector3> VerticesOf(int id) {
        const auto& mesh = *stage.Map.ArmyNumbers()->TerritoryNumbers().Meshes().front()->Mesh();
        const auto start = static_cast<std::size_t>(Number(id).VertexStart);
        return {mesh.Vertices().begin() + static_cast<std::ptrdiff_t>(start),
                mesh.Vertices().begin() + static_cast<std::ptrdiff_t>(start) +
                    Number(id).CurrentlyDisplaying.VerticesNeeded()};
    }
};

TEST_F(ArmyNumberMeshes, ATextOfTheSameLengthIsLaidOutAgain) {
    // Both texts have four characters and so need the same number of vertices. A layout skipped
    // because the count had not changed would leave the digits at the old places.
    Territory(2).Show("1.2K", std::nullopt);
    ui.Step();
    const auto narrow = VerticesOf(2);
    Territory(2).Show("123K", std::nullopt);
    ui.Step();
    EXPECT_NE(VerticesOf(2), narrow) << "a digit is wider than a full stop";
}

TEST_F(ArmyNumberMeshes, EndingAPulseRestoresTheColour) {
    Territory(2).SetFill({kBlue});
    Territory(2).Show(std::nullopt, Armies(3), nullptr, true);
    // Lets the pulse move the colour away from the fill before it is ended, so that restoring has
    // something to restore.
    ui.Advance(TimeSpan::FromSeconds(1));
    Territory(2).Show(std::nullopt, Armies(3), nullptr, false);
    ui.Step();
    const auto& mesh = *stage.Map.ArmyNumbers()->TerritoryNumbers().Meshes().front()->Mesh();
    EXPECT_TRUE(Near(mesh.Colors()[static_cast<std::size_t>(Number(2).VertexStart)], Drawn(kBlue)));
}

TEST_F(ArmyNumberMeshes, APulseMovesInStepsAndAsksForTheNext) {
    Territory(2).Show(std::nullopt, Armies(3), nullptr, true);
    ui.Step();
    // Two seconds at twenty steps each come to 40 frames, and the upper bound of 42 leaves room
    // for one at either end. Drawing at every frame would go far beyond it.
    const int drawn = ui.Advance(TimeSpan::FromSeconds(2));
    EXPECT_GE(drawn, 20) << "the stroke keeps pulsing";
    EXPECT_LE(drawn, 42) << "at twenty steps a second, not at every frame";
    ui.Step();
    // Between two steps of the pulse nothing is drawn, so the loop may rest. The request gives the
    // seconds until it must wake, at most 1 / 20 = 0.05.
    const std::optional<double> wake = engine::Stage::Current().TakeWakeRequest();
    ASSERT_TRUE(wake) << "a resting loop is woken for the next step";
    EXPECT_LE(*wake, 0.05);

    Territory(2).Show(std::nullopt, Armies(3), nullptr, false);
    ui.Step();
    ui.Step();
    EXPECT_FALSE(engine::Stage::Current().TakeWakeRequest()) << "nothing pulses, so nothing asks";
    EXPECT_EQ(ui.Advance(TimeSpan::FromSeconds(1)), 0);
}

TEST_F(ArmyNumberMeshes, StructuresAreCappedAndNegativeCountsDrawNothing) {
    const auto structures = [](int count) {
        return std::make_shared<const StructureCounts>(StructureCounts{{StructureType::Market, count}});
    };
    Territory(2).Show(std::nullopt, Armies(1), structures(1'000'000));
    Territory(3).Show(std::nullopt, Armies(1), structures(-4));
    ui.Step();
    // The army count is one item and the structures add the most icons allowed, where a million
    // would otherwise each need vertices.
    EXPECT_EQ(Number(2).CurrentlyDisplaying.TotalItems(), 1 + ArmyString::kMostStructureIcons);
    // Only the army count remains; a count below zero must not reach the number of vertices.
    EXPECT_EQ(Number(3).CurrentlyDisplaying.TotalItems(), 1);
}

TEST(ArmyString, ACustomUnitsPictureMakesItAnotherUnit) {
    // Every call makes a new object, so two lists can only be identical by what the units hold,
    // never by sharing one.
    const auto unit = [](std::string image) {
        auto made = CustomSpecialUnit::Create(PlayerIDType(1));
        CustomUnitProperties properties;
        properties.ModID = ModIDType(4);
        properties.ImageFilename = std::move(image);
        made->SetProperties(properties);
        return SpecialUnitList{made};
    };
    EXPECT_TRUE(ArmyString::SpecialUnitsIdentical(unit("a.png"), unit("a.png")));
    EXPECT_FALSE(ArmyString::SpecialUnitsIdentical(unit("a.png"), unit("b.png")));
    // No list at all differs from a list with a unit in it.
    EXPECT_FALSE(ArmyString::SpecialUnitsIdentical(unit("a.png"), std::nullopt));
}

}  // namespace
}  // namespace quorvel::test

namespace quorvel::test {
namespace {

TEST(MapPicking, EveryTerritoryIsFoundAtItsMiddleAndNoneBetween) {
    const GeneratedMap map = GridOfTerritories(400);
    Driver ui;
    MapStage stage(ui, map.Details, map.Vision);
    int found = 0;
    int between = 0;
    // Both results are summed over the whole map, so a failure reports how many territories went
    // wrong.
    for (const auto& [id, territory] : map.Details->Territories) {
        const PointVM middle = territory.MiddlePoint();
        // Goes through the screen, so projection and picking have to agree for every one of the
        // 400, even with the whole map in view and each territory small.
        found += stage.Map.ObjectAtScreenPoint(stage.ScreenPointOf(middle)) == &stage.VM().Territory(id);
        // Half a cell to the right and down is the corner where cells meet. The octagons have cut
        // corners, so no fill reaches it. This check stays in the drawing's units and leaves the
        // camera out.
        between += stage.Map.ObjectAt({middle.X + kGeneratedCell / 2, middle.Y + kGeneratedCell / 2}) != nullptr;
    }
    EXPECT_EQ(found, 400);
    EXPECT_EQ(between, 0);
}

}  // namespace
}  // namespace quorvel::test

namespace quorvel::test {
namespace {

TEST(LocatorIndicator, ShrinksOntoItsPointAndGoes) {
    const GeneratedMap map = GridOfTerritories(12);
    Driver ui;
    MapStage stage(ui, map.Details, map.Vision);
    stage.Map.BeginLocatorIndicator({120, 60});
    ui.Step();
    engine::Object* ring = stage.Map.Owner().Find("LocatorIndicator");
    ASSERT_TRUE(ring);
    const float before = ring->Transform().LocalScale().x;
    // At 250 ms the ring is still there and smaller; 400 ms later, at 650 in all, it must have
    // removed itself.
    ui.Advance(TimeSpan::FromMilliseconds(250));
    EXPECT_LT(ring->Transform().LocalScale().x, before);
    ui.Advance(TimeSpan::FromMilliseconds(400));
    EXPECT_FALSE(stage.Map.Owner().Find("LocatorIndicator"));
}

TEST(LocatorIndicator, ADraftRingGrowsFadesAndCanBeTakenAwayEarly) {
    const GeneratedMap map = GridOfTerritories(12);
    Driver ui;
    MapStage stage(ui, map.Details, map.Vision);
    // Returns a function that takes the ring away, for a caller who does not want to wait for its
    // end.
    const auto end = stage.Map.BeginDraftIndicator({120, 60}, 2);
    ui.Step();
    engine::Object* ring = stage.Map.Owner().Find("LocatorIndicator");
    ASSERT_TRUE(ring);
    const auto alpha = [&] { return ring->Require<engine::MeshRenderer>().Mesh()->Colors().front().A; };
    ui.Advance(TimeSpan::FromSeconds(3));
    // After 3 of 6 seconds the scale is 0.6 * 3 / 6 = 0.3.
    EXPECT_NEAR(ring->Transform().LocalScale().x, 0.3f, 0.02f) << "half of its six seconds, to half of 0.6";
    EXPECT_EQ(alpha(), 255);
    // Brings the time to 5.8 seconds. The fade begins at 5.4, so a third of it is left, and an
    // even fade would show an alpha of about 85.
    ui.Advance(TimeSpan::FromSeconds(2.8));
    EXPECT_LT(alpha(), 120) << "it fades over its last tenth";
    end();
    ui.Step();
    EXPECT_FALSE(stage.Map.Owner().Find("LocatorIndicator"));
    // Called again with the ring already gone, which must do nothing.
    end();
}

}  // namespace
}  // namespace quorvel::test
