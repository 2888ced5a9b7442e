#pragma once

#include <optional>
#include <string>

#include "engine/math/vector.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class MapRenderRoot;
class Scene;

namespace engine {
class Object;
}

/// The map that a screen's scene shows: a world of its own under the scene's camera on the sea's colour, played
/// through `area`, whose camera keeps to the space that the scene's panels leave and hears when the scene returns.
/// `fitTerritoryNumbers` as `MapRenderRoot` takes it.
MapRenderRoot& ShowMapInScene(engine::Object& area, Scene& scene, StackRef stack,
                              const std::string& worldName = "World", float bonusLinkCharWidthModifier = 1,
                              bool fitTerritoryNumbers = false);

/// Where the middle of the territory stands on the screen; none without a map that has loaded.
std::optional<engine::Vector2> ScreenPointOf(MapRenderRoot* rootOpt, TerritoryIDType territoryID);

}  // namespace quorvel
