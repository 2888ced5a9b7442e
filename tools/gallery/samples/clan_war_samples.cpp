/*
 * Shows the clan war screens, from the list of seasons to the map, timeslots, rewards and games,
 * on a test client with replies written by hand. Small builders make the season, its people, a
 * timeslot and the games, and larger ones combine them into whole server replies. AsAda signs the
 * viewer in, a scene is opened, its request is answered and the client settles; scenes that are
 * given their data on opening skip the reply. The builders share clan, season, template and
 * territory IDs, so a change to one of these has to be followed through the others.
 */
#include <deque>

#include <fmt/format.h>

#include "client/screens/clans/wars/clan_war_lists.hpp"
#include "client/screens/clans/wars/clan_war_map.hpp"
#include "client/screens/clans/wars/clan_war_rewards.hpp"
#include "client/screens/clans/wars/clan_war_scene.hpp"
#include "client/screens/clans/wars/clan_war_timeslot.hpp"
#include "client/ui/utility/image_utility.hpp"
#include "engine/services/files.hpp"
#include "server/community/clan_wars/season_picture.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/map/territory_index_image.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/clan_war_requests.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/model/builders.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::Pid;
using test::TestClient;

constexpr ClanIDType kWarWolves{12};
constexpr ClanIDType kRavens{13};
constexpr ClanIDType kOwls{14};
constexpr int kSeason = 7;
// Opens the timeslot page and is the ID in its reply. The undecided game in WolvesGames repeats
// the number as a literal, so the two have to change together.
constexpr int kTimeslot = 431;

// The season, its templates, the drawn picture and the map scene take their map from here, so
// territory IDs picked in one builder are valid in the others.
MapIDType WarMap() {
    return BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().MapID;
}

// Lists the war map's territories in the dictionary's own order. Callers pick by position, up to
// index 5, so the map needs at least six. The packaged maps are installed first, since the lookup
// below reads from them.
std::vector<TerritoryIDType> SomeTerritories() {
    test::InstallPackagedMaps();
    std::vector<TerritoryIDType> ids;
    const std::shared_ptr<const MapDetails> map = test::PackagedMap(WarMap());
    for (const TerritoryIDType id : Keys(map->Territories)) {
        ids.push_back(id);
    }
    return ids;
}

ClanWar Season(bool finished = false) {
    // Dates that a page counts from are relative to now, while the creation date is fixed. In the
    // settings, doubled braces are literal JSON braces for the formatter, and the single empty
    // pair takes the map's ID; a new reward row needs its braces doubled too. Rewards come in two
    // shapes, one for a range of final ranks and one for a number of territories.
    ClanWar war{
        .CreatedDate = DateTime::Utc({2026, 12, 1}),
        .ID = kSeason,
        .NextUpdateDate = TimeZk::UtcNow() + TimeSpan::FromHours(1),
        .Settings = fmt::format(R"({{"WinsPerTerritory":[2,3,4],"MinutesBetweenTimeslots":120,"MapID":{},"Rewards":[)"
                                R"({{"RankMin":1,"RankMax":1,"Type":"LegendaryArtifact","Value":1}},)"
                                R"({{"RankMin":2,"RankMax":3,"Type":"EpicArtifact","Value":2}},)"
                                R"({{"RankMin":4,"RankMax":10,"Type":"EveryPower","Value":2}},)"
                                R"({{"NumTerritories":1,"Type":"APBoost","Value":0.1}},)"
                                R"({{"NumTerritories":3,"Type":"RareArifact","Value":1}},)"
                                R"({{"NumTerritories":5,"Type":"FreeCoins","Value":500}}]}})",
                                WarMap().GetValue())};
    // A running season has no finish date at all, so the field is filled in only on request.
    if (finished) {
        war.FinishedDate = DateTime::Utc({2026, 12, 29, 0, 0});
    }
    return war;
}

PlayerInfo2 Info(int id, const std::string& name, std::optional<ClanIDType> clan, const std::string& clanName) {
    PlayerInfo2 info{.Name = name, .Tag = 10 + id};
    // Level and tag follow from the ID: player 5 gets level 12 + 5 * 3 = 27 and tag 15.
    info.Level = 12 + id * 3;
    if (clan) {
        info.ClanOpt = ClanPlayerInfo{.ClanID = *clan, .Name = clanName};
    }
    return info;
}

