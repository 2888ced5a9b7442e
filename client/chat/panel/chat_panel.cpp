/*
 * Runs the chat panel: a public tab, a team tab and a tab for each private conversation, with
 * counts of unread messages. The view model calls back into the panel, which passes private
 * messages to their conversation, made on first need, unless the owner handles them. Init has to
 * run before the tabs are used; a later Init swaps the owner and keeps the conversations. Opening
 * the panel picks a tab by its unread badge and then reports it as seen. A private conversation
 * tracks the lowest and highest message ID it holds, to ask for older messages and to drop
 * repeats.
 */
#include "client/chat/panel/chat_panel.hpp"

#include <algorithm>
#include <utility>

#include "client/chat/messages/chat_message.hpp"
#include "client/chat/panel/chat_dialog.hpp"
#include "client/chat/panel/chat_tab.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/widgets/tabs.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/players/invited_address.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/chat/game_chat_vm.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/session/refresh_button_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

Node CountBadge(ObjectRef& holder, LabelRef& label) {
    return Badge({label, "0"}, Tone::Danger).As(holder).Hidden();
}

}  // namespace

// A private conversation.

PrivateChat::PrivateChat(Chat& chat, PlayerIDType player, Handle<Tab> tab, Handle<ChatTab> contents,
                         ObjectRef unreadNumberContainer, LabelRef unreadNumber)
    : TabButton(tab),
      Contents(contents),
      UnreadNumberContainer(unreadNumberContainer),
      UnreadNumber(unreadNumber),
      _chat(chat),
      _player(player) {
    // False means nothing was sent: the text was blank or a wait dialog was already up. True means
    // that the request has started, not that the server took the line.
    Contents->SendChat = [this](const std::string& text) {
        const std::string trimmed = Trim(text);
        if (trimmed.empty() || WaitDialogVM::IsActive(_chat.Owner_().Stack)) {
            return false;
        }
        GameChatVM& vm = _chat.VM();
        Message::SendChatAsync(
            SignIn::AuthOpt(), _chat.Links().GameID, trimmed, NoTeam, _player, vm.HighestPublicChatIDSeen(),
            vm.HighestTeamChatIDSeen(), std::nullopt,
            WaitDialogVM::During(
                _chat.Owner_().Stack, "Sending chat...", "EndSendChat",
                Contents->Bind([this, text](Reply<std::optional<std::vector<GameMessage>>> reply) {
                    // Refused as the public and team chat are, and told the same way.
                    if (reply.Error) {
                        // An error that has a refusal text is shown, any other is raised. Both
                        // leave before the text box is cleared, so this code does not remove the
                        // typed line after a failure.
                        const std::optional<std::string> refusal = ChatSideVM::SendRefusal(*reply.Error);
                        if (!refusal) {
                            reply.ThrowIfError();
                        }
                        AlertVM::DoPopup(_chat.Owner_().Stack, *refusal);
                        return;
                    }
                    Contents->ClearTextBox(text);
                    const std::vector<GameMessage> messages = reply.Value.value_or(std::vector<GameMessage>());
                    _chat.VM().GotNewMessages(messages, true, false, true);
                    Contents->SetTextBoxFocus(0);
                    Contents->ScrollToBottom();
                    // The answer can show a turn that this device has not seen yet.
                    std::optional<int> newestTurn;
                    // Messages without a turn number are passed over. Turns 3, none and 5 give 5;
                    // a list without any turn leaves this empty, and no refresh is checked.
                    for (const GameMessage& msg : messages) {
                        if (msg.TurnNumber) {
                            newestTurn = std::max(newestTurn.value_or(*msg.TurnNumber), *msg.TurnNumber);
                        }
                    }
                    if (LiveVM* live = _chat.Owner_().LiveOpt; live && newestTurn) {
                        live->CheckRefresh(*newestTurn);
                    }
                })));
        // A line said is a sign of life: the game is looked at more often for a while.
        if (RefreshButtonVM* refresh = _chat.Owner_().RefreshButton) {
            refresh->GameUpdated();
        }
        return true;
    };
    Contents->RetrieveClicked = [this] { RetrieveHistoryClicked(); };
    // The conversation starts empty; the first message shown takes this label away.
    Contents->SetNoMessagesLabelVisibility(true);
    if (_chat.Links().Settings && _chat.Links().Settings->IsArchived) {
        Contents->SetCannotChatDueToArchived();
    }
}

