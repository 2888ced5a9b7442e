/*
 * Stages the quickmatch screens for the gallery, each under a name and with a function that drives
 * the client to one state. AsAda starts the game against a fake server and signs a player in, a
 * scene is then opened, and where that scene asks the server for data, the request is taken and
 * answered with canned records before the client settles. A request exists only after the step
 * that sends it, so opening or clicking comes before Take. Templates, Veteran and Pool share the
 * template IDs 11, 1, 19 and 2000014, which must stay in step.
 */
#include "client/screens/quickmatch/leaderboards_scene.hpp"
#include "client/screens/quickmatch/quickmatch_scene.hpp"
#include "client/screens/quickmatch/quickmatch_voting_scenes.hpp"
#include "client/screens/quickmatch/quickmatch_waiting_scene.hpp"
#include "client/screens/quickmatch/templates_scene.hpp"
#include "engine/controls/button.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/quickmatch/quickmatch.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/protocol/fake_server.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::Pid;
using test::TestApp;

/// The whole game on a fake server, which draws the maps' thumbnails as the game ships them.
struct Client {
    // Both members refer to objects kept by the driver, so a Client can be returned by value and
    // dropped while the game runs on.
    TestApp& Game;
    test::FakeServer& Server;

    // Members are initialised in the order they are declared, so the app is made before the fake
    // server, and swapping the two declarations would swap that.
    explicit Client(Driver& ui) : Game(ui.Keep<TestApp>(ui)), Server(ui.Keep<test::FakeServer>()) {}
    void Settle() { Game.Settle(); }
    StackRef Stack() { return Game.Stack(); }
    template <class T>
    T& Shown() {
        return Game.Shown<T>();
    }
    template <class Target>
    void Click(const Target& target) {
        Game.Click(target);
    }
};
using enum QuickmatchPlayerTemplateSetting;

// Map and settings come from the built-in rules, while ID, name and fog level are the caller's.
// HasTeams is true for Strategic2v2 alone, so among the templates below just number 19 has teams.
GameTemplateInfo Info(int id, std::string name, TemplateIDType builtIn, GameFogLevel fog = GameFogLevel::Foggy) {
    const GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(builtIn).Template();
    return {.ID = TemplateIDType(id),
            .Name = std::move(name),
            .MapID = rules.MapID,
            .FogLevel = fog,
            .HasTeams = builtIn == BuiltInTemplate::Strategic2v2,
            .SettingsOpt = GameInfoSettings::Create(rules, nullptr)};
}

// The order counts: the first-time sample takes the front entry, the waiting sample drops the
// last, and the voting sample reads index 3. That last entry also has a name with an accent and
// with tags in it.
std::vector<GameTemplateInfo> Templates() {
    return {Info(11, "Strategic 1v1", BuiltInTemplate::Strategic1v1),
            Info(1, "Classic duel", BuiltInTemplate::Default, GameFogLevel::NoFog),
            Info(19, "Strategic 2v2", BuiltInTemplate::Strategic2v2),
            Info(2000014, "Björn's <b>lightning</b> rounds", BuiltInTemplate::Default, GameFogLevel::ExtremeFog)};
}

QuickmatchPlayerSettings Veteran() {
    QuickmatchPlayerSettings settings{.CachedNumWins = 57,
                                      .MaxCoins = 40,
                                      .MDMaxGamesAtOnce = 3,
                                      .MinCoins = 10,
                                      .PlayerID = Pid(1),
                                      .TemplateRankUnlocked = 12,
                                      .VotesUnlocked = 2};
    // One template for each of the four settings On, RealTimeOnly, MultiDayOnly and Off, so a
    // single picture shows them side by side.
    settings.SetTemplatesDict({{TemplateIDType(11), On},
                               {TemplateIDType(1), RealTimeOnly},
                               {TemplateIDType(19), MultiDayOnly},
                               {TemplateIDType(2000014), Off}});
    // Each rating lies within three points of the mean less two deviations, as in 1654 - 2 * 60 =
    // 1534 beside 1534.26. Templates 19 and 2000014 have no entry, which gives the screens unrated
    // templates too.
    settings.SetRatingsDict({{"Global", {.Rating = 1534.26, .StdDev = 60, .Mean = 1654}},
                             {"RT", {.Rating = 1488.5, .StdDev = 70, .Mean = 1630}},
                             {"1v1", {.Rating = 1522, .StdDev = 70, .Mean = 1660}},
                             {"Template 11", {.Rating = 1610.75, .StdDev = 60, .Mean = 1730}},
                             {"Template 1", {.Rating = 1402.1, .StdDev = 80, .Mean = 1560}}});
    return settings;
}

