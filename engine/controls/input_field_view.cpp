/*
 * Lays out, scrolls and paints the field, and converts between text offsets and places on screen.
 * Shown() builds the layout on demand from the text, the bullets of a password or the open
 * composition, and keeps it until something resets _shown. Layout coordinates start at the top
 * left of the text with y growing upwards, and OriginOf() places them in the field's local space,
 * scroll included. Painting, hit testing and the caret reported to the input method share that
 * origin, so they agree on where a character is.
 */
#include <algorithm>
#include <cmath>

#include "engine/controls/input_field.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/stage.hpp"
#include "engine/ui/theme.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::engine {
namespace {

constexpr std::string_view kBullet = "•";
constexpr float kCaretWidth = 1.5f;
constexpr float kLinesPerNotch = 3;
// Least width, preferred width and flexibility, whatever the text.
constexpr SizeRequest kFieldWidth{72, 200, 1};

// One full cycle: lit for the first half, dark for the second.
constexpr double kBlinkSeconds = 1.06;
/// After this long the caret stays lit, so that a window left alone stops drawing.
constexpr double kBlinkingLasts = 8 * kBlinkSeconds;

}  // namespace

void InputField::SetStyle(const TextStyle& style) {
    ChangeLayout(_style, style);
    // OnResized() also drops the layout, but a new style can leave the field's size as it was.
    _shown.reset();
}

void InputField::SetAlignment(HorizontalAlignment alignment) {
    ChangeLook(_style.Alignment, alignment);
    _shown.reset();
}

void InputField::SetPadding(const Insets& padding) {
    ChangeLayout(_padding, padding);
    _shown.reset();
}

void InputField::SetVisibleLines(int least, int most) {
    ChangeLayout(_leastLines, least);
    // Raising the upper limit to the lower one keeps the std::clamp in Measure() valid: least 5
    // and most 2 become 5 and 5.
    ChangeLayout(_mostLines, std::max(least, most));
}

// Three lines per notch: size 16 with line height 1.5 moves 72 units. A single-line field has no
// vertical range, so its scroll stays at 0.
bool InputField::OnWheel(const PointerEvent& event) {
    const float distance = event.Delta.y * kLinesPerNotch * _style.Size * _style.LineHeight;
    return ChangeLook(_scroll.y, std::clamp(_scroll.y - distance, 0.f, ScrollRange().y));
}

std::optional<TextInputState> InputField::TextInput() const {
    if (_readOnly) {
        return std::nullopt;
    }
    return TextInputState{
        .Caret = RectTransform().FlatToScreen().Bounds(CaretInLayout().Moved(OriginOf(Shown()))),
        .Password = IsPassword(),
        .Numeric = _rules.Content == ContentType::IntegerNumber || _rules.Content == ContentType::DecimalNumber,
        .MultiLine = _rules.MultiLine};
}

std::optional<CursorShape> InputField::CursorAt(Vector2) const {
    return IsInteractable() ? CursorShape::Text : CursorShape::Arrow;
}

std::optional<SizeRequest> InputField::Measure(Axis axis) const {
    if (axis == kHorizontal) {
        return kFieldWidth;
    }
    const auto heightOf = [this](int lines) {
        return std::ceil(static_cast<float>(lines) * _style.Size * _style.LineHeight) + _padding.Vertical();
    };
    if (!_rules.MultiLine) {
        return SizeRequest{heightOf(1), heightOf(1)};
    }
    // With the default limits of 3 and 8, one line of text asks for 3 lines of height, five for 5
    // and twelve for 8. Wrapping depends on the current width, so the width has to be settled
    // before this is right.
    return SizeRequest{heightOf(_leastLines), heightOf(std::clamp(Shown().LineCount(), _leastLines, _mostLines))};
}

void InputField::Paint(DrawList& list) const {
    const TextLayout& shown = Shown();
    const Vector2 origin = OriginOf(shown);
    const Rect bounds = RectTransform().LocalRect();
    // The clip reaches a caret's width beyond the padding at both sides, so a caret at the very
    // start or end is not cut off.
    list.PushClip(bounds.Inset({_padding.Left - kCaretWidth, _padding.Right - kCaretWidth, 2, 2}));

    // The shown text includes the composition, so the placeholder goes away as soon as one begins.
    if (shown.PlainText().empty()) {
        TextStyle style = ShownStyle();
        style.Ellipsis = true;
        const TextLayout hint(_placeholder, style, Viewport().Size());
        hint.Draw(list, OriginOf(hint), Theme::kMutedText);
    }
    if (HasFocus()) {
        // Drawn before the text, which has to stay readable on top of the selection.
        for (const Rect& area : shown.SelectionRects(ShownOffset(Selection().Start), ShownOffset(Selection().End))) {
            list.DrawRect(area.Moved(origin), Theme::kSelection);
        }
    }
    shown.Draw(list, origin, _textColor);
    for (const Rect& area : shown.SelectionRects(Caret(), Caret() + _composition.Text.size())) {
        list.DrawRect(Rect{area.X, area.Y, area.Width, 1}.Moved(origin), _textColor);
    }
    if (HasFocus() && _caretLit && !_readOnly && !_editor.HasSelection()) {
        const Rect caret = CaretInLayout().Moved(origin);
        list.DrawRect(Rect::FromCenter(caret.Center(), {kCaretWidth, caret.Height - 2}), Theme::kAccent);
    }
    list.PopClip();
}

void InputField::PaintOver(DrawList& list) const {
    if (HasFocus() || IsHovered()) {
        list.DrawPanel(RectTransform().LocalRect(),
                       {.Radius = Shape(),
                        .BorderWidth = HasFocus() ? 2.f : 1.f,
                        .BorderColor = HasFocus() ? Theme::kAccent : Theme::kStrongBorder});
    }
}