// The lowest ID held marks how far back this tab reaches; with no message yet, the largest
// possible ID stands in its place. The button stays off after the answer is put in the tab, an
// empty one included, and comes back on an error or when the history opens in a dialog.
void PrivateChat::RetrieveHistoryClicked() {
    Contents->SetRetrieveButtonEnabled(false);
    const std::int64_t lowest = _lowestID.value_or(std::numeric_limits<std::int64_t>::max());
    Message::RetrievePrivateMessageHistoryAsync(
        SignIn::AuthOpt(), _chat.Links().GameID, lowest, _player,
        WaitDialogVM::During(_chat.Owner_().Stack, "Downloading chat...", "EndRetrievePrivateChat",
                             Contents->Bind([this](Reply<std::optional<std::vector<GameMessage>>> reply) {
                                 if (reply.Error) {
                                     // Enabled before the error may be raised, since nothing after
                                     // a throw would run.
                                     Contents->SetRetrieveButtonEnabled(true);
                                     if (!reply.Is(ErrorTypes::ServerGameKeyNotFound)) {
                                         reply.ThrowIfError();
                                     }
                                     AlertVM::DoPopup(_chat.Owner_().Stack,
                                                      std::string(GameChatVM::DeletedGameRetrieveText));
                                     return;
                                 }
                                 std::vector<GameMessage> older = reply.Value.value_or(std::vector<GameMessage>());
                                 if (older.size() > GameChatVM::MaxRetrievedIntoSide) {
                                     // The dialog gets its messages from oldest to newest. The
                                     // button is enabled again because the tab itself has gained
                                     // nothing.
                                     std::ranges::stable_sort(older, std::ranges::less(), &GameMessage::ID);
                                     Contents->SetRetrieveButtonEnabled(true);
                                     _chat.LaunchChatDialog(false, std::move(older), _player);
                                     return;
                                 }
                                 // Newest first, because each message is put at the top: 7, 6, 5
                                 // added in that order read 5, 6, 7.
                                 std::ranges::stable_sort(older, std::ranges::greater(), &GameMessage::ID);
                                 for (const GameMessage& msg : older) {
                                     // Skips what the tab already holds. With a lowest ID of 8, an
                                     // answer of 9, 7, 7 adds a single 7.
                                     if (!_lowestID || msg.ID < *_lowestID) {
                                         _lowestID = msg.ID;
                                         // Matters for a tab that was empty: the first message
                                         // added is the newest, and GotNewMessage then ignores it
                                         // if it arrives again.
                                         _highestID = std::max(_highestID, msg.ID);
                                         Contents->SetNoMessagesLabelVisibility(false);
                                         Contents->AddChatMessage(msg, false);
                                     }
                                 }
                             })));
}

void PrivateChat::SetUnreadNumber(int unread) {
    _unread = unread;
    UnreadNumberContainer->SetActive(unread > 0);
    UnreadNumber->SetText(std::to_string(unread));
}

void PrivateChat::ShowMessage(const GameMessage& msg, bool atBottom) {
    Contents->SetNoMessagesLabelVisibility(false);
    AddMessage(msg, atBottom);
    if (atBottom) {
        Contents->ScrollToBottom();
    }
}

// Widens the range of IDs held. The first message sets the lowest ID to its own; after 40, an
// older 35 moves the lowest to 35 and leaves the highest at 40.
void PrivateChat::AddMessage(const GameMessage& msg, bool atBottom) {
    _highestID = std::max(_highestID, msg.ID);
    _lowestID = std::min(_lowestID.value_or(msg.ID), msg.ID);
    Contents->AddChatMessage(msg, atBottom);
}

