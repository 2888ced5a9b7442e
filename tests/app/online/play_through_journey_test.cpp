#include <algorithm>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/live_screen.hpp"
#include "client/live/menu/live_menu.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/playing_status.hpp"
#include "client/live_dialogs/end_game/end_game_dialog.hpp"
#include "client/screens/account/profile/full_profile_scene.hpp"
#include "client/screens/account/sign_in/sign_up_scenes.hpp"
#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/create/players/manage_players_scene.hpp"
#include "client/screens/games/lobby/lobby.hpp"
#include "client/screens/games/open_games/open_games_scene.hpp"
#include "client/screens/main_menu/community_tab.hpp"
#include "client/screens/main_menu/ladder_scene.hpp"
#include "client/screens/main_menu/multi_player_tab.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/controls/tab_strip.hpp"
#include "engine/controls/toggle.hpp"
#include "server/game_server.hpp"
#include "server/net/server_options.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/color_distance.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/game_server/wire_client.hpp"

namespace quorvel {
namespace {

using testing::HasSubstr;

constexpr const char* kPassword = "Play-Through-6620";
const std::string kGameName = "Ridge of Three";
constexpr int kStartingCoins = 100;
/// What Ada adds to the prize, of which the winner gets nine tenths.
constexpr int kExtraCoins = 30;
constexpr int kPrize = 27;

/// New players, each on a device of their own, against a server that gives every new account some coins: Ada and
/// Cassia on their desktops, Brannoc on his phone. A player's device quits when the next one starts, and the player
/// signs in on it again to go on, as one who comes back to a game of days does.
struct APlayThrough : test::OnlineFixture {
    APlayThrough()
        : OnlineFixture([](server::ServerOptions& options) {
              options.StartingCoins = kStartingCoins;
              // The games that the server keeps open by itself, as the installed server does.
              options.BuiltInAutoGames = true;
          }) {}

    static std::string EmailOf(const std::string& name) { return name + "@play.example"; }

    void NewDevice(const std::string& name) {
        Screen = name == "Brannoc" ? test::kPhoneScreen : test::kDesktopScreen;
        Start();
    }
    void SignUpOnADevice(const std::string& name) {
        NewDevice(name);
        SignUp(name, EmailOf(name), kPassword);
    }
    void SignInOnADevice(const std::string& name) {
        NewDevice(name);
        SignInWithEmail(EmailOf(name), kPassword);
    }

    /// Opens the game from the player's list of games, on the device that they have just signed in on.
    test::LevelPlayer& OpenTheGame(const std::string& name) {
        Click("Multi-player");
        Game().Ui.WaitUntil(
            [&] {
                if (!Game().Ui.HasTextContaining(name)) {
                    Game().Click(Game().Shown<MultiPlayerTab>().RefreshBtn);
                }
                return Game().Ui.HasTextContaining(name);
            },
            TimeSpan::FromSeconds(20));
        Click(name);
        return EnterTheGame();
    }

    /// The player's turn begins: what the bar's balloons say, one balloon for each thing to do.
    void ExpectOneBalloonForTheDeployment() {
        std::vector<std::string> deploying;
        for (const std::string& text : Game().Ui.Texts()) {
            if (text.starts_with("Deploy your ")) {
                deploying.push_back(text);
            }
        }
        EXPECT_EQ(deploying.size(), 1u) << fmt::format("{}", fmt::join(deploying, " | "));
    }

    /// Deploys the turn's armies on a territory of ours beside a neutral one, and sends all but one of them at it.
    /// Tells the two.
    std::pair<TerritoryIDType, TerritoryIDType> DeployAndAttack(test::LevelPlayer& player) {
        for (const auto& [id, standing] : player.Standing().Territories) {
            if (!player.Ours(id)) {
                continue;
            }
            for (const TerritoryIDType next : Keys(player.Map().Territory(id).ConnectedTo)) {
                if (player.Standing().Territories.at(next).IsNeutral()) {
                    Click("Deploy");
                    player.DeployOn(id, player.Income());
                    Click("Attack/Transfer");
                    player.ClickOn(id);
                    player.ClickOn(next);
                    player.ClickOkay();
                    return {id, next};
                }
            }
        }
        throw std::runtime_error("No territory of ours borders a neutral one");
    }

