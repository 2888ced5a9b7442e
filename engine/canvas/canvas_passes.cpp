#include "engine/canvas/canvas_passes.hpp"

#include <ranges>

#include "engine/canvas/canvas.hpp"
#include "engine/graphics/draw_list.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/stage.hpp"

namespace quorvel::engine {
namespace {

/// How far a shadow or badge may stick out of a list item and still be drawn while the item is out of sight.
constexpr float kCullMargin = 48;

/// What an object inherits from those above it.
struct Surroundings {
    Affine2 ToScreen;
    Rect Clip;
    float Opacity = 1;
    bool Culls = false;
};

Surroundings WholeWindow() {
    return {.Clip = Rect::FromMinMax({0, 0}, Vector2(Stage::Current().Screen().Size))};
}

/// An object on the way down the tree.
struct Visit {
    Rect Bounds;
    SubtreeEffect Effect;
    Surroundings Inner;
};

std::optional<Visit> Enter(const Object& object, const Surroundings& outer) {
    if (!object.IsActiveSelf() || !object.IsUi()) {
        return std::nullopt;
    }
    const Rect bounds = object.RectTransform().LocalRect();
    const Affine2 toScreen = outer.ToScreen * object.RectTransform().FlatToParent();
    if (toScreen.Determinant() == 0 ||
        (outer.Culls && !toScreen.Bounds(bounds.Expanded(kCullMargin)).Overlaps(outer.Clip))) {
        return std::nullopt;
    }
    const SubtreeEffect effect = EffectOf(object);
    const Rect clip = effect.Clips ? outer.Clip.Intersection(toScreen.Bounds(bounds)) : outer.Clip;
    return Visit{bounds, effect, {toScreen, clip, outer.Opacity * effect.Opacity, effect.CullsChildren}};
}

void Paint(const Object& object, const Surroundings& outer, DrawList& list) {
    const auto visit = Enter(object, outer);
    if (!visit || visit->Inner.Opacity <= 0 || visit->Inner.Clip.IsEmpty()) {
        return;
    }
    const auto takePen = [&] {
        list.SetTransform(visit->Inner.ToScreen);
        list.SetOpacity(visit->Inner.Opacity);
    };
    // Each component has its own guard, so that one that cannot paint leaves the rest of the screen usable.
    const auto paintWith = [&](void (UiComponent::*hook)(DrawList&) const) {
        ForEachUiComponent(
            object, [&](const UiComponent& component) { object.Stage().Guard([&] { (component.*hook)(list); }); });
    };

    takePen();
    if (visit->Effect.Clips) {
        list.PushClip(visit->Bounds);
    }
    paintWith(&UiComponent::Paint);
    for (int i = 0; i < object.ChildCount(); ++i) {
        Paint(object.Child(i), visit->Inner, list);
    }
    takePen();
    paintWith(&UiComponent::PaintOver);
    if (visit->Effect.Clips) {
        list.PopClip();
    }
}

void CollectHits(Object& object, const Surroundings& outer, Vector2 point, std::vector<Object*>& hits) {
    const auto visit = Enter(object, outer);
    if (!visit || !visit->Effect.TakesPointer || !visit->Inner.Clip.Contains(point)) {
        return;
    }
    for (int i = object.ChildCount(); i-- > 0;) {
        CollectHits(object.Child(i), visit->Inner, point, hits);
    }
    const Vector2 local = visit->Inner.ToScreen.Inverse().Apply(point);
    bool hit = false;
    if (visit->Bounds.Contains(local)) {
        ForEachUiComponent(object, [&](const UiComponent& component) { hit = hit || component.IsHit(local); });
    }
    if (hit) {
        hits.push_back(&object);
    }
}

}  // namespace

void PaintCanvases(DrawList& list) {
    for (const Canvas* canvas : Canvas::All()) {
        Paint(canvas->Owner(), WholeWindow(), list);
    }
}

Object* HitTest(Vector2 screenPoint) {
    const auto hits = HitTestAll(screenPoint);
    return hits.empty() ? nullptr : hits.front();
}

std::vector<Object*> HitTestAll(Vector2 screenPoint) {
    std::vector<Object*> hits;
    const auto canvases = Canvas::All();
    for (const Canvas* canvas : canvases | std::views::reverse) {
        CollectHits(canvas->Owner(), WholeWindow(), screenPoint, hits);
    }
    return hits;
}

Rect VisibleScreenRect(const Object& object) {
    Rect visible = object.RectTransform().ScreenRect().Intersection(WholeWindow().Clip);
    for (const Object* above = object.Parent(); above && above->IsUi(); above = above->Parent()) {
        if (EffectOf(*above).Clips) {
            visible = visible.Intersection(above->RectTransform().ScreenRect());
        }
    }
    return visible;
}

}  // namespace quorvel::engine
