#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/event.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

namespace engine {
class Component;
class Object;
}  // namespace engine

class SceneInfo;

/// How navigation and the widgets reach the layers above them. All of it may be left unset.
struct ShellHooks {
    /// The entry at the bottom of every new stack.
    std::function<std::shared_ptr<SceneInfo>(StackRef)> MakeMainMenu;
    /// What a link opens inside the game: nothing for a link that is not ours.
    std::function<std::vector<Action>(StackRef, const std::string& url, bool warnOnUnhandled)> ParseUrl =
        [](StackRef, const std::string&, bool) { return std::vector<Action>(); };

    /// A scene was shown or renamed.
    engine::Event<> TabsChanged;
    /// The time to refresh the banner advert.
    engine::Event<> SceneShown;
    /// The screen or the scale changed, so the safe area and the advert's space need laying out again.
    engine::Event<> ScreenLayoutChanged;
    /// The time to sweep away whatever it left behind.
    engine::Event<> SceneFailedToLoad;
    /// The back button found nothing to close. A phone then puts the game in the background.
    engine::Event<> BackedOut;

    engine::Event<const std::string& /*source*/> ButtonTick;
    /// A short message on the tab in front.
    engine::Event<const std::string& /*text*/, float /*seconds*/> BannerRequested;
    /// A map view has drawn its map: the time to let go of the maps that no view shows.
    engine::Event<MapIDType> MapShown;
    /// Whether maps are drawn flat, and the switch to 3D for the smaller ones, which the shell stores per player.
    std::function<bool()> MapsAreFlat = [] { return false; };
    std::function<void()> UseSmall3dMaps = [] {};
    /// A screen has left room for the account control.
    engine::Event<engine::Object& /*placeholder*/, StackRef, engine::Component& /*screen*/> TopRightControlRequested;
};

inline ShellHooks& Shell() {
    return RunState<ShellHooks>();
}

}  // namespace quorvel
