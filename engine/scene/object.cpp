/*
 * Builds, moves, copies and destroys the nodes of the scene tree, and tells components what
 * changed around them. The list an object sits in owns it, its parent's `_children` or the stage's
 * `_roots`, so a move is an `Unlink` followed by an insertion. Flags and links are settled before
 * hooks run, because hooks may change the tree again. Destroying only unlinks: the memory stays on
 * the stage's dead lists until `FreeDestroyed`. Visible changes take a number from the stage,
 * which is stored on the object and on those above it.
 */
#include "engine/scene/object.hpp"

#include <algorithm>
#include <limits>

#include "engine/scene/stage.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {
namespace {

/// Searches from the back, where new objects are.
template <class T>
auto FindOwned(std::vector<std::unique_ptr<T>>& list, const T& item) {
    const auto found = std::find_if(list.rbegin(), list.rend(), [&](const auto& each) { return each.get() == &item; });
    Assert::Fatal(found != list.rend(), "The object has been destroyed");
    // The base of a reverse iterator lies one past the element it stands for. A match at index 2
    // has its base at 3, and the step back gives 2 again.
    return std::prev(found.base());
}

template <class T>
std::unique_ptr<T> TakeOwned(std::vector<std::unique_ptr<T>>& list, const T& item) {
    const auto found = FindOwned(list, item);
    // Ownership leaves the slot first, so the erase removes an empty pointer and the item lives
    // on. The others keep their order.
    auto taken = std::move(*found);
    list.erase(found);
    return taken;
}

}  // namespace

Object::Object(engine::Stage& stage, std::string name, bool isUi) : _stage(stage), _name(std::move(name)) {
    if (isUi) {
        auto rect = std::make_unique<engine::RectTransform>(*this);
        // `_transform` owns the rectangle and `_rect` is a second, typed view of the same object.
        // It stays null for world objects, which is what `IsUi` tests.
        _rect = rect.get();
        _transform = std::move(rect);
    } else {
        _transform = std::make_unique<engine::Transform>(*this);
    }
}

Object::~Object() = default;

Object& Object::Create(std::string name, Object* parent) {
    return Spawn(std::move(name), parent, false);
}

Object& Object::CreateUi(std::string name, Object* parent) {
    return Spawn(std::move(name), parent, true);
}

// A layout places only what has a rectangle, and a rectangle means nothing among world objects.
void Object::CheckPlacement(std::string_view name, bool isUi, const Object* parent) {
    Assert::Fatal(!parent || parent->IsUi() == isUi, "Child {} {} a layout rectangle", name,
                  isUi ? "should not have" : "should have");
}

// The placement is checked before anything is made, so a refused parent leaves no stray object.
// The new object starts as a root, and `SetParent` then moves it or, for a null parent, returns at
// once. Under a dying parent the returned object is already destroyed, but its memory lasts until
// the stage frees it.
Object& Object::Spawn(std::string name, Object* parent, bool isUi) {
    CheckPlacement(name, isUi, parent);
    engine::Stage& stage = engine::Stage::Current();
    Object& object = *stage._roots.emplace_back(new Object(stage, std::move(name), isUi));
    object.SetParent(parent);
    return object;
}

std::string Object::Path() const {
    return _parent ? _parent->Path() + "/" + _name : _name;
}

void Object::SetLayer(int layer) {
    Assert::Fatal(layer >= 0 && layer < 32, "No such layer: {}", layer);
    if (std::exchange(_layer, layer) != layer) {
        RequestRedraw();
    }
}

void Object::SetActive(bool active) {
    if (std::exchange(_activeSelf, active) == active) {
        return;
    }
    if (_rect) {
        // This happens even if an inactive ancestor keeps the object hidden and `RefreshActive`
        // finds nothing to change.
        _rect->InvalidateLayout();
    }
    RefreshActive();
}

void Object::RefreshActive() {
    // Every flag is settled before any hook runs, because hooks look at, and change, the tree.
    std::vector<Component*> affected;
    CollectActiveChanges(affected);
    for (Component* component : affected) {
        // Each hook has its own guard, so one that throws does not keep the rest from running.
        _stage.Guard([component] { component->RefreshLiveness(); });
    }
}

