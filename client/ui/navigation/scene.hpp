#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/rect.hpp"
#include "engine/platform/events.hpp"
#include "engine/scene/event.hpp"
#include "engine/ui/refs.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

namespace engine {
class Camera;
}

/// The side from which a screen slides in. One that a pop uncovers comes from the left.
enum class SceneAnimation { None, FromRight, FromLeft };

/// A key that works while its scene is showing.
struct Hotkey {
    engine::KeyCode Key = engine::KeyCode::None;
    Action Callback;
    std::function<bool()> PrereqOpt;
    bool Repeating = false;
    /// Works even during an alert, a wait or typing.
    bool OverrideReady = false;
    /// Also works while a box of whole numbers has the focus, for a letter that such a box would never take.
    bool InNumberBoxes = false;
};

/// One screen that has been built: its interface, its world if it has a map, and how it takes part in navigation.
class Scene {
public:
    /// Takes both roots under the stack's controller, hidden until the scene is shown. Either may be null.
    Scene(StackRef stack, std::string name, engine::Object* canvasRoot, engine::Object* worldRoot = nullptr);
    Scene(const Scene&) = delete;

    const StackRef Stack;
    const engine::ObjectRef CanvasRoot;

    /// Asked by the back button; false keeps the scene.
    std::function<bool()> OverrideBackButtonOpt;
    bool CompletelyBlockBackButton = false;
    bool PreventPushingAnySceneOnTop = false;
    std::vector<Hotkey> Hotkeys;

    engine::Event<SceneAnimation> SceneActivatedEvent;
    engine::Event<> SceneDeactivatedEvent;

    /// Shown on the scene's tab, unless it has a title.
    const std::string& Name() const { return _name; }
    void SetName(std::string name);
    /// What a player reads on the tab: the title where the name is not in a player's words.
    const std::string& Title() const { return _title.empty() ? _name : _title; }
    void SetTitle(std::string title) { _title = std::move(title); }

    const engine::ObjectRef& WorldRoot() const { return _worldRoot; }
    engine::Camera* WorldCameraOpt() const;
    /// Gives a scene that is not showing yet its world, and a camera that looks at it.
    void SetWorldRoot(engine::Object& worldRoot);

    /// The pixels along each side that the interface covers, which the map keeps clear of.
    engine::Insets ReservedSpace;
    /// Tells the map's camera to look at `ReservedSpace` and the docked panels again.
    engine::Event<> ReserveChanged;
    void RefreshReserve() const { ReserveChanged.Raise(); }

    bool IsEmpty() const { return !CanvasRoot && !_worldRoot; }
    std::string ToString() const;

    /// The world and its camera, as far as they exist.
    std::vector<engine::ObjectRef> WorldObjects() const;
    void DestroyObjects();

private:
    std::string _name;
    std::string _title;
    engine::ObjectRef _worldRoot;
    engine::ObjectRef _worldCamera;
};

/// A scene is shared by its entry on the stack, the controller that shows it, and its screen.
using ScenePtr = std::shared_ptr<Scene>;

}  // namespace quorvel
