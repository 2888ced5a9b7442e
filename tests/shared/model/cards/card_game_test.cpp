/*
 * Pins down the card kinds through tables that pair a built card with its expected bytes or text.
 * Cards are held through a cloning pointer, so the tables can mix kinds and copies keep their
 * derived part. The last test walks the card factory by ID to see which kinds stay in effect and
 * when they run out.
 */
#include "shared/model/cards/card_game.hpp"

#include <gmock/gmock.h>

#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

using Card = ClonePtr<CardGame>;
using Mode = ReinforcementCardMode;

TEST(CardType, IsFoundByItsID) {
    std::string articles;
    for (const CardType& type : CardType::All()) {
        EXPECT_EQ(CardType::GetByID(type.CardID).Name, type.Name);
        articles += type.AorAn() == "an" ? 'n' : '-';
    }
    // One mark per type in the order of All(): the third to the sixth take "an", the rest "a".
    EXPECT_EQ(articles, "--nnnn-------");
    EXPECT_EQ(CardType::KindOf(CardType::Blockade.CardID), CardKind::Blockade);
    EXPECT_THAT([] { CardType::KindOf(CardIDType(14)); },
                testing::ThrowsMessage<std::invalid_argument>("CardID 14 invalid"));
}

TEST(CardGame, EveryKindHasItsBinaryForm) {
    // The base arguments 7, 2, 1.5, 3 are the same in each row, so the shared tail is #3 #2 #7
    // ~1.5. What stands before it is the token in hex, the card's own fields and the card ID in
    // decimal, as in 0a and #10.
    const std::pair<Card, const char*> cases[] = {
        {CardGameReinforcement(7, 2, 1.5, 3, Mode::ProgressiveByTurnNumber, 0.25, 9), "01 #9 02 ~0.25 #1"},
        {CardGameSpy(7, 2, 1.5, 3, 9, true), "02 01 #9 #2"},
        {CardGameAbandon(7, 2, 1.5, 3, 2.5), "03 ~2.5 #3"},
        {CardGameOrderPriority(7, 2, 1.5, 3), "04 #4"},
        {CardGameOrderDelay(7, 2, 1.5, 3), "05 #5"},
        {CardGameAirlift(7, 2, 1.5, 3), "06 #6"},
        {CardGameGift(7, 2, 1.5, 3), "07 #7"},
        {CardGameDiplomacy(7, 2, 1.5, 3, 4), "08 #4 #8"},
        {CardGameSanctions(7, 2, 1.5, 3, 4, 0.5), "09 #4 ~0.5 #9"},
        {CardGameReconnaissance(7, 2, 1.5, 3, 4), "0a #4 #10"},
        {CardGameSurveillance(7, 2, 1.5, 3, 4), "0b #4 #11"},
        {CardGameBlockade(7, 2, 1.5, 3, 3.5), "0c ~3.5 #12"},
        {CardGameBomb(7, 2, 1.5, 3), "0d #13"},
    };
    for (const auto& [card, words] : cases) {
        // The copy is what gets serialized, so a clone that shared the object or lost its derived
        // fields would fail here.
        const Card copy = card;
        EXPECT_NE(copy.get(), card.get());
        test::ExpectWire(copy, std::string(words) + " #3 #2 #7 ~1.5");
    }
    EXPECT_THAT([] { DeserializeBinaryHelper<Card>(test::Hex("0e")); },
                testing::ThrowsMessage<std::runtime_error>("Unexpected token 14"));
}

