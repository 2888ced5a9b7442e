#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "client/ui/navigation/scene_stack.hpp"
#include "engine/scene/object.hpp"

namespace quorvel {

class Alert;
class DockablePanelController;
class WaitDialog;

/// One tab: its stack of screens, the layers that they and their dialogs are shown on, and its share of the world.
class SceneController final : public engine::Component {
public:
    explicit SceneController(int id) : ID(id) {}

    const int ID;

    SceneStack& Stack() const { return *_stack; }
    /// Once the tab has begun to close, for the rest of that frame.
    bool IsDisposed() const { return _disposed; }
    /// Shows or hides the whole tab, with its world.
    void SetVisible(bool visible);

    // The layers, from the back to the front.
    engine::Object& WorldRoot() const { return *_worldRoot; }
    engine::Object& SceneContainer() const { return *_sceneContainer; }
    /// For dialogs and panels that outlast a change of screen.
    engine::Object& PersistantDialogs() const { return *_persistantDialogs; }
    /// While it is active nothing beneath it takes clicks.
    engine::Object& ModalContainer() const { return *_modalContainer; }
    WaitDialog& Wait() const;
    /// For toasts, banners, tooltips and error dialogs. They work whatever the stack is doing.
    engine::Object& Overlays() const { return *_overlays; }

    DockablePanelController& DockablePanels() const;

    engine::Handle<Alert> ActiveAlertOpt;
    engine::ObjectRef ChatRoomInstance;
    /// How far down the toasts that are showing reach.
    float ToastOffset = 0;

    engine::Event<> ScreenSizeChanged;
    engine::Event<> SceneControllerDestroyed;

    const ScenePtr& ActiveScene() const { return _loadedScene; }
    /// Whether the object is the interface, the world or the world's camera of a scene that the tab still uses: one on
    /// its stack, the one showing, or one that is still sliding away.
    bool Owns(const engine::Object& object) const;
    bool IsActiveScene(const ScenePtr& scene) const { return scene && scene == _loadedScene; }
    /// For the stack. The scene that was showing is hidden if `preserveExisting`, and otherwise destroyed.
    void LoadScene(ScenePtr loading, SceneAnimation anim, bool preserveExisting);
    /// Stretches a screen over all that the docked panels leave free.
    void PositionCanvasScene(engine::Object& canvasRoot) const;
    void PositionActiveCanvasScene() const;

    /// Whether the interface lies under the mouse, and not the map. The answer holds for as long as a drag lasts.
    bool IsOverUI();
    /// Whether the pointer stops at that very object, or would if nothing covered it.
    bool IsMouseOver(const engine::Object& object) const;
    engine::Vector2 MousePositionInCanvas() const;

    void LaunchGoToDialog();
    void TryOpenModDevelopmentDialog();

private:
    void OnAttach() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

    void BuildLayers();
    void CheckScreenSize();
    void CheckHotkeys();
    void CheckOwnKeys();
    void SlideWorlds(const Scene& loading, const ScenePtr& unloading, SceneAnimation anim, bool destroy);
    void SlideCanvases(const Scene& loading, const ScenePtr& unloading, SceneAnimation anim, bool destroy);
    void SlideBackground(bool show, SceneAnimation anim);

    std::unique_ptr<SceneStack> _stack;
    ScenePtr _loadedScene;
    /// Scenes whose world slides out after they have left the stack. Their objects go when the slide ends.
    std::vector<ScenePtr> _leaving;
    engine::ObjectRef _worldRoot;
    engine::ObjectRef _background;
    engine::ObjectRef _sceneContainer;
    engine::ObjectRef _persistantDialogs;
    engine::ObjectRef _modalContainer;
    engine::ObjectRef _waitLayer;
    engine::ObjectRef _overlays;
    engine::Vector2Int _screenSize{0, 0};
    std::optional<std::string> _lastOrientation;
    float _screenScale = 0;
    std::optional<bool> _isOverUI;
    bool _hasBackground = true;
    bool _disposed = false;
};

/// Throws once the stack's tab has closed.
SceneController& ControllerOf(const StackRef& stack);

/// The application's tabs.
namespace SceneControllers {

/// Installs the click gate, the alerts and the wait dialog. Call it once the frame loop exists.
void Init();

/// A new tab that fills `parent`, with the main menu on a stack that has not been started. Destroy its object to
/// close it.
SceneController& Create(engine::Object& parent);
/// Oldest first.
std::vector<SceneController*> All();
std::vector<SceneController*> RelevantToGame(GameIDType gameID);

/// The one in front: the first that is visible, or else the first.
SceneController* LastOpt();
SceneController& Last();

/// Every frame, lets each stack act.
void AlwaysUpdate();

/// Whether any tab still uses the object as a scene's interface, world or camera.
bool Own(const engine::Object& object);

}  // namespace SceneControllers

}  // namespace quorvel
