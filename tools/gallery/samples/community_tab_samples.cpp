#include <fmt/format.h>

#include "client/platform/openers/community.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/screens/community/map_of_the_week/map_of_the_week_scenes.hpp"
#include "client/screens/main_menu/community_tab.hpp"
#include "client/screens/main_menu/main_menu_openers.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/scroll_view.hpp"
#include "shared/foundation/messages/community_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/protocol/community/discussion_info.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/ladders/ladder.hpp"
#include "shared/protocol/ladders/ladder_page.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/ladder_requests.hpp"
#include "shared/viewmodels/messaging/server_info_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/protocol/fake_server.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

struct Community {
    TestApp& Game;
    test::FakeServer& Server;

    explicit Community(Driver& ui) : Game(ui.Keep<TestApp>(ui)), Server(ui.Keep<test::FakeServer>()) {
        Server.On(Message::GetMyGamesAsync, [](auto&&...) { return MyGamesReturn(); });
        Player ada = Player::Create(PlayerIDType(7), std::nullopt, "Ada");
        ada.Level = 23;
        SignIn::DoSignIn(ada, EncodedAuth("ada@example.com", "t"));
        NameAServer();
    }
};

MapOfTheWeekMapData MapData(int family, std::string name, double rating) {
    return {.AverageRating = rating,
            .CreatorName = "Cressida",
            .FamilyID = MapFamilyIDType(family),
            .MapID = MapConstants::TutorialMapID,
            .MapName = std::move(name),
            .NumberOfTerritories = 42 + family,
            .NumRatings = 10};
}

MapOfTheWeekData Week(int number, bool finished) {
    MapOfTheWeekData week{.Data = {.CreatedDate = TimeZk::UtcNow(), .WeekNumber = number}};
    const char* names[] = {"Archipelago", "Great Lakes", "Twin Peaks", "Desert Kingdoms"};
    for (int i = 0; i < 4; ++i) {
        week.Maps.push_back({.Map = MapFamilyIDType(i + 1), .WeekNumber = number});
        week.MapData[MapFamilyIDType(i + 1)] = MapData(i + 1, names[i], 3.5 + i * 0.3);
    }
    if (finished) {
        week.Data.WinningMap = MapFamilyIDType(3);
        week.VotesOpt = Dictionary<MapFamilyIDType, int>{
            {MapFamilyIDType(1), 12}, {MapFamilyIDType(2), 40}, {MapFamilyIDType(3), 95}, {MapFamilyIDType(4), 0}};
    } else {
        week.MyVote = MapFamilyIDType(2);
    }
    return week;
}

