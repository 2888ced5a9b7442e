#include "client/idle/map/kelv_map_view.hpp"

#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_in_scene.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/vision/built_in_vision.hpp"
#include "client/ui/navigation/scene.hpp"
#include "engine/scene/object.hpp"
#include "engine/world/camera.hpp"
#include "shared/foundation/core/enum_names.hpp"

namespace quorvel {

using namespace engine;

namespace {
/// Bonus names on the Idle map are short, so their boxes can be narrower than the main game's.
constexpr float kBonusLinkCharWidth = 0.7f;
/// A territory's cost and the icon of what it holds stay within the territory, however small it is.
constexpr bool kFitTerritoryNumbers = true;
}  // namespace

KelvMapView::KelvMapView(Object& area, Scene& scene, StackRef stack) : _scene(scene) {
    _root = ShowMapInScene(area, scene, std::move(stack), "LiveWorldRoot", kBonusLinkCharWidth, kFitTerritoryNumbers);
}

KelvMapView::~KelvMapView() {
    Dispose();
}

void KelvMapView::Dispose() {
    if (_root) {
        _root->VM().Dispose();
    }
}

MapRenderRoot* KelvMapView::RootOpt() const {
    return _root.Get();
}

bool KelvMapView::IsLoaded() const {
    // A map disposed with its screen, a moment before it goes, is loaded no longer.
    return _root && !_root->VM().IsDisposed() && _root->VM().IsLoaded();
}

void KelvMapView::Load(std::shared_ptr<const MapDetails> map,
                       std::function<BonusLinkLabel(const BonusDetails&)> bonusLabel,
                       std::function<void(ModifierKeys)> unhandledClick, std::function<void()> loaded) {
    _root->UnhandledClickOpt = std::move(unhandledClick);
    _root->VM().LoadMap(std::move(map),
                        MapLoadOptions{.DetermineBonusLabel = std::move(bonusLabel), .OnDone = std::move(loaded)});
}

void KelvMapView::ZoomToFit() {
    if (IsLoaded()) {
        _root->MapCamera().SetReservedSpace(_scene.ReservedSpace);
        _root->MapCamera().ZoomToFit();
    }
}

}  // namespace quorvel
