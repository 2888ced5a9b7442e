#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/boundaries.hpp"

namespace quorvel::engine {

enum class ContentType { Standard, IntegerNumber, DecimalNumber, Password };

/// What may be typed or pasted. Text set by code is not checked.
struct InputRules {
    ContentType Content = ContentType::Standard;
    bool MultiLine = false;
    /// In UTF-16 units; 0 for no limit.
    int CharacterLimit = 0;
    /// Characters for which this is false are dropped.
    std::function<bool(char32_t)> Accepts;
};

/// The text of an input field with its caret, selection and history. Positions are byte offsets into UTF-8.
class TextEditor {
public:
    const std::string& Text() const { return _now.Text; }
    /// Puts the caret at the end and forgets the history.
    void SetText(std::string_view text);

    std::size_t Caret() const { return _now.Caret; }
    TextRange Selection() const;
    bool HasSelection() const { return _now.Caret != _now.Anchor; }
    std::string_view SelectedText() const;
    /// A position inside a character means the start of that character.
    void Select(std::size_t anchor, std::size_t caret);
    void SelectAll() { Select(0, _now.Text.size()); }
    void MoveCaret(std::size_t position, bool extend) { Select(extend ? _now.Anchor : position, position); }

    /// Replaces the selection with as much of `text` as the rules allow. If they allow none, nothing changes.
    void Insert(std::string_view text, const InputRules& rules);
    /// Deletes the selection or, without one, from the caret to `position`.
    void EraseTo(std::size_t position);

    void Undo() { Travel(_undo, _redo); }
    void Redo() { Travel(_redo, _undo); }

private:
    struct State {
        std::string Text;
        std::size_t Anchor = 0;
        std::size_t Caret = 0;
    };

    /// A run of edits of one kind is undone as one.
    enum class EditKind { Separate, Typing, Erasing };

    void Replace(TextRange range, std::string_view text, EditKind kind);
    void Travel(std::vector<State>& from, std::vector<State>& to);

    State _now;
    std::vector<State> _undo;
    std::vector<State> _redo;
    EditKind _lastEdit = EditKind::Separate;
};

}  // namespace quorvel::engine
