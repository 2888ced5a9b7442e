#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/live_screen.hpp"
#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/create/players/manage_players_scene.hpp"
#include "client/screens/levels/community/community_levels_scene.hpp"
#include "client/screens/levels/community/level_info_control.hpp"
#include "client/screens/levels/details/level_details_scene.hpp"
#include "client/screens/levels/mine/my_levels_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/protocol/levels/level_results.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/local_game.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/paths.hpp"

namespace quorvel {
namespace {

/// Levels made and played on devices of their own, one at a time, against one game server.
struct CommunityLevel : test::OnlineFixture {
    /// Waits for the level's game to be open on the live screen, past its welcome balloons.
    test::LevelPlayer& EnterTheGame(test::LevelPlayer& player) {
        Game().Ui.WaitUntil([this] { return Game().Showing<Live>() && Game().Showing<Live>()->IsLoaded(); },
                            TimeSpan::FromSeconds(30));
        Game().Settle();
        if (player.VM().BalloonsActive()) {
            Game().Ui.WaitUntil([this] { return Game().Ui.Has("Play"); });
            Game().Click("Play");
            Game().Ui.WaitUntil([&player] { return !player.VM().BalloonsActive(); });
            Game().Settle();
        }
        return player;
    }

    /// The bubbles of the players in the game whose name is this.
    static std::vector<engine::Object*> BubblesOf(const ManagePlayersScene& players, const std::string& name) {
        std::vector<engine::Object*> bubbles;
        for (engine::Object* bubble : players.TeamsContainer->Subtree()) {
            const auto labels = bubble->GetAllInChildren<engine::Label>();
            if (bubble->Name() == "PlayerBubble" &&
                std::ranges::any_of(labels, [&](const engine::Label* label) { return label->PlainText() == name; })) {
                bubbles.push_back(bubble);
            }
        }
        return bubbles;
    }

