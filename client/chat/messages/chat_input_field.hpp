#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/scene/component.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/refs.hpp"

namespace quorvel {

/// On the chat box: keeps the mentions that the game inserted, and disarms every other tag that is typed or pasted,
/// once for each burst of changes.
class ChatInputField final : public engine::Component {
public:
    /// While it lives, the box's changes are the program's own and are left as they are.
    class UpdatingText {
    public:
        explicit UpdatingText(ChatInputField& field) : _field(field) { _field._updatingText = true; }
        ~UpdatingText() { _field._updatingText = false; }
        UpdatingText(const UpdatingText&) = delete;
        UpdatingText& operator=(const UpdatingText&) = delete;

    private:
        ChatInputField& _field;
    };

    void OnValueChanged(const std::string& text);

private:
    void OnAttach() override;
    void Clean();

    engine::InputFieldRef _input;
    bool _valueDirty = false;
    bool _updatingText = false;
};

/// The row that a chat is written in: `leadOpt`, the box with its placeholder, and the send button, which runs
/// `send`. Enter in the box runs `enterPressed`.
engine::Node ChatSendRow(engine::InputFieldRef& box, engine::ButtonRef& sendButton, const std::string& placeholder,
                         std::function<void()> send, std::function<void()> enterPressed,
                         std::optional<engine::Node> leadOpt = std::nullopt);

}  // namespace quorvel
