/*
 * Loads one player's full profile from the server and lays it out as a page of header, control
 * buttons and sections. Opening runs in a fixed order: the screen is made, Refresh requests the
 * data, and once the reply is stored in Data, Fill writes it into the controls and Opened wires
 * the buttons and pushes the screen. Coming back to the screen repeats the request and the fill
 * but not the wiring. Data is the state that the methods share: the friend and block buttons
 * change it after a successful reply and then redraw only their own texts. The row builders and
 * text helpers at the end turn single entries of Data into list rows.
 */
#include "client/screens/account/profile/full_profile_scene.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/application/community_news.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/community.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/screens/account/profile/achievement_row.hpp"
#include "client/screens/account/profile/achievements_scene.hpp"
#include "client/screens/account/profile/change_profile_scene.hpp"
#include "client/screens/account/profile/player_search_scenes.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/image_utility.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/protocol/achievements/achievement_table.hpp"
#include "shared/protocol/ladders/ladder.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/progress/point_values.hpp"
#include "shared/protocol/quickmatch/quickmatch.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/viewmodels/account/account_vms.hpp"
#include "shared/viewmodels/players/manage_players_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// The player's picture heads the page.
constexpr float kProfilePictureSize = 96;
/// A map beside the record of a game, in the proportions of the old thumbnails that players' records still show.
constexpr float kMapThumbnailWidth = 70;
constexpr float kMapThumbnailHeight = 40;

/// A titled block of the profile, which hides while it has nothing to show.
Node ProfileSection(std::string title, ObjectRef& section, ObjectRef& container) {
    // The two references are filled while the nodes are built: `container` is the list that
    // receives rows, `section` the whole block with its title. Hiding `section` therefore hides
    // the title too, which hiding `container` alone would not do.
    return Section(std::move(title), List().As(container)).As(section);
}

// Sets an optional line of text: nullopt hides the label's object, and a value shows it again with
// that text. When hidden, the label keeps its old text, so visibility and not the text tells
// whether the line applies.
void Show(Label& label, std::optional<std::string> text) {
    label.Owner().SetActive(text.has_value());
    if (text) {
        label.SetText(*text);
    }
}

/// A row of the profile's lists that opens something: its text, and a View button.
Node ViewRow(std::string name, Nodes content, Action view) {
    // The content grows to take the free width, which leaves the button at the end of the row.
    // Each such button has the same name, ViewBtn, so rows are told apart by the name the caller
    // gives the row.
    Node row =
        ListRow(Fragment(std::move(content)).Grow(), SecondaryButton("View", std::move(view)).Small().Named("ViewBtn"));
    return row.Named(std::move(name));
}

}  // namespace

// The ladder row.

FullProfileLadderItem::FullProfileLadderItem(const LadderStat& stat) : _stat(stat) {}

// Builds the controls with empty texts and then fills them from _stat. Content has to come first,
// because it is what binds the label references used below.
void FullProfileLadderItem::Build() {
    Content(ListRow(Column(Line({LadderLabel, ""}), Caption("").As(TeammatesContainer)).Grow(),
                    Column(Line({RankLabel, ""}).RightAligned(), Caption({BestRankLabel, ""}).RightAligned())));
    // FromID is used here without a check for an unknown ladder. FillSections makes a row only for
    // an ID that Ladder::TryFromID accepts, and any new caller should do the same.
    const Ladder ladder = Ladder::FromID(_stat.LadderID);
    // A seasonal ladder is headed by its season and not by its name: season number 4 gives "Season
    // IV".
    LadderLabel->SetText(ladder.IsSeasonal() ? "Season " + SharedUtility::RomanNumerals(_stat.SeasonNumber)
                                             : std::string(ladder.Name));
    if (ladder.IsTeams()) {
        // Only the container has a reference, so the label is looked up among its children. The
        // names are joined into one English list first, and the result then goes through Literal
        // so that characters in a name are not taken as markup.
        TeammatesContainer->GetInChildren<Label>()->SetText(
            "with " + RichTextUtility::Literal(SharedUtility::AppendInEnglish(_stat.TeammateNames, "and")));
        TeammatesContainer->SetName("Teammate");
    } else {
        // Hides the caption on a ladder without teams, where it would otherwise be an empty line
        // under the ladder's name.
        TeammatesContainer->SetActive(false);
    }
    const LadderTeam& team = _stat.Team;
    RankLabel->SetText(fmt::format("{} ({})", ZkUtility::RankString(team.CurrentRank, true), team.CurrentRating));
    // Both the rating and the rank must be above zero for a best standing to be shown. If either
    // is zero, as with a rating of 1500 and a rank of 0, the text is "-".
    BestRankLabel->SetText(
        team.BestRating > 0 && team.BestRank > 0
            ? fmt::format("Best {} ({})", ZkUtility::RankString(team.BestRank, true), team.BestRating)
            : "-");
}

