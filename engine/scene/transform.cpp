/*
 * Places objects relative to their parents and, for UI objects, derives position and size from
 * anchors in the parent's rectangle. Matrices are computed on request by walking up the parents,
 * while a rectangle's `_size` is stored and must be refreshed when its anchors, size delta or
 * parent's size change. `RefreshSize` carries a new size down the tree, and the layout marks
 * travel up it, so that a pass from the top can find what needs work.
 */
#include "engine/scene/transform.hpp"

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/object.hpp"

namespace quorvel::engine {

void Transform::SetLocalPosition(Vector3 position) {
    // Only the distance from the anchor point is stored. With the anchor point at (50, 0), a
    // position of (70, 10) is kept as (20, 10).
    SetOffset(position - Vector3(AnchorPoint(), 0));
}

void Transform::SetOffset(Vector3 offset) {
    if (std::exchange(_offset, offset) != offset) {
        _owner.RequestRedraw();
    }
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
    if (std::exchange(_rotation, rotation) != rotation) {
        _owner.RequestRedraw();
    }
}

void Transform::SetLocalAngle(float degrees) {
    SetLocalRotation(glm::angleAxis(glm::radians(degrees), Vector3(0, 0, 1)));
}

void Transform::SetLocalScale(Vector3 scale) {
    if (std::exchange(_scale, scale) != scale) {
        _owner.RequestRedraw();
    }
}

Vector3 Transform::Position() const {
    return engine::TransformPoint(ParentToWorld(), LocalPosition());
}

void Transform::SetPosition(Vector3 position) {
    SetLocalPosition(engine::TransformPoint(Inverse(ParentToWorld()), position));
}

Quaternion Transform::Rotation() const {
    return _owner.Parent() ? _owner.Parent()->Transform().Rotation() * _rotation : _rotation;
}

Matrix4 Transform::LocalToParent() const {
    return ComposeMatrix(LocalPosition(), _rotation, _scale);
}

Matrix4 Transform::LocalToWorld() const {
    return ParentToWorld() * LocalToParent();
}

Matrix4 Transform::ParentToWorld() const {
    return _owner.Parent() ? _owner.Parent()->Transform().LocalToWorld() : Matrix4(1);
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return engine::TransformPoint(LocalToWorld(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    return engine::TransformPoint(Inverse(LocalToWorld()), world);
}

void Transform::SetLocalToWorld(const Matrix4& world) {
    // World is parent times local, so the parent's inverse on the left leaves local.
    const Matrix4 local = Inverse(ParentToWorld()) * world;
    const glm::mat3 axes(local);
    Vector3 scale(glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2]));
    // Lengths lose the sign of a mirrored matrix, so it is put back on x. Axes (-2, 0, 0), (0, 2,
    // 0) and (0, 0, 2) have determinant -8 and give the scale (-2, 2, 2), and dividing by it
    // leaves a plain rotation.
    if (glm::determinant(axes) < 0) {
        scale.x = -scale.x;
    }
    SetLocalPosition(Vector3(local[3]));
    SetLocalScale(scale);
    // A scale of zero leaves no direction to divide out, so the previous rotation stays.
    if (scale.x * scale.y * scale.z != 0) {
        SetLocalRotation(glm::quat_cast(glm::mat3(axes[0] / scale.x, axes[1] / scale.y, axes[2] / scale.z)));
    }
}

void Transform::CopyFrom(const Transform& source) {
    SetOffset(source._offset);
    SetLocalRotation(source._rotation);
    SetLocalScale(source._scale);
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    if (min == _anchorMin && max == _anchorMax) {
        return;
    }
    _anchorMin = min;
    _anchorMax = max;
    Owner().RequestRedraw();
    RefreshSize();
}

void RectTransform::SetPivot(Vector2 pivot) {
    if (std::exchange(_pivot, pivot) != pivot) {
        Owner().RequestRedraw();
        InvalidateLayout();
    }
}

void RectTransform::SetSizeDelta(Vector2 delta) {
    _sizeDelta = delta;
    RefreshSize();
}

void RectTransform::SetOffsets(Vector2 min, Vector2 max) {
    // The corners are distances from the matching corners of the anchor box. With pivot 0.5, a min
    // of 10 and a max of -30 along an axis give the position -10 and the delta -40.
    SetAnchoredPosition(min + (max - min) * _pivot);
    SetSizeDelta(max - min);
}

void RectTransform::SetSize(Vector2 size) {
    // The delta is what the anchor box lacks: in a parent 200 wide with anchors 0 and 1, a width
    // of 150 is stored as -50.
    SetSizeDelta(size - AnchorBoxSize());
}

void RectTransform::SetSize(Axis axis, float size) {
    Vector2 delta = _sizeDelta;
    delta[axis] = size - AnchorBoxSize()[axis];
    SetSizeDelta(delta);
}

void RectTransform::Stretch(const Insets& insets) {
    SetAnchors({0, 0}, {1, 1});
    SetOffsets({insets.Left, insets.Bottom}, {-insets.Right, -insets.Top});
}

void RectTransform::Pin(Vector2 anchor, Vector2 offset) {
    // The size is saved first because `SetAnchors` recomputes it. Once both anchors coincide the
    // anchor box is empty, so the delta is the size itself.
    const Vector2 size = _size;
    SetAnchors(anchor, anchor);
    SetPivot(anchor);
    SetSizeDelta(size);
    SetAnchoredPosition(offset);
}

void RectTransform::Place(Axis axis, float inset, float size) {
    const float edge = axis == kHorizontal ? 0.f : 1.f;
    if (_anchorMin[axis] != edge || _anchorMax[axis] != edge) {
        // The anchors are written directly, so the size is refreshed just once, at the end, with
        // the new delta in place.
        _anchorMin[axis] = _anchorMax[axis] = edge;
        Owner().RequestRedraw();
    }
    Vector2 position = AnchoredPosition();
    // Insets run from the left edge, or down from the top, where y is negative. An inset of 10 and
    // a size of 40 with pivot 0.5 give 30 horizontally and -30 vertically.
    position[axis] = axis == kHorizontal ? inset + size * _pivot.x : -inset - size * (1 - _pivot.y);
    SetAnchoredPosition(position);
    _sizeDelta[axis] = size;
    RefreshSize();
}

Affine2 RectTransform::FlatToParent() const {
    const Vector3 scale = LocalScale();
    Affine2 flat{{scale.x, 0}, {0, scale.y}, AnchoredPosition() + AnchorPoint()};
    if (LocalRotation() != kNoRotation) {
        // The axes are turned in 3D and then lose their z, which flattens a tilted rectangle onto
        // the plane.
        flat.XAxis = Vector2(LocalRotation() * Vector3(scale.x, 0, 0));
        flat.YAxis = Vector2(LocalRotation() * Vector3(0, scale.y, 0));
    }
    return flat;
}

Affine2 RectTransform::FlatToScreen() const {
    const RectTransform* parent = ParentRect();
    return parent ? parent->FlatToScreen() * FlatToParent() : FlatToParent();
}

void RectTransform::InvalidateLayout() {
    Invalidate(kHorizontal);
    Invalidate(kVertical);
}

void RectTransform::CopyFrom(const Transform& source) {
    Transform::CopyFrom(source);
    if (const auto* rect = dynamic_cast<const RectTransform*>(&source)) {
        SetAnchors(rect->_anchorMin, rect->_anchorMax);
        SetPivot(rect->_pivot);
        SetSizeDelta(rect->_sizeDelta);
    }
}

Vector2 RectTransform::AnchorPoint() const {
    const RectTransform* parent = ParentRect();
    if (!parent) {
        return {0, 0};
    }
    // The result is measured from the parent's pivot. For a parent 200 wide with pivot 0.5,
    // anchors 0 and 1 and an own pivot of 0 give (0 - 0.5) * 200 = -100, the left edge.
    return (_anchorMin + (_anchorMax - _anchorMin) * _pivot - parent->_pivot) * parent->_size;
}

RectTransform* RectTransform::ParentRect() const {
    const Object* parent = Owner().Parent();
    return parent && parent->IsUi() ? &parent->RectTransform() : nullptr;
}

Vector2 RectTransform::AnchorBoxSize() const {
    const RectTransform* parent = ParentRect();
    return parent ? parent->_size * (_anchorMax - _anchorMin) : Vector2(0, 0);
}

void RectTransform::RefreshSize() {
    const Vector2 previous = std::exchange(_size, AnchorBoxSize() + _sizeDelta);
    // An unchanged size ends the recursion, so only the affected part of the tree is walked.
    if (_size == previous) {
        return;
    }
    if (_size.x != previous.x) {
        RequestArrange(kHorizontal);
        // Text and wrapping rows are as tall as their width makes them.
        Invalidate(kVertical);
    } else {
        RequestArrange(kVertical);
    }
    Object& owner = Owner();
    owner.RequestRedraw();

    // By index, because the hooks may change both lists.
    const auto notify = [](const Object& object, void (Component::*hook)()) {
        for (std::size_t i = 0; i < object.Components().size(); ++i) {
            (object.Components()[i].get()->*hook)();
        }
    };
    for (int i = 0; i < owner.ChildCount(); ++i) {
        if (Object& child = owner.Child(i); child.IsUi()) {
            child.RectTransform().RefreshSize();
            // The child hears this even if its own size stayed the same, and before the owner's
            // `OnResized`.
            notify(child, &Component::OnParentResized);
        }
    }
    notify(owner, &Component::OnResized);
}

void RectTransform::Invalidate(Axis axis) {
    for (RectTransform* rect = this; rect; rect = rect->ParentRect()) {
        // Default values forget the measurement and set both flags. Those above are reset too,
        // because their measurements may include this one.
        rect->_layout[axis] = {};
    }
}

void RectTransform::RequestArrange(Axis axis) {
    // Unlike `Invalidate`, this keeps the measurement: the object was given another size, but what
    // it asks for still holds. The rectangles above need only a visit, to lead the pass here.
    _layout[axis].NeedsArrange = true;
    for (RectTransform* rect = this; rect; rect = rect->ParentRect()) {
        rect->_layout[axis].NeedsVisit = true;
    }
}

}  // namespace quorvel::engine
