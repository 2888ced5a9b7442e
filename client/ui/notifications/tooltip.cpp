/*
 * Shows hover explanations through a tooltip that triggers share, and short messages that fade out
 * by themselves. A trigger waits for the pointer to rest, then passes its text and settings to
 * Show, which fills the hidden tooltip and, a moment later, lets Appear lay it out, place it and
 * fade it in. Close reverses the fade. While the tooltip is fully visible, Update watches for a
 * trigger that has gone and for notices that need its place. The shared state holds handles to the
 * tooltip and to the trigger it serves.
 */
#include "client/ui/notifications/tooltip.hpp"

#include <algorithm>
#include <iterator>

#include <glm/geometric.hpp>

#include "client/platform/application/device.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/utility/placement.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/controls/control.hpp"
#include "engine/input/input_system.hpp"
#include "engine/layout/fitters.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// How far from the window's edge the pointer must be for the tooltip to keep to its usual side.
constexpr float kEdgeRoom = 20;
/// Between the tooltip and what it explains.
constexpr float kAnchorGap = 6;
// Compared with the length of the scale vector, not with one axis. (1, 1, 1) has a length of about
// 1.73 and passes; (2, 2, 2), about 3.46, is cut to about 1.1 on each axis.
constexpr float kLargestStartingScale = 1.9f;
constexpr float kFadeOutSeconds = 0.2f;

// Handles, since either object can be destroyed while it is recorded here; an emptied one makes
// Tooltip::Shared build a new tooltip.
struct SharedTooltip {
    Handle<Tooltip> Instance;
    Handle<TooltipTrigger> Showing;
};

SharedTooltip& Shared() {
    return RunState<SharedTooltip>();
}

}  // namespace

TooltipTrigger* TooltipTrigger::ShowingTooltip() {
    return Shared().Showing.Get();
}

void TooltipTrigger::OnPointerEnter(const PointerEvent&) {
    if (Utility::IsMobile()) {
        return;
    }
    if (!TimerVM::IsInited()) {
        LoggingVM::Log("TooltipTrigger", "Ignoring call since Timer is not initialized");
        return;
    }
    _isPointerEntered = true;
    TimerVM::Delay("TooltipTrigger", kDelayMilliseconds, Bind([this] {
                       const InputSystem& input = Input();
                       // Asked after the delay, not before: a pointer that only passed over has
                       // left by now, and a held key or left button means the player is busy with
                       // something else.
                       if (_isPointerEntered && Owner().IsActiveInHierarchy() && !input.AnyKeyHeld() &&
                           !input.IsButtonHeld(MouseButton::Left)) {
                           ShowTooltip();
                       }
                   }));
}

void TooltipTrigger::OnPointerExit(const PointerEvent&) {
    _isPointerEntered = false;
    if (!Utility::IsMobile()) {
        HideTooltip();
    }
}

void TooltipTrigger::ShowTooltip() {
    // A trigger that was given a tooltip of its own keeps it; the others use the shared one.
    if (!Instance) {
        Instance = Tooltip::Shared();
    }
    TooltipTrigger* showing = ShowingTooltip();
    // Only a different tooltip has to be closed. When both triggers use the same one, Show simply
    // refills it.
    if (showing && showing != this && showing->Instance.Get() != Instance.Get()) {
        showing->HideTooltip();
    }
    SceneStack* stack = Utility::TryFindStack(Owner());
    if (!stack) {
        return;
    }
    // A negative Width means as wide as the text needs; 200 means exactly 200.
    Instance->Show(*stack, this, Text, TextColor, Icon, Width < 0 ? std::nullopt : std::optional(Width),
                   ShowBackground);
    Shared().Showing = *this;
}

void TooltipTrigger::HideTooltip() {
    if (Tooltip* tooltip = Instance.Get()) {
        tooltip->Close();
    }
    // Cleared only by the trigger it names, so that one which showed earlier does not wipe out the
    // record of its successor.
    if (ShowingTooltip() == this) {
        Shared().Showing.Reset();
    }
}

void TooltipTrigger::OnDestroy() {
    // The tooltip itself is not closed here: Update finds that the trigger is gone and does it.
    _isPointerEntered = false;
}

Tooltip& Tooltip::Shared() {
    // Qualified, because inside this method the plain name would mean Tooltip::Shared itself.
    Handle<Tooltip>& shared = quorvel::Shared().Instance;
    if (!shared) {
        shared = CreateView<Tooltip>(nullptr);
    }
    return *shared;
}

