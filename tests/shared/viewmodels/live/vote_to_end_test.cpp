#include <gmock/gmock.h>

#include "shared/foundation/time/clock.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/viewmodels/live/vote_to_end_vm.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

TEST(VoteToEnd, ListsVotersAndThoseStillToVote) {
    GameZk game = GameBuilder().Player(1).Player(2).AI(3).Player(4);
    EXPECT_EQ(VoteToEndVM::StatusText(game), "No players have voted to end the game yet.");
    EXPECT_EQ(VoteToEndVM::VoteButtonLabel(game, PlayerIDType(1)), "Vote to End");

    game.Players.at(PlayerIDType(4)).State = GamePlayerState::Eliminated;
    game.VotedToEndGame[PlayerIDType(2)] = TimeZk::Now();
    const std::string status = VoteToEndVM::StatusText(game);
    EXPECT_THAT(status, testing::StartsWith("The following players have voted to end the game:\n\n    Player 2  ("));
    // The AI and the eliminated player who did not vote are not listed.
    EXPECT_THAT(status, testing::EndsWith("\nThe following players have not yet voted to end the game:\n\n"
                                          "    Player 1\n"));
    EXPECT_EQ(VoteToEndVM::VoteButtonLabel(game, PlayerIDType(2)), "Un-vote to End");
    // A spectator, a player who is out, and anyone in a finished game get no button.
    EXPECT_EQ(VoteToEndVM::VoteButtonLabel(game, std::nullopt), std::nullopt);
    EXPECT_EQ(VoteToEndVM::VoteButtonLabel(game, PlayerIDType(4)), std::nullopt);
    game.State = GameState::Finished;
    EXPECT_EQ(VoteToEndVM::VoteButtonLabel(game, PlayerIDType(1)), std::nullopt);
    game.VotedToEndGame.clear();
    EXPECT_EQ(VoteToEndVM::StatusText(game), "No players voted to end this game.");
}

}  // namespace
}  // namespace quorvel::test
