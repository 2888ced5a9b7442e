#include "client/ui/navigation/scene_controller.hpp"

#include <algorithm>

#include "client/platform/application/device.hpp"
#include "client/platform/openers/developers.hpp"
#include "client/ui/dialogs/alert.hpp"
#include "client/ui/dialogs/go_to_dialog.hpp"
#include "client/ui/dialogs/wait_dialog.hpp"
#include "client/ui/docking/dockable_panel.hpp"
#include "client/ui/navigation/animate_ui.hpp"
#include "client/ui/navigation/event_utility.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/notifications/banner_notification.hpp"
#include "client/ui/utility/dump.hpp"
#include "client/ui/utility/keyboard.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/input/input_system.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/stage.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr auto kArea = "SceneController";
/// How far a map travels to leave the screen, in world units.
constexpr float kWorldSlideWidth = 33;
constexpr const char* kAnimationNames[] = {"None", "FromRight", "FromLeft"};

struct Tabs {
    std::vector<Handle<SceneController>> Controllers;
    int NextID = 0;
};

void DestroyOrDeactivate(bool destroy, const std::vector<ObjectRef>& objects) {
    for (const ObjectRef& object : objects) {
        if (!object) {
            continue;
        }
        LoggingVM::Log(kArea, "{} {}", destroy ? "Destroying" : "Deactivating", object->Name());
        if (destroy) {
            object->Destroy();
        } else {
            object->SetActive(false);
        }
    }
}

void FinishSlides(const Scene& scene) {
    for (const ObjectRef& root : {scene.CanvasRoot, scene.WorldRoot()}) {
        if (root) {
            AnimateUI::StopAnimation(*root);
        }
    }
}

AnimateUI::Slide SlideIn(SceneAnimation anim, float width) {
    return {.FullWidth = width, .ToPositions = true, .Left = anim == SceneAnimation::FromLeft};
}

AnimateUI::Slide SlideOut(SceneAnimation anim, float width) {
    return {.FullWidth = width, .ToPositions = false, .Left = anim == SceneAnimation::FromRight};
}

bool IsArrow(KeyCode key) {
    return key >= KeyCode::LeftArrow && key <= KeyCode::DownArrow;
}

bool ShouldFire(const Hotkey& hotkey, bool ready) {
    const bool pressed = hotkey.Repeating ? Utility::GetKeyDownRepeating(hotkey.Key) : Input().KeyWentDown(hotkey.Key);
    const bool meansBack = hotkey.Key == KeyCode::LeftArrow && Utility::AltDown();
    return pressed && (ready || hotkey.OverrideReady) && !Utility::IsChord(hotkey.Key) &&
           (!hotkey.PrereqOpt || hotkey.PrereqOpt()) && !meansBack &&
           (!IsArrow(hotkey.Key) || Utility::ArrowHotkeysReady());
}

}  // namespace

void SceneController::SetVisible(bool visible) {
    _worldRoot->SetActive(visible);
    SetActive(visible);
}

WaitDialog& SceneController::Wait() const {
    return _waitLayer->Require<WaitDialog>();
}

DockablePanelController& SceneController::DockablePanels() const {
    return _persistantDialogs->Require<DockablePanelController>();
}

void SceneController::LoadScene(ScenePtr loading, SceneAnimation anim, bool preserveExisting) {
    if (_disposed) {
        LoggingVM::Log(kArea, "Ignoring LoadScene on dispised SC");
        return;
    }
    const ScenePtr unloading = _loadedScene;
    LoggingVM::Log(kArea, "LoadScene sceneLoading={} sceneUnloading={} anim={} preserveExisting={}",
                   loading->ToString(), unloading ? unloading->ToString() : "", kAnimationNames[static_cast<int>(anim)],
                   LoggingVM::Bool(preserveExisting));
    AnalyticsVM::Track("LoadScene/" + loading->Name());
    if (unloading == loading) {
        LoggingVM::Log(kArea, "We've been told to load the same scene we're already showing. Ignoring request");
        return;
    }
    // The new scene may be one that is still on its way out.
    FinishSlides(*loading);
    if (unloading) {
        FinishSlides(*unloading);
    }

    _loadedScene = loading;
    SlideWorlds(*loading, unloading, anim, !preserveExisting);
    SlideCanvases(*loading, unloading, anim, !preserveExisting);
    SlideBackground(!loading->WorldRoot(), anim);
    loading->RefreshReserve();

    loading->SceneActivatedEvent.Raise(anim);
    if (unloading) {
        unloading->SceneDeactivatedEvent.Raise();
    }
    Shell().SceneShown.Raise();
    Shell().TabsChanged.Raise();
    LoggingVM::Log(kArea, "LoadScene done");
}

