#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/chat/messages/chat_message.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/menu/live_menu.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/tournaments/create_tournament_scene.hpp"
#include "client/screens/tournaments/tournament_bracket_scene.hpp"
#include "client/screens/tournaments/tournament_info_control.hpp"
#include "client/screens/tournaments/tournament_scene.hpp"
#include "client/screens/tournaments/tournaments_scene.hpp"
#include "client/ui/notifications/banner_notification.hpp"
#include "client/ui/utility/links.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/services/clipboard.hpp"
#include "server/accounts/accounts.hpp"
#include "server/game_server.hpp"
#include "server/games/store/game_store.hpp"
#include "server/net/server_core.hpp"
#include "server/tournaments/tournaments.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/game_server/wire_client.hpp"

namespace quorvel {
namespace {

/// A notice's banner leaves by itself; a picture at another size waits for that.
void AwaitNoBanner(test::TestApp& game) {
    game.Ui.WaitUntil([] { return BannerNotification::ActiveOpt() == nullptr; }, TimeSpan::FromSeconds(30));
}

constexpr const char* kTournamentPassword = "Bracket-Climb-5521";
const char* const kPlayers[] = {"Bob", "Cat", "Dan", "Ada"};

std::string EmailOf(const std::string& name) {
    return name + "@cup.example";
}

/// Four players on devices of their own in tournaments on this machine's server.
struct ATournament : test::OnlineFixture {
    void SignInAs(const std::string& name) {
        Start();
        Click("AccountBtn");
        Click("Sign in");
        Click("Sign in with e-mail");
        Game().Fill(Game().Shown<SignInEmailScene>().EmailBox, EmailOf(name));
        Game().Fill(Game().Shown<SignInEmailScene>().PasswordBox, kTournamentPassword);
        Click("Sign in");
        ASSERT_TRUE(SignIn::IsSignedInFull());
    }

    /// What reaching a level grants: joining tournaments and making private ones.
    void Unlock(PlayerIDType player) {
        Server->Core().Db.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            server::Account account = accounts.Get(player);
            account.Player.TournamentLimit = 5;
            account.Player.Flags.Enable(PlayerFlags::CanJoinTournaments);
            accounts.Save(account);
        });
    }

    /// The tournament brought up to date, as the server does whenever it is read.
    Tournament Stored(int id) {
        std::vector<std::function<void()>> after;
        Tournament t = Server->Core().Db.Write([&](server::Transaction& db) {
            server::Tournaments tournaments(Server->Core(), db, after);
            tournaments.ProcessOne(id, TimeZk::UtcNow());
            return tournaments.Get(id);
        });
        for (const auto& push : after) {
            push();
        }
        return t;
    }

    /// From the main menu to the tournament's page, through the list.
    TournamentScene& OpenFromList(int id, bool past = false) {
        Click("Multi-player");
        Click("Tournaments");
        Await();
        EXPECT_EQ(Game().SceneName(), "Tournaments");
        // A finished tournament is among the past ones.
        if (past) {
            Click("PastTournamentsBtn");
            Await();
            EXPECT_EQ(Game().SceneName(), "Past Tournaments");
            EXPECT_EQ(Game().Shown<PastTournamentsScene>().Header->PlainText(), "1 Tournament");
            Click("FilterTournamentsBtn");
            Click("That have finished");
            Await();
            EXPECT_EQ(Game().Shown<PastTournamentsScene>().Header->PlainText(), "1 Tournament");
            Look("tournaments-past");
        }
        TournamentInfoControl* row = nullptr;
        for (TournamentInfoControl* each : Game().Controller().Owner().GetAllInChildren<TournamentInfoControl>()) {
            if (each->TournamentID() == id) {
                row = each;
            }
        }
        if (row == nullptr) {
            throw std::runtime_error("No row of the tournament: " + testing::PrintToString(Game().Ui.Texts()));
        }
        Click(row->TournamentNameLabel);
        Await();
        return Game().Shown<TournamentScene>();
    }

