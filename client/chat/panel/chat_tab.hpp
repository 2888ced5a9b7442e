#pragma once

#include <functional>
#include <string>

#include "client/chat/panel/chat_scroll.hpp"
#include "engine/ui/view.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/games/game_message.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/live/chat/game_chat_vm.hpp"

namespace quorvel {

class Chat;
class ChatInputField;

/// One conversation of the game's chat: its messages and the turns between them, older messages on request, and the
/// box to write in. On the live screen a button mentions a territory or bonus picked on the map.
class ChatTab final : public engine::View {
public:
    ChatTab(StackRef stack, Chat& parent, std::string placeholder, engine::Color color);

    engine::ObjectRef ChatContainer, SendChatContainer, LinkInstructionBalloon;
    engine::InputFieldRef SendChatText;
    engine::ButtonRef SendChatButton, RetrieveOlderMessagesButton, LinkButton, CancelLinkInstruction;
    engine::LabelRef NoMessagesLabel, CannotChatDueToArchivedLabel;
    engine::ObjectRef NoMessagesState;
    engine::ScrollViewRef MainScroller;

    /// Sends the text in the wire form; true when sending began.
    std::function<bool(const std::string& text)> SendChat;
    std::function<void()> RetrieveClicked;

    /// The callbacks through which the conversation's view-model draws on this tab.
    ChatSideVM::Callbacks SideCallbacks();

    void SetColor(engine::Color color);
    engine::Color ContrastColor() const { return _contrastColor; }
    void RefreshCB(bool sendChatVisible, bool noChatDueToArchiveMessage);
    void SetCannotChatDueToArchived();
    void SetNoMessagesLabelVisibility(bool visible);
    void SetRetrieveButtonEnabled(bool enabled);
    /// Empties the box, if it still holds the text that was sent: a line typed since stays.
    void ClearTextBox(const std::string& sent);
    void SetTextBoxFocus(int attempt);
    void ScrollToBottom();
    /// A message of a batch leaves its sound to the batch's end, so that lines that come together sound once.
    void AddChat(const GameMessageOrTurnSeperator& item, bool addToBottom, bool partOfBatch, bool soundOnNewMessage);
    void AddChatMessage(const GameMessage& msg, bool addToBottom) {
        AddChat({.Message = msg}, addToBottom, false, false);
    }
    int NumMessagesDisplayed() const;
    GameMessage OldestMessageDisplayed() const;
    void RemoveOldestMessage();
    void ChangePlayersColor(PlayerIDType player);
    void RefreshLinkButtonVisibility();

    bool SendChatClicked();
    void EnterPressed();
    void LinkClicked();
    void CancelLinkInstructionClicked();
    /// Map clicks while the tab waits for a mention; true takes the click.
    bool TerritoryClicked(TerritoryIDType territory);
    bool BonusClicked(const BonusDetails& bonus);
    void LinkTerritory(TerritoryIDType territory);
    void LinkBonus(const BonusDetails& bonus);
    void AddLink(const std::string& linkID, std::string label);

private:
    void Build() override;

    StackRef _stack;
    Chat& _parent;
    std::string _placeholder;
    engine::Color _color;
    engine::Color _contrastColor;
    engine::Handle<ChatInputField> _inputCleaner;
    ChatScrollFollow _follow;
    bool _waitingForLink = false;
};

}  // namespace quorvel
