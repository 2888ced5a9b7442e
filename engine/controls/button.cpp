/*
 * Connects clicks to the content of an object. A button looks up its label and icon below it on
 * each call and keeps no pointer to them, while a link handler asks its object's own label which
 * link lies under the pointer. Both ask `MayAct` before they raise `Clicked`.
 */
#include "engine/controls/button.hpp"

#include "engine/canvas/label.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/theme.hpp"

namespace quorvel::engine {

const std::string& Button::Text() const {
    return Owner().RequireInChildren<Label>().Text();
}

void Button::SetText(std::string text) {
    Owner().RequireInChildren<Label>().SetText(std::move(text));
}

void Button::SetIcon(std::string name) {
    Owner().RequireInChildren<Icon>().SetName(std::move(name));
}

void Button::SetColor(const Color& fill) {
    Owner().Require<Graphic>().SetColor(fill);
    SetTextColor(Theme::TextOn(fill));
}

void Button::SetTextColor(const Color& color) {
    TintTextAndIcons(Owner(), color);
}

void Button::SetSelected(bool selected) {
    // The new value is stored before the event, so a listener can already read it from
    // `IsSelected`.
    if (ChangeLook(_selected, selected)) {
        SelectedChanged.Raise(selected);
    }
}

void Button::Activate() {
    if (MayAct()) {
        Clicked.Raise();
    }
}

bool LinkHandler::OnPointerDown(const PointerEvent& event) {
    return event.Button == MouseButton::Left && Owner().Require<Label>().LinkAt(event.Position);
}

void LinkHandler::OnClick(const PointerEvent& event) {
    const auto& label = Owner().Require<Label>();
    const auto link = label.LinkAt(event.Position);
    // Press and release must be on the same link. `link` is tested first because two misses also
    // compare equal, and `MayAct` last so that it is asked only about a real link click.
    if (link && link == label.LinkAt(event.PressPosition) && MayAct()) {
        // A copy, since a listener may change the text.
        Clicked.Raise(std::string(label.Shown().Links()[*link].ID), *link);
    }
}

std::optional<CursorShape> LinkHandler::CursorAt(Vector2 screenPoint) const {
    return Owner().Require<Label>().LinkAt(screenPoint) ? std::optional(CursorShape::Hand) : std::nullopt;
}

}  // namespace quorvel::engine