    /// The loser of the game opens it from the bracket and gives it up.
    void GiveUp(const std::string& loser, int tournamentID, GameIDType game) {
        SignInAs(loser);
        OpenFromList(tournamentID);
        Click("BracketBtn");
        Await();
        Click("GameBox_" + std::to_string(game.GetValue()));
        Game().Ui.WaitUntil([this] { return Game().Showing<Live>() != nullptr; }, TimeSpan::FromSeconds(30));
        Await();
        // A tournament's game is played to its end: its menu offers no vote to end it.
        Click(Game().Shown<Live>().MenuBtn);
        EXPECT_FALSE(Game().Ui.HasTextContaining("Vote to end"));
        Click(std::string(LiveMenu::kSurrenderItem));
        Click("Yes, I give up");
        Await();
        Game().Ui.WaitUntil(
            [&] {
                return Server->Core().Db.Read([&](server::Transaction& db) {
                    return server::GameStore(Server->Core(), db).Load(game).Game.State == GameState::Finished;
                });
            },
            TimeSpan::FromSeconds(20));
    }

    /// The game of the bracket that the player plays now.
    static GameIDType GameOf(const Tournament& t, PlayerIDType player) {
        for (const TournamentGame& game : t.Games) {
            if (game.GameID && game.GameInfo->State != GameState::Finished && game.GameInfo->Players.contains(player)) {
                return *game.GameID;
            }
        }
        throw std::runtime_error("No game being played");
    }

    /// A step of the wizard, once it has slid into place.
    void LookAtStep(const std::string& name) {
        Game().Ui.WaitUntil([this] { return !Game().Shown<CreateTournamentScene>().IsSliding(); });
        Look(name);
    }

    Dictionary<std::string, PlayerIDType> Ids;

    /// Three players in a bracket of four, on devices of that size: the free pass, then round 2 once the other first
    /// game ends.
    void AFreePassLeadsToARoundTwoGame(const engine::ScreenInfo& screen);
    /// Four players in an elimination that one of them makes with the wizard, played to its winner on devices of
    /// that size.
    void FourPlayersPlayAnEliminationToItsWinner(const engine::ScreenInfo& screen);
};

