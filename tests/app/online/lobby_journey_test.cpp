#include <algorithm>
#include <thread>

#include <fmt/ranges.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/options.hpp"
#include "client/chat/messages/chat_message.hpp"
#include "client/chat/panel/chat_tab.hpp"
#include "client/live/chat/live_chat.hpp"
#include "client/live/game_root.hpp"
#include "client/live/live_screen.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/games.hpp"
#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/create/players/manage_players_scene.hpp"
#include "client/screens/games/invite_codes/game_invite_code_scenes.hpp"
#include "client/screens/games/lobby/lobby.hpp"
#include "client/screens/games/open_games/open_games_scene.hpp"
#include "client/screens/games/past_games/past_games_scene.hpp"
#include "client/screens/levels/community/community_levels_scene.hpp"
#include "client/screens/levels/level_openers.hpp"
#include "client/screens/levels/mine/my_levels_scene.hpp"
#include "client/screens/main_menu/main_menu_openers.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/screens/main_menu/multi_player_tab.hpp"
#include "client/screens/notifications/in_app_notifications_scene.hpp"
#include "client/shell/links/parse_url.hpp"
#include "client/ui/dialogs/go_to_dialog.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/tab_strip.hpp"
#include "engine/controls/toggle.hpp"
#include "server/game_server.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"

namespace quorvel {
namespace {

struct OnlineGames : test::OnlineFixture {
    void SignUp(const std::string& name) {
        OnlineFixture::SignUp(name, name + "@lobby.example", "Lobby-Password-4471");
    }

    /// A second player, who signs up on the wire rather than by clicks.
    static SignUpReturn SignUpBrannoc(test::PostClient& brannoc) {
        return *brannoc
                    .Ask(Message::SignUpAsync, std::string("brannoc@lobby.example"), std::optional<std::string>(),
                         std::string("Brannoc"), GameColor{5}, std::string("Lobby-Password-4471"),
                         std::optional<std::string>(), Platform::Tests, std::optional<std::string>(),
                         std::optional<std::string>(), std::optional<Bytes>())
                    .Value;
    }

    /// Brannoc, signed up on the wire, hosts a game that only those given its code join.
    struct GameByCode {
        std::string Code;
        GameIDType Game;
        Auth Host;
    };
    static GameByCode BrannocHostsAGameByCode(test::PostClient& brannoc, const std::string& name) {
        const SignUpReturn made = SignUpBrannoc(brannoc);
        const Auth brannocs = EncodedAuth("brannoc@lobby.example", made.AuthToken);
        const std::string code = brannoc.Ask(Message::CreateGameInviteCodeAsync, brannocs).Require().Code;
        GameStartSettings settings = GameStartSettings::CreateFromTemplate(
            BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template(), true);
        settings.Name = name;
        settings.GameInviteCode = code;
        const std::vector<PlayerInvite> invites{{.InviteString = fmt::format("{}", made.PlayerInstance->ID)}};
        const GameIDType game = brannoc.Ask(Message::CreateGameAsync, brannocs, invites, 0, settings).Require().GameID;
        return {code, game, brannocs};
    }

    /// The game's link, pasted into the desktop's Go to box or tapped on a phone.
    void FollowTheLinkOf(GameIDType game, const engine::ScreenInfo& screen) {
        const std::string link = fmt::format("{}MultiPlayer?GameID={}", ConfigurationVM::Settings().HttpRoot, game);
        if (screen.Size.x > test::kPhoneScreen.Size.x) {
            Game().Press(engine::KeyCode::G, {.Control = true});
            Game().Fill(Game().Shown<GoToDialog>().InputField, link);
            Click(Game().Shown<GoToDialog>().SubmitBtn);
        } else {
            SendrakSceneController::OnDeepLink(link);
        }
    }

