/*
 * Turns keys, typed text, input-method compositions and pointer events into calls on _editor,
 * which holds the text, caret and selection. User edits run through Edit(), which refuses them on
 * a read-only field and raises ValueChanged when the text really differs. TextChanged() and
 * CaretMoved() do the follow-up work: the first drops the cached layout, the second restarts the
 * blink and sets _followCaret, which Update() picks up later. Text still being composed waits in
 * _composition and is not part of Text().
 */
#include "engine/controls/input_field.hpp"

#include "engine/input/input_system.hpp"
#include "engine/scene/stage.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/ui/theme.hpp"

namespace quorvel::engine {
namespace {

/// Farther than any line reaches.
constexpr float kFarAway = 1e7f;

}  // namespace

InputField::InputField(InputRules rules)
    : _rules(std::move(rules)),
      _style(Theme::kBodyType),
      _textColor(Theme::kStrongText),
      _padding(Insets::Symmetric(Theme::kControlPadding, Theme::kItemGap)) {}

// Compares the text before and after the change, so an edit that leaves it as it was, such as an
// undo with nothing to undo, raises no event. The caret follow-up runs either way.
template <class Change>
void InputField::Edit(Change change) {
    if (_readOnly) {
        return;
    }
    const std::string before = Text();
    change();
    CaretMoved();
    if (Text() != before) {
        TextChanged();
        // Listeners get a copy, because Text() refers to the editor's own string and a listener
        // may call SetText() while it still reads its argument.
        ValueChanged.Raise(std::string(Text()));
    }
}

// Equal text raises nothing, so a listener that writes the same value back does not loop. Neither
// read-only nor the input rules are consulted here.
void InputField::SetText(std::string_view text) {
    if (text != Text()) {
        SetTextSilently(text);
        ValueChanged.Raise(std::string(Text()));
    }
}

void InputField::SetTextSilently(std::string_view text) {
    if (text != Text()) {
        _editor.SetText(text);
        _composition = {};
        TextChanged();
        CaretMoved();
    }
}

void InputField::Insert(std::string_view text) {
    Edit([&] { _editor.Insert(text, _rules); });
}

void InputField::SetContentType(ContentType content) {
    // Text already entered is not checked against the new type. The cached layout still has to go,
    // since a password is shown as bullets.
    _rules.Content = content;
    TextChanged();
}

void InputField::SetMultiLine(bool multiLine) {
    ChangeLayout(_rules.MultiLine, multiLine);
    TextChanged();
}

void InputField::Select(std::size_t anchor, std::size_t caret) {
    _editor.Select(anchor, caret);
    CaretMoved();
}

bool InputField::OnPointerDown(const PointerEvent& event) {
    if (event.Button != MouseButton::Left || !HasFocus()) {
        return Control::OnPointerDown(event);
    }
    const std::size_t offset = TextOffsetUnder(event.Position);
    // One click places the caret, or extends the selection with Shift; two take the word; more
    // take the whole text. A double click on a password also takes the whole text, so that word
    // boundaries stay hidden.
    if (event.ClickCount == 1) {
        _editor.MoveCaret(offset, event.Held.Shift);
    } else if (event.ClickCount == 2 && !IsPassword()) {
        const TextRange word = WordAt(Text(), offset);
        _editor.Select(word.Start, word.End);
    } else {
        _editor.SelectAll();
    }
    CaretMoved();
    return true;
}

bool InputField::OnBeginDrag(const PointerEvent& event) {
    // A finger that starts on a field is scrolling the page.
    return HasFocus() && event.PointerID == kMousePointer;
}

void InputField::OnDrag(const PointerEvent& event) {
    _editor.MoveCaret(TextOffsetUnder(event.Position), true);
    CaretMoved();
}

bool InputField::OnKey(const RawKey& key) {
    if (!HasFocus()) {
        return false;
    }
    // While a composition is open, keys belong to the input method. They are swallowed here so
    // that Backspace or an arrow does not also act on the text around it.
    if (!_composition.Text.empty()) {
        return true;
    }
    if (IsEnter(key.Key)) {
        return OnEnter(key);
    }
    if (key.Key == KeyCode::Escape) {
        Input().Focus().Clear();
        return false;
    }
    // Commands come before erasing, because Shift+Delete cuts and would otherwise be taken for a
    // plain Delete.
    if (OnCommand(key)) {
        return true;
    }
    if (key.Key == KeyCode::Backspace || key.Key == KeyCode::Delete) {
        Edit([&] { _editor.EraseTo(Step(key.Key == KeyCode::Delete, key.Held.Control)); });
        return true;
    }
    const auto destination = Destination(key);
    if (destination) {
        // CaretMoved() forgets the column, so Up and Down save it first and put it back
        // afterwards. Other moves leave it empty, and the next Up or Down starts from the caret's
        // own x.
        const bool keepsColumn = key.Key == KeyCode::UpArrow || key.Key == KeyCode::DownArrow;
        const auto column = keepsColumn ? _column : std::nullopt;
        _editor.MoveCaret(*destination, key.Held.Shift);
        CaretMoved();
        _column = column;
    }
    return destination.has_value();
}

void InputField::OnText(std::string_view text) {
    // The composition is closed first, or its text would still be drawn beside the committed text.
    OnComposition({});
    Insert(text);
}

void InputField::OnComposition(const RawComposition& composition) {
    if (_readOnly || IsPassword() || (composition.Text.empty() && _composition.Text.empty())) {
        return;
    }
    // A composition replaces the selection, as typing does. That removal is a real edit and may
    // raise ValueChanged, while the composition itself raises nothing.
    if (!composition.Text.empty()) {
        Edit([this] { _editor.EraseTo(Caret()); });
    }
    _composition = composition;
    TextChanged();
    CaretMoved();
}

void InputField::OnFocusGained(FocusReason reason) {
    // A pointer has just chosen a place for the caret, so selecting everything would discard that
    // choice.
    if (reason != FocusReason::Pointer && !_rules.MultiLine) {
        _editor.SelectAll();
    }
    CaretMoved();
}

void InputField::OnFocusLost() {
    OnComposition({});
    _scroll.x = 0;
    // A field that goes away with its screen has not finished an edit.
    if (IsActiveAndEnabled()) {
        EditEnded.Raise(std::string(Text()));
    }
}

void InputField::TextChanged() {
    _shown.reset();
    RequestRedraw();
    // The height of a single-line field does not depend on its text, so a layout pass would be
    // wasted there.
    if (_rules.MultiLine) {
        InvalidateLayout();
    }
}

void InputField::CaretMoved() {
    _caretMovedAt = Stage::Current().Time();
    _column.reset();
    _followCaret = true;
    RequestRedraw();
}

bool InputField::OnEnter(const RawKey& key) {
    // In a multi-line field, plain Enter breaks the line unless SubmitsOnEnter is set;
    // Control+Enter submits in both cases.
    const bool submits = !_rules.MultiLine || key.Held.Control || (SubmitsOnEnter && !key.Held.Shift);
    if (!submits) {
        Insert("\n");
        return true;
    }
    if (!Submitted.HasListeners()) {
        return false;
    }
    // A held Enter is still consumed, but its repeats do not submit again.
    if (!key.Repeat && MayAct()) {
        Submitted.Raise(std::string(Text()));
    }
    return true;
}

bool InputField::OnCommand(const RawKey& key) {
    // Control with Alt is how some keyboard layouts type their extra letters.
    const auto control = [&](KeyCode code) { return key.Key == code && key.Held.Control && !key.Held.Alt; };
    const auto shift = [&](KeyCode code) { return key.Key == code && key.Held.Shift && !key.Held.Control; };

    if (control(KeyCode::A)) {
        SelectAll();
    } else if (control(KeyCode::C) || control(KeyCode::Insert)) {
        Copy();
    } else if (control(KeyCode::X) || shift(KeyCode::Delete)) {
        Copy();
        Edit([this] { _editor.EraseTo(Caret()); });
    } else if (control(KeyCode::V) || shift(KeyCode::Insert)) {
        Insert(Clipboard::Text());
    } else if (control(KeyCode::Y) || (control(KeyCode::Z) && key.Held.Shift)) {
        // Tested before plain Control+Z, which also matches while Shift is held and would undo
        // instead.
        Edit([this] { _editor.Redo(); });
    } else if (control(KeyCode::Z)) {
        Edit([this] { _editor.Undo(); });
    } else {
        return false;
    }
    return true;
}

void InputField::Copy() const {
    if (_editor.HasSelection() && !IsPassword()) {
        Clipboard::SetText(_editor.SelectedText());
    }
}

// Returns where a key would take the caret, or nothing for keys that do not move it. Left or Right
// without Shift closes a selection at its near edge instead of stepping on from the caret.
std::optional<std::size_t> InputField::Destination(const RawKey& key) {
    const bool collapses = _editor.HasSelection() && !key.Held.Shift;
    const bool wholeText = key.Held.Control || !_rules.MultiLine;
    const float line = CaretInLayout().Center().y;
    switch (key.Key) {
        case KeyCode::LeftArrow: return collapses ? Selection().Start : Step(false, key.Held.Control);
        case KeyCode::RightArrow: return collapses ? Selection().End : Step(true, key.Held.Control);
        case KeyCode::Home: return wholeText ? 0 : TextOffsetAt({-kFarAway, line});
        case KeyCode::End: return wholeText ? Text().size() : TextOffsetAt({kFarAway, line});
        case KeyCode::UpArrow: return StepLines(1);
        case KeyCode::DownArrow: return StepLines(-1);
        default: return std::nullopt;
    }
}

std::size_t InputField::Step(bool forwards, bool byWord) const {
    // Stepping by word through a password would reveal where its words end, so it jumps to the
    // start or end.
    if (byWord && IsPassword()) {
        return forwards ? Text().size() : 0;
    }
    if (byWord) {
        return forwards ? NextWord(Text(), Caret()) : PreviousWord(Text(), Caret());
    }
    return forwards ? NextCharacter(Text(), Caret()) : PreviousCharacter(Text(), Caret());
}

// Layout y grows upwards from 0 at the top of the text, so lines is 1 for Up. With a caret 20 high
// on the first line, its centre is at -10; Up gives 10, which is above the text and leads to
// offset 0. Moving below the last line leads to the end.
std::size_t InputField::StepLines(float lines) {
    const Rect caret = CaretInLayout();
    _column = _column.value_or(caret.X);
    const float y = caret.Center().y + lines * caret.Height;
    if (y > 0) {
        return 0;
    }
    return y < -Shown().Size().y ? Text().size() : TextOffsetAt({*_column, y});
}

}  // namespace quorvel::engine