void ATournament::FourPlayersPlayAnEliminationToItsWinner(const engine::ScreenInfo& screen) {
    Screen = screen;
    for (const char* name : kPlayers) {
        Start();
        SignUp(name, EmailOf(name), kTournamentPassword);
        Ids.emplace(name, SignIn::CurrentPlayer().ID);
        Unlock(Ids.at(name));
    }

    // Ada makes a private tournament of two rounds, two to a game, with the wizard.
    SignInAs("Ada");
    Click("Multi-player");
    Click("Tournaments");
    Await();
    ASSERT_EQ(Game().SceneName(), "Tournaments");
    EXPECT_TRUE(Game().Ui.HasTextContaining("You are not in any tournaments."));
    Look("tournaments-list-empty");
    Click("CreateTournamentBtn");
    Await();
    ASSERT_EQ(Game().SceneName(), "Create Tournament");
    LookAtStep("tournaments-create-public-or-private");
    Click("PrivateBtn");
    Await();
    Click("MultiDayBtn");
    Await();
    Click("SEButton");
    Await();
    CreateTournamentScene& wizard = Game().Shown<CreateTournamentScene>();
    Game().Fill(wizard.NumberOfRoundsBox, "2");
    EXPECT_EQ(wizard.NumPlayersLabel->PlainText(), "4 players");
    LookAtStep("tournaments-create-size");
    Click(wizard.SettingsNextBtn);
    Await();
    LookAtStep("tournaments-create-template");
    Click("SelectBtn");
    Await();
    LookAtStep("tournaments-create-boot-time");
    Click(wizard.BootNextBtn);
    Await();
    LookAtStep("tournaments-create-start-time");
    Click(wizard.StartNextBtn);
    Await();
    Game().Fill(wizard.NameBox, "Winter </noparse><b>Cup</b>");
    LookAtStep("tournaments-create-confirmation");
    // A player agrees to the rules before making a first tournament.
    TournamentScene& page = CreateTheTournament();
    const int id = page.Tourn().ID;
    EXPECT_EQ(page.HeaderLabel->PlainText(), "Winter </noparse><b>Cup</b>");
    EXPECT_TRUE(page.StartTournamentBtn->Owner().IsActiveSelf());
    EXPECT_EQ(Stored(id).Type, TournamentType::SingleElimination);
    EXPECT_EQ(Stored(id).NumberOfRoundsOrNumberOfTeams, 2);
    Look("tournaments-page-host");

    // She invites the other three, found by name.
    for (const char* name : {"Bob", "Cat", "Dan"}) {
        Click(page.ForwardInvitesBtn);
        Await();
        if (std::string(name) == "Bob") {
            // The pages are titled in a player's words, on the page and on its tab.
            EXPECT_THAT(Game().Ui.Texts(), testing::Contains("Invite players"));
            EXPECT_FALSE(Game().Ui.HasTextContaining("Tournament Forward Invites"));
            Look("tournaments-forward-invites");
        }
        Click(Game().Shown<TournamentForwardInvitesScene>().SearchBtn);
        Await();
        EXPECT_FALSE(Game().Ui.HasTextContaining("Tournament Invite Search"));
        TournamentInviteSearchScene& search = Game().Shown<TournamentInviteSearchScene>();
        Game().Fill(search.PlayerNameInput, name);
        Click(search.SearchBtn);
        Await();
        Click("InviteBtn");
        Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Invited"); }, TimeSpan::FromSeconds(20));
        if (std::string(name) == "Bob") {
            Look("tournaments-invite");
        }
        Back();
        Back();
    }
    EXPECT_THAT(Stored(id).Players, testing::SizeIs(4));

    // Each joins from the list, where the invitation waits.
    for (const char* name : {"Bob", "Cat", "Dan"}) {
        SignInAs(name);
        TournamentScene& theirs = OpenFromList(id);
        ASSERT_TRUE(theirs.JoinBtn->IsInteractable());
        Click(theirs.JoinBtn);
        Await();
        EXPECT_FALSE(Game().Shown<TournamentScene>().JoinBtn->IsInteractable());
    }
    EXPECT_THAT(Stored(id).PlayingPlayers(), testing::SizeIs(4));

    // Ada starts it: the first round's two games are real online games.
    SignInAs("Ada");
    Click(OpenFromList(id).StartTournamentBtn);
    Await();
    Tournament t = Stored(id);
    ASSERT_EQ(t.State, TournamentState::Playing);
    ASSERT_THAT(t.Games, testing::SizeIs(2));
    Click("ChatBtn");
    Await();
    Game().Fill("SendChatMessage", "Good luck, everyone!");
    Click("SendChatBtn");
    Await();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Good luck, everyone!"));
    AwaitNoBanner(Game());
    Look("tournaments-chat");
    Back();
    Click("BracketBtn");
    Await();
    EXPECT_THAT(Game().Shown<TournamentBracketScene>().Sede->Boxes, testing::SizeIs(3));
    Look("tournaments-bracket-first-round");

    // Round one: whoever meets Ada loses to her, and Bob beats the other.
    const auto opponentOf = [&](const Tournament& now, PlayerIDType player) {
        for (const TournamentGame& game : now.Games) {
            if (game.GameInfo->Players.contains(player) && game.GameInfo->State != GameState::Finished) {
                for (const PlayerIDType other : Keys(game.GameInfo->Players)) {
                    if (other != player) {
                        return other;
                    }
                }
            }
        }
        throw std::runtime_error("No opponent");
    };
    const auto nameOf = [&](PlayerIDType id) {
        for (const auto& [name, each] : Ids) {
            if (each == id) {
                return name;
            }
        }
        return std::string();
    };
    const PlayerIDType ada = Ids.at("Ada"), bob = Ids.at("Bob");
    const PlayerIDType first = opponentOf(t, ada);
    GiveUp(nameOf(first), id, GameOf(t, first));
    t = Stored(id);
    const PlayerIDType second = opponentOf(t, bob);
    GiveUp(nameOf(second), id, GameOf(t, second));

    // The bracket advances on screen: Ada meets Bob in the final.
    SignInAs("Ada");
    OpenFromList(id);
    Click("BracketBtn");
    Await();
    TournamentBracketScene& bracket = Game().Shown<TournamentBracketScene>();
    t = Stored(id);
    ASSERT_THAT(t.Games, testing::SizeIs(3));
    const GameIDType final = GameOf(t, ada);
    EXPECT_TRUE(Game().Ui.HasTextContaining("Bob"));
    ASSERT_EQ(bracket.Sede->Games.at(ada).size(), 2U);
    EXPECT_EQ(bracket.Sede->Games.at(ada).back()->Box->Name(), "GameBox_" + std::to_string(final.GetValue()));
    AwaitNoBanner(Game());
    Look("tournaments-bracket-final");

    // Ada gives the final up: Bob wins the tournament.
    GiveUp("Ada", id, final);
    t = Stored(id);
    EXPECT_EQ(t.State, TournamentState::Finished);
    SignInAs("Bob");
    TournamentScene& won = OpenFromList(id, true);
    EXPECT_TRUE(Game().Ui.HasTextContaining("The tournament has finished."));
    EXPECT_FALSE(won.JoinBtn->Owner().IsActiveSelf());
    Click("PlayersBtn");
    Await();
    // The players screen ranks them: the winner first, then the finalist, then the two of the first round.
    const auto ranks = Game().Ui.Texts();
    const auto at = [&](const std::string& text) { return std::ranges::find(ranks, text) - ranks.begin(); };
    EXPECT_LT(at("#1"), at("#2"));
    EXPECT_LT(at("#2"), at("#3"));
    EXPECT_LT(at("#1"), static_cast<long>(ranks.size()));
    Look("tournaments-players-finished");
    EXPECT_EQ(Stored(id).Players.at(bob).WinningRank, 1);
    EXPECT_EQ(Stored(id).Players.at(ada).WinningRank, 2);
    Back();
    Click("BracketBtn");
    Await();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Champion: Bob"));
    Look("tournaments-bracket-won");

    // Each was told as their games began, and all of the champion.
    BackToMenu();
    Click("AccountBtn");
    Click(Game().Ui.HasTextContaining("Notifications (new)") ? "Notifications (new)" : "Notifications");
    Await();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Bob is champion"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Your round 2 game in the tournament"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Your round 1 game in the tournament"));
    Look("tournaments-notifications");
}

