/*
 * Runs the screens around multiplayer games in the full test app against a fake server: the open
 * and past games lists, invite codes and the lobby. Each test follows one rhythm: an action causes
 * a request, the test takes it, checks its arguments, answers or fails it, and settles before
 * reading the screen. Requests still pending are evidence too, of polling or of a refresh. Lobbies
 * extends the signed-in fixture with a waiting game, which tests alter before opening the lobby or
 * return changed from a refresh.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/game_root.hpp"
#include "client/live/live_screen.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/screens/games/invite_codes/game_invite_code_scenes.hpp"
#include "client/screens/games/lobby/lobby.hpp"
#include "client/screens/games/lobby/lobby_prompts.hpp"
#include "client/screens/games/open_games/open_games_scene.hpp"
#include "client/screens/games/past_games/past_games_scene.hpp"
#include "client/screens/games/template_unlocked_dialog.hpp"
#include "client/screens/main_menu/main_menu_openers.hpp"
#include "client/screens/main_menu/multi_player_tab.hpp"
#include "client/screens/scenarios/custom_scenario_viewer.hpp"
#include "client/shell/notices/rules_dialog.hpp"
#include "client/ui/dialogs/pointer_dialogs.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/lambda_disposal.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/messages/game_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/distribution_mode.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/games/game_message.hpp"
#include "shared/protocol/players/invited_address.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/live/session/refresh_button_vm.hpp"
#include "shared/viewmodels/lobby/lobby_players.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/driver/at_both_sizes.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using quorvel::RichTextUtility::Literal;
using testing::ElementsAre;
using testing::IsEmpty;

// The same 7 is the host's seat in the lobby game and the number in the channel name "MyGames.7".
constexpr PlayerIDType kAda{7};
constexpr GameIDType kGame{3'100'200};

struct Games : testing::Test, test::TestApp {
    test::FakeServer Server;

    Games() {
        Server.On(Message::GetMyGamesAsync, [](auto&&...) { return MyGamesReturn(); });
        Player ada = Player::Create(kAda, std::nullopt, "Ada");
        SignIn::DoSignIn(ada, EncodedAuth("ada@example.com", "token"));
        Settle();
        // Clears what signing in asked for, so that a test's checks of Pending() meet requests of
        // its own.
        Server.AnswerAll();
        Settle();
    }

    // Ids start above 3,000,000, so OpenGame(22) gets 3,000,022, well short of the lobby game's
    // 3,100,200.
    static GameInfo OpenGame(int id, bool realTime = false) {
        return {.GameID = GameIDType(3'000'000 + id),
                .MapID = MapConstants::TutorialMapID,
                .Name = fmt::format("Game {}", id),
                .RealTimeGame = realTime};
    }

    // Pushes a new scene on every call, so a test that opens the list more than once pops the old
    // one in between. The answer must come before the lookup of the scene, which the first load
    // has to succeed for.
    OpenGamesScene& OpenOpenGames(GetOpenGamesResult result) {
        Open::OpenGames(Stack());
        Settle();
        Server.Take(Message::GetOpenGamesAsync).Answer(std::move(result));
        Settle();
        return Shown<OpenGamesScene>();
    }

    /// Of the screen in front.
    template <class Screen>
    int Rows() const {
        // Counts the rows built for the current page, not the games in the list. The word template
        // is required because the type of the screen depends on the parameter.
        return static_cast<int>(Shown<Screen>().Owner().template GetAllInChildren<MyGamesGame>().size());
    }
};

TEST_F(Games, OpenGamesHideLotteriesAtFirstAndStoreEachFilterForThePlayer) {
    GetOpenGamesResult result;
    for (int i = 1; i <= 21; ++i) {
        // Even numbers are real-time: 10 of the 21 games, leaving 11 multi-day ones.
        result.Games.push_back(OpenGame(i, i % 2 == 0));
    }
    GameInfo lottery = OpenGame(22);
    // Nothing but the name sets this game apart from the others, so the name is what the filter
    // goes by.
    lottery.Name = "Lottery of the week";
    result.Games.push_back(lottery);
    OpenGamesScene& screen = OpenOpenGames(result);
    EXPECT_EQ(SceneName(), "Open Games");
    EXPECT_EQ(screen.Header->Text(), "21 Open Games") << "the lottery is hidden, both paces show";
    EXPECT_EQ(Rows<OpenGamesScene>(), 20) << "20 to a page";

    Click(screen.FilterBtn);
    auto& filters = Shown<OpenGamesFiltersDialog>();
    // Each filter acts on the list behind the dialog at once, so the header can be read while the
    // dialog is still open. None of these games has mods, so asking for mods leaves 0 of the 10.
    Click(filters.RealTimeBtn);
    EXPECT_EQ(screen.Header->Text(), "10 Open Games");
    Click(filters.ModsOnlyBtn);
    EXPECT_EQ(screen.Header->Text(), "0 Open Games");
    EXPECT_TRUE(Ui.Has("NoGamesMsg"));
    Click(filters.AllModsBtn);
    EXPECT_FALSE(LocalStorageVM::PlayerSpecificBucket()->ValueExists(OpenGamesFilters::ModsKey))
        << "showing games with and without mods forgets the filter";
    Click(filters.HideLotteryGamesToggle);
    EXPECT_EQ(screen.Header->Text(), "10 Open Games") << "the lottery is multi-day";

    // A new object reads its values from storage, which shows that the clicks were saved and not
    // merely applied to the open screen.
    const OpenGamesFilters stored;
    EXPECT_EQ(stored.Pace(), OpenGamePreference::RealTimeGames);
    EXPECT_FALSE(stored.HideLotteryGames());
    EXPECT_FALSE(stored.Mods().has_value());
}

// Every hint of a game's row, a seat's such as an open one's or a setting's, opens clear of the game's name and state
// above them, and of what it explains, at either size.
TEST_F(Games, ARowsHintsLeaveTheGamesNameInSight) {
    GetOpenGamesResult result;
    GameInfo game = OpenGame(1);
    game.Name = "A game with a seat open to anyone who wants it";
    game.Players.push_back({.Name = "Ada", .PlayerID = kAda, .State = GamePlayerState::Playing});
    game.OpenSeats = {NoTeam};
    GameSettings settings;
    settings.Commanders = true;
    settings.NoSplit = true;
    game.SettingsOpt = GameInfoSettings::Create(settings, nullptr);
    game.FogLevel = settings.FogLevel;
    result.Games.push_back(game);
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        OpenOpenGames(result);
        MyGamesGame& row = *Shown<OpenGamesScene>().Owner().GetAllInChildren<MyGamesGame>().at(0);
        std::vector<TooltipTrigger*> hints = row.BoxesContainer->GetAllInChildren<TooltipTrigger>();
        // From here to the end of the loop body this name hides the GameSettings declared above.
        const std::vector<TooltipTrigger*> settings = row.SettingsIconsContainer->GetAllInChildren<TooltipTrigger>();
        ASSERT_FALSE(settings.empty()) << "the fog has its icon";
        hints.insert(hints.end(), settings.begin(), settings.end());
        ASSERT_TRUE(std::ranges::any_of(hints, [](const TooltipTrigger* hint) { return hint->Text == "Open Seat"; }));
        for (TooltipTrigger* hint : hints) {
            Ui.Hover(hint->Owner());
            // A hint opens after the pointer has rested for a while, so time has to pass before
            // the tooltip is looked for. The check that this very hint is showing keeps the
            // rectangles below from being those of another one.
            Advance(600);
            ASSERT_EQ(TooltipTrigger::ShowingTooltip(), hint) << hint->Text;
            const engine::Rect shown = Tooltip::Shared().RectTransform().ScreenRect();
            EXPECT_FALSE(shown.Overlaps(row.GameNameLabel->Owner().RectTransform().ScreenRect()))
                << hint->Text << " at " << screen.Size.x << ": the name in sight";
            EXPECT_FALSE(shown.Overlaps(row.InfoLabel->Owner().RectTransform().ScreenRect()))
                << hint->Text << " at " << screen.Size.x << ": the game's state in sight";
            EXPECT_FALSE(shown.Overlaps(hint->Owner().RectTransform().ScreenRect()))
                << hint->Text << " at " << screen.Size.x << ": what it explains in sight";
            // Pictures are taken when the environment names a folder for them, one for each screen
            // size, at the first of the settings' hints.
            if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS"); folder && hint == settings.front()) {
                Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("open-game-hint-{}.png", screen.Size.x));
            }
            // Moves the pointer off the hint and waits, so that the next hint opens from a fresh
            // hover.
            Ui.Hover(row.MapThumbnail->Owner());
            Advance(600);
        }
        Stack().Pop();
        Settle();
    }
}

TEST_F(Games, OpenGamesFilterFeesPrizesAndModsAsStored) {
    const auto bucket = LocalStorageVM::PlayerSpecificBucket();
    // The filters are read back from the player's bucket, so the values are stored there directly,
    // without going through the dialog.
    bucket->SetValue(OpenGamesFilters::HideGamesWithEntryFeesKey, true);
    bucket->SetValue(OpenGamesFilters::HideGamesWithoutPrizesKey, true);
    const OpenGamesFilters filters;
    GameInfo prize = OpenGame(1);
    prize.CoinPrize = 100;
    // The copy keeps the prize of 100, so the entry fee of 1 is the one thing that can get it
    // refused.
    GameInfo fee = prize;
    fee.CoinEntryFee = 1;
    EXPECT_TRUE(filters.GameMatches(prize));
    EXPECT_FALSE(filters.GameMatches(fee));
    EXPECT_FALSE(filters.GameMatches(OpenGame(2))) << "no prize";
}

TEST_F(Games, OpenGamesTellOfGamesHiddenForTheBootRateFromFivePercentOn) {
    // Three games are hidden, but a rate of 4 percent is below the limit and the notice stays
    // away. The refresh brings 5 percent with one hidden game, which is enough.
    OpenGamesScene& screen = OpenOpenGames(GetOpenGamesResult{.BootPercentage = 4, .GamesSkippedDueToBootPrereq = 3});
    EXPECT_FALSE(screen.GamesMissingContainer->IsActiveSelf());
    EXPECT_EQ(screen.Header->Text(), "0 Open Games");
    Click(screen.RefreshBtn);
    EXPECT_FALSE(screen.RefreshBtn->IsInteractable()) << "for a moment after a click";
    Server.Take(Message::GetOpenGamesAsync)
        .Answer(GetOpenGamesResult{.BootPercentage = 5, .Games = {OpenGame(1)}, .GamesSkippedDueToBootPrereq = 1});
    Settle();
    EXPECT_TRUE(screen.GamesMissingContainer->IsActiveSelf());
    EXPECT_EQ(screen.GamesMissingLabel->Text(), "1 game is being hidden due to your 5% boot rate");
    EXPECT_EQ(screen.Header->Text(), "1 Open Game");
    // The button comes back by itself once its pause has run out.
    Advance(1600);
    EXPECT_TRUE(screen.RefreshBtn->IsInteractable());
}

TEST_F(Games, OpenGamesAskAgainWhenThePlayerComesBackToThem) {
    OpenGamesScene& screen = OpenOpenGames(GetOpenGamesResult{.Games = {OpenGame(1)}});
    EXPECT_EQ(screen.Header->Text(), "1 Open Game");
    Click(screen.HaveCodeBtn);
    EXPECT_EQ(SceneName(), "Game Invite Code");
    // Nothing is asked while the code screen covers the list. The request comes when Escape brings
    // the list back to the front.
    EXPECT_THAT(Server.Pending(), IsEmpty());
    Press(engine::KeyCode::Escape);
    Settle();
    // The game filled meanwhile, was played and is over: it is no longer offered.
    Server.Take(Message::GetOpenGamesAsync).Answer(GetOpenGamesResult());
    Settle();
    EXPECT_EQ(screen.Header->Text(), "0 Open Games");
    EXPECT_EQ(Rows<OpenGamesScene>(), 0);
}

TEST_F(Games, AFailedFirstLoadShowsNoOpenGames) {
    Open::OpenGames(Stack());
    Settle();
    // An error that no screen handles comes out of Fail as an exception, so the throw is expected
    // here. A code that is not found, in the tests further down, is handled by its screen and does
    // not throw.
    EXPECT_THROW(Server.Take(Message::GetOpenGamesAsync).Fail(ErrorTypes::CouldNotConnect), ServerException);
    Settle();
    EXPECT_EQ(Showing<OpenGamesScene>(), nullptr);
}

TEST_F(Games, PastGamesPageThroughTheServerAndStartAgainOnANewSort) {
    Open::PastGames(Stack());
    Settle();
    auto first = Server.Take(Message::GetMyGamesAsync);
    // Argument 1 holds the filter, the sort and the page size. Argument 3, checked further down,
    // is the number of games to skip.
    EXPECT_EQ(std::get<1>(first.Arguments).Filter, MyGamesFilterType::All);
    EXPECT_EQ(std::get<1>(first.Arguments).Sort, MyGamesSort::EndedDate);
    EXPECT_EQ(std::get<1>(first.Arguments).NumberPerPage, 30);
    // The total on the server, one more than fits on a page of 30. The header takes its number
    // from here and not from the games received.
    MyGamesReturn page{.NumResults = 31};
    for (int i = 1; i <= 30; ++i) {
        page.Games.push_back(OpenGame(i));
    }
    first.Answer(page);
    Settle();
    PastGamesScene& screen = Shown<PastGamesScene>();
    EXPECT_EQ(screen.Header->Text(), "31 Past Games");
    EXPECT_EQ(screen.SortBtn->Text(), "Sort: Ended Date");
    Click("Next >>");
    auto second = Server.Take(Message::GetMyGamesAsync);
    // The second page starts after 30 games: the offset counts games, not pages.
    EXPECT_EQ(std::get<3>(second.Arguments), 30);
    second.Answer(MyGamesReturn{.Games = {OpenGame(31)}, .NumResults = 31});
    Settle();
    EXPECT_EQ(Rows<PastGamesScene>(), 1);
    EXPECT_EQ(screen.Header->Text(), "31 Past Games");

    Click(screen.SortBtn);
    Click("Game Name");
    auto sorted = Server.Take(Message::GetMyGamesAsync);
    EXPECT_EQ(std::get<1>(sorted.Arguments).Sort, MyGamesSort::GameName);
    // A new sort makes the old position meaningless, so the request goes back to offset 0.
    EXPECT_EQ(std::get<3>(sorted.Arguments), 0);
    sorted.Answer(MyGamesReturn{.Games = {OpenGame(1)}, .NumResults = 1});
    Settle();
    EXPECT_EQ(screen.Header->Text(), "1 Past Game");
}

TEST_F(Games, AnInviteCodeOfBlanksIsRefusedAndAnUnknownOneStays) {
    auto& screen = Push<GameInviteCodeScene>();
    Fill(screen.CodeBox, "   ");
    Click(screen.SubmitBtn);
    EXPECT_EQ(AlertText(), "Please enter the code you were given");
    // The blank code is caught before anything is sent.
    EXPECT_THAT(Server.Pending(), IsEmpty());
    Click("Okay");
    Fill(screen.CodeBox, "nope");
    // The Return key submits as the button does.
    Press(engine::KeyCode::Return);
    Server.Take(Message::GetGameByInviteCodeAsync).Fail(ErrorTypes::GameInviteCodeKeyNotFound);
    Settle();
    EXPECT_EQ(AlertText(), "Invalid code!");
    EXPECT_EQ(SceneName(), "Game Invite Code");
}

TEST_F(Games, AnInviteCodeWaitsForItsGamePollingEveryThreeSecondsUntilItExists) {
    auto& screen = Push<GameInviteCodeScene>();
    Fill(screen.CodeBox, "QX7-91");
    Click(screen.SubmitBtn);
    auto call = Server.Take(Message::GetGameByInviteCodeAsync);
    EXPECT_EQ(std::get<1>(call.Arguments), "QX7-91");
    // The code exists but carries no game yet, and that is what starts the wait.
    call.Answer(std::optional(GameInviteCode{.Code = "QX7-91"}));
    Settle();
    EXPECT_EQ(SceneTitle(), "Invite code");
    EXPECT_TRUE(Ui.HasTextContaining("Code: QX7-91"));
    Advance(2000);
    EXPECT_THAT(Server.Pending(), IsEmpty());
    // With the 2000 before it, 3100 have passed since the answer, just over the three seconds
    // between two polls.
    Advance(1100);
    EXPECT_THROW(Server.Take(Message::GetGameByInviteCodeAsync).Disconnect(), ServerException)
        << "to the general error handling, and the polling goes on";
    Settle();
    Advance(3100);
    Server.Take(Message::GetGameByInviteCodeAsync)
        .Answer(std::optional(GameInviteCode{.Code = "QX7-91", .GameID = kGame}));
    Settle();
    // The code now names a game, and opening it begins with a request for its links, the same one
    // that OpenLobby answers.
    Ui.WaitUntil([&] { return !Server.Pending().empty(); });
    EXPECT_EQ(std::get<1>(Server.Take(Message::GetGameLinksAsync).Arguments), kGame)
        << "the wait gives way to the game";
}

TEST_F(Games, LeavingTheInviteCodeWaitByTheBackKeyStopsThePolling) {
    auto& screen = Push<GameInviteCodeScene>();
    Fill(screen.CodeBox, "QX7-91");
    Click(screen.SubmitBtn);
    Server.Take(Message::GetGameByInviteCodeAsync).Answer(std::optional(GameInviteCode{.Code = "QX7-91"}));
    Settle();
    Press(engine::KeyCode::Escape);
    // Long enough for three polls, had the wait gone on behind the closed screen.
    Advance(10'000);
    EXPECT_THAT(Server.Pending(), IsEmpty());
}

TEST_F(Games, ADeletedInviteCodeEndsTheWait) {
    auto& screen = Push<GameInviteCodeScene>();
    Fill(screen.CodeBox, "QX7-91");
    Click(screen.SubmitBtn);
    Server.Take(Message::GetGameByInviteCodeAsync).Answer(std::optional(GameInviteCode{.Code = "QX7-91"}));
    Settle();
    Advance(3100);
    // The same error that reads as "Invalid code!" when a code is first typed. Here the code was
    // known a moment ago, so the message speaks of a deletion and the wait closes.
    Server.Take(Message::GetGameByInviteCodeAsync).Fail(ErrorTypes::GameInviteCodeKeyNotFound);
    Settle();
    EXPECT_EQ(AlertText(), "Sorry, this code has been deleted.");
    Click("Okay");
    EXPECT_NE(SceneTitle(), "Invite code");
}

TEST(TemplatesUnlocked, TheHeaderCountsTheTemplates) {
    EXPECT_EQ(TemplateUnlockedDialog::HeaderText(1), "You've unlocked a new quickmatch template!");
    EXPECT_EQ(TemplateUnlockedDialog::HeaderText(3), "You've unlocked 3 new quickmatch templates!");
}

/// A waiting team game: Ada, Brannoc who has not joined, an AI, Dunstan who declined, and an open seat.
struct Lobbies : Games {
    // Links() reads these two when the lobby opens, so a test changes them before calling
    // OpenLobby. Later changes reach the lobby through the answer to a refresh.
    GameZk Game;
    std::shared_ptr<GameSettings> Settings = std::make_shared<GameSettings>();

    Lobbies() {
        test::InstallPackagedMaps();
        const auto map = test::PackagedMap(MapConstants::TutorialMapID);
        // The second number is the team: 7 and 21 play for team 0, the AI 23 and 24 for team 1.
        // The open seat added below belongs to team 0.
        Game = test::GameBuilder(*map).Player(7, 0).Player(21, 0).AI(23, 1).Player(24, 1);
        Game.ID = kGame;
        Game.State = GameState::WaitingForPlayers;
        Game.ServerTime = TimeZk::UtcNow();
        Game.OpenSeatExpirationDate = TimeZk::UtcNow() + TimeSpan::FromDays(3);
        Game.Players.at(PlayerIDType(21)).State = GamePlayerState::Invited;
        Game.Players.at(PlayerIDType(24)).State = GamePlayerState::Declined;
        Game.OpenSeats.push_back({.OpenSeatID = 1, .Team = TeamIDType(0)});
        Settings->Name = "Friday";
        Settings->MapID = map->ID;
        Settings->StartedBy = kAda;
    }

    GameLinksReturn Links() const {
        GameLinksReturn links{.GameDetails = Game, .Settings = Settings};
        for (const auto& [id, player] : Game.Players) {
            if (player.Player) {
                links.PlayerReferences.push_back(*player.Player);
            }
        }
        // An empty chat is given explicitly, so the optional list is present and holds no
        // messages.
        links.Chat = std::vector<GameMessage>{};
        return links;
    }

    // Takes the game as a parameter instead of reading the field, so that a test can answer with a
    // changed copy, such as one in which the game has begun.
    static GameDetailsAndChat Refreshed(const GameZk& game) {
        GameDetailsAndChat reply{.GameDetails = game};
        for (const auto& [id, player] : game.Players) {
            if (player.Player) {
                reply.PlayerReferences.push_back(*player.Player);
            }
        }
        return reply;
    }

    Lobby& OpenLobby() {
        Open::MultiPlayerGame(Stack(), kGame, "test", false);
        // Opening the game does not send its request at once, so the test waits for one to be
        // pending before taking it.
        Ui.WaitUntil([&] { return !Server.Pending().empty(); });
        Server.Take(Message::GetGameLinksAsync).Answer(Links());
        Settle();
        return Shown<Lobby>();
    }

    // Returns the names in the order in which the labels stand in the table. Callers compare that
    // order too, so seats and open seats must be in their places, not just present.
    static std::vector<std::string> Names(const engine::Object& table) {
        std::vector<std::string> names;
        for (const auto* label : table.GetAllInChildren<engine::Label>()) {
            if (label->Owner().Name() == "PlayerName" || label->Owner().Name() == "OpenSeat") {
                names.push_back(label->Text());
            }
        }
        return names;
    }
};

TEST_F(Lobbies, TheHostSeesTheTeamsTheirSeatsAndTheDeclinedApart) {
    Lobby& lobby = OpenLobby();
    EXPECT_EQ(SceneName(), "Lobby");
    EXPECT_EQ(lobby.GameNameLabel->Text(), "Game: " + RichTextUtility::Literal("Friday"));
    EXPECT_TRUE(lobby.HostTable->IsActiveSelf());
    // Team 0 comes first with its open seat, then the AI of team 1. The star marks the player who
    // is invited but has not joined, and the one who declined appears in a table of its own.
    EXPECT_THAT(Names(*lobby.PlayersTable),
                ElementsAre(Literal("* Player 21"), Literal("Player 7"), "Open Seat", Literal("AI 23")));
    EXPECT_THAT(Names(*lobby.DeclinedTable), ElementsAre(Literal("Player 24")));
    EXPECT_TRUE(lobby.DeclinedTable->IsActiveSelf());
    EXPECT_FALSE(lobby.RemovedByHostTable->IsActiveSelf());
    EXPECT_TRUE(lobby.PendingPlayerExplanation->Owner().IsActiveSelf());
    EXPECT_FALSE(lobby.JoinBtn->IsInteractable()) << "Ada has joined";

    lobby.RefreshLobby(RefreshSource::UserClick, true, true);
    // The answer is the same game again, so rows that were added without clearing the old ones
    // would show as doubles.
    Server.Take(Message::GameRefreshAsync).Answer(Refreshed(Game));
    Settle();
    EXPECT_THAT(Names(*lobby.PlayersTable),
                ElementsAre(Literal("* Player 21"), Literal("Player 7"), "Open Seat", Literal("AI 23")))
        << "a refresh rebuilds the rows once";
}

/// The same, laid out on a desktop or on a phone.
struct LobbiesAtEachSize : Lobbies, testing::WithParamInterface<engine::ScreenInfo> {
    LobbiesAtEachSize() { Ui.Resize(GetParam()); }
};

QUORVEL_AT_BOTH_SIZES(LobbiesAtEachSize);

// A seat that waits for its address to sign up: where the server sends mail, its row offers to mail the invitation
// again, which asks first and then sends.
TEST_P(LobbiesAtEachSize, TheHostMailsTheInvitationAgainToAnAddressThatNobodySignedUpWith) {
    const PlayerIDType dan(InvitedAddress::UpperBound);
    GamePlayer& seat = Game.AddPlayer(GamePlayer::Create(0, dan, Game, TeamIDType(0), false, false, std::nullopt));
    seat.State = GamePlayerState::Invited;
    seat.Player = GamePlayerPlayer{.PlayerID = dan,
                                   .LastNudge = DateTime::MinValue,
                                   .DisplayName = "dan@example.org",
                                   .OnVacationUntil = DateTime::MinValue};
    Settings->Created = Game.ServerTime - TimeSpan::FromDays(2);
    // Finds the row anew at each call rather than keeping a reference, as a refresh rebuilds the
    // table's rows. A row may lack a view model, hence the check before its id is compared.
    const auto danRow = [&](Lobby& lobby) -> PlayerRow& {
        for (PlayerRow* row : lobby.PlayersTable->GetAllInChildren<PlayerRow>()) {
            if (row->VM() && row->VM()->PlayerID == dan) {
                return *row;
            }
        }
        throw std::runtime_error("Dan has no row");
    };

    Deployment().ServerSendsMail = true;
    // The flag is shared by the whole process, so it is put back even when an ASSERT leaves the
    // test early. A shared_ptr calls its deleter for a null pointer too, which a unique_ptr would
    // not.
    const auto restore = std::shared_ptr<void>(nullptr, [](void*) { Deployment().ServerSendsMail = false; });
    Lobby& lobby = OpenLobby();
    test::LookAtEachSize(*this, test::kBothSizes, "The lobby", "lobby-resend-invite", {.Rest = [this] { Settle(); }});
    PlayerRow& row = danRow(lobby);
    ASSERT_TRUE(row.NudgeButton->Owner().IsActiveSelf());
    EXPECT_EQ(row.NudgeButton->Text(), "Re-send invite e-mail");
    Click(row.NudgeButton);
    EXPECT_EQ(AlertText(),
              "You can re-send the invite e-mail to this player.  This is useful if they missed it or lost it.  Would "
              "you like this player to receive the invite e-mail again?");
    Click("Cancel");
    // The first click asks and Cancel ends it there. Nothing is sent until the question is
    // answered with "Yes".
    EXPECT_THAT(Server.Pending(), IsEmpty());

    Click(danRow(lobby).NudgeButton);
    Click("Yes");
    // The wait text is read while the request is still open. Once the mail is answered it turns to
    // the refresh, and it goes away when that is answered as well.
    EXPECT_EQ(WaitText(), "Sending...");
    auto sent = Server.Take(Message::NudgeAsync);
    EXPECT_EQ(std::get<1>(sent.Arguments), dan);
    EXPECT_EQ(std::get<2>(sent.Arguments), kGame);
    sent.Answer();
    Settle();
    EXPECT_EQ(WaitText(), "Refreshing...") << "the lobby shows what the mail changed";
    Server.Take(Message::GameRefreshAsync).Answer(Refreshed(Game));
    Settle();
    EXPECT_EQ(WaitText(), std::nullopt);
}

TEST_F(Lobbies, ATournamentsGameLeadsToItsTournamentAndSaysHowLargeItsRandomTeamsAre) {
    Settings->TournamentID = 42;
    Settings->AtStartDivideIntoTeamsOf = 2;
    for (auto seat = Game.Players.begin(); seat != Game.Players.end(); ++seat) {
        // No player and no open seat has a team, so the random division at the start is all that
        // can make this a team game.
        seat.value().Team = NoTeam;
    }
    Game.OpenSeats = {{.OpenSeatID = 1, .Team = NoTeam}};
    std::vector<int> opened;
    // Stands in for the tournament screen and records the id it is given, so the click is judged
    // by the 42 that arrives.
    Open::Tournament.Fill([&](StackRef, int id) { opened.push_back(id); });
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        opened.clear();
        Lobby& lobby = OpenLobby();
        const auto hintOf = [&](const char* icon) {
            const auto* hint = Ui.Find(icon).Get<TooltipTrigger>();
            return hint ? hint->Text : "";
        };
        EXPECT_EQ(hintOf("Icon_Teams"), "Team Game (random teams of 2)") << screen.Size.x;
        EXPECT_EQ(hintOf("Icon_Tournament"), "Tournament game") << screen.Size.x;
        ASSERT_TRUE(lobby.IconsContainer->IsActiveInHierarchy());
        EXPECT_THAT(Ui.LayoutProblems(), IsEmpty()) << screen.Size.x;
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("lobby-tournament-{}.png", screen.Size.x));
        }
        Click("Icon_Tournament");
        EXPECT_THAT(opened, ElementsAre(42)) << screen.Size.x;
        Stack().Pop();
        Settle();
        // Leftover requests are cleared before the next size. OpenLobby waits for any pending
        // request, and one from the lobby just closed would end that wait before the new lobby had
        // asked for its links.
        Server.AnswerAll();
        Settle();
    }
}

TEST_F(Lobbies, AGuestSeesNoHostControlsAndMustPickATeamToTakeASeat) {
    // Another player is the host and Ada has no seat, so she comes as a guest. The second open
    // seat, on the other team, is what gives her a choice to make.
    Settings->StartedBy = PlayerIDType(21);
    Game.Players.erase(PlayerIDType(7));
    Game.OpenSeats.push_back({.OpenSeatID = 2, .Team = TeamIDType(1)});
    Lobby& lobby = OpenLobby();
    EXPECT_FALSE(lobby.HostTable->IsActiveSelf());
    EXPECT_TRUE(lobby.JoinBtn->IsInteractable()) << "an open seat waits";

    std::vector<TeamIDType> chosen;
    lobby.ShowTeamPrompt({TeamIDType(0), TeamIDType(1)}, [&](TeamIDType team) { chosen.push_back(team); });
    Settle();
    lobby.ShowTeamPrompt({TeamIDType(0), TeamIDType(1)}, [&](TeamIDType team) { chosen.push_back(team); });
    Settle();
    EXPECT_EQ(Controller().Owner().GetAllInChildren<PromptForTeam>().size(), 1u) << "a second prompt closes the first";
    Click(Shown<PromptForTeam>().OkayBtn);
    EXPECT_EQ(AlertText(), "You must select the team you wish to join.");
    Click("Okay");
    ASSERT_NE(Showing<PromptForTeam>(), nullptr) << "the prompt stays";
    Click("Team_Team B");
    Click(Shown<PromptForTeam>().OkayBtn);
    // Both prompts recorded into the same list, so a single entry shows that the prompt that was
    // replaced did not answer.
    EXPECT_THAT(chosen, ElementsAre(TeamIDType(1)));
    EXPECT_EQ(Showing<PromptForTeam>(), nullptr);
}

TEST_F(Lobbies, InTheIdleModeOnlyTheArenasGameMayBeJoinedHoweverItsLobbyWasReached) {
    Settings->StartedBy = PlayerIDType(21);
    Game.Players.erase(PlayerIDType(7));
    std::optional<GameIDType> arenaGame;
    App().Profile.IsKelv = true;
    // Captures the variable by reference, so each assignment below changes the answer without
    // installing a new function.
    GameRoot::Installed().KelvArenaGameID = [&] { return arenaGame; };
    // Undoes the global changes however the test ends. It is declared after arenaGame and so
    // destroyed before it, which means that the installed function is gone before the variable it
    // refers to.
    const LambdaDisposal backToTheMainGame([] {
        App().Profile.IsKelv = false;
        GameRoot::Installed().KelvArenaGameID = nullptr;
    });
    // Reached by a link, not from the arena: the screen was not opened as the arena's.
    Lobby& lobby = OpenLobby();
    ASSERT_TRUE(lobby.JoinBtn->IsInteractable());

    // Two ways of not being the arena's game: there is none at all, or it is a different one, here
    // 3,100,201 against the lobby's 3,100,200.
    for (const std::optional<GameIDType> other :
         {std::optional<GameIDType>(), std::optional(GameIDType(kGame.GetValue() + 1))}) {
        arenaGame = other;
        Click(lobby.JoinBtn);
        ASSERT_NE(Showing<QuorvelClassicDialog>(), nullptr) << "another game of the main game is not joined here";
        EXPECT_THAT(Server.Pending(), IsEmpty());
        Shown<QuorvelClassicDialog>().CloseDialog();
        Settle();
    }

    arenaGame = kGame;
    Click(lobby.JoinBtn);
    EXPECT_EQ(Showing<QuorvelClassicDialog>(), nullptr);
    EXPECT_NE(Showing<RulesDialog>(), nullptr) << "joining the arena's game goes on to the rules of open seats";
}

TEST_F(Lobbies, TheColorPromptAnswersWithTheColorClickedAndCancelAnswersNothing) {
    Lobby& lobby = OpenLobby();
    std::vector<GameColor> chosen;
    const std::vector<GameColor> colors{GameColor::FromIndex(1), GameColor::FromIndex(2)};
    lobby.ShowColorPrompt(colors, "Please pick your color for this game", [&](GameColor c) { chosen.push_back(c); });
    Settle();
    Click(Shown<PromptForColor>().CancelBtn);
    // Cancel closes the prompt without calling back, so the list stays empty and the click in the
    // second prompt makes the one entry.
    EXPECT_THAT(chosen, IsEmpty());
    lobby.ShowColorPrompt(colors, "Please pick your color for this game", [&](GameColor c) { chosen.push_back(c); });
    Settle();
    Click("Color_" + colors[1].Name());
    EXPECT_THAT(chosen, ElementsAre(colors[1]));
}

TEST_F(Lobbies, AGameWhoseChannelComesBackAfterAnOutageLoadsWhatWasMissedAtOnce) {
    OpenLobby();
    EXPECT_THAT(Server.Pending(), IsEmpty());
    Sockets::ChannelRegained().Raise("Game.1");
    // The player's own list of games, not this lobby. It may well cause a request, so the check
    // below looks for a game refresh alone and not for an empty queue.
    Sockets::ChannelRegained().Raise("MyGames.7");
    Settle();
    EXPECT_THAT(Server.Pending(), testing::Not(testing::Contains(MessageTypes::GameRefresh)))
        << "another game's channel";
    // Channels are named after the id, here "Game.3100200", and this one must trigger a refresh
    // without the pace of the timer being waited for.
    Sockets::ChannelRegained().Raise(fmt::format("Game.{}", kGame.GetValue()));
    Settle();
    auto refresh = Server.Take(Message::GameRefreshAsync);
    EXPECT_TRUE(std::get<2>(refresh.Arguments)) << "the chat";
    EXPECT_TRUE(std::get<3>(refresh.Arguments)) << "and the rest";
}

// The scenario that the host looks at while dealing out its slots names the players who hold them already.
TEST_F(Lobbies, TheSlotPickerShowsTheScenarioWithThePlayersWhoHoldItsSlots) {
    const auto map = test::PackagedMap(MapConstants::TutorialMapID);
    CustomScenario scenario(*map);
    const auto first = Keys(map->Territories).begin();
    // The first two territories are given the slots 0 and 1, which the viewer calls A and B.
    scenario.Territories.at(*first).Slot = SlotType(0);
    scenario.Territories.at(*std::next(first)).Slot = SlotType(1);
    Settings->DistributionModeID = DistributionMode::CustomScenario;
    Settings->CustomScenario = scenario;
    Game.Players.at(PlayerIDType(7)).Slot = SlotType(0);
    Game.Players.at(PlayerIDType(21)).Slot = SlotType(1);
    // Slot 1 is deliberately held twice, by player 21 and by this AI, to fix which of the two is
    // named.
    Game.Players.at(PlayerIDType(23)).Slot = SlotType(1);

    Lobby& lobby = OpenLobby();
    Click(lobby.AddRemovePlayersBtn);
    Server.Take(Message::GetFriendsAsync).Answer(std::optional(GetFriendsReturn()));
    Ui.WaitUntil([&] { return Ui.Has("SlotBtn"); });
    Click("SlotBtn");
    Click("View Scenario");
    Ui.WaitUntil([&] { return Showing<CustomScenarioViewer>() != nullptr; });
    Settle();
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        Settle();
        CustomScenarioViewer& viewer = Shown<CustomScenarioViewer>();
        // The viewer can put names to slots because it was handed the game along with the
        // scenario.
        ASSERT_NE(viewer.GameOpt, nullptr);
        EXPECT_TRUE(Ui.HasTextContaining("Slot A: Player 7")) << screen.Size.x;
        EXPECT_TRUE(Ui.HasTextContaining("Slot B: Player 21")) << "the first who holds the slot, before the AI";
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << screen.Size.x;
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("lobby-scenario-{}.png", screen.Size.x));
        }
    }
}

TEST_F(Lobbies, TheLobbyBecomesTheGameWithItsChatOnceTheGameHasBegun) {
    Lobby& lobby = OpenLobby();
    std::vector<AudioVM::Sound> sounds;
    // Installed after the lobby has opened, so the sounds counted are those that the refresh
    // causes.
    AudioVM::Init([&sounds](AudioVM::Sound sound) { sounds.push_back(sound); });
    lobby.RefreshLobby(RefreshSource::UserClick, true, true);
    // A copy is moved on to the next state while the refresh is already under way. The lobby first
    // learns from the answer that the game has begun, and must make way for it.
    GameZk started = Game;
    started.State = GameState::DistributingTerritories;
    Server.Take(Message::GameRefreshAsync).Answer(Refreshed(started));
    Settle();
    const auto roots = StackOf({}).EntriesOf<GameRoot>();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_TRUE(roots[0]->LiveOpt) << "the game's screen took the lobby's place";
    EXPECT_EQ(Showing<Lobby>(), nullptr);
    EXPECT_EQ(std::ranges::count(sounds, AudioVM::Sound::TurnAdvance), 1) << "the sound of a new turn, once";
}

TEST_F(Lobbies, RefreshesByTheKeyOnlyTwoSecondsAfterTheLastOneHoweverItCame) {
    OpenLobby();
    // Counts requests that are still pending, so each refresh has to be taken before the next
    // count or it would be counted again.
    const auto refreshes = [this] { return std::ranges::count(Server.Pending(), MessageTypes::GameRefresh); };
    // Opening the lobby loads the game too, so the two seconds have to pass before the key works
    // for the first time.
    Advance(2500);
    Press(engine::KeyCode::R);
    ASSERT_EQ(refreshes(), 1);
    Server.Take(Message::GameRefreshAsync).Answer(Refreshed(Game));
    Press(engine::KeyCode::R);
    EXPECT_EQ(refreshes(), 0) << "too soon after the last";

    // News from the server refreshes the lobby, and the wait for the key starts again from there.
    Advance(2500);
    Sockets::ChannelRegained().Raise(fmt::format("Game.{}", kGame.GetValue()));
    Settle();
    Server.Take(Message::GameRefreshAsync).Answer(Refreshed(Game));
    // More than two seconds have passed since the key last worked, but the refresh that the
    // channel caused was just now, and the wait counts from that one.
    Press(engine::KeyCode::R);
    EXPECT_EQ(refreshes(), 0);
    Advance(2500);
    Press(engine::KeyCode::R);
    EXPECT_EQ(refreshes(), 1);
}

TEST_F(Lobbies, RefreshesAtOnceWhenTheSocketThatCarriedTheGamesNewsIsLost) {
    bool socketUp = true;
    // Replaces the app's own check of the connection with a local switch, so the test can lose the
    // socket at a moment of its choosing.
    RefreshButtonVM::SetSocketConnected([&socketUp] { return socketUp; });
    // Puts the real check back when the test leaves, also after a failed ASSERT. Declared after
    // socketUp, it is destroyed first, before the variable that the replaced check refers to.
    const struct Restore {
        ~Restore() { RefreshButtonVM::SetSocketConnected(Sockets::IsConnected); }
    } restore;
    OpenLobby();
    const auto refreshes = [this] { return std::ranges::count(Server.Pending(), MessageTypes::GameRefresh); };
    Advance(2500);
    // The connection is up through this stretch, and no refresh is due. That makes the one after
    // the loss attributable to the loss.
    ASSERT_EQ(refreshes(), 0) << "the news comes over the socket";
    socketUp = false;
    Advance(1500);
    ASSERT_EQ(refreshes(), 1) << "a game left to the slow pace of pushed news would go stale";
    Server.Take(Message::GameRefreshAsync).Answer(Refreshed(Game));
    // Still disconnected, and a further 3000 on there is no second request.
    Advance(3000);
    EXPECT_EQ(refreshes(), 0) << "once for the loss";
}

}  // namespace
}  // namespace quorvel
