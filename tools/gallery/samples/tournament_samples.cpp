/*
 * Stages the tournament screens: lists, page, bracket, players, settings, chat, the creation
 * wizard and the invitations. Make builds a tournament with its players, and Elimination,
 * DoubleElimination and RoundRobin add games to it. AsAda signs in player 1, who is also the host
 * in Make. Scenes that load their own data are opened first and their request is then taken from
 * the fake server and answered, while others are handed the finished tournament. Dates are counted
 * from the present, so the times shown relative to it stay alike from run to run.
 */
#include <fmt/format.h>

#include "client/screens/tournaments/create_tournament_scene.hpp"
#include "client/screens/tournaments/tournament_bracket_scene.hpp"
#include "client/screens/tournaments/tournament_scene.hpp"
#include "client/screens/tournaments/tournaments_scene.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/mod_game.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/clans/clan.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/players/player_summaries.hpp"
#include "shared/protocol/quickmatch/quickmatch_records.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/model/builders.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::Pid;
using test::TestClient;

// Shared by the tournament, its players, its games and its chat messages, so that they all refer
// to one another.
constexpr int kTournament = 77;

// Other code counts on there being eight names. They differ in length and script, and the last has
// tags in it, to try the layouts with awkward names.
const char* const kNames[] = {"Ada",   "Björn Järvinen", "美咲", "Oleg Petrovich Vasilenko-Smirnov",
                              "Nadia", "Tomás",          "Ife",  "<b>Zed</b>"};

// Player IDs start at 1, so ID 1 is Ada with tag 11 and level 13. From ID 9 the names repeat: 9
// gives (9 - 1) % 8 = 0, Ada again. An ID of 0 would index at -1.
PlayerInfo2 Info(int id) {
    return {.Name = kNames[(id - 1) % 8], .Tag = 10 + id, .Level = 10 + id * 3};
}

/// A tournament of `players` who joined, Ada hosting it.
Tournament Make(TournamentType type, int rounds, int players, TournamentState state) {
    auto settings = std::make_shared<TournamentSettings>();
    // Assigns just the base part of the settings from the template. It overwrites that whole part,
    // so the tournament's own values are set after it.
    static_cast<GameStartSettings&>(*settings) = GameStartSettings::CreateFromTemplate(
        BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template(), false);
    // The name holds a closing noparse tag and bold tags, so each page that prints it shows how it
    // treats markup in a name.
    settings->Name = "Winter </noparse><b>Cup</b>";
    settings->StartedBy = Pid(1);
    settings->StartedByInfo = std::make_shared<const PlayerInfo2>(Info(1));
    settings->TemplateIDUsed = TemplateIDType(BuiltInTemplate::Default);
    settings->TemplateName = "Strategic 1v1";
    settings->Created = TimeZk::UtcNow() - TimeSpan::FromDays(3);
    // The second field has two meanings: the number of rounds in an elimination, the number of
    // teams in a round robin. RoundRobinGamesAtOnce is 1 for a round robin and 0 otherwise.
    Tournament t{.ID = kTournament,
                 .NumberOfRoundsOrNumberOfTeams = rounds,
                 .RoundRobinGamesAtOnce = type == TournamentType::RoundRobin ? 1 : 0,
                 .ServerTime = TimeZk::UtcNow(),
                 .Settings = settings,
                 .StartDate = TimeZk::UtcNow() + TimeSpan::FromHours(5),
                 .State = state,
                 .TeamSize = 1,
                 .TeamsPerGame = 2,
                 .Type = type};
    t.IsOpenTournament = OpenTournamentEnum::Open;
    for (int id = 1; id <= players; ++id) {
        TournamentPlayer player{.Player = Info(id), .PlayerID = Pid(id), .TournamentID = kTournament};
        player.State = TournamentPlayerState::Playing;
        t.Players.emplace(Pid(id), player);
    }
    // One more player is invited but has not joined, with the next free ID. Make with 3 players
    // thus gives four entries in Players, and code that walks them has to reckon with the extra
    // one.
    TournamentPlayer invited{.Player = Info(players + 1), .PlayerID = Pid(players + 1), .TournamentID = kTournament};
    invited.State = TournamentPlayerState::Invited;
    t.Players.emplace(invited.PlayerID, invited);
    return t;
}

