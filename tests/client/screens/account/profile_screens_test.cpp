/*
 * Plays through the profile, search, achievement, coin, wheel and report screens in a test app
 * whose requests go to a scripted server. The usual path is to open a screen, let it settle, take
 * the waiting request, answer or fail it, settle again, and then read the scene name, texts or
 * alert. A request has to be sent before it can be taken, so the order of those steps matters. The
 * signed-in player, the configuration, the kept friends list and the wheel's switches are reached
 * through static calls, so tests set what they need and put some of it back. Two small suites
 * check pure calculations with no app at all.
 */
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/openers/account.hpp"
#include "client/platform/openers/community.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/services/file_picker.hpp"
#include "client/screens/account/account_openers.hpp"
#include "client/screens/account/coins/coin_wheel.hpp"
#include "client/screens/account/coins/purchase_dialog.hpp"
#include "client/screens/account/profile/achievements_scene.hpp"
#include "client/screens/account/profile/change_profile_scene.hpp"
#include "client/screens/account/profile/full_profile_scene.hpp"
#include "client/screens/account/profile/player_search_scenes.hpp"
#include "client/screens/account/profile/report_player_scene.hpp"
#include "client/screens/account/top_right_control.hpp"
#include "client/shell/vantor_admin.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/achievements/achievement_table.hpp"
#include "shared/protocol/coins/products.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/players/player_summaries.hpp"
#include "shared/protocol/progress/point_values.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/achievement_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/players/manage_players_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/driver/at_both_sizes.hpp"
#include "tests/support/paths.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using testing::HasSubstr;

// Ada is the one signed in and Brannoc the one she looks at; which id is opened decides between
// the profile editor and the social actions.
constexpr PlayerIDType kAda{5}, kBrannoc{8};

// Takes the first entries of the achievement table in the table's own order. A count beyond the
// table's length gives the whole table, so tests that rely on 15 or 16 need a table at least that
// long.
std::vector<AchievementEnum> Earned(int count) {
    std::vector<AchievementEnum> earned;
    for (const Achievement& achievement : AchievementList::All()) {
        // Checked before adding, so a count of 0 gives an empty list.
        if (static_cast<int>(earned.size()) == count) {
            break;
        }
        earned.push_back(achievement.Enum);
    }
    return earned;
}

/// Ada, level 9, signed in, looking at profiles against a scripted server.
struct Profiles : testing::Test, test::TestApp {
    // A member is built after the base classes and destroyed before them, so the app exists for
    // the server's whole life.
    test::FakeServer Server;

    Profiles() {
        // A standing answer, set before the sign-in, so that a request for the games list need not
        // be taken by hand and does not linger among the pending requests.
        Server.On(Message::GetMyGamesAsync, [](auto&&...) { return MyGamesReturn(); });
        Player ada = Player::Create(kAda, std::nullopt, "Ada");
        // One level short of the 10 that sending mail needs; the mail gate test counts on starting
        // here.
        ada.Level = 9;
        SignIn::DoSignIn(ada, EncodedAuth("ada@example.com", "token-1"));
    }

    // Builds fresh data on each call, so a test can change its copy freely. Many values sit on an
    // edge of the wording they lead to.
    static FullProfileData Brannoc() {
        FullProfileData data;
        data.NameOpt = "Brannoc";
        data.Tag = 12;
        data.ProfileToken = 4321;
        data.Level = 31;
        // One game in all and one in real time: the label must use the singular and reach 100%.
        data.NumberOfMPGames = 1;
        data.NumberOfRealTimeGamesCompleted = 1;
        // 14 minutes 59 seconds, just inside "less than 15 minutes ago".
        data.IdleFor = TimeSpan::FromMinutes(15) - TimeSpan::FromSeconds(1);
        // With -1 the boot rate label is blank, whereas the 0 in the test of one's own profile
        // reads "Never booted from a game."
        data.TimesBooted = -1;
        data.SignedUpOn = DateTime::Utc({.Year = 7000, .Month = 1, .Day = 2});
        data.ServerTime = TimeZk::UtcNow();
        // Looks like markup on purpose: the profile has to show the tags as characters, and the
        // editor has to give them back unchanged.
        data.Tagline = "<b>bold</b>";
        data.IsOnInviteList = true;
        data.ShowWinStats = true;
        // The 2v2 entry has no games, which tests the division by zero. The totals come from both
        // entries: 0 + 3 games and 0 + 2 wins give "2 / 3".
        data.RankedGameJson =
            R"([{"TeamSize":2,"NumTeams":2,"Wins":0,"Games":0},{"TeamSize":1,"NumTeams":2,"Wins":2,"Games":3}])";
        // The second season leaves out its rank, so its line tells the coins without a place.
        data.LeaderboardSeasons = {{.CoinsWon = 12000, .ID = 4, .Rank = 2}, {.CoinsWon = 50, .ID = 5}};
        // The largest count used here that shows no button for the rest; the test of one's own
        // profile uses 15, and there the button appears.
        data.AchievementsUnlocked = Earned(14);
        return data;
    }

    // Opens a profile and answers its first request. The reference returned is to the scene now on
    // show, so it must not be used once that scene has closed.
    FullProfileScene& OpenProfile(PlayerIDType player, FullProfileData data) {
        Open::FullProfile(Stack(), player);
        Settle();
        Server.Take(Message::GetFullProfileAsync).Answer(std::move(data));
        Settle();
        return Shown<FullProfileScene>();
    }

    /// Fetches the friends list into the cache that the screens which arrange players share.
    void KeepFriendsList() {
        // Emptied first, so that InitVM has to ask the server; the Take below needs that request
        // to be waiting.
        ManagePlayersVM::ClearInviteListCache();
        // Lives until the end of this method, past the answer and the settling. What the tests
        // want is the shared list it leaves behind, not the object.
        ManagePlayersVM manage(Stack(), [](ManagePlayersVM::Bubbles) {}, {}, {});
        manage.InitVM(true, false, true, true, false, nullptr,
                      [](const std::function<void(ManagePlayersVM::Bubbles)>& give) { give({}); }, {});
        Server.Take(Message::GetFriendsAsync).Answer(GetFriendsReturn{.ServerTime = TimeZk::UtcNow()});
        Settle();
        // A failed ASSERT leaves this method but not the test that called it, so the caller would
        // carry on without a kept list.
        ASSERT_TRUE(ManagePlayersVM::InviteList());
    }