// Ada watches her tournament's page and bracket while Bob, on a device of his own that speaks to the server as the
// game does, joins and then gives up his game: both screens follow without a refresh.
TEST_F(ATournament, FourPlayersPlayAnEliminationMadeWithTheWizardToItsWinner) {
    FourPlayersPlayAnEliminationToItsWinner(test::kDesktopScreen);
}

TEST_F(ATournament, FourPlayersPlayAnEliminationMadeWithTheWizardToItsWinnerOnAPhone) {
    FourPlayersPlayAnEliminationToItsWinner(test::kPhoneScreen);
}

TEST_F(ATournament, AnOpenPageAndBracketFollowWhatAnotherDeviceDoes) {
    Start();
    SignUp("Bob", EmailOf("Bob"), kTournamentPassword);
    const Auth bob = SignIn::AuthOpt();
    Ids.emplace("Bob", SignIn::CurrentPlayer().ID);
    Unlock(Ids.at("Bob"));
    Start();
    SignUp("Ada", EmailOf("Ada"), kTournamentPassword);
    Ids.emplace("Ada", SignIn::CurrentPlayer().ID);
    Unlock(Ids.at("Ada"));
    const int id = Server->Core().Db.Write([&](server::Transaction& db) {
        std::vector<std::function<void()>> after;
        server::Tournaments tournaments(Server->Core(), db, after);
        GameStartSettings settings = GameStartSettings::CreateFromTemplate(
            BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template(), false);
        settings.Name = "Two at the table";
        const int made = tournaments.Create(Ids.at("Ada"), {.Players = {Ids.at("Ada")},
                                                            .Settings = settings,
                                                            .NumberOfRoundsOrNumberOfTeams = 1,
                                                            .StartIn = TimeSpan::FromHours(1)});
        tournaments.Invite(Ids.at("Ada"), made, {Ids.at("Bob")});
        return made;
    });

    SignInAs("Ada");
    TournamentScene& page = OpenFromList(id);
    ASSERT_EQ(page.Tourn().PlayingPlayers().size(), 1U);
    test::PostClient phone(Server->Port());
    ASSERT_FALSE(phone.Ask(Message::JoinTournamentAsync, bob, id, NoTeam, false).Error);
    Game().Ui.WaitUntil([&] { return page.Tourn().PlayingPlayers().size() == 2; }, TimeSpan::FromSeconds(20));
    EXPECT_EQ(page.Tourn().Players.at(Ids.at("Bob")).State, TournamentPlayerState::Playing);

    Click(page.StartTournamentBtn);
    Await();
    Click("BracketBtn");
    Await();
    TournamentBracketScene& bracket = Game().Shown<TournamentBracketScene>();
    ASSERT_EQ(bracket.Tourn().State, TournamentState::Playing);
    ASSERT_THAT(bracket.Tourn().Games, testing::SizeIs(1));
    const GameIDType game = bracket.Tourn().Games.front().GameID.value();
    ASSERT_FALSE(phone.Ask(Message::SurrenderAsync, bob, game, true, false).Error);
    // The server records the game when it next brings its tournaments up to date, and says so.
    Game().Ui.WaitUntil([&] { return bracket.Tourn().State == TournamentState::Finished; }, TimeSpan::FromSeconds(30));
    const std::string box = "GameBox_" + std::to_string(game.GetValue());
    EXPECT_TRUE(Game().Ui.HasTextContaining("Ada"));
    ASSERT_EQ(bracket.Sede->Games.at(Ids.at("Ada")).size(), 1U);
    EXPECT_EQ(bracket.Sede->Games.at(Ids.at("Ada")).front()->Box->Name(), box);
    AwaitNoBanner(Game());
    Look("tournaments-bracket-followed");
    Back();
    Game().Ui.WaitUntil([&] { return page.Tourn().State == TournamentState::Finished; }, TimeSpan::FromSeconds(20));
    EXPECT_TRUE(Game().Ui.HasTextContaining("The tournament has finished."));
}

