/*
 * Declares the paged window for a chat history, which keeps its own list of messages and borrows
 * the chat panel for names and the live game.
 */
#pragma once

#include <optional>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/protocol/games/game_message.hpp"
#include "shared/viewmodels/live/chat/game_chat_vm.hpp"

namespace quorvel {

class Chat;
class Paging;

/// A long history of one conversation, a hundred messages a page.
class ChatDialog final : public Dialog {
public:
    static constexpr int kPageSize = 100;

    ChatDialog(StackRef stack, Chat& parent, std::vector<GameMessage> messages, bool isPublic, bool isTeams,
               std::optional<PlayerIDType> privateConversationWith);

    engine::ObjectRef ChatContainer;
    engine::Handle<Paging> PagingContainer;

    void AddItem(const GameMessageOrTurnSeperator& item);

private:
    void Build() override;
    void RenderPage(std::span<const GameMessage> page);
    std::string Title() const;

    StackRef _stack;
    // Borrowed, so the panel has to outlive this window.
    Chat& _parent;
    std::vector<GameMessage> _messages;
    // The item added last, message or turn line, kept across pages; empty until the first one.
    std::optional<GameMessageOrTurnSeperator> _bottomItem;
    bool _isPublic;
    bool _isTeams;
    std::optional<PlayerIDType> _privateConversationWith;
};

}  // namespace quorvel