// Builds one game from pairs of player number and state. Rounds and positions count from 0, and
// the losers flag sets apart a game that has the same round and position in the other bracket.
TournamentGame Game(int id, int round, int position, std::vector<std::pair<int, GamePlayerState>> players,
                    bool losers = false) {
    // The two IDs differ on purpose: ID is the game's number within the tournament, and GameID is
    // that plus 1000, so game 3 has GameID 1003.
    TournamentGame game{.GameID = GameIDType(1000 + id),
                        .ID = id,
                        .IsLosersBracket = losers,
                        .PositionFromTop = position,
                        .RoundNumber = round,
                        .TournamentID = kTournament};
    TournamentGameInfo info;
    // One winner makes the game finished. With nobody marked Won it counts as still being played,
    // which is also the outcome for an empty list.
    bool finished = false;
    for (const auto& [player, state] : players) {
        info.Players.emplace(Pid(player), state);
        finished = finished || state == GamePlayerState::Won;
    }
    info.State = finished ? GameState::Finished : GameState::Playing;
    game.GameInfo = std::move(info);
    return game;
}

constexpr auto Won = GamePlayerState::Won;
// Lost stands for Eliminated, and no other way of leaving a game is used in these tables.
constexpr auto Lost = GamePlayerState::Eliminated;
constexpr auto Playing = GamePlayerState::Playing;

/// Eight players in three rounds: the first round played, the second half played.
Tournament Elimination() {
    Tournament t = Make(TournamentType::SingleElimination, 3, 8, TournamentState::Playing);
    // The winners at positions 0 and 1 meet at position 0 of the next round, those at 2 and 3 at
    // position 1. So 1 plays 3, and 6 plays 4. That last game is still open, which is why there is
    // no final yet.
    t.Games = {Game(1, 0, 0, {{1, Won}, {5, Lost}}), Game(2, 0, 1, {{3, Won}, {7, Lost}}),
               Game(3, 0, 2, {{2, Lost}, {6, Won}}), Game(4, 0, 3, {{4, Won}, {8, Lost}}),
               Game(5, 1, 0, {{1, Won}, {3, Lost}}), Game(6, 1, 1, {{6, Playing}, {4, Playing}})};
    return t;
}

Tournament DoubleElimination() {
    Tournament t = Make(TournamentType::DoubleElimination, 2, 4, TournamentState::Playing);
    // Players 3 and 4 lost in the first round and meet in game 4, the only one in the losers'
    // bracket. It has round 0 and position 0 like game 1, and only the flag keeps them apart.
    t.Games = {Game(1, 0, 0, {{1, Won}, {3, Lost}}), Game(2, 0, 1, {{2, Won}, {4, Lost}}),
               Game(3, 1, 0, {{1, Playing}, {2, Playing}}), Game(4, 0, 0, {{3, Won}, {4, Lost}}, true)};
    return t;
}

Tournament RoundRobin() {
    // Five here is the number of teams, and with a team size of 1 also the number of players.
    Tournament t = Make(TournamentType::RoundRobin, 5, 5, TournamentState::Playing);
    t.IsOpenTournament = OpenTournamentEnum::Closed;
    int id = 1;
    for (int a = 1; a <= 5; ++a) {
        // Starting b above a gives each pair once, so 5 * 4 / 2 = 10 games.
        for (int b = a + 1; b <= 5; ++b) {
            // The first six games, from 1-2 to 2-4, are over, and the last four are still being
            // played.
            const bool played = id <= 6;
            // An even sum lets the lower number win: 1-3 adds up to 4 and goes to 1, while 1-2
            // adds up to 3 and goes to 2. This leaves players 1 and 2 with two wins each, and 3
            // and 4 with one each.
            t.Games.push_back(Game(id, 0, id - 1,
                                   {{a, played ? (a + b) % 2 == 0 ? Won : Lost : Playing},
                                    {b, played ? (a + b) % 2 == 0 ? Lost : Won : Playing}}));
            ++id;
        }
    }
    return t;
}