// The screen.

FullProfileScene::FullProfileScene(StackRef stack, PlayerIDType playerID)
    : Screen(stack, "Full Profile: "), PlayerID(playerID) {}

// Starts the load and returns before the screen is visible. Opened is passed as the continuation
// because it reads Data, for the links and the title, and so must not run until the reply has been
// stored.
void FullProfileScene::Open(StackRef stack, PlayerIDType playerID) {
    FullProfileScene& screen = MakeScreen<FullProfileScene>(stack, playerID);
    screen.Refresh(screen.Bind([&screen] { screen.Opened(); }));
}

bool FullProfileScene::IsOwn() const {
    // When nobody is signed in there is no ID to match, so the answer is false and the page is
    // treated as someone else's.
    return SignIn::PlayerIDOrNull() == PlayerID;
}

// Creates the whole page without reading Data, since the profile has not arrived yet. The
// references bound here are used by Fill and Opened, so this must have run before either. Controls
// for one's own profile and for other players' are both created, and their visibility is decided
// later.
void FullProfileScene::Build() {
    ButtonRef previousNames;
    ScreenPage(
        HeaderTools(TopRightControlPlaceholder()),
        Column(CardPanel(
                   Row(Picture(ProfileImage).Size(kProfilePictureSize).Radius(Theme::kControlRadius).As(PictureSection),
                       Column(Row().Gap(Theme::kItemGap).As(PlayerNameAndInfo), Caption({LevelLabel, ""}),
                              Caption({PlayerNumberLabel, ""}), Row().Gap(Theme::kItemGap).As(ClanContainer),
                              Paragraph({TaglineLabel, ""}))
                           .Gap(Theme::kTightGap)
                           .Grow())
                       .Gap(Theme::kGroupGap),
                   Wrap(SecondaryButton(EditProfileBtn, "Edit profile").WithIcon("edit").Small(),
                        SecondaryButton(ViewSelfOnWebsiteBtn, "View on the web site").WithIcon("open_in_new").Small(),
                        SecondaryButton(CommonGamesBtn, "Games in common").WithIcon("groups").Small())),
               CardPanel(Wrap(SecondaryButton(FriendBtn, "+ Friend").Small(),
                              SecondaryButton(MailBtn, "Mail").WithIcon("mail").Small(),
                              SecondaryButton(BlacklistBtn, "+ Block list").Small(),
                              SecondaryButton(ReportBtn, "Report").WithIcon("flag").Small(),
                              SecondaryButton(ViewOnWebsiteBtn, "Web site").WithIcon("open_in_new").Small()),
                         Caption({ControlsLabel, ""}))
                   .As(ControlsSection),
               Section("About", List(ListRow(Column(Paragraph({PointsLabel, ""}), Paragraph({GamesInLabel, ""}),
                                                    Paragraph({GamesPlayedLabel, ""}), Paragraph({BootRateLabel, ""}),
                                                    Paragraph({LastSeenLabel, ""}), Paragraph({JoinDateLabel, ""}),
                                                    Paragraph({MemberDateLabel, ""}), Paragraph({InvitedByLabel, ""}),
                                                    Paragraph({VacationLabel, ""}),
                                                    Paragraph({SuspendedLabel, ""}).Tint(Theme::kDanger),
                                                    Paragraph({BioLabel, ""}))
                                                 .Gap(Theme::kTightGap)
                                                 .Grow()))),
               Section({AchievementsHeader, "Achievements"}, List().As(AchievementsContainer),
                       Row(Spacer(), LinkButton(AchievementsShowAllBtn, "Show all achievements"))),
               Section("Ranked games", Paragraph({RankedStatsLabel, ""}), List().As(RankedStatsContainer))
                   .As(RankedStatsSection),
               ProfileSection("Ladders", LaddersSection, LaddersContainer),
               ProfileSection("Quick-match ratings", QuickmatchSection, QuickmatchContainer),
               ProfileSection("Single-player", SinglePlayerSection, SinglePlayerContainer),
               ProfileSection("Favorite games", FavoriteGamesSection, FavoriteGamesContainer),
               ProfileSection("Tournaments", FavoriteTournamentsSection, FavoriteTournamentsContainer),
               ProfileSection("Coin leaderboard", CoinLeaderboardSection, CoinLeaderboardContainer),
               ProfileSection("Maps created", CreatedMapsSection, CreatedMapsContainer),
               ProfileSection("Favorite maps", FavoriteMapsSection, FavoriteMapsContainer),
               ProfileSection("Levels created", CreatedLevelsSection, CreatedLevelsContainer),
               ProfileSection("Previously known as", PreviouslyKnownAsSection, PreviouslyKnownAsContainer),
               Section("Play speed").As(PlaySpeedSection).Hidden())
            .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kWideDialogWidth);
}

