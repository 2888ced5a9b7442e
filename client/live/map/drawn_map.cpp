#include "client/live/map/drawn_map.hpp"

#include "client/map/view/map_input.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/vision/built_in_vision.hpp"
#include "client/ui/navigation/scene.hpp"
#include "engine/world/camera.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {

using namespace engine;

std::unique_ptr<LiveMap> MakeLiveMap(Object& area, Scene& scene, StackRef stack) {
    return std::make_unique<DrawnMap>(area, scene, std::move(stack));
}

DrawnMap::DrawnMap(Object& area, Scene& scene, StackRef stack) {
    Object& world = Object::Create("World");
    scene.SetWorldRoot(world);
    Camera& camera = *scene.WorldCameraOpt();
    camera.Set(&CameraSettings::Background, kSeaColor);
    MapRenderRoot& root = world.Add<MapRenderRoot>(camera, std::move(stack));
    _root = root;
    area.Add<MapInput>(root);
    scene.ReserveChanged.Add(root, [this, &scene] {
        if (!_root) {
            return;
        }
        _root->MapCamera().SetReservedSpace(scene.ReservedSpace);
        // The whole map is first shown in the space that the panels leave; later changes of the panels leave the
        // camera where the player put it.
        if (!_fitted && _root->VM().IsLoaded()) {
            _fitted = true;
            _root->MapCamera().ZoomToFit();
        }
    });
    scene.SceneActivatedEvent.Add(Both(root, root.VM()), [this](SceneAnimation animation) {
        if (_root->VM().IsLoaded()) {
            _root->MapCamera().SceneActivated(EnumName(animation));
        }
    });
}

DrawnMap::~DrawnMap() = default;

MapRenderVM& DrawnMap::VM() {
    return _root->VM();
}

std::optional<Vector2> DrawnMap::ScreenPointOf(TerritoryIDType territoryID) const {
    if (!_root || !_root->VM().IsLoaded()) {
        return std::nullopt;
    }
    const PointVM middle = _root->VM().MiddlePointOf(territoryID);
    return _root->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0});
}

bool DrawnMap::IsAnimating() const {
    return _root && _root->IsAnimating();
}

}  // namespace quorvel