    // Tells a hidden label from one that is shown but blank: the first gives "(hidden)", the
    // second an empty string.
    std::string TextOf(const engine::LabelRef& label) const {
        return label->Owner().IsActiveSelf() ? label->Text() : "(hidden)";
    }
};

TEST_F(Profiles, AnotherPlayersProfileShowsTheirFiguresAndOffersTheSocialActions) {
    FullProfileScene& screen = OpenProfile(kBrannoc, Brannoc());
    EXPECT_EQ(SceneName(), "Full Profile: Brannoc");
    EXPECT_TRUE(screen.ControlsSection->IsActiveSelf());
    EXPECT_FALSE(screen.EditProfileBtn->Owner().IsActiveSelf());
    EXPECT_EQ(TextOf(screen.GamesPlayedLabel), "Played in 1 multi-player game (100% real-time)");
    EXPECT_EQ(TextOf(screen.LastSeenLabel), "Last seen less than 15 minutes ago");
    EXPECT_EQ(TextOf(screen.JoinDateLabel), "Joined Quorvel: " + ToShortDateString(Brannoc().SignedUpOn));
    EXPECT_EQ(TextOf(screen.BootRateLabel), "");
    EXPECT_TRUE(Ui.HasTextContaining("<b>bold</b>")) << "the player's own words are shown as typed";
    EXPECT_EQ(TextOf(screen.RankedStatsLabel), "Completed 3 ranked games (2 / 3)");
    EXPECT_TRUE(Ui.HasTextContaining("1v1: 2 / 3 (67%)"));
    EXPECT_TRUE(Ui.HasTextContaining("2v2: 0 / 0 (0%)")) << "no games divide nothing";
    EXPECT_TRUE(Ui.HasTextContaining("Ranked 2nd in Season 4 with 12,000 coins won"));
    EXPECT_TRUE(Ui.HasTextContaining("50 coins won in Season 5"));
    EXPECT_FALSE(screen.AchievementsShowAllBtn->Owner().IsActiveSelf()) << "14 fit";
    // The button names what a click will do, not the present state: Brannoc is on the invite list,
    // so it offers to remove him.
    EXPECT_EQ(screen.FriendBtn->Text(), "- Friend");

    // Blocking a friend ends the friendship, in one request.
    Click(screen.BlacklistBtn);
    Server.Take(Message::AddToBlackListAsync).Answer();
    Settle();
    EXPECT_EQ(screen.BlacklistBtn->Text(), "- Block list");
    EXPECT_EQ(screen.FriendBtn->Text(), "+ Friend");
    // The block must reach the local settings as well as the button, since other code can ask them
    // without a request.
    EXPECT_TRUE(ConfigurationVM::Settings().IsPlayerBlacklisted(kBrannoc));
    // Nothing else waits, which shows that the friendship ended without a request of its own.
    EXPECT_TRUE(Server.Pending().empty());

    Click(screen.FriendBtn);
    // The server refuses because the block is on the other side, so the client learns of it from
    // the reply. The button must then keep its old text.
    Server.Take(Message::AddToInviteListAsync).Fail(ErrorTypes::CannotAddFriendDueToBlacklist);
    Settle();
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("they have you on their block list"));
    Click("Okay");
    EXPECT_EQ(screen.FriendBtn->Text(), "+ Friend");
}

/// The same, on a desktop or on a phone.
struct ProfilesAtEachSize : Profiles, testing::WithParamInterface<engine::ScreenInfo> {
    // The base constructor has already signed Ada in; the resize comes before the test body opens
    // a profile, so the screens under test are laid out at the given size.
    ProfilesAtEachSize() { Ui.Resize(GetParam()); }
};

// Below level 10 only the administrator can be written to, and the gate tells the way to the level that opens mail.
TEST_P(ProfilesAtEachSize, TheMailGateCountsTheWayToTheLevelThatOpensMail) {
    FullProfileScene& screen = OpenProfile(kBrannoc, Brannoc());
    std::optional<PlayerIDType> mailedTo;
    // Puts a recorder in place of the mail screen, so the test sees who would be written to. The
    // first click must leave it empty, and the second fills it.
    Open::SendMail.Fill([&](StackRef, PlayerIDType to, std::optional<std::string>) { mailedTo = to; });
    // Leaves Ada exactly 1,500 points short of what level 9 asks for, whatever the table holds, so
    // the alert's figure stays fixed if the table changes.
    SignIn::CurrentPlayer().PointsThisLevel = PointValues::Get(9).Points - 1'500;
    Click(screen.MailBtn);
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("at least level 10 to send mail.  Go play"));
    // The way there is told to the level that opens mail, not to the next level.
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("You are level 9: 1,500 more points take you to level 10."));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    Click("Okay");
    // Raised on the signed-in player while the profile stays open: the gate reads the level at the
    // click, not when the screen was built.
    SignIn::CurrentPlayer().Level = 10;
    Click(screen.MailBtn);
    EXPECT_EQ(mailedTo, kBrannoc);
}

// The report screen says who reads reports: the operator and the players trusted to sort them.
TEST_P(ProfilesAtEachSize, AReportFromAProfileSaysWhoReadsIt) {
    FullProfileScene& screen = OpenProfile(kBrannoc, Brannoc());
    Click(screen.ReportBtn);
    ReportPlayerScene& report = Shown<ReportPlayerScene>();
    EXPECT_TRUE(
        Ui.HasTextContaining("Reports are read by the operator and the players they trust to sort them, and "
                             "Brannoc is not told who sent one."));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    Fill(report.ReasonBox, "Rude in the chat");
    Click(report.SendBtn);
    // Held in a variable so that its arguments can be read before the answer goes out. They count
    // from zero, and the reported player is at place 1.
    const auto sent = Server.Take(Message::ReportPlayerAsync);
    EXPECT_EQ(std::get<1>(sent.Arguments), kBrannoc);
    sent.Answer();
    Settle();
    EXPECT_THAT(AlertText(), testing::Optional(HasSubstr("will look at your report")));
}

