#include <algorithm>
#include <fstream>
#include <memory>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/chat/live_chat.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/menu/live_menu.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/playing_status.hpp"
#include "client/live_dialogs/end_game/end_game_dialog.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/screens/account/profile/full_profile_scene.hpp"
#include "client/screens/account/sign_in/sign_up_scenes.hpp"
#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/create/players/manage_players_scene.hpp"
#include "client/screens/create/settings/customize_settings_scene.hpp"
#include "client/screens/create/settings/mods_setting.hpp"
#include "client/screens/games/lobby/lobby.hpp"
#include "client/screens/games/open_games/open_games_scene.hpp"
#include "client/screens/games/past_games/past_games_scene.hpp"
#include "client/screens/main_menu/community_tab.hpp"
#include "client/screens/main_menu/ladder_scene.hpp"
#include "client/screens/main_menu/multi_player_tab.hpp"
#include "client/screens/mods/development/edit_mod_dialog.hpp"
#include "client/screens/mods/development/mod_development_dialog.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/controls/tab_strip.hpp"
#include "engine/controls/toggle.hpp"
#include "server/accounts/accounts.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "server/net/server_options.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/color_distance.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/game_order_event.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/planned_orders.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"

namespace quorvel {
namespace {

using testing::HasSubstr;

constexpr const char* kPlayThroughPassword = "Play-Through-6620";
const std::string kRidgeOfThree = "Ridge of Three";
constexpr int kPlayThroughStartingCoins = 100;
/// What Ada adds to the prize, of which the winner gets nine tenths.
constexpr int kPlayThroughExtraCoins = 30;
constexpr int kPlayThroughPrize = 27;

/// New players, each on a device of their own, against a server that gives every new account some coins: Ada and
/// Cassia on their desktops, Brannoc on his phone. A player's device quits when the next one starts, and the player
/// signs in on it again to go on, as one who comes back to a game of days does.
struct APlayThrough : test::OnlineFixture {
    APlayThrough()
        : OnlineFixture([](server::ServerOptions& options) {
              options.StartingCoins = kPlayThroughStartingCoins;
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
        SignUp(name, EmailOf(name), kPlayThroughPassword);
    }
    void SignInOnADevice(const std::string& name) {
        NewDevice(name);
        SignInWithEmail(EmailOf(name), kPlayThroughPassword);
    }

    /// Opens the game from the player's list of games, on the device that they have just signed in on.
    test::LevelPlayer& OpenTheGame(const std::string& name) {
        ClickMyGame(name);
        return EnterTheGame();
    }

    /// From the create form, its players screen, where Brannoc is invited by name.
    ManagePlayersScene& InviteBrannoc() {
        Click(Game().Shown<CreateGame>().ChangePlayersBtn);
        ManagePlayersScene& players = Game().Shown<ManagePlayersScene>();
        Click(players.Tabs->Tab(2));
        Game().Fill(players.SearchBox, "Brannoc");
        Click(players.SearchBtn);
        Game().Ui.WaitUntil([&] { return players.SearchBubbles->ChildCount() > 0; }, TimeSpan::FromSeconds(20));
        Click(*players.SearchBubbles->Children().front()->Find("AddToGameBtn"));
        return players;
    }

    /// Finds the game that the player was invited to among their games, and joins it from its lobby.
    bool JoinTheInvitation(const std::string& name) {
        Click("Multi-player");
        Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining(name); }, TimeSpan::FromSeconds(20));
        Click(name);
        Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr; }, TimeSpan::FromSeconds(20));
        Await();
        Click(Game().Shown<Lobby>().JoinBtn);
        return AgreeToTheRules();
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

