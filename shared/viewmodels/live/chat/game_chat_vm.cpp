/*
 * Runs the public and team sides of a game's chat: sending, receiving, fetching older lines,
 * counting unread ones and telling the server what was seen. Replies to a send or a retrieval pass
 * through GotNewMessages, which gives private messages to a callback and the rest to the side that
 * their team selects; a retrieval too large for a side goes to a dialog instead. Each side
 * remembers the span of IDs it has taken, to refuse duplicates and to ask for older lines. Init
 * must run first, because it sets the pointers between the sides and the whole chat that the other
 * methods follow.
 */
#include "shared/viewmodels/live/chat/game_chat_vm.hpp"

#include <algorithm>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/session/refresh_button_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

namespace {

// False when either turn number is missing or the row is a separator, so messages without a turn
// bring no separator. A true answer proves that both numbers are there, which Add relies on when
// it dereferences them.
bool DifferentTurns(const std::optional<GameMessageOrTurnSeperator>& row, const GameMessage& msg) {
    return row && row->Message && row->Message->TurnNumber && msg.TurnNumber &&
           *row->Message->TurnNumber != *msg.TurnNumber;
}

// The number carried is one above the message's own: turn 4 gives 5.
GameMessageOrTurnSeperator Seperator(int turnNumber) {
    return {.Message = std::nullopt, .TurnSeperatorNumber = turnNumber + 1};
}

/// Whether the server takes chat from this seat: one who declined or was removed is no longer in the game.
bool CanWrite(const GamePlayer* us) {
    return us && us->State != GamePlayerState::Declined && us->State != GamePlayerState::RemovedByHost;
}

// With nobody signed in no message counts as ours, so GotNewMessages may count it as pending.
bool IsFromUs(const GameMessage& msg) {
    const auto us = SignIn::PlayerIDOrNull();
    return us && msg.FromPlayerID == *us;
}

}  // namespace

// One side.

ChatSideVM::ChatSideVM(StackRef stack, GameLinks& links, bool isPublicChat, Callbacks callbacks)
    : _stack(stack), _links(links), _isPublicChat(isPublicChat), _callbacks(std::move(callbacks)) {}

// The callback gets (false, false) for a reader who cannot write, whether or not the game is
// archived, (false, true) for a seat in an archived game and (true, false) otherwise. Settings
// that are not there yet count as not archived.
void ChatSideVM::Refresh() {
    if (!CanWrite(_links.Us())) {
        _callbacks.Refresh(false, false);
        return;
    }
    const bool archived = _links.Settings && _links.Settings->IsArchived;
    _callbacks.Refresh(!archived, archived);
}

// Answers whether the message was put on this side. Unless ignoreID is set, everything from
// LowestChatID to HighestChatID counts as already taken: with a span of 10 to 20, 21 and 9 are
// added but 15 is refused, even if it was never shown. New lines must therefore come in rising
// order of ID and older ones in falling order, or those in between are lost.
bool ChatSideVM::Add(const GameMessage& msg, bool addToBottom, bool partOfBatch, bool ignoreID,
                     bool soundOnNewMessage) {
    // A sender this device does not know yet (a player who has just joined) is left uncounted: once the players are
    // refreshed, the same message comes again and is shown then, instead of being dropped as a duplicate.
    if (!_links.GameDetails().Players.contains(msg.FromPlayerID)) {
        return false;
    }
    if (!ignoreID) {
        if (msg.ID > HighestChatID) {
            HighestChatID = msg.ID;
            // On an open side a new line counts as seen on arrival; this is the ID that
            // RegisterChatView later reports.
            if (_gameChatVM->IsOpen(_isPublicChat)) {
                HighestSeenChatID = msg.ID;
            }
        } else if (msg.ID >= LowestChatID) {
            return false;
        }
        LowestChatID = std::min(LowestChatID, msg.ID);
    }
    _callbacks.SetNoMessagesLabelVisibility(false);
    const GameMessageOrTurnSeperator row{.Message = msg};
    if (addToBottom) {
        if (DifferentTurns(_bottomItem, msg)) {
            // At the bottom the separator goes in ahead of the new message and carries that
            // message's turn, since it heads the lines that follow.
            AddItem(Seperator(*msg.TurnNumber), true, partOfBatch, false);
        }
        AddItem(row, true, partOfBatch, soundOnNewMessage);
        ScrollToBottom();
    } else {
        if (DifferentTurns(_topItem, msg)) {
            // At the top the separator lies above the rows already there, so it carries their turn
            // and not the older message's. With turn 5 on top and a message of turn 4 arriving, a
            // separator numbered 6 goes in first and the message then lands above it.
            AddItem(Seperator(*_topItem->Message->TurnNumber), false, partOfBatch, false);
        }
        AddItem(row, false, partOfBatch, soundOnNewMessage);
    }
    return true;
}

