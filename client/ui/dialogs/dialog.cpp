#include "client/ui/dialogs/dialog.hpp"

#include <algorithm>
#include <cmath>

#include "client/platform/logging/logging.hpp"
#include "client/ui/docking/dockable_panel.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/utility/placement.hpp"
#include "engine/layout/fitters.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/ui/ui.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr Vector3 kShut{0.0001f, 0.0001f, 1};
constexpr Vector3 kFullSize{1, 1, 1};
constexpr Vector2 kMiddle{0.5f, 0.5f};

/// Whether a window of the container other than this one is open and dims the rest.
bool AnotherWindowIsOpen(const Object& container, const Dialog& except) {
    return std::ranges::any_of(container.Children(), [&except](const Object* child) {
        const Dialog* dialog = child->Get<Dialog>();
        return dialog && dialog != &except && dialog->IsModal && dialog->IsOpenOrOpening() &&
               child->IsActiveInHierarchy();
    });
}

/// Opens the first of the container's windows that wait their turn, if no window is open by then.
void OpenNextInTurn(const Object& container) {
    for (const Object* child : container.Children()) {
        if (Dialog* dialog = child->Get<Dialog>(); dialog && dialog->IsWaitingItsTurn()) {
            dialog->StartDialog();
            return;
        }
    }
}

}  // namespace

Dialog::Dialog(StackRef stack) : _stack(StackOf(stack)) {}

void Dialog::StartDialog() {
    if (_started) {
        return;
    }
    // A close that is under way is finished first, which may be the end of the dialog.
    StopAnimations(true);
    if (IsDestroyed()) {
        return;
    }
    if (WaitsItsTurn && Owner().Parent() && AnotherWindowIsOpen(*Owner().Parent(), *this)) {
        if (!_waitingTurn) {
            Logging::Log("Dialog", "{} waits for the window open before it", Owner().Name());
        }
        _waitingTurn = true;
        SetActive(false);
        return;
    }
    _waitingTurn = false;
    _started = true;
    if (IsModal) {
        ShowBackdrop();
    }
    if (StaysBeneath) {
        Owner().SetSiblingIndex(0);
    } else {
        Owner().SetAsLastSibling();
    }
    SetActive(true);
    if (SetPosition) {
        Center();
    } else {
        ForceLayoutPass();
        KeepInSight();
    }
    if (Animate) {
        PlayScale(kShut, kFullSize, AnimationDuration, EaseInType, {});
    }
}

void Dialog::CloseDialog(Action cont, std::optional<float> overrideClosingSpeed) {
    if (_waitingTurn && !IsDestroyed()) {
        // Dropped before it was seen: there is nothing to tell of its closing.
        _waitingTurn = false;
        Closed();
        return;
    }
    if (!_started || IsDestroyed()) {
        return;
    }
    // It counts as closed meanwhile, so that a listener that closes it again does no harm.
    _started = false;
    try {
        OnClose.Raise();
    } catch (...) {
        _started = true;
        throw;
    }
    const auto finish = [this, cont = std::move(cont)] {
        Closed();
        if (cont) {
            cont();
        }
    };
    if (Animate && overrideClosingSpeed != 0.f && IsActiveAndEnabled()) {
        PlayScale(Transform().LocalScale(), kShut, overrideClosingSpeed.value_or(AnimationDuration), EaseOutType,
                  finish);
    } else {
        StopAnimations(true);
        finish();
    }
}

void Dialog::StartOrClose(bool open) {
    if (open) {
        StartDialog();
    } else {
        CloseDialog();
    }
}

void Dialog::StopBeingModal() {
    IsModal = false;
    RemoveBackdrop();
}

void Dialog::Center() {
    RectTransform().Pin(kMiddle);
}

void Dialog::PlaceAt(Vector2 screenPoint, Vector2 pivot) {
    SetPosition = false;
    RectTransform().SetAnchors(kMiddle, kMiddle);
    RectTransform().SetPivot(pivot);
    Transform().SetLocalPosition({Owner().Parent()->RectTransform().ScreenToLocal(screenPoint), 0});
    // Until it has been laid out its size says nothing, and clamping would move it for no reason.
    if (_started) {
        ForceLayoutPass();
        KeepInSight();
    }
}