// Covers players 1 to 5, the ones who appear in the queues, games and territories below. Replies
// carry IDs for players, so someone added there needs an entry here as well.
Dictionary<PlayerIDType, PlayerInfo2> People() {
    Dictionary<PlayerIDType, PlayerInfo2> people;
    people.emplace(Pid(1), Info(1, "Ada", kWarWolves, "The <b>Grey</b> Wolves"));
    people.emplace(Pid(2), Info(2, "Björn Järvinen", kWarWolves, "The <b>Grey</b> Wolves"));
    people.emplace(Pid(3), Info(3, "美咲", kRavens, "Ravens of the North"));
    people.emplace(Pid(4), Info(4, "Oleg Petrovich Vasilenko-Smirnov", kRavens, "Ravens of the North"));
    people.emplace(Pid(5), Info(5, "Nadia", kOwls, "Night Owls"));
    return people;
}

// The callers' IDs 11 and 19 recur in the queues and in WolvesGames, where 19 is the template
// played in teams of two.
GameTemplateInfo Template(int id, const std::string& name, bool teams) {
    return {.ID = TemplateIDType(id), .Name = name, .MapID = WarMap(), .HasTeams = teams};
}

GetClanWarTimeslotReturn Timeslot(bool started) {
    GetClanWarTimeslotReturn slot{
        .PlayerMetadata = People(),
        .Templates = {Template(11, "Strategic 1v1", false), Template(19, "Strategic 2 v 2", true)},
        .Timeslot = {.ClanWarID = kSeason,
                     .ID = kTimeslot,
                     .NoGamesMadeFor = "{}",
                     .Started = started,
                     .StartTime = TimeZk::UtcNow() + TimeSpan::FromMinutes(47)},
        .War = Season()};
    // Before the start, each queue has one visible player, both from the viewer's clan, and others
    // appear only as a count: three more wait for template 11 and one more for template 19. The
    // early return leaves games, free wins and failed matches empty.
    if (!started) {
        slot.VisibleQueued[TemplateIDType(11)] = {Pid(1)};
        slot.VisibleQueued[TemplateIDType(19)] = {Pid(2)};
        slot.HiddenQueued[TemplateIDType(11)] = 3;
        slot.HiddenQueued[TemplateIDType(19)] = 1;
        return slot;
    }
    // The slot began three minutes ago, which replaces the start 47 minutes ahead set above. Every
    // queued player is now listed by ID and no hidden counts are left.
    slot.Timeslot.StartTime = TimeZk::UtcNow() - TimeSpan::FromMinutes(3);
    slot.VisibleQueued[TemplateIDType(11)] = {Pid(1), Pid(3), Pid(5)};
    slot.VisibleQueued[TemplateIDType(19)] = {Pid(2), Pid(4)};
    // The outcome accounts for all five queued players. On template 11, players 1 and 3 get this
    // game, which leaves player 5 over.
    slot.GamesMade.push_back({.GameID = GameIDType(1'000'412),
                              .GameName = "Season 7 game 1000412",
                              .Players = {{Pid(1), kWarWolves}, {Pid(3), kRavens}},
                              .TemplateID = TemplateIDType(11)});
    // Player 5, the odd one out of three, wins without a game.
    slot.FreeWins.emplace(Pid(5), TemplateIDType(11));
    // Players 2 and 4 queued for the team template and got no game.
    slot.Timeslot.SetNoGamesMadeForList({{Pid(2), TemplateIDType(19)}, {Pid(4), TemplateIDType(19)}});
    return slot;
}