// A parameterised test runs only when its suite is instantiated, so the TEST_P cases above depend
// on this line.
QUORVEL_AT_BOTH_SIZES(ProfilesAtEachSize);

TEST_F(Profiles, EveryChangeOfFriendsOrBlocksDropsTheKeptFriendsList) {
    // Players met in games come back into the friends list once unblocked, so unblocking counts too.
    FullProfileData blocked = Brannoc();
    // Starts blocked and not a friend, so that the four changes below can follow one another:
    // unblock, befriend, unfriend, block.
    blocked.IsOnInviteList = false;
    blocked.IsOnBlackList = true;
    FullProfileScene& screen = OpenProfile(kBrannoc, blocked);
    // Makes a step that answers the given request later. The inner lambda keeps a reference to the
    // request, so pass one that outlives the loop; a temporary would dangle.
    const auto answer = [this](const auto& request) { return [this, &request] { Server.Take(request).Answer(); }; };
    const struct {
        const char* Button;
        // The four steps are closures over requests of their own, so std::function gives them one
        // type to sit in the array.
        std::function<void()> Answer;
    } changes[] = {{"- Block list", answer(Message::RemoveFromBlackListAsync)},
                   {"+ Friend", answer(Message::AddToInviteListAsync)},
                   {"- Friend", answer(Message::RemoveFromInviteListAsync)},
                   {"+ Block list", answer(Message::AddToBlackListAsync)}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.Button);
        // The change before has dropped the list, so it is fetched anew each time; without that
        // the check at the end of the loop would pass with nothing to drop.
        KeepFriendsList();
        // Clicking by the button's text also proves the earlier steps: "- Friend" can be found
        // only after "+ Friend" has taken effect.
        Click(change.Button);
        change.Answer();
        Settle();
        EXPECT_FALSE(ManagePlayersVM::InviteList());
    }
    // The last change blocks again, which brings the button back to where it started.
    EXPECT_EQ(screen.BlacklistBtn->Text(), "- Block list");
}

TEST_F(Profiles, OnesOwnProfileOffersTheEditorAndReloadsOnReturn) {
    FullProfileData own = Brannoc();
    // Without a name the scene name ends after its colon, and the page shows "(new player)"
    // instead.
    own.NameOpt.reset();
    own.AchievementsUnlocked = Earned(15);
    own.TimesBooted = 0;
    own.ShowWinStats = false;
    FullProfileScene& screen = OpenProfile(kAda, own);
    EXPECT_EQ(SceneName(), "Full Profile: ");
    EXPECT_TRUE(Ui.HasTextContaining("(new player)"));
    EXPECT_FALSE(screen.ControlsSection->IsActiveSelf());
    EXPECT_TRUE(screen.EditProfileBtn->Owner().IsActiveSelf());
    // The server refuses common games with oneself, as a later test shows, so the button is
    // disabled here.
    EXPECT_FALSE(screen.CommonGamesBtn->IsInteractable());
    EXPECT_FALSE(screen.RankedStatsSection->IsActiveSelf());
    EXPECT_TRUE(screen.AchievementsShowAllBtn->Owner().IsActiveSelf());
    EXPECT_EQ(TextOf(screen.BootRateLabel), "Never booted from a game.");

    Click(screen.EditProfileBtn);
    // The editor loads the profile for itself rather than taking it from the screen beneath, so a
    // second request has to be answered.
    Server.Take(Message::GetFullProfileAsync).Answer(own);
    Settle();
    ChangeProfileScene& editor = Shown<ChangeProfileScene>();
    EXPECT_EQ(editor.TaglineBox->Text(), "<b>bold</b>");
    // The client sends the link unchecked and the server judges it. After the refusal the same
    // editor is still open, and the test goes on typing in it.
    Fill(editor.LinkBox, "not a link");
    Click("Save");
    Server.Take(Message::StoreProfileDataAsync).Fail(ErrorTypes::LinkInvalid);
    Settle();
    EXPECT_EQ(AlertText(), "Please ensure the link you provided is a valid url");
    Click("Okay");
    Fill(editor.TaglineBox, "Hello");
    Click("Save");
    auto save = Server.Take(Message::StoreProfileDataAsync);
    EXPECT_EQ(std::get<2>(save.Arguments), "Hello");
    save.Answer();
    Settle();
    // A successful save is followed by a fresh sign-in, which renews the current player. It has to
    // be answered before the test looks for the profile's reload.
    Server.Take(Message::SignInAsync)
        .Answer(SignInReturn{.PlayerInstance = SignIn::CurrentPlayer(), .ServerTime = TimeZk::UtcNow(), .Token = "t"});
    Settle();
    // Back on the profile, which loads again.
    own.Tagline = "Hello";
    Server.Take(Message::GetFullProfileAsync).Answer(own);
    Settle();
    EXPECT_EQ(SceneName(), "Full Profile: ");
    EXPECT_TRUE(Ui.HasTextContaining("Hello"));
}

