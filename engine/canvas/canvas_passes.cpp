#include "engine/canvas/canvas_passes.hpp"

#include <atomic>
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

/// What a recording may copy from the one before it.
struct Reuse {
    const DrawList& Last;
    std::uint64_t LastRecording;
    std::uint64_t Recording;
    /// The stage's count of changes as the recording began.
    std::uint64_t Changes;
    std::uint64_t RepaintAllFrom;
};

/// Where the ranges of a memo written in `Recording` stand in the last list: as written there, or moved with the
/// ranges of an object above them that was copied whole since.
struct Moved {
    std::uint64_t Recording = 0;
    std::int64_t Vertices = 0;
    std::int64_t Indices = 0;
};

bool SameSurroundings(const PaintMemo& memo, const Surroundings& outer, const DrawList& list) {
    return memo.ToScreen == outer.ToScreen && memo.Clip == outer.Clip && memo.Opacity == outer.Opacity &&
           memo.Culls == outer.Culls && memo.ListClip == list.Clip();
}

void Paint(const Object& object, const Surroundings& outer, DrawList& list, const Reuse* reuse = nullptr,
           Moved moved = {}, bool afresh = true) {
    const auto visit = Enter(object, outer);
    if (!visit || visit->Inner.Opacity <= 0 || visit->Inner.Clip.IsEmpty()) {
        return;
    }
    const auto takePen = [&] {
        list.SetTransform(visit->Inner.ToScreen);
        list.SetOpacity(visit->Inner.Opacity);
    };
    PaintMemo& memo = object.Memo();
    // A memo is good while it was found right since the last change that asked for everything, under the same
    // surroundings, and it lies in the last list.
    const bool known = reuse && !afresh && memo.Recording == moved.Recording &&
                       memo.CheckedAt >= reuse->RepaintAllFrom && SameSurroundings(memo, outer, list);
    const bool selfSame = known && object.LookChangedAt() <= memo.CheckedAt;
    const auto firstVertex = static_cast<std::uint32_t>(list.Vertices().size());
    const auto firstIndex = static_cast<std::uint32_t>(list.Indices().size());
    if (selfSame && object.InsideChangedAt() <= memo.CheckedAt) {
        const std::int64_t vertexFrom = memo.FirstVertex + moved.Vertices;
        const std::int64_t indexFrom = memo.FirstIndex + moved.Indices;
        list.CopyFrom(reuse->Last, static_cast<std::uint32_t>(vertexFrom), memo.VertexCount,
                      static_cast<std::uint32_t>(indexFrom), memo.IndexCount);
        // What lies below moved as these ranges did, from where it stood when this subtree was last painted.
        memo.VertexShift += std::int64_t{firstVertex} - memo.FirstVertex;
        memo.IndexShift += std::int64_t{firstIndex} - memo.FirstIndex;
        memo.FirstVertex = firstVertex;
        memo.FirstIndex = firstIndex;
        memo.Recording = reuse->Recording;
        memo.CheckedAt = reuse->Changes;
        takePen();
        return;
    }
    // A change of the object's own look, such as its opacity, its place or whether its controls respond, may
    // change everything below it; a change below it leaves the rest of its children as they were.
    const bool childrenAfresh = !selfSame;
    const Moved childrenMoved =
        known ? Moved{memo.PaintedIn, moved.Vertices + memo.VertexShift, moved.Indices + memo.IndexShift} : Moved{};
    if (reuse) {
        memo.ToScreen = outer.ToScreen;
        memo.Clip = outer.Clip;
        memo.Opacity = outer.Opacity;
        memo.Culls = outer.Culls;
        memo.ListClip = list.Clip();
    }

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
        Paint(object.Child(i), visit->Inner, list, reuse, childrenMoved, childrenAfresh);
    }
    takePen();
    paintWith(&UiComponent::PaintOver);
    if (visit->Effect.Clips) {
        list.PopClip();
    }
    if (reuse) {
        memo.Recording = memo.PaintedIn = reuse->Recording;
        memo.CheckedAt = reuse->Changes;
        memo.FirstVertex = firstVertex;
        memo.FirstIndex = firstIndex;
        memo.VertexCount = static_cast<std::uint32_t>(list.Vertices().size()) - firstVertex;
        memo.IndexCount = static_cast<std::uint32_t>(list.Indices().size()) - firstIndex;
        memo.VertexShift = memo.IndexShift = 0;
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

void CanvasRecorder::Record(DrawList& list, Vector2Int pixelSize) {
    // Numbered across recorders, since each writes its own ranges into the objects' memos.
    static std::atomic<std::uint64_t> recordings = 0;
    std::swap(list, _last);
    list.Reset(pixelSize);
    const Stage& stage = Stage::Current();
    const Reuse reuse{_last, _lastRecording, ++recordings, stage.RedrawRequests(), stage.RepaintAllFrom()};
    for (const Canvas* canvas : Canvas::All()) {
        Paint(canvas->Owner(), WholeWindow(), list, &reuse, {reuse.LastRecording}, false);
    }
    _lastRecording = reuse.Recording;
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
