/*
 * Builds one conversation's view and joins it to its view-model, which draws through
 * SideCallbacks, while typed text goes out through the SendChat function set from outside. Message
 * rows and turn separators are children of ChatContainer, below a fixed header, and the children
 * themselves are the record: counting, finding the oldest and trimming all walk them in display
 * order. Text in the box is converted to the wire form before it is sent or compared. A mention is
 * a small mode: the link button starts it, and the next territory or bonus click, or Cancel, ends
 * it.
 */
#include "client/chat/panel/chat_tab.hpp"

#include "client/chat/messages/chat_input_field.hpp"
#include "client/chat/messages/chat_message.hpp"
#include "client/chat/panel/chat_panel.hpp"
#include "client/chat/panel/chat_scroll.hpp"
#include "client/platform/application/device.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/keyboard.hpp"
#include "engine/input/input_system.hpp"
#include "shared/foundation/bytes/colors.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// About a second of waiting for the panel to finish sliding open.
constexpr int kFocusAttempts = 100;

}  // namespace

ChatTab::ChatTab(StackRef stack, Chat& parent, std::string placeholder, Color color)
    : _stack(stack), _parent(parent), _placeholder(std::move(placeholder)), _color(color), _contrastColor(kWhite) {}

// Content fills the references that the steps after it use, so the colour, the input cleaner and
// the click handlers must come later. RetrieveClicked is tested when the button is clicked, so it
// can be assigned after the tab is built.
void ChatTab::Build() {
    Content(Column(Scroll(Column(Column(SecondaryButton(RetrieveOlderMessagesButton, "Show older messages")
                                            .Small()
                                            .WithIcon("history")
                                            .Hug(Placement::Center),
                                        Column(Glyph("forum", Theme::kLeadIconSize).Hug(Placement::Center),
                                               Caption(NoMessagesLabel, "No messages yet. Say hello!").Centered())
                                            .Gap(Theme::kItemGap)
                                            .Padding(0, Theme::kSectionGap)
                                            .As(NoMessagesState)
                                            .Hidden())
                                     .Gap(Theme::kItemGap),
                                 Fragment())
                              .Gap(Theme::kGroupGap)
                              .Padding(Theme::kPanelPadding)
                              .As(ChatContainer))
                       .GrowHeight()
                       .As(MainScroller),
                   Row(Glyph("place"), Caption("Click a territory or bonus on the map to mention it.").Grow(),
                       GhostButton(CancelLinkInstruction, "Cancel").Small())
                       .Gap(Theme::kItemGap)
                       .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
                       .Background(Theme::kAccentVeil)
                       .As(LinkInstructionBalloon)
                       .Hidden(),
                   Notice({CannotChatDueToArchivedLabel, std::string(ChatSideVM::NoChatDueToArchived)}, Tone::Warning)
                       .Hidden(),
                   ChatSendRow(
                       SendChatText, SendChatButton, _placeholder, [this] { SendChatClicked(); },
                       [this] { EnterPressed(); }, IconButton(LinkButton, "add_location_alt"))
                       .As(SendChatContainer))
                .GrowHeight());
    CannotChatDueToArchivedLabel->Owner().Parent()->SetActive(false);
    SetColor(_color);
    _inputCleaner = SendChatText->Owner().Add<ChatInputField>();
    RetrieveOlderMessagesButton->Clicked.Add(*this, [this] {
        if (RetrieveClicked) {
            RetrieveClicked();
        }
    });
    LinkButton->Clicked.Add(*this, [this] { LinkClicked(); });
    CancelLinkInstruction->Clicked.Add(*this, [this] { CancelLinkInstructionClicked(); });
    RefreshLinkButtonVisibility();
}

ChatSideVM::Callbacks ChatTab::SideCallbacks() {
    // The callbacks hold a handle instead of a bare pointer, because the view-model can call after
    // the tab has gone. The drawing callbacks then do nothing, and the message count is 0.
    const Handle<ChatTab> self = *this;
    return {
        .Refresh = [self](bool send, bool archived) { self ? self->RefreshCB(send, archived) : void(); },
        .ScrollToBottom = [self] { self ? self->ScrollToBottom() : void(); },
        .SetNoMessagesLabelVisibility =
            [self](bool visible) { self ? self->SetNoMessagesLabelVisibility(visible) : void(); },
        .AddChat = [self](const GameMessageOrTurnSeperator& item, bool addToBottom, bool partOfBatch,
                          bool sound) { self ? self->AddChat(item, addToBottom, partOfBatch, sound) : void(); },
        .ClearTextBox = [self](const std::string& sent) { self ? self->ClearTextBox(sent) : void(); },
        .SetTextBoxFocus = [self] { self ? self->SetTextBoxFocus(0) : void(); },
        .NumMessagesDisplayed = [self] { return self ? self->NumMessagesDisplayed() : 0; },
        .OldestMessageDisplayed = [self] { return self->OldestMessageDisplayed(); },
        .RemoveOldestMessage = [self] { self ? self->RemoveOldestMessage() : void(); },
    };
}