    void FollowsTheLinkOfAPrivateGame(const engine::ScreenInfo& screen);
    void FollowsTheLinkOfAGameByCode(const engine::ScreenInfo& screen);
    void InvitesAFriendByAddress(bool friendHasAnAccount);
    void ReadsTheChatAndHerListCallsNothingUnread(const engine::ScreenInfo& screen);
};

TEST_F(OnlineGames, TheGameScreensTalkToTheRealServerByClicks) {
    Start();
    SignUp("Ada");

    // The open games and an unknown invite code.
    Click("Multi-player");
    Click("Open games");
    ASSERT_EQ(Game().SceneName(), "Open Games");
    EXPECT_EQ(Game().Shown<OpenGamesScene>().Header->Text(), "0 Open Games");
    Click("I have a code");
    Game().Fill(Game().Shown<GameInviteCodeScene>().CodeBox, "no-such-code");
    Click("Join");
    EXPECT_EQ(Game().AlertText(), "Invalid code!");
    Click("Okay");
    Back();
    Back();

    // A game of invited players by code: its lobby, whose host is Ada.
    ASSERT_NO_FATAL_FAILURE(CreateAGameByCode());
    Lobby& lobby = Game().Shown<Lobby>();
    EXPECT_EQ(Game().SceneName(), "Lobby");
    EXPECT_TRUE(lobby.HostTable->IsActiveSelf());
    EXPECT_TRUE(lobby.CodeInstructionsContainer->IsActiveSelf());
    const std::string code = lobby.CodeBox->Text();
    EXPECT_FALSE(code.empty());
    EXPECT_TRUE(Game().Ui.HasTextContaining("Ada"));
    Click(lobby.Tabs->Tab(Lobby::kSettingsTab));
    Click(lobby.Tabs->Tab(Lobby::kChatTab));
    Click(lobby.Tabs->Tab(Lobby::kLobbyTab));
    // The game took the form's place: going back from its lobby does not lead to a second game.
    Back();
    EXPECT_EQ(Game().Showing<CreateGame>(), nullptr) << Game().SceneName();

    // The code finds the same game.
    BackToMenu();
    JoinWithTheCode(code);
    EXPECT_EQ(Game().SceneName(), "Lobby");
    BackToMenu();

    // Past games lists every game of the player's, this one that waits for its players among them, the latest
    // ended first. Its button shows only to a player who has finished a game.
    Open::PastGames(Game().Stack());
    Await();
    ASSERT_EQ(Game().SceneName(), "Past Games");
    EXPECT_EQ(Game().Shown<PastGamesScene>().Header->Text(), "1 Past Game");
    Back();

    // The notifications and the community levels.
    Open::InAppNotifications(Game().Stack());
    Await();
    EXPECT_EQ(Game().SceneTitle(), "Notifications");
    Back();
    Open::CommunityLevels(Game().Stack());
    Await();
    EXPECT_EQ(Game().SceneName(), "Community Levels");
    Click("My levels");
    EXPECT_EQ(Game().SceneName(), "My Levels");
}

// The invited player's menu is open on his games when the host invites him: the game shows there without a refresh.
TEST_F(OnlineGames, AnInvitationReachesTheOpenMenuByPush) {
    Start();
    SignUp("Brannoc");
    Click("Multi-player");
    const PlayerIDType brannoc = SignIn::CurrentPlayer().ID;
    ASSERT_TRUE(Game().Ui.HasTextContaining("You are not in any games."));

    // Ada, on a device of her own that speaks to the server over the wire, makes a game and invites him.
    test::PostClient ada(Server->Port());
    const SignUpReturn made =
        *ada.Ask(Message::SignUpAsync, std::string("ada@lobby.example"), std::optional<std::string>(),
                 std::string("Ada"), GameColor{3}, std::string("Lobby-Password-4471"), std::optional<std::string>(),
                 Platform::Tests, std::optional<std::string>(), std::optional<std::string>(), std::optional<Bytes>())
             .Value;
    GameStartSettings settings = GameStartSettings::CreateFromTemplate(
        BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template(), true);
    settings.Name = "Ada invites Brannoc";
    const std::vector<PlayerInvite> invites{{.InviteString = fmt::format("{}", made.PlayerInstance->ID)},
                                            {.InviteString = fmt::format("{}", brannoc)}};
    const Auth login = EncodedAuth("ada@lobby.example", made.AuthToken);
    ASSERT_FALSE(ada.Ask(Message::CreateGameAsync, login, invites, 0, settings).Error);

    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Ada invites Brannoc"); },
                        TimeSpan::FromSeconds(20));
    Await();
    EXPECT_FALSE(Game().Ui.HasTextContaining("You are not in any games."));
    Click("Ada invites Brannoc");
    Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    EXPECT_TRUE(Game().Ui.HasTextContaining("This game is waiting for you to join or decline."));
}

// The host's list of games, open away from the game, shows at once that an invited player has joined: his seat
// takes his colour and no longer waits for him.
TEST_F(OnlineGames, AnInviteeWhoJoinsTakesHisSeatInTheHostsOpenListOfGames) {
    Start();
    SignUp("Ada");
    test::PostClient brannoc(Server->Port());
    const SignUpReturn made = SignUpBrannoc(brannoc);
    GameStartSettings settings = GameStartSettings::CreateFromTemplate(
        BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template(), true);
    settings.Name = "Ada and Brannoc and an open seat";
    const std::vector<PlayerInvite> invites{{.InviteString = fmt::format("{}", SignIn::CurrentPlayer().ID)},
                                            {.InviteString = fmt::format("{}", made.PlayerInstance->ID)},
                                            {.InviteString = std::string(PlayerInvite::OpenSeat)}};
    const auto created = Ask(Message::CreateGameAsync, SignIn::AuthOpt(), invites, 0, settings);
    ASSERT_FALSE(created.Error);
    Click("Multi-player");
    // Made on the wire rather than by the form, the game shows once the list is refreshed.
    Click(Game().Shown<MainMenuScene>().Owner().RequireInChildren<MultiPlayerTab>().RefreshBtn);
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Ada and Brannoc and an open seat"); },
                        TimeSpan::FromSeconds(20));
    Await();
    const auto hints = [this] {
        std::vector<std::string> texts;
        for (const MyGamesGame* row : Game().Shown<MainMenuScene>().Owner().GetAllInChildren<MyGamesGame>()) {
            for (const TooltipTrigger* trigger : row->BoxesContainer->GetAllInChildren<TooltipTrigger>()) {
                texts.push_back(trigger->Text);
            }
        }
        return texts;
    };
    EXPECT_THAT(hints(), testing::Contains("Brannoc: Waiting for this player to join or decline the game"));
    Look("my-games-invitee-waiting");