// Condenses a tournament into the record that the lists show. `mine` is the signed-in player's own
// state, or nullopt when that player has no part in it.
TournamentInfo InfoOf(const Tournament& t, std::optional<TournamentPlayerState> mine) {
    TournamentInfo info{.CreatedByInfoOpt = Info(1),
                        .DirectBoot = TimeSpan::FromDays(2),
                        .MapID = t.Settings->MapID,
                        .Name = t.Settings->Name,
                        .NumPlayersAccepted = static_cast<int>(t.PlayingPlayers().size()),
                        .NumRounds = t.NumberOfRoundsOrNumberOfTeams,
                        .PlayerState = mine,
                        .State = t.State,
                        .TeamSize = t.TeamSize,
                        .TeamsPerGame = t.TeamsPerGame,
                        .TournamentID = t.ID,
                        .Type = t.Type};
    info.Settings = GameInfoSettings::Create(*t.Settings, nullptr);
    return info;
}

// The driver keeps the client, so the reference stays good after the return. Use this once per
// sample, as each call makes another client.
TestClient& AsAda(Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(1, "Ada").TournamentLimit = 5;
    return client;
}

TestClient& OpenPage(Driver& ui, Tournament t) {
    TestClient& client = AsAda(ui);
    // The scene is given just the ID and asks the server for the rest. The ID has to be read here,
    // before the tournament is moved into the answer.
    TournamentScene::Init(client.Stack(), t.ID);
    client.Server.Take(Message::GetTournamentDetailsAsync)
        .Answer(std::optional(GetTournamentDetailsReturn{.Tournament = std::move(t)}));
    client.Settle();
    return client;
}

const Sample kList("tournaments/list", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    TournamentsScene::Init(client.Stack());
    Tournament waiting = Make(TournamentType::SingleElimination, 3, 5, TournamentState::WaitingForPlayers);
    // NumResults matches the player's own two tournaments and leaves out the open one, which
    // travels in a list of its own.
    MyTournamentsReturn mine{.NumResults = 2, .ServerTime = TimeZk::UtcNow()};
    mine.Tournaments = {InfoOf(Elimination(), TournamentPlayerState::Playing),
                        InfoOf(RoundRobin(), TournamentPlayerState::Invited)};
    // The player has no state in the open tournament. It gets another name and a coin structure,
    // so it can be told from the two rows above.
    TournamentInfo open = InfoOf(waiting, std::nullopt);
    open.Name = "Open ladder warm-up";
    open.CoinStructureOpt = TournamentCoinStructure::Create(208, TournamentType::SingleElimination, 8, 10, 0, 1, 2);
    mine.OpenTournaments = {open};
    client.Server.Take(Message::GetMyTournamentsAsync).Answer(std::optional(mine));
    client.Settle();
});

const Sample kListEmpty("tournaments/list-empty", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    TournamentsScene::Init(client.Stack());
    // The server does answer here, with no tournaments in either list, so the picture shows an
    // empty list and not one that is still loading.
    client.Server.Take(Message::GetMyTournamentsAsync)
        .Answer(std::optional(MyTournamentsReturn{.ServerTime = TimeZk::UtcNow()}));
    client.Settle();
});

const Sample kWaiting("tournaments/page-waiting", [](Driver& ui) {
    Tournament t = Make(TournamentType::SingleElimination, 2, 3, TournamentState::WaitingForPlayers);
    t.SetPrizesDict({{1, 56}, {2, 25}});
    // The settings sit behind a shared pointer, so a copy is given the entry fee and then put in
    // place of the old object.
    t.Settings = [&] {
        auto settings = std::make_shared<TournamentSettings>(*t.Settings);
        settings->CoinEntryFee = 10;
        return settings;
    }();
    OpenPage(ui, t);
});

