/*
 * Shows a chat history in a window that draws one page at a time. The paging control calls back
 * with a page, the old rows are destroyed, and the page's messages become rows, with a turn line
 * where the turn changes. The last item added is remembered, and the next message is compared with
 * it.
 */
#include "client/chat/panel/chat_dialog.hpp"

#include "client/chat/messages/chat_message.hpp"
#include "client/chat/panel/chat_panel.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "shared/viewmodels/live/game_links.hpp"

namespace quorvel {

using namespace engine;

ChatDialog::ChatDialog(StackRef stack, Chat& parent, std::vector<GameMessage> messages, bool isPublic, bool isTeams,
                       std::optional<PlayerIDType> privateConversationWith)
    : Dialog(stack),
      _stack(stack),
      _parent(parent),
      _messages(std::move(messages)),
      _isPublic(isPublic),
      _isTeams(isTeams),
      _privateConversationWith(privateConversationWith) {}

std::string ChatDialog::Title() const {
    // A private partner decides the title before the team flag is looked at.
    if (_privateConversationWith) {
        return "Private chat with " + RichTextUtility::Literal(_parent.Links().PlayerName(*_privateConversationWith));
    }
    return _isTeams ? "Team chat history" : "Public chat history";
}

void ChatDialog::Build() {
    DialogWindow(Title(), Column().Gap(Theme::kGroupGap).As(ChatContainer), Embed(PagingContainer))
        .Width(Theme::kWideDialogWidth);
    PagingContainer->Init<GameMessage>(
        _stack, "Messages", _messages, kPageSize, [this](std::span<const GameMessage> page) { RenderPage(page); }, true,
        false);
}

void ChatDialog::RenderPage(std::span<const GameMessage> page) {
    for (Object* row : ChatContainer->Children()) {
        row->Destroy();
    }
    // The last message of the page before counts too, so a page can open with the turn it begins.
    for (const GameMessage& msg : page) {
        // Both messages need a turn number, so one without it never causes a line. After a message
        // of turn 4, one of turn 5 puts a line with the number 6 between them.
        if (msg.TurnNumber && _bottomItem && _bottomItem->Message && _bottomItem->Message->TurnNumber &&
            *_bottomItem->Message->TurnNumber != *msg.TurnNumber) {
            AddItem({.Message = std::nullopt, .TurnSeperatorNumber = *msg.TurnNumber + 1});
        }
        AddItem({.Message = msg});
    }
}

// Does nothing before the container is built, and then the item is not remembered either.
void ChatDialog::AddItem(const GameMessageOrTurnSeperator& item) {
    if (!ChatContainer) {
        return;
    }
    if (item.Message) {
        CreateView<ChatMessage>(ChatContainer.Get(), _stack, *item.Message, &_parent.Links(), nullptr,
                                _parent.GetLiveVM(), kWhite, _parent.AmpleSpace());
    } else {
        CreateView<ChatTurnSeperator>(ChatContainer.Get(), item.TurnSeperatorNumber, _parent.GetLiveVM(), kWhite);
    }
    _bottomItem = item;
}

}  // namespace quorvel