// Three players in a bracket of four: one has a free pass. Waiting with the bracket open, she sees her round 2 game
// appear as soon as the other game ends, can step to it and open it, and finds her new opponent among the friends to
// invite to a tournament of her own.
void ATournament::AFreePassLeadsToARoundTwoGame(const engine::ScreenInfo& screen) {
    Screen = screen;
    Dictionary<std::string, Auth> auths;
    for (const char* name : {"Ada", "Bob", "Cat"}) {
        Start();
        SignUp(name, EmailOf(name), kTournamentPassword);
        Ids.emplace(name, SignIn::CurrentPlayer().ID);
        auths.emplace(name, *SignIn::AuthOpt());
        Unlock(Ids.at(name));
    }
    const auto nameOf = [&](PlayerIDType id) {
        for (const auto& [name, each] : Ids) {
            if (each == id) {
                return name;
            }
        }
        throw std::runtime_error("Nobody of that id");
    };
    const auto makeTournament = [&](const std::string& host, const std::string& title) {
        return Server->Core().Db.Write([&](server::Transaction& db) {
            std::vector<std::function<void()>> after;
            server::Tournaments tournaments(Server->Core(), db, after);
            GameStartSettings settings = GameStartSettings::CreateFromTemplate(
                BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template(), false);
            settings.Name = title;
            return tournaments.Create(Ids.at(host), {.Players = {Ids.at(host)},
                                                     .Settings = settings,
                                                     .NumberOfRoundsOrNumberOfTeams = 2,
                                                     .StartIn = TimeSpan::FromHours(1)});
        });
    };
    const int id = makeTournament("Ada", "Odd one out");
    Server->Core().Db.Write([&](server::Transaction& db) {
        std::vector<std::function<void()>> after;
        server::Tournaments tournaments(Server->Core(), db, after);
        tournaments.Invite(Ids.at("Ada"), id, {Ids.at("Bob"), Ids.at("Cat")});
        tournaments.Join(Ids.at("Bob"), id, NoTeam);
        tournaments.Join(Ids.at("Cat"), id, NoTeam);
        tournaments.Start(Ids.at("Ada"), id);
    });
    Tournament t = Stored(id);
    ASSERT_THAT(t.Games, testing::SizeIs(2));
    const auto bye = std::ranges::find_if(t.Games, [](const TournamentGame& g) { return g.IsBye(); });
    ASSERT_NE(bye, t.Games.end());
    const PlayerIDType lucky = Keys(bye->GameInfo->Players).front();
    const TournamentGame& played = *std::ranges::find_if(t.Games, [](const TournamentGame& g) { return !g.IsBye(); });
    const GameIDType firstGame = played.GameID.value();
    std::vector<PlayerIDType> pair;
    for (const PlayerIDType player : Keys(played.GameInfo->Players)) {
        pair.push_back(player);
    }
    ASSERT_EQ(pair.size(), 2U);

    // Before the other game ends, round 2 waits: her only box is the free pass, so there is no next game to go to.
    SignInAs(nameOf(lucky));
    OpenFromList(id);

    // While she waits, the tournament's chat: her line, and one from another device that arrives as it is sent, in
    // the rows that every chat shows.
    Click("ChatBtn");
    Await();
    Game().Fill("SendChatMessage", "Who plays me next? Rules: https://cup.example/rules");
    Click("SendChatBtn");
    Await();
    test::PostClient other(Server->Port());
    ASSERT_FALSE(other
                     .Ask(Message::SendTournamentChatAsync, auths.at(nameOf(pair[0])), id, std::string("Soon, I hope"),
                          std::int64_t{0})
                     .Error);
    TournamentChatScene& chat = Game().Shown<TournamentChatScene>();
    Game().Ui.WaitUntil([&] { return chat.ChatContainer->GetAllInChildren<ChatMessage>().size() == 2; },
                        TimeSpan::FromSeconds(20));
    const auto rows = chat.ChatContainer->GetAllInChildren<ChatMessage>();
    EXPECT_EQ(rows[0]->PlayerName->PlainText(), nameOf(lucky));
    EXPECT_EQ(rows[1]->PlayerName->PlainText(), nameOf(pair[0]));
    ASSERT_NE(rows[0]->Message->Owner().Get<ExternalRichTextLink>(), nullptr) << "the address is a link";
    Game().Ui.LongPress(*rows[1]->Message);
    Await();
    EXPECT_EQ(engine::Clipboard::Text(), "Soon, I hope");
    AwaitNoBanner(Game());
    Look("tournaments-chat-rows" + std::string(screen.Size.x < 600 ? "-phone" : ""));
    Back();
    Click("BracketBtn");
    Await();
    TournamentBracketScene& bracket = Game().Shown<TournamentBracketScene>();
    EXPECT_TRUE(Game().Ui.HasTextContaining("bye"));
    ASSERT_EQ(bracket.Sede->Games.at(lucky).size(), 1U);
    EXPECT_FALSE(bracket.NextBtn->IsInteractable());
    EXPECT_TRUE(Game().Ui.Has("GameBox_")) << "round 2's slot, without its game yet";
    AwaitNoBanner(Game());
    Look("tournaments-bracket-bye" + std::string(screen.Size.x < 600 ? "-phone" : ""));

    // The first game's loser gives up on a device of their own; the open bracket follows without a refresh.
    ASSERT_FALSE(other.Ask(Message::SurrenderAsync, auths.at(nameOf(pair[0])), firstGame, true, false).Error);
    Game().Ui.WaitUntil([&] { return bracket.Tourn().Games.size() == 3; }, TimeSpan::FromSeconds(30));
    Await();
    const GameIDType second = GameOf(bracket.Tourn(), lucky);
    const std::string box = "GameBox_" + std::to_string(second.GetValue());
    ASSERT_EQ(bracket.Sede->Games.at(lucky).size(), 2U);
    EXPECT_EQ(bracket.Sede->Games.at(lucky).back()->Box->Name(), box);
    EXPECT_TRUE(Game().Ui.HasTextContaining(nameOf(pair[1])));
    EXPECT_TRUE(bracket.NextBtn->IsInteractable());
    AwaitNoBanner(Game());
    Look("tournaments-bracket-after-bye" + std::string(screen.Size.x < 600 ? "-phone" : ""));

    // Next steps from her round 2 game to the free pass and back; the game opens from its box.
    Click(bracket.NextBtn);
    Click(bracket.NextBtn);
    Click(box);
    Game().Ui.WaitUntil([this] { return Game().Showing<Live>() != nullptr; }, TimeSpan::FromSeconds(30));
    Await();
    BackToMenu();

    // Her round 2 opponent is among the friends she may invite to a tournament of her own.
    const int own = makeTournament(nameOf(lucky), "Second helping");
    OpenFromList(own);
    Click("ForwardInvitesBtn");
    Await();
    // The pages are titled in a player's words, on the page and on its tab.
    EXPECT_FALSE(Game().Ui.HasTextContaining("Tournament Forward Invites"));
    Click("AddFriendsBtn");
    Await();
    EXPECT_EQ(Game().SceneName(), "Tournament Invite Players");
    EXPECT_FALSE(Game().Ui.HasTextContaining("Tournament Invite"));
    EXPECT_TRUE(Game().Ui.HasTextContaining(nameOf(pair[1])));
    EXPECT_FALSE(Game().Ui.HasTextContaining("No players"));
    Look("tournaments-invite-friends" + std::string(screen.Size.x < 600 ? "-phone" : ""));
}

