/*
 * Slides pages sideways by moving the children of the pager's object, which are looked up again
 * for each operation, so an index refers to their present order. Both pagers tell a page's
 * listeners that it is activated, switch on the pages that must be seen, and hand a tween to their
 * runner. HorizontalSlidingTabs2 remembers an outgoing and an incoming index and places just those
 * two by the progress of the slide. HorizontalSlidingTabs keeps one fractional position instead,
 * from which the offsets of all its pages follow.
 */
#include "client/ui/widgets/sliding_tabs.hpp"

#include <algorithm>
#include <cmath>

#include "client/platform/logging/logging.hpp"
#include "client/platform/scheduling/routines.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/refs.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {
namespace {

std::vector<engine::Object*> ChildrenOf(const engine::Object& owner) {
    return owner.Children();
}

int IndexOf(const std::vector<engine::Object*>& pages, const engine::Object& page) {
    const auto found = std::ranges::find(pages, &page);
    Assert::Fatal(found != pages.end(), "Not our child");
    return static_cast<int>(found - pages.begin());
}

// The page is switched on before its listeners run, so they find it already active.
void Activated(engine::Object& page, std::string_view area) {
    page.SetActive(true);
    Logging::Log(area, "Firing Msg_TabActivated to {}", page.Name());
    for (ITabActivated* listener : page.GetAll<ITabActivated>()) {
        listener->TabActivated();
    }
}

}  // namespace

// The newer pager.

std::vector<engine::Object*> HorizontalSlidingTabs2::Pages() const {
    return ChildrenOf(Owner());
}

engine::Object* HorizontalSlidingTabs2::ActiveChildObj() const {
    const auto pages = Pages();
    return _animatingTo >= 0 && _animatingTo < static_cast<int>(pages.size()) ? pages[_animatingTo] : nullptr;
}

float HorizontalSlidingTabs2::OurWidth() const {
    return Owner().RectTransform().Width();
}

// Equal and opposite insets move the page without changing its width: with x at 100 the left edge
// goes in by 100 and the right edge goes out by 100.
void HorizontalSlidingTabs2::Shift(engine::Object& page, float x) {
    page.RectTransform().Stretch({.Left = x, .Right = -x});
}

void HorizontalSlidingTabs2::ShowOnly(int index) {
    const auto pages = Pages();
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
        pages[i]->SetActive(i == index);
    }
}

// An index outside the children leaves every page hidden and makes ActiveChildObj return null.
void HorizontalSlidingTabs2::Init(int defaultIndex) {
    _initialized = true;
    _animatingTo = defaultIndex;
    for (engine::Object* page : Pages()) {
        Shift(*page, 0);
    }
    ShowOnly(defaultIndex);
}

void HorizontalSlidingTabs2::SetChild(engine::Object& page, bool animate) {
    SetActive(IndexOf(Pages(), page), animate);
}

void HorizontalSlidingTabs2::SetActive(int index, bool animate) {
    MyCoroutines::StartCo(*this, ChangePage(index, animate));
}

// The two pages stay one width apart. At width 400 and percent 0.25, moving right, the outgoing
// page stands at -100 and the incoming one at 300; at percent 1 they stand at -400 and 0. An index
// that matches no child is skipped.
void HorizontalSlidingTabs2::Place(float percent) {
    const auto pages = Pages();
    const float width = OurWidth();
    const auto at = [&](int index) -> engine::Object* {
        return index >= 0 && index < static_cast<int>(pages.size()) ? pages[index] : nullptr;
    };
    if (_animatingFrom) {
        if (engine::Object* outgoing = at(*_animatingFrom)) {
            Shift(*outgoing, _animatingRight ? -percent * width : percent * width);
        }
    }
    if (engine::Object* incoming = at(_animatingTo)) {
        Shift(*incoming, _animatingRight ? (1 - percent) * width : -(1 - percent) * width);
    }
}

