#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/live_screen.hpp"
#include "client/live/menu/live_menu.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/screens/clans/clan_details.hpp"
#include "client/screens/clans/clan_management.hpp"
#include "client/screens/clans/clan_scene.hpp"
#include "client/screens/clans/create_clan.hpp"
#include "client/screens/clans/wars/clan_war_scene.hpp"
#include "client/screens/clans/wars/clan_war_timeslot.hpp"
#include "client/screens/community/forums/discussion_scene.hpp"
#include "client/screens/community/forums/forum_scenes.hpp"
#include "client/screens/community/mail/mail_scenes.hpp"
#include "client/screens/community/map_of_the_week/map_of_the_week_scenes.hpp"
#include "client/screens/maps/change_state_scene.hpp"
#include "client/screens/maps/map_design_scene.hpp"
#include "client/screens/maps/map_family_scene.hpp"
#include "client/screens/notifications/in_app_notifications_scene.hpp"
#include "client/screens/tournaments/create_tournament_scene.hpp"
#include "client/screens/tournaments/tournament_bracket_scene.hpp"
#include "client/screens/tournaments/tournament_info_control.hpp"
#include "client/screens/tournaments/tournament_scene.hpp"
#include "client/ui/dialogs/tags_dialog.hpp"
#include "client/ui/notifications/banner_notification.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "server/game_server.hpp"
#include "server/games/store/game_store.hpp"
#include "server/maps/map_store.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/maps/designed_maps.hpp"

namespace quorvel {
namespace {

constexpr const char* kNewcomersPassword = "Newcomer-Password-6613";
constexpr const char* kNewcomersClan = "Northern Wolves";
constexpr const char* kNewcomersThread = "How do bonuses add up?";

std::string NewcomerEmail(const std::string& name) {
    return ToLower(name) + "@newcomers.example";
}

/// Three players new to a server that nobody has used yet, each on a device of their own, and its operator with the
/// server's own program. Each reaches what the community offers by clicks, and every screen on the way is looked at.
struct Newcomers : test::OnlineFixture {
    void Operate(const std::vector<std::string>& command) {
        const test::ServerCommandResult done = test::RunServerCommand(ServerData.Path(), command);
        ASSERT_EQ(done.Status, 0) << done.Output;
    }

    void SignInAs(const std::string& name) {
        Start();
        SignInWithEmail(NewcomerEmail(name), kNewcomersPassword);
    }

    void AwaitText(const std::string& text) {
        Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining(text); }, TimeSpan::FromSeconds(20));
        Await();
    }

    /// From the account menu, whose entry says "(new)" while something waits there.
    void OpenNotifications() {
        Click("AccountBtn");
        Click(Game().Ui.HasTextContaining("Notifications (new)") ? "Notifications (new)" : "Notifications");
        ASSERT_NE(Game().Showing<InAppNotificationsScene>(), nullptr);
        Await();
    }

    /// The "View" button of the notification, or of the list's row, that shows the text.
    void ViewRowOf(const std::string& text, const std::string& button = "View") {
        for (engine::Object* row = &Game().Ui.Find(text); row; row = row->Parent()) {
            for (engine::Button* each : row->GetAllInChildren<engine::Button>()) {
                if (each->Owner().IsActiveInHierarchy() && ContainsText(each->Text(), button)) {
                    Click(*each);
                    return;
                }
            }
        }
        FAIL() << "No row shows " << text;
    }

