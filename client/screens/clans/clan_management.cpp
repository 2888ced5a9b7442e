/*
 * Lets a clan's managers invite and remove players, revoke invitations, choose managers and set
 * titles, with one screen for each task. Each static Open goes through Load, which fetches the
 * viewer's clan, makes the screen and stores the reply in its Data; the callback then fills the
 * rows and must call Push itself, or the screen is never shown. Clicks send a request to the
 * server, and rows or Data change only once the reply has come, apart from the invite button,
 * which shows progress at once. Errors that mean the wanted result already holds are treated as
 * success in several places.
 */
#include "client/screens/clans/clan_management.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/viewmodels/players/manage_players_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

// Shared by the action buttons of the rows, so that buttons with different words, such as "Grant"
// and "Revoke", take up the same minimum width.
constexpr float kButtonWidth = 104;
constexpr float kMemberWidth = 200;
constexpr float kTitleWidth = 150;

// Prepares text for display only. What is stored or sent to the server stays raw, so the result of
// this must not be written back into Data.
std::string Typed(std::string_view text) {
    return RichTextUtility::Literal(Utility::Censor(text));
}

/// Asks, and goes on only on "Yes".
void Confirm(StackRef stack, std::string message, Action yes) {
    AlertVM::DoPrompt(stack, std::move(message), {"Yes", "Cancel"}, [yes = std::move(yes)](int button) {
        // The number is the position in the list of labels above: 0 is "Yes" and 1 is "Cancel".
        // Reordering the labels would change which one confirms.
        if (button == 0) {
            yes();
        }
    });
}

}  // namespace

// Fetches the clan and makes a T whose Data is set, then hands it to the callback without pushing
// it. The callback uses containers that are assigned in Build, so the screen has to be built by
// the time it runs.
template <class T>
void ClanManagementScene::Load(StackRef stack, std::function<void(T&)> loaded) {
    const Player* player = SignIn::CurrentPlayerOpt();
    // The pointer is tested before ClanID is read, so having no current player and having no clan
    // both end in the same popup, and no request is sent.
    if (!player || !player->ClanID) {
        AlertVM::DoPopup(stack, "You are not in a clan.");
        return;
    }
    Message::GetClanAsync(SignIn::AuthOpt(), *player->ClanID,
                          WaitDialogVM::During(stack, "Loading...", "GetClan",
                                               [stack, loaded](Reply<std::optional<ClanForClient>> reply) {
                                                   ClanForClient data = reply.Require();
                                                   // The wait may have outlasted the place where the
                                                   // screen was to open. The reply is then dropped
                                                   // before any screen is made.
                                                   if (!StackToOpenOn(stack)) {
                                                       return;
                                                   }
                                                   T& screen = MakeScreen<T>(stack);
                                                   // Must come before the callback, which reads Data
                                                   // straight away to build its rows.
                                                   screen.Data = std::move(data);
                                                   loaded(screen);
                                               }));
}

// Builds the details for a player's row from the clan's metadata. A player without metadata gets
// default values instead of failing, so the row still appears and its button still works.
PlayerInfo2 ClanManagementScene::InfoOf(PlayerIDType player, bool cutName) const {
    const auto found = Data.PlayerMetadata.find(player);
    const PlayerMetadataForClan meta = found == Data.PlayerMetadata.end() ? PlayerMetadataForClan{} : found->second;
    PlayerInfo2 info{.Name = cutName ? SharedUtility::Ellipse(meta.Name, 20) : meta.Name,
                     .Tag = meta.Tag,
                     .ProfileToken = meta.ProfileToken,
                     .Reserved = meta.Reserved,
                     .Level = meta.Level};
    // Only current members are given this clan. A player who is merely invited is not in
    // PlayerIDs, so ClanOpt stays empty and the row does not present them as a member.
    if (std::ranges::find(Data.PlayerIDs, player) != Data.PlayerIDs.end()) {
        info.ClanOpt = ClanPlayerInfo{.ClanID = Data.Clan.ID, .Name = Data.Clan.Name, .IconIncre = Data.Clan.IconIncre};
    }
    return info;
}