/// The hint of the first of the tournament's setting icons, under the pointer.
const Sample kIconHint("tournaments/page-icon-hint", [](Driver& ui) {
    TestClient& client = OpenPage(ui, Elimination());
    // The hint needs time under a resting pointer, so the clock is moved on after the hover and
    // before the picture.
    client.Ui.Hover(client.Shown<TournamentScene>().SettingsIconsContainer->Child(0));
    client.Advance(600);
});

const Sample kPlaying("tournaments/page-playing", [](Driver& ui) { OpenPage(ui, Elimination()); });

// No request is answered here, since the scene gets the whole tournament directly. The three
// bracket samples differ only in the tournament they pass.
TestClient& OpenBracket(Driver& ui, const Tournament& t) {
    TestClient& client = AsAda(ui);
    TournamentBracketScene::Init(t, client.Stack());
    client.Settle();
    return client;
}

const Sample kBracket("tournaments/bracket-single", [](Driver& ui) { OpenBracket(ui, Elimination()); });
const Sample kBracketDouble("tournaments/bracket-double", [](Driver& ui) { OpenBracket(ui, DoubleElimination()); });
const Sample kBracketRR("tournaments/bracket-round-robin", [](Driver& ui) { OpenBracket(ui, RoundRobin()); });

const Sample kPlayers("tournaments/players", [](Driver& ui) {
    Tournament t = Elimination();
    t.State = TournamentState::Finished;
    int rank = 1;
    // The ranks run 1, 2, 3 and then stay at 3, so six of the eight players share the third rank.
    // The invited player is passed over without using up a rank.
    for (TournamentPlayer& player : Values(t.Players)) {
        if (player.State == TournamentPlayerState::Playing) {
            player.WinningRank = std::min(rank++, 3);
        }
    }
    AsAda(ui).Push<TournamentPlayersScene>(t);
});

const Sample kTeams("tournaments/select-team", [](Driver& ui) {
    Tournament t = Make(TournamentType::SingleElimination, 2, 3, TournamentState::WaitingForPlayers);
    t.TeamSize = 2;
    // Integer division puts players together in pairs: 0, 0, 1, 1. Three joined and one invited
    // player therefore make two full teams of the size set above.
    int team = 0;
    for (TournamentPlayer& player : Values(t.Players)) {
        player.TeamID = TeamIDType(team++ / 2);
    }
    AsAda(ui).Push<SelectTournamentTeamScene>(t, [](TeamIDType) {});
});

const Sample kSettings("tournaments/settings", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    test::InstallPackagedMaps();
    Tournament t = Elimination();
    auto settings = std::make_shared<TournamentSettings>(*t.Settings);
    // The mod's ID has to match the one in the answer below, since it is what ties the loaded mod
    // to this tournament.
    settings->Mods[ModIDType(41)] = ModGame{.ModID = ModIDType(41)};
    t.Settings = settings;
    TournamentSettingsScene::Init(t, client.Stack());
    // The request for the mods may not be out when Init returns, so the sample waits until it is
    // pending before taking it.
    ui.WaitUntil([&] {
        const auto pending = client.Server.Pending();
        return std::ranges::find(pending, Message::GetModsByIDAsync.Type) != pending.end();
    });
    Mod beacons = Mod::Create(ModIDType(41), PlayerIDType(5), "Beacons", std::nullopt);
    // The mod brings a small Lua script that puts one line of text on the settings page, so a
    // mod's own part of the page is in the picture.
    beacons.SetCodeFiles({{"Client_PresentSettingsUI.lua",
                           {.Code = "function Client_PresentSettingsUI(rootParent)\n"
                                    "    UI.CreateLabel(rootParent).SetText('Beacons burn for 3 turns, then go out')\n"
                                    "end"}}});
    client.Server.Take(Message::GetModsByIDAsync).Answer(std::optional(std::vector<Mod>{std::move(beacons)}));
    // The scene is waited for only after the answer, since it may need the mods before it can
    // show. The scrolling below needs it on screen and settled.
    ui.WaitUntil([&] { return client.Showing<TournamentSettingsScene>() != nullptr; });
    client.Settle();
    ui.Wheel("Inner", -40);
});