void PrivateChat::SetOtherPlayerName(const std::string& name) {
    if (Button* button = TabButton->Owner().Get<Button>()) {
        button->SetText(RichTextUtility::Literal(name));
    }
}

// Takes IDs above the highest held, so a repeat is dropped: with 40 held, 40 and 38 are ignored
// and 41 is shown.
void PrivateChat::GotNewMessage(const GameMessage& msg) {
    if (msg.ID <= _highestID) {
        return;
    }
    ShowMessage(msg, true);
    // Our own lines and lines in the tab on show add nothing to the unread count. The count goes
    // through the panel, so that the owner's number is refreshed as well.
    if (!_chat.PrivateChatIsOpen(_player) && !_chat.Links().IsUs(msg.FromPlayerID)) {
        _chat.SetPrivateMessageNumber(_player, _unread + 1);
    }
}

// The panel.

Chat& Chat::BuildInto(Object& parent, GameLinks& links, ChatOwner owner) {
    // The view is created first because Init works on the controls that Build fills in.
    return CreateView<Chat>(&parent, links).Init(std::move(owner));
}

Chat::Chat(GameLinks& links) : _links(links) {}

// The spacer's name matters: new private tabs find it by that name and are placed before it.
void Chat::Build() {
    Content(
        Column(Row(TabButton(PublicChatTab, "Public"), CountBadge(PublicChatHighlight, PublicChatHighlightNumberLabel),
                   TabButton(TeamChatTab, "Team"), CountBadge(TeamChatHighlight, TeamChatHighlightNumberLabel),
                   Spacer().Named("PrivateTabsEnd"), IconButton(PrivateChatBtn, "person_add").Named("PrivateChatBtn"))
                   .Gap(Theme::kTightGap)
                   .Padding(Theme::kItemGap, 0)
                   .As(TabsContainer),
               Overlay().GrowHeight().As(TabContentsContainer))
            .GrowHeight()
            .Clipped());
}

