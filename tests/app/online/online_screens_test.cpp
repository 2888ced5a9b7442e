#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/chat/panel/chat_tab.hpp"
#include "client/live/cards/card_stack_big.hpp"
#include "client/live/cards/cards_dialog.hpp"
#include "client/live/cards/other_cards_dialogs.hpp"
#include "client/live/chat/live_chat.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/menu/live_menu.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/playing_status.hpp"
#include "client/live_dialogs/end_game/end_game_dialog.hpp"
#include "client/live_dialogs/info/info_dialogs.hpp"
#include "client/live_dialogs/statistics/statistics_dialog.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/screens/clans/clan_details.hpp"
#include "client/screens/clans/clan_lists.hpp"
#include "client/screens/clans/clan_management.hpp"
#include "client/screens/clans/clan_scene.hpp"
#include "client/screens/clans/create_clan.hpp"
#include "client/screens/clans/wars/clan_war_lists.hpp"
#include "client/screens/clans/wars/clan_war_rewards.hpp"
#include "client/screens/clans/wars/clan_war_scene.hpp"
#include "client/screens/clans/wars/clan_war_timeslot.hpp"
#include "client/screens/community/map_of_the_week/map_of_the_week_scenes.hpp"
#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/create/players/manage_players_scene.hpp"
#include "client/screens/games/invite_codes/game_invite_code_scenes.hpp"
#include "client/screens/games/lobby/lobby.hpp"
#include "client/screens/games/open_games/open_games_scene.hpp"
#include "client/screens/games/past_games/past_games_scene.hpp"
#include "client/screens/main_menu/multi_player_tab.hpp"
#include "client/screens/maps/map_scene.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/tab_strip.hpp"
#include "engine/controls/toggle.hpp"
#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/community/clan_wars/clan_wars.hpp"
#include "server/community/map_of_the_week.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "shared/protocol/maps/map_of_the_week.hpp"
#include "shared/protocol/players/player_flags.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/game_server/wire_player.hpp"
#include "tests/support/model/card_builders.hpp"
#include "tests/support/paths.hpp"

// Every screen that a signed-in player reaches online, but those of the account and of Idle, reached by clicks in
// the whole game against a game server of its own and laid out without a fault at the desktop's size and the
// phone's. With QUORVEL_SCREENSHOTS naming a folder, each is also saved there as a picture at both sizes.

namespace quorvel {
namespace {

constexpr const char* kOnlineScreensPassword = "Screens-Password-4471";

using test::WirePlayer;

struct OnlineScreens : test::OnlineFixture {
    WirePlayer SignUpOnTheWire(const std::string& name, const std::string& email) {
        return test::SignUpOnTheWire(Server->Port(), name, email, kOnlineScreensPassword);
    }

    /// A game that the wire's player makes, and is in, with these invites, on the rules that `adjust` changes. Given
    /// `teams`, the host plays on team 0 and each other on the team after the one before.
    GameIDType MakeGame(WirePlayer& host, const std::string& name, const std::vector<std::string>& others,
                        const std::function<void(GameStartSettings&)>& adjust = {}, bool teams = false) {
        GameStartSettings settings = GameStartSettings::CreateFromTemplate(PlayersTemplate(name, host.ID), true);
        settings.Name = name;
        if (adjust) {
            adjust(settings);
        }
        const auto team = [teams](int seat) { return teams ? TeamIDType(seat) : PlayerInvite::NoTeam; };
        std::vector<PlayerInvite> invites{{.InviteString = fmt::format("{}", host.ID), .Team = team(0)}};
        for (const std::string& other : others) {
            invites.push_back({.InviteString = other, .Team = team(static_cast<int>(invites.size()))});
        }
        const GameIDType game =
            host.Posts->Ask(Message::CreateGameAsync, host.Login, invites, 0, settings).Require().GameID;
        return game;
    }

    /// The dialog shows `among`, and every text of it reads whole at the size of this device: none is cut short.
    template <class DialogType>
    void ExpectItsTextsReadWhole(std::string_view among) {
        bool found = false;
        for (const engine::Label* label :
             Game().Shown<DialogType>().Owner().template GetAllInChildren<engine::Label>()) {
            if (!label->Owner().IsActiveInHierarchy()) {
                continue;
            }
            found = found || ContainsText(label->PlainText(), among);
            EXPECT_FALSE(label->Shown().IsTruncated())
                << "\"" << label->PlainText() << "\" is cut short at " << Screen.Size.x << "x" << Screen.Size.y;
        }
        EXPECT_TRUE(found) << "the dialog shows no \"" << among << "\"";
    }