const Sample kChat("tournaments/chat", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    const Tournament t = Elimination();
    TournamentChatScene::Init(t, client.Stack());
    std::vector<GameMessage> messages;
    const char* const lines[] = {"Good luck everyone!", "Round two starts once Oleg's game is done.",
                                 "<b>not bold</b> and </noparse> stays literal", "gg"};
    // The messages are 40, 30, 20 and 10 minutes old, oldest first. Even ones come from player 1,
    // who is signed in, and odd ones from player 4, so both sides of the chat appear.
    for (int i = 0; i < 4; ++i) {
        messages.push_back({.Date = TimeZk::UtcNow() - TimeSpan::FromMinutes(40 - i * 10),
                            .FromPlayerID = Pid(i % 2 == 0 ? 1 : 4),
                            .ID = 100 + i,
                            .Message = lines[i],
                            .TournamentID = kTournament});
    }
    client.Server.Take(Message::GetTournamentChatAsync).Answer(std::optional(messages));
    client.Settle();
});

const Sample kPast("tournaments/past", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    PastTournamentsScene::Init(client.Stack());
    // The answer claims 65 results but carries three, as a single page of a longer list would.
    MyTournamentsReturn page{.NumResults = 65, .ServerTime = TimeZk::UtcNow()};
    Tournament finished = Elimination();
    finished.State = TournamentState::Finished;
    for (int i = 0; i < 3; ++i) {
        page.Tournaments.push_back(InfoOf(finished, TournamentPlayerState::Playing));
    }
    client.Server.Take(Message::GetMyTournamentsAsync).Answer(std::optional(page));
    client.Settle();
});

// The wizard asks for the server's time when it opens, and that is answered before any choice is
// clicked. Callers go on from its first step.
TestClient& OpenWizard(Driver& ui) {
    TestClient& client = AsAda(ui);
    CreateTournamentScene::Init(client.Stack());
    client.Server.Take(Message::GetServerTimeAsync).Answer(TimeZk::UtcNow());
    client.Settle();
    return client;
}

const Sample kWizard("tournaments/create-public-or-private", [](Driver& ui) { OpenWizard(ui); });

const Sample kWizardSize("tournaments/create-size", [](Driver& ui) {
    TestClient& client = OpenWizard(ui);
    // The buttons are pressed in the order in which the wizard brings up its steps, as each is
    // there only once the step before is done.
    client.Click("PublicBtn");
    client.Click("MultiDayBtn");
    client.Click("SEButton");
    client.Settle();
});

const Sample kWizardCoins("tournaments/create-coins", [](Driver& ui) {
    TestClient& client = OpenWizard(ui);
    client.Click("PublicBtn");
    client.Click("MultiDayBtn");
    client.Click("SEButton");
    client.Click("NextBtn");
    // Going on from the size step of a public tournament sends this request, and the coin step
    // follows its answer.
    client.Server.Take(Message::OpenTournamentsStatusAsync).Answer(10);
    client.Settle();
});

const Sample kWizardTemplate("tournaments/create-template", [](Driver& ui) {
    TestClient& client = OpenWizard(ui);
    client.Click("PrivateBtn");
    // The private path sends this request before it goes on, unlike the public one in the samples
    // above, so the answer must come before the next click.
    client.Server.Take(Message::CanCreateTournamentAsync).Answer(true);
    client.Settle();
    client.Click("MultiDayBtn");
    client.Click("SEButton");
    client.Click("NextBtn");
    test::InstallPackagedMaps();
    GetQuickmatchTemplatesReturn offered;
    // Each template goes into both lists under the same ID, once with its details and once with
    // its rank. Adding it to only one would leave that entry without its other half.
    for (const auto id : {BuiltInTemplate::Default, BuiltInTemplate::Cmdr}) {
        const GameTemplate played = BuiltInTemplate::GetBuiltInTemplate(id).Template();
        offered.TemplateInfos.push_back(GameTemplateInfo::CreateFromExisting(
            played, GameInfoSettings::Create(played, nullptr), false, false, false, played.FogLevel, false));
        offered.Templates.push_back({.Rank = 1, .TemplateID = played.ID});
    }
    client.Server.Take(Message::GetQuickmatchTemplatesAsync).Answer(std::optional(offered));
    client.Settle();
});