TEST_F(ATournament, AFreePassLeadsToARoundTwoGameThatTheOpenBracketShows) {
    AFreePassLeadsToARoundTwoGame(test::kDesktopScreen);
}

TEST_F(ATournament, AFreePassLeadsToARoundTwoGameThatTheOpenBracketShowsOnAPhone) {
    AFreePassLeadsToARoundTwoGame(test::kPhoneScreen);
}

TEST_F(ATournament, ARoundRobinIsShownAsACircleOfItsGames) {
    for (const char* name : kPlayers) {
        Start();
        SignUp(name, EmailOf(name), kTournamentPassword);
        Ids.emplace(name, SignIn::CurrentPlayer().ID);
        Unlock(Ids.at(name));
    }
    // The round robin is made and started on the server; the wizard is the elimination journey's.
    const int id = Server->Core().Db.Write([&](server::Transaction& db) {
        std::vector<std::function<void()>> after;
        server::Tournaments tournaments(Server->Core(), db, after);
        GameStartSettings settings = GameStartSettings::CreateFromTemplate(
            BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template(), false);
        settings.Name = "Round the table";
        const int made = tournaments.Create(Ids.at("Ada"), {.Players = {Ids.at("Ada")},
                                                            .Settings = settings,
                                                            .Type = TournamentType::RoundRobin,
                                                            .NumberOfRoundsOrNumberOfTeams = 4,
                                                            .RoundRobinGamesAtOnce = 2,
                                                            .StartIn = TimeSpan::FromHours(1)});
        tournaments.Invite(Ids.at("Ada"), made, {Ids.at("Bob"), Ids.at("Cat"), Ids.at("Dan")});
        for (const char* name : {"Bob", "Cat", "Dan"}) {
            tournaments.Join(Ids.at(name), made, NoTeam);
        }
        tournaments.Start(Ids.at("Ada"), made);
        return made;
    });
    SignInAs("Cat");
    OpenFromList(id);
    Click("BracketBtn");
    Await();
    TournamentBracketScene& bracket = Game().Shown<TournamentBracketScene>();
    ASSERT_TRUE(bracket.RR);
    EXPECT_FALSE(bracket.FindBtn->Owner().IsActiveInHierarchy());
    EXPECT_THAT(Stored(id).Games, testing::SizeIs(6));
    Look("tournaments-bracket-round-robin");
    Click("TeamRow");
    Await();
    EXPECT_EQ(Game().SceneName(), "Tournament Round Robin Team");
    EXPECT_EQ(Game().SceneTitle(), "Team");
    EXPECT_TRUE(Game().Ui.HasTextContaining("vs "));
    Look("tournaments-round-robin-team");
}

}  // namespace
}  // namespace quorvel
