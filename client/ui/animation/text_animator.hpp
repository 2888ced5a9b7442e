#pragma once

#include <functional>
#include <optional>
#include <string>

#include "client/ui/animation/tween.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/refs.hpp"

namespace quorvel {

/// Makes a label swell and flash in a colour for a moment, as when a number on it changes.
class TextAnimator final : public engine::Component {
public:
    /// The text before the present run of animations.
    std::string OrigString;

    /// Ends at once, back to the label's first colour and size, when `cancelIf` comes true.
    void BeginAnimation(float duration, std::optional<engine::Color> color, float targetScale,
                        std::function<bool()> cancelIf = {});
    bool IsAnimating() const { return _runner.IsRunning(); }

private:
    void Restore();

    TweenRunnerZk _runner;
    /// The label's colour before its first animation, kept whatever other code does to it since.
    std::optional<engine::Color> _initialColor;
};

namespace TextAnimatorExtenz {

/// Sets the text, and animates the change unless the label was empty or is hidden. Red unless told otherwise.
void SetTextAnimated(engine::Label& label, std::string newText, float duration = 0.5f,
                     std::optional<engine::Color> color = std::nullopt, float targetScale = 1.3f, bool force = false);
/// Animates the text that the label shows.
void BounceText(engine::Label& label, float duration = 0.5f, std::optional<engine::Color> color = std::nullopt,
                float targetScale = 1.3f);

}  // namespace TextAnimatorExtenz

}  // namespace quorvel
