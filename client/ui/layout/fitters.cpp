#include "client/ui/layout/fitters.hpp"

#include <algorithm>

#include "engine/layout/layout_pass.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"

namespace quorvel {

using namespace engine;

void AdvancedContentSizeFitter::Fit(Axis axis) {
    if (_modes[axis] == FitMode::Unconstrained || !FitTo) {
        return;
    }
    const SizeRequest request = MeasureOf(*FitTo, axis);
    const float wanted = (_modes[axis] == FitMode::MinSize ? request.Min : request.Preferred) + Add;
    const Object* parent = Owner().Parent();
    if (!parent) {
        return;
    }
    RectTransform().SetSize(axis, std::min(wanted, parent->RectTransform().Size()[axis]));
}

void AdvancedContentSizeFitter::LateUpdate() {
    // What the other object asks for changes with it, and this one's layout must then follow.
    if (const Object* other = FitTo.Get()) {
        const Vector2 size = other->RectTransform().Size();
        if (size != _fitToSize) {
            _fitToSize = size;
            InvalidateLayout();
        }
    }
}

void FitToOtherObject::Set() {
    const Object* other = _fitTo.Get();
    if (!other) {
        return;
    }
    engine::RectTransform& own = RectTransform();
    own.SetPivot(other->RectTransform().Pivot());
    own.SetSize(other->RectTransform().Size());
    Transform().SetPosition(other->Transform().Position());
}

void RotationFitter::Fit(Axis axis) {
    if (const Object* parent = Owner().Parent()) {
        const Vector2 size = parent->RectTransform().Size();
        RectTransform().SetSize(axis, axis == kHorizontal ? size.y : size.x);
    }
}

void PrefabPlaceholder::Start() {
    if (const Object* prefab = Prefab.Get()) {
        prefab->Clone(&Owner()).SetActive(true);
    }
}

}  // namespace quorvel
