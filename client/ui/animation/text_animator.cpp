/*
 * Pulses a label's colour and size when its text changes, then puts both back. SetTextAnimated
 * sets the text, keeps the former one in the animator attached to the label, and starts
 * BeginAnimation, whose tween ends in Restore. BounceText takes the same path with the text
 * unchanged.
 */
#include "client/ui/animation/text_animator.hpp"

#include <algorithm>

#include "engine/canvas/label.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/theme.hpp"

namespace quorvel {

using namespace engine;

void TextAnimator::BeginAnimation(float duration, std::optional<Color> color, float targetScale,
                                  std::function<bool()> cancelIf) {
    _runner.Stop(false, true);
    Label& label = Owner().Require<Label>();
    // Taken only once, as a pulse started during another would otherwise store a blended colour as
    // the initial one.
    if (!_initialColor) {
        _initialColor = label.GetColor();
    }
    const Color target = color.value_or(Theme::kDanger);
    const Handle<Label> labelHandle = label;
    // Shared, so that copies of the step function see the same test and the same clearing of it.
    auto cancel = std::make_shared<std::function<bool()>>(std::move(cancelIf));
    _runner.StartTween(FloatTweenZk(duration, EaseType::ReturnLinear, 0, 1,
                                    Bind([this, labelHandle, target, targetScale, cancel](float v) {
                                        Label* shown = labelHandle.Get();
                                        if (!shown) {
                                            return;
                                        }
                                        // The test is cleared before the stop, so a step set off
                                        // by stopping cannot cancel a second time.
                                        if (*cancel && (*cancel)()) {
                                            *cancel = nullptr;
                                            _runner.Stop(true, true);
                                            return;
                                        }
                                        // The curve goes from 0 to 1 and back, so a target scale
                                        // of 1.5 gives 1.25 at v = 0.5, 1.5 at the peak and 1 at
                                        // the end.
                                        const float s = 1 + (targetScale - 1) * v;
                                        Transform().SetLocalScale({s, s, 1});
                                        shown->SetColor(Lerp(*_initialColor, target, std::clamp(v, 0.f, 1.f)));
                                    }))
                           .Then(Bind([this] { Restore(); })),
                       this);
}

void TextAnimator::Restore() {
    if (Label* label = Owner().Get<Label>(); label && _initialColor) {
        label->SetColor(*_initialColor);
    }
    Transform().SetLocalScale(Vector3(1));
}

void TextAnimatorExtenz::SetTextAnimated(Label& label, std::string newText, float duration, std::optional<Color> color,
                                         float targetScale, bool force) {
    if (label.Text() == newText && !force) {
        return;
    }
    const std::string old = label.Text();
    label.SetText(std::move(newText));
    // The text is already set by now; only the pulse is skipped, for a first filling or a label
    // out of sight.
    if (old.empty() || !label.Owner().IsActiveInHierarchy()) {
        return;
    }
    auto& animator = label.Owner().GetOrAdd<TextAnimator>();
    // During a pulse the older text is kept: going from "5" to "6" to "7" leaves "5" here, and
    // setting the label's text straight back to "5" then cancels the pulse.
    if (!animator.IsAnimating()) {
        animator.OrigString = old;
    }
    const Handle<Label> handle = label;
    const Handle<TextAnimator> animatorHandle = animator;
    // A bounce keeps its text, so going back to the former text cannot be what ends it.
    std::function<bool()> cancelIf;
    if (label.Text() != animator.OrigString) {
        cancelIf = [handle, animatorHandle] {
            return handle && animatorHandle && handle->Text() == animatorHandle->OrigString;
        };
    }
    animator.BeginAnimation(duration, color.value_or(Theme::kDanger), targetScale, std::move(cancelIf));
}

void TextAnimatorExtenz::BounceText(Label& label, float duration, std::optional<Color> color, float targetScale) {
    // `force` is true because the text equals the present one, which would otherwise return early.
    SetTextAnimated(label, label.Text(), duration, color, targetScale, true);
}

}  // namespace quorvel