TEST_F(Profiles, APictureChosenOrDeletedInTheEditorKeepsWhatIsTypedThere) {
    FullProfileData own = Brannoc();
    own.ImageIncre = 1;
    ChangeProfileScene::Open(Stack());
    Server.Take(Message::GetFullProfileAsync).Answer(own);
    Settle();
    ChangeProfileScene& editor = Shown<ChangeProfileScene>();
    // Neither text is sent to the server in this test, so if the editor reloaded its data they
    // would be lost.
    Fill(editor.TaglineBox, "Typed just now");
    Fill(editor.BioBox, "A bio not yet saved");

    const test::TempDir files;
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the picker is pointed at the file.
    std::ofstream(files.Path() / "me.png", std::ios::binary) << "picture";
    // Takes the place of the system's file dialog. The path is static state, so it is cleared once
    // the upload is done.
    FilePicker::SetPathForTests(files.Path() / "me.png");
    Click(editor.ChangeImageBtn);
    Click("Pick image");
    Server.Take(Message::StoreProfileImageAsync).Answer();
    Settle();
    FilePicker::SetPathForTests(std::nullopt);
    EXPECT_EQ(Showing<ImageChooserScene>(), nullptr);
    // Compares addresses: it must be the very same editor, not a new one filled from the server.
    // As an ASSERT it also stops the test before a stale reference is read.
    ASSERT_EQ(Showing<ChangeProfileScene>(), &editor);
    EXPECT_EQ(editor.TaglineBox->Text(), "Typed just now");
    EXPECT_EQ(editor.BioBox->Text(), "A bio not yet saved");

    Click(editor.ChangeImageBtn);
    Click("Delete existing");
    // Deleting goes through the same request as storing a picture.
    Server.Take(Message::StoreProfileImageAsync).Answer();
    Settle();
    ASSERT_EQ(Showing<ChangeProfileScene>(), &editor);
    EXPECT_EQ(editor.BioBox->Text(), "A bio not yet saved");
    test::SaveAtBothSizes(*this, "profile-editor-after-picture");
    Click(editor.ChangeImageBtn);
    EXPECT_FALSE(Shown<ImageChooserScene>().DeleteExistingBtn->Owner().IsActiveSelf()) << "nothing left to delete";
}

// When the load fails there is an alert and no profile scene is left on the stack.
TEST_F(Profiles, ADeletedAccountIsNeverShown) {
    Open::FullProfile(Stack(), kBrannoc);
    Settle();
    Server.Take(Message::GetFullProfileAsync).Fail(ErrorTypes::PlayerDeleted);
    Settle();
    EXPECT_EQ(AlertText(), "This account has been deleted");
    EXPECT_EQ(Showing<FullProfileScene>(), nullptr);
}

TEST_F(Profiles, CommonGamesSumUpOneAgainstOneAndPageByFifty) {
    std::vector<CommonGame> games;
    // Builds games 1001 to 1051. The first three have two players and the rest three; the first
    // two are won. That makes 2 wins in 3 one-against-one games, or 67%.
    for (int i = 1; i <= 51; ++i) {
        CommonGame game{.GameID = GameIDType(1000 + i), .GameName = fmt::format("Game {}", i)};
        game.TeamIDs = i <= 3 ? std::vector<TeamIDType>{TeamIDType(-1), TeamIDType(-1)}
                              : std::vector<TeamIDType>{TeamIDType(-1), TeamIDType(-1), TeamIDType(-1)};
        game.YourState = i <= 2 ? GamePlayerState::Won : GamePlayerState::Eliminated;
        games.push_back(game);
    }
    EXPECT_EQ(CommonGamesScene::SummaryText(games), "Won 2 / 3 1v1 games (67%)");
    // From the fourth game on there is no 1v1, and the summary is absent rather than "0 / 0".
    EXPECT_EQ(CommonGamesScene::SummaryText({games.begin() + 3, games.end()}), std::nullopt);

    CommonGamesScene::Open(Stack(), kAda);
    Server.Take(Message::GetCommonGamesAsync).Fail(ErrorTypes::CommonGamesWithSelf);
    Settle();
    EXPECT_EQ(AlertText(), "Cannot view common games with yourself");
    Click("Okay");

    CommonGamesScene::Open(Stack(), kBrannoc);
    Server.Take(Message::GetCommonGamesAsync).Answer(CommonGamesReturn{.CommonGames = games});
    Settle();
    EXPECT_EQ(SceneName(), "Common Games");
    // With 51 games and 50 to a page, the first page runs from 1051 down to 1002, which leaves
    // 1001 alone on the second.
    EXPECT_TRUE(Ui.Has("Game_1051")) << "the newest first";
    EXPECT_FALSE(Ui.Has("Game_1001")) << "on the second page";
    EXPECT_TRUE(Ui.HasTextContaining("3 player FFA"));

    // With none in common the page says so rather than standing empty.
    CommonGamesScene::Open(Stack(), kBrannoc);
    Server.Take(Message::GetCommonGamesAsync).Answer(CommonGamesReturn{});
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("No games in common"));
}

TEST_F(Profiles, ASearchSignedOutAsksForASignInFirstAndCountsItsResults) {
    SignIn::DoSignOut();
    Open::PlayerSearch(Stack());
    Settle();
    EXPECT_EQ(SceneName(), "Sign In");
    // Signs in directly rather than through the form, then leaves the sign-in scene with Escape,
    // so that the second try starts with a player.
    SignIn::DoSignIn(Player::Create(kAda, std::nullopt, "Ada"), EncodedAuth("ada@example.com", "token-1"));
    Press(engine::KeyCode::Escape);
    Settle();

    Open::PlayerSearch(Stack());
    Settle();
    PlayerSearchScene& screen = Shown<PlayerSearchScene>();
    Fill(screen.NameBox, "  bran ");
    Click("Search");
    auto call = Server.Take(Message::PlayerSearchAsync);
    // The spaces around the name are trimmed before it is sent.
    EXPECT_EQ(std::get<1>(call.Arguments), "bran");
    call.Answer(PlayerSearchReturn{.Results = {{.Level = 31, .Name = "Brannoc", .PlayerID = kBrannoc}}});
    Settle();
    EXPECT_EQ(screen.ResultsLabel->Text(), "Returned 1 player");
    EXPECT_TRUE(Ui.HasTextContaining("Brannoc"));
    Click("Search");
    // A failed search must not clear the list, so the row from the first search is looked for
    // again after the alert.
    Server.Take(Message::PlayerSearchAsync).Fail(ErrorTypes::StringTooLong);
    Settle();
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("That string is too long."));
    Click("Okay");
    EXPECT_TRUE(Ui.HasTextContaining("Brannoc")) << "the last results stay";

    // Enter searches as the button does, and the found player's line leads to their profile.
    Fill(screen.NameBox, "bran");
    Press(engine::KeyCode::Return);
    Settle();
    Server.Take(Message::PlayerSearchAsync)
        .Answer(PlayerSearchReturn{.Results = {{.Level = 31, .Name = "Brannoc", .PlayerID = kBrannoc}}});
    Settle();
    Click("PlayerRow");
    auto profile = Server.Take(Message::GetFullProfileAsync);
    EXPECT_EQ(std::get<1>(profile.Arguments), kBrannoc);
    profile.Answer(Brannoc());
    Settle();
    EXPECT_NE(Showing<FullProfileScene>(), nullptr);
}

