#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/math/vector.hpp"
#include "engine/scene/handle.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {

class MapRenderRoot;
namespace engine {
class Object;
}
class Scene;
struct MapDetails;

/// The Idle level's map in the session screen's world, beneath its panels: its camera follows the room that the
/// panels leave, and taps on it reach the map's sprites.
class KelvMapView {
public:
    /// `area` takes the pointer where the panels leave the map showing.
    KelvMapView(engine::Object& area, Scene& scene, StackRef stack);
    ~KelvMapView();
    KelvMapView(const KelvMapView&) = delete;
    KelvMapView& operator=(const KelvMapView&) = delete;

    void Dispose();
    /// Null once the screen's objects are gone.
    MapRenderRoot* RootOpt() const;
    engine::Handle<MapRenderRoot> Root() const { return _root; }
    bool IsLoaded() const;

    void Load(std::shared_ptr<const MapDetails> map, std::function<BonusLinkLabel(const BonusDetails&)> bonusLabel,
              std::function<void(ModifierKeys)> unhandledClick, std::function<void()> loaded);
    /// Frames the whole map in the room the panels leave.
    void ZoomToFit();

private:
    engine::Handle<MapRenderRoot> _root;
    Scene& _scene;
};

}  // namespace quorvel