// The result has already been through Typed, so it can go straight into a message and should not
// be passed through Typed again.
std::string ClanManagementScene::NameOf(PlayerIDType player) const {
    const auto found = Data.PlayerMetadata.find(player);
    return Typed(found == Data.PlayerMetadata.end() ? std::string() : found->second.Name);
}

// The caller receives the empty slot beside the button through who, and fills it afterwards with
// AddPlayer.
Node ClanManagementScene::ActionRow(std::string name, Node button, ObjectRef& who) {
    return ListRow(button.MinWidth(kButtonWidth), Row().As(who).Gap(Theme::kTightGap).Grow()).Named(std::move(name));
}

void ClanManagementScene::AddPlayer(Object& who, PlayerIDType player, const PlayerInfo2& info, bool includeClan) {
    // Callers often pass a temporary as info, such as the result of InfoOf, so the pointer given
    // here is good only for the length of this call.
    MiniProfile::AddAll(
        Stack(), player, &info, who,
        {.GenericContainerOpt = &GenericContainer(), .AllowWrapping = true, .IncludeClan = includeClan});
}

// Inviting.

ClanManagementInvitePlayersScene::ClanManagementInvitePlayersScene(StackRef stack)
    : ClanManagementScene(stack, "Clan Management Invite Players", "Invite Players") {}

void ClanManagementInvitePlayersScene::Open(StackRef stack) {
    // Two requests run one after the other: the clan first, because its members and pending
    // invitations decide which friends are listed, then the friends. The screen is pushed only
    // after the second reply.
    Load<ClanManagementInvitePlayersScene>(stack, [](ClanManagementInvitePlayersScene& scene) {
        // Started right before the request and copied into the callback, so that the server's time
        // is passed on together with how long the reply took.
        const Stopwatch stopwatch;
        Message::GetFriendsAsync(
            SignIn::AuthOpt(),
            WaitDialogVM::During(scene.Stack(), "Loading...", "GetFriends",
                                 scene.Bind([&scene, stopwatch](Reply<std::optional<GetFriendsReturn>> reply) {
                                     const GetFriendsReturn friends = reply.Require();
                                     ServerTimeVM::GotServerTime(friends.ServerTime, stopwatch);
                                     scene.ShowFriends(friends.Players);
                                     scene.Push();
                                 })));
    });
}

void ClanManagementInvitePlayersScene::Build() {
    ScreenPage(HeaderTools(SecondaryButton(PendingInvitesBtn, "Pending invites").WithIcon("schedule_send").Small()),
               Column(Section("Friends", List().As(FriendsContainer), Embed(_friendsPager).As(FriendsPager)),
                      Section("Find a player",
                              Row(SearchField(SearchBox, "A player's name").Grow(),
                                  PrimaryButton(SearchBtn, "Search").WithIcon("search")),
                              List().As(SearchResults)))
                   .Gap(Theme::kGroupGap));
    // Loads the clan again instead of using this screen's Data, to which invitations sent from
    // here are not added.
    PendingInvitesBtn->Clicked.Add(*this, [this] { ClanManagementPendingInvitesScene::Open(Stack()); });
    SearchBtn->Clicked.Add(*this, [this] { SearchClicked(); });
    SearchBox->Submitted.Add(*this, [this](const std::string&) { SearchClicked(); });
}