    /// The orders list's line of each move, as the player reads it.
    static std::vector<std::string> MovesIn(test::LevelPlayer& player) {
        std::vector<std::string> moves;
        for (const std::string& order : player.OrdersEntered()) {
            if (order.find(" will ") != std::string::npos) {
                moves.push_back(order);
            }
        }
        return moves;
    }

    void Surrender(test::LevelPlayer& player) {
        Click(player.Screen().MenuBtn);
        Click(std::string(LiveMenu::kSurrenderItem));
        Click("Yes, I give up");
        Game().Ui.WaitUntil([&] { return player.VM().Links.RequireUs().State != GamePlayerState::Playing; },
                            TimeSpan::FromSeconds(30));
    }

    /// The game's end, as its dialog tells the player once it is over.
    EndGameDialog& GameOver() {
        Game().Ui.WaitUntil([this] { return Game().Showing<EndGameDialog>() != nullptr; }, TimeSpan::FromSeconds(30));
        Await();
        return Game().Shown<EndGameDialog>();
    }

    /// The player's own profile, from the account menu.
    FullProfileScene& OwnProfile() {
        Click("AccountBtn");
        Click("Profile");
        Game().Ui.WaitUntil([this] { return Game().Showing<FullProfileScene>() != nullptr; },
                            TimeSpan::FromSeconds(20));
        Await();
        return Game().Shown<FullProfileScene>();
    }

    /// The 1 v 1 ladder's page, from its rankings at the foot of the community tab, which come into sight as the
    /// player scrolls down to them.
    LadderScene& OpenTheOneVersusOneLadder() {
        Click("Community");
        Game().Ui.WaitUntil([this] { return Game().Showing<CommunityTab>() != nullptr; }, TimeSpan::FromSeconds(20));
        Await();
        CommunityTab& tab = *Game().Showing<CommunityTab>();
        const auto rankings = [&]() -> engine::Object* {
            for (engine::Object* ladder : tab.LaddersContainer->Children()) {
                if (ladder->IsActiveInHierarchy() && ContainsText(*ladder, "1 v 1 Ladder Rankings")) {
                    return ladder;
                }
            }
            return nullptr;
        };
        Game().Ui.WaitUntil(
            [&] {
                if (!rankings()) {
                    Game().Ui.Wheel(tab.Owner().RequireInChildren<engine::ScrollView>(), -10);
                }
                return rankings() != nullptr;
            },
            TimeSpan::FromSeconds(20));
        Click(*rankings()->Find("ViewLadderBtn"));
        Game().Ui.WaitUntil([this] { return Game().Showing<LadderScene>() != nullptr; }, TimeSpan::FromSeconds(20));
        Await();
        return Game().Shown<LadderScene>();
    }

    static bool ContainsText(const engine::Object& object, std::string_view part) {
        return std::ranges::any_of(object.GetAllInChildren<engine::Label>(), [&](const engine::Label* label) {
            return label->PlainText().find(part) != std::string::npos;
        });
    }

    /// Whether the players panel marks the player as one whom the game waits for.
    bool MarkedAsAwaited(const std::string& name) { return Game().Ui.HasTextContaining("* " + name); }