// Does the one-time work that needs a loaded profile. It must run once only: a second call would
// add each click handler again, so that one click would act twice, and would push the screen
// again.
void FullProfileScene::Opened() {
    _opened = true;
    // The address is made from the data of the first load and given to both web buttons. Later
    // refreshes do not rebuild it, and the same holds for the scene name and title set below.
    const std::string profile = ZkUtility::ProfUrl(Data.ProfileToken, PlayerID, Data.NameOpt.value_or(""), Data.Tag);
    ViewOnWebsiteBtn->Owner().Add<ExternalLinkButton>().Init(profile);
    ViewSelfOnWebsiteBtn->Owner().Add<ExternalLinkButton>().Init(profile);
    // Visibility is set once here because ownership depends on the signed-in player and PlayerID,
    // not on the loaded data.
    EditProfileBtn->Owner().SetActive(IsOwn());
    EditProfileBtn->Clicked.Add(*this, [this] { ChangeProfileScene::Open(Stack()); });
    FriendBtn->Clicked.Add(*this, [this] { FriendBtnClicked(); });
    MailBtn->Clicked.Add(*this, [this] { MailBtnClicked(); });
    BlacklistBtn->Clicked.Add(*this, [this] { BlacklistBtnClicked(); });
    ReportBtn->Clicked.Add(*this, [this] { Open::ReportPlayer(Stack(), PlayerID, Data.NameOpt.value_or(""), {}); });
    AchievementsShowAllBtn->Clicked.Add(*this, [this] { AchievementsScene::Open(Stack(), PlayerID); });
    CommonGamesBtn->Clicked.Add(*this, [this] { CommonGamesScene::Open(Stack(), PlayerID); });
    GetScene()->SetName("Full Profile: " + Data.NameOpt.value_or(""));
    // The name is censored before it goes through Literal, so the censor works on the text as the
    // player wrote it. A player without a name gets a fixed title.
    SetTitle(Data.NameOpt ? RichTextUtility::Literal(Utility::Censor(*Data.NameOpt)) : "(new player)");
    Push();
}

void FullProfileScene::SceneActivated(SceneAnimation animation) {
    // Reloads on a FromLeft activation, so that edits made in a screen opened from here show up.
    // The _opened test rules out a reload before the first profile has arrived. The empty action
    // matters: passing Opened again would repeat its wiring and push.
    if (_opened && animation == SceneAnimation::FromLeft) {
        Refresh({});
    }
}

// Requests the profile and, on success, stores it, fills the page and runs `cont` if there is one.
// The order is fixed, as both Fill and the continuation read Data.
void FullProfileScene::Refresh(Action cont) {
    Message::GetFullProfileAsync(SignIn::AuthOpt(), PlayerID,
                                 WaitDialogVM::During(Stack(), "Getting profile...", "GetFullProfile",
                                                      Bind([this, cont](Reply<std::optional<FullProfileData>> reply) {
                                                          // Tested before Require, so that a deleted account
                                                          // gets its own message. The early return also skips
                                                          // `cont`, so on a first open the screen is never
                                                          // pushed and only the popup appears.
                                                          if (reply.Is(ErrorTypes::PlayerDeleted)) {
                                                              AlertVM::DoPopup(Stack(),
                                                                               "This account has been deleted");
                                                              return;
                                                          }
                                                          Data = reply.Require();
                                                          Fill();
                                                          // An empty Action is a valid argument, used for
                                                          // reloads, and calling an empty std::function would
                                                          // throw.
                                                          if (cont) {
                                                              cont();
                                                          }
                                                      })));
}

std::string FullProfileScene::GamesPlayedText(const FullProfileData& data) {
    // The share is multiplied by 100 and shown with one decimal: 0.256 becomes "25.6% real-time".
    // Only a count of exactly 1 drops the plural, so zero reads "0 multi-player games".
    return fmt::format("Played in {} multi-player game{} ({}% real-time)", data.NumberOfMPGames,
                       data.NumberOfMPGames == 1 ? "" : "s",
                       ZkUtility::FormatFloat(ViewFullProfileVM::PercentageRealTime(data) * 100, 1));
}

// Returns nullopt when the idle time is absent, which makes Show hide the line.
std::optional<std::string> FullProfileScene::LastSeenText(const FullProfileData& data) {
    if (!data.IdleFor) {
        return std::nullopt;
    }
    // Anything under 15 minutes is given as one phrase: 14 minutes reads "Last seen less than 15
    // minutes ago". Exactly 15 minutes already takes the other branch and is spelled out.
    return "Last seen " +
           (*data.IdleFor < TimeSpan::FromMinutes(15)
                ? std::string("less than 15 minutes")
                : SharedUtility::TurnForFriendlyString(*data.IdleFor, false, true, false, false)) +
           " ago";
}