// Leaves out friends who are members already or have an invitation waiting, then sorts by name
// without regard to case. From "bob", "Al" and an invited "Cy" it returns "Al", "bob". The sort is
// stable, so equal names keep the order they came in.
std::vector<PlayerInfo> ClanManagementInvitePlayersScene::Invitable(const std::vector<PlayerInfo>& friends,
                                                                    const ClanForClient& clan) {
    std::vector<PlayerInfo> invitable;
    for (const PlayerInfo& player : friends) {
        const bool excluded = std::ranges::find(clan.PlayerIDs, player.PlayerID) != clan.PlayerIDs.end() ||
                              std::ranges::find(clan.PendingInvites, player.PlayerID) != clan.PendingInvites.end();
        if (!excluded) {
            invitable.push_back(player);
        }
    }
    std::ranges::stable_sort(invitable, {}, [](const PlayerInfo& player) { return ToLower(player.Name); });
    return invitable;
}

void ClanManagementInvitePlayersScene::ShowFriends(std::vector<PlayerInfo> friends) {
    // Kept in a member because the pager is given this list and calls back for its pages long
    // after this method has returned.
    _friends = Invitable(friends, Data);
    if (_friends.empty()) {
        ListRow(Caption("None")).Named("NoFriends").AddTo(*FriendsContainer);
        // Returns without Init on the pager, whose callback would otherwise own the container and
        // clear the "None" row.
        return;
    }
    _friendsPager->Init<PlayerInfo>(Stack(), "Friends", _friends, kFriendsPerPage,
                                    Bind([this](std::span<const PlayerInfo> page) {
                                        FriendsContainer->DestroyChildren();
                                        for (const PlayerInfo& player : page) {
                                            CreateInviteRow(*FriendsContainer, player.PlayerID,
                                                            PlayerInfo2{.Name = player.Name,
                                                                        .Tag = player.Tag,
                                                                        .ProfileToken = player.ProfileToken,
                                                                        .Reserved = player.Reserved,
                                                                        .Level = player.Level,
                                                                        .ClanOpt = player.ClanOpt,
                                                                        .ColorOpt = player.Color});
                                        }
                                    }),
                                    false, true);
}

void ClanManagementInvitePlayersScene::SearchClicked() {
    ManagePlayersVM::SearchPlayers(Stack(), Trim(SearchBox->Text()),
                                   Bind([this](const std::vector<PlayerSearchResult>& results) {
                                       // Each search replaces the earlier results. Unlike the
                                       // friends, these are not filtered by Invitable, so somebody
                                       // already invited can appear here with a working "Invite"
                                       // button.
                                       SearchResults->DestroyChildren();
                                       for (const PlayerSearchResult& result : results) {
                                           CreateInviteRow(*SearchResults, result.PlayerID,
                                                           PlayerInfo2{.Name = result.Name,
                                                                       .Tag = result.Tag,
                                                                       .ProfileToken = result.ProfileToken,
                                                                       .Reserved = result.Reserved,
                                                                       .Level = result.Level,
                                                                       .ClanOpt = result.ClanOpt,
                                                                       .ColorOpt = result.Color});
                                       }
                                   }));
}

void ClanManagementInvitePlayersScene::CreateInviteRow(Object& parent, PlayerIDType pid, const PlayerInfo2& info) {
    ButtonRef button;
    ObjectRef who;
    ActionRow("row", PrimaryButton(button, "Invite").Small(), who).AddTo(parent);
    AddPlayer(*who, pid, info, true);
    // A player in any clan, this one included, gets a disabled button that says why, and no click
    // handler is connected.
    if (info.ClanOpt) {
        button->SetText("(in a clan)");
        button->SetInteractable(false);
        return;
    }
    button->Clicked.Add(*this, [this, pid, button]() mutable {
        // Disabled before the request is sent, so a second click cannot send another invitation
        // while the first is under way. There is no wait dialog here, which leaves the rest of the
        // list usable.
        button->SetInteractable(false);
        button->SetText("inviting...");
        Message::InviteToClanAsync(SignIn::AuthOpt(), pid, Bind([this, button](const Reply<>& reply) mutable {
                                       // An invitation that already exists counts as success,
                                       // which is what a search result for an invited player leads
                                       // to. The button stays disabled, as it does when the player
                                       // has joined a clan in the meantime.
                                       if (!reply.Error || reply.Is(ErrorTypes::PlayerAlreadyInvited)) {
                                           button->SetText("invited!");
                                           return;
                                       }
                                       if (reply.Is(ErrorTypes::CannotInvitePlayerAlreadyInClan)) {
                                           button->SetText("(in clan)");
                                           return;
                                       }
                                       // From here on the invitation has failed in a way that may
                                       // pass, so the button is restored first. Doing it after
                                       // ThrowIfError would leave it stuck on "inviting..." when
                                       // that throws.
                                       button->SetInteractable(true);
                                       button->SetText("Invite");
                                       if (reply.Is(ErrorTypes::CannotSpamClanInvites)) {
                                           AlertVM::DoPopup(Stack(),
                                                            "You've invited too many players.  Please revoke some of "
                                                            "your existing pending invites and try again");
                                           return;
                                       }
                                       reply.ThrowIfError();
                                   }));
    });
}