    void AwaitText(const std::string& text) {
        Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining(text); }, TimeSpan::FromSeconds(20));
        Await();
    }

    void AwaitLobby() {
        Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr || Game().AlertText(); },
                            TimeSpan::FromSeconds(30));
        Await();
        ASSERT_NE(Game().Showing<Lobby>(), nullptr) << Game().AlertText().value_or("no lobby");
    }

    /// Gives the signed-in player of this device a right of the account, which comes with signing in again.
    void Grant(PlayerFlags right, const std::string& email) {
        const PlayerIDType player = SignIn::CurrentPlayer().ID;
        Server->Core().Db.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            server::Account account = accounts.Get(player);
            account.Player.Flags.Enable(right);
            accounts.Save(account);
        });
        Start();
        SignInWithEmail(email, kOnlineScreensPassword);
    }

    /// Joins the game that Ada is invited to from the multi-player tab, and plays her seat in it.
    test::LevelPlayer& JoinAndEnter(const std::string& game) {
        Click("Multi-player");
        Click(Game().Shown<MultiPlayerTab>().RefreshBtn);
        AwaitText(game);
        Click(game);
        AwaitLobby();
        Click(Game().Shown<Lobby>().JoinBtn);
        if (Game().Ui.Has("I agree")) {
            Click("I agree");
        }
        PickAColourIfAsked();
        return EnterTheGame();
    }

    /// A game's dialogs, its cards, move order, statistics and active cards, by clicks on a device of that size.
    void TheDialogsOfAGameByClicks(const engine::ScreenInfo& screen);
    /// The map of the week's pages and a built-in map's page, by clicks on a device of that size.
    void TheMapOfTheWeekByClicks(const engine::ScreenInfo& screen);
    /// A clan bought, named, managed and joined, and a season of its wars signed up for, by clicks on a device of that
    /// size.
    void TheClansAndTheirWarsByClicks(const engine::ScreenInfo& screen);
};

