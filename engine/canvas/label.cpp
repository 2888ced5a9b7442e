/*
 * Lays text out on demand and keeps two results: one without limits for measuring, and one for the
 * present rectangle, which painting, hit tests and link lookups share. Const methods fill both on
 * first use. A change of text or style drops both, while a resize drops only the second.
 */
#include "engine/canvas/label.hpp"

#include <algorithm>

namespace quorvel::engine {
namespace {

/// How narrow, in ems, a row may squeeze a text before the row itself has to give way.
constexpr float kNarrowestWrapped = 6;
// For a text that does not wrap but may be cut short or shrunk.
constexpr float kNarrowestCut = 3;

/// A box that rounding made a hair narrower than its text must not break it.
constexpr float kSlack = 0.05f;

}  // namespace

void Label::SetText(std::string text) {
    if (ChangeLayout(_text, std::move(text))) {
        ForgetLayouts();
    }
}

void Label::SetStyle(const TextStyle& style) {
    if (ChangeLayout(_style, style)) {
        ForgetLayouts();
    }
}

const TextLayout& Label::Shown() const {
    if (!_shown) {
        // The height limits only a text that may be cut or shrunk; other text keeps all its lines,
        // even past the rectangle.
        _shown = LayOut(CanGiveWay() ? RectTransform().Height() + kSlack : kUnbounded);
    }
    return *_shown;
}

std::optional<std::size_t> Label::LinkAt(Vector2 screenPoint) const {
    const TextLink* link = Shown().LinkAt(RectTransform().ScreenToLocal(screenPoint) - TextOrigin());
    // Both calls to `Shown` return the same kept layout, so the pointers belong to one array and
    // their difference is the index.
    return link ? std::optional(static_cast<std::size_t>(link - Shown().Links().data())) : std::nullopt;
}

std::optional<SizeRequest> Label::Measure(Axis axis) const {
    if (_text.empty()) {
        return std::nullopt;
    }
    const Vector2 unbroken = Unbroken().Size();
    if (axis == kHorizontal) {
        // At size 20 a wrapping text can be squeezed to 6 * 20 = 120, but one only 80 wide asks
        // for 80.
        const float ems = _style.Wrap ? kNarrowestWrapped : CanGiveWay() ? kNarrowestCut : kUnbounded;
        return SizeRequest{std::min(unbroken.x, ems * _style.Size), unbroken.x};
    }
    const bool breaks = _style.Wrap && RectTransform().Width() + kSlack < unbroken.x;
    // Laid out afresh without a height limit, since the shown layout may already be cut to the
    // present height.
    const float height = breaks ? LayOut(kUnbounded).Size().y : unbroken.y;
    return SizeRequest{height, height};
}

void Label::Paint(DrawList& list) const {
    if (!_text.empty()) {
        Shown().Draw(list, TextOrigin(), GetColor());
    }
}

bool Label::IsHit(Vector2 local) const {
    return IsRaycastTarget() || Shown().LinkAt(local - TextOrigin());
}

const TextLayout& Label::Unbroken() const {
    if (!_unbroken) {
        _unbroken.emplace(_text, _style);
    }
    return *_unbroken;
}

TextLayout Label::LayOut(float height) const {
    return {_text, _style, {std::max(0.f, RectTransform().Width()) + kSlack, height}};
}

void Label::ForgetLayouts() {
    _unbroken.reset();
    _shown.reset();
}

void TintTextAndIcons(const Object& object, const Color& color) {
    for (Label* label : object.GetAllInChildren<Label>()) {
        label->SetColor(color);
    }
    for (Icon* icon : object.GetAllInChildren<Icon>()) {
        icon->SetColor(color);
    }
}

}  // namespace quorvel::engine
