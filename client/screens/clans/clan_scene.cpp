/*
 * Shows one clan's page and carries out what the viewer can do from it. The clan's record in
 * `Data` is replaced as a whole by a load, then `Refreshed` redraws the page from it. Whether the
 * viewer counts as a member comes from the signed-in player's own `ClanID`, so joining, leaving
 * and recovering must change that id before the page is redrawn. `Open` fills the page first, and
 * `FinishInit` then connects the buttons, starts listening for news of the clan and pushes the
 * screen. After a change that the server accepted, `AfterChange` saves the sign-in, closes the
 * chat and loads the clan again.
 */
#include "client/screens/clans/clan_scene.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/screens/clans/clan_details.hpp"
#include "client/screens/clans/clan_management.hpp"
#include "client/screens/community/chat/chat_room.hpp"
#include "client/screens/community/forums/forum_scenes.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/image_utility.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/ladders/true_skill_rating.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kPictureSize = 120;
constexpr float kIconWidth = 21;
constexpr float kIconHeight = 15;
// Half of this is the least width of a name cell, 200 / 2 = 100, and the cell grows from there
// into the room the row has left.
constexpr float kMemberNameWidth = 200;
// The width is fixed, so the titles line up from row to row whatever the length of the names.
constexpr float kClanTitleWidth = 150;

/// A label's name before its value, in the muted colour.
std::string Muted(std::string_view name) {
    // The trailing space parts the name from the value appended after it. `name` goes into the
    // markup as it is, so pass fixed text here and send player text through `ClanTyped`.
    return fmt::format("<color={}>{}</color> ", Utility::ColorToHexString(Theme::kMutedText.ToBytes()), name);
}

/// What a player typed, shown as it was typed.
std::string ClanTyped(std::string_view text) {
    // The censor works on the raw text and the result is made literal afterwards, so a tagline
    // such as "<b>Hi</b>" shows its brackets instead of turning bold. Text that players wrote
    // needs this before it is joined to markup.
    return RichTextUtility::Literal(Utility::Censor(text));
}

}  // namespace

ClanScene::ClanScene(StackRef stack, ClanIDType clanID) : Screen(stack, "Clan"), ClanID(clanID) {}

// Both paths keep the same order: `Data` is set, `Refreshed` draws it, and `FinishInit` pushes the
// page last. Without a record `GetClan` does the first two steps and `FinishInit` follows as its
// continuation, so the page does not appear until the reply is in.
void ClanScene::Open(StackRef stack, ClanIDType clanID, std::optional<ClanForClient> dataOpt) {
    ClanScene& scene = MakeScreen<ClanScene>(stack, clanID);
    if (dataOpt) {
        scene.Data = std::move(*dataOpt);
        scene.Refreshed();
        scene.FinishInit();
    } else {
        scene.GetClan(scene.Bind([&scene] { scene.FinishInit(); }));
    }
}

