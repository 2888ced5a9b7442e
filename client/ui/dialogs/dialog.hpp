#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "client/ui/animation/tween.hpp"
#include "engine/scene/event.hpp"
#include "engine/ui/view.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class SceneStack;

/// A window over a screen. Derive from it, call `DialogWindow` in `Build`, and open it with `ShowDialog`. It keeps
/// to the size of its container, and Escape and the X close it.
class Dialog : public engine::View {
public:
    engine::ButtonRef CloseBtn;

    /// Dims and blocks the rest of its container. Turn it off for a dialog that is used along with the map.
    bool IsModal = true;
    /// Opens in the middle. Otherwise it keeps its place, moved only as far as it takes to be wholly in sight.
    bool SetPosition = true;
    bool Animate = true;
    /// Otherwise closing only hides it, and it can be started again.
    bool DestroyOnClose = true;
    /// Opens beneath the other windows of its container, as a hint does, so that it never covers one of them.
    bool StaysBeneath = false;
    /// Otherwise it may stand partly outside its container, as a window moved aside for the map does.
    bool KeepsInSight = true;
    /// Opens by itself rather than at the player's asking, as a reward or the end of a battle does: while another
    /// window of its container dims the rest, it waits unseen, and windows that wait open one at a time, in the order
    /// they came, as each one before them closes. Set before `StartDialog`; `ShowInTurn` does.
    bool WaitsItsTurn = false;
    EaseType EaseInType = EaseType::EaseOutBack;
    EaseType EaseOutType = EaseType::EaseOutQuad;
    float AnimationDuration = 0.15f;

    /// Raised as each close begins.
    engine::Event<> OnClose;

    SceneStack& Stack() const { return _stack; }

    void StartDialog();
    /// Does nothing, and drops the continuation, unless the dialog is open.
    void CloseDialog(Action cont = {}, std::optional<float> overrideClosingSpeed = std::nullopt);
    void StartOrClose(bool open);
    /// Stops dimming and blocking the rest of its container, for a window that steps aside for the map.
    void StopBeingModal();
    /// What the X and Escape do.
    virtual void Close() { CloseDialog(); }
    /// For a dialog that outlasts screens: returns whether it took the back button. The key presses the X or the
    /// cancel button before it asks, so a dialog asked has neither: a modal one keeps the key from the screen
    /// beneath, which would otherwise go while the dialog stays; one used along with the screen lets it pass.
    virtual bool OnBackButton() { return IsModal; }

    bool IsOpenOrOpening() const { return _started; }
    /// Made, and waiting for the windows before it to close.
    bool IsWaitingItsTurn() const { return _waitingTurn; }
    bool IsAnimating() const { return _tween.IsRunning(); }
    bool IsOpening() const { return _started && IsAnimating(); }
    bool IsClosing() const { return !_started && IsAnimating(); }
    void StopAnimations(bool complete) { _tween.Stop(complete, true); }

    void Center();
    /// Puts a point of the dialog, (0, 1) being its top left corner, on a point of the window, or as near as fits.
    void PlaceAt(engine::Vector2 screenPoint, engine::Vector2 pivot = {0.5f, 0.5f});
    /// Lets the player drag it about.
    void MakeDraggable();

protected:
    explicit Dialog(StackRef stack);

    /// A `DialogFrame` with the X.
    template <engine::NodeLike... Children>
    engine::Node DialogWindow(std::string title, Children&&... children) {
        return DialogFrame(std::move(title), CloseBtn, children...);
    }

    /// A button for the `Actions` that does what the X does.
    engine::Node CancelButton(std::string text = "Cancel");

    void OnAttach() override;
    void OnDestroy() override;

private:
    void LateUpdate() override;

    void ShowBackdrop();
    void RemoveBackdrop();
    void KeepInSight();
    void LogShrinking();
    void PlayScale(engine::Vector3 from, engine::Vector3 to, float seconds, EaseType ease, Action then);
    void Closed();

    SceneStack& _stack;
    engine::CanvasGroupRef _backdrop;
    TweenRunnerZk _tween;
    bool _started = false;
    bool _waitingTurn = false;
    /// What each axis wanted and got when its shrinking was last logged, so that each fit is logged once.
    std::array<engine::Vector2, 2> _loggedShrink{};
};

/// Builds a dialog and leaves it closed. The arguments go to its constructor, after the stack.
template <class T, class... Args>
T& MakeDialog(engine::Object& container, StackRef stack, Args&&... args) {
    return engine::CreateView<T>(&container, stack, std::forward<Args>(args)...);
}

template <class T, class... Args>
T& ShowDialog(engine::Object& container, StackRef stack, Args&&... args) {
    T& dialog = MakeDialog<T>(container, stack, std::forward<Args>(args)...);
    dialog.StartDialog();
    return dialog;
}

/// Like `ShowDialog`, for a window that opens by itself: it waits while another window of the container is open.
template <class T, class... Args>
T& ShowInTurn(engine::Object& container, StackRef stack, Args&&... args) {
    T& dialog = MakeDialog<T>(container, stack, std::forward<Args>(args)...);
    dialog.WaitsItsTurn = true;
    dialog.StartDialog();
    return dialog;
}

/// Closes every dialog of that class in the container.
template <class T>
void CloseDialogsOf(engine::Object& container) {
    for (const engine::Object* child : container.Children()) {
        if (Dialog* open = child->Get<T>()) {
            open->CloseDialog();
        }
    }
}

/// Like `ShowDialog`, but first closes any dialog of the same class in that container.
template <class T, class... Args>
T& ShowSoleDialog(engine::Object& container, StackRef stack, Args&&... args) {
    CloseDialogsOf<T>(container);
    return ShowDialog<T>(container, stack, std::forward<Args>(args)...);
}

/// Like `ShowInTurn`, but first closes, or drops while it waits, any dialog of the same class in that container.
template <class T, class... Args>
T& ShowSoleInTurn(engine::Object& container, StackRef stack, Args&&... args) {
    CloseDialogsOf<T>(container);
    return ShowInTurn<T>(container, stack, std::forward<Args>(args)...);
}

/// The root of the screen that the stack is showing, or its persistent layer if it shows none.
engine::Object& GenericContainerOf(const StackRef& stack);
engine::Object& PersistantDialogsOf(const StackRef& stack);

/// A sole dialog that stays open when the screen changes.
template <class T, class... Args>
T& ShowPersistentDialog(StackRef stack, Args&&... args) {
    return ShowSoleDialog<T>(PersistantDialogsOf(stack), stack, std::forward<Args>(args)...);
}

/// Fills an opener with a dialog over the screen that is showing: `Open::Rules.Fill(Shows<RulesDialog>)`.
template <class T>
inline constexpr auto Shows = [](StackRef stack, auto&&... args) {
    ShowSoleDialog<T>(GenericContainerOf(stack), stack, std::forward<decltype(args)>(args)...);
};

}  // namespace quorvel
