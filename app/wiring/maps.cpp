/*
 * Connects the map code with the shell, the memory cleaner, the vision cache and the debug menu,
 * and gives the map openers their screens. The cleaner and the anti-aliasing switch both walk the
 * roots of the current stage for map views: one collects the IDs whose cached data must stay, the
 * other drops pictures drawn with the old edges. The other hooks are short lambdas that read or
 * set options when they are called.
 */
#include "client/platform/openers/maps.hpp"

#include <cmath>

#include "app/wiring/wiring.hpp"
#include "client/map/authoring/map_tessellation_cache.hpp"
#include "client/map/view/inspector/map_inspector.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/view/snapshots.hpp"
#include "client/map/vision/built_in_vision.hpp"
#include "client/map/vision/format/vision_file.hpp"
#include "client/platform/application/debug_switches.hpp"
#include "client/platform/services/clean_memory.hpp"
#include "client/screens/maps/designer/designer_scene.hpp"
#include "client/screens/maps/map_design_scene.hpp"
#include "client/screens/maps/map_preview_scene.hpp"
#include "client/screens/maps/map_scene.hpp"
#include "client/shell/debug/debug_menu.hpp"
#include "client/shell/display_options.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"

namespace quorvel::Wiring {
namespace {

/// Every map on show keeps its cached data. A destroyed view has already left the tree.
void CollectMapsOnShow(HashSet<MapIDType>& maps) {
    for (const engine::Object* root : engine::Stage::Current().Roots()) {
        for (const MapRenderRoot* view : root->GetAllInChildren<MapRenderRoot>()) {
            // The map's data is read only once the view has loaded it. Two views of one map add a
            // single ID, since the result is a set.
            if (view->VM().IsLoaded()) {
                maps.insert(view->VM().MapData().ID);
            }
        }
    }
}

/// Pictures drawn with the old edges would stay in use until their territories change, the inspector's among them.
void RedrawSnapshotsOfMapsOnShow() {
    for (engine::Object* root : engine::Stage::Current().Roots()) {
        for (MapRenderRoot* view : root->GetAllInChildren<MapRenderRoot>()) {
            if (view->VM().IsLoaded()) {
                view->Snapshots().ClearAllCache();
            }
        }
    }
    // This runs once after the walk, even when no view had a loaded map.
    MapInspectorManager::DeselectEvery();
}

/// A number typed after the word, when it is one; else the value stays.
void SetFromDebugWord(std::string_view word, float& value) {
    if (const auto typed = DebugWords::After(word)) {
        // The present value is the fallback, so text that is no number writes back what was there.
        // The finite check also keeps infinity and NaN out of the setting.
        if (const float parsed = SharedUtility::ParseFloatOr(*typed, value); std::isfinite(parsed)) {
            value = parsed;
        }
    }
}

}  // namespace

void WireMaps() {
    VisionCacheManager::Init({.VantorVisionType = DisplayOptions::VisionTypeFor,
                              .ReadVision = GetVantorCustomVision,
                              .MakeBuiltInVision = MakeBuiltInVision,
                              .MakeOnDevice = MapTessellationCache::MakeForPlay});
    CleanMemory::Installed().CollectMapsInUse.Add(CollectMapsOnShow);
    Shell().MapShown.Add([](MapIDType shown) { CleanMemory::CleanMaps({shown}); });
    DebugMenu::Installed().AntiAliasingChanged.Add(RedrawSnapshotsOfMapsOnShow);
    DebugMenu::Installed().SetSnapshotsDebug = [](bool keep) { Snapshots::Debug() = keep; };
    DebugMenu::Installed().FirstTestClicked.Add([](StackRef) {
        // Each click tries both words, and an absent word leaves its setting alone, so one can be
        // tuned without the other. After "mb_2.5" the buffer is 2.5 and the cutoff is unchanged.
        SetFromDebugWord("mb_", MapCamera::Tuned().MapBuffer);
        SetFromDebugWord("zc_", MapCamera::Tuned().ZoomCutoff);
    });
    // The option is read at each call, so a later change counts without wiring again. Only Off
    // means flat: SmallMapsOnly does not.
    Shell().MapsAreFlat = [] { return DisplayOptions::Wants3dMaps() == Wants3dMapsMode::Off; };
    Shell().UseSmall3dMaps = [] { DisplayOptions::SetWants3dMaps(Wants3dMapsMode::SmallMapsOnly); };
    Open::DesignMapVersion.Fill(DesignerScene::AskModeAndOpen);
    Open::MapPage.Fill(MapScene::Open);
    Open::RateMap.Fill(RateAndReviewMapDialog::Open);
    Open::MyMaps.Fill(MapDesignScene::Open);
    // MapPreview::Open is called with an ID here and with a map already in hand below, so each
    // opener gets a lambda that settles which form it uses.
    Open::MapPreview.Fill([](StackRef stack, MapIDType mapID) { MapPreview::Open(stack, mapID); });
    Open::MapPreviewOf.Fill([](StackRef stack, std::shared_ptr<const MapDetails> map,
                               std::function<std::string(const BonusDetails&)> resolveBonus) {
        MapPreview::Open(stack, std::move(map), std::move(resolveBonus));
    });
}

}  // namespace quorvel::Wiring
