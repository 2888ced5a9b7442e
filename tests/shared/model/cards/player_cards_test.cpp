/*
 * Covers the cards in a player's hand, from the form of one card to the rules for a whole team.
 * Small games and standings come from builders, and the expected counts follow from the pieces,
 * cards and orders put into them. The final test feeds hands to the check on what mods deal, one
 * broken rule per row.
 */
#include "shared/model/cards/player_cards.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "shared/model/cards/card_game.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/orders/teammate_orders.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;
using testing::ThrowsMessage;

constexpr CardIDType kReinforcement = CardType::Reinforcement.CardID;
constexpr CardIDType kGift = CardType::Gift.CardID;

TEST(CardInstance, HasABinaryAndAJsonForm) {
    // The leading token tells whether armies are present: 02 is followed by the armies, 01 goes
    // straight to the card ID. The four zeros at the end are the empty GUID.
    ExpectWire(CardInstance{{}, kReinforcement, 5}, "02 #5 #1 #0 #0 #0 #0");
    ExpectWire(CardInstance{{}, kGift}, "01 #7 #0 #0 #0 #0");
    EXPECT_THAT([] { DeserializeBinaryHelper<CardInstance>(Hex("03")); },
                ThrowsMessage<std::exception>("Unexpected token 3"));

    for (const CardInstance& card : {ReinforcementCardInstance::Create(5), NoParameterCardInstance::Create(kGift)}) {
        EXPECT_EQ(CardInstance::DeserializeJson(card.SerializeJson()), card);
    }
    // The presence of Armies decides the kind here: the card comes back as a reinforcement
    // although its CardID says 7, the gift.
    const JsonValue json = {{"CardInstanceID", Guid().ToString()}, {"CardID", 7}, {"Armies", 3}};
    EXPECT_EQ(CardInstance::DeserializeJson(json), (CardInstance{{}, kReinforcement, 3}));
}

TEST(PlayerCards, DescribeThemselvesPieceByPieceAndCardByCard) {
    EXPECT_TRUE(PlayerCards{Pid(5)}.IsEmpty());
    PlayerCards hand{Pid(5), {{CardIDType(4), 2}}};
    EXPECT_FALSE(hand.IsEmpty());
    // Each piece entry ends in two spaces, and a whole card starts with one more, hence the three
    // spaces in the next text.
    EXPECT_EQ(hand.ToString(), "PlayerID=5 Card ID 4 has 2 pieces.  ");
    const CardInstance card = ReinforcementCardInstance::Create(7);
    hand.AddWholeCard(card);
    EXPECT_EQ(hand.ToString(),
              fmt::format("PlayerID=5 Card ID 4 has 2 pieces.   WholeCard: ID={}, CardID=1, Armies=7", card.ID));
    EXPECT_EQ(NoParameterCardInstance::Create(kGift).ToString().substr(0, 3), "ID=");
    EXPECT_THAT(NoParameterCardInstance::Create(kGift).ToString(), testing::EndsWith(", CardID=7"));
}

TEST(PlayerCards, TeamsPoolTheirCardsAndMustGetDownToTheLimit) {
    const GameZk game =
        GameBuilder().Player(1, 0).Player(2, 0).Player(3).Settings([](GameSettings& s) { s.MaxCardsHold = 1; });
    StandingBuilder standing(game);
    // Players 1 and 2 share team 0, so their gift pieces add up to 2 + 1 = 3. The entry of zero
    // reinforcement pieces must not show up in the count.
    standing.Pieces(1, kGift, 2).Pieces(2, kGift, 1).Pieces(2, kReinforcement, 0).Pieces(3, kGift, 7);
    for (const int player : {1, 2, 2, 2, 3}) {
        standing.Card(player, NoParameterCardInstance::Create(kGift));
    }
    EXPECT_THAT(game.CountCards(Pid(1), standing).Pieces, ElementsAre(Pair(kGift, 3)));
    EXPECT_THAT(game.CountCards(Pid(3), standing).Pieces, ElementsAre(Pair(kGift, 7)));
    // The team holds four whole cards, one from player 1 and three from player 2, against a limit
    // of one, so three must go.
    EXPECT_EQ(game.MustUseCard(Pid(1), standing, std::nullopt), 3);
    // Player 3 is already at the limit, and the 4 passed in must not push the result below zero.
    EXPECT_EQ(game.MustUseCardFromStanding(Pid(3), standing, 4), 0);

    const OrderList orders = {std::make_shared<GameOrderDiscard>(), std::make_shared<GameOrderPlayCardGift>(),
                              std::make_shared<GameOrderDeploy>()};
    const Dictionary<PlayerIDType, TeammateOrders> planned = {{Pid(2), {.Orders = orders}}};
    // The teammate's planned discard and gift each use up a card, while the deployment does not: 3
    // - 2 = 1.
    EXPECT_EQ(game.MustUseCard(Pid(1), standing, planned), 1);
}