// Pending invitations.

ClanManagementPendingInvitesScene::ClanManagementPendingInvitesScene(StackRef stack)
    : ClanManagementScene(stack, "Clan Management Pending Invites", "Pending Invites") {}

void ClanManagementPendingInvitesScene::Open(StackRef stack) {
    Load<ClanManagementPendingInvitesScene>(stack, [](ClanManagementPendingInvitesScene& scene) {
        for (const PlayerIDType pid : scene.Data.PendingInvites) {
            scene.CreateRow(pid);
        }
        // The page holds either rows or this notice, since the loop above adds nothing for an
        // empty list.
        if (scene.Data.PendingInvites.empty()) {
            EmptyState("schedule_send", "No pending invites", "Players you invite show here until they answer.")
                .AddTo(*scene.MainContainer);
        }
        scene.Push();
    });
}

void ClanManagementPendingInvitesScene::Build() {
    ScreenPage(List().As(MainContainer));
}

void ClanManagementPendingInvitesScene::CreateRow(PlayerIDType pid) {
    ButtonRef button;
    ObjectRef who, row;
    ActionRow("row", DangerButton(button, "Revoke").Small().Named("RevokeBtn"), who).As(row).AddTo(*MainContainer);
    AddPlayer(*who, pid, InfoOf(pid, false), true);
    button->Clicked.Add(*this, [this, pid, row] {
        Message::RevokeClanInviteAsync(
            SignIn::AuthOpt(), pid,
            WaitDialogVM::During(Stack(), "Revoking...", "RevokeClanInvite", Bind([row](const Reply<>& reply) {
                                     // If the invitation no longer exists, for instance because it
                                     // has been answered, the aim is met: the error is passed over
                                     // and the row goes as after a successful revoke.
                                     if (!reply.Is(ErrorTypes::NotInvitedToClan)) {
                                         reply.ThrowIfError();
                                     }
                                     // The row is held by reference across the wait, so it is
                                     // checked before it is destroyed.
                                     if (row) {
                                         row->Destroy();
                                     }
                                 })));
    });
}

// Removing.

ClanManagementRemovePlayersScene::ClanManagementRemovePlayersScene(StackRef stack)
    : ClanManagementScene(stack, "Clan Management Remove Players", "Remove Players") {}

// Static, because the screen for managers shows the same message when its last manager would lose
// the role.
void ClanManagementRemovePlayersScene::LastManagerPopup(StackRef stack) {
    AlertVM::DoPopup(stack,
                     "You're the only clan manager, so leaving would render the clan defunct!  You should promote "
                     "somebody else to manager before leaving, or remove all players if you're dissolving the clan.");
}

// Gives nothing below three days: an absence of 2 days returns an empty string, and one of 5 days
// returns ": Inactive for " and the friendly time. CreateRow relies on those first two characters.
std::string ClanManagementRemovePlayersScene::InactiveSuffix(TimeSpan inactiveFor) {
    if (inactiveFor.TotalDays() < 3) {
        return {};
    }
    return ": Inactive for " + SharedUtility::TurnForFriendlyString(inactiveFor, false, true, false, false);
}