void ClanScene::Build() {
    // The labels start empty and get their text in `Refreshed`, which also shows or hides the
    // sections named with `As`. A new section that depends on the viewer or on the clan's data
    // needs its own `SetActive` there, and a new button needs its handler in `FinishInit`.
    ScreenPage(
        HeaderTools(TopRightControlPlaceholder()),
        Column(CardPanel(Row(Picture(ProfileImage).Size(kPictureSize).Radius(Theme::kControlRadius).As(PictureSection),
                             Column(Row(Picture(Icon).Size(kIconWidth, kIconHeight).As(IconSection),
                                        Heading({ClanNameLabel, ""}).Grow())
                                        .Gap(Theme::kItemGap),
                                    Caption({NumMembersLabel, ""}), Caption({CreatedLabel, ""}),
                                    Caption({WarRatingLabel, ""}))
                                 .Gap(Theme::kTightGap)
                                 .Grow())
                             .Gap(Theme::kGroupGap),
                         Wrap(SecondaryButton(ClanForumBtn, "Clan forum").WithIcon("forum").Small(),
                              SecondaryButton(ViewOnWebsiteBtn, "View on the web site").WithIcon("open_in_new").Small(),
                              GhostButton(LeaveClanBtn, "Leave clan").WithIcon("logout").Small())),
               CardPanel(Paragraph("You have been invited to join this clan."),
                         Row(Spacer(), GhostButton(DeclineInviteBtn, "Decline"),
                             PrimaryButton(AcceptInviteBtn, "Accept invite").WithIcon("check")))
                   .As(InvitedToClanSection),
               CardPanel(Paragraph("This clan is open: anyone may join it now."),
                         Row(Spacer(), PrimaryButton(JoinOpenBtn, "Join clan").WithIcon("group_add")))
                   .As(JoinOpenSection),
               CardPanel(Paragraph("You created this clan.  Recovering it makes you one of its managers again."),
                         Row(Spacer(), SecondaryButton(RecoverClanBtn, "Recover clan").WithIcon("restore")))
                   .As(RecoverClanSection),
               Section("Manage",
                       Wrap(SecondaryButton(InvitePlayersBtn, "Invite players").WithIcon("person_add").Small(),
                            SecondaryButton(RemovePlayersBtn, "Remove players").WithIcon("person_remove").Small(),
                            SecondaryButton(ChangeManagersBtn, "Managers").WithIcon("admin_panel_settings").Small(),
                            SecondaryButton(PlayerTitlesBtn, "Titles").WithIcon("badge").Small(),
                            SecondaryButton(EditClanBtn, "Edit clan").WithIcon("edit").Small(),
                            SecondaryButton(OpenOrCloseClanBtn, "Open or close").WithIcon("lock_open").Small()))
                   .As(ManagerSection),
               Section("About",
                       CardPanel(Paragraph({TaglineLabel, ""}), Paragraph({BioLabel, ""}), Paragraph({LinkLabel, ""}),
                                 Caption({NoAboutLabel, "This clan has not written about itself yet."}))),
               Section("Members", List().As(MembersContainer), Embed(_paging).As(MembersPagingContainer)),
               Section("Past clan wars", List().As(PastWarPerformanceContainer)))
            .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kWideDialogWidth);
}

bool ClanScene::IsMember() const {
    // Membership is read from the signed-in player, not from `Data.PlayerIDs`. A player without a
    // clan has an empty `ClanID`, which equals no clan's id, so the answer is false for them as it
    // is for a signed-out viewer.
    const Player* player = SignIn::IsSignedIn() ? SignIn::CurrentPlayerOpt() : nullptr;
    return player && player->ClanID == ClanID;
}

bool ClanScene::IsManager() const {
    // `IsMember` has to come first: it rules out a signed-out viewer before the player's id is
    // dereferenced. It also means that an id still listed among the managers gives no rights to
    // someone whose own record names another clan.
    return IsMember() &&
           std::ranges::find(Data.ClanData.Managers, *SignIn::PlayerIDOrNull()) != Data.ClanData.Managers.end();
}

void ClanScene::GetClan(Action contOpt) {
    Message::GetClanAsync(SignIn::AuthOpt(), ClanID,
                          WaitDialogVM::During(Stack(), "Getting clan details...", "GetClan",
                                               Bind([this, contOpt](Reply<std::optional<ClanForClient>> reply) {
                                                   // The order matters: the new record must be in place
                                                   // before `ForgetClanIfRemoved` compares the viewer
                                                   // with it, and the viewer's own clan must be settled
                                                   // before `Refreshed` decides which buttons to show.
                                                   // The continuation runs last and finds the page
                                                   // already up to date.
                                                   Data = reply.Require();
                                                   ForgetClanIfRemoved();
                                                   Refreshed();
                                                   if (contOpt) {
                                                       contOpt();
                                                   }
                                               })));
}

void ClanScene::GetClanQuietly() {
    Message::GetClanAsync(SignIn::AuthOpt(), ClanID, Bind([this](Reply<std::optional<ClanForClient>> reply) {
                              // Nobody asked for this load, so a failed or empty reply leaves the
                              // page as it was, with no message. The next news about the clan
                              // tries again.
                              if (reply.Error || !reply.Value) {
                                  return;
                              }
                              Data = std::move(*reply.Value);
                              ForgetClanIfRemoved();
                              Refreshed();
                          }));
}