void Tooltip::OnAttach() {
    View::OnAttach();
    _group = Owner().GetOrAdd<CanvasGroup>();
    // The tooltip must let the pointer through. Otherwise it could come between the pointer and
    // its trigger, and the hit tests in CoversAControl would find the tooltip instead of what lies
    // under it.
    _group->SetInteractable(false);
    _group->SetBlocksRaycasts(false);
    // Build leaves the alpha at 0, so the first Appear grows the tooltip from nothing.
    if (_group->Alpha() != 1) {
        Transform().SetLocalScale(Vector3(0));
    }
}

void Tooltip::Build() {
    Content(FloatingPanel(Row(Glyph(Icon, "info").Hidden(), Paragraph(Text).Grow()).Gap(Theme::kItemGap))
                .Padding(Theme::kItemGap + Theme::kTightGap, Theme::kItemGap)
                .As(Background));
    Owner().Add<ContentSizeFitter>(FitMode::Unconstrained, FitMode::PreferredSize);
    Owner().GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
    // Anchored to the parent's lower left corner with the pivot in the middle, so the anchored
    // position is the tooltip's centre measured from that corner. UpdatePosition relies on both.
    RectTransform().Pin({0, 0});
    RectTransform().SetPivot({0.5f, 0.5f});
    _group = Owner().GetOrAdd<CanvasGroup>();
    _group->SetAlpha(0);
    Owner().SetActive(false);
}

void Tooltip::Show(StackRef stack, TooltipTrigger* trigger, const std::string& text, const Color& color,
                   const std::string& icon, std::optional<float> width, bool showBackground) {
    Assert::Fatal(TryStackOf(stack) != nullptr, "stack is null");
    _stack = stack;
    Owner().SetParent(&ControllerOf(stack).Overlays());
    // By now the tooltip has moved to the new stack's overlays, but its text, trigger and
    // visibility stay as they were.
    if (text.empty()) {
        return;
    }
    Text->SetText(text);
    Text->SetColor(color);
    Icon->Owner().SetActive(!icon.empty());
    if (!icon.empty()) {
        Icon->SetName(icon);
    }
    auto& fitter = Owner().Require<ContentSizeFitter>();
    if (width) {
        fitter.SetMode(kHorizontal, FitMode::Unconstrained);
        RectTransform().SetSize(kHorizontal, *width);
    } else {
        fitter.SetMode(kHorizontal, FitMode::PreferredSize);
    }
    Background->SetEnabled(showBackground);
    Owner().SetActive(false);
    _group->SetAlpha(0);
    _trigger = trigger;
    _deactivate = false;
    // Numbers each request, so that only the latest one appears. Two calls within 5 milliseconds
    // get 1 and 2; the first timer finds the count at 2 and does nothing. A Close in between is
    // caught by _deactivate.
    const int show = ++_showCount;
    TimerVM::Delay("Tooltip", 5, Bind([this, show] {
                       if (!_deactivate && show == _showCount) {
                           Appear();
                       }
                   }));
}

void Tooltip::Appear() {
    // The order matters: the tooltip has to be active for the layout pass, and UpdatePosition
    // reads the size that the pass works out.
    Owner().SetActive(true);
    ForceLayoutPass();
    UpdatePosition();
    if (FocusOnShow) {
        Focus();
    }
    Vector3 scale = Transform().LocalScale();
    if (glm::length(scale) > kLargestStartingScale) {
        scale = glm::normalize(scale) * kLargestStartingScale;
    }
    Transform().SetLocalScale(scale);
    FadeTo(1, Vector3(1));
}

void Tooltip::Close() {
    _trigger.Reset();
    // Set even when there is nothing to fade, since it also calls off an Appear that is still
    // waiting on its timer.
    _deactivate = true;
    if (!_group || !Owner().IsActiveInHierarchy() || !IsEnabled()) {
        return;
    }
    FadeTo(0, Vector3(0));
}

void Tooltip::FadeTo(float alpha, Vector3 scale) {
    // Starting from the current alpha lets a fade that is turned round midway go on without a
    // jump.
    const float from = _group->Alpha();
    _alphaTweenRunner.StartTween(
        FloatTweenZk(Duration, Ease, from, alpha, Bind([this](float value) { _group->SetAlpha(value); }))
            .Then(Bind([this, from, alpha] {
                // Only a fade out that is still wanted hides the object: a Show during the fade
                // clears _deactivate.
                if (from > alpha && DeactivateOnClose && _deactivate) {
                    Owner().SetActive(false);
                }
            })),
        nullptr);
    _scaleTweenRunner.StartTween(
        Vector3TweenZk(Duration, Ease, Transform().LocalScale(), scale, SetLocalScale(Owner())), this);
}