void ClanManagementRemovePlayersScene::Open(StackRef stack) {
    Load<ClanManagementRemovePlayersScene>(stack, [](ClanManagementRemovePlayersScene& scene) {
        // A copy, so that sorting for display leaves the order in Data as it was.
        std::vector<PlayerIDType> members = scene.Data.PlayerIDs;
        const auto inactive = [&scene](PlayerIDType id) {
            const auto found = scene.Data.PlayerMetadata.find(id);
            // A member without metadata counts as inactive for no time, which puts them at the end
            // and gives their row no caption.
            return found == scene.Data.PlayerMetadata.end() ? TimeSpan() : found->second.InactiveFor;
        };
        // Longest absence first, so the likeliest to be removed are on top: 4 days, 0 and 10 days
        // become 10, 4, 0. Members with equal times keep the clan's order.
        std::ranges::stable_sort(members, std::greater{}, [&](PlayerIDType id) { return inactive(id).TotalSeconds(); });
        for (const PlayerIDType pid : members) {
            scene.CreateRow(pid, inactive(pid));
        }
        scene.Push();
    });
}

void ClanManagementRemovePlayersScene::Build() {
    ScreenPage(List().As(MainContainer));
}

void ClanManagementRemovePlayersScene::CreateRow(PlayerIDType pid, TimeSpan inactiveFor) {
    ButtonRef button;
    ObjectRef who, row;
    // The inactivity goes under the name, where a phone has room for it.
    const std::string inactive = InactiveSuffix(inactiveFor);
    // The caption stands on its own line, so substr(2) cuts the leading ": " and it begins with
    // "Inactive for". The cut is made only when the text is not empty.
    ListRow(DangerButton(button, "Remove").Small().Named("RemoveBtn").MinWidth(kButtonWidth),
            Column(Row().As(who).Gap(Theme::kTightGap),
                   inactive.empty() ? Fragment() : Caption(inactive.substr(2)).Named("Inactive"))
                .Grow())
        .Named("row")
        .As(row)
        .AddTo(*MainContainer);
    AddPlayer(*who, pid, InfoOf(pid, false), true);
    button->Clicked.Add(*this, [this, pid, row] {
        Confirm(Stack(), "Are you sure you wish to remove " + NameOf(pid) + " from your clan?", Bind([this, pid, row] {
                    Message::RemoveFromClanAsync(
                        SignIn::AuthOpt(), pid,
                        WaitDialogVM::During(Stack(), "Removing...", "RemoveFromClan",
                                             Bind([this, pid, row](const Reply<>& reply) {
                                                 // Tested before ThrowIfError, so that this refusal
                                                 // gets its own explanation and the row stays in
                                                 // place.
                                                 if (reply.Is(ErrorTypes::CannotRemoveLastClanManager)) {
                                                     LastManagerPopup(Stack());
                                                     return;
                                                 }
                                                 // A player who has already left the clan is no
                                                 // failure here; the row is removed just the same.
                                                 if (!reply.Is(ErrorTypes::NotInClan)) {
                                                     reply.ThrowIfError();
                                                 }
                                                 // Members can remove themselves in this list. Their
                                                 // own ClanID must then be cleared locally, as Load
                                                 // reads it and would otherwise go on asking for the
                                                 // clan they have left.
                                                 if (pid == SignIn::PlayerIDOrNull()) {
                                                     SignIn::CurrentPlayer().ClanID.reset();
                                                 }
                                                 if (row) {
                                                     row->Destroy();
                                                 }
                                             })));
                }));
    });
}

// Managers.

ClanManagementManagersScene::ClanManagementManagersScene(StackRef stack)
    : ClanManagementScene(stack, "Clan Management Managers", "Clan Managers") {}