// Writes Data into the controls. It runs after each load, so it must undo whatever the previous
// one left: rows are destroyed before they are added again, and optional lines are both shown and
// hidden here.
void FullProfileScene::Fill() {
    const bool signedIn = SignIn::IsSignedIn();
    // The button stays visible but inactive when signed out or on one's own profile, where there
    // are no two players to compare.
    CommonGamesBtn->SetInteractable(signedIn && !IsOwn());
    ViewSelfOnWebsiteBtn->Owner().SetActive(IsOwn());

    // The name label and flag are added as new children each time, so without this a reload would
    // show them twice.
    PlayerNameAndInfo->DestroyChildren();
    MiniProfile::AddNameLabel(
        *PlayerNameAndInfo, Data.NameOpt ? Utility::Censor(*Data.NameOpt) : std::string("(new player)"), Data.Tag, 24);
    MiniProfile::TryCreateFlagImage(Data.CountryOpt, Data.CountryDisplayOpt, *PlayerNameAndInfo);

    // The section's visibility is set on both outcomes, so a picture deleted since the last load
    // disappears. The address is built only when the same test finds a photo.
    PictureSection->SetActive(Profile::HasPhotoFromIncre(Data.ImageIncre));
    if (Profile::HasPhotoFromIncre(Data.ImageIncre)) {
        ImageUtility::SetSpriteFromUrl(
            *ProfileImage, Profile::PhotoUrlFromIncre(ConfigurationVM::Settings().DynamicCDNHttpRoot, PlayerID,
                                                      Data.ImageIncre, ProfilePhotoSize::ProfileSize));
    }
    // Friend, mail, block and report act on another player and need a signed-in one, so the panel
    // holding them is hidden otherwise. The click handlers rely on this and do not check it again.
    ControlsSection->SetActive(signedIn && !IsOwn());
    // The label starts empty and gets its text from the friend and block replies. It is hidden
    // only while empty, so a message such as "Added friend!" survives a reload.
    if (ControlsLabel->Text().empty()) {
        ControlsLabel->Owner().SetActive(false);
    }
    RefreshFriendButtonText();
    RefreshBlacklistButtonText();

    // Players see on their own profile how far they are from the next level, which opens mail and the forums.
    const std::string level = IsOwn() && Data.Level < PointValues::MaxLevel ? LevelProgress(SignIn::CurrentPlayer())
                                                                            : fmt::format("Level {}", Data.Level);
    // The line is left out for levels below 1 and whenever App().Profile.IsKelv is set, whatever
    // text was prepared above.
    Show(*LevelLabel, Data.Level >= 1 && !App().Profile.IsKelv ? std::optional(level) : std::nullopt);
    // The number by which the server's operator and its commands know the account.
    PlayerNumberLabel->SetText(fmt::format("Player number {}", PlayerID.GetValue()));
    // Without a clan the row is only hidden. Its old children may remain, which does no harm since
    // they are destroyed before a clan is next drawn.
    ClanContainer->SetActive(Data.ClanOpt.has_value());
    if (Data.ClanOpt) {
        ClanContainer->DestroyChildren();
        Caption("Part of clan: ").Named("ClanLabel").AddTo(*ClanContainer);
        MiniProfile::AddClanOpt(Stack(), Data.ClanOpt, *ClanContainer);
        Caption(RichTextUtility::Literal(Data.ClanOpt->Name)).Named("ClanLabel").AddTo(*ClanContainer);
    }
    PointsLabel->SetText("Points earned in last 30 days: " + SharedUtility::ToCommaString(Data.PointsInLast30Days));
    Show(*VacationLabel,
         Data.IsOnVacation() ? std::optional("On vacation until " + ToString(Data.OnVacationUntil)) : std::nullopt);
    // A sign-up year above 7000 is treated as no date at all and hides the line; any year up to
    // and including 7000 is printed.
    Show(*JoinDateLabel, Data.SignedUpOn.Year() > 7000
                             ? std::nullopt
                             : std::optional("Joined Quorvel: " + ToShortDateString(Data.SignedUpOn)));
    // This server keeps no memberships.
    MemberDateLabel->Owner().SetActive(false);
    Show(*InvitedByLabel,
         Data.InvitedByName
             ? std::optional("Invited by " + RichTextUtility::Literal(Utility::Censor(*Data.InvitedByName)))
             : std::nullopt);
    GamesInLabel->SetText("Currently in " + Data.GamesInText());
    GamesPlayedLabel->SetText(GamesPlayedText(Data));
    Show(*LastSeenLabel, LastSeenText(Data));
    Show(*SuspendedLabel, ViewFullProfileVM::SuspendedLabel(Data));
    BootRateLabel->SetText(ViewFullProfileVM::TimesBootedText(Data));
    // A tagline or bio that the player never wrote is left out rather than shown as a bare heading.
    const auto headed = [](std::string_view heading, const std::optional<std::string>& text) {
        // Missing and empty text are treated alike, and nullopt hides the line. The colour tag
        // belongs to the heading only, while the player's text is censored and then passed through
        // Literal, so tags typed into a bio do not style the page.
        return text && !text->empty()
                   ? std::optional("<color=" + Utility::ColorToHexString(Theme::kMutedText.ToBytes()) + ">" +
                                   std::string(heading) + "</color> " +
                                   RichTextUtility::Literal(Utility::Censor(*text)))
                   : std::nullopt;
    };
    Show(*TaglineLabel, headed("Tagline:", Data.Tagline));
    Show(*BioLabel, headed("Bio:", Data.Bio));
    FillSections();
}

