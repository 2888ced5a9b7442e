#pragma once

#include <optional>
#include <vector>

#include "client/platform/scheduling/routines.hpp"
#include "client/ui/animation/easing.hpp"
#include "client/ui/animation/tween.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/handle.hpp"

namespace quorvel {

/// A page of a pager hears this each time it is shown, even when it already was the page on display.
class ITabActivated {
public:
    virtual ~ITabActivated() = default;
    virtual void TabActivated() = 0;
};

/// Pages side by side, of which one is in sight; a change slides the new page in and the old one out. The children of
/// its object are the pages, in order; it moves them only sideways, keeping their size.
class HorizontalSlidingTabs2 final : public engine::Component {
public:
    float Duration = 0.3f;
    EaseType Ease = EaseType::EaseOutQuad;

    void Init(int defaultIndex);
    /// The page must be one of the children.
    void SetChild(engine::Object& page, bool animate);
    void SetActive(int index, bool animate);

    int ActiveChild() const { return _animatingTo; }
    engine::Object* ActiveChildObj() const;
    bool IsAnimating() const { return _tween.IsRunning(); }
    bool TabIsActive(const engine::Object& page) const { return ActiveChildObj() == &page; }

private:
    Routine ChangePage(int index, bool animate);
    std::vector<engine::Object*> Pages() const;
    float OurWidth() const;
    void Place(float percent);
    static void Shift(engine::Object& page, float x);
    void ShowOnly(int index);

    bool _initialized = false;
    std::optional<int> _animatingFrom;
    int _animatingTo = 0;
    bool _animatingRight = false;
    TweenRunnerZk _tween;
};

/// The older pager, for step-by-step wizards: a new slide starts where a running one has got to, and with the
/// fly-past flag a jump of more than one page is not animated.
class HorizontalSlidingTabs final : public engine::Component {
public:
    float Duration = 0.3f;
    EaseType Ease = EaseType::EaseOutQuad;

    void Init(int defaultIndex);
    void SetChild(engine::Object& page, bool animate, bool dontAnimateOnFlypast = false);
    void SetActive(int index, bool animate, bool dontAnimateOnFlypast = false);

    int ActiveChild() const { return _activeChild; }
    engine::Object* ActiveChildObj() const;
    bool IsAnimating() const { return _tween.IsRunning(); }
    bool TabIsActive(const engine::Object& page) const { return ActiveChildObj() == &page; }
    /// The page index at the left edge, fractional during a slide.
    float CurrentPosition() const { return _currentPosition; }

    void UpdatePositions(bool setVisibility);

private:
    std::vector<engine::Object*> Pages() const;

    bool _initialized = false;
    int _activeChild = 0;
    float _currentPosition = 0;
    TweenRunnerZk _tween;
};

}  // namespace quorvel