Routine HorizontalSlidingTabs2::ChangePage(int index, bool animate) {
    // The first change places the pages without a slide, whatever `animate` says.
    if (!_initialized) {
        Init(index);
        co_return;
    }
    const std::string token = RandomUtility::GenerateToken(14, 19, true);
    Logging::Log("HorizontalSlidingTabs2", "{}: Tween stopping due to SetActiveCo", token);
    _tween.Stop(true, true);

    const auto pages = Pages();
    Activated(*pages.at(index), "HorizontalSlidingTabs2");
    if (index == _animatingTo) {
        Logging::Log("HorizontalSlidingTabs2", "Ignoring SetChild since it's already the active child");
        co_return;
    }
    if (!animate) {
        // With no outgoing page, Place(1) moves the chosen page alone, to an offset of 0, which
        // clears any offset an earlier slide left on it.
        _animatingFrom.reset();
        _animatingTo = index;
        ShowOnly(index);
        Place(1);
        co_return;
    }
    // An outgoing page still recorded from an unfinished change would stay active once its index
    // is overwritten. If it is the very page now asked for, it is switched on again below.
    if (_animatingFrom && *_animatingFrom < static_cast<int>(pages.size())) {
        pages[*_animatingFrom]->SetActive(false);
    }
    // The order matters, since the old _animatingTo supplies both the outgoing page and the
    // direction. From 1 to 3 the new page enters from the right; from 3 to 1 it enters from the
    // left.
    _animatingFrom = _animatingTo;
    _animatingRight = _animatingTo < index;
    _animatingTo = index;
    pages[index]->SetActive(true);
    // Puts the new page a full width aside, so that it does not cover the old one during the wait.
    Place(0);

    // The new page gets its layout before it moves.
    co_yield NextFrame();
    co_yield NextFrame();
    engine::ForceLayoutPass();
    Logging::Log("HorizontalSlidingTabs2", "{}: Tween Starting", token);
    Tween slide = FloatTweenZk(Duration, Ease, 0, 1, [this](float percent) { Place(percent); });
    slide.OnFinish = [this, token] {
        Logging::Log("HorizontalSlidingTabs2", "{}: Tween OnFinish", token);
        Place(1);
        // The children may have changed during the slide, so they are read and checked again. The
        // last test keeps the page on display from being hidden.
        const auto now = Pages();
        if (_animatingFrom && *_animatingFrom < static_cast<int>(now.size()) && *_animatingFrom != _animatingTo) {
            now[*_animatingFrom]->SetActive(false);
        }
        _animatingFrom.reset();
    };
    _tween.StartTween(std::move(slide), this, false, true);
}

// The older pager.

std::vector<engine::Object*> HorizontalSlidingTabs::Pages() const {
    return ChildrenOf(Owner());
}

engine::Object* HorizontalSlidingTabs::ActiveChildObj() const {
    const auto pages = Pages();
    return _activeChild >= 0 && _activeChild < static_cast<int>(pages.size()) ? pages[_activeChild] : nullptr;
}

void HorizontalSlidingTabs::Init(int defaultIndex) {
    _initialized = true;
    _activeChild = defaultIndex;
    _currentPosition = static_cast<float>(defaultIndex);
    UpdatePositions(true);
}

// At width 400 and position 1.25, pages 0, 1 and 2 stand at -500, -100 and 300. With
// `setVisibility` pages 1 and 2 are then active, being less than one page away; at a whole
// position just one page is.
void HorizontalSlidingTabs::UpdatePositions(bool setVisibility) {
    const auto pages = Pages();
    const float width = Owner().RectTransform().Width();
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
        const float x = width * (static_cast<float>(i) - _currentPosition);
        pages[i]->RectTransform().Stretch({.Left = x, .Right = -x});
        if (setVisibility) {
            const float distance = static_cast<float>(i) - _currentPosition;
            pages[i]->SetActive(distance > -1 && distance < 1);
        }
    }
}

void HorizontalSlidingTabs::SetActive(int index, bool animate, bool dontAnimateOnFlypast) {
    SetChild(*Pages().at(index), animate, dontAnimateOnFlypast);
}

void HorizontalSlidingTabs::SetChild(engine::Object& page, bool animate, bool dontAnimateOnFlypast) {
    Activated(page, "HorizontalSlidingTabs");
    if (!_initialized) {
        Init(0);
        return;
    }
    const auto pages = Pages();
    const int target = IndexOf(pages, page);
    // This must be worked out before _activeChild changes, as it measures the jump from the old
    // page. With the flag set, going from 0 to 1 slides, while going from 0 to 2 does not.
    const bool animated = animate && (!dontAnimateOnFlypast || std::abs(_activeChild - target) < 2);
    _activeChild = target;

    if (!ConfigurationVM::IsAutomatedTest()) {
        // Every page that the slide passes must be active. From position 0.4 to page 2 these are
        // pages 0 to 2; from 2.6 back to page 1 they are pages 1 to 3.
        const int first = target > _currentPosition ? static_cast<int>(std::floor(_currentPosition)) : target;
        const int last = target > _currentPosition ? target : static_cast<int>(std::ceil(_currentPosition));
        for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
            pages[i]->SetActive(i >= first && i <= last);
        }
    }
    engine::ForceLayoutPass();
    _tween.Stop(false, false);

    Tween slide = FloatTweenZk(Duration, Ease, _currentPosition, static_cast<float>(target), [this](float position) {
        _currentPosition = position;
        UpdatePositions(false);
    });
    slide.OnFinish = [this, shown = engine::ObjectRef(page)] {
        if (!ConfigurationVM::IsAutomatedTest() && shown) {
            for (engine::Object* each : Pages()) {
                each->SetActive(each == &*shown);
            }
        }
    };
    _tween.StartTween(std::move(slide), this, false, true);
    // A change without animation takes the same path and stops its tween at once; without this it
    // would slide for the full Duration.
    if (!animated) {
        _tween.Stop(true, true);
    }
}

}  // namespace quorvel