    /// From the account menu: the open clans, buying one with coins and naming it. The first clan's screens are
    /// looked at.
    ClanIDType FoundClan(const std::string& name, bool look) {
        Click("AccountBtn");
        Click("Join a clan");
        EXPECT_EQ(Game().SceneName(), "Open Clans");
        if (look) {
            Look("open-clans-none");
        }
        Click("Create a clan");
        if (look) {
            Look("buy-a-clan");
        }
        Click("Buy a clan");
        EXPECT_THAT(Game().AlertText(), testing::Optional(testing::HasSubstr("Buy a clan for 1,000 coins?")));
        Click("Buy");
        Dismiss("Now choose your clan's name");
        Game().Fill(Game().Shown<CreateClanScene>().NameBox, name);
        if (look) {
            Look("name-the-clan");
        }
        Click("Create clan");
        Confirm("can never be changed");
        EXPECT_EQ(Game().SceneName(), fmt::format("Clan: {}", name));
        return Game().Shown<ClanScene>().ClanID;
    }

    /// Signs the player's clan up for the open timeslot of the season, and tells when it starts.
    DateTime SignUpForTheTimeslot(bool look) {
        ClanWarScene& season = OpenClanWarSeason();
        if (look) {
            Look("clan-war-season");
        }
        Click(season.ActiveTimeslotBtn);
        ClanWarTimeslotScene& slot = Game().Shown<ClanWarTimeslotScene>();
        const DateTime start = slot.Data().Timeslot.StartTime.ToUniversalTime();
        Click(slot.Rows().at(0)->SignupOrWithdrawBtn);
        EXPECT_EQ(Game().Shown<ClanWarTimeslotScene>().Rows()[0]->SignupOrWithdrawBtn->Text(), "Withdraw");
        if (look) {
            Look("clan-war-timeslot-signed-up");
        }
        return start;
    }

    /// Gives up the game that is open, and waits until the server has the player out of it. The game is over for
    /// them, and the screen shows how it ended, with no refusal.
    void GiveUpTheGame() {
        Game().Ui.WaitUntil([this] { return Game().Showing<Live>() != nullptr; }, TimeSpan::FromSeconds(30));
        Await();
        const GameIDType game = Game().Shown<Live>().VM()->Links.GameID;
        const PlayerIDType me = SignIn::CurrentPlayer().ID;
        Click(Game().Shown<Live>().MenuBtn);
        Click(std::string(LiveMenu::kSurrenderItem));
        Click("Yes, I give up");
        Game().Ui.WaitUntil(
            [&] {
                return Server->Core().Db.Read([&](server::Transaction& db) {
                    return server::GameStore(Server->Core(), db).Load(game).Game.Players.at(me).State !=
                           GamePlayerState::Playing;
                });
            },
            TimeSpan::FromSeconds(20));
        Game().Settle();
        Await();
        EXPECT_FALSE(Game().Ui.HasTextContaining("The server refused")) << testing::PrintToString(Game().Ui.Texts());
    }

    /// From the community tab to the tournament's page, through the list of one's tournaments, or of the past ones
    /// once it has finished.
    TournamentScene& OpenTournament(int id) {
        Click("Community");
        Click("Tournaments");
        EXPECT_EQ(Game().SceneName(), "Tournaments");
        for (const bool past : {false, true}) {
            if (past) {
                Click("PastTournamentsBtn");
            }
            for (TournamentInfoControl* row : Game().Controller().Owner().GetAllInChildren<TournamentInfoControl>()) {
                if (row->TournamentID() == id && row->Owner().IsActiveInHierarchy()) {
                    Click(row->TournamentNameLabel);
                    return Game().Shown<TournamentScene>();
                }
            }
        }
        throw std::runtime_error("No row of the tournament: " + testing::PrintToString(Game().Ui.Texts()));
    }

    /// A notice's banner leaves by itself; a picture at another size waits for that.
    void AwaitNoBanner() {
        Game().Ui.WaitUntil([] { return BannerNotification::ActiveOpt() == nullptr; }, TimeSpan::FromSeconds(30));
    }

    /// Follows the notice that shows the text from the list of notifications, through its row or its own page.
    void FollowNotice(const std::string& text, const std::string& button) {
        OpenNotifications();
        EXPECT_TRUE(Game().Ui.HasTextContaining(text)) << testing::PrintToString(Game().Ui.Texts());
        ViewRowOf(text);
        Await();
        if (Game().Showing<InAppNotificationsScene>() != nullptr || Game().Ui.Has(button)) {
            Click(button);
        }
    }

