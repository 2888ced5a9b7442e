/*
 * Judges the interface as it is laid out on the screen and puts what is wrong into words. Active
 * objects are gathered canvas by canvas, a parent before its children, and those inside panels
 * shut to nothing are dropped. The rest are judged twice: one by one against their own parents,
 * then in pairs for overlaps, which relies on the drawing order. Nothing here asks for a layout
 * pass, so positions must be up to date before a call.
 */
#include "tests/support/driver/inspection.hpp"

#include <optional>

#include <fmt/format.h>

#include "engine/canvas/canvas_passes.hpp"
#include "engine/layout/layout_group.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::test {

using namespace engine;

namespace {

/// In pixels: what snapping and rounding account for.
constexpr float kTolerance = 1.5f;

std::string Describe(const Object& object) {
    const auto* label = object.GetInChildren<Label>();
    return label ? fmt::format("{} \"{}\"", object.Path(), Utf16Prefix(label->PlainText(), 30)) : object.Path();
}

bool SticksOut(const Rect& inner, const Rect& outer, Axis axis) {
    return inner.Min()[axis] < outer.Min()[axis] - kTolerance || inner.Max()[axis] > outer.Max()[axis] + kTolerance;
}

/// Whether a clipping panel above it is shut to nothing, as a tab panel slid closed is: what it holds is not on the
/// screen, so it is not judged.
bool IsShutAway(const Object& object) {
    for (const Object* above = object.Parent(); above; above = above->Parent()) {
        const Vector2 size = above->RectTransform().Size();
        // Both halves matter, since a parent of no size that does not clip still shows its
        // children.
        if (EffectOf(*above).Clips && (size.x < 1 || size.y < 1)) {
            return true;
        }
    }
    return false;
}

bool IsControlOrText(const Object& object) {
    return object.Get<Control>() || !TextOf(object).empty();
}

/// Lying outside a scroll view is no fault along an axis that scrolls.
std::optional<std::string> Clipping(const Object& object, Axis axis) {
    const Rect rect = object.RectTransform().ScreenRect();
    // The nearest ancestor that settles the matter wins. A scroll view is tried before clipping,
    // so one that clips its own content is not blamed, and nothing above it is looked at for that
    // axis.
    for (const Object* above = object.Parent(); above; above = above->Parent()) {
        if (const auto* scroll = above->Get<ScrollView>(); scroll && scroll->Scrolls(axis)) {
            return std::nullopt;
        }
        // The topmost ancestor stands for the screen and bounds its content whether or not it
        // clips.
        const bool isScreen = above->Parent() == nullptr;
        if ((isScreen || EffectOf(*above).Clips) && SticksOut(rect, above->RectTransform().ScreenRect(), axis)) {
            return isScreen ? "is off screen" : "is clipped by " + above->Name();
        }
    }
    return std::nullopt;
}

bool OverflowsItsGroup(const Object& object) {
    const auto* group = object.Parent() ? object.Parent()->Get<LayoutGroup>() : nullptr;
    const LayoutElement* element = LayoutElementOf(object);
    // Children that the group does not place may lie where they like.
    if (!group || !group->IsEnabled() || (element && element->IgnoresLayout())) {
        return false;
    }
    const RectTransform& placed = object.RectTransform();
    // The position brings the child's rectangle into the space of the group's. One from -50 to 50
    // at position 80 covers 30 to 130, and so sticks out of a group from 0 to 100.
    const Rect rect = placed.LocalRect().Moved(Vector2(placed.LocalPosition()));
    const Rect room = group->RectTransform().LocalRect();
    return SticksOut(rect, room, kHorizontal) || SticksOut(rect, room, kVertical);
}

// Gives the first problem found, so one cause is not reported several times over. Plain containers
// are judged against their layout group too; the later checks are for controls and text.
std::optional<std::string> ProblemOf(const Object& object) {
    if (OverflowsItsGroup(object)) {
        return "sticks out of its parent";
    }
    if (!IsControlOrText(object)) {
        return std::nullopt;
    }
    const Vector2 size = object.RectTransform().Size();
    if (size.x < 1 || size.y < 1) {
        return "has no room";
    }
    if (const auto* label = object.Get<Label>()) {
        const Vector2 excess = label->Shown().Size() - size;
        if (excess.x > kTolerance || excess.y > kTolerance) {
            return "does not fit its rectangle";
        }
    }
    const auto across = Clipping(object, kHorizontal);
    return across ? across : Clipping(object, kVertical);
}

/// Whether `upper` is on a panel of its own, such as a dialog, which is meant to cover `lower`.
bool IsOnAnotherLayer(const Object& upper, const Object& lower, const Rect& overlap) {
    // Climbs from `upper` until an ancestor also holds `lower`, since a panel that holds both
    // separates nothing. The panel must be more than half opaque, and a control's own background
    // does not count.
    for (const Object* above = upper.Parent(); above && !lower.IsInsideOf(*above); above = above->Parent()) {
        const auto* panel = above->Get<Panel>();
        const bool isOpaque = panel && panel->GetColor().A > 0.5f && !above->Get<Control>();
        if (isOpaque && above->RectTransform().ScreenRect().Contains(overlap.Center())) {
            return true;
        }
    }
    return false;
}

void FindOverlaps(const std::vector<Object*>& objects, std::vector<std::string>& problems) {
    std::vector<std::pair<const Object*, Rect>> seen;
    for (const Object* upper : objects) {
        // An object that is not judged, or of which nothing is visible, ends up with an empty
        // rectangle and is skipped.
        const Rect rect = IsControlOrText(*upper) ? VisibleScreenRect(*upper) : Rect{};
        if (rect.IsEmpty()) {
            continue;
        }
        for (const auto& [lower, lowerRect] : seen) {
            const Rect overlap = rect.Intersection(lowerRect);
            // Both sides must exceed the tolerance, so neighbours that share a strip 1 pixel wide
            // and 200 tall pass. An object inside another is expected to lie over it.
            if (overlap.Width > kTolerance && overlap.Height > kTolerance && !upper->IsInsideOf(*lower) &&
                !IsOnAnotherLayer(*upper, *lower, overlap)) {
                problems.push_back(fmt::format("{} overlaps {}", Describe(*upper), Describe(*lower)));
            }
        }
        // A control with nothing on it is a click area, and lies under or over others on purpose.
        if (upper->ChildCount() > 0 || upper->Get<Graphic>()) {
            seen.emplace_back(upper, rect);
        }
    }
}

void CollectActive(Object& object, std::vector<Object*>& objects) {
    // Failing here drops the whole subtree: children of an inactive or wholly transparent object
    // are not visited.
    if (object.IsUi() && object.IsActiveSelf() && EffectOf(object).Opacity > 0) {
        objects.push_back(&object);
        for (Object* child : object.Children()) {
            CollectActive(*child, objects);
        }
    }
}

}  // namespace

std::vector<Object*> ActiveUiObjects() {
    std::vector<Object*> objects;
    for (const Canvas* canvas : Canvas::All()) {
        CollectActive(canvas->Owner(), objects);
    }
    return objects;
}

// Looks at the object itself and not its children, so a button with a caption has no text of its
// own. Empty when there is neither a label nor a field.
std::string TextOf(const Object& object) {
    if (const auto* label = object.Get<Label>()) {
        return label->PlainText();
    }
    const auto* field = object.Get<InputField>();
    return field ? field->Text() : std::string();
}

std::vector<std::string> FindLayoutProblems() {
    auto objects = ActiveUiObjects();
    std::erase_if(objects, [](const Object* object) { return IsShutAway(*object); });
    std::vector<std::string> problems;
    for (const Object* object : objects) {
        if (const auto problem = ProblemOf(*object)) {
            problems.push_back(fmt::format("{} {}", Describe(*object), *problem));
        }
    }
    // Pairs come after single problems, and one object can appear in several lines.
    FindOverlaps(objects, problems);
    return problems;
}

}  // namespace quorvel::test