// A first call builds the tabs and wires the view model. A later one replaces the owner, refreshes
// what is shown and returns early, so the conversations and their rows stay.
Chat& Chat::Init(ChatOwner owner) {
    _owner = std::move(owner);
    // A new owner hears of the conversations made under the one before.
    if (_owner.PrivateChatMadeOpt) {
        for (const auto& [player, chat] : _privateChat) {
            _owner.PrivateChatMadeOpt(*chat);
        }
    }
    if (_vm.IsInited()) {
        for (ChatTab* tab : AllChatTabs()) {
            tab->RefreshLinkButtonVisibility();
        }
        // Visibility comes first, because the team count is shown only while the team tab is.
        RefreshTabsVisibility();
        RefreshTabNumbers();
        return *this;
    }
    _ampleSpace = ChatMessage::HasAmpleSpace();
    _tabs = TabsContainer->Add<Tabs>();
    Tab& publicTab = PublicChatTab->Owner().Add<Tab>();
    Tab& teamTab = TeamChatTab->Owner().Add<Tab>();
    ChatTab& publicContents = CreateTab("PublicChat", publicTab, "Send public message...", PublicChatColor);
    ChatTab& teamContents = CreateTab("TeamChat", teamTab, "Send message to your team...", TeamChatColor);
    _publicTab = publicContents;
    _teamTab = teamContents;
    // The sides need the callbacks of the tab contents, and the view model below needs the sides,
    // which fixes this order.
    _publicSide = std::make_unique<ChatSideVM>(_owner.Stack, _links, true, publicContents.SideCallbacks());
    _teamSide = std::make_unique<ChatSideVM>(_owner.Stack, _links, false, teamContents.SideCallbacks());
    publicContents.SendChat = [this](const std::string& text) { return _publicSide->SendMessage(text); };
    teamContents.SendChat = [this](const std::string& text) { return _teamSide->SendMessage(text); };
    publicContents.RetrieveClicked = [this] { _vm.RetrieveClick(false); };
    teamContents.RetrieveClicked = [this] { _vm.RetrieveClick(true); };
    _tabs->CheckInit(_owner.Stack);
    publicTab.OverrideClick = [this] {
        PublicOrTeamClicked(true);
        return false;
    };
    teamTab.OverrideClick = [this] {
        PublicOrTeamClicked(false);
        return false;
    };
    PrivateChatBtn->Clicked.Add(*this, [this] { PrivateChatClicked(); });
    // Every callback reads the owner of the moment, so that a panel taken over from the lobby keeps nothing of it.
    _vm.PrivateChatPending = [this] { return PrivateChatPending(); };
    _vm.Init(
        _owner.Stack, _links, *_publicSide, *_teamSide,
        {
            .SetTeamChatVisibility = [this](bool visible) { SetTeamChatVisibility(visible); },
            .SetRetrieveButtonEnabled = [this](bool enabled) { SetRetrieveButtonEnabled(enabled); },
            .RefreshChatButtonHighlight =
                [this] {
                    if (_owner.RefreshNumber) {
                        _owner.RefreshNumber();
                    }
                    RefreshTabNumbers();
                },
            .PublicChatIsOpen = [this] { return PublicChatIsOpen(); },
            .TeamChatIsOpen = [this] { return TeamChatIsOpen(); },
            .EndChatBatch =
                [this] {
                    // Reading and clearing the flag in one step gives one sound at most for a
                    // batch, however many messages it brought.
                    if (std::exchange(_chatSoundOwed, false)) {
                        Audio::PlayGameChat();
                    }
                },
            .GetLiveVM = [this] { return _owner.LiveOpt; },
            .GetRefreshButton = [this] { return _owner.RefreshButton; },
            .LaunchChatDialog = [this](bool teams,
                                       std::vector<GameMessage> messages) { LaunchChatDialog(teams, messages); },
            .PrivateMessage = [this](PlayerIDType other, const GameMessage& msg) { PrivateMessageArrived(other, msg); },
            .PrivateChatViews =
                [this] {
                    Dictionary<PlayerIDType, std::int64_t> views;
                    for (const auto& [player, chat] : _privateChat) {
                        views.insert_or_assign(player, chat->HighestID());
                    }
                    return std::optional(views);
                },
        });
    RefreshTabsVisibility();
    RefreshTabNumbers();
    return *this;
}

// An owner with its own handler takes the message, and this panel then makes no tab for it.
void Chat::PrivateMessageArrived(PlayerIDType other, const GameMessage& msg) {
    if (_owner.PrivateMessageOpt) {
        _owner.PrivateMessageOpt(other, msg);
    } else {
        GetOrCreatePrivateChatTab(other).GotNewMessage(msg);
    }
}

void Chat::PrivateChatSeen(PlayerIDType player) {
    SetPrivateMessageNumber(player, 0);
    if (_owner.PrivateChatSeenOpt) {
        _owner.PrivateChatSeenOpt(player);
    }
}

// Ties the tab button to its contents and gives both the colour. Adding a private tab to the group
// is left to GetOrCreatePrivateChatTab.
ChatTab& Chat::CreateTab(std::string name, Tab& tab, std::string placeholder, Color color) {
    ChatTab& contents =
        CreateView<ChatTab>(TabContentsContainer.Get(), _owner.Stack, *this, std::move(placeholder), color);
    contents.Owner().SetName(std::move(name));
    tab.Content = contents.Owner();
    MarkTab(tab, color);
    return contents;
}

// The mark under the tab that is shown takes the conversation's colour: a private one reads as its player's.
void Chat::MarkTab(Tab& tab, Color color) {
    if (Object* underline = tab.Owner().Find("Underline")) {
        Node(*underline).Background(color);
    }
}

// The handles are tested so that this also works before Init has made the tabs.
std::vector<ChatTab*> Chat::AllChatTabs() const {
    std::vector<ChatTab*> all;
    if (_publicTab) {
        all.push_back(_publicTab.Get());
    }
    if (_teamTab) {
        all.push_back(_teamTab.Get());
    }
    for (const auto& [player, chat] : _privateChat) {
        all.push_back(chat->Contents.Get());
    }
    return all;
}

