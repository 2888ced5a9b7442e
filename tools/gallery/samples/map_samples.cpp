#include <fmt/format.h>

#include "client/map/view/inspector/map_inspector.hpp"
#include "client/map/view/magnifying_buttons.hpp"
#include "engine/ui/ui.hpp"
#include "shared/protocol/map_design/map_design_metadata.hpp"
#include "shared/viewmodels/map/overlays.hpp"
#include "tests/support/map_view/map_stage.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tools/gallery/sample.hpp"

// Maps of a game in progress, as the game screen shows them behind its panels.
namespace quorvel::gallery {
namespace {

void ShowMap(test::Driver& ui, int mapID, std::shared_ptr<const VantorCustomVision> vision) {
    auto& stage = ui.Keep<test::MapStage>(ui, test::PackagedMap(MapIDType(mapID)), std::move(vision));
    const test::SampleGame& game = stage.PaintSample();
    // A phone opens on the player's own land, as the game does.
    if (ui.Offscreen().Screen().Size.x < ui.Offscreen().Screen().Size.y) {
        const engine::Rect land = stage.Map.GetBoundsWorld(game.OwnedByFirst);
        stage.Map.MapCamera().AnimateTo(land, {}, true);
    }
}

void ShowMap(test::Driver& ui, int mapID, MapVisionType type = MapVisionType::UCustom) {
    ShowMap(ui, mapID, test::PackagedVision(MapIDType(mapID), type));
}

const Sample kEarth("map/earth", [](test::Driver& ui) { ShowMap(ui, 34519); });
const Sample kGreaterEurope("map/greater-europe", [](test::Driver& ui) { ShowMap(ui, 10895); });
const Sample kCastle("map/castle", [](test::Driver& ui) { ShowMap(ui, 11704); });
const Sample kCastle3d("map/castle-3d", [](test::Driver& ui) { ShowMap(ui, 11704, MapVisionType::ThreeD); });
// The same under a terrain picture, faintly and at the strongest that the designer allows.
const Sample kCastle3dTexture("map/castle-3d-texture",
                              [](test::Driver& ui) { ShowMap(ui, 11704, test::TexturedVision(MapIDType(11704), 20)); });
const Sample kCastle3dTextureStrong("map/castle-3d-texture-strong", [](test::Driver& ui) {
    ShowMap(ui, 11704, test::TexturedVision(MapIDType(11704), MapDesignMetadata::MaxTextureStrength));
});
const Sample kWhorl("map/whorl", [](test::Driver& ui) { ShowMap(ui, 41941); });
const Sample kSkullIsland("map/skull-island", [](test::Driver& ui) { ShowMap(ui, 71804); });
const Sample kOldJerusalem("map/old-jerusalem", [](test::Driver& ui) { ShowMap(ui, 24843); });
const Sample kTheMiddle("map/the-middle", [](test::Driver& ui) { ShowMap(ui, 6767); });
const Sample kCrossroadsRealm("map/crossroads-realm", [](test::Driver& ui) { ShowMap(ui, 14011); });

// The glow that a game opens with round the player's territories, close enough to see it follow ragged coasts.
const Sample kHighlight("map/highlight", [](test::Driver& ui) {
    auto& stage =
        ui.Keep<test::MapStage>(ui, test::PackagedMap(MapIDType(34519)), test::PackagedVision(MapIDType(34519)));
    const test::SampleGame& game = stage.PaintSample();
    stage.Map.HighlightTerritories(game.OwnedByFirst, 30);
    stage.Map.MapCamera().AnimateTo(stage.Map.GetBoundsWorld(game.OwnedByFirst), {}, true);
});

// A 3D map's highlight, which draws the player's territories brighter within their glow.
const Sample kHighlight3d("map/castle-3d-highlight", [](test::Driver& ui) {
    auto& stage = ui.Keep<test::MapStage>(ui, test::PackagedMap(MapIDType(11704)),
                                          test::PackagedVision(MapIDType(11704), MapVisionType::ThreeD));
    const test::SampleGame& game = stage.PaintSample();
    stage.Map.HighlightTerritories(game.OwnedByFirst, 2);
    stage.Map.MapCamera().AnimateTo(stage.Map.GetBoundsWorld(game.OwnedByFirst), {}, true);
});

// Close enough to the orders' arrows to see them stand off the map as slabs, with their numbers on their arcs.
void ShowArrows(test::Driver& ui, int mapID, MapVisionType type) {
    auto& stage =
        ui.Keep<test::MapStage>(ui, test::PackagedMap(MapIDType(mapID)), test::PackagedVision(MapIDType(mapID), type));
    const test::SampleGame& game = stage.PaintSample();
    std::vector<TerritoryIDType> ends;
    for (const auto& overlay : game.Overlays) {
        if (const auto* arrow = dynamic_cast<const BasicArrowVM*>(overlay.get())) {
            ends.insert(ends.end(), {arrow->From, arrow->To});
        }
    }
    // A deploy's number on a territory of the player's and a pick's star on another, standing on no arrow.
    const auto spare = std::ranges::find_if(
        game.OwnedByFirst, [&](TerritoryIDType id) { return std::ranges::find(ends, id) == ends.end(); });
    if (spare != game.OwnedByFirst.end()) {
        MapRenderVM& map = stage.VM();
        auto& deploy = ui.Keep<ArmiesInBox>(map, ArmiesInBox::Content{"+", Armies(5), ""},
                                            ArmiesInBox::Style{.FontSize = 11, .FillColor = 0x3C7DC4});
        // Above the territory's own number, as a deploy shows.
        const PointVM middle = map.MiddlePointOf(*spare);
        deploy.SetPosition({middle.X, middle.Y - 22});
        map.ArmiesLayer.AddChild(deploy);
        ends.push_back(*spare);
    }
    stage.Map.MapCamera().AnimateTo(stage.Map.GetBoundsWorld(ends), {}, true);
}

const Sample kArrows("map/arrows", [](test::Driver& ui) { ShowArrows(ui, 34519, MapVisionType::UCustom); });
const Sample kArrows3d("map/arrows-3d", [](test::Driver& ui) { ShowArrows(ui, 11704, MapVisionType::ThreeD); });

// Fully zoomed out beside a docked panel, with the zoom buttons of a desktop.
const Sample kBesidePanel("map/beside-panel", [](test::Driver& ui) {
    auto& stage =
        ui.Keep<test::MapStage>(ui, test::PackagedMap(MapIDType(10895)), test::PackagedVision(MapIDType(10895)));
    stage.PaintSample();
    const bool phone = ui.Offscreen().Screen().Size.x < ui.Offscreen().Screen().Size.y;
    const float scale = ui.Offscreen().Screen().Scale;
    const float panel = phone ? 240 : 320;
    engine::CardPanel(engine::Section("Players", engine::Paragraph("The panel docks here; the map keeps beside it.")))
        .Width(panel - 2 * engine::Theme::kItemGap)
        .Pinned(phone ? engine::Vector2(0, 0) : engine::Vector2(0, 1),
                phone ? engine::Vector2(engine::Theme::kItemGap, engine::Theme::kItemGap)
                      : engine::Vector2(engine::Theme::kItemGap, -engine::Theme::kItemGap))
        .AddTo(ui.Root());
    stage.Map.MapCamera().SetReservedSpace(phone ? engine::Insets{.Bottom = panel * scale}
                                                 : engine::Insets{.Left = panel * scale});
    MagnifyingButtons::CreateOpt(ui.Root(), stage.Map);
});

}  // namespace
}  // namespace quorvel::gallery