void Object::CollectActiveChanges(std::vector<Component*>& affected, bool top) {
    const bool active = _activeSelf && !_dying && (!_parent || _parent->_activeInHierarchy);
    // An unchanged flag ends the walk here, since the flags below depend on it. When a parent is
    // switched on above a child that is itself switched off, the child computes false again and
    // its subtree is skipped.
    if (std::exchange(_activeInHierarchy, active) == active) {
        return;
    }
    // Only the object at the top of the change tells its parents: those below it are inside it.
    _lookChangedAt = _stage.NoteChange();
    if (top) {
        MarkInsideOfParents(_lookChangedAt);
    }
    Collect(affected, false);
    for (const auto& child : _children) {
        child->CollectActiveChanges(affected, false);
    }
}

void Object::SetParent(Object* parent, bool worldPositionStays) {
    if (parent == _parent || _dying) {
        return;
    }
    // Both checks come before any change, so a failure leaves the tree as it was. Without the
    // first, a cycle would form and the walks up the parents would not end.
    Assert::Fatal(!parent || (parent != this && !parent->IsInsideOf(*this)), "{} cannot be put inside itself", _name);
    CheckPlacement(_name, IsUi(), parent);

    // This has to be read while the old parent is still linked, because the matrix is computed
    // through `_parent`.
    const Matrix4 world = worldPositionStays ? _transform->LocalToWorld() : Matrix4(1);
    Object* previous = _parent;
    // `Unlink` finds the owning list through `_parent`, so it must run before the assignment.
    // After it, `Siblings` means the new list.
    auto self = Unlink();
    _parent = parent;
    Siblings().push_back(std::move(self));

    if (_rect) {
        // The size and anchor point depend on the new parent, and setting the world placement
        // below subtracts that anchor point.
        _rect->RefreshSize();
        _rect->InvalidateLayout();
    }
    if (worldPositionStays) {
        _transform->SetLocalToWorld(world);
    }
    RefreshActive();
    RequestRedraw();
    for (Object* affected : {previous, parent}) {
        if (affected) {
            affected->ChildrenChanged();
        }
    }
    Notify(&Component::OnParentChanged);
    if (parent && parent->_dying) {
        Destroy();
    }
}

bool Object::IsInsideOf(const Object& ancestor) const {
    return _parent && (_parent == &ancestor || _parent->IsInsideOf(ancestor));
}

std::vector<Object*> Object::Children() const {
    std::vector<Object*> children(_children.size());
    std::ranges::transform(_children, children.begin(), [](const auto& child) { return child.get(); });
    return children;
}

std::vector<Object*> Object::Subtree() {
    std::vector<Object*> subtree;
    std::vector<Object*> pending{this};
    while (!pending.empty()) {
        // Children are pushed last to first, so the first is popped next. If A holds B and C, and
        // B holds D, the result is A, B, D, C.
        const Object* next = subtree.emplace_back(pending.back());
        pending.pop_back();
        for (auto child = next->_children.rbegin(); child != next->_children.rend(); ++child) {
            pending.push_back(child->get());
        }
    }
    return subtree;
}

Object* Object::Find(std::string_view name) const {
    for (const auto& child : _children) {
        if (Object* found = child->_name == name ? child.get() : child->Find(name)) {
            return found;
        }
    }
    return nullptr;
}

int Object::SiblingIndex() const {
    return static_cast<int>(FindOwned(Siblings(), *this) - Siblings().begin());
}

void Object::SetSiblingIndex(int index) {
    if (_dying) {
        return;
    }
    List& siblings = Siblings();
    // The list holds at least this object, so the upper bound is never below zero.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (index == SiblingIndex()) {
        return;
    }
    auto self = Unlink();
    // The index counts positions after the removal. Moving A to 1 in A, B, C leaves B, C, and the
    // insertion gives B, A, C.
    siblings.insert(siblings.begin() + index, std::move(self));
    RequestRedraw();
    if (_parent) {
        _parent->ChildrenChanged();
    }
}

void Object::SetAsLastSibling() {
    SetSiblingIndex(std::numeric_limits<int>::max());
}