TEST_F(OnlineScreens, TheGamesAreReachedByClicksAndLaidOutAtBothSizes) {
    Start();
    SignUp("Ada Screens", "ada@games.example", kOnlineScreensPassword);
    const PlayerIDType ada = SignIn::CurrentPlayer().ID;

    // A new player has no games, and no one has opened one.
    Click("Multi-player");
    ASSERT_TRUE(Game().Ui.HasTextContaining("You are not in any games."));
    Look("multi-player-empty");
    Click("AccountBtn");
    Click("NotificationsBtn");
    EXPECT_EQ(Game().SceneTitle(), "Notifications");
    Look("notifications-empty");
    BackToMenu();
    Click("Multi-player");
    Click("Open games");
    ASSERT_EQ(Game().Shown<OpenGamesScene>().Header->Text(), "0 Open Games");
    Look("open-games-empty");
    Click("I have a code");
    Look("invite-code");
    Back();
    Back();

    // Making a game: its main page, its pages of players and settings.
    Click("Create game");
    CreateGame& create = Game().Shown<CreateGame>();
    Look("create-game");
    Click(create.ChangePlayersBtn);
    ASSERT_NE(Game().Showing<ManagePlayersScene>(), nullptr);
    // Her own seat is shown by her name, not as an invitation to the address that stands for the device's player.
    AwaitText("Ada Screens");
    EXPECT_FALSE(Game().Ui.HasTextContaining("LocalPlayer"));
    Look("create-game-players");
    Back();
    Click(create.PlayersModeCode);
    Look("create-game-code");
    Click(create.CreateGameBtn);
    AwaitLobby();

    // The lobby of a game that waits for players to take its code, as its host sees it.
    Lobby& hosted = Game().Shown<Lobby>();
    ASSERT_TRUE(hosted.CodeInstructionsContainer->IsActiveSelf());
    Look("lobby-host");
    Click(hosted.Tabs->Tab(Lobby::kSettingsTab));
    Look("lobby-settings");
    Click(hosted.Tabs->Tab(Lobby::kChatTab));
    ChatTab& chat = Game().Shown<ChatTab>();
    Game().Fill(chat.SendChatText, "Welcome, whoever comes with the code");
    Click(chat.SendChatButton);
    AwaitText("Welcome, whoever comes with the code");
    Look("lobby-chat");
    BackToMenu();

    // Bob, on a wire of his own, opens games to all and invites Ada to two of his.
    WirePlayer bob = SignUpOnTheWire("Bob Screens", "bob@games.example");
    for (const char* name : {"Bob's open three-way", "Anyone for a quick game?", "Medium map, no cards"}) {
        MakeGame(bob, name, {PlayerInvite::OpenSeat, PlayerInvite::OpenSeat});
    }
    MakeGame(bob, "Bob waits for three", {fmt::format("{}", ada), PlayerInvite::OpenSeat});
    const GameIDType duel = MakeGame(bob, "Bob challenges Ada", {fmt::format("{}", ada)});
    ASSERT_FALSE(bob.Posts
                     ->Ask(Message::SendChatAsync, bob.Login, duel, std::string("Good luck, Ada!"), NoTeam,
                           std::optional<PlayerIDType>(), std::int64_t{-1}, std::int64_t{-1},
                           std::optional<Message::PrivateChatViews>())
                     .Error);
    Click(Game().Shown<MultiPlayerTab>().RefreshBtn);
    AwaitText("Bob challenges Ada");
    Look("multi-player-games");
    Click("Open games");
    AwaitText("Bob's open three-way");
    Look("open-games");
    Click(Game().Shown<OpenGamesScene>().FilterBtn);
    ASSERT_NE(Game().Showing<OpenGamesFiltersDialog>(), nullptr);
    Look("open-games-filters", [this] { Game().Click(Game().Shown<OpenGamesScene>().FilterBtn); });
    BackToMenu();

    // The lobby of a game that Ada is invited to, before she answers, and once she has joined it.
    Click("Multi-player");
    Click("Bob waits for three");
    AwaitLobby();
    AwaitText("This game is waiting for you to join or decline.");
    Look("lobby-invited");
    Click(Game().Shown<Lobby>().JoinBtn);
    // The first game that a player joins asks them to agree to the rules.
    Game().Ui.WaitFor("I agree");
    Look("rules");
    Click("I agree");
    PickAColourIfAsked();
    Await();
    Look("lobby-joined");
    // Bob's card, from his row.
    for (PlayerRow* row : Game().Shown<Lobby>().Owner().GetAllInChildren<PlayerRow>()) {
        if (std::ranges::any_of(row->Owner().GetAllInChildren<engine::Label>(),
                                [](const engine::Label* label) { return label->PlainText() == "Bob Screens"; })) {
            Click(row->InspectButton);
            break;
        }
    }
    Game().Ui.WaitFor("View full profile");
    Await();
    Look("lobby-player-card");
    BackToMenu();

    // The duel starts once she joins: the game, its chat, its menu, and its end.
    Click("Multi-player");
    Click("Bob challenges Ada");
    AwaitLobby();
    Click(Game().Shown<Lobby>().JoinBtn);
    if (Game().Ui.Has("I agree")) {
        Click("I agree");
    }
    PickAColourIfAsked();
    test::LevelPlayer& player = EnterTheGame();
    EXPECT_EQ(player.VM().Links.GameDetails().ID, duel);
    Look("game");
    Click(player.Screen().ChatDrawer->CollapseButton);
    AwaitText("Good luck, Ada!");
    Look("game-chat");
    Click(player.Screen().ChatDrawer->CollapseButton);
    Click(player.Screen().MenuBtn);
    Look("game-menu", [&] { Game().Click(player.Screen().MenuBtn); });
    Click("Game settings");
    Look("game-settings");
    Back();
    Click(player.Screen().MenuBtn);
    Click("Vote to end");
    Look("game-vote-to-end");
    Back();
    DeployAndCommit();
    Look("game-committed");
    Click(player.Screen().MenuBtn);
    Click(std::string(LiveMenu::kSurrenderItem));
    Look("game-surrender", [&] {
        Game().Click(player.Screen().MenuBtn);
        Game().Click(std::string(LiveMenu::kSurrenderItem));
    });
    Click("Yes, I give up");
    Game().Ui.WaitUntil([&] { return player.VM().Links.IsFinished(); }, TimeSpan::FromSeconds(30));
    Game().Ui.WaitUntil([this] { return Game().Showing<EndGameDialog>() != nullptr; }, TimeSpan::FromSeconds(20));
    Look("game-ended");
    LeaveTheGame();
    BackToMenu();

    // Her past games, now that she has finished one.
    Click("Multi-player");
    Click(Game().Shown<MultiPlayerTab>().RefreshBtn);
    Click("Past games");
    ASSERT_EQ(Game().SceneName(), "Past Games");
    AwaitText("Bob challenges Ada");
    Look("past-games");
    BackToMenu();

    // The notifications, from the account menu: a nudge from Bob, and a long one from the game's staff.
    Server->Core().Db.Write([&](server::Transaction& db) {
        for (const auto& [subject, data] :
             {std::pair<std::string, std::optional<std::string>>{
                  "Bob Screens nudged you in Bob challenges Ada: Your turn, please!",
                  fmt::format(R"({{"GameID":{}}})", duel)},
              std::pair<std::string, std::optional<std::string>>{
                  "The spring tournament season starts on Monday. Sign up from the tournaments screen before the "
                  "brackets are drawn, and bring a friend: teams of two are welcome this year.",
                  std::nullopt}}) {
            db.Execute("INSERT INTO in_app_notifications (account, created, subject, data) VALUES (?, ?, ?, ?)",
                       {std::int64_t{ada.GetValue()}, std::int64_t{TimeZk::UtcNow().Ticks()}, subject,
                        data ? server::SqlValue(*data) : server::SqlValue(nullptr)});
        }
    });
    Click("AccountBtn");
    Click("NotificationsBtn");
    EXPECT_EQ(Game().SceneTitle(), "Notifications");
    AwaitText("Your turn, please!");
    Look("notifications");
}