    /// What the designer's own screen saves of the drawing.
    void SaveTheDesign(const MapDetails& uploaded) {
        Ask(Message::UpdateMapDetailsAsync, SignIn::AuthOpt(), test::DesignedDozenIslands(uploaded),
            std::optional<MapDesignMetadata>())
            .ThrowIfError();
    }

    MapDetails OnTheServer(MapFamilyIDType family) {
        return Server->Core().Db.Read(
            [&](server::Transaction& db) { return server::DesignedMaps(db).MapsIn(family).at(0); });
    }

    /// Votes on the community tab for the map of the coming week.
    void VoteFor(const std::string& map) {
        Click("Community");
        Click("Vote on Next Week!");
        ASSERT_EQ(Game().SceneName(), "Map Of The Week");
        AwaitText("Select the map you'd like to see win!");
        for (MapOfTheWeekItem* item : Game().Controller().Owner().GetAllInChildren<MapOfTheWeekItem>()) {
            if (item->MapNameLabel->PlainText() == map) {
                // The server paints no picture of a map that a player made: the device draws one from its drawing.
                Game().Ui.WaitUntil([&] { return item->MapThumbnail->Sprite().Source != nullptr; },
                                    TimeSpan::FromSeconds(20));
                Click(*item->VoteBtn);
                AwaitText("Thanks for voting!");
                return;
            }
        }
        FAIL() << map << " is no candidate";
    }
};

/// A newcomer on a desktop or on a phone.
struct NewcomersAtEachSize : Newcomers, testing::WithParamInterface<engine::ScreenInfo> {
    NewcomersAtEachSize() { Screen = GetParam(); }
};

// A forum that a newcomer may not post in yet says, at the click, the level that opens it, and reads whole; Help
// takes their question at once.
TEST_P(NewcomersAtEachSize, AForumsGateSaysWhatOpensItAndHelpTakesAQuestionAtOnce) {
    Start();
    SignUp("Cat", NewcomerEmail("Cat"), kNewcomersPassword);
    Click("Community");
    AwaitText("No threads yet");
    Click("All forums");
    ASSERT_EQ(Game().SceneName(), "Forums");
    EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
    ViewRowOf("General");
    Await();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Cannot post"));
    EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
    Click(Game().Shown<ForumScene>().CreateNewBtn);
    EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty()) << "the gate's message";
    Dismiss("Every player may post here from level 10.");
    Back();
    ViewRowOf("Help");
    Await();
    Click(Game().Shown<ForumScene>().CreateNewBtn);
    CreateDiscussionScene& thread = Game().Shown<CreateDiscussionScene>();
    EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
    Game().Fill(thread.SubjectField, kNewcomersThread);
    Game().Fill(thread.InputField, "Does a bonus count once a turn, or for each territory?");
    Click(thread.SubmitBtn);
    Await();
    ASSERT_EQ(Game().SceneName(), "Discussion");
    EXPECT_TRUE(Game().Ui.HasTextContaining(kNewcomersThread));
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, NewcomersAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

