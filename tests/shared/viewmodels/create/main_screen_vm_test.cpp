#include "shared/viewmodels/create/main_screen_vm.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/lobby_message_types.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/map/map_family.hpp"
#include "shared/protocol/games/lobby_records.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/create/tournaments/tournament_steps.hpp"
#include "shared/viewmodels/notices/rules_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/saved_spe.hpp"
#include "shared/viewmodels/singleplayer/spe_vm.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr MapIDType kMainScreenVmMap{52};

PlayerInvite MainScreenVmInvite(std::string who, int team = NoTeam.GetValue()) {
    return PlayerInvite{.InviteString = std::move(who), .Team = TeamIDType(team)};
}

struct MainScreen : testing::Test, FakeClient {
    MapDetails Map = CreateGridMap({.Territories = 12, .ID = kMainScreenVmMap});
    CreateVM Create;
    MainScreenVM VM;
    std::vector<std::string> Shown;
    std::vector<GameIDType> Opened;
    std::vector<int> Tournaments;
    MainScreenVM::InviteGroups Groups;
    LocalGamePtr Local;

    MainScreen() {
        SignInAs(7, "Ada");
        Map.FamilyForClient = MapFamily{.CreatedBy = PlayerIDType(99)};
        SPEVM::Init({.LaunchGame = [this](StackRef, LocalGamePtr game) { Local = std::move(game); }});
        Create.Main = [this] { return &VM; };
    }
    ~MainScreen() override { EXPECT_THAT(Waits, IsEmpty()); }