    /// From the end of the ranked game, which its dialog shows, to the player's own profile, which counts it.
    void FromTheEndToTheProfile(const std::string& outcome, int wins) {
        Look("play-through-game-over-" + outcome);
        // Every link that the game opens is served by the server or left out: it makes no videos.
        EXPECT_FALSE(Game().Shown<EndGameDialog>().ExportToYouTubeBtn->Owner().IsActiveInHierarchy());
        Click(Game().Shown<EndGameDialog>().FooterCloseBtn);
        LeaveTheGame();
        BackToMenu();
        OwnProfile();
        EXPECT_TRUE(Game().Ui.HasTextContaining("Played in 1 multi-player game"));
        EXPECT_TRUE(Game().Ui.HasTextContaining(fmt::format("Completed 1 ranked game ({} / 1)", wins)));
        EXPECT_EQ(Game().Ui.HasTextContaining("Points earned in last 30 days: 0"), wins == 0);
        // A new player has written neither, so neither shows as a bare heading.
        EXPECT_FALSE(Game().Ui.HasTextContaining("Tagline:"));
        EXPECT_FALSE(Game().Ui.HasTextContaining("Bio:"));
        // How far the player is from the next level, which opens mail and the forums.
        EXPECT_TRUE(
            Game().Ui.HasTextContaining(fmt::format("points that level {} takes", SignIn::CurrentPlayer().Level + 1)));
        // The number that the operator's commands take, as the docs say the profile shows it.
        EXPECT_TRUE(
            Game().Ui.HasTextContaining(fmt::format("Player number {}", SignIn::CurrentPlayer().ID.GetValue())));
        Look("play-through-profile-" + outcome);
    }

    /// Whether the players panel marks the player as one whom the game waits for.
    bool MarkedAsAwaited(const std::string& name) { return Game().Ui.HasTextContaining("* " + name); }

    /// Ada, who plays from a device of her own that speaks to the server over the wire, and the duel she made with
    /// the player signed in here.
    struct AdasDuel {
        explicit AdasDuel(int port) : Wire(port) {}

        /// Ada deploys her whole income on a territory she holds and commits the turn.
        void DeployAndCommit(int income);

        test::PostClient Wire;
        PlayerIDType Ada;
        Auth Adas;
        GameIDType GameID;
    };
    std::unique_ptr<AdasDuel> DuelWithAda(PlayerIDType player, const std::string& name);

    void MakeTheGame();
    /// `graceful`: the server stops as the program does when it is told to, finishing what it began first.
    void SeesAnOutageInTheOpenGame(const std::string& name, bool graceful = false);
    void TakesACommittedTurnBackAndCommitsItAgain(const std::string& name);
};

std::unique_ptr<APlayThrough::AdasDuel> APlayThrough::DuelWithAda(PlayerIDType player, const std::string& name) {
    auto duel = std::make_unique<AdasDuel>(Server->Port());
    const SignUpReturn made =
        *duel->Wire
             .Ask(Message::SignUpAsync, EmailOf("Ada"), std::optional<std::string>(), std::string("Ada"), GameColor{3},
                  std::string(kPlayThroughPassword), std::optional<std::string>(), Platform::Tests,
                  std::optional<std::string>(), std::optional<std::string>(), std::optional<Bytes>())
             .Value;
    duel->Ada = made.PlayerInstance->ID;
    duel->Adas = EncodedAuth(EmailOf("Ada"), made.AuthToken);
    GameStartSettings settings = GameStartSettings::CreateFromTemplate(PlayersTemplate("Duel", duel->Ada), true);
    settings.Name = name;
    const std::vector<PlayerInvite> invites{{.InviteString = fmt::format("{}", duel->Ada)},
                                            {.InviteString = fmt::format("{}", player)}};
    duel->GameID = duel->Wire.Ask(Message::CreateGameAsync, duel->Adas, invites, 0, settings).Require().GameID;
    return duel;
}