TEST(CardGame, DescribesItsSettings) {
    // The first four arguments are pieces, minimum, weight and starting pieces. A minimum of 0, a
    // weight of 1 and a start of 0 are left out of the text. Percentages round by kind: 1.23456
    // shows as 123.456% for one card and 123.46% for another. For reinforcements, 0.57 times 100
    // falls just under 57 in a double, so truncating would show 56, while 12.5 comes out as 12.
    const std::pair<Card, const char*> cases[] = {
        {CardGameAirlift(1, 0, 1, 0), "In 1 piece"},
        {CardGameGift(2, 0, 1, 2), "In 2 pieces (starts with 2 pieces)"},
        {CardGameGift(2, 3, 2.5, 1), "In 2 pieces (minimum 3 pieces per turn, weight is 2.5, starts with 1 piece)"},
        {CardGameDiplomacy(7, 1, 1, 0, 2), "In 7 pieces to last for 2 turns. (minimum 1 piece per turn)"},
        {CardGameSpy(4, 0, 1, 0, 1, true), "In 4 pieces to last for 1 turn. Can spy on neutral."},
        {CardGameSanctions(4, 0, 1, 0, 2, 0.125), "In 4 pieces to reduce a player's income by 12.5% for 2 turns."},
        {CardGameAbandon(4, 0, 1, 0, 1.23456), "In 4 pieces to multiply armies by 123.456%"},
        {CardGameBlockade(4, 0, 1, 0, 1.23456), "In 4 pieces to multiply armies by 123.46%"},
        {CardGameReinforcement(4, 0, 1, 0, Mode::Fixed, 0, 1), "In 4 pieces for 1 army"},
        {CardGameReinforcement(4, 0, 1, 0, Mode::ProgressiveByTurnNumber, 0.57, 0),
         "In 4 pieces for 57% of the number of turns passed"},
        {CardGameReinforcement(4, 0, 1, 0, Mode::ProgressiveByNumberOfTerritories, 0.125, 0),
         "In 4 pieces for 12% of the number of territories held"},
    };
    for (const auto& [card, text] : cases) {
        EXPECT_EQ(card->Description(), text);
    }
    EXPECT_EQ(CardGameReinforcement(4, 0, 1, 0, Mode::Fixed, 0, 5).FriendlyDescription(),
              "Play this card to gain an extra 5 armies");
    EXPECT_EQ(CardGameSpy(4, 0, 1, 0, 3, true).FriendlyDescription(),
              "Play this card to see all of your opponent's territories for 3 turns.");
    // A mode without a text must throw, not yield half a sentence.
    EXPECT_THROW(CardGameReinforcement(4, 0, 1, 0, Mode{3}, 0, 5).Description(), std::runtime_error);
}

TEST(CardGame, RefusesEveryWriteOfItsNumberOfPieces) {
    // The host's refusal, which the mod host does not count as the mod's own failure.
    EXPECT_THAT([] { CardGame::ValidateModSet_NumPieces(); },
                testing::ThrowsMessage<std::logic_error>("The method or operation is not implemented."));
}

TEST(CardGame, StaysInEffectFromADurationOfZero) {
    // Zero still counts as a duration; -1 is the first value that means the card does not last.
    EXPECT_TRUE(CardGameDiplomacy(1, 0, 1, 0, 0).IsStoredInActiveOrders());
    EXPECT_FALSE(CardGameDiplomacy(1, 0, 1, 0, -1).IsStoredInActiveOrders());

    std::vector<int> lasting;
    std::vector<int> intoNextTurn;
    // The factory returns null for the first unknown ID, which ends the loop, so a gap in the
    // numbering would hide the kinds behind it.
    for (int id = 1; const auto card = CardGame::CreateFromToken(id); ++id) {
        if (card->IsStoredInActiveOrders()) {
            lasting.push_back(id);
        }
        if (card->ActiveCardExpireBehavior() == ActiveCardExpireBehaviorOptions::BeginningOfNextTurn) {
            intoNextTurn.push_back(id);
        }
    }
    EXPECT_THAT(lasting, testing::ElementsAre(2, 8, 9, 10, 11));
    // Kinds 8 and 9 last as well, but expire at another moment than the start of the next turn.
    EXPECT_THAT(intoNextTurn, testing::ElementsAre(2, 10, 11));
}

}  // namespace
}  // namespace quorvel
