#pragma once

#include <string>

#include "engine/controls/control.hpp"

namespace quorvel::engine {

/// Makes its object clickable. Its text and icon are the first label and the first icon below it.
class Button : public Control {
public:
    Event<> Clicked;

    const std::string& Text() const;
    void SetText(std::string text);
    void SetIcon(std::string name);
    /// Fills the button, and turns its text and icon light or dark to suit.
    void SetColor(const Color& fill);
    /// Colours every label and icon in the button.
    void SetTextColor(const Color& color);

    /// The chosen one among tabs, chips or list rows. What that looks like is up to the listeners.
    bool IsSelected() const { return _selected; }
    void SetSelected(bool selected);
    Event<bool> SelectedChanged;

    /// Clicks the button, if it is interactable and the click gate agrees.
    void Activate() override;

private:
    bool _selected = false;
};

/// Makes the links in its object's label clickable.
class LinkHandler final : public Selectable {
public:
    LinkHandler() { IsTabStop = false; }

    /// The link's id, and its place among the label's links.
    Event<const std::string&, std::size_t> Clicked;

    bool OnPointerDown(const PointerEvent& event) override;
    void OnClick(const PointerEvent& event) override;
    std::optional<CursorShape> CursorAt(Vector2 screenPoint) const override;
    bool IsHit(Vector2) const override { return false; }
};

}  // namespace quorvel::engine