    void MakeTheGame();
};

void APlayThrough::MakeTheGame() {
    Click("Multi-player");
    Click("Create game");
    CreateGame& create = Game().Shown<CreateGame>();
    ASSERT_TRUE(create.BuildingSettings->RankedGame) << "a new game counts unless it is made a practice game";
    Game().Fill(create.GameNameBox, kGameName);
    Game().Fill(create.ExtraCoinsBox, std::to_string(kExtraCoins));

    // Brannoc by name, and a seat that anyone may take, for Cassia.
    Click(create.ChangePlayersBtn);
    ManagePlayersScene& players = Game().Shown<ManagePlayersScene>();
    Click(players.Tabs->Tab(2));
    Game().Fill(players.SearchBox, "Brannoc");
    Click(players.SearchBtn);
    Game().Ui.WaitUntil([&] { return players.SearchBubbles->ChildCount() > 0; }, TimeSpan::FromSeconds(20));
    Click(*players.SearchBubbles->Children().front()->Find("AddToGameBtn"));
    Click(players.Tabs->Tab(1));
    Click(*players.OpenSeatBubbles->Children().front()->Find("AddToGameBtn"));
    Look("play-through-players");
    Click(players.OkayBtn);
    Look("play-through-create");
    Click(Game().Shown<CreateGame>().CreateGameBtn);
    AgreeToTheRules();
    ASSERT_NE(Game().Showing<Lobby>(), nullptr) << Game().AlertText().value_or("no lobby");
    EXPECT_TRUE(Game().Ui.HasTextContaining("Brannoc"));
    EXPECT_FALSE(Game().Ui.HasTextContaining("no longer being advertised"));
    Look("play-through-lobby");
}

TEST_F(APlayThrough, ThreeNewPlayersJoinByInvitationOpenSeatAndCodeAndPlayARankedGameToItsEnd) {
    SignUpOnADevice("Brannoc");
    // Cassia types Brannoc's address first, by mistake: the message points to the link beside the form.
    NewDevice("Cassia");
    Click("AccountBtn");
    Click("Sign in");
    Click("Create a free account");
    SignUpScene& form = Game().Shown<SignUpScene>();
    Game().Fill(form.NameBox, "Cassia");
    Game().Fill(form.EmailBox, EmailOf("Brannoc"));
    Game().Fill(form.Password1Box, kPassword);
    Game().Fill(form.Password2Box, kPassword);
    Click(form.SignUpBtn);
    EXPECT_THAT(Game().AlertText(), testing::Optional(HasSubstr("already in use.  Please use the log-in link")));
    Look("play-through-email-in-use");
    Click("Okay");
    EXPECT_TRUE(form.SignInBtn->Owner().IsActiveInHierarchy()) << "the link that the message names";
    Game().Fill(form.EmailBox, EmailOf("Cassia"));
    Click(form.SignUpBtn);
    Dismiss("Welcome to Quorvel!");
    SignUpOnADevice("Ada");
    const PlayerIDType ada = SignIn::CurrentPlayer().ID;
    MakeTheGame();

    // Brannoc finds his invitation among his games, on his phone, and joins.
    SignInOnADevice("Brannoc");
    Click("Multi-player");
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining(kGameName); }, TimeSpan::FromSeconds(20));
    Click(kGameName);
    Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    Click(Game().Shown<Lobby>().JoinBtn);
    bool picked = AgreeToTheRules();
    Look("play-through-lobby-joined");

    // Cassia takes the open seat from the open games, which fills the game, and it starts.
    SignInOnADevice("Cassia");
    Click("Multi-player");
    Click("Open games");
    Game().Ui.WaitUntil(
        [this] {
            if (!Game().Ui.HasTextContaining(kGameName)) {
                Game().Click(Game().Shown<OpenGamesScene>().RefreshBtn);
            }
            return Game().Ui.HasTextContaining(kGameName);
        },
        TimeSpan::FromSeconds(20));
    Look("play-through-open-games");
    // A game that the server keeps open by itself has just been made: its lobby advertises its seats.
    const std::vector<std::string> shown = Game().Ui.Texts();
    const auto autoGame =
        std::ranges::find_if(shown, [](const std::string& text) { return text.starts_with("Auto game "); });
    ASSERT_NE(autoGame, shown.end());
    Click(*autoGame);
    Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    EXPECT_FALSE(Game().Ui.HasTextContaining("no longer being advertised"));
    Look("play-through-auto-game-lobby");
    Back();
    Click(kGameName);
    Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    Click(Game().Shown<Lobby>().JoinBtn);
    picked = AgreeToTheRules() || picked;
    test::LevelPlayer& cassias = EnterTheGame();
    const int first = cassias.VM().Links.GameDetails().NumberOfTurns;
    EXPECT_TRUE(cassias.VM().Links.Settings->RankedGame);
    EXPECT_EQ(cassias.VM().Links.GameDetails().Players.size(), 3u);
    // Three colours of chance that no two look alike on the map, unless a player picked one.
    if (!picked) {
        std::vector<GameColor> colors;
        for (const GamePlayer& seat : Values(cassias.VM().Links.GameDetails().Players)) {
            EXPECT_GT(NearestDifference(seat.Color.value(), colors), kColorsLookAlike) << seat.DisplayName();
            colors.push_back(seat.Color.value());
        }
    }
    EXPECT_TRUE(MarkedAsAwaited("Ada")) << "nobody has committed yet";
    ExpectOneBalloonForTheDeployment();
    Look("play-through-first-turn");
    DeployAndCommit();
    EXPECT_FALSE(MarkedAsAwaited("Cassia"));
    LeaveTheGame();