// A tab can be the active one while the panel is closed, so the owner is asked first; without an
// IsOpen callback the answer is no.
bool Chat::IsAnyChatTabActive() const {
    if (!_owner.IsOpen || !_owner.IsOpen()) {
        return false;
    }
    return std::ranges::any_of(AllChatTabs(), [](const ChatTab* tab) { return tab->Owner().IsActiveSelf(); });
}

// Expects exactly one tab to be active; none or two trips the assertion, which also guards the
// call of front() on an empty list.
ChatTab& Chat::ActiveChatTab() const {
    std::vector<ChatTab*> active;
    std::ranges::copy_if(AllChatTabs(), std::back_inserter(active),
                         [](const ChatTab* tab) { return tab->Owner().IsActiveSelf(); });
    Assert::Fatal(active.size() == 1, "active.Count = {}", active.size());
    return *active.front();
}

void Chat::Activate(Tab& tab) {
    _tabs->SetActiveTab(_owner.Stack, tab);
}

// The tab is chosen before anything is marked as seen, because the choice reads the badges that
// marking clears. Public or team goes to the view model; otherwise the private tab on show has its
// count cleared.
void Chat::Opening() {
    DetermineDefaultTabOnOpen();
    if (PublicChatTab->Owner().Require<Tab>().IsActiveTab() || TeamChatTab->Owner().Require<Tab>().IsActiveTab()) {
        _vm.OnOpen(PublicChatTab->Owner().Require<Tab>().IsActiveTab(),
                   TeamChatTab->Owner().Require<Tab>().IsActiveTab());
        return;
    }
    for (const auto& [player, chat] : _privateChat) {
        if (chat->TabButton->IsActiveTab()) {
            PrivateChatSeen(player);
            return;
        }
    }
}

// Unread messages decide first, in the order team, private, public. _firstOpen is used up only by
// an opening with nothing unread: if the first opening goes to unread public chat, the next quiet
// one still prefers the team tab. Otherwise the tab last shown stays.
void Chat::DetermineDefaultTabOnOpen() {
    // RefreshTabNumbers hides this badge while the team tab is hidden, so a player without a team
    // is not sent there.
    if (TeamChatHighlight->IsActiveSelf()) {
        return Activate(TeamChatTab->Owner().Require<Tab>());
    }
    for (const auto& [player, chat] : _privateChat) {
        if (chat->UnreadNumberContainer->IsActiveSelf()) {
            return Activate(*chat->TabButton);
        }
    }
    if (PublicChatHighlight->IsActiveSelf()) {
        return Activate(PublicChatTab->Owner().Require<Tab>());
    }
    if (_firstOpen) {
        _firstOpen = false;
        if (TeamChatTab->Owner().IsActiveSelf()) {
            Activate(TeamChatTab->Owner().Require<Tab>());
        }
    }
}

void Chat::PublicOrTeamClicked(bool isPublic) {
    _vm.OnOpen(isPublic, !isPublic);
    // The handle is copied into the delayed call and tested there, since the tab may be gone by
    // then.
    const Handle<ChatTab> tab = isPublic ? _publicTab : _teamTab;
    TimerVM::Delay("ChatFocus", 1, Bind([tab] {
                       if (tab) {
                           tab->SetTextBoxFocus(0);
                       }
                   }));
}

// The private button needs a game past the lobby, settings that are present and allow private
// messages, and a player of ours who was not removed there. The row of tabs stays for existing
// conversations even when the button and the team tab are gone.
void Chat::RefreshTabsVisibility() {
    const GamePlayer* us = _links.Us();
    const bool privateChat = _links.GameDetails().State != GameState::WaitingForPlayers && _links.Settings &&
                             _links.Settings->PrivateMessaging && us && !ZkUtility::RemovedAtLobby(us->State);
    PrivateChatBtn->Owner().SetActive(privateChat);
    const bool team = us && us->Team != NoTeam;
    TeamChatTab->Owner().SetActive(team);
    TabsContainer->SetActive(privateChat || team || !_privateChat.empty());
}

