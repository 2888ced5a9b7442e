/*
 * Checks orders as data and as text: casts, phases, clones, equality, remapped players, wording,
 * and lists matched against a partly hidden copy. Several tests walk OneOfEachKind, whose
 * positions line up with the tables of expected phases and texts here, so a kind added or moved
 * there must be carried into both. The wording tests change the settings and standing of the
 * OrderGame fixture before asking for a description. Resolved writes into the order it is given,
 * so whatever concerns the unresolved order has to be checked first.
 */
#include <array>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/orders/order_lists.hpp"
#include "tests/shared/model/orders/order_fixture.hpp"

namespace quorvel::test::orders {
namespace {

using testing::ElementsAre;

TEST(GameOrder, CastsAreCheckedAgainstTheKind) {
    // The pointer is to the base type, so the casts go by the kind the object was made as. On a
    // mismatch TryAs gives null, while As throws and names the real kind.
    const OrderPtr order = Make<GameOrderPlayCardBomb>(CardNumber(1), kAnn, Tid(3));
    EXPECT_EQ(order->As<GameOrderPlayCard>().CardID(), CardType::Bomb.CardID);
    EXPECT_EQ(order->ShareAs<GameOrderPlayCardOnTerritory>(), order);
    EXPECT_EQ(order->TryAs<GameOrderPlayCardBlockade>(), nullptr);
    EXPECT_THAT([&] { order->As<GameOrderDeploy>(); }, FailsWith("Passed object is GameOrderPlayCardBomb"));
    // A fogged play is no GameOrderPlayCard despite its name, so code that looks for that type
    // passes it over.
    EXPECT_FALSE(GameOrderPlayCardFogged(kAnn, CardNumber(1)).Is<GameOrderPlayCard>());
}

TEST(GameOrder, EachKindHasItsPhase) {
    std::vector<int> phases;
    for (const OrderPtr& order : OneOfEachKind()) {
        // Minus one stands for no phase and keeps such orders apart from the purchase at the end,
        // whose phase is a real 0.
        phases.push_back(order->OccursInPhase() ? static_cast<int>(*order->OccursInPhase()) : -1);
    }
    EXPECT_THAT(phases, ElementsAre(50, 25, -1, 100, 20, 15, -1, 37, 10, 12, 50, 43, 47, 75, 80, 15, 15, 60, -1, 30, -1,
                                    -1, 17, 0));
}

TEST(GameOrder, ACloneHasAResultOfItsOwnAndNoStandingUpdates) {
    for (const OrderPtr& order : OneOfEachKind()) {
        // The bytes are taken before the updates are added, so equal bytes mean the clone dropped
        // them. Without Resolved both results would be null and the last check would fail.
        const Bytes withoutUpdates = SerializeBinaryHelper(Resolved(order));
        order->StandingUpdates.emplace();
        const OrderPtr clone = order->Clone();
        EXPECT_EQ(SerializeBinaryHelper(clone), withoutUpdates) << order->ToString();
        EXPECT_NE(clone->ResultObj, order->ResultObj);
    }
}

TEST(GameOrder, EqualityNoticesAChangeInAnyFieldButTheThreeItIgnores) {
    // Flipping each byte in turn reaches every field without listing them.
    std::vector<OrderKind> unnoticed;
    for (const OrderPtr& order : OneOfEachKind()) {
        const Bytes whole = SerializeBinaryHelper(order);
        for (std::size_t i = 0; i < whole.size(); ++i) {
            Bytes changed = whole;
            // One flipped bit turns 2 into 3, for example. Bytes that no longer form an order
            // throw and are skipped.
            changed[i] ^= 1;
            try {
                const auto other = DeserializeBinaryHelper<OrderPtr>(changed);
                // Flips of one order come in a row, so comparing with the last entry lists each
                // kind once.
                if (other->OrderEquals(*order) && (unnoticed.empty() || unnoticed.back() != order->Kind())) {
                    unnoticed.push_back(order->Kind());
                }
            } catch (const std::exception&) {
                continue;
            }
        }
    }
    // A received card's ID, an airlift's unused count and a custom order's phase.
    EXPECT_THAT(unnoticed, ElementsAre(OrderKind::ReceiveCard, OrderKind::PlayCardAirlift, OrderKind::Custom));
}

TEST(GameOrder, EqualityIgnoresTheOrderOfEntriesAndTheResult) {
    const GameOrderPurchase purchase(kAnn, {{Tid(1), 1}, {Tid(2), 2}});
    // The last order of the list holds the same two entries in reverse, and it alone has a result.
    EXPECT_TRUE(purchase.OrderEquals(*Resolved(OneOfEachKind().back())));
    EXPECT_TRUE(GameOrderEvent(kAnn, "", HashSet<PlayerIDType>{kBob, kCat})
                    .OrderEquals(GameOrderEvent(kAnn, "", HashSet<PlayerIDType>{kCat, kBob})));
    EXPECT_FALSE(GameOrderEvent(kAnn, "", HashSet<PlayerIDType>()).OrderEquals(GameOrderEvent(kAnn, "")));
}

TEST(GameOrder, TextLimitsCountUtf16Units) {
    const auto repeat = [](int count, std::string_view piece) {
        std::string text;
        while (count-- > 0) {
            text += piece;
        }
        return text;
    };
    // An é is two bytes in UTF-8 but one UTF-16 unit, so 512 of them fit the first text. The emoji
    // is two units, so 512 make 1024, which the second text accepts, and 513 make 1026, which it
    // refuses.
    EXPECT_NO_THROW(GameOrderCustom(kAnn, repeat(512, "é"), repeat(512, "\U0001F600")));
    EXPECT_THROW(GameOrderCustom(kAnn, repeat(513, "e"), ""), ServerException);
    EXPECT_THROW(GameOrderCustom(kAnn, "", repeat(513, "\U0001F600")), ServerException);
}

TEST(GameOrder, ACardPlayIsRemappedOnlyIfItsTargetsAre) {
    const Dictionary<PlayerIDType, PlayerIDType> map{{kBob, kCat}, {kCat, kBob}};
    // Both targets are mapped in one step, so they trade places. Replacing Bob and then Cat in
    // turn would end with Bob twice.
    GameOrderPlayCardDiplomacy diplomacy(CardNumber(1), kAnn, kBob, kCat);
    EXPECT_TRUE(diplomacy.SwapPlayerIDs(map));
    EXPECT_TRUE(diplomacy.OrderEquals(GameOrderPlayCardDiplomacy(CardNumber(1), kAnn, kCat, kBob)));

    // Dan is not in the map, so Bob stays the player although the map has an entry for him.
    GameOrderPlayCardSpy spy(CardNumber(1), kBob, kDan);
    EXPECT_FALSE(spy.SwapPlayerIDs(map));
    EXPECT_EQ(spy.PlayerID, kBob);

    // A bomb names no target player, so here the one who plays it decides: Bob becomes Cat, and
    // Ann is not in the map.
    GameOrderPlayCardBomb bomb(CardNumber(1), kBob, Tid(3));
    EXPECT_TRUE(bomb.SwapPlayerIDs(map));
    EXPECT_EQ(bomb.PlayerID, kCat);
    EXPECT_FALSE(GameOrderPlayCardBomb(CardNumber(1), kAnn, Tid(3)).SwapPlayerIDs(map));
}

using OrderTexts = OrderTest;

TEST_F(OrderTexts, AMoveReadsAsTheChoiceItWasGivenWhoeverHoldsItsTarget) {
    // A territory of one's own may be lost to an earlier attack of the turn, so a move that may attack is never
    // announced as a plain transfer.
    Fog(6, StandingFogLevel::Fogged);
    // Fog has just replaced the owner with the fog player, so this must come after it.
    At(6).OwnerPlayerID = kCat;
    for (const auto& [order, text] : std::to_array<std::pair<OrderPtr, const char*>>({
             {Move(kAnn, 1, 2, 5), "5 armies from T1 will attack/transfer T2"},
             {Move(kAnn, 1, 2, 5, AttackTransferEnum::Transfer), "5 armies from T1 will transfer to T2"},
             {Move(kAnn, 2, 3, 5), "5 armies from T2 will attack/transfer T3"},
             {Move(kAnn, 2, 3, 5, AttackTransferEnum::Attack), "5 armies from T2 will attack T3"},
             {Move(kCat, 3, 6, 5), "5 armies from T3 will attack/transfer T6"},
         })) {
        EXPECT_EQ(order->FriendlyDescription(Game, &Standing), text);
        EXPECT_EQ(order->FriendlyDescription(Game, nullptr), text) << "the standing changes nothing of the intent";
    }
}

TEST_F(OrderTexts, EachKindReadsAsAnInstructionAndThenAsAReport) {
    Card<CardGameSpy>().Duration = 1;
    Card<CardGameDiplomacy>().Duration = 3;
    // Bob holds the card that Ann plays and discards below, so its name and its four armies are
    // found by number, whoever has it.
    Standing.CardsOf(kBob).AddWholeCard({CardNumber(1), CardType::Reinforcement.CardID, 4});
    // A null second text means that a result does not change the wording.
    const auto texts = std::to_array<std::pair<const char*, const char*>>({
        {"50% armies from T2 will transfer to T3", "0 armies transferred to T3 from T2"},
        {"Deploy 5 to T2", nullptr},
        {"Ann has surrendered.  They will now be replaced with an AI-controlled player.", nullptr},
        {"Ann received 3 pieces of a Reinforcement Card", nullptr},
        {"Play a reinforcement card for 4 armies", "Ann plays a reinforcement card for 4 armies"},
        {"Play a Spy Card on Cat for 1 turn", "Ann plays a Spy Card on Cat for 1 turn"},
        {"Spy Card wore off", nullptr},
        {"Blockade T2", "Ann blockades T2"},
        {"Discard Reinforcement Card", "Ann discards Reinforcement Card"},
        {"Play an order priority card", "Ann plays an order priority card"},
        {"Play an order delay card", "Ann plays an order delay card"},
        {"Airlift 6 armies from T2 to T4", "Ann airlifts 6 armies from T2 to T4"},
        {"Gift T2 to Cat", "Ann gifts T2 to Cat"},
        {"Invoke diplomacy for 3 turns between Bob and Cat", "Ann invoked diplomacy for 3 turns between Bob and Cat"},
        {"Invoke sanctions for 0 turns on Cat", "Ann invoked sanctions for 0 turns on Cat"},
        {"Play a Reconnaissance Card on T9 for 0 turns", "Ann played a Reconnaissance Card on T9 for 0 turns"},
        {"Play a Surveillance Card on B3 for 0 turns", "Ann plays a Surveillance Card on B3 for 0 turns"},
        {"Blockade T2", "Ann blockades T2"},
        {"Ann plays a Reinforcement Card in the fog", nullptr},
        {"Bomb T3", "Ann bombs T3"},
        {"Boss has cloned himself!", nullptr},
        {"Hi", nullptr},
        {"Hi", nullptr},
        {"Build 2 cities on T2 and 1 on T1", nullptr},
    });
    const OrderList orders = OneOfEachKind();
    for (std::size_t i = 0; i < orders.size(); ++i) {
        const auto& [before, after] = texts.at(i);
        // Resolved changes the order itself, so the instruction has to be read first. The move
        // asks for 50% and, with an empty result, reports 0 armies.
        EXPECT_EQ(orders[i]->FriendlyDescription(Game, &Standing), before);
        EXPECT_EQ(Resolved(orders[i])->FriendlyDescription(Game, &Standing), after ? after : before);
    }
}

TEST_F(OrderTexts, WordingFollowsWhatTheStandingShows) {
    Standing.IsHumanTurnedIntoAI.insert(kBob);
    // At one piece to a card, two bomb pieces read as 2 Bomb Cards, while a spy piece, one of
    // three, stays a piece.
    Card<CardGameAirlift>().NumPieces = 1;
    Card<CardGameBomb>().NumPieces = 1;
    Settings->InstantSurrender = false;
    const auto capture = Move(kAnn, 2, 3, 9);
    GameOrderAttackTransferResult& result = *Resolved(capture)->As<GameOrderAttackTransfer>().Result();
    result.IsAttack = result.IsSuccessful = true;
    // The report takes its number from here and not from the 9 armies asked for.
    result.ActualArmies = Armies::CreateFogged();
    const Dictionary<CardIDType, int> pieces{
        {CardType::Airlift.CardID, 1}, {CardType::Bomb.CardID, 2}, {CardType::Spy.CardID, 1}};

    // No hand holds card number 1 in this test, so the reinforcement has an unknown size even
    // though the settings fix it at four, and the discarded card has no name.
    const std::pair<OrderPtr, const char*> cases[] = {
        {capture, "An unknown number of armies captured T3 from T2"},
        {Make<GameOrderPlayCardReinforcement>(CardNumber(1), kAnn),
         "Play a reinforcement card for an unknown number of armies"},
        {Make<GameOrderPlayCardSpy>(CardNumber(1), kAnn, kNeutral), "Play a Spy Card on Neutral for 0 turns"},
        {Resolved(Make<GameOrderDiscard>(kBob, CardNumber(1))), "AI (was: Bob) discards an unknown card"},
        {Make<GameOrderPlayCardFogged>(kCat, CardNumber(1)), "Cat plays a card in the fog"},
        {Make<GameOrderReceiveCard>(kCat, pieces, std::vector<CardInstance>()),
         "Cat received an Airlift Card, 2 Bomb Cards, and a piece of a Spy Card"},
        {Make<GameOrderStateTransition>(kCat, GamePlayerState::SurrenderAccepted), "Cat's surrender has been accepted"},
        {Make<GameOrderStateTransition>(kCat, GamePlayerState::Booted), "Cat was booted from the game"},
        {Make<GameOrderStateTransition>(kCat, GamePlayerState::Playing, false, true),
         "Cat took back control from the AI"},
        {Make<GameOrderPurchase>(kAnn, Tid(1), 1), "Build 1 city on T1"},
        {Make<GameOrderPick>(kAnn, Tid(7), 0), "T7"},
    };
    for (const auto& [order, text] : cases) {
        EXPECT_EQ(order->FriendlyDescription(Game, &Standing), text);
    }
    EXPECT_THAT(
        [&] {
            GameOrderStateTransition(kCat, GamePlayerState::Eliminated, false, true).FriendlyDescription(Game, nullptr);
        },
        FailsWith("Taking over expected playing"));
}

TEST(OrderLists, AnAddedOrderGoesBehindThoseOfItsPhase) {
    const OrderPtr deploy = Make<GameOrderDeploy>(kAnn, 1, Tid(1));
    const OrderPtr first = Move(kAnn, 1, 2, 1);
    const OrderPtr second = Move(kAnn, 2, 3, 1);
    const OrderPtr blockade = Make<GameOrderPlayCardBlockade>(CardNumber(1), kAnn, Tid(1));
    const OrderPtr anyTime = Make<GameOrderCustom>(kAnn, "", "");
    OrderList list;
    // The blockade, phase 60, goes behind the first move, phase 50, and the custom order, which
    // has no phase. The second move then slips in before the blockade, and the deploy, phase 25,
    // goes to the front.
    for (const OrderPtr& order : {first, anyTime, blockade, second, deploy}) {
        ZkUtility::AddOrder(list, order);
    }
    EXPECT_THAT(list, ElementsAre(deploy, first, anyTime, second, blockade));
}

TEST(OrderLists, EachOrderCouldBeItselfAndAFoggedPlayAnyUseOfItsCard) {
    const OrderList orders = OneOfEachKind();
    for (const OrderPtr& actual : orders) {
        // A fogged play is neither type, so as the actual order it should match nothing, not even
        // itself.
        const bool spendsCard = actual->Is<GameOrderPlayCard>() || actual->Is<GameOrderDiscard>();
        for (const OrderPtr& seen : orders) {
            EXPECT_EQ(ZkUtility::OrdersCouldBeSame(*Resolved(actual), *Resolved(seen)),
                      seen->Is<GameOrderPlayCardFogged>() ? spendsCard : actual == seen)
                << actual->ToString() << " as " << seen->ToString();
        }
    }
}

TEST(OrderLists, OnlyWhatThePlayerSawMustMatch) {
    using ZkUtility::OrdersCouldBeSame;
    const auto actual = Move(kAnn, 2, 3, 9);
    Resolved(actual);
    actual->Result()->ActualArmies = Armies(8);
    actual->Result()->OffenseLuck = 1.f;
    const auto seen = Move(kAnn, 2, 3, 0);
    Resolved(seen);
    seen->NumArmies = Armies::CreateFogged();
    // The fogged NumArmies already passes; what differs is ActualArmies in the result, 8 against
    // the empty result's value. The luck, unset on the seen side, is no obstacle until it gets a
    // value of its own.
    EXPECT_FALSE(OrdersCouldBeSame(*actual, *seen));
    seen->Result()->ActualArmies = Armies::CreateFogged();
    EXPECT_TRUE(OrdersCouldBeSame(*actual, *seen));
    seen->Result()->OffenseLuck = 2.f;
    EXPECT_FALSE(OrdersCouldBeSame(*actual, *seen));

    const TerritoryModification one{.TerritoryID = Tid(1)}, two{.TerritoryID = Tid(2)};
    EXPECT_TRUE(OrdersCouldBeSame(GameOrderEvent(kAnn, "", {}, {one, two}), GameOrderEvent(kAnn, "", {}, {two, one})));
    EXPECT_FALSE(OrdersCouldBeSame(GameOrderEvent(kAnn, "", {}, {one, two}), GameOrderEvent(kAnn, "", {}, {one})));

    // A seen purchase may lack territories of the real one, here T1.
    EXPECT_TRUE(
        OrdersCouldBeSame(GameOrderPurchase(kAnn, {{Tid(1), 1}, {Tid(2), 2}}), GameOrderPurchase(kAnn, Tid(2), 2)));
    EXPECT_FALSE(OrdersCouldBeSame(GameOrderCustom(kAnn, "Hi", "x"), GameOrderCustom(kAnn, "Hi", "y")));
    EXPECT_FALSE(OrdersCouldBeSame(GameOrderDeploy(kAnn, 1, Tid(1)), GameOrderDeploy(kBob, 1, Tid(1))));
}

TEST(GameRules, CountersFogAndLosses) {
    EXPECT_EQ(ZkUtility::ToTurnNumber(TurnCounter(5)), 4);
    EXPECT_EQ(ZkUtility::ToTurnNumber(TurnCounter(-1)), -1);
    // The two conversions are no inverses: counter 1 comes back as 0.
    EXPECT_EQ(ZkUtility::ToTurnCounter(ZkUtility::ToTurnNumber(TurnCounter(1))), TurnCounter(0));
    EXPECT_TRUE(ZkUtility::IsOwnerVisible(StandingFogLevel::OwnerOnly));
    EXPECT_FALSE(ZkUtility::AreArmiesVisible(StandingFogLevel::OwnerOnly));
    EXPECT_THROW(ZkUtility::IsOwnerVisible(StandingFogLevel{}), AssertFailedException);
    EXPECT_THROW(ZkUtility::ContainsFoggedTerritories(GameFogLevel{7}), std::runtime_error);
    EXPECT_TRUE(ZkUtility::Lost(GamePlayerState::Booted));
    EXPECT_FALSE(ZkUtility::Lost(GamePlayerState::EndedByVote));
}

}  // namespace
}  // namespace quorvel::test::orders