    // Brannoc's first online game, on his phone.
    SignInOnADevice("Brannoc");
    test::LevelPlayer& brannocs = OpenTheGame(kGameName);
    ExpectOneBalloonForTheDeployment();
    Look("play-through-first-turn-phone");
    // As he looks around the phases and comes back, one balloon still says what to do.
    PlayingCurrentStatus& bar = *brannocs.Screen().BuildingTurnCurrentStatus->PlayingContainer;
    Click(bar.Phase_Inspect);
    Click(bar.Phase_Deploy);
    ExpectOneBalloonForTheDeployment();
    DeployAndCommit();
    LeaveTheGame();

    // Ada's commit ends the turn; at the next, the game waits for all three again.
    SignInOnADevice("Ada");
    test::LevelPlayer& adas = OpenTheGame(kGameName);
    EXPECT_FALSE(MarkedAsAwaited("Brannoc"));
    EXPECT_FALSE(MarkedAsAwaited("Cassia"));
    const auto [home, taken] = DeployAndAttack(adas);
    EXPECT_THAT(MovesIn(adas), testing::ElementsAre(HasSubstr("will attack")));
    Click(adas.Screen().BuildingTurnCurrentStatus->CommitButton());
    Await();
    Game().Ui.WaitUntil(
        [&] {
            if (Game().Ui.Has("Skip")) {
                Game().Click("Skip");
            }
            return adas.VM().Links.GameDetails().NumberOfTurns > first && adas.VM().IsIn(LiveStateKind::BuildingTurn);
        },
        TimeSpan::FromSeconds(60));
    Game().Settle();
    for (const char* name : {"Ada", "Brannoc", "Cassia"}) {
        EXPECT_TRUE(MarkedAsAwaited(name)) << name << " has not committed the new turn";
    }
    // The capture earned her a piece of a card, which she looks at.
    Look("play-through-card-piece");
    Click("Done");
    Look("play-through-second-turn");
    // What she took is hers now: a move onto it can only be a transfer, and says so.
    ASSERT_TRUE(adas.Ours(taken)) << "the attack failed";
    Click("Deploy");
    adas.DeployOn(home, adas.Income());
    Click("Attack/Transfer");
    adas.ClickOn(home);
    adas.ClickOn(taken);
    adas.ClickOkay();
    EXPECT_THAT(MovesIn(adas), testing::ElementsAre(HasSubstr("will transfer to")));
    Look("play-through-transfer");
    LeaveTheGame();
    (void)brannocs;

    // Brannoc gives up, then Cassia, and Ada has won.
    SignInOnADevice("Brannoc");
    Surrender(OpenTheGame(kGameName));
    LeaveTheGame();
    SignInOnADevice("Cassia");
    test::LevelPlayer& last = OpenTheGame(kGameName);
    Surrender(last);
    Game().Ui.WaitUntil([&] { return last.VM().Links.IsFinished(); }, TimeSpan::FromSeconds(30));
    EXPECT_EQ(last.VM().Links.GameDetails().Players.at(ada).State, GamePlayerState::Won);
    GameOver();
    Look("play-through-game-over-lost");
    Click(Game().Shown<EndGameDialog>().FooterCloseBtn);
    LeaveTheGame();
    BackToMenu();
    // The loser's profile counts the game, and the ranked game lost.
    OwnProfile();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Played in 1 multi-player game"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Completed 1 ranked game (0 / 1)"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Points earned in last 30 days: 0"));
    Look("play-through-profile-lost");