GetClanWarReturn WarReturn(bool withTimeslot, bool news = false) {
    GetClanWarReturn war{.MostRecentMidnight = TimeZk::UtcNow().Date(),
                         .War = Season(),
                         .YourClanOpt = ClanWarClan{.ClanID = kWarWolves, .ClanWarID = kSeason},
                         .YourClanTerritories = 1,
                         .YourClanUnassignedWins = 1};
    // Without this the reply has no active timeslot, which is the difference between the season
    // sample and the countdown sample. The slot used is one that has not started.
    if (withTimeslot) {
        war.ActiveTimeSlotOpt = Timeslot(false);
    }
    if (news) {
        const std::vector<TerritoryIDType> territories = SomeTerritories();
        // Rank 2 falls in the range from 2 to 3, so the reward text repeats that row of the
        // season's settings. The season attached here is a finished one, unlike the running season
        // of the reply itself.
        war.UnclaimedFinalRanks.push_back({.Claimed = false,
                                           .FinalRank = 2,
                                           .Rewards = R"([{"RankMin":2,"RankMax":3,"Type":"EpicArtifact","Value":2}])",
                                           .War = Season(true)});
        // Two earned territories with different rewards: the first carries the one-territory
        // reward from the settings, and the second an empty list, so the news covers a territory
        // that brings nothing extra.
        war.UnclaimedTerritories.push_back({.Claimed = false,
                                            .ClanID = kWarWolves,
                                            .MapID = WarMap(),
                                            .Rewards = R"([{"NumTerritories":1,"Type":"APBoost","Value":0.1}])",
                                            .TerritoryID = territories.front()});
        war.UnclaimedTerritories.push_back({.Claimed = false,
                                            .ClanID = kWarWolves,
                                            .MapID = WarMap(),
                                            .Rewards = "[]",
                                            .TerritoryID = territories[1]});
    }
    return war;
}

/// Ada of the Wolves, signed in.
TestClient& AsAda(Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    // The clan is set on the signed-in player before any scene opens, so the scenes see the viewer
    // as one of the Wolves.
    client.SignInAs(1, "Ada").ClanID = kWarWolves;
    // The server's clock is known, as it is once the client has heard from the server.
    ServerTimeVM::GotServerTime(TimeZk::UtcNow(), Stopwatch());
    return client;
}

/// The season's picture as the server draws it, from the war map's packed territory picture: three clans, each
/// holding a few territories around where it began.
Bytes DrawnSeason() {
    const std::shared_ptr<const MapDetails> map = test::PackagedMap(WarMap());
    // The file is stored compressed, so it is read whole and unpacked before the index image can
    // be parsed from it.
    const TerritoryIndexImage territories = TerritoryIndexImage::Read(CompressionUtility::DecompressBytes(
        engine::ReadWholeFile(engine::ResourceDirectory() / TerritoryIndexImage::PathOf(WarMap()))));
    const std::vector<TerritoryIDType> ids = SomeTerritories();
    Dictionary<TerritoryIDType, std::uint32_t> held;
    // Each clan starts at the first, middle or last territory of the list and may take 6, 4 or 3
    // of them, 13 at most.
    const std::pair<TerritoryIDType, int> clans[] = {{ids.front(), 6}, {ids[ids.size() / 2], 4}, {ids.back(), 3}};
    for (std::size_t clan = 0; clan < std::size(clans); ++clan) {
        const auto color = static_cast<std::uint32_t>(GameColor::BaseColors()[clan].IntColor());
        std::deque<TerritoryIDType> next{clans[clan].first};
        // Spreads outwards breadth first, so a clan's land stays connected. The pop is in the
        // loop's own step and therefore also runs after a continue; without it, a territory that
        // is already held would stay at the front for ever. Only a newly taken territory counts,
        // and a clan that runs out of neighbours stops short of its number.
        for (int taken = 0; taken < clans[clan].second && !next.empty(); next.pop_front()) {
            if (held.contains(next.front())) {
                continue;
            }
            held.emplace(next.front(), color);
            ++taken;
            // Neighbours are queued unchecked, so one can be queued twice or already belong to
            // another clan. The test at the top of the loop drops it when its turn comes.
            for (const TerritoryIDType neighbour : Keys(map->Territories.at(next.front()).ConnectedTo)) {
                next.push_back(neighbour);
            }
        }
    }
    return server::SeasonPicture::Paint(territories, held);
}

/// Pictures of seasons come from the server's files; here, every one is the drawn season.
void ServeSeasonPictures() {
    // Replaces the shared fetcher, so it has to be in place before a scene asks for pictures. The
    // season is drawn once, when the lambda is made, and each matching address gets those same
    // bytes; any other address fails at once.
    ImageUtility::Fetcher() = [picture = DrawnSeason()](const std::string& url, std::size_t, auto done, auto fail) {
        if (url.find("/Data/ClanWar/") != std::string::npos) {
            done(picture);
        } else {
            fail("Not found");
        }
    };
}

