#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel::engine {
struct ButtonKind;
}

namespace quorvel {

/// The message box behind `AlertVM`. A tab shows one at a time; a new one replaces it unanswered.
class Alert final : public Dialog {
public:
    static void Init();
    /// Null when the stack's tab has closed.
    static Alert* Create(StackRef stack, AlertVM::Prompt prompt, float fontSize = AlertVM::kFontSize);
    /// Returns whether one was open.
    static bool ClosePopup(StackRef stack, std::string_view source);
    /// Closes the open alert if it asks something, leaving a message to be read; returns whether it closed one.
    static bool CloseQuestion(StackRef stack, std::string_view source);

    Alert(StackRef stack, AlertVM::Prompt prompt, float fontSize);

    engine::LabelRef Text;
    std::vector<engine::ButtonRef> Buttons;

private:
    void Build() override;
    /// Destructive answers look so; "Cancel" and "No" never stand out.
    const engine::ButtonKind& KindOf(int index) const;
    engine::Node MakeButton(int index);
    void Choose(int index);

    AlertVM::Prompt _prompt;
    float _fontSize;
};

}  // namespace quorvel