void FullProfileScene::RefreshFriendButtonText() {
    // An absent flag counts as not being a friend, so the button offers to add. FriendBtnClicked
    // reads the flag in the same way, which keeps the label and the action in step.
    FriendBtn->SetText(Data.IsOnInviteList.value_or(false) ? "- Friend" : "+ Friend");
}

void FullProfileScene::RefreshBlacklistButtonText() {
    BlacklistBtn->SetText(Data.IsOnBlackList.value_or(false) ? "- Block list" : "+ Block list");
}

// Toggles the friendship. Nothing on the page changes until the server has accepted, so a refused
// or failed request leaves both Data and the button as they were.
void FullProfileScene::FriendBtnClicked() {
    // The direction is fixed at the click and captured by the reply handler, which therefore
    // records what was sent even if Data has been reloaded in the meantime.
    const bool adding = !Data.IsOnInviteList.value_or(false);
    const auto onReply = Bind([this, adding](const Reply<>& reply) {
        // This refusal has an explanation for the player, so it must be handled before
        // ThrowIfError, which would turn it into a general error.
        if (reply.Is(ErrorTypes::CannotAddFriendDueToBlacklist)) {
            AlertVM::DoPopup(Stack(),
                             "Sorry, you can't add this person as a friend because they have you on their "
                             "block list.");
            return;
        }
        reply.ThrowIfError();
        Data.IsOnInviteList = adding;
        Show(*ControlsLabel, adding ? "Added friend!" : "Removed friend");
        RefreshFriendButtonText();
        // The cached friends list was fetched before this change, so it is dropped and not
        // patched.
        ManagePlayersVM::ClearInviteListCache();
    });
    const auto wait = WaitDialogVM::During(Stack(), adding ? "Adding as friend..." : "Removing friend...",
                                           adding ? "AddToInviteList" : "RemoveFromInviteList", onReply);
    // Both requests share the one reply handler; `adding` has already picked the wait text and the
    // request name above, so all three choices must agree.
    if (adding) {
        Message::AddToInviteListAsync(SignIn::AuthOpt(), PlayerID, wait);
    } else {
        Message::RemoveFromInviteListAsync(SignIn::AuthOpt(), PlayerID, wait);
    }
}

// Toggles the block in the same way as the friend button, but the change reaches further: the
// session's settings, the friendship, the friends cache, the saved sign-in and listeners elsewhere
// all follow a successful reply.
void FullProfileScene::BlacklistBtnClicked() {
    const bool adding = !Data.IsOnBlackList.value_or(false);
    const auto onReply = Bind([this, adding](const Reply<>& reply) {
        reply.ThrowIfError();
        Data.IsOnBlackList = adding;
        Show(*ControlsLabel, adding ? "Added to block list" : "Removed from block list");
        RefreshBlacklistButtonText();
        if (adding) {
            // The session's settings hold their own copy of the block list, apart from Data, and
            // it must be changed along with the flag or the two would disagree.
            ConfigurationVM::Settings().AddToBlackList(PlayerID);
            // Blocking a player ends the friendship.
            Data.IsOnInviteList = false;
            // Needed because the flag was changed by blocking and not by the friend button, which
            // would otherwise still read "- Friend". Unblocking does not restore the friendship,
            // so the other branch has no such step.
            RefreshFriendButtonText();
        } else {
            ConfigurationVM::Settings().RemoveFromBlackList(PlayerID);
        }
        // The friends list leaves out blocked players, so either way the one kept is out of date.
        ManagePlayersVM::ClearInviteListCache();
        // These two calls come last, when Data and the settings already hold the new state, so
        // that a listener to the event which reads the settings finds the changed list.
        SignInPersistence::UpdateIfSaved();
        CommunityNews::BlockListChanged().Raise();
    });
    const auto wait = WaitDialogVM::During(Stack(), adding ? "Adding to block list..." : "Removing from block list...",
                                           adding ? "AddToBlackList" : "RemoveFromBlackList", onReply);
    if (adding) {
        Message::AddToBlackListAsync(SignIn::AuthOpt(), PlayerID, wait);
    } else {
        Message::RemoveFromBlackListAsync(SignIn::AuthOpt(), PlayerID, wait);
    }
}