void Tooltip::UpdatePosition() {
    const Object* parent = Owner().Parent();
    if (!parent) {
        return;
    }
    const Vector2 mouse = Input().MousePosition();
    const Vector2 size = RectTransform().Size();
    const Rect area = parent->RectTransform().LocalRect();
    const Vector2 point = parent->RectTransform().ScreenToLocal(mouse);
    // To the left when there is room. A tooltip 200 wide needs 220 between the pointer and the
    // left edge: with 300 it goes left, with 210 right.
    const bool usualLeft = point.x - area.X >= size.x + kEdgeRoom;
    // Above or below the control it explains rather than the pointer alone, so that it never hides the control.
    auto [top, bottom] = AnchorSpan(point, area);
    const TooltipTrigger* trigger = _trigger.Get();
    std::vector<Rect> keepClear = trigger && trigger->KeepClearOpt ? trigger->KeepClearOpt() : std::vector<Rect>();
    if (trigger && trigger->GiveWayToOpt) {
        std::ranges::copy(trigger->GiveWayToOpt(), std::back_inserter(keepClear));
    }
    // An area that the pointer is in widens the span to be avoided: if its upper edge is at 400
    // and top was 350, top becomes 406. The other areas are only checked against each candidate
    // below.
    for (const Rect& kept : keepClear) {
        if (kept.Contains(mouse)) {
            top = std::max(top, parent->RectTransform().ScreenToLocal(kept.Max()).y + kAnchorGap);
            bottom = std::min(bottom, parent->RectTransform().ScreenToLocal(kept.Min()).y - kAnchorGap);
        }
    }
    const bool usualAbove = area.YMax() - top > size.y + kEdgeRoom;
    // The usual side first; then the others, until one leaves every other control in sight. Each is tried at the
    // full size that the tooltip grows to.
    const Vector3 scale = Transform().LocalScale();
    Transform().SetLocalScale(Vector3(1));
    Vector2 first;
    // Candidate 0 is the usual place, 1 changes left and right, 2 changes above and below, and 3
    // changes both.
    for (int candidate = 0; candidate < 4; ++candidate) {
        const bool left = usualLeft != (candidate % 2 == 1);
        const bool above = usualAbove != (candidate >= 2);
        const float x = left ? -size.x / 2 : size.x / 2;
        // An offset from the pointer to the tooltip's centre. With the pointer at 380, top at 406
        // and a height of 40 it is 46, which puts the centre at 426 and the lower edge at 406,
        // just on top.
        const float y = above ? top - point.y + size.y / 2 : bottom - point.y - size.y / 2;
        RectTransform().SetAnchoredPosition(point - Vector2(area.X, area.Y) + Vector2(x, y));
        // Keeping it inside the parent can push it back over something, so the checks come after
        // this and the first place is remembered as clamped.
        Utility::ClampToParent(Owner(), false);
        if (candidate == 0) {
            first = RectTransform().AnchoredPosition();
        }
        const Rect shown = RectTransform().ScreenRect();
        if (!CoversAControl() &&
            std::ranges::none_of(keepClear, [&shown](const Rect& kept) { return kept.Overlaps(shown); })) {
            break;
        }
        // No place was clear, so it goes back to the usual one.
        if (candidate == 3) {
            RectTransform().SetAnchoredPosition(first);
        }
    }
    // Placing must not disturb the growing or shrinking, which goes on from this scale.
    Transform().SetLocalScale(scale);
    LoggingVM::Log("Tooltip", "UpdatePosition set us at {},{} mouse={},{} size={},{}",
                   RectTransform().AnchoredPosition().x, RectTransform().AnchoredPosition().y, mouse.x, mouse.y, size.x,
                   size.y);
    Focus();
}

bool Tooltip::CoversAControl() const {
    const Rect shown = RectTransform().ScreenRect();
    const TooltipTrigger* trigger = _trigger.Get();
    // Nine sample points stand for the whole area. For one of 200 by 40 at the origin they lie at
    // x 20, 100 and 180 and at y 4, 20 and 36, so something small between them is not noticed.
    for (const float u : {0.1f, 0.5f, 0.9f}) {
        for (const float v : {0.1f, 0.5f, 0.9f}) {
            const Object* hit = HitTest({shown.X + u * shown.Width, shown.Y + v * shown.Height});
            // With StaysOverOpt set, a hit on anything outside that object counts as covering,
            // whether or not it is a control.
            if (hit && trigger && trigger->StaysOverOpt && hit != trigger->StaysOverOpt.Get() &&
                !hit->IsInsideOf(*trigger->StaysOverOpt)) {
                return true;
            }
            const Control* control = hit ? hit->GetInParents<Control>() : nullptr;
            // Its own control may lie under it: that is the one the pointer is on.
            if (control && control->IsInteractable() && !(trigger && control->Owner().IsInsideOf(trigger->Owner())) &&
                !(trigger && trigger->Owner().IsInsideOf(control->Owner()))) {
                return true;
            }
        }
    }
    return false;
}

