#include "client/screens/main_menu/community_tab.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/network/sockets.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/screens/community/map_of_the_week/map_of_the_week_scenes.hpp"
#include "client/screens/main_menu/ladder_scene.hpp"
#include "client/shell/links/parse_url.hpp"
#include "client/shell/vm_shared.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/tab_strip.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/messages/community_message_types.hpp"
#include "shared/foundation/messages/forum_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/ladders/ladder.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/ladder_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/viewmodels/messaging/server_info_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(CommunityTabTexts, ElapsedTimesAndLadderGamesReadAsTheyShould) {
    EXPECT_EQ(CommunityTab::GetHMS(TimeSpan::FromMinutes(59) + TimeSpan::FromSeconds(5)), "59:05");
    EXPECT_EQ(CommunityTab::GetHMS(TimeSpan::FromHours(1) + TimeSpan::FromMinutes(2) + TimeSpan::FromSeconds(3)),
              "1:02:03");
    EXPECT_EQ(CommunityTab::GetHMS(TimeSpan::FromSeconds(45)), "0:45");
    EXPECT_EQ(CommunityTab::Pad0sTo2(""), "00");
    const Dictionary<LadderTeamIDType, std::string> names{{LadderTeamIDType(1), "A"}, {LadderTeamIDType(2), "B"}};
    const LadderTeam a{.ID = LadderTeamIDType(1)}, b{.ID = LadderTeamIDType(2)}, c{.ID = LadderTeamIDType(3)};
    EXPECT_EQ(CommunityTab::LadderGameText({.Teams = {a, b}}, names), "A vs B");
    EXPECT_EQ(CommunityTab::LadderGameText({.Teams = {a, b, c}, .WinningTeam = a}, names),
              "A defeated B and (unknown player)");
}

TEST(MapOfTheWeekBars, AreSharesOfTheMostAndEmptyWhenNobodyVoted) {
    EXPECT_EQ(MapOfTheWeekItem::BarWidth(95, 95), 120);
    EXPECT_EQ(MapOfTheWeekItem::BarWidth(40, 80), 60);
    EXPECT_EQ(MapOfTheWeekItem::BarWidth(0, 0), 0) << "all-zero votes divide nothing";
}

struct MapsOfTheWeek : testing::Test, test::TestApp {
    test::FakeServer Server;

    MapsOfTheWeek() {
        Server.On(Message::GetMyGamesAsync, [](auto&&...) { return MyGamesReturn(); });
        SignIn::DoSignIn(Player::Create(PlayerIDType(7), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "t"));
        Settle();
        Server.AnswerAll();
        Settle();
    }

    static MapOfTheWeekData Week(bool finished) {
        MapOfTheWeekData week{.Data = {.WeekNumber = 9}};
        for (int i = 1; i <= 3; ++i) {
            week.Maps.push_back({.Map = MapFamilyIDType(i)});
            week.MapData[MapFamilyIDType(i)] = {.FamilyID = MapFamilyIDType(i),
                                                .MapID = MapConstants::TutorialMapID,
                                                .MapName = "Map " + std::to_string(i)};
        }
        if (finished) {
            week.Data.WinningMap = MapFamilyIDType(3);
            week.VotesOpt = Dictionary<MapFamilyIDType, int>{{MapFamilyIDType(1), 2}, {MapFamilyIDType(3), 7}};
        }
        return week;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const MapOfTheWeekItem* item : Shown<MapOfTheWeekScene>().Owner().GetAllInChildren<MapOfTheWeekItem>()) {
            names.push_back(item->MapNameLabel->Text());
        }
        return names;
    }
};

/// The community's screens as a player on a desktop or a phone clicks them.
struct MapsOfTheWeekAtEachSize : MapsOfTheWeek, testing::WithParamInterface<engine::ScreenInfo> {
    MapsOfTheWeekAtEachSize() { Ui.Resize(GetParam()); }
};