    const Auth login = EncodedAuth("brannoc@lobby.example", made.AuthToken);
    ASSERT_FALSE(
        brannoc.Ask(Message::AcceptGameAsync, login, created.Value->GameID, std::optional<GameColor>(), false).Error);
    Game().Ui.WaitUntil([&] { return testing::Value(hints(), testing::Contains("Brannoc")); },
                        TimeSpan::FromSeconds(20));
    EXPECT_THAT(hints(), testing::UnorderedElementsAre("Ada", "Brannoc", "Open Seat"));
    Look("my-games-invitee-joined");
}

// A friend is invited by her address from the create form. She signs up with it on her phone, or signs in there with
// the account that she already had under it, finds the game among hers and joins, which starts it; the host, back on
// her desktop, sees her in her seat by name, not an empty one.
void OnlineGames::InvitesAFriendByAddress(bool friendHasAnAccount) {
    const std::string name = "Ada asks Dora by mail";
    if (friendHasAnAccount) {
        Start();
        OnlineFixture::SignUp("Dora", "dora@lobby.example", "Lobby-Password-4471");
    }
    Start();
    SignUp("Ada");
    Click("Multi-player");
    Click("Create game");
    Game().Fill(Game().Shown<CreateGame>().GameNameBox, name);
    Click(Game().Shown<CreateGame>().ChangePlayersBtn);
    ManagePlayersScene& players = Game().Shown<ManagePlayersScene>();
    Click(players.Tabs->Tab(4));
    Game().Fill(players.EmailBox, "dora@lobby.example");
    Click(players.EmailBtn);
    // The address goes straight into the game, beside the host, whole, for her to check what she typed.
    EXPECT_TRUE(Game().Ui.HasTextContaining("2 Players in Game"));
    EXPECT_THAT(Game().Ui.Texts(), testing::Contains("dora@lobby.example"));
    Look("create-players-invited-by-email");
    Click(players.OkayBtn);
    EXPECT_TRUE(Game().Ui.HasTextContaining("dora@")) << fmt::format("{}", fmt::join(Game().Ui.Texts(), " | "));
    Click(Game().Shown<CreateGame>().CreateGameBtn);
    AgreeToTheRules();
    ASSERT_NE(Game().Showing<Lobby>(), nullptr) << Game().AlertText().value_or("no lobby");
    const auto hintsOfTheList = [this] {
        std::vector<std::string> texts;
        for (const MyGamesGame* row : Game().Shown<MainMenuScene>().Owner().GetAllInChildren<MyGamesGame>()) {
            for (const TooltipTrigger* trigger : row->BoxesContainer->GetAllInChildren<TooltipTrigger>()) {
                texts.push_back(trigger->Text);
            }
        }
        return texts;
    };
    if (!friendHasAnAccount) {
        // Before she signs up, her seat already waits in the host's lobby under the address that was typed, with
        // nothing to press: no mail would reach her.
        Await();
        EXPECT_TRUE(Game().Ui.HasTextContaining("* dora@lobby.example"))
            << fmt::format("{}", fmt::join(Game().Ui.Texts(), " | "));
        for (const PlayerRow* row : Game().Shown<Lobby>().Owner().GetAllInChildren<PlayerRow>()) {
            EXPECT_FALSE(row->NudgeButton && row->NudgeButton->Owner().IsActiveInHierarchy());
        }
        EXPECT_TRUE(Game().Shown<Lobby>().PendingPlayerExplanation->Owner().IsActiveInHierarchy());
        Look("lobby-invited-by-email-waiting");
        BackToMenu();
        Click("Multi-player");
        Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining(name); }, TimeSpan::FromSeconds(20));
        EXPECT_THAT(hintsOfTheList(),
                    testing::UnorderedElementsAre("Ada",
                                                  "dora@lobby.example: Waiting for this player to join or "
                                                  "decline the game"));
        Look("my-games-invited-by-email-waiting");
    }

    // Dora signs up or in on her phone with the address that was invited: the game waits for her among her games.
    Screen = test::kPhoneScreen;
    Start();
    if (friendHasAnAccount) {
        SignInWithEmail("dora@lobby.example", "Lobby-Password-4471");
    } else {
        OnlineFixture::SignUp("Dora", "dora@lobby.example", "Lobby-Password-4471");
    }
    Click("Multi-player");
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining(name); }, TimeSpan::FromSeconds(20));
    Look("my-games-invited-by-email");
    Click(name);
    Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    EXPECT_TRUE(Game().Ui.HasTextContaining("This game is waiting for you to join or decline."));
    Click(Game().Shown<Lobby>().JoinBtn);
    // Her seat was the last one waited for: the game begins, with her in it under her name.
    AgreeToTheRules();
    test::LevelPlayer& dora = EnterTheGame();
    EXPECT_EQ(dora.VM().Links.RequireUs().State, GamePlayerState::Playing);
    // On her phone the players' list is behind its own button; the game holds both of them, each to play.
    std::vector<std::string> playing;
    for (const GamePlayer& seat : Values(dora.VM().Links.GameDetails().Players)) {
        if (seat.State == GamePlayerState::Playing && seat.Player) {
            playing.push_back(seat.Player->DisplayName);
        }
    }
    EXPECT_THAT(playing, testing::UnorderedElementsAre("Ada", "Dora"));
    Look("game-joined-by-email");
    LeaveTheGame();

    // Ada comes back on her desktop: her list shows Dora by name in her seat, with nobody waited for.
    Screen = test::kDesktopScreen;
    Start();
    SignInWithEmail("ada@lobby.example", "Lobby-Password-4471");
    Click("Multi-player");
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining(name); }, TimeSpan::FromSeconds(20));
    Await();
    EXPECT_THAT(hintsOfTheList(), testing::UnorderedElementsAre("Ada: Waiting on this player to commit orders",
                                                                "Dora: Waiting on this player to commit orders"));
    EXPECT_FALSE(Game().Ui.HasTextContaining("Waiting for join."));
    Look("my-games-email-invitee-joined");
    Click(name);
    EnterTheGame();
    EXPECT_TRUE(Game().Ui.HasTextContaining("* Dora"));
    EXPECT_FALSE(Game().Ui.HasTextContaining("dora@"));
    LeaveTheGame();
}