TEST_F(Newcomers, ReachEveryCommunityFeatureByClicksWithWhatTheOperatorDoes) {
    // A Wednesday, while the vote for the map of the week runs.
    WallClock = DateTime::Utc({.Year = 2026, .Month = 3, .Day = 4, .Hour = 12});
    for (const char* name : {"Bob", "Cat", "Ada"}) {
        Start();
        SignUp(name, NewcomerEmail(name), kNewcomersPassword);
    }

    // The operator gives Ada the coins of a clan, and makes Cat the account that players mail from Help.
    Operate({"--grant-coins", NewcomerEmail("Ada"), "1000"});
    Operate({"--name-creator", NewcomerEmail("Cat")});

    // Ada sees the coins in her account menu, buys a clan with them, names it and fills in its page.
    Click("AccountBtn");
    AwaitText("1,000");
    Look("account-menu", [this] { Click("AccountBtn"); });
    Back();
    const ClanIDType clan = FoundClan(kNewcomersClan, true);
    Click("Edit clan");
    Game().Fill(Game().Shown<ClanManagementDetailsScene>().TaglineBox, "We hunt together");
    Click("Save");
    AwaitText("Tagline: We hunt together");
    Look("clan-founded");
    // She invites Bob, found by his name; the clan's menu entry is hers now, not one to join.
    Click("Invite players");
    Game().Fill(Game().Shown<ClanManagementInvitePlayersScene>().SearchBox, "Bob");
    Click("Search");
    Click(ButtonBeside(*Game().Shown<ClanManagementInvitePlayersScene>().SearchResults, "Bob"));
    AwaitText("invited!");
    Look("clan-invite");
    BackToMenu();
    Click("AccountBtn");
    EXPECT_TRUE(Game().Ui.Has("My clan"));
    EXPECT_FALSE(Game().Ui.Has("Join a clan"));
    Back();

    // Bob is told of the invitation, follows it to the clan and joins.
    SignInAs("Bob");
    OpenNotifications();
    EXPECT_TRUE(Game().Ui.HasTextContaining(fmt::format("Ada invited you to join the clan {}", kNewcomersClan)));
    Look("notifications-clan-invitation");
    ViewRowOf(fmt::format("Ada invited you to join the clan {}", kNewcomersClan));
    Await();
    if (Game().Showing<ClanScene>() == nullptr) {
        // The list's row opens the notice, whose own button leads to the clan.
        Look("notification-clan-invitation");
        Click("View the clan");
    }
    ASSERT_EQ(Game().SceneName(), fmt::format("Clan: {}", kNewcomersClan));
    Click("Accept invite");
    Dismiss(fmt::format("Welcome to the \"{}\" clan!", kNewcomersClan));
    EXPECT_EQ(SignIn::CurrentPlayer().ClanID, clan);
    Look("clan-joined");
    BackToMenu();

    // Ada manages her clan: Bob becomes a manager beside her.
    SignInAs("Ada");
    Click("AccountBtn");
    Click("My clan");
    Click("Managers");
    Click(ButtonBeside(*Game().Shown<ClanManagementManagersScene>().NonManagersContainer, "Bob"));
    Confirm("give full manager rights to Bob");
    Look("clan-managers");
    Back();
    EXPECT_EQ(Game().Shown<ClanScene>().Data.ClanData.Managers.size(), 2U);
    Look("clan-managed");
    BackToMenu();

    // Cat founds a clan of her own with coins from the operator. A season of the clan wars begins, as the server
    // begins them, and both clans sign up for its open timeslot.
    Operate({"--grant-coins", NewcomerEmail("Cat"), "1000"});
    SignInAs("Cat");
    FoundClan("Ravens of the South", false);
    BackToMenu();
    StartClanWarSeason(SignIn::CurrentPlayer().ID);
    SignInAs("Ada");
    Click("Community");
    Click("Clan wars");
    Look("clan-wars");
    BackToMenu();
    const DateTime slotStart = SignUpForTheTimeslot(true);
    BackToMenu();
    SignInAs("Cat");
    SignUpForTheTimeslot(false);
    Game().Ui.WaitUntil([] { return Sockets::IsConnected(); }, TimeSpan::FromSeconds(20));

    // The timeslot starts: Cat's open screen is told that her game is ready. She gives it up, and Ada's clan wins
    // its first territory.
    ProcessClanWarsAt(slotStart + TimeSpan::FromSeconds(1));
    Game().Ui.WaitUntil([this] { return Game().AlertText().has_value(); }, TimeSpan::FromSeconds(20));
    ASSERT_THAT(Game().AlertText(), testing::Optional(testing::HasSubstr("Your game is ready!")));
    Look("clan-war-game-ready");
    Click("Yes");
    GiveUpTheGame();
    ProcessClanWarsAt(slotStart + TimeSpan::FromMinutes(30));
    BackToMenu();
    SignInAs("Ada");
    ClanWarScene& won = OpenClanWarSeason();
    Await();
    EXPECT_EQ(won.YourClanStatusLabel->PlainText(),
              "Your clan has earned 1 territory and will earn its next in 1 more win");
    Look("clan-war-won");
    BackToMenu();

    // Ada makes a private tournament of one game for three with the wizard, from the community tab, and invites
    // the other two, found by name.
    Click("Community");
    Click("Tournaments");
    ASSERT_EQ(Game().SceneName(), "Tournaments");
    Look("tournaments-none");
    Click("CreateTournamentBtn");
    Click("PrivateBtn");
    Click("MultiDayBtn");
    Click("SEButton");
    CreateTournamentScene& wizard = Game().Shown<CreateTournamentScene>();
    Game().Fill(wizard.NumberOfRoundsBox, "1");
    Game().Fill(wizard.SEGameSizeBox, "3");
    EXPECT_EQ(wizard.NumPlayersLabel->PlainText(), "3 players");
    Game().Ui.WaitUntil([&] { return !wizard.IsSliding(); });
    Look("tournament-size");
    Click(wizard.SettingsNextBtn);
    Click("SelectBtn");
    Click(wizard.BootNextBtn);
    Click(wizard.StartNextBtn);
    Game().Fill(wizard.NameBox, "Spring Cup");
    const int cup = CreateTheTournament().Tourn().ID;
    // Cat, with whom she played the clan war's game, is among her friends to invite, with the game counted.
    Click(Game().Shown<TournamentScene>().ForwardInvitesBtn);
    Click(Game().Shown<TournamentForwardInvitesScene>().AddFriendsBtn);
    AwaitText("Cat");
    EXPECT_FALSE(Game().Ui.HasTextContaining("No players"));
    Look("tournament-invite-friends");
    Back();
    Back();
    for (const char* name : {"Bob", "Cat"}) {
        Click(Game().Shown<TournamentScene>().ForwardInvitesBtn);
        Click(Game().Shown<TournamentForwardInvitesScene>().SearchBtn);
        TournamentInviteSearchScene& search = Game().Shown<TournamentInviteSearchScene>();
        Game().Fill(search.PlayerNameInput, name);
        Click(search.SearchBtn);
        Click("InviteBtn");
        AwaitText("Invited");
        Back();
        Back();
    }
    Look("tournament-host");
    BackToMenu();

    // The other two join it from their lists, where the invitation waits.
    for (const char* name : {"Bob", "Cat"}) {
        SignInAs(name);
        TournamentScene& theirs = OpenTournament(cup);
        ASSERT_TRUE(theirs.JoinBtn->IsInteractable());
        Click(theirs.JoinBtn);
        EXPECT_FALSE(Game().Shown<TournamentScene>().JoinBtn->IsInteractable());
        BackToMenu();
    }

    // Ada starts it; each of the three is told that their game has begun.
    SignInAs("Ada");
    Click(OpenTournament(cup).StartTournamentBtn);
    AwaitNoBanner();
    Look("tournament-started");
    BackToMenu();
    const std::string begun = "Your round 1 game in the tournament Spring Cup has begun";
    for (const char* name : {"Bob", "Cat"}) {
        SignInAs(name);
        FollowNotice(begun, "Play the game");
        if (std::string(name) == "Bob") {
            Look("tournament-game");
        }
        GiveUpTheGame();
        BackToMenu();
    }

    // Ada, the last in the game, is champion: the bracket says so, and all three are told.
    SignInAs("Ada");
    OpenTournament(cup);
    Click("BracketBtn");
    AwaitText("Champion: Ada");
    AwaitNoBanner();
    Look("tournament-champion");
    BackToMenu();
    const std::string ended = "The tournament Spring Cup has ended: Ada is champion";
    FollowNotice(ended, "View the tournament");
    ASSERT_NE(Game().Showing<TournamentScene>(), nullptr);
    BackToMenu();
    SignInAs("Cat");
    OpenNotifications();
    EXPECT_TRUE(Game().Ui.HasTextContaining(ended));
    Look("notifications-tournament-ended");
    BackToMenu();

    // Ada writes to the creator from Help.
    SignInAs("Ada");
    Click("AccountBtn");
    Click("Help");
    Click("Contact us");
    AwaitText("Mail the creator");
    Click("Mail the creator");
    CreateDiscussionScene& letter = Game().Shown<CreateDiscussionScene>();
    Game().Fill(letter.SubjectField, "A clan war, soon?");
    Game().Fill(letter.InputField, "When does the next season of clan wars begin?");
    Look("mail-the-creator");
    Click(letter.SubmitBtn);
    Dismiss("Sent!");
    BackToMenu();

    // Cat asks the forum a question, and sees which forums take no thread of a newcomer's.
    SignInAs("Cat");
    Click("Community");
    AwaitText("No threads yet");
    Look("community-tab-fresh");
    Click("All forums");
    ASSERT_EQ(Game().SceneName(), "Forums");
    Look("forums");
    ViewRowOf("General");
    EXPECT_TRUE(Game().Ui.HasTextContaining("Cannot post"));
    Look("forum-cannot-post");
    // The gate says what opens it.
    Click(Game().Shown<ForumScene>().CreateNewBtn);
    Dismiss("Every player may post here from level 10.");
    Back();
    ViewRowOf("Help");
    Click(Game().Shown<ForumScene>().CreateNewBtn);
    CreateDiscussionScene& thread = Game().Shown<CreateDiscussionScene>();
    Game().Fill(thread.SubjectField, kNewcomersThread);
    Game().Fill(thread.InputField, "Does a bonus count once a turn, or for each territory?");
    Click(thread.SubmitBtn);
    ASSERT_EQ(Game().SceneName(), "Discussion");
    Look("thread-new");
    BackToMenu();

    // She reads Ada's mail, and deletes it once read.
    Click("AccountBtn");
    Click(Game().Ui.HasTextContaining("Mail (unread)") ? "Mail (unread)" : "Mail");
    ASSERT_NE(Game().Showing<PrivateMailScene>(), nullptr);
    Look("mail-unread");
    ViewRowOf("A clan war, soon?");
    EXPECT_TRUE(Game().Ui.HasTextContaining("When does the next season of clan wars begin?"));
    Look("mail-read");
    Click(Game().Shown<DiscussionScene>().DeleteMailBtn);
    Click("Delete");
    ASSERT_NE(Game().Showing<PrivateMailScene>(), nullptr);
    EXPECT_TRUE(Game().Ui.Has("No mail yet"));
    Look("mail-deleted");
    BackToMenu();

    // Ada finds Cat's thread on the community tab and watches it.
    SignInAs("Ada");
    Click("Community");
    AwaitText(kNewcomersThread);
    Look("community-tab");
    Click(kNewcomersThread);
    ASSERT_EQ(Game().SceneName(), "Discussion");
    Click(Game().Shown<DiscussionScene>().WatchThreadToggle);
    EXPECT_TRUE(Game().Shown<DiscussionScene>().WatchThreadToggle->IsOn());
    Look("thread-watched");
    BackToMenu();

    // Cat answers herself; Ada is told, and the notice leads her to the reply.
    SignInAs("Cat");
    Click("Community");
    AwaitText(kNewcomersThread);
    Click(kNewcomersThread);
    DiscussionScene& own = Game().Shown<DiscussionScene>();
    Click(own.ReplyBtn);
    Game().Fill(own.ReplyInputField, "Found it: once a turn, for holding the whole bonus.");
    Click(own.SubmitReplyBtn);
    AwaitText("Found it");
    BackToMenu();
    SignInAs("Ada");
    OpenNotifications();
    const std::string replied = fmt::format("Cat replied to the thread {}", kNewcomersThread);
    EXPECT_TRUE(Game().Ui.HasTextContaining(replied));
    Look("notifications-watched-thread");
    ViewRowOf(replied);
    Await();
    if (Game().SceneName() != "Discussion") {
        Click("Read the thread");
    }
    ASSERT_EQ(Game().SceneName(), "Discussion");
    AwaitText("Found it: once a turn");
    BackToMenu();

    // Cat designs a map from a drawing and asks to make it public.
    SignInAs("Cat");
    Click("AccountBtn");
    Click("Map development");
    PickFile("islands.svg", test::DozenIslands());
    Click("Add new map");
    Game().Fill(Game().Shown<MapFamilyNameDescriptionScene>().NameBox, "Dozen Isles");
    Game().Fill(Game().Shown<MapFamilyNameDescriptionScene>().DescBox, "Twelve islands in a ring.");
    Click("Save");
    Click("Open");
    ASSERT_EQ(Game().SceneName(), "Map versions");
    const MapFamilyIDType family = Game().Shown<MapFamilyScene>().Family().ID;
    SaveTheDesign(OnTheServer(family));
    Click("refresh");
    Click("Change state");
    Click(Game().Shown<ChangeStateScene>().PublicBtn);
    auto& checklist = Game().Shown<GoPublicChecklistScene>();
    for (engine::Toggle* toggle : {&*checklist.BonusLinksToggle, &*checklist.NonTouchToggle, &*checklist.TestedToggle,
                                   &*checklist.TerritoriesBigEnoughToggle}) {
        Click(*toggle);
    }
    Look("go-public");
    Click("Submit");
    Click(Game().Shown<TagsDialog>().CancelBtn);
    ASSERT_EQ(OnTheServer(family).StateForClient, MapState::RequestPublic);
    BackToMenu();

    // The operator makes Bob a map admin; he finds the map waiting for review and publishes it.
    Operate({"--grant-map-admin", NewcomerEmail("Bob")});
    SignInAs("Bob");
    Click("AccountBtn");
    Click("Map development");
    ASSERT_TRUE(Game().Shown<MapDesignScene>().ReviewSection->IsActiveInHierarchy());
    Look("maps-waiting-for-review");
    Click("Review");
    Click(Game().Shown<MapFamilyScene>().MapFamilyRows->GetAllInChildren<MapFamilyRow>().at(0)->ChangeModeBtn);
    Look("map-review");
    Click(Game().Shown<ChangeStateScene>().PublishBtn);
    Click("Publish");
    ASSERT_EQ(OnTheServer(family).StateForClient, MapState::Public);
    BackToMenu();

    // A new map stands for the map of the week; Bob and Ada vote for it.
    VoteFor("Dozen Isles");
    Look("map-of-the-week-voted");
    BackToMenu();
    SignInAs("Ada");
    VoteFor("Dozen Isles");
    BackToMenu();

    // A week on, the community tab shows it as the map of the week, and Cat's profile as a map she made.
    WallClock = *WallClock + TimeSpan::FromDays(7);
    SignInAs("Cat");
    Click("Community");
    AwaitText("Won with");
    EXPECT_TRUE(Game().Ui.HasTextContaining("Dozen Isles"));
    Look("community-map-of-the-week");
    Click("AccountBtn");
    Click("Profile");
    AwaitText("Maps created");
    EXPECT_TRUE(Game().Ui.HasTextContaining("Created by Cat"));
    Look("profile-maps-created");
}

}  // namespace
}  // namespace quorvel