void ClanManagementManagersScene::Open(StackRef stack) {
    Load<ClanManagementManagersScene>(stack, [](ClanManagementManagersScene& scene) {
        // Filled before it is pushed, so the screen appears with both lists in place.
        scene.Refresh();
        scene.Push();
    });
}

void ClanManagementManagersScene::Build() {
    ScreenPage(Column(Section("Managers", List().As(ManagersContainer)),
                      Section("Members", List().As(NonManagersContainer),
                              Embed(_nonManagersPager).As(NonManagersPagerContainer)))
                   .Gap(Theme::kGroupGap));
}

// Rebuilds both lists from Data, so a change of role needs only an edit to Managers and a call to
// this. It goes through PlayerIDs, which keeps the clan's order in each list: members 1, 2, 3 with
// 2 as manager give 2 above and 1, 3 below.
void ClanManagementManagersScene::Refresh() {
    ManagersContainer->DestroyChildren();
    // Emptied first, since the loop appends and this method runs again after each change;
    // otherwise members would be listed twice.
    _nonManagers.clear();
    const std::vector<PlayerIDType>& managers = Data.ClanData.Managers;
    for (const PlayerIDType pid : Data.PlayerIDs) {
        if (std::ranges::find(managers, pid) != managers.end()) {
            CreateManager(pid);
        } else {
            _nonManagers.push_back(pid);
        }
    }
    NonManagersContainer->DestroyChildren();
    _nonManagersPager->Init<PlayerIDType>(
        Stack(), "Members", _nonManagers, kMembersPerPage, Bind([this](std::span<const PlayerIDType> page) {
            NonManagersContainer->DestroyChildren();
            for (const PlayerIDType pid : page) {
                CreateNonManager(*NonManagersContainer, pid);
            }
            // There is no early return for an empty list in this method, so the note for a clan
            // made up of managers is added by the page callback itself.
            if (page.empty()) {
                ListRow(Caption("Every member is a manager.")).AddTo(*NonManagersContainer);
            }
        }),
        false, true);
}

void ClanManagementManagersScene::CreateManager(PlayerIDType pid) {
    ButtonRef button;
    ObjectRef who;
    ActionRow("row", DangerButton(button, "Remove").Small(), who).AddTo(*ManagersContainer);
    AddPlayer(*who, pid, InfoOf(pid, false), true);
    // The callbacks keep only the player's ID and no reference to the row, because Refresh
    // destroys this row once the change has gone through.
    button->Clicked.Add(*this, [this, pid] {
        Confirm(Stack(), "Are you sure you want to remove " + NameOf(pid) + " as a clan manager?", Bind([this, pid] {
                    Message::SetClanManagerAsync(
                        SignIn::AuthOpt(), pid, false,
                        WaitDialogVM::During(Stack(), "Removing...", "SetClanManager",
                                             Bind([this, pid](const Reply<>& reply) {
                                                 // The server refuses to take the role from the last
                                                 // manager. Data is left untouched then, so the lists
                                                 // remain correct without a Refresh.
                                                 if (reply.Is(ErrorTypes::CannotRemoveLastClanManager)) {
                                                     ClanManagementRemovePlayersScene::LastManagerPopup(Stack());
                                                     return;
                                                 }
                                                 reply.ThrowIfError();
                                                 // Done only after ThrowIfError, so a failed request
                                                 // does not alter the lists. Refresh then finds the
                                                 // player missing from Managers and places them among
                                                 // the members.
                                                 std::erase(Data.ClanData.Managers, pid);
                                                 Refresh();
                                             })));
                }));
    });
}