void InputField::Update() {
    if (!HasFocus()) {
        return;
    }
    // Caret moves just set the flag, so several of them between two updates cost one layout pass
    // and one scroll.
    if (std::exchange(_followCaret, false)) {
        ScrollToCaret();
    }
    const double idle = Owner().Stage().Time() - _caretMovedAt;
    const bool blinks = idle < kBlinkingLasts && !_readOnly && !_editor.HasSelection();
    // At 1.3 seconds idle the cycle stands at 0.24, below 0.53, so the caret is lit. The wake-up
    // below is then asked for within 0.29 seconds, when it turns dark.
    ChangeLook(_caretLit, !blinks || std::fmod(idle, kBlinkSeconds) < kBlinkSeconds / 2);
    if (blinks) {
        Owner().Stage().WakeWithin(kBlinkSeconds / 2 - std::fmod(idle, kBlinkSeconds / 2));
    }
}

// The reference lasts until _shown is next reset. Code that changes the text, style, padding or
// content type must reset it, or stale text is drawn and measured.
const TextLayout& InputField::Shown() const {
    if (!_shown) {
        std::string text;
        if (IsPassword()) {
            for (std::size_t count = ToCodePoints(Text()).size(); count > 0; --count) {
                text += kBullet;
            }
        } else {
            text = std::string(Text()).insert(Caret(), _composition.Text);
        }
        // A single line gets unbounded width, since it scrolls sideways instead of wrapping.
        _shown.emplace(text, ShownStyle(), Vector2(_rules.MultiLine ? Viewport().Width : kUnbounded, kUnbounded));
    }
    return *_shown;
}

TextStyle InputField::ShownStyle() const {
    TextStyle style = _style;
    // Markup or an ellipsis would make the laid out text differ from the typed one, and byte
    // offsets are passed between the two.
    style.Rich = style.Ellipsis = false;
    style.Wrap = _rules.MultiLine;
    // A single line is aligned by moving it, since it has no box to be aligned in.
    style.Alignment = _rules.MultiLine ? style.Alignment : HorizontalAlignment::Left;
    return style;
}

// Each code point of a password becomes one bullet, which takes three bytes in UTF-8. In "né" the
// end is text offset 3 but shown offset 6; TextOffsetAt() goes back by 6 / 3 = 2 code points,
// which are 3 bytes.
std::size_t InputField::ShownOffset(std::size_t textOffset) const {
    return IsPassword() ? ToCodePoints(std::string_view(Text()).substr(0, textOffset)).size() * kBullet.size()
                        : textOffset;
}

std::size_t InputField::TextOffsetAt(Vector2 layoutPoint) const {
    const std::size_t shownOffset = Shown().OffsetAt(layoutPoint);
    if (IsPassword()) {
        return FromCodePoints(ToCodePoints(Text()).substr(0, shownOffset / kBullet.size())).size();
    }
    // During a composition, shown offsets count characters that Text() lacks, so any point maps to
    // the caret.
    return _composition.Text.empty() ? shownOffset : Caret();
}

std::size_t InputField::TextOffsetUnder(Vector2 screenPoint) const {
    return TextOffsetAt(RectTransform().ScreenToLocal(screenPoint) - OriginOf(Shown()));
}

Rect InputField::Viewport() const {
    const Rect inner = RectTransform().LocalRect().Inset(_padding);
    // At least 1 unit each way, so padding larger than the field does not give a negative wrapping
    // width.
    return {inner.X, inner.Y, std::max(1.f, inner.Width), std::max(1.f, inner.Height)};
}

Rect InputField::CaretInLayout() const {
    return Shown().CaretRect(ShownOffset(Caret()) + std::min(_composition.Caret, _composition.Text.size()));
}

Vector2 InputField::ScrollRange() const {
    if (_rules.MultiLine) {
        return {0, std::max(0.f, Shown().Size().y - Viewport().Height)};
    }
    // Trailing blanks take the caret beyond the measured text.
    const float end = Shown().CaretRect(Shown().PlainText().size()).X;
    return {std::max(0.f, std::max(end, Shown().Size().x) - Viewport().Width), 0};
}

Vector2 InputField::OriginOf(const TextLayout& layout) const {
    const Rect viewport = Viewport();
    // The text may have shrunk since _scroll was set, so the stored value is limited again here.
    const Vector2 scroll = glm::min(_scroll, ScrollRange());
    if (_rules.MultiLine) {
        return {viewport.X, viewport.YMax() + scroll.y};
    }
    const float spare = std::max(0.f, viewport.Width - layout.Size().x);
    // The alignment's numeric value counts halves of the spare room: with 80 units spare, a value
    // of 1 indents by 40 and 2 by 80.
    const float indent = spare * static_cast<float>(_style.Alignment) / 2;
    return {viewport.X + indent - scroll.x, viewport.Center().y + layout.Size().y / 2};
}

void InputField::ScrollToCaret() {
    // An edit may have changed the field's height, and the viewport must be current before it is
    // compared with the caret.
    ForceLayoutPass();
    const Rect caret = CaretInLayout();
    const Vector2 start(caret.X, -caret.YMax());
    // Moves just far enough. With a viewport 100 high, a caret 20 high whose top is 120 down and
    // no scroll, max gives 40 and min keeps it. The outer min lets the caret's top left win when
    // it does not fit.
    const Vector2 scroll = glm::min(start, glm::max(_scroll, start + caret.Size() - Viewport().Size()));
    ChangeLook(_scroll, glm::clamp(scroll, Vector2(0, 0), ScrollRange()));
}

}  // namespace quorvel::engine
