/*
 * Sizes root interface objects to the window, in units that a scale factor turns into pixels.
 * Attaching, a change of screen and a new factor all lead to FitToScreen, which sets the transform
 * and then raises Resized, and SafeAreaFitter follows that event.
 */
#include "engine/canvas/canvas.hpp"

#include <algorithm>

#include "engine/platform/window.hpp"
#include "engine/scene/stage.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {

Canvas& Canvas::Create(std::string name) {
    return Object::CreateUi(std::move(name)).Add<Canvas>();
}

std::vector<Canvas*> Canvas::All() {
    std::vector<Canvas*> canvases;
    for (const Object* root : Stage::Current().Roots()) {
        if (auto* canvas = root->Get<Canvas>(); canvas && canvas->IsActiveAndEnabled()) {
            canvases.push_back(canvas);
        }
    }
    // The stable sort keeps canvases of equal order in the order of the stage's roots.
    std::ranges::stable_sort(canvases, {}, &Canvas::_sortOrder);
    return canvases;
}

float Canvas::ScaleFactor() const {
    return _scaleFactor.value_or(Owner().Stage().Screen().Scale);
}

void Canvas::SetScaleFactor(std::optional<float> factor) {
    Assert::Fatal(!factor || *factor > 0, "The scale of a canvas must be positive");
    if (std::exchange(_scaleFactor, factor) != factor) {
        FitToScreen();
    }
}

void Canvas::SetSortOrder(int order) {
    _sortOrder = order;
    Owner().RequestRedraw();
}

Insets Canvas::UnsafeInsets() const {
    const Insets& pixels = Owner().Stage().Screen().Unsafe;
    const float scale = ScaleFactor();
    // At a scale of 2, an inset of 88 pixels becomes 44 units.
    return {pixels.Left / scale, pixels.Right / scale, pixels.Top / scale, pixels.Bottom / scale};
}

void Canvas::OnAttach() {
    Assert::Fatal(!Owner().Parent(), "A canvas belongs on a root object");
    Owner().Stage().ScreenChanged.Add(*this, [this] { FitToScreen(); });
    FitToScreen();
}

// For a window of 1920 by 1080 at scale 2, the canvas measures 960 by 540 units and is placed at
// (960, 540). Resized comes last, so that listeners see the new size.
void Canvas::FitToScreen() {
    const Vector2 pixels(Owner().Stage().Screen().Size);
    RectTransform().SetLocalScale(Vector3(ScaleFactor()));
    RectTransform().SetAnchoredPosition(pixels / 2.f);
    RectTransform().SetSizeDelta(pixels / ScaleFactor());
    Resized.Raise();
}

void SafeAreaFitter::Start() {
    Canvas* canvas = Owner().GetInParents<Canvas>();
    Assert::Fatal(canvas, "{} is not under a canvas", Owner().Path());
    const auto fit = [this, canvas] { RectTransform().Stretch(canvas->UnsafeInsets()); };
    canvas->Resized.Add(*this, fit);
    // The event tells only of later changes, so the first fit is made here.
    fit();
}

// Effects add up: two alphas of 0.5 give 0.25, and a flag already false stays false.
void CanvasGroup::Affect(SubtreeEffect& effect) const {
    effect.Opacity *= std::clamp(_alpha, 0.f, 1.f);
    effect.Interactable = effect.Interactable && _interactable;
    effect.TakesPointer = effect.TakesPointer && _blocksRaycasts;
}

}  // namespace quorvel::engine