// The player has the same ID as the settings from Veteran, so those settings are the signed-in
// player's own. The default of 120 coins is above Veteran's MaxCoins of 40.
Client AsAda(Driver& ui, int coins = 120) {
    test::InstallPackagedMaps();
    Client client(ui);
    // Level and coins are filled in before DoSignIn, which is handed the finished player.
    Player ada = Player::Create(Pid(1), std::nullopt, "Ada");
    ada.Level = 23;
    ada.CachedAvailableCoins = coins;
    SignIn::DoSignIn(ada, EncodedAuth("ada@example.com", "token"));
    client.Settle();
    return client;
}

// The answer is taken by value and moved into the reply, so callers can build it in place. Coins
// go through to AsAda, since they belong to the player and not to the settings.
void OpenSettings(Driver& ui, GetQuickmatchSettingsReturn loaded, int coins = 120) {
    Client client = AsAda(ui, coins);
    QuickmatchScene::Open(client.Stack());
    client.Server.Take(Message::GetQuickmatchSettingsAsync).Answer(std::optional(std::move(loaded)));
    client.Settle();
}

const Sample kQuickmatchSettings("quickmatch/settings", [](Driver& ui) {
    OpenSettings(ui, {.Settings = Veteran(), .TemplatesInfo = Templates()});
});

// A newcomer's view: settings just created, template rank 1, one template switched on, no ratings
// and no coins. The template list has just that one entry, to match the dictionary.
const Sample kFirstTime("quickmatch/settings-first-time", [](Driver& ui) {
    QuickmatchPlayerSettings fresh{.PlayerID = Pid(1), .TemplateRankUnlocked = 1};
    fresh.SetTemplatesDict({{TemplateIDType(11), On}});
    OpenSettings(ui, {.JustCreated = true, .Settings = fresh, .TemplatesInfo = {Templates().front()}}, 0);
});

const Sample kQuickmatchWaiting("quickmatch/waiting", [](Driver& ui) {
    Client client = AsAda(ui);
    // The last template is the one Veteran has Off, so dropping it leaves the three that could be
    // waited for.
    std::vector<GameTemplateInfo> waited = Templates();
    waited.pop_back();
    PushScreen<QuickmatchWaitingScene>(client.Stack(), Veteran().RatingsDict(), waited, 4411, true,
                                       QuickmatchWaitingScene::Callbacks{});
    client.Settle();
});

const Sample kTemplates("quickmatch/templates", [](Driver& ui) {
    Client client = AsAda(ui);
    // Starts from the veteran but sets plain On and Off, with no template bound to one pace. The
    // by-pace sample below passes Veteran unchanged, so RealTimeOnly and MultiDayOnly appear
    // there. The callbacks are empty in both, as nothing is saved.
    QuickmatchPlayerSettings settings = Veteran();
    settings.SetTemplatesDict(
        {{TemplateIDType(11), On}, {TemplateIDType(1), On}, {TemplateIDType(19), Off}, {TemplateIDType(2000014), Off}});
    PushScreen<TemplatesScene>(
        client.Stack(), settings, Templates(), [](const TemplatesScene::Templates&) {}, [] {}, [] {});
    client.Settle();
});

const Sample kTemplatesByPace("quickmatch/templates-by-pace", [](Driver& ui) {
    Client client = AsAda(ui);
    PushScreen<TemplatesScene>(
        client.Stack(), Veteran(), Templates(), [](const TemplatesScene::Templates&) {}, [] {}, [] {});
    client.Settle();
});