const Sample kInvite("tournaments/invite", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    client.Push<TournamentForwardInvitesScene>(std::make_shared<Tournament>(
        Make(TournamentType::SingleElimination, 3, 3, TournamentState::WaitingForPlayers)));
    client.Click("AddFriendsBtn");
    GetFriendsReturn friends{.ServerTime = TimeZk::UtcNow()};
    // Friends 2 to 4 are already in the tournament, 4 being the invited one, and 5 to 7 are not.
    // Friend 6 may not join tournaments. The names are indexed without wrapping, so the IDs must
    // stay within 1 to 8.
    for (int id = 2; id <= 7; ++id) {
        PlayerInfo f{.CanJoinTournaments = id != 6,
                     .Level = 5 + id,
                     .Name = kNames[id - 1],
                     .PlayerID = Pid(id),
                     .TimesPlayedWithYou = 10 - id};
        friends.Players.push_back(f);
    }
    client.Server.Take(Message::GetFriendsAsync).Answer(std::optional(friends));
    client.Settle();
});

const Sample kInviteFromClan("tournaments/invite-from-clan", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    client.Push<TournamentForwardInvitesScene>(std::make_shared<Tournament>(
        Make(TournamentType::SingleElimination, 3, 3, TournamentState::WaitingForPlayers)));
    client.Click("AddClanBtn");
    std::vector<Clan> clans;
    for (const char* name : {"Owls", "Les Loups de Montréal", "<b>Bears</b>", "北の狼"}) {
        // The size is read before the clan is added, so the order counts from 0 and the ID from 1:
        // the first clan has 0 and 1, the fourth 3 and 4.
        clans.push_back({.ClanWarOrderBy = static_cast<int>(clans.size()),
                         .ID = ClanIDType(static_cast<int>(clans.size()) + 1),
                         .Name = name});
    }
    client.Server.Take(Message::GetClansAsync).Answer(std::optional(clans));
    client.Settle();
});

const Sample kInviteSearch("tournaments/invite-search", [](Driver& ui) {
    TestClient& client = AsAda(ui);
    client.Push<TournamentForwardInvitesScene>(std::make_shared<Tournament>(
        Make(TournamentType::SingleElimination, 3, 3, TournamentState::WaitingForPlayers)));
    client.Click("SearchBtn");
    // The field is filled before the click, which sends the search with this text.
    client.Fill("PlayerNameInput", "Nad");
    client.Click(client.Shown<TournamentInviteSearchScene>().SearchBtn);
    PlayerSearchReturn found;
    // The remainder gives the names at 3, 4 and 5, each put after "Nadia" so that it fits the text
    // searched for. The middle result, 11, may not join tournaments.
    for (int id = 10; id <= 12; ++id) {
        found.Results.push_back({.CanJoinTournaments = id != 11,
                                 .Level = id,
                                 .Name = fmt::format("Nadia {}", kNames[id % 7]),
                                 .PlayerID = Pid(id)});
    }
    client.Server.Take(Message::PlayerSearchAsync).Answer(std::optional(found));
    client.Settle();
});

const Sample kInvited("tournaments/invited", [](Driver& ui) {
    // Make adds one invited player, number 4, so this list has an entry without any further setup.
    Tournament t = Make(TournamentType::SingleElimination, 3, 3, TournamentState::WaitingForPlayers);
    AsAda(ui).Push<TournamentInvitedOrDeclinedScene>(t, TournamentPlayerState::Invited);
});

const Sample kRRTeam("tournaments/round-robin-team", [](Driver& ui) {
    const Tournament t = RoundRobin();
    // Takes the first team of the round robin, whose ten games give it both finished and open ones
    // if it is among players 2 to 5. GetTeams must return at least one team, as front() is
    // undefined on an empty list.
    AsAda(ui).Push<TournamentRRTeamScene>(t, TournamentUtility::GetTeams(t).front());
});

}  // namespace
}  // namespace quorvel::gallery