    void Begin(CreateMode mode, std::vector<PlayerInvite> invites) {
        Resources[fmt::format("Maps/{}.map", kMainScreenVmMap)] = SerializeBinaryHelper(Map);
        GameTemplate t;
        t.ID = TemplateIDType(90'001);
        t.MapID = kMainScreenVmMap;
        t.TemplateName = "Mine";
        t.Name = "Duel";
        t.RankedGame = false;
        t.InvitedPlayers = std::move(invites);
        Create.Init(Stack, mode, &t, false);
        VM.Init(Create,
                {
                    .SetGameNameVisible = [this](bool visible) { Shown.push_back(visible ? "name" : "no name"); },
                    .SetPersonalMessageOpt = [this](const auto& header,
                                                    const auto&) { Shown.push_back(header.value_or("-")); },
                    .SetGameName = [this](const std::string& name) { Shown.push_back(name); },
                    .SetPlayersOpt = [this](const auto& groups) { Groups = groups; },
                    .RefreshMap = [this](const MapDetails&) { Shown.push_back("map"); },
                    .ShowMultiPlayerGameOpt = [this](GameIDType id) { Opened.push_back(id); },
                    .ShowCreatedTournamentOpt = [this](int id) { Tournaments.push_back(id); },
                });
        Advance();
    }
    GameTemplate& Settings() { return Create.Settings(); }
    void Click() {
        Popups.clear();
        VM.CreateGameClicked();
        Advance();
    }
};

TEST_F(MainScreen, NamesTheGameAfterThePlayerWithinFiftyCharacters) {
    EXPECT_EQ(MainScreenVM::DefaultGameName(CreateMode::Tournament), "Ada's tournament");
    SignIn::CurrentPlayer().Name = std::string(46, 'n');
    const std::string name = MainScreenVM::DefaultGameName(CreateMode::MultiPlayer);
    EXPECT_EQ(name, std::string(46, 'n') + "'...");
    SignIn::DoSignOut();
    EXPECT_EQ(MainScreenVM::DefaultGameName(CreateMode::MultiPlayer), "Quorvel game");
}

TEST_F(MainScreen, ShowsTheSettingsBeingBuilt) {
    Begin(CreateMode::MultiPlayer,
          {MainScreenVmInvite("7", 0), MainScreenVmInvite("friend@mail.example", 1), MainScreenVmInvite("9", 0)});
    Shown.clear();
    VM.Refresh({});
    Advance();
    EXPECT_THAT(Shown, ElementsAre("You may enter a personal message to associate with this game.", "Duel", "map"));
    ASSERT_EQ(Groups.size(), 2u);
    EXPECT_EQ(Groups[0].second.size(), 2u);
}

TEST_F(MainScreen, HidesTheNameOfACustomSinglePlayerGame) {
    Begin(CreateMode::CustomSinglePlayerGame, {});
    EXPECT_THAT(Shown, ElementsAre("no name"));
}

TEST_F(MainScreen, CreatesAMultiPlayerGameAndOpensIt) {
    Begin(CreateMode::MultiPlayer, {MainScreenVmInvite("7"), MainScreenVmInvite("8")});
    int resets = 0;
    Create.ResetOpt = [&] { ++resets; };
    Map.StateForClient = MapState::Testing;
    Click();
    EXPECT_THAT(Waits, ElementsAre("Creating game..."));
    const auto call = Server.Take(Message::CreateGameAsync);
    EXPECT_EQ(std::get<1>(call.Arguments).size(), 2u);
    call.Answer(CreateGameReturn{.GameID = GameIDType(4321), .VacationEnded = true});
    EXPECT_THAT(Opened, ElementsAre(GameIDType(4321)));
    EXPECT_EQ(resets, 1);
    EXPECT_THAT(Popups, ElementsAre(testing::StartsWith("This action has ended your vacation.")));
}

TEST_F(MainScreen, ShowsTheServersRefusal) {
    Begin(CreateMode::MultiPlayer, {MainScreenVmInvite("7"), MainScreenVmInvite("8")});
    Click();
    Server.Take(Message::CreateGameAsync).Fail(ErrorTypes::TooFewPlayers);
    EXPECT_THAT(Popups, ElementsAre(testing::StartsWith("You've invited too few players")));
    EXPECT_THAT(Opened, IsEmpty());
}

TEST_F(MainScreen, AGameWithAnInviteCodeInvitesNobodyYetKeepsThePlayersChosen) {
    Begin(CreateMode::MultiPlayer, {MainScreenVmInvite("7")});
    Create.GameInviteCodeOpt = "abc";
    Click();
    const auto call = Server.Take(Message::CreateGameAsync);
    EXPECT_THAT(std::get<1>(call.Arguments), IsEmpty());
    EXPECT_EQ(std::get<3>(call.Arguments).GameInviteCode, "abc");
    call.Fail(ErrorTypes::GameInviteCodeKeyNotFound);
    EXPECT_THAT(Popups, ElementsAre(testing::StartsWith("This invite code has expired.")));
    EXPECT_EQ(Settings().InvitedPlayers.size(), 1u) << "Switching back to direct invites loses nothing";
}

TEST_F(MainScreen, RefusesPlayersThatDoNotFitBeforeAskingTheServer) {
    struct Case {
        std::vector<PlayerInvite> Invites;
        int DivideInto;
        const char* Popup;
    };
    const std::vector<Case> cases = {
        {{MainScreenVmInvite("7")}, 0, "You must invite at least two players."},
        {{MainScreenVmInvite("7"), MainScreenVmInvite(PlayerInvite::AIPlayer)},
         0,
         "In multi-player, you must invite at least two human"},
        {{MainScreenVmInvite("7", 0), MainScreenVmInvite("8", 0)}, 0, "You cannot put all players on the same team."},
        {{MainScreenVmInvite("7"), MainScreenVmInvite("8"), MainScreenVmInvite("9")},
         3,
         "You are diving your players into teams of 3, yet you only added 3 "
         "players. You should add at least 6 players"},
    };
    Begin(CreateMode::MultiPlayer, {});
    for (const Case& c : cases) {
        Settings().InvitedPlayers = c.Invites;
        Settings().AtStartDivideIntoTeamsOf = c.DivideInto;
        Click();
        EXPECT_THAT(Popups, ElementsAre(testing::StartsWith(c.Popup)));
    }
    Settings().InvitedPlayers = {MainScreenVmInvite("7"), MainScreenVmInvite("8"), MainScreenVmInvite("9"),
                                 MainScreenVmInvite("10")};
    Click();
    EXPECT_THAT(Server.Pending(), ElementsAre(MessageTypes::CreateGame));
    Server.Take(Message::CreateGameAsync).Answer(CreateGameReturn{.GameID = GameIDType(5)});
}

TEST_F(MainScreen, ChecksAMegaGameOnTheDeviceAndSendsItsPrice) {
    Map = CreateGridMap({.Territories = 200, .ID = kMainScreenVmMap});
    Map.FamilyForClient = MapFamily{};
    Begin(CreateMode::MultiPlayer, {MainScreenVmInvite("7")});
    Create.MegaGamePlayers = 39;
    Click();
    EXPECT_THAT(Popups, ElementsAre("Mega games must be at least 40 players."));
    Create.MegaGamePlayers = 61;
    Settings().Mods[ModIDType(3)] = ModGame{.ModID = ModIDType(3)};
    VM.CreateGame4();
    ASSERT_EQ(Prompts.size(), 1u);
    Choose("Yes");
    Advance();
    EXPECT_TRUE(Settings().Mods.empty());
    EXPECT_TRUE(Create.TemplateCustomized);
    const auto call = Server.Take(Message::CreateMegaGameAsync);
    EXPECT_EQ(std::get<1>(call.Arguments), 61);
    EXPECT_EQ(std::get<2>(call.Arguments), 310);
    EXPECT_EQ(Settings().InvitedPlayers.size(), 1u);
    call.Answer(CreateGameReturn{.GameID = GameIDType(6)});
}

TEST_F(MainScreen, WarnsOfSlowFixedTeamsOnceARun) {
    Begin(CreateMode::MultiPlayer, {MainScreenVmInvite("7", 0), MainScreenVmInvite(PlayerInvite::OpenSeat, 1)});
    Settings().NumberOfFixedTeams = 2;
    Click();
    ASSERT_EQ(Prompts.size(), 1u);
    EXPECT_THAT(Prompts.front().Message, testing::StartsWith("Fixed team games fill very slowly."));
    Choose("Cancel");
    EXPECT_THAT(Server.Pending(), IsEmpty());
    Click();
    Choose("Yes");
    Advance();
    Server.Take(Message::CreateGameAsync).Answer(CreateGameReturn{.GameID = GameIDType(5)});
    Click();
    EXPECT_THAT(Prompts, IsEmpty());
    Server.Take(Message::CreateGameAsync).Answer(CreateGameReturn{.GameID = GameIDType(6)});
}

TEST_F(MainScreen, AnEntryFeeMeansADuelWithoutCode) {
    Begin(CreateMode::MultiPlayer, {MainScreenVmInvite("7"), MainScreenVmInvite("8"), MainScreenVmInvite("9")});
    Settings().CoinEntryFee = 10;
    Create.GameInviteCodeOpt = "abc";
    Click();
    EXPECT_THAT(Popups, ElementsAre(testing::StartsWith("Games with an entry fee cannot invite by code.")));
    Create.GameInviteCodeOpt.reset();
    Click();
    EXPECT_THAT(Popups, ElementsAre(testing::StartsWith("Only 1v1 games are possible")));
}

TEST_F(MainScreen, OpenSeatsNeedThePlayerToHaveAgreedToTheRules) {
    std::vector<std::string> leads;
    Action agreed;
    RulesVM::Init([&](StackRef, const std::string& lead, Action cont) {
        leads.push_back(lead);
        agreed = cont;
    });
    SignIn::CurrentPlayer().AgreedToRules = 2;
    Begin(CreateMode::MultiPlayer, {MainScreenVmInvite("7"), MainScreenVmInvite(PlayerInvite::OpenSeat)});
    Click();
    ASSERT_EQ(leads.size(), 1u);
    EXPECT_THAT(leads[0], testing::HasSubstr("multiple coin accounts"));
    EXPECT_THAT(Server.Pending(), IsEmpty());
    RulesVM::RecordRulesAcceptedLocally();
    agreed();
    Advance();
    Server.Take(Message::CreateGameAsync).Answer(CreateGameReturn{.GameID = GameIDType(5)});
    Click();
    EXPECT_EQ(leads.size(), 1u);
    Server.Take(Message::CreateGameAsync).Answer(CreateGameReturn{.GameID = GameIDType(6)});
}

TEST_F(MainScreen, StartsACustomSinglePlayerGameOnTheDevice) {
    Begin(CreateMode::CustomSinglePlayerGame, {MainScreenVmInvite(PlayerInvite::LocalNonSignedInPlayer)});
    ASSERT_TRUE(Create.AddSPEAIsIfNeeded());
    Click();
    ASSERT_TRUE(Local);
    EXPECT_EQ(Local->Game.Players.size(), 4u);
    EXPECT_EQ(Local->Game.LinkedSettings().Name, "Single-player game");

    // Left in the middle for this screen, that game is offered before another takes its place.
    Local->Game.NumberOfTurns = 3;
    SavedSPE::SaveGame(*Local);
    const GameIDType first = Local->Game.ID;
    Click();
    ASSERT_EQ(Prompts.size(), 1u);
    EXPECT_EQ(Prompts.front().Message, "Do you want to resume your previous game?");
    Choose("No, start a new game");
    Advance();
    ASSERT_TRUE(Local);
    EXPECT_NE(Local->Game.ID, first);
}

TEST_F(MainScreen, CreatesAPrivateTournamentWithoutCoins) {
    Begin(CreateMode::Tournament, {});
    TournamentPublicOrPrivateScreenVM publicOrPrivate(Create);
    TournamentSettingsScreenVM shape(Create);
    TournamentPaceScreenVM pace(Create);
    publicOrPrivate.IsPublicTournament = false;
    shape.NumRoundsOrNumTeams = 2;
    pace.StartIn = TimeSpan::FromHours(2);
    Create.TournamentPublicOrPrivate = [&] { return &publicOrPrivate; };
    Create.TournamentSettingsScreen = [&] { return &shape; };
    Create.TournamentPaceScreen = [&] { return &pace; };
    Settings().CoinEntryFee = 30;
    Click();
    const auto call = Server.Take(Message::CreateTournamentAsync);
    EXPECT_EQ(std::get<2>(call.Arguments).CoinEntryFee, 0);
    EXPECT_EQ(std::get<5>(call.Arguments), 2);
    EXPECT_FALSE(std::get<9>(call.Arguments));
    EXPECT_EQ(std::get<11>(call.Arguments), TimeSpan::FromHours(2));
    call.Answer(77);
    EXPECT_THAT(Tournaments, ElementsAre(77));
}

}  // namespace
}  // namespace quorvel::test