    // Ada comes back to her game: what she won, on its end and on her profile.
    SignInOnADevice("Ada");
    OpenTheGame(kGameName);
    GameOver();
    EXPECT_TRUE(Game().Ui.HasTextContaining(fmt::format("You earned {} coins for winning this game!", kPrize)));
    EXPECT_TRUE(Game().Ui.HasTextContaining("points from winning this game!"));
    Look("play-through-game-over-won");
    Click(Game().Shown<EndGameDialog>().FooterCloseBtn);
    LeaveTheGame();
    BackToMenu();
    OwnProfile();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Played in 1 multi-player game"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Completed 1 ranked game (1 / 1)"));
    EXPECT_FALSE(Game().Ui.HasTextContaining("Points earned in last 30 days: 0"));
    Look("play-through-profile-won");
    // The coins that she put in, less the winner's nine tenths that came back, as her account menu shows them.
    SignInOnADevice("Ada");
    EXPECT_EQ(SignIn::CurrentPlayer().CachedAvailableCoins, kStartingCoins - kExtraCoins + kPrize);

    // Ada asks Cassia to a game of her own by its invite code, which Cassia types in; Ada starts it.
    BackToMenu();
    Click("Multi-player");
    Click("Create game");
    Click(Game().Shown<CreateGame>().PlayersModeCode);
    Game().Fill(Game().Shown<CreateGame>().GameNameBox, "Ada's code game");
    Click(Game().Shown<CreateGame>().CreateGameBtn);
    AgreeToTheRules();
    ASSERT_NE(Game().Showing<Lobby>(), nullptr) << Game().AlertText().value_or("no lobby");
    const std::string code = Game().Shown<Lobby>().CodeBox->Text();
    ASSERT_FALSE(code.empty());
    Look("play-through-code-lobby");
    SignInOnADevice("Cassia");
    Click("Multi-player");
    JoinWithTheCode(code);
    Click(Game().Shown<Lobby>().JoinBtn);
    AgreeToTheRules();
    EXPECT_TRUE(Game().Ui.HasTextContaining("The game will start when the host clicks the Start Game button."));
    SignInOnADevice("Ada");
    Click("Multi-player");
    Click("Ada's code game");
    Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Cassia"));
    Click(Game().Shown<Lobby>().StartGameBtn);
    test::LevelPlayer& coded = EnterTheGame();
    EXPECT_EQ(coded.VM().Links.GameDetails().Players.size(), 2u);
}

