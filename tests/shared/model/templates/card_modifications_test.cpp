/*
 * Exercises ApplyCardModification on a team of two, through a fixture that holds the game and the
 * standing. Apply passes one card and a number of pieces for a player, and Hand reads back what
 * that player holds. The standing builds up within a test, so each call starts from the result of
 * the one before.
 */
#include "shared/model/templates/card_modifications.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/single_player_level_data.hpp"

namespace quorvel {
namespace {

constexpr PlayerIDType kAnn(1), kBob(2);
constexpr CardIDType kBomb = CardType::Bomb.CardID;

/// Ann and Bob are a team in a game whose Bomb card has four pieces.
class CardModifications : public testing::Test {
protected:
    CardModifications() {
        auto settings = std::make_shared<GameSettings>();
        settings->Cards[kBomb] = CardGameBomb(4, 0, 1, 0);
        Game.LinkSettings(settings);
        Game.State = GameState::Playing;
        for (const PlayerIDType id : {kAnn, kBob}) {
            Game.AddPlayer({.PlayerID = id, .Team = TeamIDType(0)});
        }
    }

    void Apply(PlayerIDType player, int pieces, CardIDType card = kBomb) {
        ApplyCardModification({{{card, pieces}}}, Game, player, Standing);
    }

    /// Whole cards and loose pieces.
    std::pair<int, int> Hand(PlayerIDType player) {
        // Throws if the player has no entry, so tests where nothing may be stored look at
        // Standing.Cards directly.
        const PlayerCards& cards = Standing.Cards.at(player);
        return {cards.WholeCards.size(), cards.Pieces.at(kBomb)};
    }

    GameZk Game;
    GameStanding Standing;
};

TEST_F(CardModifications, PiecesMakeCardsAndCardsBreakIntoPieces) {
    Apply(kAnn, 3);
    // 3 + 6 is 9 pieces, which at four to a card makes two cards and 1 piece. Taking 3 leaves 6,
    // so a whole card is broken up: one card and 2 pieces.
    Apply(kAnn, 6);
    EXPECT_EQ(Hand(kAnn), std::pair(2, 1));
    Apply(kAnn, -3);
    EXPECT_EQ(Hand(kAnn), std::pair(1, 2));
    Apply(kAnn, std::numeric_limits<int>::min());
    EXPECT_EQ(Hand(kAnn), std::pair(0, 0));
}

TEST_F(CardModifications, WhatCannotApplyIsSkipped) {
    Apply(kAnn, -1);
    Apply(kAnn, 0);
    Apply(kAnn, 5, CardType::Spy.CardID);
    EXPECT_TRUE(Standing.Cards.empty());
}

TEST_F(CardModifications, ATeamsCardsStayWithTheirOneHolder) {
    Apply(kBob, 1);
    // Bob already holds the team's cards, so Ann's 4 pieces join his 1 and make one card and 1
    // piece.
    Apply(kAnn, 4);
    EXPECT_EQ(Hand(kBob), std::pair(1, 1));
    EXPECT_FALSE(Standing.Cards.contains(kAnn));

    // Gives the team a second holder, a state that the function rejects.
    Standing.CardsOf(kAnn).Pieces[kBomb] = 1;
    EXPECT_THROW(Apply(kAnn, 1), InvalidOperationException);
}

TEST_F(CardModifications, AbsurdAmountsAndRunningGamesAreRefused) {
    Apply(kAnn, 1);
    EXPECT_THROW(Apply(kAnn, std::numeric_limits<int>::max()), UserConsumeableException);
    Game.NumberOfTurns = 1;
    EXPECT_THROW(Apply(kAnn, 1), AssertFailedException);
    EXPECT_EQ(Hand(kAnn), std::pair(0, 1));
}

}  // namespace
}  // namespace quorvel