const Sample kSeasons("clan-wars/seasons", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    ClanWarsScene::Init(client.Stack());
    std::vector<ClanWarInfo> seasons;
    // Counts down from 7 to 5, so the newest season comes first. The month follows from the ID:
    // season 7 started in month 12 and season 5 in month 10.
    for (int id = kSeason; id >= 5; --id) {
        ClanWarInfo info{.StartedDate = DateTime::Utc({2026, 5 + id, 1}), .WarID = id};
        // The current season is still being played and has no winner. Season 6 goes to the Wolves
        // and season 5 to the Ravens.
        if (id < kSeason) {
            info.WinningClanOpt = id == 5 ? kRavens : kWarWolves;
            info.WinningClanNameOpt = id == 5 ? "Ravens of the North" : "The <b>Grey</b> Wolves";
        }
        seasons.push_back(info);
    }
    client.Server.Take(Message::GetClanWarsAsync).Answer(std::optional(seasons));
    client.Settle();
});

const Sample kSeasonsDrawn("clan-wars/seasons-drawn", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    // Comes after the client is made and before the scene opens, since the scene may ask for
    // pictures as soon as it has its list.
    ServeSeasonPictures();
    ClanWarsScene::Init(client.Stack());
    std::vector<ClanWarInfo> seasons;
    for (int id = kSeason; id >= 5; --id) {
        // Season 5 has ThumbnailRev 0 and the two newer ones have 9, so one list shows both cases.
        ClanWarInfo info{.StartedDate = DateTime::Utc({2026, 5 + id, 1}), .ThumbnailRev = id == 5 ? 0 : 9, .WarID = id};
        if (id < kSeason) {
            info.WinningClanOpt = kWarWolves;
            info.WinningClanNameOpt = "The <b>Grey</b> Wolves";
        }
        seasons.push_back(info);
    }
    client.Server.Take(Message::GetClanWarsAsync).Answer(std::optional(seasons));
    client.Settle();
});

const Sample kSeasonsEmpty("clan-wars/seasons-empty", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    ClanWarsScene::Init(client.Stack());
    client.Server.Take(Message::GetClanWarsAsync).Answer(std::optional(std::vector<ClanWarInfo>()));
    client.Settle();
});

// The shared path for season pages that need no step between signing in and opening the scene. The
// scene gets no data of its own, so the reply passed in decides what the page shows.
TestClient& OpenSeason(Driver& ui, GetClanWarReturn data) {
    TestClient& client = AsAda(ui);
    ClanWarScene::Init(std::nullopt, client.Stack());
    client.Server.Take(Message::GetClanWarAsync).Answer(std::optional(std::move(data)));
    client.Settle();
    return client;
}

const Sample kSeasonDrawn("clan-wars/season-drawn", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    // This step has to fall between signing in and opening the scene, which is why the sample
    // doesn't go through OpenSeason.
    ServeSeasonPictures();
    GetClanWarReturn data = WarReturn(true);
    data.War.ThumbnailRev = 3;
    ClanWarScene::Init(std::nullopt, client.Stack());
    client.Server.Take(Message::GetClanWarAsync).Answer(std::optional(std::move(data)));
    client.Settle();
});

const Sample kSeasonPage("clan-wars/season", [](Driver& ui) { OpenSeason(ui, WarReturn(true)); });
const Sample kSeasonCountdown("clan-wars/season-countdown", [](Driver& ui) { OpenSeason(ui, WarReturn(false)); });

const Sample kSeasonFinished("clan-wars/season-finished", [](Driver& ui) {
    GetClanWarReturn data = WarReturn(false);
    data.War = Season(true);
    // With no entry for the viewer's clan, the page shows a finished season in which that clan
    // took no part.
    data.YourClanOpt.reset();
    OpenSeason(ui, data);
});

