/*
 * Checks which order lists the validator accepts from one player and which error it gives for the
 * rest. Judge runs ValidateOrders on the fixture's game, standing and settings and turns a
 * ServerException into a verdict, while other exceptions pass through. Most rule tests feed a
 * table of lists to ExpectInProgress, which allows unfinished orders so that the income need not
 * be deployed; the tests on card limits, income and gold call Judge with its strict defaults. The
 * fixture's state is shared within a test, so a setting changed halfway applies to the judgements
 * after it.
 */
#include "shared/model/orders/order_validation.hpp"

#include <limits>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/cards/card_game.hpp"
#include "tests/shared/model/orders/order_fixture.hpp"

namespace quorvel::test::orders {
namespace {

using enum ErrorTypes;
using Verdict = std::optional<ErrorTypes>;

// An empty optional, so acceptance can stand in the same tables as the error types.
constexpr Verdict kAccepted;

OrderPtr Deploy(int armies, int territory) {
    return Make<GameOrderDeploy>(kAnn, armies, Tid(territory));
}

OrderPtr Purchase(int cities, int territory) {
    return Make<GameOrderPurchase>(kAnn, Tid(territory), cities);
}

/// Judges Ann's orders. Her income is five armies.
class OrderValidation : public OrderTest {
protected:
    // The list is const but the orders behind its pointers are not: validation may give a card
    // play another CardInstanceID. A test that judges the same order twice therefore sees the
    // first run's change.
    Verdict Judge(const OrderList& orders, OrderValidationOptions options = {}) {
        try {
            GameValidateOrders::ValidateOrders(Game, Standing, TeammatesOrders, kAnn, orders, options);
            return kAccepted;
        } catch (const ServerException& refusal) {
            // Written only on refusal. After an accepted list the text of an earlier refusal
            // remains, so read it directly after the judgement it belongs to.
            ExtraInfo = refusal.ExtraInfo;
            return refusal.ErrorType;
        }
    }

    // The whole table is built before the first list is judged. Cards handed out by Play in later
    // rows are thus already held during the earlier ones, and values such as At(1).NumArmies are
    // taken at that moment. Lists must not be empty, since the failure message uses the last
    // order.
    void ExpectInProgress(const std::vector<std::pair<OrderList, Verdict>>& cases) {
        for (const auto& [orders, verdict] : cases) {
            EXPECT_EQ(Judge(orders, {.AllowInProgressOrders = true}), verdict) << orders.back()->ToString();
        }
    }

    /// Ann's play of a card that she is given for the purpose.
    template <class Order>
    OrderPtr Play(auto... targets) {
        // A default-constructed order is made just to ask which card it needs. Each call hands Ann
        // another instance, so two plays in one list do not collide over the same card.
        return Make<Order>(Give(kAnn, CardType::GetByID(Order().CardID())), kAnn, targets...);
    }