TEST_F(OnlineGames, AFriendInvitedByEmailSignsUpJoinsAndTakesHerSeatInTheHostsList) {
    InvitesAFriendByAddress(false);
}

TEST_F(OnlineGames, AFriendInvitedByTheAddressOfHerAccountSignsInJoinsAndTakesHerSeatInTheHostsList) {
    InvitesAFriendByAddress(true);
}

// Two players who write in the lobby's chat at the same moment both see both lines.
TEST_F(OnlineGames, LinesWrittenTogetherInTheLobbyBothShow) {
    Start();
    SignUp("Ada");
    Click("Multi-player");
    const PlayerIDType ada = SignIn::CurrentPlayer().ID;
    test::PostClient brannoc(Server->Port());
    const SignUpReturn made = SignUpBrannoc(brannoc);
    const Auth brannocs = EncodedAuth("brannoc@lobby.example", made.AuthToken);
    GameStartSettings settings = GameStartSettings::CreateFromTemplate(
        BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template(), true);
    settings.Name = "Ada and Brannoc talk";
    const std::vector<PlayerInvite> invites{{.InviteString = fmt::format("{}", ada)},
                                            {.InviteString = fmt::format("{}", made.PlayerInstance->ID)},
                                            {.InviteString = PlayerInvite::OpenSeat}};
    const GameIDType game =
        brannoc.Ask(Message::CreateGameAsync, SignIn::AuthOpt(), invites, 0, settings).Require().GameID;
    ASSERT_FALSE(brannoc.Ask(Message::AcceptGameAsync, brannocs, game, std::optional<GameColor>(), false).Error);

    // She made the game elsewhere, so her list learns of it when it is refreshed.
    Click(Game().Shown<MultiPlayerTab>().RefreshBtn);
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Ada and Brannoc talk"); },
                        TimeSpan::FromSeconds(20));
    Click("Ada and Brannoc talk");
    Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    PickAColourIfAsked();
    Await();
    Click(Game().Shown<Lobby>().Tabs->Tab(Lobby::kChatTab));
    const auto holds = [](const ChatTab& tab, const std::string& line) {
        const auto rows = tab.ChatContainer->GetAllInChildren<ChatMessage>();
        return std::ranges::any_of(rows, [&](const ChatMessage* row) { return row->Shown().Message == line; });
    };
    for (int round = 0; round < 10; ++round) {
        const std::string hers = fmt::format("Ada says {}", round);
        const std::string his = fmt::format("Brannoc says {}", round);
        ChatTab& tab = Game().Shown<ChatTab>();
        Game().Fill(tab.SendChatText, hers);
        std::thread other([&] {
            brannoc.Ask(Message::SendChatAsync, brannocs, game, his, NoTeam, std::optional<PlayerIDType>(),
                        std::int64_t{-1}, std::int64_t{-1}, std::optional<Message::PrivateChatViews>());
        });
        Game().Click(tab.SendChatButton);
        other.join();
        // A click while the lobby refreshes is not taken, and she clicks again; the answer to her last line does not
        // take away the one she has typed since.
        try {
            Game().Ui.WaitUntil(
                [&] {
                    if (!holds(tab, hers) && tab.SendChatText->Text() == hers && !Game().WaitText()) {
                        Game().Click(tab.SendChatButton);
                    }
                    return holds(tab, hers) && holds(tab, his);
                },
                TimeSpan::FromSeconds(20));
        } catch (const std::exception&) {
            ADD_FAILURE() << fmt::format("In round {} the box holds \"{}\", her line is {}shown and his {}", round,
                                         tab.SendChatText->Text(), holds(tab, hers) ? "" : "not ",
                                         holds(tab, his) ? "shown" : "not shown");
            throw;
        }
        Game().Ui.WaitUntil([&] { return tab.SendChatText->Text().empty(); }, TimeSpan::FromSeconds(20));
    }
}