void Chat::RefreshTabNumbers() {
    PublicChatHighlight->SetActive(_vm.PublicChatPending > 0);
    PublicChatHighlightNumberLabel->SetText(std::to_string(_vm.PublicChatPending));
    TeamChatHighlight->SetActive(_vm.TeamChatPending > 0 && TeamChatTab->Owner().IsActiveSelf());
    TeamChatHighlightNumberLabel->SetText(std::to_string(_vm.TeamChatPending));
}

// Returns the conversation held for the player, or builds button, badge, tab and contents for a
// new one. The player must be among the game's players, since the lookup has no fallback.
PrivateChat& Chat::GetOrCreatePrivateChatTab(PlayerIDType player) {
    if (const auto found = _privateChat.find(player); found != _privateChat.end()) {
        return *found->second;
    }
    const GamePlayer& gamePlayer = _links.GameDetails().Players.at(player);
    const std::string name = gamePlayer.DisplayName();
    ButtonRef button;
    ObjectRef badge;
    LabelRef badgeLabel;
    Object& end = *TabsContainer->Find("PrivateTabsEnd");
    Object& made = TabButton(button, RichTextUtility::Literal(name))
                       .Named(fmt::format("PrivateChatTab_{}", player.GetValue()))
                       .AddTo(*TabsContainer);
    // Taking the spacer's place pushes the spacer on by one. With the spacer at 4 the button gets
    // 4, the spacer moves to 5, the badge gets 5 and the spacer ends at 6, so the badge follows
    // its button.
    made.SetSiblingIndex(end.SiblingIndex());
    Object& madeBadge = CountBadge(badge, badgeLabel).AddTo(*TabsContainer);
    madeBadge.SetSiblingIndex(end.SiblingIndex());
    Tab& tab = button->Owner().Add<Tab>();
    const Color color = gamePlayer.Color ? Utility::ColorFromGameColor(*gamePlayer.Color) : kWhite;
    ChatTab& contents = CreateTab(fmt::format("PrivateChat_{}", player.GetValue()), tab,
                                  "Send private message to " + name + "...", color);
    _tabs->AddTab(_owner.Stack, tab);
    const Handle<ChatTab> contentsRef = contents;
    tab.OverrideClick = [this, player, contentsRef] {
        PrivateChatSeen(player);
        TimerVM::Delay("ChatFocus", 1, Bind([contentsRef] {
                           if (contentsRef) {
                               contentsRef->SetTextBoxFocus(0);
                           }
                       }));
        return false;
    };
    TimerVM::Delay("ChatFocus", 1, Bind([contentsRef] {
                       if (contentsRef) {
                           contentsRef->SetTextBoxFocus(0);
                       }
                   }));
    // Made once the tab and contents exist, because its constructor hangs its callbacks on the
    // contents.
    auto& chat =
        *_privateChat
             .insert_or_assign(player, std::make_unique<PrivateChat>(*this, player, tab, contents, badge, badgeLabel))
             .first->second;
    // Has to follow the insertion: one private conversation is enough to show the row of tabs.
    RefreshTabsVisibility();
    if (_owner.PrivateChatMadeOpt) {
        _owner.PrivateChatMadeOpt(chat);
    }
    return chat;
}

// Makes the conversation if there is none, even for a count of 0.
void Chat::SetPrivateMessageNumber(PlayerIDType player, int numUnread) {
    GetOrCreatePrivateChatTab(player).SetUnreadNumber(numUnread);
    if (_owner.RefreshNumber) {
        _owner.RefreshNumber();
    }
}

int Chat::PrivateChatPending() const {
    int total = 0;
    for (const auto& [player, chat] : _privateChat) {
        total += chat->Unread();
    }
    return total;
}

bool Chat::PrivateChatIsOpen(PlayerIDType player) const {
    const auto found = _privateChat.find(player);
    return found != _privateChat.end() && found->second->TabButton->IsActiveTab();
}