TEST_F(Profiles, OnesOwnAchievementsHoldBackAllButFifteenAndOfferGoals) {
    Open::Achievements(Stack());
    Settle();
    // One more than the fifteen shown at first: 16 - 15 gives "Show 1 more".
    Server.Take(Message::GetAchievementsAsync).Answer(GetAchievementsReturn{.Achievements = Earned(16), .Name = "Ada"});
    Settle();
    AchievementsScene& own = Shown<AchievementsScene>();
    EXPECT_TRUE(Ui.HasTextContaining("Ada Achievements"));
    EXPECT_TRUE(own.UnearnedContainer->IsActiveSelf());
    // How many goals are listed depends on the achievement table, so only the form of the heading
    // is fixed.
    EXPECT_THAT(own.UnearnedHeader->Text(), testing::MatchesRegex("Top [0-9]+ unearned achievements"));
    EXPECT_EQ(own.TopEarnedAchievementsContainer->GetAllInChildren<engine::Label>().size() > 0, true);
    EXPECT_EQ(own.ShowAllEarnedBtn->Text(), "Show 1 more");
    Click(own.ShowAllEarnedBtn);
    EXPECT_FALSE(own.ShowAllEarnedBtn->Owner().IsActiveSelf());

    AchievementsScene::Open(Stack(), kBrannoc);
    // Asks for far more than fifteen, yet another player's list has no button to show the rest and
    // no section of goals.
    Server.Take(Message::GetAchievementsAsync)
        .Answer(GetAchievementsReturn{.Achievements = Earned(40), .Name = "Brannoc"});
    Settle();
    AchievementsScene& theirs = Shown<AchievementsScene>();
    EXPECT_FALSE(theirs.UnearnedContainer->IsActiveSelf());
    EXPECT_FALSE(theirs.ShowAllEarnedBtn->Owner().IsActiveSelf());
}

TEST(CoinPrices, ReadWithCommasAndASaleOnlyWhenItIsCheaper) {
    Product item{.ID = 9};
    const Platform here = ZkUtility::ClientPlatform();
    // Two prices for this platform: an active sale at 1,500 and the normal one at 2,000. Both are
    // needed for the "Normally" part of the label.
    item.Prices = {{.ForPlatform = here, .Active = true, .IsSale = true, .PriceCoins = 1500},
                   {.ForPlatform = here, .PriceCoins = 2000}};
    EXPECT_EQ(PurchaseDialog::CoinPriceLabel(item, false), "1,500 coins (SALE PRICE! Normally 2,000)");
    // The sale flag is still set, but 1,500 is no cheaper than 1,500, so the label drops the sale
    // wording. The second argument, now true, puts "or " in front.
    item.Prices[1].PriceCoins = 1500;
    EXPECT_EQ(PurchaseDialog::CoinPriceLabel(item, true), "or 1,500 coins");
    item.Prices = {{.ForPlatform = here, .Active = true, .PriceCoins = 1234567}};
    EXPECT_EQ(PurchaseDialog::CoinPriceLabel(item, false), "1,234,567 coins");
}

TEST_F(Profiles, AnIdlePurchaseSendsNothingWhenItCannotBeAffordedAndRefreshesAStaleBalance) {
    const std::string shortfall = "Sorry, you don't have enough coins.";
    int bought = 0;
    const auto buy = [&] { PurchaseDialog::BuyClientSide(Stack(), 100, "Reward", [&] { ++bought; }); };
    // One coin short of the price of 100: the local balance alone refuses the purchase, and no
    // request may go out.
    SignIn::CurrentPlayer().CachedAvailableCoins = 99;
    buy();
    EXPECT_TRUE(Server.Pending().empty());
    ASSERT_TRUE(AlertText());
    EXPECT_TRUE(AlertText()->starts_with(shortfall)) << *AlertText();
    Click("Okay");

    // Exactly the price is enough to ask the server, whose reply then decides.
    SignIn::CurrentPlayer().CachedAvailableCoins = 100;
    buy();
    auto call = Server.Take(Message::PurchaseWithCoinsAsync);
    EXPECT_EQ(std::get<1>(call.Arguments), Product::ClientSidePurchaseProductID);
    EXPECT_EQ(std::get<4>(call.Arguments), "Reward");
    // The server knows of fewer coins than the client does. The client signs in again first and
    // gives the alert once the new balance of 20 has arrived.
    call.Fail(ErrorTypes::InsufficientCoins);
    Settle();
    EXPECT_EQ(AlertText(), std::nullopt) << "our balance was stale: the player is refreshed before being told";
    Player poorer = SignIn::CurrentPlayer();
    poorer.CachedAvailableCoins = 20;
    Server.Take(Message::SignInAsync)
        .Answer(SignInReturn{.PlayerInstance = poorer, .ServerTime = TimeZk::UtcNow(), .Token = "t"});
    Settle();
    ASSERT_TRUE(AlertText());
    EXPECT_TRUE(AlertText()->starts_with(shortfall)) << *AlertText();
    Click("Okay");

    SignIn::CurrentPlayer().CachedAvailableCoins = 500;
    buy();
    // Taking 100 from 500 locally would give 400; the 377 in the reply shows that the server's
    // figure is the one kept.
    Server.Take(Message::PurchaseWithCoinsAsync).Answer(377);
    Settle();
    // The callback ran for the purchase that went through and for neither of the two refusals.
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(SignIn::CurrentPlayer().CachedAvailableCoins, 377) << "the server's balance, not ours";
}