    /// Plays the level by clicks until it is won. A fair game against the level's AI takes many turns, so after a few
    /// the AI's territories go to the neutrals, and the engine ends the game as it plays out the next.
    void Win(test::LevelPlayer& player) {
        const auto deployAndCommit = [&] {
            player.PlayWholeCards();
            const TerritoryIDType home = *std::ranges::find_if(Keys(player.Standing().Territories),
                                                               [&](TerritoryIDType id) { return player.Ours(id); });
            Game().Click("Deploy");
            player.DeployOn(home, player.Income());
            player.CommitAndWaitForTheNextTurn();
        };
        // Past the turn at which the device counts the game as an attempt, as a player's would.
        while (player.VM().Links.GameDetails().NumberOfTurns < LevelResults::RecordAttemptAtTurn) {
            deployAndCommit();
        }
        ServerGameSP& game = *player.VM().Links.SinglePlayerGameOpt;
        const PlayerIDType us = player.VM().Links.RequireUs().ID();
        for (TerritoryStanding& territory : Values(game.LatestTurnStanding->Territories)) {
            if (territory.OwnerPlayerID != us) {
                territory.OwnerPlayerID = TerritoryStanding::NeutralPlayerID;
            }
        }
        // The AI has given its orders for the turn already, from the territories that it no longer holds.
        if (game.ActiveTurnOrders) {
            for (auto seat = game.ActiveTurnOrders->begin(); seat != game.ActiveTurnOrders->end(); ++seat) {
                if (seat->first != us) {
                    seat.value().clear();
                }
            }
        }
        deployAndCommit();
        ASSERT_TRUE(player.VM().Links.IsFinished());
        ASSERT_EQ(player.VM().Links.RequireUs().State, GamePlayerState::Won);
        Await();
    }
};

TEST_F(CommunityLevel, IsBuiltPublishedFoundPlayedAndWonByAnotherAccount) {
    // The bots' choices and the dice, the same in every run.
    const ScopedRandomSeed seed{2};
    const std::string name = "Ridge of Ada";

    // The author makes a level, describes it in the editor, and publishes it by winning it.
    Start();
    SignUp("Ada Author", "ada@levels.example", "Level-Password-8812");
    Click("Community levels");
    ASSERT_EQ(Game().SceneName(), "Community Levels");
    Look("community-levels-empty");
    Click("My levels");
    ASSERT_EQ(Game().SceneName(), "My Levels");
    Look("my-levels-empty");
    Click(Game().Shown<MyLevelsScene>().CreateBtn);
    Game().Fill(Game().Shown<CreateLevelDialog>().NameBox, name);
    Look("create-level");
    Click(Game().Shown<CreateLevelDialog>().SubmitBtn);
    ASSERT_TRUE(Game().Ui.HasTextContaining(name));
    Look("my-levels");

    Click(Game().Shown<MyLevelControlVersion>().EditBtn);
    CreateGame& editor = Game().Shown<CreateGame>();
    Game().Fill(editor.PersonalMessageBox, "Hold the ridge until the last army.");
    Look("level-editor");
    // One AI against the player, rather than the three that a new level starts with.
    Click(editor.ChangePlayersBtn);
    ASSERT_EQ(BubblesOf(Game().Shown<ManagePlayersScene>(), "AI").size(), 3U);
    while (BubblesOf(Game().Shown<ManagePlayersScene>(), "AI").size() > 1) {
        Click(*BubblesOf(Game().Shown<ManagePlayersScene>(), "AI").back()->Find("RemoveBtn"));
    }
    Click(Game().Shown<ManagePlayersScene>().OkayBtn);
    ASSERT_EQ(Game().SceneName(), "Edit Level");
    Click(editor.CreateGameBtn);
    {
        test::LevelPlayer tryout(Game());
        EnterTheGame(tryout);
        EXPECT_EQ(tryout.VM().Links.Settings->PersonalMessage, "Hold the ridge until the last army.");
    }
    for (int i = 0; i < 6 && Game().SceneName() != "My Levels"; ++i) {
        Game().Press(engine::KeyCode::Escape);
        Await();
    }
    ASSERT_EQ(Game().SceneName(), "My Levels");

    Click(Game().Shown<MyLevelControlVersion>().PublishBtn);
    ASSERT_EQ(Game().AlertText(), "After defeating your level, it will be published. Good luck!");
    Click("Okay");
    test::LevelPlayer author(Game());
    EnterTheGame(author);
    Win(author);
    Game().Ui.WaitUntil([this] { return Game().AlertText().has_value(); }, TimeSpan::FromSeconds(30));
    ASSERT_EQ(Game().AlertText(), "Congratuations!  Your level is now published!");
    Look("level-published");
    Click("Okay");

    // Another account on another device finds it among the community's levels, plays it and wins.
    Start();
    SignUp("Brannoc Player", "brannoc@levels.example", "Level-Password-8812");
    Click("Community levels");
    ASSERT_EQ(Game().SceneName(), "Community Levels");
    // The newest first, before the levels of the path.
    const auto firstRow = [this]() -> LevelInfoControl& {
        const std::vector<LevelInfoControl*> rows =
            Game().Shown<CommunityLevelsScene>().Owner().GetAllInChildren<LevelInfoControl>();
        if (rows.empty()) {
            throw std::runtime_error("No levels are listed");
        }
        return *rows.front();
    };
    EXPECT_EQ(firstRow().GameNameLabel->Text(), RichTextUtility::Literal(name));
    Look("community-levels");
    // Its details, and back to the list, which is listed anew.
    Click(firstRow().InfoBtn);
    Look("level-details");
    // The level's map ships with the game, and so does its large picture.
    EXPECT_NE(Game().Shown<LevelDetailsScene>().MapImage->Sprite().Source, nullptr);
    Back();
    Click(firstRow().PlayBtn);
    test::LevelPlayer player(Game());
    EnterTheGame(player);
    EXPECT_EQ(player.VM().Links.Settings->PersonalMessage, "Hold the ridge until the last army.");
    Win(player);
    // The win is recorded as the end of the game is shown.
    Game().Ui.WaitUntil([this] { return Game().Ui.Has("EndGameDialog"); }, TimeSpan::FromSeconds(30));
    Await();

    // The win is the server's: the level's row counts it.
    for (int i = 0; i < 6 && Game().SceneName() != "Community Levels"; ++i) {
        Game().Press(engine::KeyCode::Escape);
        Await();
    }
    ASSERT_EQ(Game().SceneName(), "Community Levels");
    Click("Played");
    EXPECT_TRUE(Game().Ui.HasTextContaining(name));
    Look("community-levels-played");
    const PlayerIDType brannoc = SignIn::CurrentPlayer().ID;
    const std::optional<std::int64_t> wins = Server->Core().Db.Read([&](server::Transaction& db) {
        return db.Integer("SELECT wins FROM level_results WHERE account = ?", {std::int64_t{brannoc.GetValue()}});
    });
    EXPECT_EQ(wins, 1);
}

}  // namespace
}  // namespace quorvel
