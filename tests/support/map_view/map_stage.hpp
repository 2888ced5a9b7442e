#pragma once

#include <memory>
#include <vector>

#include "client/map/view/map_render_root.hpp"
#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "engine/ui/refs.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel::test {

struct SampleGame;

/// A map on its own, as the game screen shows it: a world with a camera over the sea, and the map's input over the
/// whole window. The map is loaded and revealed, its territories white.
class MapStage {
public:
    /// A 3D map is seen as the map shows it: from a tilted camera, under a light.
    MapStage(Driver& ui, std::shared_ptr<const MapDetails> map, std::shared_ptr<const VantorCustomVision> vision);
    ~MapStage();

    Driver& Ui;
    MapRenderRoot& Map;
    engine::Camera& Camera;

    /// Set by `PaintSample`, and dropped before the map.
    std::unique_ptr<SampleGame> Game;

private:
    // A sample kept for a picture can outlive the scene that the driver tears down first.
    engine::ObjectRef _cameraObject;
    engine::ObjectRef _mapObject;

public:
    MapRenderVM& VM() { return Map.VM(); }
    /// `PaintSampleGame`, kept here.
    SampleGame& PaintSample(bool withOverlays = true);
    /// Where the point of the drawing is on the screen, in pixels from the bottom left, as the driver's pointer takes
    /// it; raised to the depth `z` in world units, such as an arrow's.
    engine::Vector2 ScreenPointOf(PointVM svgPoint, float z = 0) const;
    engine::Color32 PixelAt(PointVM svgPoint, float z = 0);
};

/// Colours a map as a game some turns in: six players' regions grown from their capitals, neutral land, fog
/// beyond the first player's sight, armies, a commander and a boss, some cities, and the first player's arrows and
/// selection. The same map always looks the same.
struct SampleGame {
    std::vector<TerritoryIDType> Fogged;
    std::vector<TerritoryIDType> OwnedByFirst;
    std::vector<std::unique_ptr<SpriteVM>> Overlays;
};
std::unique_ptr<SampleGame> PaintSampleGame(MapRenderVM& map, bool withOverlays = true);

}  // namespace quorvel::test
