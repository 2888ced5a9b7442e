#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/animation/tween.hpp"
#include "engine/input/input_handler.hpp"
#include "engine/math/rect.hpp"
#include "engine/ui/theme.hpp"
#include "engine/ui/view.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class Tooltip;

/// Shows its object's hint beside the mouse pointer once it has rested there a moment. Phones have no hover, so there
/// it does nothing. Set it with `Utility::SetTooltip`.
class TooltipTrigger final : public engine::InputHandler {
public:
    static constexpr int kDelayMilliseconds = 350;
    static constexpr float kDefaultWidth = 300;

    /// Nothing is shown while it is empty.
    std::string Text;
    /// Below zero, the tooltip is as wide as its text.
    float Width = kDefaultWidth;
    engine::Color TextColor = engine::Theme::kStrongText;
    /// The name of an icon to lead the text, if any.
    std::string Icon;
    bool ShowBackground = true;
    /// Screen rectangles that the hint stands clear of where it can, such as the numbers on a map; one under the
    /// pointer is kept in sight as the control it explains is.
    std::function<std::vector<engine::Rect>()> KeepClearOpt;
    /// Screen rectangles of notices that may open over its control and let the pointer through to it, such as the
    /// balloons over a map: the hint stands clear of them, and moves away when one opens over it.
    std::function<std::vector<engine::Rect>()> GiveWayToOpt;
    /// For a hint over a wide object beneath other panels, such as the map: where it can, the hint stands only where
    /// that object is in sight, clear of the panels and dialogs laid over it.
    engine::Handle<engine::Object> StaysOverOpt;
    /// The tooltip it uses; the shared one unless this is set.
    engine::Handle<Tooltip> Instance;

    void ShowTooltip();
    void HideTooltip();

    /// The trigger whose hint is shown now.
    static TooltipTrigger* ShowingTooltip();

    void OnPointerEnter(const engine::PointerEvent&) override;
    void OnPointerExit(const engine::PointerEvent&) override;

private:
    void OnDestroy() override;

    bool _isPointerEntered = false;
};

/// The hint itself: it places itself beside the pointer, fades and grows in, never takes a click, and closes once its
/// trigger is gone or hidden.
class Tooltip final : public engine::View {
public:
    /// Brings itself in front of everything else when shown.
    bool FocusOnShow = true;
    float Duration = 0.15f;
    EaseType Ease = EaseType::EaseOutQuad;
    bool DeactivateOnClose = true;

    engine::LabelRef Text;
    engine::IconRef Icon;
    engine::PanelRef Background;

    /// Takes the tooltip to the stack's overlay layer. An empty text changes nothing else.
    void Show(StackRef stack, TooltipTrigger* trigger, const std::string& text, const engine::Color& color,
              const std::string& icon, std::optional<float> width, bool showBackground);
    void Close();
    void UpdatePosition();
    void Focus();
    bool IsVisible() const;

    /// The one that triggers share.
    static Tooltip& Shared();

private:
    void Build() override;
    void OnAttach() override;
    void Update() override;
    void Appear();
    void FadeTo(float alpha, engine::Vector3 scale);
    /// The heights, in the parent's space, above and below which the tooltip may stand.
    std::pair<float, float> AnchorSpan(engine::Vector2 pointer, const engine::Rect& area) const;
    /// Whether it stands over a button or another control than its own, which it would hide.
    bool CoversAControl() const;
    /// Whether a notice that its trigger gives way to overlaps it.
    bool OverlapsANotice() const;

    StackRef _stack;
    engine::Handle<TooltipTrigger> _trigger;
    engine::CanvasGroupRef _group;
    bool _deactivate = false;
    /// Counts the shows, so that a late appearance of an earlier one is dropped.
    int _showCount = 0;
    TweenRunnerZk _alphaTweenRunner;
    TweenRunnerZk _scaleTweenRunner;
};

/// A short message at an object, which fades out and goes away by itself.
class FadeOutTooltip final : public engine::View {
public:
    explicit FadeOutTooltip(StackRef stack, std::string message) : _stack(stack), _message(std::move(message)) {}

    engine::LabelRef Label;

    /// The time-out is in milliseconds. With an object to centre on, it stands over that, within the window.
    static FadeOutTooltip& Create(StackRef stack, engine::Object& parent, engine::Object* centerOnOpt,
                                  std::string message, int timeout);
    void StartFadeOut();

private:
    void Build() override;

    StackRef _stack;
    std::string _message;
    TweenRunnerZk _fade;
};

/// Tells two callbacks when the pointer comes onto its object and leaves it.
class HoverHelper final : public engine::InputHandler {
public:
    Action HoverStart;
    Action HoverEnd;

    void OnPointerEnter(const engine::PointerEvent&) override {
        if (HoverStart) {
            HoverStart();
        }
    }
    void OnPointerExit(const engine::PointerEvent&) override {
        if (HoverEnd) {
            HoverEnd();
        }
    }
};

namespace Utility {

/// Gives the object a hover hint, or changes the one it has.
TooltipTrigger& SetTooltip(engine::Object& object, std::string text, float width = TooltipTrigger::kDefaultWidth);

}  // namespace Utility

}  // namespace quorvel
