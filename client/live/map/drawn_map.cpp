#include "client/live/map/drawn_map.hpp"

#include "client/map/view/map_in_scene.hpp"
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
    MapRenderRoot& root = ShowMapInScene(area, scene, std::move(stack));
    // A bonus that the game's settings make worth more or less than the map says stands out from the others.
    root.VM().ShowOverriddenBonusLinksAsWhite = true;
    _root = root;
    scene.ReserveChanged.Add(root, [this] {
        // The whole map is first shown in the space that the panels leave; later changes of the panels leave the
        // camera where the player put it.
        if (_root && !_fitted && _root->VM().IsLoaded()) {
            _fitted = true;
            _root->MapCamera().ZoomToFit();
        }
    });
}

DrawnMap::~DrawnMap() = default;

MapRenderVM& DrawnMap::VM() {
    return _root->VM();
}

std::optional<Vector2> DrawnMap::ScreenPointOf(TerritoryIDType territoryID) const {
    return quorvel::ScreenPointOf(_root.Get(), territoryID);
}

bool DrawnMap::IsAnimating() const {
    return _root && _root->IsAnimating();
}

}  // namespace quorvel