void Dialog::MakeDraggable() {
    Owner().Add<DockablePanel>(DockablePanel::Settings{.CanResize = false, .CanDock = false});
}

Node Dialog::CancelButton(std::string text) {
    return GhostButton(std::move(text), [this] { Close(); }).Cancels();
}

void Dialog::OnAttach() {
    Owner().GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
    SetActive(false);
    try {
        Build();
    } catch (...) {
        Owner().Destroy();
        throw;
    }
    if (!Owner().Get<ContentSizeFitter>()) {
        Owner()
            .Add<ContentSizeFitter>(FitMode::PreferredSize, FitMode::PreferredSize)
            .SetParentMargin(Theme::kPageMargin);
    }
    if (CloseBtn) {
        CloseBtn->Clicked.Add([this] { Close(); });
    }
}

void Dialog::OnDestroy() {
    RemoveBackdrop();
    // A window taken away while open, with its screen or without closing, lets the next in turn open once the
    // removal is over.
    if (_started && IsModal && Owner().Parent()) {
        const Handle<Object> container(*Owner().Parent());
        TimerVM::Delay("Dialog.NextInTurn", 0, [container] {
            if (container) {
                OpenNextInTurn(*container.Get());
            }
        });
    }
}

// After the layout has settled: halfway through a pass the size is one that the dialog will never have.
void Dialog::LateUpdate() {
    if (_started) {
        ForceLayoutPass();
        KeepInSight();
        LogShrinking();
    }
}

// A window cut down to a small screen is the first thing to look for when one of its rows is missing.
void Dialog::LogShrinking() {
    for (const Axis axis : {kHorizontal, kVertical}) {
        const float wanted = MeasureOf(Owner(), axis).Preferred;
        const float got = RectTransform().Size()[axis];
        const Vector2 fit{wanted, got};
        if (got >= wanted - 0.5f) {
            _loggedShrink[axis] = {};
        } else if (_loggedShrink[axis] != fit) {
            _loggedShrink[axis] = fit;
            const std::string_view what =
                axis == kHorizontal ? "Shrinking dialog X to canvas " : "Shrinking dialog Y to canvas ";
            Logging::Log("Dialog", "{}{} -> {}", what, std::round(wanted), std::round(got));
        }
    }
}

void Dialog::ShowBackdrop() {
    Backdrop().With<CanvasGroup>().As(_backdrop).Get().SetParent(Owner().Parent());
    _backdrop->SetAlpha(Animate ? 0 : 1);
}

void Dialog::RemoveBackdrop() {
    if (_backdrop) {
        _backdrop->Owner().Destroy();
    }
}

void Dialog::KeepInSight() {
    const auto* panel = Owner().Get<DockablePanel>();
    const bool isDocked = panel && panel->Docked() != SideDockedTo::None;
    if (_started && KeepsInSight && Owner().Parent() && !isDocked) {
        Utility::ClampToParent(Owner(), false, Theme::kPageMargin);
    }
}

void Dialog::PlayScale(Vector3 from, Vector3 to, float seconds, EaseType ease, Action then) {
    const auto apply = [this](Vector3 scale) {
        Transform().SetLocalScale(scale);
        if (_backdrop) {
            _backdrop->SetAlpha(scale.x);
        }
    };
    _tween.StartTween(Vector3TweenZk(seconds, ease, from, to, apply).Then(std::move(then)), this);
}

void Dialog::Closed() {
    RemoveBackdrop();
    const Handle<Object> container(Owner().Parent());
    const bool wasModal = IsModal;
    if (DestroyOnClose) {
        Owner().Destroy();
    } else {
        Transform().SetLocalScale(kFullSize);
        SetActive(false);
    }
    if (wasModal && container) {
        OpenNextInTurn(*container.Get());
    }
}

Object& GenericContainerOf(const StackRef& stack) {
    const ScenePtr& scene = ControllerOf(stack).ActiveScene();
    return scene && scene->CanvasRoot ? *scene->CanvasRoot : PersistantDialogsOf(stack);
}

Object& PersistantDialogsOf(const StackRef& stack) {
    return ControllerOf(stack).PersistantDialogs();
}

}  // namespace quorvel