void APlayThrough::AdasDuel::DeployAndCommit(int income) {
    const LatestGameInfo latest = Wire.Ask(Message::GetLatestGameInfoAuthenticatedAsync, Adas, GameID).Require();
    const auto held = std::ranges::find_if(latest.LatestStanding->Territories,
                                           [&](const auto& each) { return each.second.OwnerPlayerID == Ada; });
    ASSERT_NE(held, latest.LatestStanding->Territories.end());
    const OrderList orders{std::make_shared<GameOrderDeploy>(Ada, income, held->first)};
    ASSERT_FALSE(Wire.Ask(Message::SendOrdersAsync, Adas, GameID, orders, latest.TurnNumber + 1, false, false).Error);
}

void APlayThrough::MakeTheGame() {
    Click("Multi-player");
    Click("Create game");
    CreateGame& create = Game().Shown<CreateGame>();
    ASSERT_TRUE(create.BuildingSettings->RankedGame) << "a new game counts unless it is made a practice game";
    Game().Fill(create.GameNameBox, kRidgeOfThree);
    Game().Fill(create.ExtraCoinsBox, std::to_string(kPlayThroughExtraCoins));

    // Brannoc by name, and a seat that anyone may take, for Cassia.
    ManagePlayersScene& players = InviteBrannoc();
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
    Game().Fill(form.Password1Box, kPlayThroughPassword);
    Game().Fill(form.Password2Box, kPlayThroughPassword);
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
    bool picked = JoinTheInvitation(kRidgeOfThree);
    Look("play-through-lobby-joined");

    // Cassia takes the open seat from the open games, which fills the game, and it starts.
    SignInOnADevice("Cassia");
    Click("Multi-player");
    Click("Open games");
    // The games that the server keeps open by itself are made by its timers, within a second of its start, which
    // the players may come before.
    Game().Ui.WaitUntil(
        [this] {
            const bool listed = Game().Ui.HasTextContaining(kRidgeOfThree) && Game().Ui.HasTextContaining(" auto game");
            // As a player, who waits for the list being got before asking for it again.
            if (!listed && !Game().Ui.HasTextContaining("Getting open games")) {
                Game().Click(Game().Shown<OpenGamesScene>().RefreshBtn);
            }
            return listed;
        },
        TimeSpan::FromSeconds(20));
    Look("play-through-open-games");
    // A game that the server keeps open by itself has just been made: its lobby advertises its seats.
    const std::vector<std::string> shown = Game().Ui.Texts();
    const auto autoGame =
        std::ranges::find_if(shown, [](const std::string& text) { return text.ends_with(" auto game"); });
    ASSERT_NE(autoGame, shown.end());
    // Its list names each series as a player says it, not by the id that the server keeps it under.
    EXPECT_FALSE(Game().Ui.HasTextContaining("1v1RT") || Game().Ui.HasTextContaining("1v1MD"));
    Click(*autoGame);
    Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    EXPECT_FALSE(Game().Ui.HasTextContaining("no longer being advertised"));
    Look("play-through-auto-game-lobby");
    Back();
    Click(kRidgeOfThree);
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
    test::LevelPlayer& brannocs = OpenTheGame(kRidgeOfThree);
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
    test::LevelPlayer& adas = OpenTheGame(kRidgeOfThree);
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
    // What she took is hers now, but an earlier attack of the turn may take it back: a move that may attack says so.
    ASSERT_TRUE(adas.Ours(taken)) << "the attack failed";
    Click("Deploy");
    adas.DeployOn(home, adas.Income());
    Click("Attack/Transfer");
    adas.ClickOn(home);
    adas.ClickOn(taken);
    adas.ClickOkay();
    EXPECT_THAT(MovesIn(adas), testing::ElementsAre(HasSubstr("will attack/transfer")));
    Look("play-through-transfer");
    LeaveTheGame();
    (void)brannocs;

    // Brannoc gives up, then Cassia, and Ada has won.
    SignInOnADevice("Brannoc");
    Surrender(OpenTheGame(kRidgeOfThree));
    LeaveTheGame();
    SignInOnADevice("Cassia");
    test::LevelPlayer& last = OpenTheGame(kRidgeOfThree);
    Surrender(last);
    Game().Ui.WaitUntil([&] { return last.VM().Links.IsFinished(); }, TimeSpan::FromSeconds(30));
    EXPECT_EQ(last.VM().Links.GameDetails().Players.at(ada).State, GamePlayerState::Won);
    GameOver();
    // The loser's profile counts the game, and the ranked game lost.
    FromTheEndToTheProfile("lost", 0);

    // Ada comes back to her game: what she won, on its end and on her profile.
    SignInOnADevice("Ada");
    OpenTheGame(kRidgeOfThree);
    GameOver();
    EXPECT_TRUE(
        Game().Ui.HasTextContaining(fmt::format("You earned {} coins for winning this game!", kPlayThroughPrize)));
    EXPECT_TRUE(Game().Ui.HasTextContaining("points from winning this game!"));
    FromTheEndToTheProfile("won", 1);
    // The coins that she put in, less the winner's nine tenths that came back, as her account menu shows them.
    SignInOnADevice("Ada");
    EXPECT_EQ(SignIn::CurrentPlayer().CachedAvailableCoins,
              kPlayThroughStartingCoins - kPlayThroughExtraCoins + kPlayThroughPrize);

    // Ada asks Cassia to a game of her own by its invite code, which Cassia types in; Ada starts it.
    BackToMenu();
    Click("Multi-player");
    // On a device that never showed the game's end, her past games are offered, as the server knows she has some.
    EXPECT_TRUE(Game().Shown<MultiPlayerTab>().PastGamesBtn->Owner().IsActiveInHierarchy());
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
    // The code joins her as her lobby opens: she clicks no Join, and picks a colour if Ada has hers.
    JoinWithTheCode(code);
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
    LeaveTheGame();

    // Brannoc, who gave up on his phone and never saw the end, finds the finished game among his past ones.
    SignInOnADevice("Brannoc");
    Click("Multi-player");
    Click(Game().Shown<MultiPlayerTab>().PastGamesBtn);
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining(kRidgeOfThree); }, TimeSpan::FromSeconds(20));
    EXPECT_EQ(Game().Shown<PastGamesScene>().Header->Text(), "1 Past Game");
    Look("play-through-past-games-phone");

    // The games that the server keeps open read on his phone as a player says them, as on the desktop.
    Back();
    Click("Open games");
    Game().Ui.WaitUntil(
        [this] {
            const bool listed = Game().Ui.HasTextContaining(" auto game");
            // As a player, who waits for the list being got before asking for it again.
            if (!listed && !Game().Ui.HasTextContaining("Getting open games")) {
                Game().Click(Game().Shown<OpenGamesScene>().RefreshBtn);
            }
            return listed;
        },
        TimeSpan::FromSeconds(20));
    EXPECT_FALSE(Game().Ui.HasTextContaining("1v1RT") || Game().Ui.HasTextContaining("1v1MD"));
    EXPECT_FALSE(Game().Ui.HasTextContaining("Auto game"));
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