TEST(CoinWheelSpins, TurnsAndTakesAsLongAsTheSpeedSays) {
    // The expected times fit 4 seconds plus 0.9 for each revolution: 2 give 5.8, 4 give 7.6 and 9
    // give 12.1. Even a speed of 1000 gets no more than 9, and -10 turns as far and as long as 10.
    const std::tuple<float, int, float> cases[] = {{10, 2, 5.8f}, {20, 4, 7.6f}, {1000, 9, 12.1f}, {-10, 2, 5.8f}};
    for (const auto& [velocity, revolutions, seconds] : cases) {
        const auto spin = CoinWheelSpinner::CalculateSpin(velocity);
        EXPECT_EQ(spin.Revolutions, revolutions) << velocity;
        EXPECT_NEAR(spin.DurationSeconds, seconds, 1e-4) << velocity;
    }
    int fours = 0;
    for (const CoinWheelLocation& location : CoinWheelLocation::All()) {
        // Two stretches pay 4 coins with this power and none pays 3 coins without one. The wheel
        // tests below rely on both facts.
        fours += location.Equals(4, KelvPowerType::SuperchargeMine5m) ? 1 : 0;
        EXPECT_FALSE(location.Equals(3, std::nullopt));
    }
    EXPECT_EQ(fours, 2);
}

TEST_F(Profiles, TheWheelKeepsAPowerOnTheReplyAndShowsAPrizeItHasNoStretchFor) {
    // Shared by the whole process, so it is switched off again at the end of the test.
    ConfigurationVM::SetAutomatedTest(true);
    CoinWheelDialog::EnabledInAutomatedTests() = true;
    SignIn::CurrentPlayer().CanSpinWheel = true;
    std::vector<KelvPowerType> kept;
    ASSERT_TRUE(CoinWheelDialog::CheckLaunch(
        Stack(), CoinWheelDialog::Session{.AddPowerAndSave = [&](KelvPowerType power) { kept.push_back(power); }}, true,
        true));
    Settle();
    // One wheel at a time: a second launch is turned down while the first is up.
    EXPECT_FALSE(CoinWheelDialog::CheckLaunch(Stack(), std::nullopt, true, true)) << "already up";
    CoinWheelDialog& wheel = Shown<CoinWheelDialog>();
    Click(wheel.SpinBtn);
    auto spin = Server.Take(Message::SpinWheelAsync);
    EXPECT_TRUE(std::get<1>(spin.Arguments));
    spin.Answer(SpinWheelReturn{.CoinsWon = 4, .Power = KelvPowerType::SuperchargeMine5m});
    // Checked with no settling after the answer, so the power must be handed over by the reply
    // itself. A player who closes the wheel before it turns would still have it.
    EXPECT_THAT(kept, testing::ElementsAre(KelvPowerType::SuperchargeMine5m)) << "before the wheel has turned";
    Player richer = SignIn::CurrentPlayer();
    // The balance in the prize dialog comes from this refreshed player; the reply to the spin
    // carries the coins won, not the total.
    richer.CachedAvailableCoins = 104;
    Server.Take(Message::SignInAsync)
        .Answer(SignInReturn{.PlayerInstance = richer, .ServerTime = TimeZk::UtcNow(), .Token = "t"});
    Settle();
    EXPECT_EQ(wheel.Spinner->State(), CoinWheelSpinnerState::WaitingForSpin);
    // A tap on the wheel spins it as a fling of 10 would: two turns more, over 5.8 seconds.
    const engine::Rect face = wheel.Spinner->Owner().RectTransform().ScreenRect();
    // Three quarters of the way across and halfway down: on the face, to the right of its centre.
    Ui.ClickAt({face.X + face.Width * 0.75f, face.Y + face.Height / 2});
    EXPECT_EQ(wheel.Spinner->State(), CoinWheelSpinnerState::StartedOfficialSpin);
    // Six seconds, which is 0.2 more than the 5.8 that a speed of 10 takes.
    Advance(6000);
    EXPECT_EQ(wheel.Spinner->State(), CoinWheelSpinnerState::CompletedOfficialSpin);
    const float at = wheel.Spinner->CurrentRadians();
    // The factor turns degrees into radians. The wheel may rest anywhere inside either of the two
    // stretches that pay this prize, so both ranges are accepted, but not the gap between them.
    const bool inZone7 = at >= 274 * 0.017453292f && at <= 323.6f * 0.017453292f;
    const bool inZone9 = at >= 326.6f * 0.017453292f && at <= 359.5f * 0.017453292f;
    EXPECT_TRUE(inZone7 || inZone9) << at;
    EXPECT_TRUE(Ui.HasTextContaining("Congratulations!  You won 4 coins!"));
    EXPECT_TRUE(Ui.HasTextContaining("You now hold 104 coins"));
    Click("Okay");
    EXPECT_EQ(Showing<CoinWheelDialog>(), nullptr);

    // A prize that the wheel has no stretch for is shown all the same.
    CoinWheelDialog::ResetApp();
    CoinWheelDialog::EnabledInAutomatedTests() = true;
    ASSERT_TRUE(CoinWheelDialog::CheckLaunch(Stack(), std::nullopt, true, true));
    Settle();
    Click(Shown<CoinWheelDialog>().SpinBtn);
    // Three coins without a power match no stretch, so the prize appears as soon as the replies
    // are in, with no tap on the wheel.
    Server.Take(Message::SpinWheelAsync).Answer(SpinWheelReturn{.CoinsWon = 3});
    Server.Take(Message::SignInAsync)
        .Answer(SignInReturn{.PlayerInstance = richer, .ServerTime = TimeZk::UtcNow(), .Token = "t"});
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("Congratulations!  You won 3 coins!"));
    ConfigurationVM::SetAutomatedTest(false);
}