// The lobby asks for the game's news before its player has a seat, which the server refuses to an onlooker; once
// the seat is taken it must ask again, for the lobby refreshes itself only slowly, and in tests never.
TEST_F(OnlineGames, OneWhoJoinsByCodeHearsTheGameAtOnce) {
    Start();
    SignUp("Ada");
    Click("Multi-player");
    test::PostClient brannoc(Server->Port());
    const auto [code, game, brannocs] = BrannocHostsAGameByCode(brannoc, "Brannoc's code game");

    JoinWithTheCode(code);
    PickAColourIfAsked();
    Game().Ui.WaitUntil([this] { return Game().Shown<Lobby>().VM.Links->Us() != nullptr && !Game().WaitText(); },
                        TimeSpan::FromSeconds(20));
    Click(Game().Shown<Lobby>().Tabs->Tab(Lobby::kChatTab));
    brannoc.Ask(Message::SendChatAsync, brannocs, game, std::string("Glad you came, Ada"), NoTeam,
                std::optional<PlayerIDType>(), std::int64_t{-1}, std::int64_t{-1},
                std::optional<Message::PrivateChatViews>());
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Glad you came, Ada"); },
                        TimeSpan::FromSeconds(20));
}

TEST_F(OnlineGames, OneWhoHasLeftTheLobbyReadsItsChatButHasNoBoxToWriteIn) {
    Start();
    SignUp("Ada");
    Click("Multi-player");
    Click("Create game");
    Click(Game().Shown<CreateGame>().PlayersModeCode);
    Click(Game().Shown<CreateGame>().CreateGameBtn);
    Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr || Game().AlertText(); },
                        TimeSpan::FromSeconds(30));
    Await();
    ASSERT_NE(Game().Showing<Lobby>(), nullptr) << Game().AlertText().value_or("no lobby");
    const std::string code = Game().Shown<Lobby>().CodeBox->Text();
    Click(Game().Shown<Lobby>().Tabs->Tab(Lobby::kChatTab));
    ChatTab& hosts = Game().Shown<ChatTab>();
    ASSERT_TRUE(hosts.SendChatContainer->IsActiveInHierarchy());
    Game().Fill(hosts.SendChatText, "Welcome, whoever comes");
    Click(hosts.SendChatButton);
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Welcome, whoever comes"); },
                        TimeSpan::FromSeconds(20));

    // Brannoc joins with the code, and leaves again.
    Start();
    SignUp("Brannoc");
    Click("Multi-player");
    JoinWithTheCode(code);
    PickAColourIfAsked();
    Click(Game().Shown<Lobby>().DeclineBtn);
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("You have declined this game."); },
                        TimeSpan::FromSeconds(20));

    // The chat still reads, but the server would refuse what he wrote: he has nothing to write in.
    Click(Game().Shown<Lobby>().Tabs->Tab(Lobby::kChatTab));
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Welcome, whoever comes"); },
                        TimeSpan::FromSeconds(20));
    EXPECT_FALSE(Game().Shown<ChatTab>().SendChatContainer->IsActiveInHierarchy());
    EXPECT_EQ(Game().AlertText(), std::nullopt);
}