TEST_P(MapsOfTheWeekAtEachSize, TheLadderLinkOpensTheLadderWhereThePlayerJoinsWithTheGamesTheyWantAndLeaves) {
    const LadderIDType oneVersusOne(static_cast<int>(LadderEnum::OneVersusOne));
    const LadderTeam ann{.CurrentRank = 1, .CurrentRating = 1532, .ID = LadderTeamIDType(4)};
    LadderPage page{.LadderID = oneVersusOne,
                    .NumTeams = 2,
                    .TeamNames = {{LadderTeamIDType(4), "Ann"}},
                    .Teams = {ann},
                    .TemplateName = "Strategic 1v1"};
    // The end-of-game button and the community tab link to the ladder as its page is addressed.
    const std::vector<Action> actions =
        SendrakSceneController::ParseUrl(Stack(), Ladder::LinkToLadder("/", oneVersusOne), false);
    ASSERT_EQ(actions.size(), 1U);
    actions[0]();
    Server.Take(Message::GetLadderAsync).Answer(std::optional(page));
    Settle();
    auto& screen = Shown<LadderScene>();
    EXPECT_FALSE(screen.LeaveBtn->Owner().IsActiveSelf());
    EXPECT_EQ(screen.SeasonLabel->Text(), "2 players · played on Strategic 1v1");

    screen.GamesAtOnce->SetValue(1);
    Click(screen.JoinBtn);
    auto join = Server.Take(Message::JoinLadderAsync);
    EXPECT_EQ(std::get<1>(join.Arguments), oneVersusOne);
    EXPECT_EQ(std::get<2>(join.Arguments), 2);
    join.Answer();
    page.MyTeam = LadderTeam{.DesiredGamesAtOnce = 2, .ID = LadderTeamIDType(9)};
    Server.Take(Message::GetLadderAsync).Answer(std::optional(page));
    Settle();
    EXPECT_TRUE(screen.LeaveBtn->Owner().IsActiveSelf());
    EXPECT_EQ(screen.JoinBtn->Text(), "Save");
    EXPECT_EQ(screen.GamesAtOnce->Value(), 1);
    EXPECT_THAT(LadderScene::StandingText(screen.Page()), testing::HasSubstr("ranked once your first game"));

    // The game that the ladder makes once an opponent joins is told by the socket, and the open page lists it.
    EXPECT_TRUE(Ui.HasTextContaining("No games yet"));
    EXPECT_THAT(Ui.LayoutProblems(), IsEmpty());
    VMShared::Init();
    Server.Push(Message::HandleGameUpdated, GameIDType(77), false, true,
                std::optional<Dictionary<PlayerIDType, TeammateOrders>>());
    Settle();
    page.Games.push_back({.Game = {.GameID = GameIDType(77)}, .Teams = {ann, *page.MyTeam}});
    page.TeamNames[LadderTeamIDType(9)] = "Ada";
    Server.Take(Message::GetLadderAsync).Answer(std::optional(page));
    Settle();
    EXPECT_FALSE(Ui.HasTextContaining("No games yet"));
    EXPECT_TRUE(Ui.Has("LadderGame"));
    EXPECT_THAT(Ui.LayoutProblems(), IsEmpty());
    test::SaveAsShown(*this, "ladder-page-first-game");
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, MapsOfTheWeekAtEachSize,
                         testing::Values(test::kDesktopScreen, test::kPhoneScreen), [](const auto& info) {
                             return info.index == 0 ? std::string("Desktop") : std::string("Phone");
                         });

TEST_F(MapsOfTheWeek, OfflineTheCommunityTabSaysSoAndAsksNothing) {
    Click("Community");
    Settle();
    EXPECT_TRUE(Ui.Has("OfflineNotice"));
    EXPECT_THAT(Server.Pending(), IsEmpty());
}

// The strip names the site where the stream is shown: the one that the deployment names, else the stream's own.
TEST_F(MapsOfTheWeek, TheLiveStreamStripNamesTheDeploymentsStreamingSiteElseTheStreamsOwn) {
    ServerInfoVM::Get().Check({.LivestreamOpt = Livestream{.Link = "https://www.video.example/ada",
                                                           .NumViewers = 7,
                                                           .Started = TimeZk::UtcNow() - TimeSpan::FromMinutes(75),
                                                           .StreamerName = "Ada",
                                                           .StreamName = "Finals"},
                               .LivestreamRev = 1});
    Click("Community");
    Ui.Advance(TimeSpan::FromSeconds(1));
    const auto& tab = Shown<CommunityTab>();
    EXPECT_TRUE(tab.LivestreamContainer->IsActiveSelf());
    EXPECT_EQ(tab.LivestreamLabel->PlainText(), "Ada streaming now on video.example");
    EXPECT_THAT(tab.LivestreamLiveForLabel->PlainText(), testing::StartsWith("1:15:"));
    Deployment().StreamingSiteName = "Quorvel TV";
    Ui.Advance(TimeSpan::FromSeconds(1));
    EXPECT_EQ(tab.LivestreamLabel->PlainText(), "Ada streaming now on Quorvel TV");
}