// Two new players join the 1 v 1 ladder from the community tab; the server pairs them in a game of its own making,
// whose end moves the ladder's standings.
TEST_F(APlayThrough, TwoNewPlayersJoinTheOneVersusOneLadderWhoseGameTheServerMakesAndWhoseEndMovesItsStandings) {
    SignUpOnADevice("Brannoc");
    LadderScene& his = OpenTheOneVersusOneLadder();
    EXPECT_FALSE(his.Page().MyTeam.has_value());
    Look("play-through-ladder");
    Click(his.JoinBtn);
    ASSERT_TRUE(Game().Shown<LadderScene>().Page().MyTeam.has_value());
    Look("play-through-ladder-joined");

    // Ada joins too, and the server makes the two of them a game at once.
    SignUpOnADevice("Ada");
    const PlayerIDType ada = SignIn::CurrentPlayer().ID;
    Click(OpenTheOneVersusOneLadder().JoinBtn);
    BackToMenu();
    test::LevelPlayer& adas = OpenTheGame("1 v 1 Ladder");
    EXPECT_TRUE(adas.VM().Links.Settings->RankedGame);
    EXPECT_TRUE(adas.VM().Links.Settings->LadderID.has_value());
    EXPECT_EQ(adas.VM().Links.GameDetails().Players.size(), 2u);
    Look("play-through-ladder-game");
    LeaveTheGame();

    // Brannoc gives up on his phone, and Ada has won.
    SignInOnADevice("Brannoc");
    test::LevelPlayer& his_game = OpenTheGame("1 v 1 Ladder");
    Surrender(his_game);
    Game().Ui.WaitUntil([&] { return his_game.VM().Links.IsFinished(); }, TimeSpan::FromSeconds(30));
    EXPECT_EQ(his_game.VM().Links.GameDetails().Players.at(ada).State, GamePlayerState::Won);
    LeaveTheGame();

    // Her game's end leads to the ladder, where she now stands above him.
    SignInOnADevice("Ada");
    OpenTheGame("1 v 1 Ladder");
    EndGameDialog& ended = GameOver();
    ASSERT_TRUE(ended.ViewLadderBtn);
    ASSERT_TRUE(ended.ViewLadderBtn->Owner().IsActiveInHierarchy());
    Look("play-through-ladder-game-over");
    Click(ended.ViewLadderBtn);
    Game().Ui.WaitUntil([this] { return Game().Showing<LadderScene>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    const LadderPage& page = Game().Shown<LadderScene>().Page();
    ASSERT_EQ(page.Teams.size(), 2u);
    ASSERT_TRUE(page.MyTeam.has_value());
    EXPECT_EQ(page.TeamNames.at(page.Teams[0].ID), "Ada");
    EXPECT_EQ(page.MyTeam->CurrentRank, 1);
    EXPECT_GT(page.Teams[0].CurrentRating, page.Teams[1].CurrentRating);
    Look("play-through-ladder-standings");
}

// A player who committed and waits in the game sees the next turn begin, by push, when the other commits: at its
// start the game waits for both again, and the panel marks both.
TEST_F(APlayThrough, AtATurnsStartThePlayerWhoWaitedForItSeesEveryoneAwaitedAgain) {
    SignUpOnADevice("Cassia");
    const PlayerIDType cassia = SignIn::CurrentPlayer().ID;
    // Ada plays from a device of her own that speaks to the server over the wire.
    test::PostClient wire(Server->Port());
    const SignUpReturn made =
        *wire.Ask(Message::SignUpAsync, EmailOf("Ada"), std::optional<std::string>(), std::string("Ada"), GameColor{3},
                  std::string(kPassword), std::optional<std::string>(), Platform::Tests, std::optional<std::string>(),
                  std::optional<std::string>(), std::optional<Bytes>())
             .Value;
    const PlayerIDType ada = made.PlayerInstance->ID;
    const Auth adas = EncodedAuth(EmailOf("Ada"), made.AuthToken);
    GameStartSettings settings = GameStartSettings::CreateFromTemplate(PlayersTemplate("Duel", ada), true);
    settings.Name = "Awaited";
    const std::vector<PlayerInvite> invites{{.InviteString = fmt::format("{}", ada)},
                                            {.InviteString = fmt::format("{}", cassia)}};
    const GameIDType game = wire.Ask(Message::CreateGameAsync, adas, invites, 0, settings).Require().GameID;

    Click("Multi-player");
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Awaited"); }, TimeSpan::FromSeconds(20));
    Click("Awaited");
    Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    Click(Game().Shown<Lobby>().JoinBtn);
    AgreeToTheRules();
    test::LevelPlayer& player = EnterTheGame();
    const int first = player.VM().Links.GameDetails().NumberOfTurns;
    const int income = player.Income();
    DeployAndCommit();
    EXPECT_FALSE(MarkedAsAwaited("Cassia"));
    EXPECT_TRUE(MarkedAsAwaited("Ada"));

    // Ada deploys her armies, as many as Cassia's on the same rules, and commits.
    const LatestGameInfo latest = wire.Ask(Message::GetLatestGameInfoAuthenticatedAsync, adas, game).Require();
    const auto held = std::ranges::find_if(latest.LatestStanding->Territories,
                                           [&](const auto& each) { return each.second.OwnerPlayerID == ada; });
    ASSERT_NE(held, latest.LatestStanding->Territories.end());
    const OrderList orders{std::make_shared<GameOrderDeploy>(ada, income, held->first)};
    ASSERT_FALSE(wire.Ask(Message::SendOrdersAsync, adas, game, orders, latest.TurnNumber + 1, false, false).Error);

    Game().Ui.WaitUntil(
        [&] {
            for (const char* leave : {"Skip", "Done"}) {
                if (Game().Ui.Has(leave)) {
                    Game().Click(leave);
                }
            }
            return player.VM().Links.GameDetails().NumberOfTurns > first &&
                   player.VM().IsIn(LiveStateKind::BuildingTurn);
        },
        TimeSpan::FromSeconds(60));
    Game().Settle();
    EXPECT_TRUE(MarkedAsAwaited("Cassia"));
    EXPECT_TRUE(MarkedAsAwaited("Ada"));
    EXPECT_EQ(Game().SceneName(), "* Awaited") << "the tab's mark of a turn that waits for her";
    Look("play-through-turn-begins");

    // She commits again and waits on her list of games; the turn that Ada's orders end begins there too.
    DeployAndCommit();
    EXPECT_EQ(Game().SceneName(), "Awaited");
    LeaveTheGame();
    BackToMenu();
    Click("Multi-player");
    EXPECT_FALSE(Game().Ui.HasTextContaining("Your turn for"));
    const LatestGameInfo second = wire.Ask(Message::GetLatestGameInfoAuthenticatedAsync, adas, game).Require();
    ASSERT_FALSE(wire.Ask(Message::SendOrdersAsync, adas, game, orders, second.TurnNumber + 1, false, false).Error);
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Your turn for"); }, TimeSpan::FromSeconds(20));
    Look("play-through-turn-begins-list");
}

}  // namespace
}  // namespace quorvel