std::string FullProfileScene::LevelProgress(const Player& player) {
    // The top level has no next one to progress towards. Fill tests the level in Data, while this
    // tests the signed-in player's own record, and the two may have been loaded at different
    // times.
    if (player.Level >= PointValues::MaxLevel) {
        return fmt::format("Level {}", player.Level);
    }
    // The points needed are looked up under the current level, not the next: a player at level 5
    // sees PointValues::Get(5).Points as what level 6 takes.
    return fmt::format("Level {}: {} of the {} points that level {} takes", player.Level,
                       SharedUtility::ToCommaString(player.PointsThisLevel),
                       SharedUtility::ToCommaString(PointValues::Get(player.Level).Points), player.Level + 1);
}

std::string FullProfileScene::MailProgress(const Player& player) {
    // RawPoints is used as a running total, so the difference of two entries is the distance
    // between levels, less what is already earned in this one. With totals of 1000 for the mail
    // level and 400 for the current one, and 150 points earned, 450 are left.
    const std::int64_t left = PointValues::Get(Constants::MinimumLevelForMail).RawPoints -
                              PointValues::Get(player.Level).RawPoints - player.PointsThisLevel;
    // The remainder is held at zero or above, so a player who already has enough points is not
    // shown a negative number.
    return fmt::format("You are level {}: {} more points take you to level {}.", player.Level,
                       SharedUtility::ToCommaString(std::max<std::int64_t>(left, 0)), Constants::MinimumLevelForMail);
}

void FullProfileScene::MailBtnClicked() {
    // The level rule has one exception: a player of any level may write to
    // Constants::RootPlayerID. The level tested is the sender's, not that of the profile on show.
    if (SignIn::CurrentPlayer().Level < Constants::MinimumLevelForMail && PlayerID != Constants::RootPlayerID) {
        AlertVM::DoPopup(Stack(), fmt::format("Sorry, to combat spammers you have to be at least level {} to send "
                                              "mail.  Go play some multi-player!\n\n{}",
                                              Constants::MinimumLevelForMail, MailProgress(SignIn::CurrentPlayer())));
        return;
    }
    Open::SendMail(Stack(), PlayerID, Data.NameOpt);
}

// The sections.

void FullProfileScene::FillSections() {
    // Common start of the sections below. It empties the container even when the section is
    // hidden, so rows from an earlier load never pile up, and it returns `shown` so that the
    // caller can make it the condition for adding rows.
    const auto fill = [](Object& section, Object& container, bool shown) {
        section.SetActive(shown);
        container.DestroyChildren();
        return shown;
    };
    if (fill(*FavoriteGamesSection, *FavoriteGamesContainer, !Data.FavoriteGames.empty())) {
        for (const auto& fav : Data.FavoriteGames) {
            CreateFavoriteGame(fav).AddTo(*FavoriteGamesContainer);
        }
    }
    if (fill(*FavoriteTournamentsSection, *FavoriteTournamentsContainer, !Data.Tournaments.empty())) {
        for (const auto& fav : Data.Tournaments) {
            CreateTournament(fav).AddTo(*FavoriteTournamentsContainer);
        }
    }
    if (fill(*CreatedMapsSection, *CreatedMapsContainer, !Data.CreatedMaps.empty())) {
        for (const auto& map : Data.CreatedMaps) {
            CreateMap(map).AddTo(*CreatedMapsContainer);
        }
    }
    if (fill(*FavoriteMapsSection, *FavoriteMapsContainer, !Data.FavoritedMaps.empty())) {
        for (const auto& map : Data.FavoritedMaps) {
            CreateMap(map).AddTo(*FavoriteMapsContainer);
        }
    }
    if (fill(*CreatedLevelsSection, *CreatedLevelsContainer, !Data.LevelsCreated.empty())) {
        for (const auto& level : Data.LevelsCreated) {
            CreateLevel(level).AddTo(*CreatedLevelsContainer);
        }
    }
    // The ratings may be absent as well as empty, and the presence test must come first. Since
    // `fill` returns the same flag, the block below can dereference the optional.
    if (fill(*QuickmatchSection, *QuickmatchContainer,
             Data.QuickmatchRatingsOpt && !Data.QuickmatchRatingsOpt->empty())) {
        // Copied into a vector so that the pairs can be sorted by category key, which gives the
        // rows the same order on each load. The sort uses the raw key, not the readable name
        // shown.
        std::vector<std::pair<std::string, double>> ratings(Data.QuickmatchRatingsOpt->begin(),
                                                            Data.QuickmatchRatingsOpt->end());
        std::ranges::stable_sort(ratings, {}, &std::pair<std::string, double>::first);
        for (const auto& [category, rating] : ratings) {
            ListRow(Line(QuickmatchRatingCategory::ReadableString(category)).Grow(),
                    Line(ZkUtility::FormatFloat(rating, 2)))
                .Named("QM")
                .AddTo(*QuickmatchContainer);
        }
    }
    PlaySpeedSection->SetActive(false);
    if (fill(*SinglePlayerSection, *SinglePlayerContainer, Data.SPEDataOpt.has_value())) {
        ListRow(Line(LevelProgression::TallyText(*Data.SPEDataOpt)).Centered().Grow())
            .Named("SPETally")
            .AddTo(*SinglePlayerContainer);
    }
    if (fill(*LaddersSection, *LaddersContainer, !Data.LadderData.empty())) {
        for (const LadderStat& stat : Data.LadderData) {
            // Standings on a ladder this client does not know are skipped, because the row's Build
            // looks the ladder up without a check.
            if (Ladder::TryFromID(stat.LadderID)) {
                CreateView<FullProfileLadderItem>(&*LaddersContainer, stat);
            }
        }
    }
    if (fill(*PreviouslyKnownAsSection, *PreviouslyKnownAsContainer, !Data.PastNames.empty())) {
        for (const auto& past : Data.PastNames) {
            ListRow(Line(RichTextUtility::Literal(past.Name)).Grow(), Caption(ToShortDateString(past.DateAbandoned)))
                .Named("PastName")
                .AddTo(*PreviouslyKnownAsContainer);
        }
    }
    AchievementsContainer->DestroyChildren();
    AchievementsHeader->SetText(
        fmt::format("Top {} Achievements ({})", FullProfileData::MaxAchievements, Data.AchievementsPercentageString()));
    CreateAchievements().AddTo(*AchievementsContainer);
    // Compares the length of the unlocked list with the limit: the link appears from exactly
    // MaxAchievements entries upwards, and is hidden below that, when there are no further ones to
    // show. Entries that CreateAchievements skips still count here.
    AchievementsShowAllBtn->Owner().SetActive(static_cast<int>(Data.AchievementsUnlocked.size()) >=
                                              FullProfileData::MaxAchievements);
    RefreshRankedStats();
    RefreshCoinLeaderboard();
}