// Brannoc and Cassia play a game of their own; Ada follows its link, pasted into the desktop's Go to box or tapped on
// her phone. She is told that only its players open it while it is under way, not the refusal's name.
void OnlineGames::FollowsTheLinkOfAPrivateGame(const engine::ScreenInfo& screen) {
    Screen = screen;
    Start();
    SignUp("Ada");
    test::PostClient brannoc(Server->Port());
    const SignUpReturn his = SignUpBrannoc(brannoc);
    const Auth brannocs = EncodedAuth("brannoc@lobby.example", his.AuthToken);
    const SignUpReturn hers =
        *brannoc
             .Ask(Message::SignUpAsync, std::string("cassia@lobby.example"), std::optional<std::string>(),
                  std::string("Cassia"), GameColor{7}, std::string("Lobby-Password-4471"), std::optional<std::string>(),
                  Platform::Tests, std::optional<std::string>(), std::optional<std::string>(), std::optional<Bytes>())
             .Value;
    GameStartSettings settings = GameStartSettings::CreateFromTemplate(
        BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template(), true);
    settings.Name = "Brannoc and Cassia alone";
    const std::vector<PlayerInvite> invites{{.InviteString = fmt::format("{}", his.PlayerInstance->ID)},
                                            {.InviteString = fmt::format("{}", hers.PlayerInstance->ID)}};
    const GameIDType game = brannoc.Ask(Message::CreateGameAsync, brannocs, invites, 0, settings).Require().GameID;
    ASSERT_FALSE(brannoc
                     .Ask(Message::AcceptGameAsync, Auth(EncodedAuth("cassia@lobby.example", hers.AuthToken)), game,
                          std::optional<GameColor>(), false)
                     .Error);

    FollowTheLinkOf(game, screen);
    Game().Ui.WaitUntil([&] { return Game().AlertText().has_value(); }, TimeSpan::FromSeconds(20));
    EXPECT_EQ(Game().AlertText(), "Only the players of this game can open it while it is under way.");
    Look("private-game-link");
    Click("Okay");
    EXPECT_EQ(Game().Showing<Live>(), nullptr);
}