void OnlineScreens::TheDialogsOfAGameByClicks(const engine::ScreenInfo& screen) {
    Screen = screen;
    Start();
    SignUp("Ada Dialogs", "ada@dialogs.example", kOnlineScreensPassword);
    const PlayerIDType ada = SignIn::CurrentPlayer().ID;
    // The statistics come with membership.
    Grant(PlayerFlags::CanUseStatisticsPanel, "ada@dialogs.example");

    // Bob's game of two teams plays its moves in a cycle and deals every card, and each sees what the other holds.
    // He has unlocked every card, which a new player has not, and hands out more than a hand usually holds.
    WirePlayer bob = SignUpOnTheWire("Bob Dialogs", "bob@dialogs.example");
    Server->Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account account = accounts.Get(bob.ID);
        for (const PlayerFlags card :
             {PlayerFlags::CanUseDiplomacyCard, PlayerFlags::CanUseAbandonCard, PlayerFlags::CanUseAirliftCard,
              PlayerFlags::CanUseSanctionsCard, PlayerFlags::CanUseBlockadeCard, PlayerFlags::CanUseSpyLikeCards,
              PlayerFlags::CanUseGiftCard, PlayerFlags::CanUseOrderPriorityAndOrderDelayCards,
              PlayerFlags::CanUseBombCard}) {
            account.Player.Flags.Enable(card);
        }
        accounts.Save(account);
    });
    MakeGame(
        bob, "Cards on the table", {fmt::format("{}", ada)},
        [](GameStartSettings& settings) {
            settings.MoveOrder = MoveOrderEnum::NoLuckCycle;
            settings.Cards = test::EveryCardInHand();
            settings.MaxCardsHold = 20;
            settings.CardHoldingsAndReceivesFogged = false;
        },
        true);
    test::LevelPlayer& player = JoinAndEnter("Cards on the table");
    // Who enters the first turn's orders the fastest moves first in the cycle, so the clock starts at Begin.
    Look("game-begin-first-turn");
    Click("Begin");
    Look("game-teams");
    Click(player.Screen().BuildingTurnCurrentStatus->PlayingContainer->CardsBtn);
    Look("game-cards", [&] { Game().Click(player.Screen().BuildingTurnCurrentStatus->PlayingContainer->CardsBtn); });
    Back();

    const auto fromTheMenu = [&](const std::string& item) {
        return [this, &player, item] {
            Game().Click(player.Screen().MenuBtn);
            Game().Click(item);
        };
    };
    for (const auto& [item, name] :
         {std::pair{"Move order", "game-move-order"}, std::pair{"Other players' cards", "game-other-players-cards"},
          std::pair{"Active cards", "game-active-cards"}}) {
        Click(player.Screen().MenuBtn);
        Click(item);
        Look(name, fromTheMenu(item));
        Back();
    }
    // Bob's cards, which the game lets every player see.
    const std::string bobs = fmt::format("Player_{}", bob.ID);
    Click(player.Screen().MenuBtn);
    Click("Other players' cards");
    Click(bobs);
    AwaitText("Bob Dialogs's cards");
    ExpectItsTextsReadWhole<ViewAnotherPlayersCardsDialog>("Bob Dialogs's cards");
    Look("game-other-players-cards-bob", [&, open = fromTheMenu("Other players' cards")] {
        open();
        Game().Click(bobs);
    });
    Back();

    // The statistics, tab by tab.
    Click(player.Screen().MenuBtn);
    Click("Statistics");
    Game().Ui.WaitUntil([this] { return Game().Showing<StatisticsDialog>() != nullptr; }, TimeSpan::FromSeconds(20));
    const auto onTab = [&](int tab) {
        return [this, &player, tab] {
            Game().Click(player.Screen().MenuBtn);
            Game().Click("Statistics");
            Game().Ui.WaitUntil([this] { return Game().Showing<StatisticsDialog>() != nullptr; },
                                TimeSpan::FromSeconds(20));
            Game().Settle();
            Game().Click(Game().Shown<StatisticsDialog>().Tabs->Tab(tab));
        };
    };
    ASSERT_TRUE(Game().Shown<StatisticsDialog>().HasTeams());
    for (const auto& [tab, name] : {std::pair{0, "game-statistics-players"}, std::pair{1, "game-statistics-teams"},
                                    std::pair{2, "game-statistics-graphs"}, std::pair{3, "game-statistics-search"}}) {
        Click(Game().Shown<StatisticsDialog>().Tabs->Tab(tab));
        Look(name, onTab(tab));
    }
    Game().Fill(Game().Shown<StatisticsDialog>().SearchBox, "a");
    Game().Ui.Advance(TimeSpan::FromSeconds(1));
    Look("game-statistics-search-results");
    Back();

    // Ada puts sanctions on Bob, which last beyond the turn, and commits: the move order tells how long she took.
    Click(player.Screen().BuildingTurnCurrentStatus->PlayingContainer->CardsBtn);
    for (CardStackBig* stack : Game().Shown<CardsDialog>().Owner().GetAllInChildren<CardStackBig>()) {
        if (stack->CardID == CardType::Sanctions.CardID) {
            Click(stack->Btn);
            break;
        }
    }
    // This server has no wiki, so the card's help link, which would lead nowhere, is left out.
    EXPECT_FALSE(Game().Shown<PlayCardDialog>().WikiBtn->Owner().IsActiveInHierarchy());
    EXPECT_FALSE(Game().Ui.Has("How it works"));
    Click(Game().Shown<PlayCardDialog>().PlayCardBtn);
    Click(ButtonBeside(*Game().Shown<PromptFromList>().Content, "Bob Dialogs"));
    Game().Ui.WaitUntil([this] { return !Game().Showing<PromptFromList>(); }, TimeSpan::FromSeconds(5));
    if (Game().Showing<CardsDialog>()) {
        Back();
    }
    DeployAndCommit();
    Click(player.Screen().MenuBtn);
    Click("Move order");
    AwaitText("Ada Dialogs in ");
    ExpectItsTextsReadWhole<ShowCycleDialog>("Ada Dialogs in ");
    Look("game-move-order-committed", fromTheMenu("Move order"));
    Back();

    // Bob commits too, and the sanctions are in force for the turns they last.
    const GameIDType game = player.VM().Links.GameDetails().ID;
    const GameStanding bobSees = bob.Posts->Ask(Message::BeginFirstTurnAsync, bob.Login, game).Require();
    const LatestGameInfo latest =
        bob.Posts->Ask(Message::GetLatestGameInfoAuthenticatedAsync, bob.Login, game).Require();
    const auto home = std::ranges::find_if(
        bobSees.Territories, [&](const auto& territory) { return territory.second.OwnerPlayerID == bob.ID; });
    ASSERT_TRUE(home != bobSees.Territories.end());
    const int income = player.VM().Links.GameDetails().Players.at(bob.ID).Income(0, bobSees).FreeArmies;
    const OrderList deploy{std::make_shared<GameOrderDeploy>(bob.ID, income, home->first)};
    bob.Posts->Ask(Message::SendOrdersAsync, bob.Login, game, deploy, latest.TurnNumber + 1, false, false).Require();
    Game().Ui.WaitUntil([this] { return Game().Ui.Has("Skip"); }, TimeSpan::FromSeconds(30));
    Click("Skip");
    Game().Ui.WaitUntil([&] { return !player.VM().Standing().DisplayingStanding().ActiveCards.empty(); },
                        TimeSpan::FromSeconds(20));
    Await();
    Click(player.Screen().MenuBtn);
    Click("Active cards");
    AwaitText("(Expires turn");
    ExpectItsTextsReadWhole<ActiveCardsDialog>("(Expires turn");
    Look("game-active-cards-in-force", fromTheMenu("Active cards"));
    Back();
    LeaveTheGame();
}

