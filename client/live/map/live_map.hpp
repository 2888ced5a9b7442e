#pragma once

#include <memory>
#include <optional>

#include "engine/math/vector.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

namespace engine {
class Object;
}

class MapRenderRoot;
class MapRenderVM;
class Scene;

/// The map of an open game, as its screen uses it: the view-model that the game colours, and where things show.
class LiveMap {
public:
    virtual ~LiveMap() = default;

    virtual MapRenderVM& VM() = 0;
    /// Where the middle of a territory shows, in pixels from the bottom left; none while it is out of sight.
    virtual std::optional<engine::Vector2> ScreenPointOf(TerritoryIDType territoryID) const = 0;
    /// Whether it will change by itself in coming frames.
    virtual bool IsAnimating() const { return false; }
    /// The map drawn on screen, or null where the map is not drawn.
    virtual MapRenderRoot* RenderRootOpt() const { return nullptr; }
};

/// Puts a game's map on its screen: drawn in the scene's world, with `area`, which covers the screen beneath the
/// panels, taking its pointer input.
std::unique_ptr<LiveMap> MakeLiveMap(engine::Object& area, Scene& scene, StackRef stack);

}  // namespace quorvel