const Sample kNews("clan-wars/news", [](Driver& ui) {
    // The client first, which starts the caches afresh, then the maps they find.
    TestClient& client = AsAda(ui);
    test::InstallPackagedMaps();
    ClanWarScene::Init(std::nullopt, client.Stack());
    client.Server.Take(Message::GetClanWarAsync).Answer(std::optional(WarReturn(true, true)));
    // The reply contains unclaimed ranks and territories, which bring up the news dialog. The
    // sample waits for the dialog itself, as it may appear some time after the reply.
    ui.WaitUntil([&] { return client.Showing<ClanWarNewsDialog>() != nullptr; });
    client.Settle();
});

const Sample kRewards("clan-wars/rewards", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    // The rewards are read from the data passed in, so there is no request to answer.
    ClanWarRewardsScene::Init(WarReturn(true), client.Stack());
    client.Settle();
});

void OpenTimeslot(Driver& ui, bool started) {
    TestClient& client = AsAda(ui);
    // The scene is opened by the same ID that the reply carries. The flag only changes the reply,
    // from a slot that is still filling to one whose games have been made.
    ClanWarTimeslotScene::Init(client.Stack(), kTimeslot);
    client.Server.Take(Message::GetClanWarTimeslotAsync).Answer(std::optional(Timeslot(started)));
    client.Settle();
}

const Sample kTimeslotPage("clan-wars/timeslot", [](Driver& ui) { OpenTimeslot(ui, false); });
const Sample kTimeslotStarted("clan-wars/timeslot-started", [](Driver& ui) { OpenTimeslot(ui, true); });

GetClanWarClanReturn WolvesGames() {
    const std::vector<TerritoryIDType> territories = SomeTerritories();
    GetClanWarClanReturn data{.PlayerMetadata = People()};
    data.TemplateNames.emplace(TemplateIDType(11), "Strategic 1v1");
    data.TemplateNames.emplace(TemplateIDType(19), "Strategic 2v2");
    // Appends one game to the reply. The team size follows from the template, 2 for template 19
    // and 1 otherwise, and a missing gameID leaves the GameID unset, as for a win without an
    // opponent.
    const auto game = [&](int id, int timeslot, int templateID, std::optional<int> gameID,
                          Dictionary<PlayerIDType, ClanIDType> players, std::optional<ClanIDType> winner,
                          std::optional<TerritoryIDType> territory) {
        ClanWarGame made{.ID = id,
                         .TeamSize = templateID == 19 ? 2 : 1,
                         .TemplateID = TemplateIDType(templateID),
                         .TerritoryID = territory,
                         .TimeslotID = timeslot,
                         .WinningClanID = winner};
        if (gameID) {
            made.GameID = GameIDType(*gameID);
        }
        made.SetPlayersDict(players);
        data.Games.push_back(made);
    };
    // Games 1 and 2 are both won in timeslot 420 and count towards the same territory, the second
    // with a single player and no game behind it. The first territory in WarMapReturn lists the
    // same pair of wins, so the two have to agree.
    game(1, 420, 11, 1'000'300, {{Pid(1), kWarWolves}, {Pid(3), kRavens}}, kWarWolves, territories.front());
    game(2, 420, 11, std::nullopt, {{Pid(2), kWarWolves}}, kWarWolves, territories.front());
    // A team game that the Wolves lost, so it has a winner but no territory for them.
    game(3, 425, 19, 1'000'350, {{Pid(1), kWarWolves}, {Pid(2), kWarWolves}, {Pid(3), kRavens}, {Pid(4), kRavens}},
         kRavens, std::nullopt);
    // No winner yet: a game of the current timeslot that is still being played.
    game(4, 431, 11, 1'000'412, {{Pid(1), kWarWolves}, {Pid(5), kOwls}}, std::nullopt, std::nullopt);
    return data;
}

const Sample kPlayers("clan-wars/players", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    // The map is passed to the scene as an argument, so the packaged maps must be installed before
    // the call.
    test::InstallPackagedMaps();
    ClanWarPlayersScene::Init(kSeason, kWarWolves, "The <b>Grey</b> Wolves", test::PackagedMap(WarMap()),
                              client.Stack());
    client.Server.Take(Message::GetClanWarClanAsync).Answer(std::optional(WolvesGames()));
    client.Settle();
});