// Ada publishes a mod of her own and makes a game with it by clicks, to which she invites Brannoc: the server runs
// its hook in every turn, for both seats, and each device shows its mark among the turn's orders.
TEST_F(APlayThrough, APublishedModRunsOnlineForEverySeatOfAGameMadeWithItByClicks) {
    constexpr std::string_view kFlood = R"(
function Server_AdvanceTurn_End(game, addOrder)
    addOrder(Zk.GameOrderEvent.Create(0, 'A flood', nil, nil))
end)";
    SignUpOnADevice("Brannoc");
    SignUpOnADevice("Ada");
    // The operator lets her develop mods; her device learns of it when she signs in again.
    const PlayerIDType ada = SignIn::CurrentPlayer().ID;
    Server->Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account account = accounts.Get(ada);
        account.Player.Flags.Enable(PlayerFlags::ModDevelopmentEnabled);
        accounts.Save(account);
    });
    SignInOnADevice("Ada");
    test::TempDir folder;
    std::ofstream(folder.Path() / "Server_AdvanceTurn.lua", std::ios::binary) << kFlood;

    // She makes the mod from its folder, and publishes it.
    Click("AccountBtn");
    Click("Mod development");
    Game().Ui.WaitUntil([this] { return Game().Showing<ModDevelopmentDialog>() != nullptr; },
                        TimeSpan::FromSeconds(20));
    Await();
    Click(Game().Shown<ModDevelopmentDialog>().CreateNewModBtn);
    CreateModDialog& create = Game().Shown<CreateModDialog>();
    Game().Fill(create.NameBox, "Floods");
    Game().Fill(create.LocalDirectoryBox, folder.Path().string());
    Click(create.SubmitBtn);
    Game().Ui.WaitUntil([this] { return Game().Showing<ModDevelopmentDialogRow>() != nullptr; },
                        TimeSpan::FromSeconds(20));
    Await();
    Click(Game().Shown<ModDevelopmentDialogRow>().EditBtn);
    Game().Ui.WaitUntil([this] { return Game().Showing<EditModDialog>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    Click(Game().Shown<EditModDialog>().PublishBtn);
    Click("Yes, publish");
    ASSERT_EQ(Game().AlertText(), std::nullopt);
    for (int i = 0; i < 4 && Game().Showing<ModDevelopmentDialog>(); ++i) {
        Back();
    }
    BackToMenu();

    // The game: the mod chosen among the settings, and Brannoc invited by name.
    Click("Multi-player");
    Click("Create game");
    Game().Fill(Game().Shown<CreateGame>().GameNameBox, "Floods for two");
    Click(Game().Shown<CreateGame>().ChangeModsBtn);
    Game().Ui.WaitUntil([this] { return Game().Showing<ModRow>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    Click(Game().Shown<ModRow>().Toggle);
    Look("play-through-mods-setting");
    Click(Game().Shown<CustomizeSettingsScene>().SubmitBtn);
    ASSERT_EQ(Game().SceneName(), "Create Multi-Player Game") << Game().AlertText().value_or("");
    Click(InviteBrannoc().OkayBtn);
    Click(Game().Shown<CreateGame>().CreateGameBtn);
    AgreeToTheRules();
    ASSERT_NE(Game().Showing<Lobby>(), nullptr) << Game().AlertText().value_or("no lobby");

    // Brannoc joins on his phone and plays his turn; hers ends it, and the hook's mark is in the turn on both.
    SignInOnADevice("Brannoc");
    JoinTheInvitation("Floods for two");
    test::LevelPlayer& his = EnterTheGame();
    ASSERT_EQ(his.VM().Links.Mods.size(), 1u) << "his device was given the mod with the game";
    DeployAndCommit();
    LeaveTheGame();
    for (const char* name : {"Ada", "Brannoc"}) {
        SignInOnADevice(name);
        test::LevelPlayer& player = OpenTheGame("Floods for two");
        if (std::string_view(name) == "Ada") {
            DeployAndCommit();
        }
        // The turn that the device was given holds the hook's event, which its orders list shows all at once.
        Game().Ui.WaitUntil([this] { return Game().Ui.Has("Show all"); }, TimeSpan::FromSeconds(30));
        const auto flooded = [&] {
            const auto& latest = player.VM().Links.Latest;
            return latest && latest->LatestTurn &&
                   std::ranges::any_of(latest->LatestTurn->Orders, [](const std::shared_ptr<GameOrder>& order) {
                       const auto* event = order ? order->TryAs<GameOrderEvent>() : nullptr;
                       return event && event->Message == "A flood";
                   });
        };
        EXPECT_TRUE(flooded()) << name << "'s device was given no turn with the hook's event";
        Click("Show all");
        Look(fmt::format("play-through-mod-turn-{}", name));
        LeaveTheGame();
    }
}

// A player who committed and waits in the game sees the next turn begin, by push, when the other commits: at its
// start the game waits for both again, and the panel marks both.
TEST_F(APlayThrough, AtATurnsStartThePlayerWhoWaitedForItSeesEveryoneAwaitedAgain) {
    SignUpOnADevice("Cassia");
    const std::unique_ptr<AdasDuel> ada = DuelWithAda(SignIn::CurrentPlayer().ID, "Awaited");

    JoinTheInvitation("Awaited");
    test::LevelPlayer& player = EnterTheGame();
    const int first = player.VM().Links.GameDetails().NumberOfTurns;
    const int income = player.Income();
    DeployAndCommit();
    EXPECT_FALSE(MarkedAsAwaited("Cassia"));
    EXPECT_TRUE(MarkedAsAwaited("Ada"));

    // Ada deploys her armies, as many as Cassia's on the same rules, and commits.
    ASSERT_NO_FATAL_FAILURE(ada->DeployAndCommit(income));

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
    EXPECT_EQ(Game().SceneName(), "* Multi-Player: Awaited") << "the tab's mark of a turn that waits for her";
    Look("play-through-turn-begins");

    // She commits again and waits on her list of games; the turn that Ada's orders end begins there too.
    DeployAndCommit();
    EXPECT_EQ(Game().SceneName(), "Multi-Player: Awaited");
    LeaveTheGame();
    BackToMenu();
    Click("Multi-player");
    EXPECT_FALSE(Game().Ui.HasTextContaining("Your turn for"));
    ASSERT_NO_FATAL_FAILURE(ada->DeployAndCommit(income));
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Your turn for"); }, TimeSpan::FromSeconds(20));
    Look("play-through-turn-begins-list");
}

// A player who has committed takes the turn back to change it, with the orders that were sent, and the turn waits
// for the second commit though the other has committed meanwhile: for Cassia on her desktop, for Brannoc on his phone.
void APlayThrough::TakesACommittedTurnBackAndCommitsItAgain(const std::string& name) {
    SignUpOnADevice(name);
    const std::unique_ptr<AdasDuel> ada = DuelWithAda(SignIn::CurrentPlayer().ID, "Second thoughts");
    JoinTheInvitation("Second thoughts");
    test::LevelPlayer& player = EnterTheGame();
    const int first = player.VM().Links.GameDetails().NumberOfTurns;
    const int income = player.Income();

    DeployAndCommit();
    ASSERT_TRUE(player.VM().IsIn(LiveStateKind::Static));
    EXPECT_TRUE(
        Game().Ui.HasTextContaining("Your orders have been sent.  Waiting on other players.  You will be sent "
                                    "a notification when it is time for you to play again."));
    EXPECT_FALSE(Game().Ui.Has("Take over"));
    Look("play-through-committed-" + name);

    Click("Redo");
    Game().Ui.WaitUntil([&] { return player.VM().IsIn(LiveStateKind::BuildingTurn); }, TimeSpan::FromSeconds(20));
    Await();
    EXPECT_FALSE(player.VM().Links.RequireUs().HasCommittedOrders);
    int deployed = 0;
    for (const OrderRow& row : player.VM().BuildingTurn().Orders()) {
        if (const auto* deploy = row->Order->TryAs<GameOrderDeploy>()) {
            deployed += deploy->NumArmies;
        }
    }
    EXPECT_EQ(deployed, income) << "the orders that were sent come back to be changed";

    // Ada commits meanwhile; the turn waits for the player's orders, which are taken back on the server too.
    ASSERT_NO_FATAL_FAILURE(ada->DeployAndCommit(income));
    Game().Advance(3000);
    Click(player.Screen().RefreshBtn);
    Await();
    EXPECT_EQ(player.VM().Links.GameDetails().NumberOfTurns, first);
    EXPECT_TRUE(player.VM().IsIn(LiveStateKind::BuildingTurn));

    Click(player.Screen().BuildingTurnCurrentStatus->CommitButton());
    if (Game().Ui.Has("Yes, I don't need to attack this turn")) {
        Click("Yes, I don't need to attack this turn");
    }
    Game().Ui.WaitUntil([&] { return player.VM().Links.GameDetails().NumberOfTurns > first; },
                        TimeSpan::FromSeconds(60));
    LeaveTheGame();
}

TEST_F(APlayThrough, ACommittedTurnIsTakenBackToBeChangedAndCommittedAgain) {
    TakesACommittedTurnBackAndCommitsItAgain("Cassia");
}

TEST_F(APlayThrough, ACommittedTurnIsTakenBackOnAPhoneToBeChangedAndCommittedAgain) {
    TakesACommittedTurnBackAndCommitsItAgain("Brannoc");
}

// A server that goes away while a game is open is told in the game at once, not first when a commit fails, and once
// it is back the game hears its news again by itself: for Cassia on her desktop, and for Brannoc on his phone.
void APlayThrough::SeesAnOutageInTheOpenGame(const std::string& name, bool graceful) {
    SignUpOnADevice(name);
    const std::unique_ptr<AdasDuel> ada = DuelWithAda(SignIn::CurrentPlayer().ID, "Outage");
    JoinTheInvitation("Outage");
    EnterTheGame();
    Live& live = Game().Shown<Live>();
    Game().Ui.WaitUntil([] { return Sockets::IsConnected(); }, TimeSpan::FromSeconds(20));
    EXPECT_FALSE(live.OfflineNotice->IsActiveInHierarchy());

    if (graceful) {
        Server->Finish();
    }
    Server->Stop();
    Game().Ui.WaitUntil(
        [&] {
            Game().Advance(1000);
            return live.OfflineNotice->IsActiveInHierarchy();
        },
        TimeSpan::FromSeconds(60));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Offline. Retrying"));
    Game().Advance(5000);
    EXPECT_FALSE(Game().Ui.HasTextContaining("Could not connect")) << "the line in the game says so already";
    Look("play-through-offline-" + name);

    // The server comes back on its port, and the device with it, with nobody touching it: the notice goes, and a
    // line that Ada writes reaches the open game by push.
    const int port = Server->Port();
    const GameIDType game = live.VM()->Links.GameID;
    Server.reset();
    StartServer([port](server::ServerOptions& options) {
        options.Port = port;
        options.StartingCoins = kPlayThroughStartingCoins;
    });
    Game().Ui.WaitUntil(
        [&] {
            Game().Advance(1000);
            return Sockets::IsConnected() && !live.OfflineNotice->IsActiveInHierarchy();
        },
        TimeSpan::FromSeconds(60));
    test::PostClient again(Server->Port());
    ASSERT_FALSE(again
                     .Ask(Message::SendChatAsync, ada->Adas, game, std::string("Back again"), NoTeam,
                          std::optional<PlayerIDType>(), std::int64_t{-1}, std::int64_t{-1},
                          std::optional<Message::PrivateChatViews>())
                     .Error);
    Game().Ui.WaitUntil([&] { return live.ChatDrawer->ChatHighlightNumberContainer->IsActiveSelf(); },
                        TimeSpan::FromSeconds(5));
}

TEST_F(APlayThrough, AnOutageShowsInTheOpenGameBeforeAnythingIsCommitted) {
    SeesAnOutageInTheOpenGame("Cassia");
}

TEST_F(APlayThrough, AnOutageShowsInTheOpenGameOnAPhoneBeforeAnythingIsCommitted) {
    SeesAnOutageInTheOpenGame("Brannoc");
}

// A server that stops as it is told to closes its sockets and its port at once, with nothing else listening: the
// game shows the outage, and comes back online by itself once the server is started again on the port that it gave.
TEST_F(APlayThrough, AnOutageOfAServerThatStoppedAsToldShowsInTheOpenGameUntilItIsBack) {
    SeesAnOutageInTheOpenGame("Cassia", true);
}

}  // namespace
}  // namespace quorvel
