/*
 * Applies resolved orders to the small game of OrderGame and checks the standing that comes out,
 * with refusals recognised by the start of their message. Attack and Transfer build a move by Ann
 * whose result is filled in by hand, so the test decides the outcome. Apply changes the standing
 * in place, so later steps of a test build on earlier ones.
 */
#include <limits>

#include "shared/model/mods/script_error.hpp"
#include "shared/model/units/bosses.hpp"
#include "tests/shared/model/orders/order_fixture.hpp"

namespace quorvel::test::orders {
namespace {

using enum StandingFogLevel;

struct Fight {
    Armies Sent;
    Armies AttackersKilled;
    Armies DefendersKilled;
    bool Captured = false;
    Dictionary<Guid, int> Damage;
};

OrderPtr Attack(int from, int to, const Fight& fight) {
    // The order asks for 0 armies, since ApplyResults goes by ActualArmies in the result.
    const auto order = Move(kAnn, from, to, 0);
    GameOrderAttackTransferResult& result = *Resolved(order)->As<GameOrderAttackTransfer>().Result();
    result.IsAttack = true;
    result.ActualArmies = fight.Sent;
    result.AttackingArmiesKilled = fight.AttackersKilled;
    result.DefendingArmiesKilled = fight.DefendersKilled;
    result.IsSuccessful = fight.Captured;
    result.DamageToSpecialUnits = fight.Damage;
    return order;
}

OrderPtr Transfer(int from, int to, const Armies& armies) {
    // A transfer counts as successful, so it is filled in as a capture without losses before the
    // attack flag is taken back.
    const OrderPtr order = Attack(from, to, {.Sent = armies, .Captured = true});
    order->As<GameOrderAttackTransfer>().Result()->IsAttack = false;
    return order;
}

const Fight kCapture{Armies(6), Armies(1), Armies(10), true};

using Moves = OrderTest;

TEST_F(Moves, TheNumberSentIsRoundedDownOnAHalfAndLimitedToWhatIsThere) {
    // Half of 7 is 3.5 and gives 3, while 51% is 3.57 and gives 4; rounding to the even neighbour
    // would fail the first. The last case multiplies past a 32-bit int and must still be capped.
    const std::tuple<int, bool, int, int> cases[] = {
        {50, true, 5, 2},
        {50, true, 7, 3},
        {51, true, 7, 4},
        {150, true, 7, 7},
        {12, false, 5, 5},
        {-3, false, 5, 0},
        {std::numeric_limits<int>::max(), true, 1000, 1000},
    };
    for (const auto& [asked, byPercent, available, sent] : cases) {
        const auto move = Move(kAnn, 1, 2, asked);
        move->ByPercent = byPercent;
        EXPECT_EQ(move->GetNumberOfArmies(available), sent) << asked << " of " << available;
    }
    EXPECT_THAT([] { Move(kAnn, 1, 1, 1); }, FailsWith("From and to are identical"));
}

TEST_F(Moves, EachOutcomeLeavesItsArmies) {
    // The failed attack costs each side its own dead: 10 - 3 = 7 and 10 - 2 = 8. With nothing
    // sent, even 99 defenders killed change nothing.
    const std::tuple<OrderPtr, int, const char*, const char*> cases[] = {
        {Attack(2, 3, {Armies(5), Armies(3), Armies(2)}), 3, "Ann 7", "Cat 8"},
        {Attack(2, 3, kCapture), 3, "Ann 4", "Ann 5"},
        {Attack(2, 3, {.DefendersKilled = Armies(99)}), 3, "Ann 10", "Cat 10"},
        {Transfer(2, 1, Armies(10)), 1, "Ann 0", "Ann 20"},
    };
    for (const auto& [order, target, source, destination] : cases) {
        OrderGame game;
        game.Apply(order);
        EXPECT_EQ(game.Shown(2), source);
        EXPECT_EQ(game.Shown(target), destination);
    }
}

TEST_F(Moves, AResultThatContradictsTheStandingIsRefused) {
    const Armies stranger(0, {Commander::Create(kAnn)});
    const std::pair<OrderPtr, const char*> cases[] = {
        {Transfer(2, 5, Armies(1)), "Can't transfer to a neutral"},
        {Transfer(2, 1, Armies(11)), "Must have enough armies to complete the transfer"},
        {Transfer(2, 1, Armies::CreateFogged()), "Transfers can never be fogged"},
        {Attack(2, 1, kCapture), "Can't attack yourself"},
        {Attack(2, 3, {Armies(11)}), "Attack from (2: "},
        {Attack(2, 3, {stranger}), "Attack contains invalid special units"},
        {Attack(2, 3, {Armies(2), Armies(3)}), "More can't die than attacked"},
        {Attack(2, 3, {Armies(2), stranger}), "Attacker special unit that doesn't exist died"},
        {Attack(2, 3, {Armies(2), Armies(0), Armies(11)}), "Can't kill more than are defending"},
        {Attack(2, 3, {Armies(2), Armies(0), stranger}), "Defending special unit killed that doesn't exist"},
        {Attack(2, 3, {Armies(6), Armies(1), Armies(9), true}), "Ensure that when IsSuccessful is success"},
        {Attack(2, 3, {Armies(6), Armies(6), Armies(10), true}), "Armies to move = "},
    };
    for (const auto& [order, message] : cases) {
        EXPECT_THAT([order = order] { OrderGame().Apply(order); }, FailsWith(message));
    }
    // Called directly, because Apply would first add an empty result.
    EXPECT_THAT([&] { Move(kAnn, 2, 3, 1)->ApplyResults(Game, Standing, 0); }, FailsWith("order.Result is null"));
}

TEST_F(Moves, ACaptureChangesWhatTheViewerSees) {
    // T3 becomes You, as T2 is, while T4 below is no longer You once it is taken from T1.
    At(2).FogLevel = You;
    Apply(Attack(2, 3, kCapture));
    EXPECT_EQ(At(3).FogLevel, You);

    At(4).FogLevel = You;
    Apply(Attack(1, 4, kCapture));
    EXPECT_EQ(At(4).FogLevel, Visible);

    Fog(6, Fogged);
    // Sends the five armies that the first capture left on T3. They leave the source even though
    // the fogged target shows nothing of the outcome.
    Apply(Attack(3, 6, {Armies(5), Armies(1), Armies::CreateFogged(), true}));
    EXPECT_EQ(Shown(3), "Ann 0");
    EXPECT_EQ(Shown(6), "? ?");
}

TEST_F(Moves, AViewThatHidesTheAttackerIsLeftToTheStandingUpdates) {
    // A hidden source leaves the visible target unchanged; only with both ends fogged is the order
    // refused.
    Fog(2, Fogged);
    Apply(Attack(2, 3, kCapture));
    EXPECT_EQ(Shown(3), "Cat 10");

    Fog(3, Fogged);
    EXPECT_THAT([&] { Apply(Attack(2, 3, kCapture)); }, FailsWith("Can't see attack AttackTransfer by 1 from 2 to 3"));
}

TEST_F(Moves, AWoundFindsItsUnitOnEitherTerritory) {
    const SpecialUnitPtr moving = Boss1::Create(kAnn), staying = Boss1::Create(kAnn);
    At(2).NumArmies = Armies(0, {staying, moving});
    // Both bosses are wounded though one moves: 7 is taken on T3 and 1 on T2, while the damage to
    // an ID found on neither is ignored.
    Apply(Attack(
        2, 3,
        {Armies(0, {moving}), Armies(0), Armies(10), true, {{moving->ID, 7}, {staying->ID, 1}, {NumberedGuid(1), 5}}}));
    EXPECT_EQ(At(3).NumArmies.AttackPower(), Boss1::MaxHealth - 7);
    EXPECT_EQ(At(2).NumArmies.AttackPower(), Boss1::MaxHealth - 1);
}

TEST_F(Moves, KillingACommanderTurnsAllOfItsOwnersLandNeutral) {
    At(3).AddSpecialUnit(Commander::Create(kCat));
    At(9).AddSpecialUnit(Pet(kCat));
    // Everything on T3 dies, the commander included, which costs Cat T6 and T9 as well. Their ten
    // armies stay, but the pet is gone.
    Apply(Attack(2, 3, {Armies(9), Armies(8), At(3).NumArmies, true}));
    EXPECT_EQ(Shown(3), "Ann 1");
    EXPECT_EQ(Shown(6), "- 10");
    EXPECT_EQ(Shown(9), "- 10");
}

TEST_F(Moves, AModMayWriteOnlySensibleResults) {
    GameOrderAttackTransferResult result;
    EXPECT_THROW(result.ValidateModSet_Luck(-0.1f), ScriptError);
    EXPECT_THROW(result.ValidateModSet_DamageToSpecialUnits({{NumberedGuid(1), 0}}), ScriptError);
    EXPECT_FALSE(result.ModChanged);
    // Clearing the luck counts as a change too, whereas a refused value leaves the flag alone.
    result.ValidateModSet_Luck(std::nullopt);
    EXPECT_TRUE(result.ModChanged);
    EXPECT_FALSE(result.Clone()->As<GameOrderAttackTransferResult>().ModChanged);
}

using Placements = OrderTest;

TEST_F(Placements, ADeployAddsArmiesToATerritoryThatIsSeenToBeOurs) {
    At(1).AddSpecialUnit(Pet(kAnn));
    Apply(Make<GameOrderDeploy>(kAnn, 4, Tid(1)));
    EXPECT_EQ(Shown(1), "Ann 14+1");

    // Fog keeps the owner at this level, so the deploy is refused although T2 still shows as
    // Ann's.
    Fog(2, OwnerOnly);
    EXPECT_THAT(
        [&] { Apply(Make<GameOrderDeploy>(kAnn, 4, Tid(2))); },
        FailsWith("Deploy on fogged territory. TerrID=2 DeployBy=1 GameID=1000 turnNumber=5 fogLevel=OwnerOnly"));
    EXPECT_THAT([&] { Apply(Make<GameOrderDeploy>(kAnn, 4, Tid(3))); }, FailsWith("Deploy on spot we don't own"));
}

TEST_F(Placements, PricesRiseWithWhatWasBoughtBefore) {
    const auto gold = [&](const GameOrder& order, int deployed = 0) {
        return order.Cost(ResourceType::Gold, *Settings, deployed, Standing);
    };
    EXPECT_THAT([&] { gold(GameOrderCustom(kAnn, "", "")); }, FailsWith("Not commerce game"));
    EXPECT_THAT([&] { gold(GameOrderPurchase(kAnn, Tid(1), 1)); }, FailsWith("No cities allowed"));

    Settings->CommerceArmyCostMultiplier = 5;
    Settings->CommerceCityBaseCost = 5;
    At(1).SetNumberOfStructures(StructureType::City, 1);
    // With four armies deployed before, the 7 fits a price that rises by one after every five: 1
    // for the fifth army, then 2 for each of three.
    EXPECT_EQ(gold(GameOrderDeploy(kAnn, 4, Tid(1)), 4), 7);
    EXPECT_EQ(gold(GameOrderDeploy(kAnn, 4, Tid(1), true)), 0);
    // T1 already has a city, so its next ones cost 6, 7 and 8, while T2 starts at the base of 5.
    // The 100,000 cities below come to about five billion and are capped at the largest int.
    EXPECT_EQ(gold(GameOrderPurchase(kAnn, {{Tid(1), 3}, {Tid(2), 1}})), 6 + 7 + 8 + 5);
    EXPECT_EQ(gold(GameOrderPurchase(kAnn, Tid(1), 100'000)), std::numeric_limits<int>::max());
    EXPECT_EQ(gold(GameOrderCustom(kAnn, "", "", ResourceAmounts{{ResourceType::Gold, 9}})), 9);
}

TEST_F(Placements, CitiesAreBuiltOnlyOnLandThatTheBuyerStillHolds) {
    // T3 is Cat's, so its city is left out without an error.
    Apply(Make<GameOrderPurchase>(kAnn, Dictionary<TerritoryIDType, int>{{Tid(1), 2}, {Tid(3), 1}}));
    EXPECT_EQ(At(1).NumStructures(StructureType::City), 2);
    EXPECT_FALSE(At(3).HasStructures());
}

using SpecialOrders = OrderTest;

TEST_F(SpecialOrders, APlayerWhoLeavesLosesTheLandUnlessAnAITakesOver) {
    // The flag hands Cat to an AI, so the state stays Playing and the land is kept; the
    // elimination below has no such flag and turns it neutral.
    Apply(Make<GameOrderStateTransition>(kCat, GamePlayerState::Booted, true));
    EXPECT_TRUE(Standing.IsHumanTurnedIntoAI.contains(kCat));
    EXPECT_EQ(Standing.PlayerState.at(kCat), GamePlayerState::Playing);
    Apply(Make<GameOrderStateTransition>(kCat, GamePlayerState::Playing, false, true));
    EXPECT_TRUE(Standing.IsHumanTurnedIntoAI.empty());
    EXPECT_EQ(Shown(3), "Cat 10");

    Apply(Make<GameOrderStateTransition>(kCat, GamePlayerState::Eliminated));
    EXPECT_EQ(Standing.PlayerState.at(kCat), GamePlayerState::Eliminated);
    EXPECT_EQ(Shown(3), "- 10");
    EXPECT_EQ(Shown(2), "Ann 10");
}

TEST_F(SpecialOrders, ABossEventChangesTerritoriesAndGrowsTheSecondBoss) {
    const SpecialUnitPtr boss = Boss2::Create(kCat);
    const auto event = Make<GameOrderBossEvent>(kCat, boss->ID, 2);
    event->ModifyTerritories = {{.TerritoryID = Tid(5), .SetOwnerOpt = kCat, .AddArmies = 1}};
    // The boss is on no territory yet, so only T5 changes, to 10 + 1 armies for Cat.
    Apply(event);
    EXPECT_EQ(Shown(5), "Cat 11");

    At(9).AddSpecialUnit(boss);
    Apply(event);
    // Now that T9 holds the boss, two events bring it to stage 3, and a third is refused.
    Apply(event);
    EXPECT_EQ(At(9).NumArmies.FindSpecialUnit(boss->ID)->TryAs<Boss2>()->Stage, 3);
    EXPECT_THAT([&] { Apply(event); }, FailsWith("Stage too high"));
}

}  // namespace
}  // namespace quorvel::test::orders