void ChatTab::SetColor(Color color) {
    _color = color;
    // The conversation keeps the dark surface of the game; its colour marks the tab and the edge of the box.
    _contrastColor = kWhite;
    Node(*SendChatContainer).Border(color.WithAlpha(0.55f), Theme::kBorderWidth).Radius(Theme::kControlRadius);
}

// The label's parent is switched instead of the label, so that the whole notice comes and goes
// with its text. The link button is looked at again because the panel can pass from the lobby to
// the live screen after the tab was built.
void ChatTab::RefreshCB(bool sendChatVisible, bool noChatDueToArchiveMessage) {
    SendChatContainer->SetActive(sendChatVisible);
    CannotChatDueToArchivedLabel->Owner().Parent()->SetActive(noChatDueToArchiveMessage);
    RefreshLinkButtonVisibility();
}

void ChatTab::SetCannotChatDueToArchived() {
    SendChatContainer->SetActive(false);
    CannotChatDueToArchivedLabel->Owner().Parent()->SetActive(true);
}

void ChatTab::SetNoMessagesLabelVisibility(bool visible) {
    NoMessagesState->SetActive(visible);
}

// Without older messages to ask for, an empty conversation also drops its invitation to say hello
// for the plain "No messages".
void ChatTab::SetRetrieveButtonEnabled(bool enabled) {
    RetrieveOlderMessagesButton->Owner().SetActive(enabled);
    if (!enabled) {
        NoMessagesLabel->SetText("No messages");
    }
}

void ChatTab::ClearTextBox(const std::string& sent) {
    // The sent text is in the wire form, so the box is converted before comparing. If "hi" was
    // sent and the box now holds "hi there", the two differ and the box is left alone.
    if (RichTextUtility::Convert(SendChatText->Text()) != sent) {
        return;
    }
    const ChatInputField::UpdatingText guard(*_inputCleaner);
    SendChatText->SetText("");
}

// Polls until the panel is fully open. Callers start at 0; each failed attempt from 0 to 100 books
// another one 10 ms later, and attempt 101 gives up if the panel still isn't open.
void ChatTab::SetTextBoxFocus(int attempt) {
    if (_parent.IsFullyOpen()) {
        // On a device with an on-screen keyboard, focus would pop it up over the conversation.
        if (!Utility::IsMobile()) {
            Input().Focus().MoveTo(SendChatText.Get(), FocusReason::Code);
        }
        return;
    }
    if (attempt <= kFocusAttempts) {
        TimerVM::Delay("ChatTab", 10, Bind([this, attempt] { SetTextBoxFocus(attempt + 1); }));
    }
}

void ChatTab::ScrollToBottom() {
    // Not forced, so despite the name a reader who has scrolled well up is not moved.
    _follow.Later(*this, MainScroller, false);
}

void ChatTab::AddChat(const GameMessageOrTurnSeperator& item, bool addToBottom, bool partOfBatch,
                      bool soundOnNewMessage) {
    Object* row = nullptr;
    if (item.Message) {
        row = &CreateView<ChatMessage>(ChatContainer.Get(), _stack, *item.Message, &_parent.Links(), nullptr,
                                       _parent.GetLiveVM(), _contrastColor, _parent.AmpleSpace())
                   .Owner();
        const auto us = SignIn::PlayerIDOrNull();
        // Our own messages make no sound. When no player is signed in, the sender can't be
        // recognised as us, so the sound is kept.
        if (soundOnNewMessage && (!us || item.Message->FromPlayerID != *us)) {
            if (partOfBatch) {
                _parent.OweChatSound();
            } else {
                Audio::PlayGameChat();
            }
        }
    } else {
        row = &CreateView<ChatTurnSeperator>(ChatContainer.Get(), item.TurnSeperatorNumber, _parent.GetLiveVM(),
                                             _contrastColor)
                   .Owner();
    }
    if (!addToBottom) {
        // Index 0 is the header with the history button and the empty state, so 1 is the top of
        // the conversation. Each row added this way lands above the last: messages 9, 8, 7 in that
        // order read 7, 8, 9, so older messages must be added newest first.
        row->SetSiblingIndex(1);
    }
}