bool SceneController::Owns(const Object& object) const {
    const auto holds = [&](const ScenePtr& scene) {
        if (!scene) {
            return false;
        }
        const auto world = scene->WorldObjects();
        return scene->CanvasRoot.Get() == &object ||
               std::ranges::any_of(world, [&](const ObjectRef& each) { return each.Get() == &object; });
    };
    return holds(_loadedScene) || std::ranges::any_of(_leaving, holds) ||
           std::ranges::any_of(_stack->Entries(), [&](const SceneInfoPtr& entry) { return holds(entry->SceneOpt()); });
}

void SceneController::PositionCanvasScene(Object& canvasRoot) const {
    canvasRoot.RectTransform().Stretch(DockablePanels().DockSizes());
}

void SceneController::PositionActiveCanvasScene() const {
    if (_loadedScene && _loadedScene->CanvasRoot) {
        PositionCanvasScene(*_loadedScene->CanvasRoot);
    }
}

bool SceneController::IsOverUI() {
    if (!_isOverUI || Input().ButtonWentDown()) {
        _isOverUI = HitTest(Input().MousePosition()) != nullptr;
    }
    return *_isOverUI;
}

bool SceneController::IsMouseOver(const Object& object) const {
    const auto hits = HitTestAll(Input().MousePosition());
    return std::ranges::find(hits, &object) != hits.end();
}

Vector2 SceneController::MousePositionInCanvas() const {
    return RectTransform().ScreenToLocal(Input().MousePosition());
}

void SceneController::LaunchGoToDialog() {
    ShowPersistentDialog<GoToDialog>(Stack());
}

void SceneController::TryOpenModDevelopmentDialog() {
    // The key closes the dialog that is open whoever presses it, also a player who may no longer open one.
    if (Open::CloseModDevelopment.IsFilled()) {
        Open::CloseModDevelopment(Stack());
    }
    if (SignIn::IsSignedIn() && SignIn::HasFlag(PlayerFlags::ModDevelopmentEnabled)) {
        Open::ModDevelopment(Stack());
    }
}

void SceneController::OnAttach() {
    _worldRoot = Object::Create("WorldRoot_" + Owner().Name());
    _stack = std::make_unique<SceneStack>(*this);
    BuildLayers();
    DockablePanels().DockSpaceChanged.Add([this] {
        PositionActiveCanvasScene();
        if (_loadedScene) {
            _loadedScene->RefreshReserve();
        }
    });
}

void SceneController::OnDestroy() {
    SceneControllerDestroyed.Raise();
    _disposed = true;
    _stack->Clear();
    if (_worldRoot) {
        _worldRoot->Destroy();
    }
}

void SceneController::Update() {
    CheckScreenSize();
    CheckHotkeys();
    DockablePanels().CheckForDestroyedPanels();
    CheckOwnKeys();
}

void SceneController::LateUpdate() {
    if (!Input().IsButtonHeld()) {
        _isOverUI.reset();
    }
}

void SceneController::BuildLayers() {
    const auto layer = [this](Node node) -> Object& { return node.Stretched().AddTo(Owner()); };
    RectTransform().Stretch();
    _background = layer(Blank("Background").With<Panel>(PanelStyle{.Fill = Theme::kBackground}));
    _sceneContainer = layer(Blank("SceneContainer").With<Mask>());
    _persistantDialogs = layer(Blank("PersistantDialogs").With<DockablePanelController>());
    _modalContainer = layer(Backdrop().Named("ModalContainer").Hidden());
    _waitLayer = layer(CreateView<WaitDialog>(nullptr));
    _overlays = layer(Blank("Overlays").With<IndependentOfStack>());
}