void Chat::ActivatePrivateChat(PlayerIDType player) {
    Activate(*GetOrCreatePrivateChatTab(player).TabButton);
}

// Being the active tab is not enough: the owner has to report the panel as open.
bool Chat::PublicChatIsOpen() const {
    return _owner.IsOpen && _owner.IsOpen() && PublicChatTab->Owner().Require<Tab>().IsActiveTab();
}

bool Chat::TeamChatIsOpen() const {
    return _owner.IsOpen && _owner.IsOpen() && TeamChatTab->Owner().Require<Tab>().IsActiveTab();
}

// The private tab takes its colour from the game details, white when the player has none. Then
// every tab is told, since the player's lines may stand in any of them.
void Chat::ChangePlayersColor(PlayerIDType player) {
    if (const auto found = _privateChat.find(player); found != _privateChat.end()) {
        const std::optional<GameColor>& now = _links.GameDetails().Players.at(player).Color;
        const Color color = now ? Utility::ColorFromGameColor(*now) : kWhite;
        MarkTab(*found->second->TabButton, color);
        found->second->Contents->SetColor(color);
    }
    for (ChatTab* tab : AllChatTabs()) {
        tab->ChangePlayersColor(player);
    }
}

void Chat::SetTeamChatVisibility(bool visible) {
    if (TeamChatTab) {
        TeamChatTab->Owner().SetActive(visible);
    }
}

// The two buttons go on and off together; both tabs must exist, so Init comes first.
void Chat::SetRetrieveButtonEnabled(bool enabled) {
    _publicTab->SetRetrieveButtonEnabled(enabled);
    _teamTab->SetRetrieveButtonEnabled(enabled);
}

Object& Chat::DialogContainer() const {
    return _owner.DialogContainerOpt ? *_owner.DialogContainerOpt : GenericContainerOf(_owner.Stack);
}

void Chat::LaunchChatDialog(bool isTeams, std::vector<GameMessage> messages,
                            std::optional<PlayerIDType> privateConversationWith) {
    // One history at a time for the public and team chat, and one for each private conversation.
    Handle<ChatDialog>& slot =
        privateConversationWith ? _privateChatDialogs.try_emplace(*privateConversationWith).first.value() : _chatDialog;
    // The slot refers to the stored handle itself, so the assignment below is remembered. A
    // history still open in that slot is closed before the new one takes it.
    if (slot) {
        slot->CloseDialog();
    }
    slot = ShowDialog<ChatDialog>(DialogContainer(), _owner.Stack, *this, std::move(messages),
                                  !isTeams && !privateConversationWith, isTeams, privateConversationWith);
}

// While a picker is open another click does nothing. Removed players, AIs, ourselves and the seats
// of invited addresses are left out.
void Chat::PrivateChatClicked() {
    if (_privateChatPickerOpt) {
        return;
    }
    std::vector<const GamePlayer*> players;
    for (const auto& [id, player] : _links.GameDetails().Players) {
        // Nobody reads what is written to an address that has no account yet.
        if (!ZkUtility::RemovedAtLobby(player.State) && !player.IsAI() && !_links.IsUs(id) &&
            !InvitedAddress::IsSeat(id)) {
            players.push_back(&player);
        }
    }
    std::ranges::stable_sort(players, {}, [](const GamePlayer* player) { return player->DisplayName(); });
    std::vector<Node> options;
    for (const GamePlayer* player : players) {
        // The ID is copied into the click handler, so a later click does not depend on the player
        // entry still being there.
        const PlayerIDType id = player->ID();
        options.push_back(PromptFromList::CreatePlayerButton(
            *player, [this, id] { Activate(*GetOrCreatePrivateChatTab(id).TabButton); }));
    }
    PromptFromList& picker = PromptFromList::Create(DialogContainer(), _owner.Stack);
    picker.Init("Please select the player you'd like to chat privately with.", std::move(options));
    _privateChatPickerOpt = picker.Owner();
}

}  // namespace quorvel
