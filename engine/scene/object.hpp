#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/paint_memo.hpp"
#include "engine/scene/transform.hpp"

namespace quorvel::engine {

class Stage;

/// A named node of the scene tree, with ordered children and components. Its parent owns it, or the stage if it
/// has none; everyone else holds a `Handle<Object>`.
class Object final : public Tracked {
public:
    /// A new world object, placed in 3D only.
    static Object& Create(std::string name, Object* parent = nullptr);
    /// A new UI object, which also has a layout rectangle: 100 by 100 at the centre of its parent.
    static Object& CreateUi(std::string name, Object* parent = nullptr);

    Object(const Object&) = delete;
    ~Object();

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    /// The names from the root down, joined by slashes.
    std::string Path() const;

    /// Which cameras see the object, 0 to 31.
    int Layer() const { return _layer; }
    void SetLayer(int layer);

    engine::Stage& Stage() const { return _stage; }
    engine::Transform& Transform() const { return *_transform; }
    bool IsUi() const { return _rect != nullptr; }
    /// Throws for a world object.
    engine::RectTransform& RectTransform() const { return _rect ? *_rect : ThrowNotUi(); }

    bool IsActiveSelf() const { return _activeSelf; }
    bool IsActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    /// Null for a root, and for an object that was itself destroyed.
    Object* Parent() const { return _parent; }
    /// Makes this the last child of `parent`, or a root. Local placement is kept unless `worldPositionStays`.
    /// An object put under a destroyed parent is destroyed too.
    void SetParent(Object* parent, bool worldPositionStays = false);
    /// Whether `ancestor` is above this object. An object is not inside itself.
    bool IsInsideOf(const Object& ancestor) const;

    int ChildCount() const { return static_cast<int>(_children.size()); }
    Object& Child(int index) const { return *_children.at(static_cast<std::size_t>(index)); }
    /// A snapshot, safe to walk while the tree changes.
    std::vector<Object*> Children() const;
    /// This object and everything below it, parents first.
    std::vector<Object*> Subtree();
    /// The first descendant with that name, depth first, active or not.
    Object* Find(std::string_view name) const;

    /// Later siblings are drawn over earlier ones.
    int SiblingIndex() const;
    /// An index out of range means the nearest end.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    template <class T, class... Args>
    T& Add(Args&&... args) {
        return static_cast<T&>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
    }

    /// Adds it before the others, so that it paints beneath them.
    template <class T, class... Args>
    T& AddFirst(Args&&... args) {
        T& component = Add<T>(std::forward<Args>(args)...);
        MoveToFront(component);
        return component;
    }

    /// The first component that is a `T` (a class or an interface), or null.
    template <class T>
    T* Get() const {
        for (const auto& component : _components) {
            if (auto* match = dynamic_cast<T*>(component.get())) {
                return match;
            }
        }
        return nullptr;
    }

    /// Like `Get`, but throws when there is none.
    template <class T>
    T& Require() const {
        T* match = Get<T>();
        if (!match) {
            ThrowMissing(typeid(T));
        }
        return *match;
    }

    template <class T>
    T& GetOrAdd() {
        T* existing = Get<T>();
        return existing ? *existing : Add<T>();
    }

    /// The nearest `T` on this object or above it.
    template <class T>
    T* GetInParents() const {
        T* match = Get<T>();
        return match || !_parent ? match : _parent->GetInParents<T>();
    }

    /// The first `T` on this object or below it, depth first, active or not.
    template <class T>
    T* GetInChildren() const {
        T* match = Get<T>();
        for (auto child = _children.begin(); !match && child != _children.end(); ++child) {
            match = (*child)->GetInChildren<T>();
        }
        return match;
    }

    template <class T>
    T& RequireInChildren() const {
        T* match = GetInChildren<T>();
        return match ? *match : Require<T>();
    }

    /// Every `T` on this object.
    template <class T>
    std::vector<T*> GetAll() const {
        std::vector<T*> found;
        Collect(found, false);
        return found;
    }

    /// Every `T` on this object and below it, parents first, active or not.
    template <class T>
    std::vector<T*> GetAllInChildren() const {
        std::vector<T*> found;
        Collect(found, true);
        return found;
    }

    /// Calls a method on each component that implements its interface: `Notify(&ISceneActivated::Activated, anim)`.
    template <class Interface, class... Params, class... Args>
    void Notify(void (Interface::*method)(Params...), const Args&... args) const {
        for (Interface* listener : GetAll<Interface>()) {
            (listener->*method)(args...);
        }
    }

    /// For loops that change nothing; use `GetAll<Component>()` where components may come or go meanwhile.
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    /// A likeness of this subtree: its objects, their placement, and the components that draw and lay out.
    /// Behaviours and listeners are not copied; make a second working screen by calling its layout function again.
    Object& Clone(Object* parent = nullptr) const;

    /// Takes the object and everything below it out of the tree now, and frees them after the frame.
    void Destroy();
    void DestroyChildren();

    /// Asks for a new frame if the object can be seen. Components call it when their look changes.
    void RequestRedraw() const;

    /// The stage's count of changes when this object's own look last changed (which may change how everything below
    /// it looks, such as its opacity or its place), and when anything below it did, or its children came or went.
    std::uint64_t LookChangedAt() const { return _lookChangedAt; }
    std::uint64_t InsideChangedAt() const { return _insideChangedAt; }
    /// Kept by the canvases' painting.
    PaintMemo& Memo() const { return _memo; }

private:
    friend class Component;
    friend class engine::Stage;
    using List = std::vector<std::unique_ptr<Object>>;

    Object(engine::Stage& stage, std::string name, bool isUi);
    static Object& Spawn(std::string name, Object* parent, bool isUi);
    static void CheckPlacement(std::string_view name, bool isUi, const Object* parent);

    template <class T>
    void Collect(std::vector<T*>& found, bool descend) const {
        for (const auto& component : _components) {
            if (auto* match = dynamic_cast<T*>(component.get())) {
                found.push_back(match);
            }
        }
        for (auto child = _children.begin(); descend && child != _children.end(); ++child) {
            (*child)->Collect(found, true);
        }
    }

    Component& Attach(std::unique_ptr<Component> component);
    void MoveToFront(Component& component);
    void Detach(Component& component);
    List& Siblings() const;
    std::unique_ptr<Object> Unlink();
    void ChildrenChanged();
    /// Notes a change below each of the object's parents.
    void MarkInsideOfParents(std::uint64_t change) const;
    void RefreshActive();
    void CollectActiveChanges(std::vector<Component*>& affected, bool top = true);
    [[noreturn]] engine::RectTransform& ThrowNotUi() const;
    [[noreturn]] void ThrowMissing(const std::type_info& type) const;

    engine::Stage& _stage;
    std::string _name;
    std::unique_ptr<engine::Transform> _transform;
    engine::RectTransform* _rect = nullptr;
    Object* _parent = nullptr;
    List _children;
    std::vector<std::unique_ptr<Component>> _components;
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _dying = false;
    mutable std::uint64_t _lookChangedAt = 0;
    mutable std::uint64_t _insideChangedAt = 0;
    mutable PaintMemo _memo;
};

}  // namespace quorvel::engine
