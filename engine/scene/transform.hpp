#pragma once

#include "engine/math/affine.hpp"
#include "engine/math/matrix.hpp"
#include "engine/math/rect.hpp"
#include "engine/scene/layout_state.hpp"

namespace quorvel::engine {

class Object;

/// Where an object stands relative to its parent. Setting a value that it already has costs nothing.
class Transform {
public:
    explicit Transform(Object& owner) : _owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    virtual ~Transform() = default;

    Object& Owner() const { return _owner; }

    Vector3 LocalPosition() const { return _offset + Vector3(AnchorPoint(), 0); }
    void SetLocalPosition(Vector3 position);
    const Quaternion& LocalRotation() const { return _rotation; }
    void SetLocalRotation(const Quaternion& rotation);
    /// Turns the object in the plane of the screen, anticlockwise.
    void SetLocalAngle(float degrees);
    Vector3 LocalScale() const { return _scale; }
    void SetLocalScale(Vector3 scale);

    /// In the world. Under a canvas that is the window's pixels, from its bottom left corner.
    Vector3 Position() const;
    void SetPosition(Vector3 position);
    Quaternion Rotation() const;

    Matrix4 LocalToParent() const;
    Matrix4 LocalToWorld() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    /// Places the object so that `LocalToWorld` gives this, as nearly as is possible without shear.
    void SetLocalToWorld(const Matrix4& world);

    virtual void CopyFrom(const Transform& source);

protected:
    /// The point of the parent from which the offset counts.
    virtual Vector2 AnchorPoint() const { return {0, 0}; }

    Vector3 Offset() const { return _offset; }
    void SetOffset(Vector3 offset);

private:
    Matrix4 ParentToWorld() const;

    Object& _owner;
    Vector3 _offset{0, 0, 0};
    Quaternion _rotation = kNoRotation;
    Vector3 _scale{1, 1, 1};
};

/// The rectangle of a UI object, y up. The anchors are two points of the parent's rectangle, as fractions of it;
/// the rectangle is as large as the box between them plus the size delta. Local coordinates start at the pivot.
class RectTransform final : public Transform {
public:
    using Transform::Transform;

    Vector2 AnchorMin() const { return _anchorMin; }
    Vector2 AnchorMax() const { return _anchorMax; }
    void SetAnchors(Vector2 min, Vector2 max);
    void SetAnchorMin(Vector2 min) { SetAnchors(min, _anchorMax); }
    void SetAnchorMax(Vector2 max) { SetAnchors(_anchorMin, max); }

    Vector2 Pivot() const { return _pivot; }
    void SetPivot(Vector2 pivot);

    Vector2 AnchoredPosition() const { return Vector2(Offset()); }
    void SetAnchoredPosition(Vector2 position) { SetOffset({position, Offset().z}); }

    Vector2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 delta);

    /// The bottom left corner from the lower anchor, and the top right corner from the upper anchor.
    Vector2 OffsetMin() const { return AnchoredPosition() - _sizeDelta * _pivot; }
    Vector2 OffsetMax() const { return AnchoredPosition() + _sizeDelta * (1.f - _pivot); }
    void SetOffsets(Vector2 min, Vector2 max);
    void SetOffsetMin(Vector2 min) { SetOffsets(min, OffsetMax()); }
    void SetOffsetMax(Vector2 max) { SetOffsets(OffsetMin(), max); }

    Vector2 Size() const { return _size; }
    float Width() const { return _size.x; }
    float Height() const { return _size.y; }
    /// Resizes about the pivot; the anchors stay.
    void SetSize(Vector2 size);
    void SetSize(Axis axis, float size);

    /// Fills the parent, less the insets.
    void Stretch(const Insets& insets = {});
    /// Puts both anchors and the pivot on one point of the parent, (0, 1) being its top left, and keeps the size.
    void Pin(Vector2 anchor, Vector2 offset = {0, 0});
    /// Places the object along one axis, measured from the parent's left or top edge, as layout groups do.
    void Place(Axis axis, float inset, float size);

    Rect LocalRect() const { return {-_size.x * _pivot.x, -_size.y * _pivot.y, _size.x, _size.y}; }
    /// The placement as it is seen on a canvas, without depth.
    Affine2 FlatToParent() const;
    Affine2 FlatToScreen() const;
    /// The upright box around the rectangle, in the window's pixels.
    Rect ScreenRect() const { return FlatToScreen().Bounds(LocalRect()); }
    Vector2 ScreenToLocal(Vector2 screenPoint) const { return FlatToScreen().Inverse().Apply(screenPoint); }

    /// Says that what the object asks of the layout, or how it places its children, has changed.
    void InvalidateLayout();
    /// For the layout pass.
    LayoutState& Layout() { return _layout; }

    void CopyFrom(const Transform& source) override;

private:
    friend class Object;

    Vector2 AnchorPoint() const override;
    RectTransform* ParentRect() const;
    Vector2 AnchorBoxSize() const;
    void RefreshSize();
    void Invalidate(Axis axis);
    void RequestArrange(Axis axis);

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _sizeDelta{100, 100};
    Vector2 _size{100, 100};
    LayoutState _layout;
};

}  // namespace quorvel::engine
