/*
 * Keeps a component's live state in step with its own flag, its object and its destruction, and
 * calls the hooks when that state flips.
 */
#include "engine/scene/component.hpp"

#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {

Object& Component::Owner() const {
    Assert::Fatal(_owner, "The component is not attached yet: set up in OnAttach, not in the constructor");
    return *_owner;
}

Transform& Component::Transform() const {
    return Owner().Transform();
}

RectTransform& Component::RectTransform() const {
    return Owner().RectTransform();
}

void Component::SetEnabled(bool enabled) {
    _enabled = enabled;
    // Before attachment the flag is just stored, as there is no object to ask.
    if (_owner) {
        RefreshLiveness();
    }
}

void Component::SetActive(bool active) {
    Owner().SetActive(active);
}

void Component::Remove() {
    if (_dying) {
        return;
    }
    NotifyDestroy();
    MarkDestroyed();
    Owner().Detach(*this);
}

void Component::RefreshLiveness() {
    const bool live = _enabled && !_dying && _owner->IsActiveInHierarchy();
    if (live == _live) {
        return;
    }
    // Stored before the hooks run, so that a hook which leads back here finds no change and is not
    // repeated.
    _live = live;
    if (_ui && _owner->IsUi()) {
        _owner->RectTransform().InvalidateLayout();
    }
    _owner->RequestRedraw();
    if (live) {
        _owner->Stage().Schedule(*this);
        OnEnable();
    } else {
        OnDisable();
    }
}

void Component::NotifyDestroy() {
    // With _dying set first, RefreshLiveness finds the component no longer live, so a live one
    // gets OnDisable before OnDestroy.
    if (std::exchange(_dying, true)) {
        return;
    }
    // One component's failure must not leave the rest of a subtree half destroyed.
    _owner->Stage().Guard([this] { RefreshLiveness(); });
    _owner->Stage().Guard([this] { OnDestroy(); });
}

}  // namespace quorvel::engine