TEST_F(Profiles, AFreeWheelTurnsBeforeAnyPrizeAndOnlyByAFling) {
    ConfigurationVM::SetAutomatedTest(true);
    CoinWheelDialog::EnabledInAutomatedTests() = true;
    SignIn::CurrentPlayer().CanSpinWheel = true;
    ASSERT_TRUE(CoinWheelDialog::CheckLaunch(Stack(), std::nullopt, true, true));
    Settle();
    // A reference into the dialog, which stays open until the end of this test.
    CoinWheelSpinner& spinner = *Shown<CoinWheelDialog>().Spinner;
    const engine::Rect face = spinner.Owner().RectTransform().ScreenRect();
    const engine::Vector2 rim{face.X + face.Width * 0.75f, face.Y + face.Height / 2};
    Ui.ClickAt(rim);
    // The same tap as in the test above, but the spin button has not been pressed and no prize is
    // known.
    EXPECT_EQ(spinner.State(), CoinWheelSpinnerState::Started) << "no prize chosen, so the wheel stays";
    spinner.FreeSpin = true;
    Ui.ClickAt(rim);
    EXPECT_EQ(spinner.State(), CoinWheelSpinnerState::WaitingForSpin) << "a press frees it";
    EXPECT_EQ(spinner.Velocity(), 0.f) << "but a tap does not spin it";
    // Started by hand with the speed a fling would give. At 20 it takes 7.6 seconds, so the 8
    // seconds below see it through.
    spinner.StartSpin(20);
    EXPECT_EQ(spinner.State(), CoinWheelSpinnerState::StartedOfficialSpin);
    Advance(8000);
    EXPECT_EQ(spinner.State(), CoinWheelSpinnerState::CompletedOfficialSpin);
    Ui.ClickAt(rim);
    EXPECT_EQ(spinner.State(), CoinWheelSpinnerState::WaitingForSpin) << "and again after a spin";
    ConfigurationVM::SetAutomatedTest(false);
}

// Escape and Alt+Left alike, at either size.
TEST_F(Profiles, TheBackKeyClosesTheWheelAndItsPrizeAndLeavesTheScreenBeneath) {
    ConfigurationVM::SetAutomatedTest(true);
    SignIn::CurrentPlayer().CanSpinWheel = true;
    Open::Help(Stack());
    Settle();
    // Read after Help has opened and before any wheel, so it names the scene that must be left
    // standing each time.
    const std::string beneath = SceneName();
    // Forgets the earlier launch before the next one, since the wheel comes up eight times here:
    // two sizes, two keys, and with and without the prize.
    const auto launch = [&] {
        CoinWheelDialog::ResetApp();
        CoinWheelDialog::EnabledInAutomatedTests() = true;
        EXPECT_TRUE(CoinWheelDialog::CheckLaunch(Stack(), std::nullopt, true, true));
        Settle();
    };
    const std::pair<const char*, Action> keys[] = {
        {"Escape", [&] { Press(engine::KeyCode::Escape); }},
        {"Alt+Left", [&] { Press(engine::KeyCode::LeftArrow, {.Alt = true}); }}};
    for (const engine::ScreenInfo& size : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(size);
        for (const auto& [keyName, press] : keys) {
            // Names the key and the width in a failure, since the same checks run for every
            // pairing in the loops.
            const std::string context = fmt::format("{} at {}", keyName, size.Size.x);
            launch();
            press();
            EXPECT_EQ(Showing<CoinWheelDialog>(), nullptr) << context;
            EXPECT_EQ(SceneName(), beneath) << context;

            // With the prize up, the back key closes both, as its Okay does.
            launch();
            Click(Shown<CoinWheelDialog>().SpinBtn);
            // Again a prize with no stretch on the wheel, which brings up the result dialog
            // without waiting for a spin.
            Server.Take(Message::SpinWheelAsync).Answer(SpinWheelReturn{.CoinsWon = 3});
            Server.Take(Message::SignInAsync)
                .Answer(SignInReturn{
                    .PlayerInstance = SignIn::CurrentPlayer(), .ServerTime = TimeZk::UtcNow(), .Token = "t"});
            Settle();
            // Makes sure that the prize is up before the key is pressed; otherwise the checks that
            // it has closed would prove nothing.
            ASSERT_NE(Showing<CoinWheelResultDialog>(), nullptr) << context;
            press();
            EXPECT_EQ(Showing<CoinWheelResultDialog>(), nullptr) << context;
            EXPECT_EQ(Showing<CoinWheelDialog>(), nullptr) << context;
            EXPECT_EQ(SceneName(), beneath) << context;
        }
    }
    ConfigurationVM::SetAutomatedTest(false);
}

