#pragma once

#include <array>

#include "engine/input/input_handler.hpp"

namespace quorvel::engine {

/// A window onto content that may be larger than it, moved by wheel, drag, fling, bars and the focus. The content
/// gets its preferred size along the axes that scroll, and at least the view's size along both.
class ScrollView final : public InputHandler {
public:
    explicit ScrollView(bool horizontal = false, bool vertical = true) : _scrolls{horizontal, vertical} {}

    /// The normalised position. Raised by a change from code too.
    Event<Vector2> ValueChanged;

    /// Its pivot is its top left corner.
    Object& Content() const { return *_content; }
    bool Scrolls(Axis axis) const { return _scrolls[axis]; }
    void SetScrolls(Axis axis, bool scrolls) { ChangeLayout(_scrolls[axis], scrolls); }
    bool ShowsBars() const { return _showsBars; }
    void SetShowsBars(bool shows) { ChangeLook(_showsBars, shows); }

    /// How far the content has moved left and up, and how far it can.
    Vector2 Offset() const { return _offset; }
    Vector2 Range() const;
    /// This and the setters below lay out first, so they work on content that was added a moment ago.
    void SetOffset(Vector2 offset);

    /// From 0 at the left or bottom to 1 at the right or top. Content that fits is at the top left.
    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(Axis axis, float position);
    void ScrollToTop() { SetNormalizedPosition(kVertical, 1); }
    void ScrollToBottom() { SetNormalizedPosition(kVertical, 0); }
    /// Moves as little as will show the object.
    void ScrollIntoView(const Object& target);

    bool IsMoving() const;

    void OnPressWithin(const PointerEvent&) override { Halt(); }
    bool OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent&) override { _dragging = false; }
    bool OnWheel(const PointerEvent& event) override;
    bool OnKey(const RawKey& key) override;
    void OnFocusWithin(Object& focused) override { ScrollIntoView(focused); }

    std::optional<SizeRequest> Measure(Axis axis) const override;
    void Arrange(Axis axis) override;
    void Affect(SubtreeEffect& effect) const override { effect.Clips = true; }

private:
    void OnAttach() override;
    void OnDisable() override;
    void Update() override;

    void Halt();
    Vector2 Clamped(Vector2 offset) const;
    void MoveTo(Vector2 offset);
    void ShowBarsAgain() const;
    /// Starts an eased move. Returns false when there is nowhere to go that way.
    bool Glide(Vector2 distance);

    Handle<Object> _content;
    std::array<Handle<Object>, 2> _bars;
    std::array<bool, 2> _scrolls;
    Vector2 _offset{0, 0};
    Vector2 _offsetLastFrame{0, 0};
    Vector2 _velocity{0, 0};
    Vector2 _glideLeft{0, 0};
    bool _dragging = false;
    bool _showsBars = true;
};

}  // namespace quorvel::engine