bool Tooltip::OverlapsANotice() const {
    const TooltipTrigger* trigger = _trigger.Get();
    if (!trigger || !trigger->GiveWayToOpt) {
        return false;
    }
    const Rect shown = RectTransform().ScreenRect();
    // Asked afresh at each call, because notices open, move and close while the tooltip is up.
    return std::ranges::any_of(trigger->GiveWayToOpt(),
                               [&shown](const Rect& notice) { return notice.Overlaps(shown); });
}

std::pair<float, float> Tooltip::AnchorSpan(Vector2 pointer, const Rect& area) const {
    const TooltipTrigger* trigger = _trigger.Get();
    if (!trigger) {
        return {pointer.y, pointer.y};
    }
    const Rect screen = trigger->Owner().RectTransform().ScreenRect();
    const engine::RectTransform& parent = Owner().Parent()->RectTransform();
    const Vector2 low = parent.ScreenToLocal(screen.Min());
    const Vector2 high = parent.ScreenToLocal(screen.Max());
    // A control as big as a good part of the window, such as a map, is explained where the pointer is, and so is
    // one that the pointer is not on.
    const bool onIt = pointer.x >= low.x && pointer.x <= high.x && pointer.y >= low.y && pointer.y <= high.y;
    // In an area 900 high, a control from 100 to 130 gives 136 and 94, the gap of 6 included. One
    // taller than 300 gives the pointer's own height twice.
    if (high.y - low.y > area.Height / 3 || !onIt) {
        return {pointer.y, pointer.y};
    }
    return {high.y + kAnchorGap, low.y - kAnchorGap};
}

void Tooltip::Focus() {
    Owner().SetAsLastSibling();
}

bool Tooltip::IsVisible() const {
    // True only at full alpha, so Update leaves a tooltip alone while it fades.
    return _group && _group->Alpha() == 1;
}

void Tooltip::Update() {
    Breadcrumb::Set("Tooltip.Update");
    if (IsVisible() && !_deactivate) {
        const TooltipTrigger* trigger = _trigger.Get();
        if (!trigger || !trigger->Owner().IsActiveInHierarchy()) {
            LoggingVM::Log("Tooltip", "Closing tooltip since trigger object is destroyed or hidden");
            Close();
        } else if (OverlapsANotice()) {
            // A notice opened or moved over it: it stands elsewhere, or goes where there is no room.
            UpdatePosition();
            // Checked again, since UpdatePosition falls back to the usual place when no candidate
            // is clear.
            if (OverlapsANotice()) {
                Close();
            }
        }
    }
}

FadeOutTooltip& FadeOutTooltip::Create(StackRef stack, Object& parent, Object* centerOnOpt, std::string message,
                                       int timeout) {
    auto& tooltip = CreateView<FadeOutTooltip>(&parent, stack, std::move(message));
    // A timeout of 1000 gives a life of about 1.2 seconds, the fade included. After that the
    // object is destroyed, so a caller must not keep the returned reference beyond it.
    TimerVM::Delay("FadeOutTooltip-DontPauseTests", timeout, tooltip.Bind([&tooltip] { tooltip.StartFadeOut(); }));
    if (centerOnOpt) {
        // The size has to be known before the tooltip can be kept within the canvas. Without an
        // object to centre on, it stays where its parent has it.
        ForceLayoutPass();
        tooltip.Transform().SetPosition(centerOnOpt->Transform().Position());
        Utility::ClampToCanvas(tooltip.Owner(), false);
    }
    return tooltip;
}

void FadeOutTooltip::Build() {
    Content(
        FloatingPanel(Line(Label, _message).Centered()).Padding(Theme::kItemGap + Theme::kTightGap, Theme::kItemGap));
    Owner().Add<ContentSizeFitter>(FitMode::PreferredSize, FitMode::PreferredSize);
    Owner().GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
    Owner().GetOrAdd<CanvasGroup>().SetBlocksRaycasts(false);
}

void FadeOutTooltip::StartFadeOut() {
    auto& group = Owner().Require<CanvasGroup>();
    _fade.StartTween(
        FloatTweenZk(kFadeOutSeconds, EaseType::Linear, 1, 0, Bind([&group](float alpha) { group.SetAlpha(alpha); }))
            .Then(Bind([this] { Owner().Destroy(); })),
        this);
}

TooltipTrigger& Utility::SetTooltip(Object& object, std::string text, float width) {
    // An object has one trigger, so a second call replaces its text and width and leaves its other
    // settings alone. A tooltip already showing keeps the old text, as the trigger is read when it
    // is shown.
    auto& trigger = object.GetOrAdd<TooltipTrigger>();
    trigger.Text = std::move(text);
    trigger.Width = width;
    return trigger;
}

}  // namespace quorvel
