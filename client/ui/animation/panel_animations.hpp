#pragma once

#include "client/ui/animation/tween.hpp"
#include "engine/ui/node.hpp"

namespace quorvel {

/// Opens and shuts a panel by sliding its one child into and out of view, along the row or column that it stands in.
/// Make one with `SlidingPanel`.
class PanelSlideAnimation final : public engine::Component {
public:
    float Duration = 0.2f;
    EaseType Easing = EaseType::EaseOutQuad;
    /// A neighbour that grows and shrinks with the panel.
    engine::Handle<engine::LayoutElement> SpacerOpt;
    float SpacerExpandedSize = 0;

    bool IsExpanded() const { return _expanded; }
    void ExpandOrCollapse(bool expand, bool animate = true);

private:
    engine::Axis SlideAxis() const;
    void Slide(engine::Axis axis, float from);
    void Rest(engine::Axis axis);

    bool _expanded = true;
    TweenRunnerZk _tween;
};

/// While it is shut the panel is inactive, so it leaves no gap in its column.
engine::Node SlidingPanel(engine::Handle<PanelSlideAnimation>& member, engine::Node content, bool expanded = false);

/// Marks content that is on its way out, which the click gate ignores.
class AnimatingOutIndicator final : public engine::Component {};

/// Shows one child of a container at a time, and slides from each to the next. It starts by hiding them all.
class AnimateSwapper {
public:
    explicit AnimateSwapper(engine::Object& parent);

    engine::Object* Current() const { return _current.Get(); }
    void Populate(engine::Object& child);
    bool IsSwapping() const { return _tween.IsRunning(); }

private:
    engine::Handle<engine::Component> _clip;
    engine::ObjectRef _current;
    TweenRunnerZk _tween;
};

}  // namespace quorvel