namespace quorvel::gallery {
namespace {

/// A territory inspected, with the inspector closed before the map goes.
struct InspectedMap {
    InspectedMap(test::Driver& ui, MapIDType mapID)
        : Stage(ui, test::PackagedMap(mapID), test::PackagedVision(mapID)), Inspector(Stage.Map, ui.Root()) {}

    test::MapStage Stage;
    MapInspectorManager Inspector;
};

std::string ArmiesOn(const MapRenderVM& map, TerritoryIDType id) {
    const auto& armies = map.Territory(id).ArmiesCurrentlyShowing();
    return !armies || armies->Fogged() ? "Fogged" : fmt::format("{} armies", armies->NumArmies());
}

const Sample kInspector("map/inspector", [](test::Driver& ui) {
    auto& map = ui.Keep<InspectedMap>(ui, MapIDType(10895));
    const test::SampleGame& game = map.Stage.PaintSample(false);
    const MapRenderVM& vm = map.Stage.VM();
    const TerritoryIDType inspected = game.OwnedByFirst[game.OwnedByFirst.size() / 3];
    if (ui.Offscreen().Screen().Size.x < ui.Offscreen().Screen().Size.y) {
        map.Stage.Map.MapCamera().AnimateTo(map.Stage.Map.GetBoundsWorld(game.OwnedByFirst), {}, true);
    }
    map.Inspector.SelectTerritory(
        inspected, "Controlled by <b>Aurelia</b>",
        {.TerritoryArmyDetails = [&vm](TerritoryIDType id) { return ArmiesOn(vm, id); },
         .BonusDescription =
             [&vm](BonusIDType id) { return fmt::format("Worth {}", vm.MapData().Bonuses.at(id).Amount); }});
});

}  // namespace
}  // namespace quorvel::gallery