TEST_F(OnlineGames, TheLinkOfAPrivateGameUnderWaySaysWhoOpensIt) {
    FollowsTheLinkOfAPrivateGame(test::kDesktopScreen);
}

TEST_F(OnlineGames, TheLinkOfAPrivateGameUnderWaySaysWhoOpensItOnAPhone) {
    FollowsTheLinkOfAPrivateGame(test::kPhoneScreen);
}

// Brannoc makes a game that only those given its code join. Ada follows its link without the code, pasted into the
// desktop's Go to box or tapped on her phone: the lobby shows her neither the code nor a way in. With the code she
// joins.
void OnlineGames::FollowsTheLinkOfAGameByCode(const engine::ScreenInfo& screen) {
    Screen = screen;
    Start();
    SignUp("Ada");
    Click("Multi-player");
    test::PostClient brannoc(Server->Port());
    const auto [code, game, brannocs] = BrannocHostsAGameByCode(brannoc, "Brannoc's game by code");

    FollowTheLinkOf(game, screen);
    Game().Ui.WaitUntil([&] { return Game().AlertText().has_value() || Game().Showing<Lobby>() != nullptr; },
                        TimeSpan::FromSeconds(20));
    Await();
    EXPECT_FALSE(Game().Ui.HasTextContaining(code)) << "the code is the host's to give";
    ASSERT_NE(Game().Showing<Lobby>(), nullptr) << Game().AlertText().value_or("no lobby");
    EXPECT_FALSE(Game().Shown<Lobby>().JoinBtn->Owner().IsActiveInHierarchy()) << "no way in without the code";
    EXPECT_TRUE(Game().Ui.HasTextContaining("Ask the host for the code"));
    Look("code-game-link");

    Start();
    SignInWithEmail("ada@lobby.example", "Lobby-Password-4471");
    Click("Multi-player");
    JoinWithTheCode(code);
    PickAColourIfAsked();
    Game().Ui.WaitUntil([this] { return Game().Shown<Lobby>().VM.Links->Us() != nullptr && !Game().WaitText(); },
                        TimeSpan::FromSeconds(20));
}