// Counts message rows only. The header, two turn separators and three messages give 3.
int ChatTab::NumMessagesDisplayed() const {
    int count = 0;
    for (const Object* child : ChatContainer->Children()) {
        count += child->Get<ChatMessage>() != nullptr ? 1 : 0;
    }
    return count;
}

// The first message row from the top is the oldest, which holds as long as rows are added in order
// at either end. Throws when there is none, so check NumMessagesDisplayed first.
GameMessage ChatTab::OldestMessageDisplayed() const {
    for (const Object* child : ChatContainer->Children()) {
        if (const auto* row = child->Get<ChatMessage>()) {
            return row->Shown();
        }
    }
    throw std::runtime_error("No messages displayed");
}

void ChatTab::RemoveOldestMessage() {
    for (Object* child : ChatContainer->Children()) {
        if (child->Get<ChatMessage>()) {
            child->Destroy();
            // Returns at once, since the list being walked has just lost a child. A turn separator
            // above the message stays, and without messages nothing happens.
            return;
        }
    }
}

void ChatTab::ChangePlayersColor(PlayerIDType player) {
    for (const Object* child : ChatContainer->Children()) {
        if (auto* row = child->Get<ChatMessage>()) {
            row->ChangePlayersColor(player, _contrastColor);
        } else if (auto* seperator = child->Get<ChatTurnSeperator>()) {
            seperator->SetColor(_contrastColor);
        }
    }
}

void ChatTab::RefreshLinkButtonVisibility() {
    LinkButton->Owner().SetActive(_parent.GetLiveVM() != nullptr);
}

// False when no SendChat is set or it declines. The text stays in the box either way; ClearTextBox
// removes it later, when told what was sent.
bool ChatTab::SendChatClicked() {
    return SendChat && SendChat(RichTextUtility::Convert(SendChatText->Text()));
}

void ChatTab::EnterPressed() {
    // Shift is tested first, so Shift+Enter never sends. Focus returns to the box only when
    // sending began.
    if (!Utility::ShiftDown() && SendChatClicked()) {
        SetTextBoxFocus(0);
    }
}

void ChatTab::LinkClicked() {
    LinkInstructionBalloon->SetActive(true);
    _waitingForLink = true;
}

void ChatTab::CancelLinkInstructionClicked() {
    _waitingForLink = false;
    LinkInstructionBalloon->SetActive(false);
}

// False leaves the click to the caller. While waiting, one click adds one mention and ends the
// mode, so a second mention needs the link button again.
bool ChatTab::TerritoryClicked(TerritoryIDType territory) {
    if (!_waitingForLink) {
        return false;
    }
    LinkTerritory(territory);
    CancelLinkInstructionClicked();
    return true;
}

bool ChatTab::BonusClicked(const BonusDetails& bonus) {
    if (!_waitingForLink) {
        return false;
    }
    LinkBonus(bonus);
    CancelLinkInstructionClicked();
    return true;
}

void ChatTab::LinkTerritory(TerritoryIDType territory) {
    const auto& territories = _parent.Links().Map->Territories;
    const auto found = territories.find(territory);
    // Territory 12 becomes "t_12" and bonus 12 "b_12", so equal numbers don't clash. A territory
    // that the map lacks still gets its link, with an empty label.
    AddLink(fmt::format("t_{}", territory.GetValue()), found == territories.end() ? "" : found->second.Name);
}

void ChatTab::LinkBonus(const BonusDetails& bonus) {
    AddLink(fmt::format("b_{}", bonus.ID.GetValue()), bonus.Name);
}

// Appends the mention at the end of the text, wherever the caret was. "attack" gets a space, the
// chip and a closing space; an empty box or one already ending in a space gets no extra one in
// front. The closing space also separates the next mention.
void ChatTab::AddLink(const std::string& linkID, std::string label) {
    std::string text = SendChatText->Text();
    if (!text.empty() && !text.ends_with(' ')) {
        text += ' ';
    }
    text += RichTextUtility::ChatLinkChip(linkID, label) + " ";
    {
        // The inner block ends the guard as soon as the text is set, before the focus moves.
        const ChatInputField::UpdatingText guard(*_inputCleaner);
        SendChatText->SetText(text);
    }
    if (!Utility::IsMobile()) {
        Input().Focus().MoveTo(SendChatText.Get(), FocusReason::Code);
        // The caret is moved in a later timer pass, after the focus change, so that typing goes on
        // behind the chip.
        TimerVM::Delay("ChatTab.AddWaitingLink", 1, Bind([this] { SendChatText->MoveCaretToEnd(); }));
    }
}

}  // namespace quorvel
