/*
 * Builds a world for the map under a scene's camera and ties pointer input, reserved space and
 * scene activation to the one render root it returns, which `ScreenPointOf` can then take to turn
 * a territory's middle into a screen point.
 */
#include "client/map/view/map_in_scene.hpp"

#include "client/map/view/map_input.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/vision/built_in_vision.hpp"
#include "client/ui/navigation/scene.hpp"
#include "engine/scene/object.hpp"
#include "engine/world/camera.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/lifetime.hpp"

namespace quorvel {

using namespace engine;

MapRenderRoot& ShowMapInScene(Object& area, Scene& scene, StackRef stack, const std::string& worldName,
                              float bonusLinkCharWidthModifier, bool fitTerritoryNumbers) {
    Object& world = Object::Create(worldName);
    scene.SetWorldRoot(world);
    Camera& camera = *scene.WorldCameraOpt();
    camera.Set(&CameraSettings::Background, kSeaColor);
    MapRenderRoot& root =
        world.Add<MapRenderRoot>(camera, std::move(stack), bonusLinkCharWidthModifier, fitTerritoryNumbers);
    area.Add<MapInput>(root);
    scene.ReserveChanged.Add(root, [&root, &scene] { root.MapCamera().SetReservedSpace(scene.ReservedSpace); });
    scene.SceneActivatedEvent.Add(Both(root, root.VM()), [&root](SceneAnimation animation) {
        // An activation that comes before the map has loaded is dropped here, not kept for later.
        if (root.VM().IsLoaded()) {
            root.MapCamera().SceneActivated(EnumName(animation));
        }
    });
    return root;
}

std::optional<Vector2> ScreenPointOf(MapRenderRoot* rootOpt, TerritoryIDType territoryID) {
    if (!rootOpt || !rootOpt->VM().IsLoaded()) {
        return std::nullopt;
    }
    // The view model's units become world units at 100 to one, with y turned over: a middle of
    // (250, 400) becomes (2.5, -4, 0).
    const PointVM middle = rootOpt->VM().MiddlePointOf(territoryID);
    return rootOpt->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0});
}

}  // namespace quorvel