Node FullProfileScene::CreateFavoriteGame(const FavoriteGameOnProfile& fav) {
    // The click action captures the stack reference and the ID by value. It runs long after this
    // call, when `fav` may be gone, since each reload replaces Data. The other row builders do the
    // same.
    return ViewRow(
        fmt::format("FavoriteGame_{}", fav.GameID),
        {Line(RichTextUtility::Literal(fav.GameName)).Named("FavoriteGame")},
        [stack = StackRef(Stack()), id = fav.GameID] { Open::MultiPlayerGame(stack, id, "FavoriteGame", false); });
}

Node FullProfileScene::CreateTournament(const TournamentOnProfile& fav) {
    const std::string name = RichTextUtility::Literal(fav.TournamentName);
    // With a winning rank, the rank text and " place in " go before the name; without one, the
    // name stands alone.
    return ViewRow(fmt::format("FavoriteTournament_{}", fav.TournamentID),
                   {Line(fav.WinningRank ? ZkUtility::RankString(*fav.WinningRank, true) + " place in " + name : name)
                        .Named("FavoriteTournament")},
                   [stack = StackRef(Stack()), id = fav.TournamentID] { Open::Tournament(stack, id); });
}

Node FullProfileScene::CreateMapThumbnail(MapIDType mapID, int revision) {
    ImageRef image;
    const Node thumbnail = Picture(image)
                               .Size(kMapThumbnailWidth, kMapThumbnailHeight)
                               .Radius(Theme::kSmallRadius)
                               .Named("MapThumbnailContainer");
    // Picture has to be built first, because that is what binds `image`. The map picture is then
    // requested into the control that the returned node holds.
    ShowFogMapImage(*image, mapID, revision);
    return thumbnail;
}

Node FullProfileScene::CreateMap(const MapInfo2& map) {
    return ViewRow(fmt::format("Map_{}", map.MapID),
                   {Row(CreateMapThumbnail(map.MapID, map.Revision),
                        Column(Line(RichTextUtility::Literal(map.MapName)).Named("Map"),
                               Caption("Created by " + RichTextUtility::Literal(map.CreatedBy)).Named("Creator"))
                            .Named("Vert")
                            .Grow())},
                   [stack = StackRef(Stack()), id = map.MapID] { Open::MapPreview(stack, id); });
}

Node FullProfileScene::CreateLevel(const LevelForProfile& level) {
    return ViewRow(fmt::format("Level_{}", level.ID),
                   {Row(CreateMapThumbnail(level.MapID, level.MapRevision),
                        Line(RichTextUtility::Literal(level.Name)).Named("Level").Grow())},
                   [stack = StackRef(Stack()), id = level.ID] { Open::LevelDetails(stack, id); });
}

