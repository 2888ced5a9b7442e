#include "shared/viewmodels/mygames/my_games_vm.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/model/game/game_color.hpp"
#include "shared/protocol/players/player.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;

GameInfoPlayer Seat(int id, std::string name, int team = -1, GamePlayerState state = GamePlayerState::Playing) {
    GameInfoPlayer player;
    player.PlayerID = PlayerIDType(id);
    player.Name = std::move(name);
    player.Team = TeamIDType(team);
    player.State = state;
    player.Color = GameColor::FromIndex(id % 20);
    return player;
}

struct MyGames : testing::Test {
    GameInfo Game;
    Player Me = Player::Create(PlayerIDType(1), std::nullopt, "Ada");
    InitParameters Config;

    MyGames() {
        Game.Name = "Duel";
        Game.State = GameState::Playing;
        Game.NumberOfTurns = 4;
        Game.WaitingFor = TimeSpan::FromHours(3);
    }
    MyGamesGameVM Line(MyGamesGameVMMode mode = MyGamesGameVMMode::MultiPlayerGame) {
        MyGamesGameVM vm;
        vm.Init(Config, mode, Game, &Me, nullptr);
        return vm;
    }
};

TEST_F(MyGames, GroupsThePlayerBoxesByTeamWithGapsBetweenTeams) {
    Game.Players = {Seat(4, "dee", 1), Seat(2, "Bo", 0), Seat(3, "cy", 1), Seat(1, "Ada", 0),
                    Seat(5, "Gone", 1, GamePlayerState::Declined)};
    Game.OpenSeats = {TeamIDType(1)};
    for (GameInfoPlayer& player : Game.Players) {
        player.HasCommittedOrders = true;
    }
    const MyGamesGameVM vm = Line();
    std::vector<std::string> tips;
    std::vector<int> xs;
    std::vector<bool> gaps;
    for (const MyGamesGameVMBox& box : vm.Boxes) {
        tips.push_back(box.ToolTip);
        xs.push_back(box.X);
        gaps.push_back(box.HasTeamSpaceAfter);
    }
    EXPECT_THAT(tips, ElementsAre("Ada", "Bo", "cy", "dee", "Open Seat"));
    EXPECT_THAT(xs, ElementsAre(0, 20, 48, 68, 88));
    EXPECT_THAT(gaps, ElementsAre(false, true, false, false, false));
    EXPECT_EQ(vm.TotalBoxesWidth, 116);
    EXPECT_TRUE(vm.Boxes.back().DrawO);
}

TEST_F(MyGames, MarksWhoIsAwaitedAndWhoIsOut) {
    Config.BlacklistedPlayers.insert(PlayerIDType(2));
    GameInfoPlayer ai = Seat(3, "AI 3");
    ai.IsAI = true;
    Game.Players = {Seat(2, "Bo"), ai, Seat(4, "Cy", -1, GamePlayerState::Eliminated)};
    const MyGamesGameVM vm = Line();
    EXPECT_FALSE(vm.Boxes[0].DrawDot) << "Computers never hold a game up";
    EXPECT_EQ(vm.Boxes[0].ToolTip, "AI (computer-controlled player)");
    EXPECT_TRUE(vm.Boxes[1].DrawDot);
    EXPECT_EQ(vm.Boxes[1].ToolTip, "Bo (on your block list): Waiting on this player to commit orders");
    EXPECT_TRUE(vm.Boxes[2].DrawX);
    EXPECT_EQ(vm.Boxes[2].ToolTip, "Cy: This player has been eliminated.");
}

TEST_F(MyGames, SaysWhatTheGameWaitsFor) {
    GameInfoPlayer me = Seat(1, "Ada");
    me.HasCommittedOrders = true;
    Game.Players = {me, Seat(2, "Bo")};
    const MyGamesGameVM vm = Line();
    EXPECT_EQ(vm.GetInfoLine(), "Turn 5   Waiting on Bo for 3 hours.");
    EXPECT_EQ(vm.GetTurnNotificationText(true), std::nullopt);

    Game.Players[0].HasCommittedOrders = false;
    EXPECT_THAT(Line().GetTurnNotificationText(true), testing::Optional(testing::StartsWith("Your turn for 3 hour")));
    Game.Players[0].State = GamePlayerState::Eliminated;
    EXPECT_EQ(Line().GetTurnNotificationText(true), "View Final Turn");
    Game.SeenEndGameWindow = true;
    EXPECT_EQ(Line().GetTurnNotificationText(true), std::nullopt);
}

TEST_F(MyGames, CountsTheTurnsOfAWin) {
    Game.State = GameState::Finished;
    Game.Players = {Seat(1, "Ada", -1, GamePlayerState::Won)};
    Game.NumberOfTurns = 1;
    EXPECT_EQ(Line().GetInfoLine(), "You won in 1 turn.");
    Game.NumberOfTurns = 12;
    EXPECT_EQ(Line().GetInfoLine(), "You won in 12 turns.");
    Game.NumberOfTurns = -1;
    EXPECT_EQ(Line().GetInfoLine(), "Won");
}

TEST_F(MyGames, DescribesTheBootsOfAnOpenGame) {
    Game.State = GameState::WaitingForPlayers;
    Game.Players = {Seat(2, "Bo")};
    Game.OpenSeats = {TeamIDType(-1)};
    Game.DirectBoot = TimeSpan::FromDays(1);
    Game.AutoBoot = TimeSpan::FromDays(1);
    EXPECT_EQ(Line(MyGamesGameVMMode::OpenGame).GetInfoLine(), "");
    Game.AutoBoot = TimeSpan::MaxValue;
    Game.AtStartDivideIntoTeamsOfIfOpenGame = 2;
    EXPECT_EQ(Line(MyGamesGameVMMode::OpenGame).GetInfoLine(), "No auto-boot  Random teams of 2");
    Game.MegaGame = 60;
    EXPECT_EQ(Line().TextInPlaceOfBoxes(), "Mega game: 1 / 60");
}

}  // namespace
}  // namespace quorvel::test