void SceneController::CheckScreenSize() {
    const ScreenInfo& screen = Owner().Stage().Screen();
    if (screen.Size == Vector2Int(0) || (screen.Size == _screenSize && screen.Scale == _screenScale)) {
        return;
    }
    const std::string orientation = Utility::OrientationName(Utility::OrientationOf(screen.Size));
    LoggingVM::Log(kArea,
                   "Detected screen size change from {}x{} to {}x{} orientation={} lastOrientation={} "
                   "safe=left {} right {} top {} bottom {}",
                   _screenSize.x, _screenSize.y, screen.Size.x, screen.Size.y, orientation,
                   _lastOrientation.value_or(""), screen.Unsafe.Left, screen.Unsafe.Right, screen.Unsafe.Top,
                   screen.Unsafe.Bottom);
    _lastOrientation = orientation;
    _screenSize = screen.Size;
    _screenScale = screen.Scale;
    UIScale::Refresh();
    ScreenSizeChanged.Raise();
    Shell().ScreenLayoutChanged.Raise();
}

void SceneController::CheckHotkeys() {
    const ScenePtr scene = _loadedScene;
    if (!scene) {
        return;
    }
    const bool ready = PmqExtenz::HotkeysReady(Stack());
    const bool readyInNumberBoxes = PmqExtenz::HotkeysReady(Stack(), true);
    // By index and by copy, since a callback may add hotkeys or destroy its screen.
    for (std::size_t i = 0; i < scene->Hotkeys.size() && !scene->IsEmpty(); ++i) {
        if (ShouldFire(scene->Hotkeys[i], scene->Hotkeys[i].InNumberBoxes ? readyInNumberBoxes : ready)) {
            const Action callback = scene->Hotkeys[i].Callback;
            callback();
        }
    }
}

void SceneController::CheckOwnKeys() {
    if (!Utility::CtrlDown()) {
        return;
    }
    if (Input().KeyWentDown(KeyCode::G) && PmqExtenz::HotkeysReady(Stack())) {
        LaunchGoToDialog();
    }
    if (!Utility::ShiftDown()) {
        return;
    }
    if (Input().KeyWentDown(KeyCode::E)) {
        LoggingVM::Log(kArea, "Ctrl+Shift+E opening debug menu");
        Open::DebugMenu(Stack());
    } else if (Input().KeyWentDown(KeyCode::M)) {
        TryOpenModDevelopmentDialog();
    } else if (Input().KeyWentDown(KeyCode::Comma)) {
        Open::ModDevelopmentLog(Stack());
    } else if (Input().KeyWentDown(KeyCode::Semicolon)) {
        Utility::SaveTreeDump();
    }
}

void SceneController::SlideWorlds(const Scene& loading, const ScenePtr& unloading, SceneAnimation anim, bool destroy) {
    const bool slides = anim != SceneAnimation::None;
    for (const ObjectRef& object : loading.WorldObjects()) {
        object->SetActive(true);
    }
    if (const ObjectRef& world = loading.WorldRoot(); world && slides) {
        AnimateUI::Slide slide = SlideIn(anim, kWorldSlideWidth);
        slide.AlwaysCenter = true;
        AnimateUI::StartAnimation(*world, slide);
    }
    if (!unloading) {
        return;
    }
    const ObjectRef& world = unloading->WorldRoot();
    if (!world || !slides) {
        DestroyOrDeactivate(destroy, unloading->WorldObjects());
        return;
    }
    std::erase_if(_leaving, [](const ScenePtr& scene) { return !scene->WorldRoot(); });
    _leaving.push_back(unloading);
    const auto putAway = [controller = Handle<SceneController>(*this), destroy, unloading] {
        DestroyOrDeactivate(destroy, unloading->WorldObjects());
        if (controller) {
            std::erase(controller->_leaving, unloading);
        }
    };
    AnimateUI::StartAnimation(*world, SlideOut(anim, kWorldSlideWidth), putAway);
}