void ClanManagementManagersScene::CreateNonManager(Object& parent, PlayerIDType pid) {
    ButtonRef button;
    ObjectRef who;
    ActionRow("ClanSceneMember", SecondaryButton(button, "Grant").Small().Named("GrantBtn"), who).AddTo(parent);
    // Unlike the other rows, this one asks InfoOf to shorten the name and leaves out the clan.
    AddPlayer(*who, pid, InfoOf(pid, true), false);
    button->Clicked.Add(*this, [this, pid] {
        Confirm(Stack(), "Are you sure you want to give full manager rights to " + NameOf(pid) + "?", Bind([this, pid] {
                    Message::SetClanManagerAsync(SignIn::AuthOpt(), pid, true,
                                                 WaitDialogVM::During(Stack(), "Adding...", "SetClanManager",
                                                                      Bind([this, pid](const Reply<>& reply) {
                                                                          reply.ThrowIfError();
                                                                          // Puts the player among the managers locally, so
                                                                          // that Refresh moves the row without loading the
                                                                          // clan again.
                                                                          Data.ClanData.Managers.push_back(pid);
                                                                          Refresh();
                                                                      })));
                }));
    });
}

// Titles.

ClanManagementSetTitlesScene::ClanManagementSetTitlesScene(StackRef stack)
    : ClanManagementScene(stack, "Clan Management Set Titles", "Member Titles") {}

void ClanManagementSetTitlesScene::Open(StackRef stack) {
    Load<ClanManagementSetTitlesScene>(stack, [](ClanManagementSetTitlesScene& scene) {
        // Members without a title get a row too, since this is also where a first title is given.
        for (const PlayerIDType pid : scene.Data.PlayerIDs) {
            scene.CreateRow(pid);
        }
        scene.Push();
    });
}

void ClanManagementSetTitlesScene::Build() {
    ScreenPage(List().As(MainContainer));
}

void ClanManagementSetTitlesScene::CreateRow(PlayerIDType pid) {
    ButtonRef button;
    ObjectRef who;
    LabelRef title;
    // Looks the title up at each call and does not keep a copy, so a second click offers the title
    // that was set by the first. A member with no entry yields an empty string.
    const auto current = [this, pid] {
        const auto found = Data.ClanData.PlayerTitles.find(pid);
        return found == Data.ClanData.PlayerTitles.end() ? std::string() : found->second;
    };
    // The widths are halved to suit narrow screens: the name needs at least 100 and the title 75,
    // so they take 175 before any gap and can wrap when there is less room.
    ListRow(Wrap(Row().As(who).Gap(Theme::kTightGap).MinWidth(kMemberWidth / 2).Grow(),
                 Caption({title, Typed(current())}).MinWidth(kTitleWidth / 2)),
            PrimaryButton(button, "Change").Small().Named("ChangeBtn").MinWidth(kButtonWidth))
        .Named("row")
        .AddTo(*MainContainer);
    AddPlayer(*who, pid, InfoOf(pid, false), true);
    button->Clicked.Add(*this, [this, pid, title, current] {
        // The prompt starts from the raw title, not the censored one shown in the row, so
        // confirming it unchanged sends the same text back.
        PromptForStringDialog::Init(
            Stack(), "Set the title for \"" + NameOf(pid) + "\" that will be displayed publicly", kLongestTitle,
            current(), [this, pid, title, alive = Token()](const std::string& typed) {
                // This callback holds a plain this and is not wrapped in Bind, so it has to ask
                // the token whether the screen still exists before using it. If not, it ends
                // without sending anything.
                if (!alive.Alive()) {
                    return true;
                }
                Message::SetClanTitleAsync(SignIn::AuthOpt(), pid, typed,
                                           WaitDialogVM::During(Stack(), "Setting title...", "SetClanTitle",
                                                                Bind([this, pid, title, typed](const Reply<>& reply) {
                                                                    reply.ThrowIfError();
                                                                    // Stores the title as typed, which is what the next
                                                                    // prompt will offer; only the label gets the version
                                                                    // made by Typed.
                                                                    Data.ClanData.PlayerTitles[pid] = typed;
                                                                    if (title) {
                                                                        title->SetText(Typed(typed));
                                                                    }
                                                                })));
                // Returned as soon as the request has been sent, not when it is answered, so the
                // dialog's result says nothing about whether the server accepted the title.
                return true;
            });
    });
}

}  // namespace quorvel