// A member removed by a manager learns it from the member list, and the device forgets the clan.
void ClanScene::ForgetClanIfRemoved() {
    // This catches the one case where the two sources disagree: the device says the viewer belongs
    // to this clan, but the list that just arrived lacks them. A viewer of some other clan fails
    // `IsMember` and keeps their own clan id.
    if (IsMember() && std::ranges::find(Data.PlayerIDs, *SignIn::PlayerIDOrNull()) == Data.PlayerIDs.end()) {
        SignIn::CurrentPlayer().ClanID.reset();
        // The id is cleared before the event goes out, so listeners already see a player without a
        // clan. This page is a listener too once `FinishInit` has run, and then redraws here;
        // during the first load it is not, and relies on the `Refreshed` call that follows.
        App().ClanLeft.Raise();
    }
}

std::string ClanScene::PastWarLine(int warID, int rank) {
    return fmt::format("Season {}: {}{}", warID, rank, SharedUtility::NumberSuffix(rank));
}

std::string ClanScene::WarRatingText(const std::optional<std::string>& ratingJson) {
    // A missing record is read as an empty object, so a clan without a rating still gets a line.
    const double rating = TrueSkillRating::Deserialize(JsonValueUtility::ParseObjectOrEmpty(ratingJson)).Rating;
    // The floor is applied before the formatting: a rating of -2.5 becomes 0, while 31.27 passes
    // through and is cut to one decimal.
    return "Clan War Rating: " + ZkUtility::FormatFloat(std::max(0.0, rating), 1);
}

// This runs again on each load and on `ClanLeft`, so every step has to work on a page that is
// already filled: sections are switched both on and off, and lists are emptied before rows are
// added.
void ClanScene::Refreshed() {
    const bool member = IsMember();
    // Stays empty for a signed-out viewer, which hides both the recovery and the invitation
    // sections below without asking about either.
    const std::optional<PlayerIDType> viewer = SignIn::IsSignedIn() ? SignIn::PlayerIDOrNull() : std::nullopt;
    const Clan& clan = Data.Clan;
    const ClanData& data = Data.ClanData;
    ClanForumBtn->Owner().SetActive(member);
    LeaveClanBtn->Owner().SetActive(member);
    const auto members = static_cast<int>(Data.PlayerIDs.size());
    // The clan's end date is the server's: a device clock that is set wrong must not hide or offer the join. Until the
    // server's clock is known the device's serves.
    const DateTime now = ServerTimeVM::Available() ? ServerTimeVM::Now() : TimeZk::Now();
    // A member is not offered the join even while the clan is open. The member count is passed
    // along with the time because both bear on whether the clan can still be joined.
    JoinOpenSection->SetActive(!member && clan.IsOpenBeside(members, now));
    ClanNameLabel->SetText(ClanTyped(clan.Name));
    // Only a count of exactly 1 drops the "s": "1 member", but "0 members" and "2 members".
    NumMembersLabel->SetText(fmt::format("{} member{}", members, members == 1 ? "" : "s"));
    CreatedLabel->SetText(Muted("Created:") + RichTextUtility::Literal(ToShortDateString(clan.CreatedDate)));
    // A clan that wrote no tagline or bio shows no empty row for it.
    const bool hasTagline = !Trim(data.Tagline).empty();
    const bool hasBio = !Trim(data.Bio).empty();
    const bool hasLink = !Trim(data.Link).empty();
    TaglineLabel->Owner().SetActive(hasTagline);
    TaglineLabel->SetText(Muted("Tagline:") + ClanTyped(data.Tagline));
    BioLabel->Owner().SetActive(hasBio);
    BioLabel->SetText(Muted("Bio:") + ClanTyped(data.Bio));
    NoAboutLabel->Owner().SetActive(!hasTagline && !hasBio && !hasLink);
    LinkLabel->Owner().SetActive(hasLink);
    if (hasLink) {
        const std::string link = Utility::MakeLink(data.Link);
        // The link's text is made literal so that characters in the address cannot be read as
        // markup. The closing tags after it end what the prefix opened, and must change together
        // with it.
        LinkLabel->SetText(Muted("Link:") +
                           ZkUtility::RichTextLinkPrefix(Utility::ColorToHexString(Theme::kPostLink.ToBytes())) +
                           RichTextUtility::Literal(link) + "</link></u></color>");
        // The label outlives a refresh, so the link component added the first time is found and
        // reused; adding one on each refresh would pile them up. Its list is replaced whole, which
        // drops the address of an older link.
        auto* links = LinkLabel->Owner().Get<ExternalRichTextLink>();
        (links ? *links : LinkLabel->Owner().Add<ExternalRichTextLink>()).Links = {
            ExternalRichTextLink::Link::Create(Stack(), link)};
    }
    const std::string& root = ConfigurationVM::Settings().DynamicCDNHttpRoot;
    IconSection->SetActive(clan.HasIcon());
    if (clan.HasIcon()) {
        ImageUtility::SetSpriteFromUrl(*Icon, clan.IconUrl(root), true, true, true);
    }
    PictureSection->SetActive(data.HasImage());
    if (data.HasImage()) {
        ImageUtility::SetSpriteFromUrl(*ProfileImage, data.ImageUrl(root), true, true, true);
    }
    // Worked out once, after the labels, and used twice: managers see the management buttons, and
    // the recovery check needs to know whether the viewer is a manager already.
    const bool manager = IsManager();
    ManagerSection->SetActive(manager);
    RecoverClanSection->SetActive(viewer && clan.RecoverableBy(*viewer, manager));
    InvitedToClanSection->SetActive(viewer &&
                                    std::ranges::find(Data.PendingInvites, *viewer) != Data.PendingInvites.end());
    PopulateMembers();
    WarRatingLabel->SetText(WarRatingText(clan.WarRating));
    PastWarPerformanceContainer->DestroyChildren();
    // Copied into a vector so the wars can be sorted by number, lowest first, whatever order the
    // record holds them in. Ranks of 2 in war 14 and 3 in war 12 give the row for season 12 and
    // then the one for season 14.
    std::vector<std::pair<int, int>> ranks(Data.ClanWarFinalRanks.begin(), Data.ClanWarFinalRanks.end());
    std::ranges::stable_sort(ranks, {}, &std::pair<int, int>::first);
    for (const auto& [war, rank] : ranks) {
        ListRow(Paragraph(PastWarLine(war, rank))).Named("PastWar").AddTo(*PastWarPerformanceContainer);
    }
    if (ranks.empty()) {
        ListRow(Caption("This clan has not finished a clan war yet.")).AddTo(*PastWarPerformanceContainer);
    }
}