CommunityTabData TabData() {
    CommunityTabData data;
    data.MapOfTheWeek = MapOfTheWeekCurrentWeek{.Data = Week(112, true), .Percentage = 0.6462, .WeekNumber = 112};
    data.VotedInNextWeek = false;
    data.BlogPosts = {{.Link = "https://quorvel.example/blog/1", .Title = "Winter update: new maps and mods"},
                      {.Link = "https://quorvel.example/blog/2", .Title = "Ladder season 14 begins"}};
    data.NotableForumPosts = {{.DiscussionID = DiscussionIDType(5),
                               .LastPostBy = "Brannoc",
                               .LastPostDate = TimeZk::UtcNow() - TimeSpan::FromHours(3),
                               .Subject = "Best opening on Archipelago?"}};
    data.NewMaps = {{.CreatedBy = "Dunstan", .MapID = MapConstants::TutorialMapID, .MapName = "Frozen North"}};
    GameTemplateInfo level{
        .ID = TemplateIDType(900'001), .Name = "Island hopping", .MapID = MapConstants::TutorialMapID};
    data.NewLevels = {level};
    data.CommunityEvents = {{.DescriptionOpt = "A league of four-player free-for-alls, one game a week.",
                             .Name = "Winter league",
                             .Players = "48",
                             .Url = "https://quorvel.example/league"}};
    const Ladder ladder = Ladder::All().front();
    CommunityTabLadder block{.LadderID = ladder.ID()};
    for (int i = 0; i < 3; ++i) {
        block.Teams.push_back({.CurrentRank = i + 1, .CurrentRating = 2100 - 70 * i, .ID = LadderTeamIDType(10 + i)});
        data.LadderTeamNames[LadderTeamIDType(10 + i)] = std::vector<std::string>{"Ada", "Brannoc", "Cressida"}[i];
    }
    LadderGameInfo game{.Teams = {block.Teams[0], block.Teams[1]}, .WinningTeam = block.Teams[0]};
    game.Game.GameID = GameIDType(5'000'001);
    game.Game.FinishedOn = TimeZk::UtcNow() - TimeSpan::FromHours(20);
    block.Games = {game};
    // A ladder that nobody has played yet.
    data.Ladders = {block, {.LadderID = Ladder::All()[1].ID()}};
    return data;
}

/// The community tab with its data in, as a player who opened it sees it.
CommunityTab& OpenTab(Driver& ui) {
    Community community(ui);
    ServerInfoVM::Get().LivestreamOpt = Livestream{.Link = "https://stream.example/quorvel",
                                                   .NumViewers = 312,
                                                   .Started = TimeZk::UtcNow() - TimeSpan::FromMinutes(62),
                                                   .StreamerName = "Brannoc",
                                                   .StreamName = "Climbing the ladder"};
    community.Game.Settle();
    community.Game.Click("Community");
    const auto tabAsked = [&] {
        return std::ranges::count(community.Server.Pending(), MessageTypes::GetCommunityTab) > 0;
    };
    community.Game.Ui.WaitUntil(tabAsked);
    while (tabAsked()) {
        community.Server.Take(Message::GetCommunityTabAsync).Answer(TabData());
        community.Game.Settle();
    }
    community.Game.Advance(1100);
    return community.Game.Shown<CommunityTab>();
}

const Sample kCommunityTab("community/tab", [](Driver& ui) { OpenTab(ui); });

const Sample kCommunityTabLadders("community/tab-ladders", [](Driver& ui) {
    CommunityTab& tab = OpenTab(ui);
    // To the foot of the tab, where the ladders load as they come into view.
    tab.Owner().RequireInChildren<engine::ScrollView>().SetNormalizedPosition(engine::kVertical, 0.0f);
    ui.Settle();
    tab.Owner().RequireInChildren<engine::ScrollView>().SetNormalizedPosition(engine::kVertical, 0.0f);
    ui.Settle();
});

// A fresh server: no week won yet, a first thread, and the ladders' first games.
const Sample kCommunityTabFresh("community/tab-fresh", [](Driver& ui) {
    Community community(ui);
    community.Game.Settle();
    community.Game.Click("Community");
    const auto tabAsked = [&] {
        return std::ranges::count(community.Server.Pending(), MessageTypes::GetCommunityTab) > 0;
    };
    community.Game.Ui.WaitUntil(tabAsked);
    CommunityTabData data = TabData();
    data.MapOfTheWeek = MapOfTheWeekCurrentWeek{.WeekNumber = 0};
    data.BlogPosts.clear();
    data.CommunityEvents.clear();
    data.NewMaps.clear();
    while (tabAsked()) {
        community.Server.Take(Message::GetCommunityTabAsync).Answer(data);
        community.Game.Settle();
    }
});

const Sample kMapOfTheWeekVote("community/map-of-the-week-vote", [](Driver& ui) {
    Community community(ui);
    Open::MapOfTheWeek(community.Game.Stack(), 113);
    community.Server.Take(Message::GetMapOfTheWeekDataAsync).Answer(std::optional(Week(113, false)));
    community.Game.Settle();
});

const Sample kMapOfTheWeekFinished("community/map-of-the-week-finished", [](Driver& ui) {
    Community community(ui);
    Open::MapOfTheWeek(community.Game.Stack(), 112);
    community.Server.Take(Message::GetMapOfTheWeekDataAsync).Answer(std::optional(Week(112, true)));
    community.Game.Settle();
});

const Sample kMapsOfTheWeek("community/maps-of-the-week", [](Driver& ui) {
    Community community(ui);
    Open::MapsOfTheWeek(community.Game.Stack());
    std::vector<MapOfTheWeekInfo> weeks;
    for (int i = 1; i <= 45; ++i) {
        MapOfTheWeekInfo week{.CreatedDate = TimeZk::UtcNow() - TimeSpan::FromDays(7 * (45 - i)), .WeekNumber = i};
        if (i < 45) {
            week.MapOpt = MapData(i, fmt::format("Map number {}", i), 3 + (i % 20) / 10.0);
        }
        weeks.push_back(week);
    }
    community.Server.Take(Message::GetAllMapsOfTheWeekAsync).Answer(weeks);
    community.Game.Settle();
});

/// The 1 v 1 ladder a few weeks in, with Ada on it or not.
LadderPage LadderData(bool joined) {
    LadderPage page{.LadderID = LadderIDType(static_cast<int>(LadderEnum::OneVersusOne)),
                    .NumTeams = 14,
                    .TemplateName = "Strategic 1v1"};
    const char* names[] = {"Brannoc",   "Cressida", "Dunstan", "Ada",  "Eluned",  "Fenwick",
                           "Gwendolyn", "Hadrian",  "Isolde",  "Jory", "Kestrel", "Lowenna"};
    for (int i = 0; i < 12; ++i) {
        const LadderTeam team{.BestRank = i + 1,
                              .BestRating = 1810 - 23 * i,
                              .CurrentRank = i + 1,
                              .CurrentRating = 1790 - 23 * i,
                              .DesiredGamesAtOnce = 2,
                              .ID = LadderTeamIDType(20 + i)};
        page.Teams.push_back(team);
        page.TeamNames[team.ID] = names[i];
    }
    if (joined) {
        page.MyTeam = page.Teams[3];
    } else {
        page.TeamNames[page.Teams[3].ID] = "Morwenna";
    }
    const auto game = [&](int winner, int loser, std::optional<int> hoursAgo) {
        LadderGameInfo info{
            .Teams = {page.Teams[static_cast<std::size_t>(winner)], page.Teams[static_cast<std::size_t>(loser)]}};
        info.Game.GameID = GameIDType(5'000'100 + winner * 20 + loser);
        if (hoursAgo) {
            info.WinningTeam = info.Teams[0];
            info.Game.FinishedOn = TimeZk::UtcNow() - TimeSpan::FromHours(*hoursAgo);
        }
        return info;
    };
    page.Games = {game(3, 0, std::nullopt), game(1, 4, std::nullopt), game(0, 2, 5), game(3, 6, 26), game(5, 7, 50)};
    return page;
}

void OpenLadder(Driver& ui, bool joined) {
    Community community(ui);
    Open::Ladder(community.Game.Stack(), LadderIDType(static_cast<int>(LadderEnum::OneVersusOne)));
    community.Server.Take(Message::GetLadderAsync).Answer(std::optional(LadderData(joined)));
    community.Game.Settle();
}

const Sample kLadder("community/ladder", [](Driver& ui) { OpenLadder(ui, true); });

const Sample kLadderToJoin("community/ladder-to-join", [](Driver& ui) { OpenLadder(ui, false); });

const Sample kCommunityEvents("community/events", [](Driver& ui) {
    Community community(ui);
    community.Game.Push<CommunityEventsScene>(TabData().CommunityEvents);
});

}  // namespace
}  // namespace quorvel::gallery