TEST_F(OnlineScreens, TheDialogsOfAGameAreReachedByClicksAndLaidOutAtBothSizes) {
    TheDialogsOfAGameByClicks(test::kDesktopScreen);
}

// The same clicks on a phone.
TEST_F(OnlineScreens, TheDialogsOfAGameAreReachedByClicksOnAPhone) {
    TheDialogsOfAGameByClicks(test::kPhoneScreen);
}

void OnlineScreens::TheMapOfTheWeekByClicks(const engine::ScreenInfo& screen) {
    Screen = screen;
    // Weeks are counted from the first Monday of 2026, so the eighth has just been decided.
    WallClock = DateTime::Utc({.Year = 2026, .Month = 3, .Day = 4, .Hour = 12});
    Start();
    SignUp("Ada Weeks", "ada@weeks.example", kOnlineScreensPassword);
    // Last week's vote has a winner, and so has one three weeks ago; the week between had no votes. Players voted
    // for a few of each week's candidates, as the server offers them.
    std::vector<WirePlayer> voters;
    for (int i = 0; i < 3; ++i) {
        voters.push_back(SignUpOnTheWire(fmt::format("Voter {}", i), fmt::format("voter{}@weeks.example", i)));
    }
    const int last = server::CurrentWeek() - 1;
    ASSERT_EQ(last, 8);
    for (const auto& [week, ballots] :
         {std::pair{last, std::vector<std::size_t>{0, 0, 1}}, std::pair{last - 2, std::vector<std::size_t>{2}}}) {
        const MapOfTheWeekData data =
            voters[0].Posts->Ask(Message::GetMapOfTheWeekDataAsync, voters[0].Login, week).Require();
        ASSERT_GE(data.Maps.size(), 3U);
        Server->Core().Db.Write([&](server::Transaction& db) {
            for (std::size_t i = 0; i < ballots.size(); ++i) {
                db.Execute("INSERT INTO motw_votes (week, account, family) VALUES (?, ?, ?)",
                           {std::int64_t{week}, std::int64_t{voters[i].ID.GetValue()},
                            std::int64_t{data.Maps[ballots[i]].Map.GetValue()}});
            }
        });
    }

    Start();
    SignInWithEmail("ada@weeks.example", kOnlineScreensPassword);
    Click("Community");
    AwaitText("Won with");
    Look("community-map-of-the-week");
    Click("Vote on Next Week!");
    ASSERT_EQ(Game().SceneName(), "Map Of The Week");
    AwaitText("Select the map you'd like to see win!");
    Look("map-of-the-week-vote");
    Click(Game().Shown<MapOfTheWeekScene>().Owner().RequireInChildren<MapOfTheWeekItem>().VoteBtn);
    AwaitText("Thanks for voting!");
    Look("map-of-the-week-voted");
    Back();
    Click("All weeks");
    ASSERT_EQ(Game().SceneTitle(), "Maps of the week");
    AwaitText("TBD");
    Look("maps-of-the-week");
    Click("View");
    ASSERT_EQ(Game().SceneName(), "Map Of The Week");
    Look("map-of-the-week-finished");
    // The page of a map that ships with the server, as last week's winner, names no creator that it lacks.
    const MapOfTheWeekData lastWeek =
        voters[0].Posts->Ask(Message::GetMapOfTheWeekDataAsync, voters[0].Login, last).Require();
    Open::MapPage(Game().Stack(), MapFamilyIDType(lastWeek.Maps.at(0).Map.GetValue()));
    Game().Ui.WaitUntil([this] { return Game().Showing<MapScene>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    EXPECT_FALSE(Game().Ui.HasTextContaining("Created by"));
    // A newcomer may vote on its tags, and is offered no edit of the map.
    EXPECT_THAT(Game().Ui.Texts(), testing::Contains("Vote on tags"));
    EXPECT_FALSE(Game().Ui.HasTextContaining("Edit"));
    Look("map-page-built-in");
}

/// A player who plays online on a desktop or on a phone.
struct OnlineScreensAtEachSize : OnlineScreens, testing::WithParamInterface<engine::ScreenInfo> {
    OnlineScreensAtEachSize() { Screen = GetParam(); }
};

// The screens that the account menu opens carry the titles a player reads, not the names the code knows them by,
// and read whole on the tab and the page.
TEST_P(OnlineScreensAtEachSize, TheAccountMenusScreensAreTitledInPlayersWords) {
    Start();
    SignUp("Ada Titles", "ada@titles.example", kOnlineScreensPassword);
    Click("AccountBtn");
    Click("NotificationsBtn");
    Await();
    EXPECT_EQ(Game().SceneTitle(), "Notifications");
    EXPECT_FALSE(Game().Ui.HasTextContaining("In App"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("No notifications"));
    EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, OnlineScreensAtEachSize,
                         testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

TEST_F(OnlineScreens, TheMapOfTheWeekIsReachedByClicksAndLaidOutAtBothSizes) {
    TheMapOfTheWeekByClicks(test::kDesktopScreen);
}

// The same clicks on a phone.
TEST_F(OnlineScreens, TheMapOfTheWeekIsReachedByClicksOnAPhone) {
    TheMapOfTheWeekByClicks(test::kPhoneScreen);
}

void OnlineScreens::TheClansAndTheirWarsByClicks(const engine::ScreenInfo& screen) {
    Screen = screen;
    Start();
    SignUp("Bob Clans", "bob@clans.example", kOnlineScreensPassword);
    Start();
    SignUp("Ada Clans", "ada@clans.example", kOnlineScreensPassword);
    const PlayerIDType ada = SignIn::CurrentPlayer().ID;
    Server->Core().Db.Write(
        [&](server::Transaction& db) { server::Coins(db).Grant(ada, 1000, server::CoinMovement::FreeGift); });

    // No clan takes members yet; Ada buys one and names it.
    Click("AccountBtn");
    Click("Join a clan");
    ASSERT_EQ(Game().SceneName(), "Open Clans");
    Look("open-clans-empty");
    Click("Create a clan");
    ASSERT_EQ(Game().SceneName(), "Purchase Clan");
    Look("purchase-clan");
    Click("Buy a clan");
    Look("purchase-clan-confirm");
    ASSERT_THAT(Game().AlertText(), testing::Optional(testing::HasSubstr("Buy a clan for 1,000 coins?")));
    Click("Buy");
    ASSERT_EQ(Game().SceneName(), "Create Clan");
    Click("Okay");
    Game().Fill(Game().Shown<CreateClanScene>().NameBox, "Wolves of the Northern Marches");
    Look("create-clan");
    Click("Create clan");
    Confirm("can never be changed");
    ASSERT_EQ(Game().SceneName(), "Clan: Wolves of the Northern Marches");
    Look("clan-new");

    // Its details, and the page that shows them.
    Click("Edit clan");
    auto& details = Game().Shown<ClanManagementDetailsScene>();
    Game().Fill(details.TaglineBox, "We hunt together, we win together");
    Game().Fill(details.LinkBox, "wolves.example.org");
    Look("clan-edit");
    Click("Save");
    Click("Edit clan");
    Click("Clan picture");
    Look("clan-picture");
    Back();
    Back();

    // Bob, found by his name, is invited.
    Click("Invite players");
    Game().Fill(Game().Shown<ClanManagementInvitePlayersScene>().SearchBox, "Bob Clans");
    Click("Search");
    Look("clan-invite-players");
    Click(ButtonBeside(*Game().Shown<ClanManagementInvitePlayersScene>().SearchResults, "Bob Clans"));
    AwaitText("invited!");
    Click(Game().Shown<ClanManagementInvitePlayersScene>().PendingInvitesBtn);
    Look("clan-pending-invites");
    BackToMenu();

    // Bob finds it among all the clans, with others, and accepts.
    const std::vector<std::string> others{"Ravens", "The Badgers", "Owls of the Night"};
    std::vector<WirePlayer> founders;
    for (std::size_t i = 0; i < others.size(); ++i) {
        founders.push_back(SignUpOnTheWire(others[i] + " Founder", fmt::format("founder{}@clans.example", i)));
        ClanOf(founders.back().ID, others[i], 1800);
    }
    Server->Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account account = accounts.Get(ada);
        account.Player.PointsInLast30Days = 4200;
        accounts.Save(account);
    });
    Start();
    SignInWithEmail("bob@clans.example", kOnlineScreensPassword);
    Click("Community");
    Look("menu-community");
    Click("Clans");
    ASSERT_EQ(Game().SceneName(), "Clans");
    Look("clans");
    Click(ButtonBeside(*Game().Shown<ClansScene>().ClansRepeater, "Wolves of the"));
    ASSERT_TRUE(Game().Shown<ClanScene>().InvitedToClanSection->IsActiveInHierarchy());
    Look("clan-invited");
    Click("Accept invite");
    Click("Okay");
    Look("clan-member");
    BackToMenu();

    // Ada manages it: its managers, and removing a member.
    Start();
    SignInWithEmail("ada@clans.example", kOnlineScreensPassword);
    Click("AccountBtn");
    Click("My clan");
    Look("clan-manager");
    Click("Managers");
    Look("clan-managers");
    Back();
    Click("Remove players");
    Look("clan-remove-players");
    Back();
    Click("Titles");
    Look("clan-titles");
    Back();
    // Opened to all, the clan is listed for players who look for one.
    Click("Open or close");
    Look("clan-closed");
    Click("Open clan");
    AwaitText("Status: Open until");
    Look("clan-open");
    BackToMenu();
    // A member is offered their own clan, not another to join.
    Click("AccountBtn");
    EXPECT_TRUE(Game().Ui.Has("My clan"));
    EXPECT_FALSE(Game().Ui.Has("Join a clan"));
    Back();
    Start();
    SignUp("Cy Clans", "cy@clans.example", kOnlineScreensPassword);
    Click("AccountBtn");
    Click("Join a clan");
    ASSERT_EQ(Game().SceneName(), "Open Clans");
    AwaitText("Wolves of the Northern Marches");
    Look("open-clans");
    Start();
    SignInWithEmail("ada@clans.example", kOnlineScreensPassword);

    // A season of clan wars, with an open timeslot.
    const int war = StartClanWarSeason(ada).War;
    ASSERT_GT(war, 0);
    Click("Community");
    Click("Clan wars");
    ASSERT_EQ(Game().SceneName(), "Clan Wars");
    Look("clan-wars");
    Click("View");
    ClanWarScene& season = Game().Shown<ClanWarScene>();
    Look("clan-war-season");
    Click(season.ActiveTimeslotBtn);
    ClanWarTimeslotScene& slot = Game().Shown<ClanWarTimeslotScene>();
    ASSERT_EQ(slot.Rows().size(), 1u);
    Look("clan-war-timeslot");
    Click(slot.Rows()[0]->SignupOrWithdrawBtn);
    Look("clan-war-timeslot-signed-up");
    const DateTime slotStart = slot.Data().Timeslot.StartTime.ToUniversalTime();
    Back();
    Click(season.MapBtn);
    Look("clan-war-map");
    Back();
    Click(season.RewardsBtn);
    Look("clan-war-rewards");
    Back();
    Click("Notify me");
    Look("clan-war-notify-me");
    Back();
    Click(season.AllSeasonsBtn);
    Look("clan-war-all-seasons");
    BackToMenu();

    // No other clan signed up, so the timeslot gives Ada's a free win, which earns it a territory: the news of it,
    // and the clan on the war's map with its games and players.
    ProcessClanWarsAt(slotStart + TimeSpan::FromSeconds(1));
    Click("Community");
    Click("Clan wars");
    Click("View");
    Game().Ui.WaitUntil([this] { return Game().Showing<ClanWarNewsDialog>() != nullptr; }, TimeSpan::FromSeconds(20));
    Look("clan-war-news");
    Back();
    Click(Game().Shown<ClanWarScene>().MapBtn);
    AwaitText("Wolves of the Northern Marches");
    Look("clan-war-map-held");
    Click("GamesBtn");
    ASSERT_NE(Game().Showing<ClanWarGamesScene>(), nullptr);
    Look("clan-war-games");
    Back();
    Click("PlayersBtn");
    ASSERT_NE(Game().Showing<ClanWarPlayersScene>(), nullptr);
    AwaitText("Ada Clans");
    Look("clan-war-players");
}

TEST_F(OnlineScreens, TheClansAndTheirWarsAreReachedByClicksAndLaidOutAtBothSizes) {
    TheClansAndTheirWarsByClicks(test::kDesktopScreen);
}

// The same clicks on a phone.
TEST_F(OnlineScreens, TheClansAndTheirWarsAreReachedByClicksOnAPhone) {
    TheClansAndTheirWarsByClicks(test::kPhoneScreen);
}

}  // namespace
}  // namespace quorvel
