/*
 * Slides panels open and shut, and slides one child of a container out as another comes in. Both
 * animations force a layout pass to measure, hold the moving parts out of normal layout while a
 * tween runs, and hand them back in its finish step. Either one stops its running tween before it
 * starts anew.
 */
#include "client/ui/animation/panel_animations.hpp"

#include <cmath>

#include "engine/layout/linear_layout_group.hpp"
#include "engine/ui/ui.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kSwapSeconds = 0.5f;

void IgnoreLayout(Object& object, bool ignore) {
    object.GetOrAdd<LayoutElement>().SetIgnoreLayout(ignore);
}

/// Sizes the panel as if its content were not there, by a group's own means.
void FreezeContent(Object& panel, bool frozen) {
    panel.Require<LayoutGroup>().SetEnabled(!frozen);
    panel.Require<Mask>().SetEnabled(frozen);
}

void SetAnchoredX(const ObjectRef& object, float x) {
    if (object) {
        object->RectTransform().SetAnchoredPosition({x, object->RectTransform().AnchoredPosition().y});
    }
}

}  // namespace

void PanelSlideAnimation::ExpandOrCollapse(bool expand, bool animate) {
    // Stopped before `_expanded` changes, because the finish step of the running tween reads that
    // field through Rest.
    _tween.Stop(true, true);
    const Axis axis = SlideAxis();
    const bool changes = std::exchange(_expanded, expand) != expand;
    // Without a visible parent there is nothing to watch, so the panel goes straight to its final
    // state. An unchanged state also ends in Rest, which is harmless to repeat.
    if (changes && animate && Owner().Parent() && Owner().Parent()->IsActiveInHierarchy()) {
        Slide(axis, expand ? 0 : RectTransform().Size()[axis]);
    } else {
        Rest(axis);
    }
}

Axis PanelSlideAnimation::SlideAxis() const {
    // A panel with no parent, or whose parent is not a row or column, slides vertically.
    const auto* group = Owner().Parent() ? Owner().Parent()->Get<LinearLayoutGroup>() : nullptr;
    return group ? group->Direction() : kVertical;
}

void PanelSlideAnimation::Slide(Axis axis, float from) {
    // A shut panel is inactive and takes no part in layout, so it must be switched on before the
    // pass that measures its full size.
    SetActive(true);
    ForceLayoutPass();
    const Vector2 fullSize = RectTransform().Size();
    const float to = _expanded ? fullSize[axis] : 0;
    // The spacer runs from here to SpacerExpandedSize minus this value: with a size of 8 it goes
    // from 0 to 8 on opening and from 8 to 0 on closing.
    const float spacerFrom = _expanded ? 0 : SpacerExpandedSize;
    const Axis across = axis == kVertical ? kHorizontal : kVertical;
    // The frozen group no longer passes on its content's size, so the size across the slide is
    // pinned until the tween finishes.
    Owner().GetOrAdd<LayoutElement>().SetPreferred(across, fullSize[across]);
    FreezeContent(Owner(), true);

    // With a full size of 100 and a current size of 30, the content is placed at -70, so its last
    // 30 units show.
    const auto step = [=, this](float progress) {
        const float size = std::lerp(from, to, progress);
        Owner().Require<LayoutElement>().SetFixed(axis, size);
        // The content keeps its size and hangs from the moving edge.
        Owner().Child(0).RectTransform().Place(axis, size - fullSize[axis], fullSize[axis]);
        if (SpacerOpt) {
            SpacerOpt->SetPreferred(axis, std::lerp(spacerFrom, SpacerExpandedSize - spacerFrom, progress));
        }
    };
    const auto finish = [=, this] {
        Owner().Require<LayoutElement>().Set(axis, {});
        Owner().Require<LayoutElement>().SetPreferred(across, kUnset);
        Rest(axis);
    };
    _tween.StartTween(FloatTweenZk(Duration, Easing, 0, 1, step).Then(finish), this);
}

void PanelSlideAnimation::Rest(Axis axis) {
    FreezeContent(Owner(), false);
    SetActive(_expanded);
    if (SpacerOpt) {
        SpacerOpt->SetPreferred(axis, _expanded ? SpacerExpandedSize : 0);
    }
}

Node SlidingPanel(Handle<PanelSlideAnimation>& member, Node content, bool expanded) {
    const Node panel = Column(content).Named("SlidingPanel").With<Mask>().With<PanelSlideAnimation>().As(member);
    // The new component counts as expanded by default, so this call brings it to the wanted state
    // without a slide.
    member->ExpandOrCollapse(expanded, false);
    return panel;
}

AnimateSwapper::AnimateSwapper(Object& parent) : _clip(parent.GetOrAdd<Mask>()) {
    // It clips only while two children slide, so that what a child lets stick out shows the rest of the time.
    _clip->SetEnabled(false);
    for (Object* child : parent.Children()) {
        child->SetActive(false);
    }
}

void AnimateSwapper::Populate(Object& child) {
    if (_current == &child) {
        return;
    }
    _tween.Stop(true, true);
    const ObjectRef incoming = child;
    const ObjectRef outgoing = std::exchange(_current, incoming);
    child.SetActive(true);
    // The first child shown has nothing to replace, so it appears without a slide.
    if (!outgoing) {
        return;
    }
    // Taken out of layout before the pass, so that the incoming child's resting place is measured
    // as if it were alone.
    IgnoreLayout(*outgoing, true);
    outgoing->Add<AnimatingOutIndicator>();
    ForceLayoutPass();

    const float width = _clip->RectTransform().Width();
    const float incomingRest = child.RectTransform().AnchoredPosition().x;
    const float outgoingRest = outgoing->RectTransform().AnchoredPosition().x;
    // Both move to the right by one width. At width 300 and progress 0.5 the incoming child is 150
    // left of its rest and the outgoing one 150 right of its own.
    const auto step = [=](float progress) {
        // A layout pass would put the incoming child straight back, so any that is due comes first.
        ForceLayoutPass();
        SetAnchoredX(incoming, incomingRest + (progress - 1) * width);
        SetAnchoredX(outgoing, outgoingRest + progress * width);
    };
    // Holds handles and tests them, since the container or the outgoing child may be destroyed
    // during the slide.
    const auto finish = [outgoing, clip = _clip] {
        if (clip) {
            clip->SetEnabled(false);
        }
        if (outgoing) {
            outgoing->SetActive(false);
            outgoing->Require<AnimatingOutIndicator>().Remove();
            IgnoreLayout(*outgoing, false);
        }
    };
    _clip->SetEnabled(true);
    _tween.StartTween(FloatTweenZk(kSwapSeconds, EaseType::EaseInQuad, 0, 1, step).Then(finish), _clip.Get());
}

}  // namespace quorvel