TEST_F(OnlineGames, TheLinkOfAGameByCodeLeadsInOnlyWithTheCode) {
    FollowsTheLinkOfAGameByCode(test::kDesktopScreen);
}

TEST_F(OnlineGames, TheLinkOfAGameByCodeLeadsInOnlyWithTheCodeOnAPhone) {
    FollowsTheLinkOfAGameByCode(test::kPhoneScreen);
}

// Brannoc writes in their game while Ada is away: her list says so. She opens the game and its chat, reads his line
// and one more that comes while it is open, and goes back: her list no longer calls anything unread, on her desktop
// or her phone.
void OnlineGames::ReadsTheChatAndHerListCallsNothingUnread(const engine::ScreenInfo& screen) {
    Screen = screen;
    Start();
    SignUp("Ada");
    test::PostClient brannoc(Server->Port());
    const SignUpReturn made = SignUpBrannoc(brannoc);
    const Auth brannocs = EncodedAuth("brannoc@lobby.example", made.AuthToken);
    GameStartSettings settings = GameStartSettings::CreateFromTemplate(
        BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template(), true);
    settings.Name = "Ada and Brannoc write";
    const std::vector<PlayerInvite> invites{{.InviteString = fmt::format("{}", made.PlayerInstance->ID)},
                                            {.InviteString = fmt::format("{}", SignIn::CurrentPlayer().ID)}};
    const GameIDType game = brannoc.Ask(Message::CreateGameAsync, brannocs, invites, 0, settings).Require().GameID;
    ASSERT_FALSE(Ask(Message::AcceptGameAsync, SignIn::AuthOpt(), game, std::optional<GameColor>(), false).Error);
    ASSERT_FALSE(brannoc
                     .Ask(Message::SendChatAsync, brannocs, game, std::string("Your move, Ada"), NoTeam,
                          std::optional<PlayerIDType>(), std::int64_t{-1}, std::int64_t{-1},
                          std::optional<Message::PrivateChatViews>())
                     .Error);
    const std::string unread = "Unread public chat messages.";
    const auto listed = [&](const std::string& text) {
        Click("Multi-player");
        Click(Game().Shown<MainMenuScene>().Owner().RequireInChildren<MultiPlayerTab>().RefreshBtn);
        Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining(settings.Name); }, TimeSpan::FromSeconds(20));
        Await();
        return Game().Ui.HasTextContaining(text);
    };
    EXPECT_TRUE(listed(unread));
    Look("my-games-unread-chat");

    Click(settings.Name);
    EnterTheGame();
    Live& live = Game().Shown<Live>();
    EXPECT_TRUE(live.ChatDrawer->ChatHighlightNumberContainer->IsActiveSelf());
    Click(live.ChatDrawer->CollapseButton);
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining("Your move, Ada"); }, TimeSpan::FromSeconds(20));
    // A second line comes while the chat is open, and is read as it arrives.
    ASSERT_FALSE(brannoc
                     .Ask(Message::SendChatAsync, brannocs, game, std::string("Still there?"), NoTeam,
                          std::optional<PlayerIDType>(), std::int64_t{-1}, std::int64_t{-1},
                          std::optional<Message::PrivateChatViews>())
                     .Error);
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining("Still there?"); }, TimeSpan::FromSeconds(20));
    Await();
    Look("game-chat-read");
    LeaveTheGame();
    BackToMenu();
    EXPECT_FALSE(listed(unread)) << "the line she read is still called unread";
}

TEST_F(OnlineGames, ALineReadInTheGamesChatIsNoLongerCalledUnreadInTheList) {
    ReadsTheChatAndHerListCallsNothingUnread(test::kDesktopScreen);
}

TEST_F(OnlineGames, ALineReadInTheGamesChatIsNoLongerCalledUnreadInTheListOnAPhone) {
    ReadsTheChatAndHerListCallsNothingUnread(test::kPhoneScreen);
}

}  // namespace
}  // namespace quorvel