    Dictionary<PlayerIDType, OrderList> TeammatesOrders;
    std::optional<std::string> ExtraInfo;
};

TEST_F(OrderValidation, PlayersMaySendOnlyTheirOwnKindsInPhaseOrder) {
    const auto custom = [](std::optional<TurnPhase> phase) {
        return Make<GameOrderCustom>(kAnn, "", "", std::nullopt, phase);
    };
    // A custom order without a phase fits anywhere but does not reset the sequence: in the second
    // row the deploy is still too late, because of the move before the phaseless order. Phase 100
    // is accepted and 101 is not.
    ExpectInProgress({
        {{Deploy(1, 1), Move(kAnn, 1, 2, 1), custom({}), custom(TurnPhase{100})}, kAccepted},
        {{Move(kAnn, 1, 2, 1), custom({}), Deploy(1, 1)}, OrdersInIncorrectOrder},
        {{custom(TurnPhase{101})}, InvalidOrder},
        {{Make<GameOrderReceiveCard>()}, CannotSendCardReceiveOrder},
        {{Make<GameOrderEvent>()}, InvalidOrder},
        {{Make<GameOrderBossEvent>()}, InvalidOrder},
        {{Make<GameOrderStateTransition>()}, InvalidOrder},
        {{Make<GameOrderPlayCardFogged>()}, InvalidOrder},
        {{Make<GameOrderPick>()}, InvalidOrder},
    });
    // A null order surfaces as an exception that Judge does not catch, so it never becomes a
    // verdict.
    EXPECT_THAT([&] { Judge({nullptr}); }, FailsWith("order is null"));
}

TEST_F(OrderValidation, DeploysAndMoves) {
    const auto byPercent = Move(kAnn, 1, 2, 50);
    byPercent->ByPercent = true;
    // These four are used twice: refused one by one while their settings are off, then accepted as
    // a single list once the settings are on. The last one leaves territory 3, which Ann does not
    // own; in the joint list the move before it attacks that territory.
    const OrderList needSettings{byPercent, Move(kAnn, 2, 1, 1, AttackTransferEnum::Transfer),
                                 Move(kAnn, 2, 3, 1, AttackTransferEnum::Attack), Move(kAnn, 3, 6, 1)};
    // The first row holds a zero deploy ahead of a free one and still reports the free one, so
    // that rule is applied before the zero rule that decides the second row. For moves, the same
    // pair of territories may appear once in each direction: 1 to 2 twice is refused, 1 to 2 and 2
    // to 1 is fine.
    ExpectInProgress({
        {{Deploy(0, 1), Make<GameOrderDeploy>(kAnn, 1, Tid(1), true)}, DeploymentsCannotBeFree},
        {{Deploy(0, 1)}, CannotDeployZero},
        {{Deploy(1, 4)}, CannotDeployWhereYouDoNotOwn},
        {{Deploy(1, 1), Deploy(2, 1)}, CannotDeployMultipleTimesToSameTerritory},
        {{Move(kAnn, 1, 3, 1)}, TerritoriesDoNotConnect},
        {{Move(kAnn, 1, 2, 1), Move(kAnn, 1, 2, 2)}, CannotOrderSameTerritoryTwice},
        {{Move(kAnn, 1, 2, 1), Move(kAnn, 2, 1, 2)}, kAccepted},
        {{needSettings[0]}, CannotDoPercentageAttackWhenDisabled},
        {{needSettings[1]}, CannotTransferOnlyWhenDisabled},
        {{needSettings[2]}, CannotAttackOnlyWhenDisabled},
        {{needSettings[3]}, CannotIssueAttackTransferFromTerritoryYouDoNotControl},
    });
    Settings->AllowPercentageAttacks = Settings->AllowTransferOnly = Settings->AllowAttackOnly = Settings->MultiAttack =
        true;
    ExpectInProgress({{needSettings, kAccepted}});
    // An unknown territory in a deploy has no verdict of its own; the failed lookup escapes as
    // std::out_of_range. Gifts and reconnaissance, in contrast, report InvalidTerritory.
    EXPECT_THROW(Judge({Deploy(1, 99)}), std::out_of_range);
}

TEST_F(OrderValidation, CardsThatTargetPlayers) {
    using Spy = GameOrderPlayCardSpy;
    using Diplomacy = GameOrderPlayCardDiplomacy;
    using Sanctions = GameOrderPlayCardSanctions;
    // Player 99 does not exist, while Dan is known to the game but not playing. Spying gives the
    // same verdict for both; diplomacy and sanctions tell them apart.
    const PlayerIDType nobody(99);
    ExpectInProgress({
        {{Play<Spy>(kCat), Play<Diplomacy>(kBob, kCat), Play<Sanctions>(kBob)}, kAccepted},
        {{Play<Spy>(TerritoryStanding::FogPlayerID)}, CannotSpyOnNonPlayer},
        {{Play<Spy>(TerritoryStanding::AvailableForDistribution)}, CannotSpyOnNonPlayer},
        {{Play<Spy>(kNeutral)}, CannotSpyOnNeutral},
        {{Play<Spy>(kAnn)}, CannotSpyOnTeammateOrSelf},
        {{Play<Spy>(kBob)}, CannotSpyOnTeammateOrSelf},
        {{Play<Spy>(kDan)}, CannotSpyOnThatPlayer},
        {{Play<Spy>(nobody)}, CannotSpyOnThatPlayer},
        {{Play<Diplomacy>(kAnn, nobody)}, InvalidPlayer},
        {{Play<Diplomacy>(kAnn, kBob)}, CannotDoDiplomacyBetweenTeammates},
        {{Play<Diplomacy>(kDan, kAnn)}, DiplomacyPlayerInvalid},
        {{Play<Sanctions>(nobody)}, InvalidPlayer},
        {{Play<Sanctions>(kDan)}, CannotSanctionPlayer},
    });
    // The neutral play refused above now passes, so that verdict comes from the card's setting and
    // not from a fixed rule.
    Card<CardGameSpy>().CanSpyOnNeutral = true;
    ExpectInProgress({{{Play<Spy>(kNeutral)}, kAccepted}});
}

TEST_F(OrderValidation, CardsThatTargetTheMap) {
    using Abandon = GameOrderPlayCardAbandon;
    using Airlift = GameOrderPlayCardAirlift;
    using Blockade = GameOrderPlayCardBlockade;
    using Bomb = GameOrderPlayCardBomb;
    using Gift = GameOrderPlayCardGift;
    using Reconnaissance = GameOrderPlayCardReconnaissance;
    using Surveillance = GameOrderPlayCardSurveillance;
    // Must come before the table, which reads At(1).NumArmies. With the commander in it, that
    // value may be airlifted to Ann's own territory 2 but not to her teammate's territory 4, where
    // a single plain army may go. The commander also keeps territory 1 from being given away.
    At(1).AddSpecialUnit(Commander::Create(kAnn));
    // An override of zero is enough to bar surveillance of bonus 2, while bonus 3 stays a valid
    // target.
    Settings->OverriddenBonuses[BonusIDType(2)] = 0;
    ExpectInProgress({
        {{Play<Reconnaissance>(Tid(9)), Play<Surveillance>(BonusIDType(3)), Play<Bomb>(Tid(5)), Play<Abandon>(Tid(2)),
          Play<Airlift>(Tid(1), Tid(2), At(1).NumArmies), Play<Airlift>(Tid(1), Tid(4), Armies(1)),
          Play<Gift>(Tid(2), kCat), Play<Blockade>(Tid(2))},
         kAccepted},
        {{Play<Abandon>(Tid(4))}, AbandonCardMustTargetYourTerritory},
        {{Play<Abandon>(Tid(2)), Play<Abandon>(Tid(2))}, AbandonCannotBeUsedOnSameSpotMoreThanOnce},
        {{Play<Blockade>(Tid(4))}, CannotBlockadeTerritoryYouDoNotControl},
        {{Play<Gift>(Tid(99), kBob)}, InvalidTerritory},
        {{Play<Gift>(Tid(3), kBob)}, CannotGiftTerritoryYouDoNotOwn},
        {{Play<Gift>(Tid(2), kAnn)}, CannotGiftToYourself},
        {{Play<Gift>(Tid(2), kBob), Play<Gift>(Tid(2), kCat)}, CannotGiftSameTerritoryMoreThanOnce},
        {{Play<Gift>(Tid(2), kDan)}, CannotGiftToNonPlayingPlayer},
        {{Play<Gift>(Tid(1), kBob)}, CannotGiftSpecialUnit},
        {{Play<Airlift>(Tid(1), Tid(1), Armies(1))}, CannotAirliftFromSameSpotAsOrigin},
        {{Play<Airlift>(Tid(4), Tid(1), Armies(1))}, CannotAirliftFromWhereYouDoNotControl},
        {{Play<Airlift>(Tid(1), Tid(5), Armies(1))}, CannotAirliftToWhereYouDoNotControl},
        {{Play<Airlift>(Tid(1), Tid(4), At(1).NumArmies)}, CannotAirliftSpecialUnit},
        {{Play<Reconnaissance>(Tid(99))}, InvalidTerritory},
        {{Play<Surveillance>(BonusIDType(99))}, InvalidBonus},
        {{Play<Surveillance>(BonusIDType(2))}, CannotSurveillanceBonusValuedAtZero},
        {{Play<Bomb>(Tid(4))}, CannotBombTeammates},
        {{Play<Bomb>(Tid(7))}, CannotBombNonAdjacent},
    });
}

TEST_F(OrderValidation, ACardMustBeHeldAndIsUsedOnce) {
    // Bob holds the card, yet Ann may play or discard it, because teammates share their cards. The
    // copy given to Cat, who is on no team with Ann, is unavailable to her.
    const CardInstanceIDType card = Give(kBob, CardType::OrderDelay);
    const OrderPtr discard = Make<GameOrderDiscard>(kAnn, card);
    const OrderPtr play = Make<GameOrderPlayCardOrderDelay>(card, kAnn);
    ExpectInProgress({
        {{play}, kAccepted},
        {{discard, play}, CardInstanceUnavailable},
        {{discard, discard}, CardInstanceDiscardedNotAvailable},
        {{Make<GameOrderPlayCardOrderDelay>(Give(kCat, CardType::OrderDelay), kAnn)}, CardInstanceUnavailable},
        {{Make<GameOrderPlayCardReinforcement>(card, kAnn)},
         GameOrderPlayCardReinforcementContainsInvalidCardInstanceID},
    });
}

TEST_F(OrderValidation, ACardThatATeammateCommittedIsSwappedForItsLike) {
    const CardInstanceIDType first = Give(kAnn, CardType::OrderDelay);
    // A decoy: once the first card is taken, this one must not be used as its substitute, since it
    // is of another type.
    Give(kAnn, CardType::Spy);
    const auto play = Make<GameOrderPlayCardOrderDelay>(first, kAnn);
    TeammatesOrders[kBob] = {Make<GameOrderPlayCardOrderDelay>(first, kBob)};
    ExpectInProgress({{{play}, kAccepted}});
    EXPECT_EQ(play->CardInstanceID, first);

    // Until now Bob's play of the same card was only a draft and did not block Ann's. Once he has
    // committed, the card is spent, and Ann's play fails until the team holds another of that
    // type.
    Game.Players.at(kBob).HasCommittedOrders = true;
    ExpectInProgress({{{play}, CardInstanceUnavailable}});
    const CardInstanceIDType second = Give(kBob, CardType::OrderDelay);
    ExpectInProgress({{{play}, kAccepted}});
    // Validation has rewritten Ann's order to use the other instance, so the caller's object
    // changes.
    EXPECT_EQ(play->CardInstanceID, second);
}

TEST_F(OrderValidation, TheLastOfATeamToCommitMustKeepToTheCardLimit) {
    // With a limit of zero, Bob's one card is already too many. Nobody is stopped while a teammate
    // has yet to commit and could still use it; when Bob has, Ann is the last and must play or
    // discard.
    Settings->MaxCardsHold = 0;
    const CardInstanceIDType card = Give(kBob, CardType::Spy);
    EXPECT_EQ(Judge({Deploy(5, 1)}), kAccepted);
    Game.Players.at(kBob).HasCommittedOrders = true;
    EXPECT_EQ(Judge({Deploy(5, 1)}), MustUseCard);
    EXPECT_EQ(Judge({Make<GameOrderDiscard>(kAnn, card), Deploy(5, 1)}), kAccepted);
}

TEST_F(OrderValidation, TheWholeIncomeMustBeDeployed) {
    const OrderPtr fourMore = Play<GameOrderPlayCardReinforcement>();
    EXPECT_EQ(Judge({Deploy(2, 1), Deploy(3, 2)}), kAccepted);
    EXPECT_EQ(Judge({}), OrdersDeployIncorrectNumberOfUnits);
    EXPECT_EQ(Judge({Deploy(4, 1)}, {.AllowUnderDeployment = true}), kAccepted);
    // The option lifts only the lower bound: four of five armies pass, six do not.
    EXPECT_EQ(Judge({Deploy(6, 1)}, {.AllowUnderDeployment = true}), OrdersDeployIncorrectNumberOfUnits);
    // Five from income and four from the card make nine. With the card in the list those nine are
    // the exact requirement, so deploying only five is refused.
    EXPECT_EQ(Judge({fourMore, Deploy(9, 1)}), kAccepted);
    EXPECT_EQ(Judge({fourMore, Deploy(5, 1)}), OrdersDeployIncorrectNumberOfUnits);

    // The card handed out earlier is still worth four, which no longer agrees with the settings.
    // That is reported as an internal error rather than a verdict on the player.
    Card<CardGameReinforcement>().FixedArmies = 1;
    EXPECT_THAT([&] { Judge({fourMore}); }, FailsWith("Reinf armies wrong"));
    // With a mod in the game the mismatch is tolerated, and the card's own four armies count, so
    // nine remains the right total.
    AddMod();
    EXPECT_EQ(Judge({fourMore, Deploy(9, 1)}), kAccepted);
}

TEST_F(OrderValidation, LocalArmiesStayInTheirBonus) {
    Settings->LocalDeployments = true;
    At(3).OwnerPlayerID = At(9).OwnerPlayerID = kAnn;
    // Both lists deploy seven armies, so the total cannot explain the different verdicts. Two
    // armies are tied to the bonus around territory 1, and sending one of them to territory 9
    // breaks the rule.
    EXPECT_EQ(Judge({Deploy(2, 1), Deploy(5, 9)}), kAccepted);
    EXPECT_EQ(Judge({Deploy(1, 1), Deploy(6, 9)}), ArmiesNotDeployedLocally);
}

TEST_F(OrderValidation, CommerceSpendsGoldInsteadOfIncome) {
    // Setting only the army price turns commerce on but leaves cities without a price, so they
    // cannot be built yet.
    Settings->CommerceArmyCostMultiplier = 5;
    EXPECT_EQ(Judge({Purchase(1, 1)}), CannotBuildCities);
    Settings->CommerceCityBaseCost = 3;
    Standing.SetResources(kAnn, ResourceType::Gold, 10);
    const OrderPtr fourFree = Play<GameOrderPlayCardReinforcement>();
    const int most = std::numeric_limits<int>::max();

    // Gold need not be spent, so an empty list passes here although it fails under the income
    // rule.
    EXPECT_EQ(Judge({}), kAccepted);
    // Spends exactly the ten gold: three for the city, and seven for the six armies that the card
    // does not cover, five at one gold and the sixth at two.
    EXPECT_EQ(Judge({Purchase(1, 1), fourFree, Deploy(10, 1)}), kAccepted);
    // Cities get dearer as well: two cost 3 + 4 = 7, and four armies cost 4, which makes 11
    // against 10.
    EXPECT_EQ(Judge({Purchase(2, 1), Deploy(4, 1)}), InsufficientGold);
    EXPECT_EQ(ExtraInfo,
              "pid=1 have=10 totalCost=11 costOfDeployments=4 costOtherThanDeployments=7 armiesDeploying=4 "
              "armiesFromReinforcementCards=0");
    // Two deploys of the largest int sum to 4294967294, which would wrap to -2 in 32 bits and look
    // affordable. The totals must not overflow on their way to the comparison.
    EXPECT_EQ(Judge({Purchase(most, 1), Deploy(most, 1), Deploy(most, 2)}), InsufficientGold);
    // Free armies from a card must be placed even when gold is optional: three is fewer than four.
    EXPECT_EQ(Judge({fourFree, Deploy(3, 1)}), OrdersDeployIncorrectNumberOfUnits);
    // The two purchases name different territories, so it is the second purchase order itself that
    // is refused.
    EXPECT_EQ(Judge({Purchase(1, 1), Purchase(1, 2)}), CannotSendDuplicatePurchaseOrders);
    EXPECT_EQ(Judge({Purchase(-1, 1)}), CannotBuildNegativeCitites);
    EXPECT_EQ(Judge({Purchase(1, 4)}), CannotBuildCityOnAnotherPlayersTerritory);
}

}  // namespace
}  // namespace quorvel::test::orders
