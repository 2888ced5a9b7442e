#pragma once

#include <optional>
#include <string>

#include "engine/controls/control.hpp"
#include "engine/controls/text_editor.hpp"
#include "engine/text/text_layout.hpp"

namespace quorvel::engine {

/// Edits plain text, on one line or several. It draws the text; the box around it is its object's panel.
class InputField final : public Control {
public:
    explicit InputField(InputRules rules = {});

    /// Raised by a change from code too.
    Event<const std::string&> ValueChanged;
    /// Enter was pressed. Without a listener, Enter goes on to the dialog's default button.
    Event<const std::string&> Submitted;
    /// The field lost the focus.
    Event<const std::string&> EditEnded;
    /// In a multi-line field: Enter submits and Shift+Enter breaks the line, as in a chat.
    bool SubmitsOnEnter = false;

    const std::string& Text() const { return _editor.Text(); }
    void SetText(std::string_view text);
    void SetTextSilently(std::string_view text);
    /// Types at the caret, as the user might.
    void Insert(std::string_view text);

    const std::string& Placeholder() const { return _placeholder; }
    void SetPlaceholder(std::string text) { ChangeLook(_placeholder, std::move(text)); }

    const InputRules& Rules() const { return _rules; }
    void SetContentType(ContentType content);
    void SetMultiLine(bool multiLine);
    void SetCharacterLimit(int limit) { _rules.CharacterLimit = limit; }
    void SetFilter(std::function<bool(char32_t)> accepts) { _rules.Accepts = std::move(accepts); }
    /// The text can still be selected and copied.
    bool IsReadOnly() const { return _readOnly; }
    void SetReadOnly(bool readOnly) { ChangeLook(_readOnly, readOnly); }

    const TextStyle& Style() const { return _style; }
    void SetStyle(const TextStyle& style);
    void SetAlignment(HorizontalAlignment alignment);
    void SetTextColor(const Color& color) { ChangeLook(_textColor, color); }
    void SetPadding(const Insets& padding);
    /// A multi-line field grows with its text between these heights, and then scrolls.
    void SetVisibleLines(int least, int most);

    /// Byte offsets into the text.
    std::size_t Caret() const { return _editor.Caret(); }
    TextRange Selection() const { return _editor.Selection(); }
    void Select(std::size_t anchor, std::size_t caret);
    void SelectAll() { Select(0, Text().size()); }
    void MoveCaretToEnd() { Select(Text().size(), Text().size()); }

    bool OnPointerDown(const PointerEvent& event) override;
    bool OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    bool OnWheel(const PointerEvent& event) override;
    bool OnKey(const RawKey& key) override;
    void OnText(std::string_view text) override;
    void OnComposition(const RawComposition& composition) override;
    void OnFocusGained(FocusReason reason) override;
    void OnFocusLost() override;
    std::optional<TextInputState> TextInput() const override;
    std::optional<CursorShape> CursorAt(Vector2) const override;

    std::optional<SizeRequest> Measure(Axis axis) const override;
    void Paint(DrawList& list) const override;
    void PaintOver(DrawList& list) const override;

private:
    void OnResized() override { _shown.reset(); }
    void Update() override;

    // Editing, in input_field.cpp.
    template <class Change>
    void Edit(Change change);
    void TextChanged();
    void CaretMoved();
    bool OnEnter(const RawKey& key);
    bool OnCommand(const RawKey& key);
    void Copy() const;
    std::optional<std::size_t> Destination(const RawKey& key);
    std::size_t Step(bool forwards, bool byWord) const;
    std::size_t StepLines(float lines);
    bool IsPassword() const { return _rules.Content == ContentType::Password; }

    // Showing, in input_field_view.cpp. What is shown has bullets for a password, and the composition at the caret.
    const TextLayout& Shown() const;
    TextStyle ShownStyle() const;
    std::size_t ShownOffset(std::size_t textOffset) const;
    std::size_t TextOffsetAt(Vector2 layoutPoint) const;
    std::size_t TextOffsetUnder(Vector2 screenPoint) const;
    Rect Viewport() const;
    Rect CaretInLayout() const;
    Vector2 ScrollRange() const;
    Vector2 OriginOf(const TextLayout& layout) const;
    void ScrollToCaret();

    TextEditor _editor;
    InputRules _rules;
    RawComposition _composition;
    std::string _placeholder;
    TextStyle _style;
    Color _textColor;
    Insets _padding;
    int _leastLines = 3;
    int _mostLines = 8;
    bool _readOnly = false;

    mutable std::optional<TextLayout> _shown;
    /// How far the text has moved left and up.
    Vector2 _scroll{0, 0};
    /// The x that Up and Down keep to while they pass shorter lines.
    std::optional<float> _column;
    double _caretMovedAt = 0;
    bool _caretLit = true;
    bool _followCaret = false;
};

}  // namespace quorvel::engine