TEST_F(MapsOfTheWeek, AFinishedWeekShowsItsVotesMostFirst) {
    Open::MapOfTheWeek(Stack(), 9);
    Server.Take(Message::GetMapOfTheWeekDataAsync).Answer(std::optional(Week(true)));
    Settle();
    auto& screen = Shown<MapOfTheWeekScene>();
    EXPECT_FALSE(screen.HeaderLabel->Owner().IsActiveSelf());
    using quorvel::RichTextUtility::Literal;
    EXPECT_THAT(Names(), ElementsAre(Literal("Map 3"), Literal("Map 1"), Literal("Map 2")));
    for (const MapOfTheWeekItem* item : screen.Owner().GetAllInChildren<MapOfTheWeekItem>()) {
        EXPECT_FALSE(item->VoteBtnContainer->IsActiveSelf());
    }
}

TEST_F(MapsOfTheWeek, AVoteMovesTheMarkAndAnUnknownWeekIsSaidSo) {
    Open::MapOfTheWeek(Stack(), 10);
    Server.Take(Message::GetMapOfTheWeekDataAsync).Answer(std::optional(Week(false)));
    Settle();
    auto& screen = Shown<MapOfTheWeekScene>();
    EXPECT_EQ(screen.HeaderLabel->Text(), "Select the map you'd like to see win!");
    const auto items = screen.Owner().GetAllInChildren<MapOfTheWeekItem>();
    Click(items[0]->VoteBtn);
    Server.Take(Message::VoteOnMapOfTheWeekAsync).Answer(true);
    Settle();
    EXPECT_TRUE(items[0]->VotedLabel->IsActiveSelf());
    EXPECT_EQ(screen.HeaderLabel->Text(), "Thanks for voting!");
    Click(items[1]->VoteBtn);
    EXPECT_FALSE(items[0]->VotedLabel->IsActiveSelf()) << "the earlier mark goes as the new vote starts";
    auto second = Server.Take(Message::VoteOnMapOfTheWeekAsync);
    EXPECT_EQ(std::get<1>(second.Arguments), MapFamilyIDType(2));
    second.Answer(true);
    Settle();
    EXPECT_TRUE(items[1]->VotedLabel->IsActiveSelf());

    Press(engine::KeyCode::Escape);
    Open::MapOfTheWeek(Stack(), 999);
    Server.Take(Message::GetMapOfTheWeekDataAsync).Fail(ErrorTypes::MotwKeyNotFound);
    Settle();
    EXPECT_EQ(AlertText(), "Sorry, that item does not exist");
}

TEST_F(MapsOfTheWeek, TheCommunityTabFillsItsSectionsAndOffersOnlySafeLinks) {
    ConfigurationVM::Settings().HttpRoot = "https://play.example.org/";
    Click("Community");
    const auto tabAsked = [&] { return std::ranges::count(Server.Pending(), MessageTypes::GetCommunityTab) > 0; };
    Ui.WaitUntil(tabAsked);
    CommunityTabData data;
    MapOfTheWeekCurrentWeek current{.Data = Week(true), .WeekNumber = 9};
    data.MapOfTheWeek = current;
    data.BlogPosts = {{.Link = "javascript:alert(1)", .Title = "Bad"},
                      {.Link = "https://example.com/b", .Title = "Good"}};
    data.CommunityEvents = {{.Name = "League", .Players = "8", .Url = "file:///etc/passwd"}};
    // A ladder that nobody plays yet says so under both its headings.
    data.Ladders = {{.LadderID = LadderIDType(static_cast<int>(LadderEnum::OneVersusOne))}};
    while (tabAsked()) {
        Server.Take(Message::GetCommunityTabAsync).Answer(data);
        Settle();
    }
    auto& tab = Shown<CommunityTab>();
    EXPECT_EQ(tab.MapOfTheWeekRating->Text(), "Rated TBD") << "no rating yet";
    EXPECT_FALSE(tab.MapOfTheWeekVoteOnNextWeekBtn->Owner().IsActiveSelf());
    EXPECT_TRUE(tab.ViewClansBtn->Owner().IsActiveSelf());
    const auto ladderTexts = tab.LaddersContainer->GetAllInChildren<engine::Label>();
    EXPECT_EQ(std::ranges::count_if(ladderTexts, [](const engine::Label* label) { return label->Text() == "None"; }),
              2);
    const auto views = tab.BlogItemsContainer->GetAllInChildren<engine::Button>();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_FALSE(views[0]->Owner().IsActiveSelf()) << "a script address gets no button";
    Click(*views[1]);
    EXPECT_THAT(OpenedUrls, ElementsAre("https://example.com/b"));

    Click(tab.ViewAllBlogPostsBtn);
    EXPECT_EQ(OpenedUrls.back(), "https://play.example.org/blog");
    Click(tab.ViewCommunityEventsBtn);
    auto& events = Shown<CommunityEventsScene>();
    const auto eventButtons = events.Rows->GetAllInChildren<engine::Button>();
    ASSERT_EQ(eventButtons.size(), 1u);
    EXPECT_FALSE(eventButtons[0]->Owner().IsActiveSelf()) << "a file address gets no button";
}