void ClanScene::PopulateMembers() {
    _sortedMembers = Data.PlayerIDs;
    const auto level = [this](PlayerIDType id) {
        const auto found = Data.PlayerMetadata.find(id);
        // A member without metadata counts as level 0 and sinks to the end instead of being left
        // out.
        return found == Data.PlayerMetadata.end() ? 0 : found->second.Level;
    };
    // The highest level comes first, and equal levels keep the order the server sent. Members A,
    // B, C and D with levels 5, none, 9 and 5 come out as C, A, D, B.
    std::ranges::stable_sort(_sortedMembers, std::greater{}, level);
    _paging->Init<PlayerIDType>(
        Stack(), "Members", _sortedMembers, kMembersPerPage, Bind([this](std::span<const PlayerIDType> page) {
            // The pager calls this for the page to show, so the rows of the page before must go
            // first. It reads titles and metadata from `Data` when it runs, not when the pager was
            // set up.
            MembersContainer->DestroyChildren();
            const auto titleOf = [this](PlayerIDType id) {
                const auto found = Data.ClanData.PlayerTitles.find(id);
                return found == Data.ClanData.PlayerTitles.end() ? std::string() : found->second;
            };
            // A title column only where someone on this page has a title.
            const bool titles = std::ranges::any_of(page, [&](PlayerIDType id) { return !IsBlank(titleOf(id)); });
            for (const PlayerIDType id : page) {
                const PlayerMetadataForClan meta =
                    Data.PlayerMetadata.contains(id) ? Data.PlayerMetadata.at(id) : PlayerMetadataForClan{};
                // A member without metadata still gets a row, built from default values. The name
                // is cut to 20 characters here, as the row shares its width with the title.
                const PlayerInfo2 info{.Name = SharedUtility::Ellipse(meta.Name, 20),
                                       .Tag = meta.Tag,
                                       .ProfileToken = meta.ProfileToken,
                                       .Reserved = meta.Reserved,
                                       .Level = meta.Level};
                ObjectRef who;
                ListRow(Row().As(who).Gap(Theme::kTightGap).MinWidth(kMemberNameWidth / 2).Grow(),
                        titles ? Caption(ClanTyped(titleOf(id))).Width(kClanTitleWidth) : Fragment())
                    .Named("ClanSceneMember")
                    .AddTo(*MembersContainer);
                MiniProfile::AddAll(
                    Stack(), id, &info, *who,
                    {.GenericContainerOpt = &GenericContainer(), .AllowWrapping = true, .IncludeClan = false});
            }
        }),
        false, true);
}