void ChatSideVM::AddItem(const GameMessageOrTurnSeperator& item, bool addToBottom, bool partOfBatch,
                         bool soundOnNewMessage) {
    _callbacks.AddChat(item, addToBottom, partOfBatch, soundOnNewMessage);
    (addToBottom ? _bottomItem : _topItem) = item;
    // The first row on an empty side is both its top and its bottom, so the next message has a row
    // to compare turns with at whichever end it joins.
    if (!(addToBottom ? _topItem : _bottomItem)) {
        (addToBottom ? _topItem : _bottomItem) = item;
    }
}

// Closes a batch: shows the label for an empty side, or lets go of the oldest lines once there are
// more than MaxMessages.
void ChatSideVM::DoneLoadingMessages() {
    if (!_topItem) {
        _callbacks.SetNoMessagesLabelVisibility(true);
        return;
    }
    // Once older chat has been fetched nothing is let go, because trimming starts with the oldest
    // lines, the very ones that were asked for.
    if (!_gameChatVM->GetLiveVM() || _gameChatVM->HasRetrievedOldChat()) {
        return;
    }
    const DateTime now = _links.GameDetails().ServerTime;
    bool letGo = false;
    while (_callbacks.NumMessagesDisplayed() > MaxMessages) {
        // Age is measured by the server's time. The first line that is too recent ends the loop,
        // so a busy side may hold more than MaxMessages.
        if (now - _callbacks.OldestMessageDisplayed().Date < TimeSpan::FromMinutes(AlwaysKeepMinutes)) {
            break;
        }
        _callbacks.RemoveOldestMessage();
        // The span shrinks with the display. Otherwise a later retrieval would ask from too far
        // back, and Add would refuse the removed lines as duplicates.
        LowestChatID = _callbacks.OldestMessageDisplayed().ID;
        letGo = true;
    }
    // A game that had no chat when it was opened offers no older chat; once lines have been let go here, there is.
    if (letGo) {
        _gameChatVM->OfferOlderChat();
    }
}

// An empty answer means that there is no text for the player, and SendMessage then throws the
// error instead.
std::optional<std::string> ChatSideVM::SendRefusal(const ServerException& error) {
    switch (error.ErrorType) {
        case ErrorTypes::StringTooLong:
            return "Oops!  This message is too long. Try breaking it into multiple smaller messages.";
        case ErrorTypes::DenialOfService:
            return ServerRefusals::ForThePlayer(error.ExtraInfo.value_or(""))
                .value_or(
                    "Your message was not sent because you have been sending too many messages to this game.  "
                    "Please try again later.");
        case ErrorTypes::ServerGameKeyNotFound: return "Could not send chat because this game has been deleted.";
        case ErrorTypes::CannotChatInArchivedGame: return std::string(NoChatDueToArchived);
        case ErrorTypes::NotInGame: return std::string(NotInGameMessage);
        default: return std::nullopt;
    }
}

