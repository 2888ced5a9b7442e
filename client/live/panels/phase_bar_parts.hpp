#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/ui/animation/tween.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "engine/math/rect.hpp"
#include "engine/ui/node.hpp"

namespace quorvel {

/// A small balloon over a turn bar that says what its phase is for. It points down at a control of the bar, lets
/// the pointer through to the map beneath, and stays made while it is shut, to open again with the phase.
class PhaseBalloon final : public Dialog {
public:
    PhaseBalloon(StackRef stack, std::string name, std::string text);

    engine::LabelRef Label;
    engine::ObjectRef Arrow;
    /// The tip of the arrow: the point that touches the control it points at.
    engine::ObjectRef MagicSpot;

    void SetText(const std::string& text);
    /// Puts the magic spot over the middle of the control, just above its bar, as near as the window allows; the
    /// arrow keeps pointing at it. Nothing moves while the balloon is shut or the control and bar have not moved.
    void PointAt(const engine::Object& control, const engine::Object& bar);

private:
    void Build() override;

    std::string _name;
    std::string _text;
    std::optional<engine::Rect> _placedAt;
    engine::Rect _barAt;
    engine::Rect _cardsAt;
    float _clearRight = 0;
};

/// Makes a bar's balloon, shut, over the screen that the bar is on.
engine::Handle<PhaseBalloon> MakePhaseBalloon(const engine::Component& bar, const StackRef& stack, std::string name,
                                              std::string text = {});

/// A soft ring over a phase button, which fades in while its phase is the selected one.
engine::Node PhaseGlow(engine::ObjectRef& member, std::string name);
/// A phase button with its glow.
engine::Node PhaseChip(engine::ButtonRef& button, engine::ObjectRef& glow, std::string text, std::string glowName);
/// Puts a pulsing ring around a control, hidden until it is wanted; returns the control.
engine::Node PulsingRing(engine::Node control, engine::ObjectRef& member, std::string name, float radius);

/// The glows of a bar's phase buttons. A new fade of a phase replaces that phase's running fade; fades of different
/// phases run side by side.
class PhaseGlows {
public:
    /// The log area, and the phases' names for its lines.
    PhaseGlows(std::string area, std::map<int, std::string> names);

    /// A phase without a glow (confirming) may be selected; it neither fades in nor out.
    void Add(int phase, engine::ObjectRef glow);
    /// Fades the old phase's glow out and the new one's in, in 0.2 s. Selecting the selected phase does nothing.
    void Select(int phase, const engine::Component& owner);
    std::optional<int> Selected() const { return _selected; }
    /// The glow's opacity now, from 0 to 1.
    float Opacity(int phase) const;
    /// Whether a fade of the phase is under way.
    bool IsFading(int phase) const;

private:
    void Fade(int phase, bool in, const engine::Component& owner);
    engine::Object& GlowOf(int phase) const;

    std::string _area;
    std::map<int, std::string> _names;
    std::map<int, engine::ObjectRef> _glows;
    std::map<int, std::unique_ptr<TweenRunnerZk>> _tweens;
    std::optional<int> _selected;
};

}  // namespace quorvel