const Sample kGames("clan-wars/games", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    // Building the games also installs the packaged maps, which the lookup in the call below
    // relies on. It must therefore stay ahead of that call.
    const GetClanWarClanReturn data = WolvesGames();
    // The games and the reply they came from are both passed in, so nothing is fetched. The
    // callback goes by the clan alone and ignores the player, so everyone who played for the
    // Wolves is selected.
    ClanWarGamesScene::Init(
        kWarWolves, "The <b>Grey</b> Wolves games", data.Games, data, test::PackagedMap(WarMap()),
        [](PlayerIDType, ClanIDType clan) { return clan == kWarWolves; }, client.Stack());
    client.Settle();
});

const Sample kWarNotifications("clan-wars/notifications", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    ClanWarNotificationsScene::Init(WarReturn(true), client.Stack());
    client.Settle();
});

GetClanWarMapReturn WarMapReturn() {
    const std::vector<TerritoryIDType> territories = SomeTerritories();
    GetClanWarMapReturn data{.PlayerMetadata = People(), .War = Season()};
    data.Clans = {{.ID = kWarWolves, .Name = "The <b>Grey</b> Wolves"},
                  {.ID = kRavens, .Name = "Ravens of the North"},
                  {.ID = kOwls, .Name = "Night Owls"}};
    // Each row belongs to a clan above by its ClanID, so a clan added to one list needs a row in
    // the other. The colour sits here because it belongs to the clan's part in this season.
    data.ClanWars = {{.ClanID = kWarWolves, .ClanWarID = kSeason, .ColorOpt = GameColor::FromIndex(0)},
                     {.ClanID = kRavens, .ClanWarID = kSeason, .ColorOpt = GameColor::FromIndex(3)},
                     {.ClanID = kOwls, .ClanWarID = kSeason, .ColorOpt = GameColor::FromIndex(7)}};
    // The index picks both the territory and the day it was earned: index 0 gives 10 December and
    // index 5 gives 15 December, so it must stay at 21 or below for a valid date. The games arrive
    // as a JSON array in text form and are pasted into the metadata as they are, so they have to
    // be well formed.
    const auto earned = [&](std::size_t index, ClanIDType clan, std::vector<PlayerIDType> by, std::string games) {
        ClanWarTerritory territory{.ClanID = clan,
                                   .ClanWarID = kSeason,
                                   .DateEarned = DateTime::Utc({2026, 12, 10 + static_cast<int>(index), 14, 5}),
                                   .Metadata = R"({"Source":"ClanWarWins","Games":)" + games + "}",
                                   .TerritoryID = territories[index]};
        territory.SetContributorsList(by);
        data.Territories.push_back(territory);
    };
    // Two wins from timeslot 420, the second without a gid because no game was played for it. Both
    // players who won them are listed as contributors.
    earned(0, kWarWolves, {Pid(1), Pid(2)}, R"([{"ts":420,"gid":1000300},{"ts":420}])");
    earned(1, kWarWolves, {Pid(1)}, R"([{"ts":425,"gid":1000350}])");
    earned(5, kRavens, {Pid(3)}, R"([{"ts":426,"gid":1000360}])");
    return data;
}

// Takes the client from the caller, who may need it afterwards to act on the open map. The maps
// are installed before the scene opens, and the wait is for the scene itself, since it need not be
// showing as soon as the reply is in.
void OpenMap(Driver& ui, TestClient& client) {
    test::InstallPackagedMaps();
    ClanWarMapScene::Init(kSeason, client.Stack());
    client.Server.Take(Message::GetClanWarMapAsync).Answer(std::optional(WarMapReturn()));
    ui.WaitUntil([&] { return client.Showing<ClanWarMapScene>() != nullptr; });
    client.Settle();
}

const Sample kMap("clan-wars/map", [](Driver& ui) { OpenMap(ui, AsAda(ui)); });

const Sample kMapTerritory("clan-wars/map-territory", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    OpenMap(ui, client);
    // Calls the click handler directly, so no position on the map has to be worked out. The first
    // territory is the one that the reply gives to the Wolves with two contributors, so its
    // details have something to list.
    client.Shown<ClanWarMapScene>().TerritoryClickedHandler(SomeTerritories().front());
    client.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