Object& Object::Clone(Object* parent) const {
    Object& copy = Spawn(_name, nullptr, IsUi());
    copy._layer = _layer;
    // The flag is copied before the components arrive, so `Attach` refreshes their liveness
    // against it.
    copy.SetActive(_activeSelf);
    copy._transform->CopyFrom(*_transform);
    for (const auto& component : _components) {
        if (auto likeness = component->Clone()) {
            copy.Attach(std::move(likeness));
        }
    }
    for (const auto& child : _children) {
        child->Clone(&copy);
    }
    // Attached last, since `parent` may lie inside the subtree being copied.
    copy.SetParent(parent);
    return copy;
}

void Object::Destroy() {
    // Setting the flag first makes a second call from a hook return here.
    if (IsDestroyed() || std::exchange(_dying, true)) {
        return;
    }
    // A dying object counts as inactive, so components below learn that they are no longer active
    // before they hear of the destruction. The object is still in the tree at this point.
    RefreshActive();
    for (Object* object : Subtree()) {
        // From here `SetParent` and `SetSiblingIndex` do nothing for these objects, so destroy
        // hooks cannot move them out of the subtree.
        object->_dying = true;
    }
    for (Component* component : GetAllInChildren<Component>()) {
        component->NotifyDestroy();
    }
    // The subtree is walked again because the destroy hooks may have changed it.
    for (Object* object : Subtree()) {
        object->MarkDestroyed();
        for (const auto& component : object->_components) {
            component->MarkDestroyed();
        }
    }

    // `Unlink` needs `_parent` to find the list, so the link is cleared only afterwards.
    _stage._deadObjects.push_back(Unlink());
    if (Object* parent = std::exchange(_parent, nullptr)) {
        parent->ChildrenChanged();
    }
}

void Object::DestroyChildren() {
    // `Destroy` removes the child from `_children`, so the loop walks a snapshot. A child that a
    // hook has already destroyed is passed over by the check in `Destroy`.
    for (Object* child : Children()) {
        child->Destroy();
    }
}

void Object::RequestRedraw() const {
    // A hidden object leaves no stamp; `CollectActiveChanges` gives it a new one when it becomes
    // active.
    if (_activeInHierarchy) {
        _lookChangedAt = _stage.NoteChange();
        MarkInsideOfParents(_lookChangedAt);
    }
}

void Object::MarkInsideOfParents(std::uint64_t change) const {
    for (const Object* above = _parent; above; above = above->_parent) {
        above->_insideChangedAt = change;
    }
}

Component& Object::Attach(std::unique_ptr<Component> owned) {
    Component& component = *_components.emplace_back(std::move(owned));
    // The owner is set before `OnAttach`, so the hook can reach it.
    component._owner = this;
    component.OnAttach();
    // A component added to a dying object missed the walk in `Destroy`, so it is ended here. It
    // stays in the list and is freed with the object.
    if (_dying) {
        component.NotifyDestroy();
        component.MarkDestroyed();
    }
    component.RefreshLiveness();
    return component;
}

void Object::MoveToFront(Component& component) {
    const auto found = FindOwned(_components, component);
    // Only the found component jumps: A, B, C with C found becomes C, A, B.
    std::rotate(_components.begin(), found, std::next(found));
    RequestRedraw();
}

void Object::Detach(Component& component) {
    // The component outlives this call, so it may be detached while one of its own methods is
    // running.
    _stage._deadComponents.push_back(TakeOwned(_components, component));
}

Object::List& Object::Siblings() const {
    return _parent ? _parent->_children : _stage._roots;
}

std::unique_ptr<Object> Object::Unlink() {
    return TakeOwned(Siblings(), *this);
}

void Object::ChildrenChanged() {
    if (_dying) {
        return;
    }
    if (_rect) {
        _rect->InvalidateLayout();
    }
    // What the children paint can still be reused; this object's own painting and their order are new.
    if (_activeInHierarchy) {
        _insideChangedAt = _stage.NoteChange();
        MarkInsideOfParents(_insideChangedAt);
    }
    Notify(&Component::OnChildrenChanged);
}

RectTransform& Object::ThrowNotUi() const {
    Assert::Fail("{} is not a UI object", Path());
}

void Object::ThrowMissing(const std::type_info& type) const {
    Assert::Fail("Object {} does not have a component of type {}", Path(), type.name());
}

}  // namespace quorvel::engine