TEST_F(Profiles, TheReportsWaitingShowBesideTheAccountAndTheirEntryOpensThemAndLeavesTheMenuOpen) {
    // Ends in a slash while the paths asked for begin with one; the opened addresses must have a
    // single slash where they meet.
    ConfigurationVM::Settings().HttpRoot = "https://play.example.org/";
    // The browser holds no sign-in: each page opens with a link that names Ada there.
    std::vector<std::string> linksAskedFor;
    Server.On(Message::GetPageLinkAsync, [&](const Auth&, const std::string& path) {
        linksAskedFor.push_back(path);
        // The space is there on purpose: the opened address has to carry it escaped, as
        // "link%201". The number tells the first link from the second.
        return std::optional<std::string>("link " + std::to_string(linksAskedFor.size()));
    });
    Settle();
    TopRightControl& control = Shown<TopRightControl>();
    VantorAdmin& admin = VantorAdmin::Get();
    // Zero reports still get an entry in the menu, but no badge beside the account.
    admin.Tier1 = 0;
    // Setting the counts does not redraw the control; the event tells it to read them again.
    admin.AdminRefresh.Raise();
    Settle();
    EXPECT_FALSE(control.AdminContainer->IsActiveSelf()) << "no count to show beside the account";
    Click("AccountBtn");
    Click("0 reports need attention!");
    Server.AnswerAll();
    Settle();
    EXPECT_THAT(OpenedUrls, testing::ElementsAre("https://play.example.org/Admin/Reports1?Link=link%201"));
    EXPECT_FALSE(admin.Tier1);
    EXPECT_THAT(Ui.Texts(), testing::Contains("Settings")) << "the menu stays open";
    Press(engine::KeyCode::Escape);

    admin.Tier1 = 4;
    admin.Tier2 = 2;
    admin.AdminRefresh.Raise();
    Settle();
    EXPECT_TRUE(control.AdminContainer->IsActiveSelf());
    // With 4 in the first tier and 2 in the second, the badge shows the 2, neither the 4 nor the
    // sum, and the entry leads to the second tier's page.
    EXPECT_EQ(control.AdminLabel->Text(), "2");
    Click("AccountBtn");
    Click("Reports");
    Server.AnswerAll();
    Settle();
    // The list grows through the whole test; the wildcard stands for the first address, which was
    // checked above.
    EXPECT_THAT(OpenedUrls, testing::ElementsAre(testing::_, "https://play.example.org/Admin/Reports2?Link=link%202"));
    EXPECT_THAT(linksAskedFor, testing::ElementsAre("/Admin/Reports1", "/Admin/Reports2"));
    // Opening the page also takes the badge away, with no further refresh from the test.
    EXPECT_FALSE(control.AdminContainer->IsActiveSelf());
}

/// Ada's profile lists, at the desktop's size or the phone's.
struct ProfileListsAtEachSize : testing::TestWithParam<engine::ScreenInfo>, test::TestApp {
    test::FakeServer Server;

    // Hands the size to the app itself, so it starts at that size instead of being resized after
    // the sign-in.
    ProfileListsAtEachSize() : TestApp(GetParam()) {
        Server.On(Message::GetMyGamesAsync, [](auto&&...) { return MyGamesReturn(); });
        SignIn::DoSignIn(Player::Create(kAda, std::nullopt, "Ada"), EncodedAuth("ada@example.com", "token-1"));
    }

    /// Each row's toggle and text, top to bottom: "No | 7: Open 12".
    static std::vector<std::string> Rows(const ProfileListScene& editor) {
        std::vector<std::string> rows;
        for (const engine::Object* row : editor.ListContainer->Children()) {
            // Rows are told from the container's other children by their object name, and inactive
            // ones are passed over, so the result holds what the filter has left visible.
            if (row->IsActiveSelf() && row->Name() == "empty") {
                const std::string toggle = row->RequireInChildren<engine::Button>().Text();
                // Keeps what follows ": " on the toggle, which must contain that mark. The row's
                // own text is taken from its last label.
                rows.push_back(toggle.substr(toggle.find(": ") + 2) + " | " +
                               row->GetAllInChildren<engine::Label>().back()->PlainText());
            }
        }
        return rows;
    }
};

TEST_P(ProfileListsAtEachSize, FavoritesFollowTheSearchOnceTypingPausesAndEveryEmptyListSaysSo) {
    ChangeFavoriteGamesScene::Open(Stack());
    Settle();
    GetFavoriteGamesReturn games;
    // Given out of order on purpose: the list is expected by number from the highest down, 120,
    // 33, 7, which is neither this order nor that of the names.
    games.AllGames = {{GameIDType(7), "Open 12"}, {GameIDType(120), "Duel"}, {GameIDType(33), "Team game"}};
    games.FavoriteGames = {GameIDType(33)};
    Server.Take(Message::GetFavoriteGamesAsync).Answer(games);
    Settle();
    auto& editor = Shown<ChangeFavoriteGamesScene>();
    EXPECT_THAT(Rows(editor), testing::ElementsAre("No | 120: Duel", "Yes | 33: Team game", "No | 7: Open 12"));

    // By name or by number, once typing has paused.
    Fill(editor.SearchBox, " 12 ");
    Advance(100);
    // After 100 ms the old rows still stand, and by 400 ms the filter has worked. The pause it
    // waits for lies between the two.
    EXPECT_EQ(Rows(editor).size(), 3u);
    Advance(300);
    EXPECT_THAT(Rows(editor), testing::ElementsAre("No | 120: Duel", "No | 7: Open 12"));

    // A favourite beyond the server's limit leaves the row as it was.
    Ui.Click(*editor.ListContainer->Children().front()->Find("changeBtn"));
    Settle();
    Server.Take(Message::SetFavoriteGameAsync).Fail(ErrorTypes::TooManyFavoriteGames);
    Settle();
    EXPECT_EQ(AlertText(),
              "You've reached the maximum number of favorite games.  Please un-favorite an existing one "
              "to add a new one");
    Click("Okay");
    EXPECT_THAT(Rows(editor), testing::ElementsAre("No | 120: Duel", "No | 7: Open 12"));

    Fill(editor.SearchBox, "no such game");
    Advance(400);
    EXPECT_THAT(Rows(editor), testing::IsEmpty());
    EXPECT_TRUE(Ui.HasTextContaining("No games match"));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(*this, "favorite-games-no-match");
    Stack().Pop();
    Settle();

    // A player in no ladder and no coin-leaderboard season is told so, not shown a blank page.
    ChangeLadderStatsScene::Open(Stack());
    Settle();
    // An empty list is a successful answer, so the page has to explain itself without any alert.
    Server.Take(Message::GetLadderStatsAsync).Answer(std::vector<LadderStat>());
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("No ladder standings"));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(*this, "ladder-stats-empty");
    Stack().Pop();
    Settle();
    ChangeCoinLeaderboardStatsScene::Open(Stack());
    Settle();
    Server.Take(Message::GetCoinLeaderboardStatsAsync).Answer(std::vector<CoinLeaderboardPlayer>());
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("No seasons yet"));
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, ProfileListsAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             // Wider than tall is the desktop. The names must differ within the
                             // suite, so two sizes of the same orientation would clash here.
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

}  // namespace
}  // namespace quorvel