// Returns one node holding a row for each achievement this client recognises, or a "None" row. The
// caller must have emptied the container, as this only creates nodes.
Node FullProfileScene::CreateAchievements() {
    const Node group = Column().Gap(0).Named("Achievement");
    int shown = 0;
    for (const AchievementEnum earned : Data.AchievementsUnlocked) {
        // An unknown value is skipped and not counted, so a list made up only of unknown ones ends
        // as "None" and not as an empty column.
        if (const Achievement* achievement = AchievementList::TryFromEnum(earned)) {
            AchievementRow::Create(Stack(), *achievement, group.Get());
            ++shown;
        }
    }
    if (shown == 0) {
        return ListRow(Caption("None")).Named("NoneLabel");
    }
    return group;
}

std::string FullProfileScene::RankedStatText(int teamSize, int numTeams, int wins, int games) {
    // A kind with no games has no share to show.
    const std::string share = games > 0 ? ZkUtility::FormatFloat(100.0 * wins / games, 0) + "%" : "0%";
    // The share is worked out in floating point because 100.0 comes first: 3 wins in 4 games give
    // "3 / 4 (75%)", where integer division of 3 by 4 would give 0.
    return fmt::format("{}: {} / {} ({})", Profile::RankedStatFriendlyString(teamSize, numTeams), wins, games, share);
}

void FullProfileScene::RefreshRankedStats() {
    // Two conditions must hold: the player lets the statistics show, and the reply carries the
    // JSON. The return just below relies on this, as the optional is dereferenced further on.
    RankedStatsSection->SetActive(Data.ShowWinStats && Data.RankedGameJson.has_value());
    if (!RankedStatsSection->IsActiveSelf()) {
        return;
    }
    struct Entry {
        int TeamSize, NumTeams, Wins, Games;
    };
    std::vector<Entry> entries;
    // The whole text is parsed before any control is touched. A text that is not an array of
    // objects, or an entry without one of the four integers, throws, and the label and rows keep
    // what they had.
    const JsonValue parsed = JsonValueUtility::Parse(*Data.RankedGameJson);
    for (const JsonValue& each : JsonValueUtility::AsArrayOfObjectsOrThrow(parsed)) {
        entries.push_back(
            {JsonValueUtility::GetIntOrThrow(each, "TeamSize"), JsonValueUtility::GetIntOrThrow(each, "NumTeams"),
             JsonValueUtility::GetIntOrThrow(each, "Wins"), JsonValueUtility::GetIntOrThrow(each, "Games")});
    }
    int games = 0;
    int wins = 0;
    for (const Entry& entry : entries) {
        games += entry.Games;
        wins += entry.Wins;
    }
    // Totals run over all kinds: entries of 3 wins in 4 games and 1 win in 2 give "Completed 6
    // ranked games (4 / 6)".
    RankedStatsLabel->SetText(
        fmt::format("Completed {} ranked {} ({} / {})", games, games == 1 ? "game" : "games", wins, games));
    // Orders by team size first and number of teams second, so (1, 2) comes before (1, 3), and
    // both before (2, 2). The server's order is kept only between entries equal in both.
    std::ranges::stable_sort(entries, [](const Entry& a, const Entry& b) {
        return std::pair(a.TeamSize, a.NumTeams) < std::pair(b.TeamSize, b.NumTeams);
    });
    RankedStatsContainer->DestroyChildren();
    for (const Entry& entry : entries) {
        ListRow(Line(RankedStatText(entry.TeamSize, entry.NumTeams, entry.Wins, entry.Games)))
            .Named("empty")
            .AddTo(*RankedStatsContainer);
    }
}

// A season without a rank reports the coins alone. With rank 3, season 12 and 1500 coins the text
// is "Ranked 3rd in Season 12 with 1,500 coins won".
std::string FullProfileScene::CoinLeaderboardText(const CoinLeaderboardPlayerOnProfile& season) {
    if (!season.Rank) {
        return fmt::format("{} coins won in Season {}", SharedUtility::ToCommaString(season.CoinsWon), season.ID);
    }
    return fmt::format("Ranked {}{} in Season {} with {} coins won", *season.Rank,
                       SharedUtility::NumberSuffix(*season.Rank), season.ID,
                       SharedUtility::ToCommaString(season.CoinsWon));
}

void FullProfileScene::RefreshCoinLeaderboard() {
    CoinLeaderboardSection->SetActive(!Data.LeaderboardSeasons.empty());
    // Returning here leaves the old rows in place, but the section around them is now hidden, and
    // they are destroyed before it is next filled.
    if (Data.LeaderboardSeasons.empty()) {
        return;
    }
    CoinLeaderboardContainer->DestroyChildren();
    for (const auto& season : Data.LeaderboardSeasons) {
        ListRow(Line(CoinLeaderboardText(season))).Named("empty").AddTo(*CoinLeaderboardContainer);
    }
}

}  // namespace quorvel