// Three templates have a fixed rank and no votes, while the fourth has 17 votes and no fixed rank.
// The player's one vote goes to that fourth template, so index 3 of Templates and index 0 of
// YourVotes belong together.
GetQuickmatchTemplatesReturn Pool() {
    GetQuickmatchTemplatesReturn pool{.TemplateInfos = Templates(), .YourSettings = Veteran()};
    pool.Templates = {
        {.CachedNumVotes = 0, .NumPlayers = 2, .Rank = 1, .RankFixed = true, .TemplateID = TemplateIDType(11)},
        {.CachedNumVotes = 0, .NumPlayers = 2, .Rank = 2, .RankFixed = true, .TemplateID = TemplateIDType(1)},
        {.CachedNumVotes = 0, .NumPlayers = 4, .Rank = 3, .RankFixed = true, .TemplateID = TemplateIDType(19)},
        {.CachedNumVotes = 17, .NumPlayers = 2, .Rank = 4, .TemplateID = TemplateIDType(2000014)}};
    pool.YourVotes = {{.NumVotes = 1, .PlayerID = Pid(1), .TemplateID = TemplateIDType(2000014)}};
    return pool;
}

// Returns the client with the voting scene up and its pool loaded, so that callers can go on from
// there.
Client OpenVoting(Driver& ui) {
    Client client = AsAda(ui);
    QuickmatchVotingScene::Open(client.Stack());
    client.Server.Take(Message::GetQuickmatchTemplatesAsync).Answer(std::optional(Pool()));
    client.Settle();
    return client;
}

const Sample kVoting("quickmatch/voting", [](Driver& ui) { OpenVoting(ui); });

const Sample kVotingTemplate("quickmatch/voting-template", [](Driver& ui) {
    Client client = OpenVoting(ui);
    // The voting scene beneath is handed to the template scene by reference, so it has to be found
    // before the new screen is pushed.
    auto& voting = client.Shown<QuickmatchVotingScene>();
    PushScreen<QuickmatchVotingTemplateScene>(client.Stack(), Pool().Templates[3], Templates()[3], Pool().YourVotes[0],
                                              voting);
    client.Settle();
    // This click sends the request for the votes that is answered below.
    client.Click(client.Shown<QuickmatchVotingTemplateScene>().ViewPlayersVotedBtn);
    GetQuickmatchTemplateVotesReturn votes;
    votes.Votes = {{.NumVotes = 3, .PlayerID = Pid(7), .TemplateID = TemplateIDType(2000014)},
                   {.NumVotes = 1, .PlayerID = Pid(1), .TemplateID = TemplateIDType(2000014)}};
    // Voters are named through this table, so each PlayerID in Votes has its entry here.
    votes.PlayerInfo[Pid(7)] = PlayerInfo2{.Name = "Björn Järvinen", .Level = 31};
    votes.PlayerInfo[Pid(1)] = PlayerInfo2{.Name = "Ada", .Level = 12};
    client.Server.Take(Message::GetQuickmatchTemplateVotesAsync).Answer(std::optional(votes));
    client.Settle();
});

const Sample kPropose("quickmatch/propose", [](Driver& ui) {
    Client client = OpenVoting(ui);
    client.Click(client.Shown<QuickmatchVotingScene>().ProposeTemplateBtn);
    std::vector<GameTemplateInfo> mine = {
        Info(2000031, "Ada's quick duel", BuiltInTemplate::Default),
        Info(2000032, "Slow and foggy", BuiltInTemplate::Strategic1v1, GameFogLevel::ExtremeFog)};
    // The request comes from the propose button. Both templates have IDs outside the pool, so
    // neither is already up for voting.
    client.Server.Take(Message::GetTemplatesAsync).Answer(std::optional(mine));
    client.Settle();
});

const Sample kLeaderboards("quickmatch/leaderboards", [](Driver& ui) {
    Client client = AsAda(ui);
    LeaderboardsScene::Open(client.Stack(), Veteran(), Templates());
    // Eight rows out of 138 from offset 0, so the board has more records than this answer carries.
    QuickmatchLeaderboard board{.Offset = 0, .TotalRecords = 138};
    const char* names[] = {"Björn Järvinen", "美咲", "Oleg", "Ada", "<b>Grey</b> Wolf", "Noor", "Kwame", "Lucía"};
    // The bound must match the number of names. Level and rating fall with the place, from level
    // 40 and 1980.04 in the first row to level 19 and 1690.45 in the last.
    for (int at = 0; at < 8; ++at) {
        board.Players.push_back({.Info = PlayerInfo2{.Name = names[at], .Level = 40 - at * 3},
                                 .PlayerID = Pid(10 + at),
                                 .Rating = 1980.04 - at * 41.37});
    }
    client.Server.Take(Message::GetQuickmatchLeaderboardsAsync).Answer(std::optional(board));
    client.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