// While the tab is shown, the server's word of new posts reads its forum row again: once for a burst, no sooner than
// a few seconds after the last read; out of sight it waits until the tab is shown again.
TEST_F(MapsOfTheWeek, TheForumRowReadsAgainAsPostsAreToldOnceForABurstAndOnlyInSight) {
    VMShared::Init();
    ConfigurationVM::Settings().HttpRoot = "https://play.example.org/";
    Click("Community");
    EXPECT_TRUE(Sockets::WantsToBeSubscribedTo("Forums"));
    const auto asked = [&](MessageType type) { return std::ranges::count(Server.Pending(), type); };
    Ui.WaitUntil([&] { return asked(MessageTypes::GetCommunityTab) > 0; });
    while (asked(MessageTypes::GetCommunityTab) > 0) {
        Server.Take(Message::GetCommunityTabAsync).Answer(CommunityTabData{});
        Settle();
    }
    auto& tab = Shown<CommunityTab>();
    EXPECT_TRUE(Ui.Has("NoThreadsLabel"));
    const auto tellPosts = [&](int count) {
        for (int i = 0; i < count; ++i) {
            Server.Push(Message::HandleGenericDown, std::string(R"({"command":"ForumPosted","ForumID":11})"));
        }
        Settle();
    };
    const auto answerThreads = [&](const std::string& subject) {
        const DiscussionInfos threads{.Discussions = {{.DiscussionID = DiscussionIDType(4),
                                                       .LastPostBy = "Bob",
                                                       .LastPostDate = TimeZk::UtcNow(),
                                                       .Subject = subject}},
                                      .TotalDiscussions = 1};
        Server.Take(Message::GetForumThreadsAsync).Answer(std::optional(threads));
        Settle();
    };

    tellPosts(3);
    EXPECT_EQ(asked(MessageTypes::GetForumThreads), 0) << "the tab was read a moment ago";
    Ui.Advance(TimeSpan::FromMilliseconds(CommunityTab::kForumRereadMilliseconds));
    ASSERT_EQ(asked(MessageTypes::GetForumThreads), 1) << "three posts, one read";
    answerThreads("Openings");
    const auto rows = tab.ForumItemsContainer->GetAllInChildren<engine::Label>();
    EXPECT_TRUE(std::ranges::any_of(rows, [](const engine::Label* label) { return label->PlainText() == "Openings"; }));
    EXPECT_FALSE(Ui.Has("NoThreadsLabel"));

    tellPosts(2);
    Ui.Advance(TimeSpan::FromMilliseconds(CommunityTab::kForumRereadMilliseconds - 500));
    EXPECT_EQ(asked(MessageTypes::GetForumThreads), 0) << "no sooner than the pause after the last read";
    Ui.Advance(TimeSpan::FromMilliseconds(600));
    ASSERT_EQ(asked(MessageTypes::GetForumThreads), 1);
    answerThreads("Openings, again");

    Click("Multi-player");
    Server.AnswerAll();
    Settle();
    tellPosts(1);
    Ui.Advance(TimeSpan::FromMilliseconds(CommunityTab::kForumRereadMilliseconds));
    EXPECT_EQ(asked(MessageTypes::GetForumThreads), 0) << "out of sight";
    Click("Community");
    EXPECT_EQ(asked(MessageTypes::GetCommunityTab), 0) << "the rest of the tab is fresh";
    ASSERT_EQ(asked(MessageTypes::GetForumThreads), 1) << "shown again, the row catches up";
    answerThreads("Late news");

    // The row says how long ago the post was as time passes, with no other read.
    const auto said = [&](const std::string& text) {
        const auto labels = tab.ForumItemsContainer->GetAllInChildren<engine::Label>();
        return std::ranges::any_of(labels, [&](const engine::Label* label) { return label->PlainText() == text; });
    };
    Server.AnswerAll();
    EXPECT_TRUE(said("Last post by Bob 0 seconds ago") || said("Last post by Bob just now"));
    Ui.Advance(TimeSpan::FromSeconds(2 * 60 + CommunityTab::kForumAgeSeconds));
    Settle();
    EXPECT_TRUE(said("Last post by Bob 2 minutes ago")) << [&] {
        std::string all;
        for (const engine::Label* label : tab.ForumItemsContainer->GetAllInChildren<engine::Label>()) {
            all += label->PlainText() + "|";
        }
        return all;
    }();
    EXPECT_EQ(asked(MessageTypes::GetForumThreads), 0);
}