// Runs once for a scene, because a second run would add every handler twice. It needs `Data` to be
// filled already, since the scene's name is taken from the clan's.
void ClanScene::FinishInit() {
    ViewOnWebsiteBtn->Owner().Add<ExternalLinkButton>().Init(fmt::format("/Clans/?ID={}", ClanID));
    ClanForumBtn->Clicked.Add(*this, [this] { ForumScene::Open(Stack(), std::nullopt, true); });
    LeaveClanBtn->Clicked.Add(*this, [this] { LeaveClanClicked(); });
    RecoverClanBtn->Clicked.Add(*this, [this] { RecoverClanClicked(); });
    AcceptInviteBtn->Clicked.Add(*this, [this] { AcceptInvite(); });
    DeclineInviteBtn->Clicked.Add(*this, [this] { DeclineInvite(); });
    JoinOpenBtn->Clicked.Add(*this, [this] { JoinOpenClicked(); });
    InvitePlayersBtn->Clicked.Add(*this, [this] { ClanManagementInvitePlayersScene::Open(Stack()); });
    RemovePlayersBtn->Clicked.Add(*this, [this] { ClanManagementRemovePlayersScene::Open(Stack()); });
    PlayerTitlesBtn->Clicked.Add(*this, [this] { ClanManagementSetTitlesScene::Open(Stack()); });
    ChangeManagersBtn->Clicked.Add(*this, [this] { ClanManagementManagersScene::Open(Stack()); });
    EditClanBtn->Clicked.Add(*this, [this] { ClanManagementDetailsScene::Open(Stack()); });
    OpenOrCloseClanBtn->Clicked.Add(*this, [this] { ClanManagementOpen::Open(Stack(), ClanID); });
    // Leaving the clan can be noticed elsewhere in the app, and the member and manager buttons
    // here must then disappear. The record itself has not changed, so a redraw without a load is
    // enough.
    App().ClanLeft.Add(*this, [this] { Refreshed(); });
    // Members who join or leave, new titles and managers, and the clan's opening show while the page is open.
    _following = std::make_unique<SocketSubscription>(fmt::format("Clan_{}", ClanID));
    App().ClanChanged.Add(*this, [this](int changed) {
        // The event is raised for the whole app and carries the id of the clan that changed, so
        // news about any other clan is passed over here.
        if (changed == ClanID.GetValue()) {
            GetClanQuietly();
        }
    });
    GetScene()->SetName("Clan: " + Data.Clan.Name);
    _pushed = true;
    Push();
}

void ClanScene::SceneActivated(SceneAnimation anim) {
    // Coming back to this page from a screen opened over it slides it in from the left. The
    // management screens work on a record of their own, so what was changed there shows here only
    // after a fresh load. `_pushed` keeps this from running before the first load has finished.
    if (_pushed && anim == SceneAnimation::FromLeft) {
        GetClan({});
    }
}

// What the viewer does.

void ClanScene::DeclineInvite() {
    DeclineClanInvite(Stack(), ClanID, Bind([this] { InvitedToClanSection->SetActive(false); }));
}

void ClanScene::DeclineClanInvite(StackRef stack, ClanIDType clanID, Action cont) {
    Message::RejectClanInviteAsync(
        SignIn::AuthOpt(), clanID,
        WaitDialogVM::During(stack, "Declining invite...", "RejectClanInvite", [cont](const Reply<>& reply) {
            // An invitation that no longer exists leaves nothing to decline, so it counts as
            // success and `cont` runs. Any other error is thrown first, and `cont` is not reached.
            if (!reply.Is(ErrorTypes::NotInvitedToClan)) {
                reply.ThrowIfError();
            }
            cont();
        }));
}