// True means that the request was started, not that the server took the message. Blank text and an
// active wait dialog give false.
bool ChatSideVM::SendMessage(const std::string& msgArg) {
    Breadcrumb::Set("ChatSideVM.SendMessage 1");
    if (WaitDialogVM::IsActive(_stack)) {
        return false;
    }
    // The server gets the trimmed text, while the reply handler keeps msgArg as it was typed, for
    // ClearTextBox.
    const std::string text = Trim(msgArg);
    if (text.empty()) {
        return false;
    }
    Assert::Fatal(_gameChatVM, "_gameChatVM is null");
    // RequireUs is reached for the team side alone; the public side sends NoTeam and needs no seat
    // at this point.
    const TeamIDType team = _isPublicChat ? NoTeam : _links.RequireUs().Team;
    Message::SendChatAsync(
        SignIn::AuthOpt(), _links.GameID, text, team, std::nullopt, _gameChatVM->HighestPublicChatIDSeen(),
        _gameChatVM->HighestTeamChatIDSeen(), std::nullopt,
        WaitDialogVM::During(
            _stack, "Sending chat...", "EndSendChat",
            _lifetime.Bind([this, sent = msgArg](Reply<std::optional<std::vector<GameMessage>>> reply) {
                if (reply.Error) {
                    const std::optional<std::string> popup = SendRefusal(*reply.Error);
                    if (reply.Is(ErrorTypes::NotInGame)) {
                        // What this device knew of the seats was behind: the box goes away.
                        _gameChatVM->Refresh();
                    }
                    // An error without a popup text is thrown here, so popup holds a value when it
                    // is dereferenced below.
                    if (!popup) {
                        reply.ThrowIfError();
                    }
                    AlertVM::DoPopup(_stack, *popup);
                    return;
                }
                EndSendChat(reply.Value, sent);
            })));
    Breadcrumb::Set("ChatSideVM.SendMessage 2");
    if (RefreshButtonVM* refresh = _gameChatVM->GetRefreshButton()) {
        refresh->GameUpdated();
    }
    Breadcrumb::Set("ChatSideVM.SendMessage 4");
    return true;
}

void ChatSideVM::EndSendChat(const std::optional<std::vector<GameMessage>>& messages, const std::string& sent) {
    // A reply can come after the player has begun the next line, which stays.
    _callbacks.ClearTextBox(sent);
    const std::vector<GameMessage> received = messages.value_or(std::vector<GameMessage>());
    // IDs are heeded here, so a line that this side already has is not added again when the reply
    // repeats it.
    _gameChatVM->GotNewMessages(received, true, false, true);
    LiveVM* live = _gameChatVM->GetLiveVM();
    // The highest turn among the messages: turns 3, none and 5 give 5. It stays empty when no
    // message has a turn, and CheckRefresh is then not called.
    std::optional<int> highestTurn;
    for (const GameMessage& msg : received) {
        if (msg.TurnNumber) {
            highestTurn = std::max(highestTurn.value_or(*msg.TurnNumber), *msg.TurnNumber);
        }
    }
    if (live && highestTurn) {
        live->CheckRefresh(*highestTurn);
    }
}

// The whole chat.

void GameChatVM::Init(StackRef stack, GameLinks& links, ChatSideVM& publicChat, ChatSideVM& teamChat,
                      Callbacks callbacks) {
    _stack = stack;
    _links = &links;
    _publicChat = &publicChat;
    _teamChat = &teamChat;
    // The sides use this pointer without checking it in Add, DoneLoadingMessages and EndSendChat,
    // so it must be set before a message reaches either of them.
    publicChat._gameChatVM = teamChat._gameChatVM = this;
    _callbacks = std::move(callbacks);
    // This turns off the button but not _retrieveIsEnabled, so OfferOlderChat can still turn the
    // button on once a side has let lines go.
    if (!links.HasAnyChat) {
        _callbacks.SetRetrieveButtonEnabled(false);
    }
    Refresh();
}

// Does nothing after a retrieval has cleared the flag, so trimming cannot bring the button back
// while a request is under way.
void GameChatVM::OfferOlderChat() {
    if (_retrieveIsEnabled) {
        _callbacks.SetRetrieveButtonEnabled(true);
    }
}

void GameChatVM::Refresh() {
    _publicChat->Refresh();
    const GamePlayer* us = _links->Us();
    // Worked out afresh on each call, because the seat can change while the chat exists. Without a
    // team the team side is hidden and not refreshed.
    _teamChatIsOn = us && us->Team != NoTeam;
    _callbacks.SetTeamChatVisibility(_teamChatIsOn);
    if (_teamChatIsOn) {
        _teamChat->Refresh();
    }
}