// On a server with little to show, the ladders at the foot of the tab are in sight from the start, with nothing to
// scroll: they show at once, and lead to their pages.
TEST_F(MapsOfTheWeek, LaddersInSightFromTheStartShowWithoutAScroll) {
    ConfigurationVM::Settings().HttpRoot = "https://play.example.org/";
    Click("Community");
    const auto tabAsked = [&] { return std::ranges::count(Server.Pending(), MessageTypes::GetCommunityTab) > 0; };
    Ui.WaitUntil(tabAsked);
    CommunityTabData data;
    data.Ladders = {{.LadderID = LadderIDType(static_cast<int>(LadderEnum::OneVersusOne))}};
    while (tabAsked()) {
        Server.Take(Message::GetCommunityTabAsync).Answer(data);
        Settle();
    }
    auto& tab = Shown<CommunityTab>();
    ASSERT_TRUE(tab.LaddersContainer->IsActiveInHierarchy());
    Click(*tab.LaddersContainer->Find("ViewLadderBtn"));
    EXPECT_EQ(std::get<1>(Server.Take(Message::GetLadderAsync).Arguments),
              LadderIDType(static_cast<int>(LadderEnum::OneVersusOne)));
}

// Before any week has been won the card still shows, and its vote opens the week that runs now.
TEST_F(MapsOfTheWeek, BeforeAnyWeekIsWonTheTabOffersTheVoteThatDecidesOne) {
    ConfigurationVM::Settings().HttpRoot = "https://play.example.org/";
    Click("Community");
    const auto tabAsked = [&] { return std::ranges::count(Server.Pending(), MessageTypes::GetCommunityTab) > 0; };
    Ui.WaitUntil(tabAsked);
    // A fresh server: nobody has posted either.
    const CommunityTabData data{.MapOfTheWeek = MapOfTheWeekCurrentWeek{.WeekNumber = 0}, .VotedInNextWeek = false};
    while (tabAsked()) {
        Server.Take(Message::GetCommunityTabAsync).Answer(data);
        Settle();
    }
    auto& tab = Shown<CommunityTab>();
    EXPECT_TRUE(tab.MapOfTheWeekContainer->IsActiveSelf());
    EXPECT_EQ(tab.MapOfTheWeekName->Text(), "No map of the week yet");
    EXPECT_FALSE(tab.ViewMapOfTheWeekBtn->Owner().IsActiveSelf());
    EXPECT_TRUE(tab.ForumContainer->IsActiveSelf()) << "the way to the forums, where someone posts first";
    EXPECT_TRUE(tab.ViewAllForumsBtn->Owner().IsActiveInHierarchy());
    EXPECT_TRUE(Ui.Has("NoThreadsLabel"));
    Click(tab.MapOfTheWeekVoteOnNextWeekBtn);
    auto week = Server.Take(Message::GetMapOfTheWeekDataAsync);
    EXPECT_EQ(std::get<1>(week.Arguments), 1);
    week.Answer(std::optional(Week(false)));
    Settle();
    using quorvel::RichTextUtility::Literal;
    EXPECT_THAT(Names(), ElementsAre(Literal("Map 1"), Literal("Map 2"), Literal("Map 3")));
}

}  // namespace
}  // namespace quorvel