TEST(PlayerCards, ASpyReportsToTheWholeTeam) {
    const GameZk game = GameBuilder().Player(1, 0).Player(2, 0).Player(3);
    const auto spy = [](int by, int on) {
        return std::make_shared<GameOrderPlayCardSpy>(CardInstanceIDType(), Pid(by), Pid(on));
    };
    // Player 1 gains from the teammate's spy on 3 and from their own on 0. The spy of player 3
    // belongs to the other side and is left out.
    const GameStanding standing = StandingBuilder(game).Active(spy(2, 3)).Active(spy(3, 1)).Active(spy(1, 0));
    EXPECT_THAT(game.PlayerIsSpyingOn(Pid(1), standing), ElementsAre(Pid(3), Pid(0)));
}

TEST(PlayerCards, ModsMayOnlyDealCardsThatTheGameKnows) {
    const GameZk game = GameBuilder().Player(1).Card(CardGameGift(4, 0, 1, 0)).Card(CardGameReinforcement());
    const auto pieces = [](CardIDType card, int count) { return PlayerCards{Pid(1), {{card, count}}}; };
    // Files the card under the empty ID. Create makes an ID of its own, so that row fails on the
    // mismatch, while the rows with an empty ID get past it to the rule they are meant to break.
    const auto whole = [](CardInstance card) { return PlayerCards{Pid(1), {}, {{CardInstanceIDType(), card}}}; };
    const auto deal = [&](const PlayerCards& hand) { GameStanding::ValidateModSet_Cards(game, {{Pid(1), hand}}); };
    const std::pair<PlayerCards, const char*> refused[] = {
        {{Pid(2)}, "do not line up"},
        {pieces(CardIDType(2), 1), "Card piece 2 cardID is invalid"},
        {pieces(kGift, 4), "has too many pieces"},
        {pieces(kGift, -1), "is negative"},
        {whole(NoParameterCardInstance::Create(kGift)), "ID does not match"},
        {whole({{}, CardIDType(2)}), "cardID is invalid"},
        {whole({{}, kGift, 1}), "must be NoParameterCardInstance"},
        {whole({{}, kReinforcement}), "must be ReinforcementCardInstance"},
        {whole({{}, kReinforcement, -1}), "cannot be negative"},
        {whole({{}, kReinforcement, 1001}), "cannot be greater than 1000"},
    };
    for (const auto& entry : refused) {
        EXPECT_THAT([&] { deal(entry.first); }, ThrowsMessage<std::runtime_error>(HasSubstr(entry.second)));
    }
    // The accepted edges: three pieces when four make a card, and exactly 1000 armies.
    EXPECT_NO_THROW(deal(pieces(kGift, 3)));
    EXPECT_NO_THROW(deal(whole({{}, kReinforcement, 1000})));
    // Key and hand agree this time, but the game has no player 2.
    EXPECT_THROW(GameStanding::ValidateModSet_Cards(game, {{Pid(2), {Pid(2)}}}), std::runtime_error);
}

}  // namespace
}  // namespace quorvel::test