void ClanScene::AcceptInvite() {
    const Action accept = Bind([this] {
        // The two outcomes differ in what follows: a revoked invitation only hides the section,
        // while joining also loads the clan again so that the new member appears in the list.
        AcceptClanInvite(Stack(), ClanID, Data.Clan.Name, Bind([this] { InvitedToClanSection->SetActive(false); }),
                         Bind([this] {
                             InvitedToClanSection->SetActive(false);
                             GetClan({});
                         }));
    });
    const Player* player = SignIn::CurrentPlayerOpt();
    // Joining gives up the clan the player is in now, so that case is confirmed first. The answer
    // is the position in the list of buttons: 0 is "Yes", 1 is "Cancel".
    if (player && player->ClanID) {
        AlertVM::DoPrompt(Stack(), "This will leave your current clan.  Are you sure you want to continue?",
                          {"Yes", "Cancel"}, [accept](int button) {
                              if (button == 0) {
                                  accept();
                              }
                          });
    } else {
        accept();
    }
}

void ClanScene::AcceptClanInvite(StackRef stack, ClanIDType clanID, std::string clanName, Action revoked,
                                 Action joined) {
    // Static, and given the stack and the name by value, so it needs no `ClanScene` and the name
    // is still there when the reply comes. The expected refusals each get their own popup and
    // return before `ThrowIfError`; only a revoked invitation also tells the caller, through
    // `revoked`.
    Message::AcceptClanInviteAsync(
        SignIn::AuthOpt(), clanID,
        WaitDialogVM::During(stack, "Joining clan...", "AcceptClanInvite",
                             [stack, clanName, revoked, joined](const Reply<>& reply) {
                                 if (reply.Is(ErrorTypes::ClanFull)) {
                                     AlertVM::DoPopup(stack, "Sorry, this clan is full and cannot be joined");
                                     return;
                                 }
                                 if (reply.Is(ErrorTypes::NotInvitedToClan)) {
                                     AlertVM::DoPopup(stack, "Sorry, your invite to this clan was revoked.");
                                     revoked();
                                     return;
                                 }
                                 if (reply.Is(ErrorTypes::CannotRemoveLastClanManager)) {
                                     ClanManagementRemovePlayersScene::LastManagerPopup(stack);
                                     return;
                                 }
                                 reply.ThrowIfError();
                                 // The player is fetched again before `joined` runs, because
                                 // `joined` may redraw a page that goes by the player's `ClanID`.
                                 // The welcome comes last, over a page that already treats them as
                                 // a member.
                                 SignInUtility::RefreshPlayer(stack, [stack, clanName, joined] {
                                     joined();
                                     PostJoinClan(stack, clanName);
                                 });
                             }));
}

void ClanScene::PostJoinClan(StackRef stack, const std::string& clanName) {
    AlertVM::DoPopup(stack, "Welcome to the \"" + ClanTyped(clanName) +
                                "\" clan!  You should head to the chat room and say \"hi\" to your new clanmates.");
    ChatRoom::ForceCloseIfOpen(stack);
}

void ClanScene::AfterChange(Action thenOpt) {
    // Callers change the player's `ClanID` before they come here; otherwise the old clan would be
    // saved, and the reload would draw the page for the old membership. `thenOpt` may be empty,
    // and otherwise runs after the redraw.
    SignInPersistence::UpdateIfSaved();
    ChatRoom::ForceCloseIfOpen(Stack());
    GetClan(std::move(thenOpt));
}

void ClanScene::LeaveClanClicked() {
    // The last member who leaves leaves a clan that nobody is in until its creator takes it back: the question says
    // so.
    const bool last = Data.PlayerIDs.size() == 1;
    AlertVM::DoPrompt(
        Stack(),
        last ? "You are the last member of this clan: once you leave, it stands empty until its creator takes it "
               "back.  Are you sure you want to leave this clan?"
             : "Are you sure you want to leave this clan?",
        {"Yes", "Cancel"}, Bind([this](int button) {
            if (button != 0) {
                return;
            }
            Message::RemoveFromClanAsync(
                SignIn::AuthOpt(), SignIn::CurrentPlayer().ID,
                WaitDialogVM::During(Stack(), "Leaving clan...", "RemoveFromClan", Bind([this](const Reply<>& reply) {
                                         // The only manager is told how to hand the clan on, not shown a crash.
                                         if (reply.Is(ErrorTypes::CannotRemoveLastClanManager)) {
                                             ClanManagementRemovePlayersScene::LastManagerPopup(Stack());
                                             return;
                                         }
                                         // Someone who is no longer in the clan already has what
                                         // they asked for, so this error is treated like success
                                         // and the device's record is brought into line.
                                         if (!reply.Is(ErrorTypes::NotInClan)) {
                                             reply.ThrowIfError();
                                         }
                                         SignIn::CurrentPlayer().ClanID.reset();
                                         AfterChange({});
                                     })));
        }));
}

