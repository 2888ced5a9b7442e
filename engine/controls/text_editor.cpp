#include "engine/controls/text_editor.hpp"

#include <algorithm>

#include "shared/foundation/text/unicode.hpp"

namespace quorvel::engine {
namespace {

constexpr std::size_t kMostUndoSteps = 200;

std::size_t CharacterStart(std::string_view text, std::size_t position) {
    position = std::min(position, text.size());
    while (position > 0 && position < text.size() && (text[position] & 0xc0) == 0x80) {
        --position;
    }
    return position;
}

bool BelongsInNumber(char32_t character, std::string_view before, std::string_view after, ContentType content) {
    if (before.empty() && after.starts_with('-')) {
        return false;
    }
    if (character == U'.') {
        return content == ContentType::DecimalNumber && before.find('.') == before.npos &&
               after.find('.') == after.npos;
    }
    return character == U'-' ? before.empty() : character >= U'0' && character <= U'9';
}

/// What is left of `typed` once the rules have had their say, given the text on either side of it.
std::string Admitted(std::string_view typed, std::string before, std::string_view after, const InputRules& rules) {
    const bool numeric = rules.Content == ContentType::IntegerNumber || rules.Content == ContentType::DecimalNumber;
    const std::size_t start = before.size();
    for (char32_t character : ToCodePoints(typed)) {
        if (character == U'\t' || (character == U'\n' && !rules.MultiLine)) {
            character = U' ';
        }
        const bool isControl = (character < U' ' && character != U'\n') || character == 0x7f;
        if (!isControl && (!rules.Accepts || rules.Accepts(character)) &&
            (!numeric || BelongsInNumber(character, before, after, rules.Content))) {
            AppendCodePoint(before, character);
        }
    }
    const std::string_view admitted = std::string_view(before).substr(start);
    if (rules.CharacterLimit <= 0) {
        return std::string(admitted);
    }
    const int used = Utf16Length(std::string_view(before).substr(0, start)) + Utf16Length(after);
    return std::string(Utf16Prefix(admitted, std::max(0, rules.CharacterLimit - used)));
}

}  // namespace

void TextEditor::SetText(std::string_view text) {
    _now.Text = ToValidUtf8(text);
    _undo.clear();
    _redo.clear();
    MoveCaret(_now.Text.size(), false);
}

TextRange TextEditor::Selection() const {
    return {std::min(_now.Anchor, _now.Caret), std::max(_now.Anchor, _now.Caret)};
}

std::string_view TextEditor::SelectedText() const {
    const TextRange selection = Selection();
    return std::string_view(_now.Text).substr(selection.Start, selection.End - selection.Start);
}

void TextEditor::Select(std::size_t anchor, std::size_t caret) {
    _now.Anchor = CharacterStart(_now.Text, anchor);
    _now.Caret = CharacterStart(_now.Text, caret);
    _lastEdit = EditKind::Separate;
}

void TextEditor::Insert(std::string_view text, const InputRules& rules) {
    const TextRange selection = Selection();
    const std::string admitted =
        Admitted(text, _now.Text.substr(0, selection.Start), std::string_view(_now.Text).substr(selection.End), rules);
    if (admitted.empty()) {
        return;
    }
    const bool isOneCharacter = NextCharacter(admitted, 0) == admitted.size();
    Replace(selection, admitted, isOneCharacter ? EditKind::Typing : EditKind::Separate);
    if (IsBlank(admitted)) {
        _lastEdit = EditKind::Separate;
    }
}

void TextEditor::EraseTo(std::size_t position) {
    position = CharacterStart(_now.Text, position);
    if (HasSelection()) {
        Replace(Selection(), {}, EditKind::Separate);
    } else if (position != _now.Caret) {
        Replace({std::min(position, _now.Caret), std::max(position, _now.Caret)}, {}, EditKind::Erasing);
    }
}

void TextEditor::Replace(TextRange range, std::string_view text, EditKind kind) {
    if (kind == EditKind::Separate || kind != _lastEdit) {
        if (_undo.size() == kMostUndoSteps) {
            _undo.erase(_undo.begin());
        }
        _undo.push_back(_now);
    }
    _redo.clear();
    _now.Text.replace(range.Start, range.End - range.Start, text);
    _now.Anchor = _now.Caret = range.Start + text.size();
    _lastEdit = kind;
}

void TextEditor::Travel(std::vector<State>& from, std::vector<State>& to) {
    if (!from.empty()) {
        to.push_back(std::exchange(_now, std::move(from.back())));
        from.pop_back();
        _lastEdit = EditKind::Separate;
    }
}

}  // namespace quorvel::engine