void GameChatVM::GotNewMessages(const std::vector<GameMessage>& messages, bool addToBottom, bool ignoreID,
                                bool soundOnNewMessages) {
    bool anyPublicOrTeam = false;
    for (const GameMessage& msg : messages) {
        if (msg.ToPlayerID) {
            Assert::Fatal(_links->Us(), "Links.Us is null");
            // The other party of the conversation, whichever way the message went: for player 7, a
            // message from 3 to 7 and one from 7 to 3 both give 3.
            const PlayerIDType other = _links->IsUs(*msg.ToPlayerID) ? msg.FromPlayerID : *msg.ToPlayerID;
            if (!_callbacks.PrivateMessage) {
                // The lobby has no private chat. Only this message is dropped: the rest of the batch still counts.
                LoggingVM::Log("GameChatVM", "Received PM without LiveInstance. Skipping it");
                continue;
            }
            _callbacks.PrivateMessage(other, msg);
            continue;
        }
        anyPublicOrTeam = true;
        const bool added = GotMessage(msg, addToBottom, true, ignoreID, soundOnNewMessages);
        // Pending counts rise for lines that were really added, at the bottom, by someone else, on
        // a side that is closed. Duplicates and older lines fetched to the top leave them alone.
        if (added && addToBottom && !IsFromUs(msg)) {
            if (msg.Team == NoTeam) {
                PublicChatPending += _callbacks.PublicChatIsOpen() ? 0 : 1;
            } else {
                TeamChatPending += _callbacks.TeamChatIsOpen() ? 0 : 1;
            }
        }
    }
    if (anyPublicOrTeam) {
        _callbacks.EndChatBatch();
        ScrollToBottom();
        if (!(_callbacks.PublicChatIsOpen() && _callbacks.TeamChatIsOpen())) {
            _callbacks.RefreshChatButtonHighlight();
        }
        // Lines that arrived on an open side were read there: the server hears so, or the games list would mark
        // them unread until the chat is opened again.
        if (addToBottom && _links->Us()) {
            RegisterChatView();
        }
    }
    // Runs for an empty batch too, which is how the label for no messages comes up on a side that
    // has none.
    _publicChat->DoneLoadingMessages();
    _teamChat->DoneLoadingMessages();
}

bool GameChatVM::GotMessage(const GameMessage& msg, bool addToBottom, bool partOfBatch, bool ignoreID,
                            bool soundOnNewMessage) {
    Assert::Fatal(!msg.ToPlayerID, "PM passed to GotMessage");
    ChatSideVM& side = msg.Team == NoTeam ? *_publicChat : *_teamChat;
    return side.Add(msg, addToBottom, partOfBatch, ignoreID, soundOnNewMessage);
}

void GameChatVM::ScrollToBottom() {
    _publicChat->ScrollToBottom();
    if (_teamChatIsOn) {
        _teamChat->ScrollToBottom();
    }
}

bool GameChatVM::IsOpen(bool publicChat) const {
    return publicChat ? _callbacks.PublicChatIsOpen() : _callbacks.TeamChatIsOpen();
}

// PrivateChatPending may be unset, which counts as 0.
int GameChatVM::TotalChatPending() const {
    return PublicChatPending + TeamChatPending + (PrivateChatPending ? PrivateChatPending() : 0);
}

void GameChatVM::OnOpen(bool publicChatOpened, bool teamChatOpened) {
    if (publicChatOpened) {
        PublicChatPending = 0;
        // Must come before RegisterChatView, which sends the seen IDs.
        _publicChat->HighestSeenChatID = _publicChat->HighestChatID;
    }
    if (teamChatOpened) {
        TeamChatPending = 0;
        _teamChat->HighestSeenChatID = _teamChat->HighestChatID;
    }
    if (_links->Us()) {
        RegisterChatView();
    } else if (_retrieveIsEnabled) {
        // A reader without a seat has no views to register, so opening the chat fetches the older
        // lines instead. The flag that RetrieveClick clears keeps a second opening from asking
        // again.
        RetrieveClick(teamChatOpened);
    }
    // The keys go to the side that was opened: a player on a team who opens the public side writes there, not into
    // the hidden team box. The team side is the one taken when both or neither were opened.
    const bool toTeam = _teamChatIsOn && (teamChatOpened || !publicChatOpened);
    (toTeam ? _teamChat : _publicChat)->SetTextBoxFocus();
    ScrollToBottom();
    _callbacks.RefreshChatButtonHighlight();
}

