/*
 * Works out where objects stand and moves them: membership of a tab's shown screen, order among
 * siblings, drop slots, hit tests, clamping and scrolling. Rectangles of different objects are
 * compared on the screen, or brought into one object's coordinates by way of the screen. Drop
 * slots are found among the children that the layout arranges, but returned as indexes among all
 * children. Clamping to the parent and to the canvas share one routine and differ only in the room
 * they pass it.
 */
#include "client/ui/utility/placement.hpp"

#include <algorithm>
#include <cmath>

#include "client/ui/animation/tween.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "engine/input/input_system.hpp"
#include "engine/layout/grid_layout_group.hpp"
#include "engine/layout/linear_layout_group.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"

namespace quorvel::Utility {

using namespace engine;

namespace {

constexpr float kScrollSeconds = 0.2f;

Rect OnScreen(const Object* object) {
    return object->RectTransform().ScreenRect();
}

/// An object's rectangle in the coordinates of another.
Rect RectWithin(const Object& object, const Object& space) {
    return space.RectTransform().FlatToScreen().Inverse().Bounds(OnScreen(&object));
}

// The list must not be empty, as the result is dereferenced at once. Among equally near items the
// first wins.
const Object* Nearest(const std::vector<Object*>& items, Axis axis, Vector2 point) {
    return *std::ranges::min_element(
        items, {}, [&](const Object* item) { return std::abs(OnScreen(item).Center()[axis] - point[axis]); });
}

// Past `end` the slot is the one after the last item of the row; before it, the slot of the
// nearest item, which then moves along.
int SlotInRow(const std::vector<Object*>& row, float end, Vector2 point) {
    return point.x > end ? row.back()->SiblingIndex() + 1 : Nearest(row, kHorizontal, point)->SiblingIndex();
}

/// `room` is in the coordinates of the panel's parent. The panel's scale is left out, as it may be animating.
/// Moves the panel inside `room`. Where it stuck out on an axis, it is brought `margin` further in, as far as it fits;
/// a panel placed inside on purpose, however near the edge, stays where it is.
void ClampInternal(Object& panel, const Rect& room, bool log, float margin = 0) {
    const Rect own = panel.RectTransform().LocalRect();
    // Half of the free space is the most that the margin may take, which puts the panel in the
    // middle of the room. A panel larger than the room gets no margin.
    const Vector2 spare = glm::max(room.Size() - own.Size(), Vector2(0)) / 2.f;
    const Vector2 inset = glm::min(Vector2(margin), spare);
    // The lowest and highest positions that keep the panel inside. For a room from 0 to 100 and a
    // panel reaching from -20 to 20 around its position, they are 20 and 80; with a margin of 10,
    // position 5 becomes 30, 95 becomes 70, and 25 stays.
    const Vector2 least = room.Min() - own.Min();
    const Vector2 most = room.Max() - own.Max();
    const Vector2 before(panel.Transform().LocalPosition());
    const auto clamp = [&](Axis axis) {
        if (before[axis] < least[axis]) {
            return least[axis] + inset[axis];
        }
        return before[axis] > most[axis] ? most[axis] - inset[axis] : before[axis];
    };
    const Vector2 after(clamp(kHorizontal), clamp(kVertical));
    if (log) {
        LoggingVM::Log("ClampToWindow", "Clamping {} localPos=({}, {}) pos=({}, {})", panel.Name(), before.x, before.y,
                       after.x, after.y);
    }
    if (after != before) {
        panel.Transform().SetLocalPosition({after, 0});
    }
}

}  // namespace

SceneStack* TryFindStack(const Object& object) {
    const auto* controller = object.GetInParents<SceneController>();
    return controller ? &controller->Stack() : nullptr;
}

SceneStack& FindStack(const Object& object) {
    SceneStack* stack = TryFindStack(object);
    Assert::Fatal(stack, "Could not find stack for {}", object.Name());
    return *stack;
}

bool IsActive(StackRef stack, const Object& object) {
    const SceneStack* target = TryStackOf(stack);
    if (!target || object.IsDestroyed() || !object.IsActiveInHierarchy()) {
        return false;
    }
    const ScenePtr& shown = target->Controller().ActiveScene();
    // While the stack shows no scene, an active object counts as part of it. A scene without a
    // canvas root contains nothing.
    return !shown || (shown->CanvasRoot && (shown->CanvasRoot == &object || object.IsInsideOf(*shown->CanvasRoot)));
}

std::vector<Object*> LayoutChildren(const Object& container) {
    auto children = container.Children();
    std::erase_if(children, [](const Object* child) {
        const LayoutElement* element = LayoutElementOf(*child);
        // Asks for the child's own switch, not the hierarchy's, so the children of a hidden
        // container are still listed.
        return !child->IsActiveSelf() || (element && element->IgnoresLayout());
    });
    return children;
}

void SetSiblingIndex(Object& object, const std::function<int(const Object&)>& keyOf) {
    auto siblings = object.Parent()->Children();
    // Taken out first, so that the index counts places among the others. An object goes behind
    // siblings with the same key: key 3 among 1, 3, 3, 5 lands at index 3. This gives a sorted
    // list only if the siblings are in order already.
    std::erase(siblings, &object);
    const int key = keyOf(object);
    const auto larger = std::ranges::find_if(siblings, [&](const Object* sibling) { return keyOf(*sibling) > key; });
    object.SetSiblingIndex(static_cast<int>(larger - siblings.begin()));
}

int GetSiblingIndexOfPosition(const Object& container, Vector2 screenPoint) {
    const auto* line = container.Get<LinearLayoutGroup>();
    Assert::Fatal(line || container.Get<GridLayoutGroup>(), "Layout {}", container.Name());
    auto items = LayoutChildren(container);
    if (items.empty()) {
        return 0;
    }
    if (line && line->Direction() == kHorizontal) {
        // In a row the end is the middle of the last item, so a drop on its farther half goes
        // behind it.
        return SlotInRow(items, OnScreen(items.back()).Center().x, screenPoint);
    }
    // Below the bottom edge of the last item means the end of the list, for columns and grids
    // alike.
    if (screenPoint.y < OnScreen(items.back()).YMin()) {
        return items.back()->SiblingIndex() + 1;
    }
    const Object* nearest = Nearest(items, kVertical, screenPoint);
    if (line) {
        return nearest->SiblingIndex();
    }
    // For a grid, keeps the items whose height spans the middle of the nearest one, which is its
    // row. The nearest item itself remains, so the row is not empty. Here the end is the right
    // edge of the row's last item, not its middle.
    const float rowMiddle = OnScreen(nearest).Center().y;
    std::erase_if(items, [&](const Object* item) {
        return rowMiddle < OnScreen(item).YMin() || rowMiddle > OnScreen(item).YMax();
    });
    return SlotInRow(items, OnScreen(items.back()).XMax(), screenPoint);
}

Vector2 LocalMousePosition(const Object& object) {
    return object.RectTransform().ScreenToLocal(Input().MousePosition());
}

bool IsMouseOver(const Object& object) {
    const Rect rect = object.RectTransform().LocalRect();
    const Vector2 point = LocalMousePosition(object);
    return glm::all(glm::lessThanEqual(glm::abs(point - rect.Center()), rect.Size() / 2.f));
}

bool IsOver(Vector2 screenPoint, const Object& container) {
    const Rect rect = OnScreen(&container);
    return container.IsActiveInHierarchy() &&
           glm::all(glm::lessThan(glm::abs(screenPoint - rect.Center()), rect.Size() / 2.f));
}

void ClampToParent(Object& panel, bool log, float margin) {
    ClampInternal(panel, panel.Parent()->RectTransform().LocalRect(), log, margin);
}

void ClampToCanvas(Object& panel, bool log) {
    const Canvas* canvas = panel.GetInParents<Canvas>();
    Assert::Fatal(canvas, "{} is not under a canvas", panel.Path());
    // The canvas is expressed in the parent's coordinates, since the panel's local position is
    // measured there.
    ClampInternal(panel, RectWithin(canvas->Owner(), *panel.Parent()), log);
}

void ScrollItemIntoCenter(TweenRunnerZk& runner, const Object& item, ScrollView& scroller, bool onlyIfNotInView,
                          Action contOpt) {
    // Rectangles of items just added or resized are stale until a layout has run, and the target
    // is computed from them.
    ForceLayoutPass();
    const Rect view = scroller.RectTransform().LocalRect();
    const Rect place = RectWithin(item, scroller.Owner());
    const bool isInView = place.YMin() >= view.YMin() && place.YMax() <= view.YMax();
    // With nothing to scroll the continuation still runs, at once and before this returns, so
    // callers may count on it either way.
    if (scroller.Range().y <= 0 || (onlyIfNotInView && isInView)) {
        if (contOpt) {
            contOpt();
        }
        return;
    }
    const float from = scroller.Offset().y;
    // Moves the offset by the distance between the two middles, within the scroll range. With an
    // offset of 40, a view middle of 0 and an item middle of -150, the target is 190, or 120 if
    // the range ends there.
    const float to = std::clamp(from + view.Center().y - place.Center().y, 0.f, scroller.Range().y);
    const auto scroll = scroller.Bind([&scroller](float y) { scroller.SetOffset({scroller.Offset().x, y}); });
    runner.StartTween(FloatTweenZk(kScrollSeconds, EaseType::EaseOutQuad, from, to, scroll).Then(std::move(contOpt)),
                      &scroller);
}

}  // namespace quorvel::Utility