void ClanScene::RecoverClanClicked() {
    const Player* player = SignIn::CurrentPlayerOpt();
    // The question is asked only when another clan would be lost. A creator who is still a plain
    // member of this clan, or is in none, goes straight to the recovery.
    if (player && player->ClanID && player->ClanID != ClanID) {
        AlertVM::DoPrompt(Stack(), "This will leave your current clan. Do you want to continue?", {"Yes", "Cancel"},
                          Bind([this](int button) {
                              if (button == 0) {
                                  RecoverClan2();
                              }
                          }));
    } else {
        RecoverClan2();
    }
}

void ClanScene::RecoverClan2() {
    Message::RecoverClanAsync(
        SignIn::AuthOpt(), ClanID,
        WaitDialogVM::During(Stack(), "Recovering clan...", "RecoverClan", Bind([this](const Reply<>& reply) {
                                 // Recovering can mean leaving another clan, and the server
                                 // refuses that to its only manager. The return comes before the
                                 // player's `ClanID` is touched, so they stay in the old clan on
                                 // the device too.
                                 if (reply.Is(ErrorTypes::CannotRemoveLastClanManager)) {
                                     ClanManagementRemovePlayersScene::LastManagerPopup(Stack());
                                     return;
                                 }
                                 reply.ThrowIfError();
                                 SignIn::CurrentPlayer().ClanID = ClanID;
                                 AfterChange({});
                             })));
}

void ClanScene::JoinOpenClicked() {
    SignInUtility::CheckForName(
        Stack(), "ClanScene.JoinOpen", "Joining a clan requires having a name", Bind([this] {
            // The steps run in order: a name is made sure of, then the loss of a current clan is
            // confirmed, then the request goes out. `join` is kept as one action because the last
            // step is reached both with and without the question.
            const Action join = Bind([this] {
                Message::JoinOpenClanAsync(
                    SignIn::AuthOpt(), ClanID,
                    WaitDialogVM::During(
                        Stack(), "Joining clan...", "JoinOpenClan", Bind([this](const Reply<>& reply) {
                            if (reply.Is(ErrorTypes::Blacklisted)) {
                                AlertVM::DoPopup(Stack(), "Sorry, the clan creator has blocked you.");
                                return;
                            }
                            if (reply.Is(ErrorTypes::ClanNotOpen)) {
                                AlertVM::DoPopup(
                                    Stack(),
                                    "Sorry, this clan is now full or was closed by the creator.  Please try "
                                    "joining a different one.");
                                return;
                            }
                            if (reply.Is(ErrorTypes::CannotRemoveLastClanManager)) {
                                ClanManagementRemovePlayersScene::LastManagerPopup(Stack());
                                return;
                            }
                            reply.ThrowIfError();
                            SignIn::CurrentPlayer().ClanID = ClanID;
                            // The welcome waits for the reload, so it uses the clan's name as just
                            // loaded and appears over a page that lists the new member.
                            AfterChange(Bind([this] { PostJoinClan(Stack(), Data.Clan.Name); }));
                        })));
            });
            // Read inside the continuation, so it reflects the player as they are after the name
            // step and not as they were when the button was pressed.
            const Player* player = SignIn::CurrentPlayerOpt();
            if (player && player->ClanID) {
                AlertVM::DoPrompt(Stack(), "Joining this clan will leave your current one. Do you wish to proceed?",
                                  {"Yes", "Cancel"}, [join](int button) {
                                      if (button == 0) {
                                          join();
                                      }
                                  });
            } else {
                join();
            }
        }));
}

}  // namespace quorvel