void GameChatVM::RegisterChatView() {
    if ((_links->Settings && _links->Settings->IsArchived) ||
        !(_publicChat->NeedsRegistering() || _teamChat->NeedsRegistering())) {
        return;
    }
    // The IDs are captured at sending. If 40 is sent and 42 is seen before the reply, 40 is
    // recorded as sent, and 42 is left for a later call.
    const std::int64_t publicSeen = _publicChat->HighestSeenChatID;
    const std::int64_t teamSeen = _teamChat->HighestSeenChatID;
    auto views = _callbacks.PrivateChatViews ? _callbacks.PrivateChatViews() : std::nullopt;
    Message::RegisterChatViewAsync(SignIn::AuthOpt(), _links->GameID, publicSeen, teamSeen, std::move(views),
                                   _lifetime.Bind([this, publicSeen, teamSeen](Reply<> reply) {
                                       // A failure throws before the sent IDs move, so the next
                                       // call reports the same lines again.
                                       reply.ThrowIfError();
                                       _publicChat->HighestChatIDSentToServer = publicSeen;
                                       _teamChat->HighestChatIDSentToServer = teamSeen;
                                   }));
}

// Asks for lines older than both sides hold; `teams` matters just for which side's lines the
// dialog shows. The button and the flag go off before the request, so that no second one starts
// while it runs.
void GameChatVM::RetrieveClick(bool teams) {
    _callbacks.SetRetrieveButtonEnabled(false);
    _retrieveIsEnabled = false;
    Message::RetrieveChatAsync(
        SignIn::AuthOpt(), _links->GameID, _publicChat->LowestChatID, _teamChat->LowestChatID,
        WaitDialogVM::During(_stack, "Downloading chat...", "EndRetrieveChat",
                             _lifetime.Bind([this, teams](Reply<std::optional<std::vector<GameMessage>>> reply) {
                                 if (reply.Error) {
                                     // Must come before the throw below, or a failed retrieval
                                     // could not be tried again.
                                     _callbacks.SetRetrieveButtonEnabled(true);
                                     _retrieveIsEnabled = true;
                                     if (!reply.Is(ErrorTypes::ServerGameKeyNotFound)) {
                                         reply.ThrowIfError();
                                     }
                                     AlertVM::DoPopup(_stack, std::string(DeletedGameRetrieveText));
                                     return;
                                 }
                                 EndRetrieveChat(teams, reply.Value.value_or(std::vector<GameMessage>()));
                             })));
}

void GameChatVM::EndRetrieveChat(bool teams, std::vector<GameMessage> messages) {
    // A seated player has nothing more to do here. For a reader without a seat the empty list goes
    // on to GotNewMessages, whose last step shows the label on an empty side.
    if (messages.empty() && _links->Us()) {
        return;
    }
    if (messages.size() <= MaxRetrievedIntoSide) {
        // Newest first, because each line goes on top of the one before and lowers LowestChatID.
        // From a lowest ID of 5, 4 and then 3 are both added; taking 3 first would make Add refuse
        // 4 as already taken.
        std::ranges::stable_sort(messages, std::ranges::greater(), &GameMessage::ID);
        GotNewMessages(messages, false, false, false);
        ScrollToBottom();
        return;
    }
    std::ranges::stable_sort(messages, std::ranges::less(), &GameMessage::ID);
    // None of these lines goes into a side, so LowestChatID has not moved and another click asks
    // from the same point.
    _callbacks.SetRetrieveButtonEnabled(true);
    // The reply covers both sides, but the dialog shows one: private messages go, and so do those
    // of the side that `teams` does not name.
    std::erase_if(messages,
                  [teams](const GameMessage& msg) { return msg.ToPlayerID || (msg.Team != NoTeam) != teams; });
    _callbacks.LaunchChatDialog(teams, std::move(messages));
}

}  // namespace quorvel
