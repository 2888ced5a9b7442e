/*
 * Cleans the markup in a chat box after its text changes, and builds the row that holds the box. A
 * change marks the text dirty and schedules Clean with no delay; the first run of a burst does the
 * work and later ones find nothing dirty. Clean writes back under the UpdatingText guard, which
 * keeps its own change from scheduling another run.
 */
#include "client/chat/messages/chat_input_field.hpp"

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

void ChatInputField::OnAttach() {
    _input = Owner().Require<engine::InputField>();
    _input->ValueChanged.Add(*this, [this](const std::string& text) { OnValueChanged(text); });
}

void ChatInputField::OnValueChanged(const std::string&) {
    if (_updatingText) {
        return;
    }
    _valueDirty = true;
    TimerVM::Delay("ChatInputField", 0, Bind([this] { Clean(); }));
}

void ChatInputField::Clean() {
    if (!_valueDirty || !_input) {
        return;
    }
    _valueDirty = false;
    const std::string old = _input->Text();
    const std::string cleaned = RichTextUtility::CleanChatRichText(old);
    if (cleaned == old) {
        return;
    }
    // Both caret values are read before SetText, because they describe the old text.
    const bool caretAtEnd = _input->Caret() >= old.size();
    const std::size_t caret = _input->Caret();
    // What the player types stays out of the log: only how long it was.
    LoggingVM::Log("ChatInputField", "OnValueChanged cleaned {} characters to {}", Utf16Length(old),
                   Utf16Length(cleaned));
    {
        UpdatingText guard(*this);
        _input->SetText(cleaned);
    }
    if (caretAtEnd) {
        _input->MoveCaretToEnd();
    } else if (Utf16Length(cleaned) == Utf16Length(old) + 1) {
        // Cleaning made the text one character longer, so the caret moves along by one: from 3 to
        // 4.
        _input->Select(caret + 1, caret + 1);
    } else {
        // Shortened text may end before the old caret: a caret at 9 in text cut to size 6 goes to
        // 6.
        const std::size_t kept = std::min(caret, cleaned.size());
        _input->Select(kept, kept);
    }
}

engine::Node ChatSendRow(engine::InputFieldRef& box, engine::ButtonRef& sendButton, const std::string& placeholder,
                         std::function<void()> send, std::function<void()> enterPressed,
                         std::optional<engine::Node> leadOpt) {
    using namespace engine;
    const Node row =
        Row(leadOpt.value_or(Fragment()), TextField(box, placeholder).Grow(), IconButton(sendButton, "send"))
            .Gap(Theme::kItemGap)
            .Padding(Theme::kItemGap);
    // The handlers come after the row, whose building fills both references.
    sendButton->Clicked.Add(*sendButton, std::move(send));
    PmqExtenz::OnEnter(*box, std::move(enterPressed));
    return row;
}

}  // namespace quorvel