void SceneController::SlideCanvases(const Scene& loading, const ScenePtr& unloading, SceneAnimation anim,
                                    bool destroy) {
    const bool slides = anim != SceneAnimation::None;
    const float width = RectTransform().Width();
    if (const ObjectRef& root = loading.CanvasRoot) {
        root->SetAsLastSibling();
        PositionCanvasScene(*root);
        root->SetActive(true);
        if (slides) {
            // The window or the docked panels may have changed by the time it arrives.
            AnimateUI::StartAnimation(*root, SlideIn(anim, width), [this, root] { PositionCanvasScene(*root); });
        }
    }
    if (!unloading || !unloading->CanvasRoot) {
        return;
    }
    const auto putAway = [destroy, root = unloading->CanvasRoot] { DestroyOrDeactivate(destroy, {root}); };
    if (slides) {
        AnimateUI::StartAnimation(*unloading->CanvasRoot, SlideOut(anim, width), putAway);
    } else {
        putAway();
    }
}

void SceneController::SlideBackground(bool show, SceneAnimation anim) {
    if (std::exchange(_hasBackground, show) == show) {
        return;
    }
    const auto rest = [background = _background, show] {
        background->RectTransform().Stretch();
        background->SetActive(show);
    };
    AnimateUI::StopAnimation(*_background);
    if (anim == SceneAnimation::None) {
        rest();
        return;
    }
    AnimateUI::Slide slide = (show ? SlideIn : SlideOut)(anim, RectTransform().Width());
    slide.HasVariance = false;
    _background->SetActive(true);
    AnimateUI::StartAnimation(*_background, slide, rest);
}

SceneController& ControllerOf(const StackRef& stack) {
    return StackOf(stack).Controller();
}

void SceneControllers::Init() {
    EventUtility::Init();
    WaitDialog::Init();
    Alert::Init();
    Shell().BannerRequested.Add([](const std::string& text, float seconds) {
        if (SceneController* front = LastOpt()) {
            BannerNotification::StartSimpleMessage(front->Stack(), text, seconds);
        }
    });
}

SceneController& SceneControllers::Create(Object& parent) {
    Tabs& tabs = RunState<Tabs>();
    const int id = tabs.NextID++;
    auto& controller = Object::CreateUi(fmt::format("SC_{}", id), &parent).Add<SceneController>(id);
    std::erase(tabs.Controllers, Handle<SceneController>());
    tabs.Controllers.emplace_back(controller);
    UIScale::Refresh();
    Shell().ScreenLayoutChanged.Raise();
    return controller;
}

std::vector<SceneController*> SceneControllers::All() {
    std::vector<SceneController*> controllers;
    for (const auto& controller : RunState<Tabs>().Controllers) {
        // A tab that has begun to close stays in the list until the frame's end.
        if (controller && !controller->IsDisposed()) {
            controllers.push_back(controller.Get());
        }
    }
    return controllers;
}

std::vector<SceneController*> SceneControllers::RelevantToGame(GameIDType gameID) {
    auto controllers = All();
    std::erase_if(controllers, [&](const SceneController* each) { return !each->Stack().HoldsGame(gameID); });
    return controllers;
}

SceneController* SceneControllers::LastOpt() {
    const auto controllers = All();
    const auto front =
        std::ranges::max_element(controllers, {}, [](auto* each) { return each->Owner().IsActiveSelf(); });
    return front == controllers.end() ? nullptr : *front;
}

SceneController& SceneControllers::Last() {
    return ControllerOf({});
}

bool SceneControllers::Own(const Object& object) {
    return std::ranges::any_of(All(), [&](const SceneController* controller) { return controller->Owns(object); });
}

void SceneControllers::AlwaysUpdate() {
    for (const SceneController* controller : All()) {
        // Updating one tab may close the next.
        if (!controller->IsDisposed()) {
            controller->Stack().Update();
        }
    }
}

}  // namespace quorvel
