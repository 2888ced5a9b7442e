/*
 * Gives objects a size, a place or content taken from other objects. The content fitter works in
 * two halves that share `_watched` and `_fitToSize`: `Fit` sets the size during layout and starts
 * watching, and `LateUpdate` compares the watched object with what was noted and asks for a new
 * layout when they differ.
 */
#include "client/ui/layout/fitters.hpp"

#include <algorithm>

#include "engine/layout/layout_pass.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"
#include "shared/foundation/core/logging.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr auto kFitterArea = "AdvancedContentSizeFitter";

}  // namespace

void AdvancedContentSizeFitter::Fit(Axis axis) {
    LoggingVM::Log(kFitterArea, "{} HandleSelfFittingAlongAxis axis={}", Owner().Name(), static_cast<int>(axis));
    if (_modes[axis] == FitMode::Unconstrained || !FitTo) {
        return;
    }
    if (!_watched) {
        LoggingVM::Log(kFitterArea, "Adding SizeChangedTrigger on {}", FitTo->Name());
        _watched = FitTo;
        _fitToSize = FitTo->RectTransform().Size();
    }
    const SizeRequest request = MeasureOf(*FitTo, axis);
    const bool minimum = _modes[axis] == FitMode::MinSize;
    const float measured = minimum ? request.Min : request.Preferred;
    const Object* parent = Owner().Parent();
    if (!parent) {
        LoggingVM::Log(kFitterArea, "Skipping due to no parent");
        return;
    }
    const float maxSize = parent->RectTransform().Size()[axis];
    // With 180 measured, `Add` 20 and a parent of 150, the size is 150, not 200.
    const float size = std::min(measured + Add, maxSize);
    RectTransform().SetSize(axis, size);
    LoggingVM::Log(kFitterArea, "Setting size to {} targetSize={} for axis {} fitting {} maxSize={} Add={}", size,
                   measured, static_cast<int>(axis), minimum ? "MinSize" : "PreferredSize", maxSize, Add);
}

void AdvancedContentSizeFitter::LateUpdate() {
    // What the other object asks for changes with it, and this one's layout must then follow.
    const Object* other = _watched.Get();
    // Dropping the watch lets the next `Fit` start on the new object. If `FitTo` is now empty,
    // `Fit` returns early and the last size stays.
    if (other && other != FitTo.Get()) {
        LoggingVM::Log(kFitterArea, "FitTo has been changed since we added the size changed trigger, destroying it");
        _watched.Reset();
        InvalidateLayout();
    } else if (other && other->RectTransform().Size() != _fitToSize) {
        LoggingVM::Log(kFitterArea, "SizeChangedTrigger fired on {}", other->Name());
        // Noted before the layout is asked for, so that one change of size does not ask again on
        // each later update.
        _fitToSize = other->RectTransform().Size();
        InvalidateLayout();
    } else if (!other && FitTo &&
               std::ranges::any_of(_modes, [](FitMode mode) { return mode != FitMode::Unconstrained; })) {
        // A new object to follow: the next layout pass measures it and starts watching.
        InvalidateLayout();
    }
}

// `LateUpdate` repeats this, so later moves of the other object are followed. With no object set,
// this one stays as it is.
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
    // The axes are crossed: a parent 300 wide and 200 high gives a width of 200 and a height of
    // 300.
    if (const Object* parent = Owner().Parent()) {
        const Vector2 size = parent->RectTransform().Size();
        RectTransform().SetSize(axis, axis == kHorizontal ? size.y : size.x);
    }
}

void PrefabPlaceholder::Start() {
    if (const Object* prefab = Prefab.Get()) {
        // The copy is activated explicitly, so the template itself may be kept inactive.
        prefab->Clone(&Owner()).SetActive(true);
    }
}

}  // namespace quorvel
