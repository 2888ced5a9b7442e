#pragma once

#include <memory>

#include "engine/scene/handle.hpp"

namespace quorvel::engine {

class Object;
class RectTransform;
class Transform;
class UiComponent;

/// A behaviour or element attached to an object with `Object::Add`. Override the hooks you need.
/// `Owner()` is not available in the constructor: set up in `OnAttach`.
class Component : public Tracked {
public:
    virtual ~Component() = default;

    Object& Owner() const;
    engine::Transform& Transform() const;
    engine::RectTransform& RectTransform() const;

    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    /// Enabled, on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const { return _live; }

    /// Shows or hides the whole object that carries this component.
    void SetActive(bool active);

    /// Destroys this component and leaves its object in place.
    void Remove();

    /// Null unless this takes part in layout, painting or input. Spares the hot loops a `dynamic_cast`.
    UiComponent* AsUi() const { return _ui; }

protected:
    Component() = default;
    Component(const Component& other) : Tracked(other), _enabled(other._enabled) {}

    /// Runs once, inside `Object::Add`.
    virtual void OnAttach() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    /// Runs once, before the first frame in which the component is active and enabled.
    virtual void Start() {}
    /// Runs when the component or its object is destroyed, while handles to both still read as set.
    virtual void OnDestroy() {}

    virtual void OnParentChanged() {}
    virtual void OnChildrenChanged() {}
    /// The size of the object's rectangle changed.
    virtual void OnResized() {}
    virtual void OnParentResized() {}

    /// The copy that `Object::Clone` attaches. Components that draw or lay out give one; behaviours give null.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }

private:
    friend class Object;
    friend class Stage;
    friend class engine::RectTransform;
    friend class UiComponent;

    // The defaults take the component off the stage's lists, so that only overriders cost anything per frame.
    virtual void Update() { _wantsUpdate = false; }
    virtual void LateUpdate() { _wantsLateUpdate = false; }

    /// Calls `OnEnable` or `OnDisable` if the state differs from the one last reported.
    void RefreshLiveness();
    void NotifyDestroy();

    Object* _owner = nullptr;
    UiComponent* _ui = nullptr;
    bool _enabled = true;
    bool _live = false;
    bool _dying = false;
    bool _started = false;
    bool _scheduled = false;
    bool _wantsUpdate = true;
    bool _wantsLateUpdate = true;
};

}  // namespace quorvel::engine
