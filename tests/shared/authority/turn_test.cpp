/*
 * Plays whole turns on small maps and compares the resulting standing, or the order in which moves
 * were carried out, with a value worked out by hand. A test sets up a game and a standing, hosts
 * them as a ServerGameSP and passes orders to PlayTurn; playing again on the same host continues
 * that game, while hosting again starts afresh. Standings read as owner:armies for each territory,
 * with a star for a special unit. Unless a test changes the rates, an attacking army kills 0.6 and
 * a defending one 0.7, and the outcomes below follow from that.
 */
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/units/bosses.hpp"
#include "tests/shared/authority/fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;

enum Unit { None, Cmdr, Boss };

// Creates new units on every call. A list that must name the same units in two places has to be
// made once and passed to both.
SpecialUnitList Units(Unit unit, int owner) {
    return unit == None   ? SpecialUnitList()
           : unit == Cmdr ? SpecialUnitList{Commander::Create(Pid(owner))}
                          : SpecialUnitList{Boss4::Create(Pid(owner))};
}

void Guard(GameSettings& settings) {
    settings.OneArmyStandsGuard = true;
}

// With both rates at 1 each army kills exactly one, so equal forces wipe each other out and the
// special cases of a mutual loss can be reached.
void Deadly(GameSettings& settings) {
    settings.OffenseKillRate = settings.DefenseKillRate = 1;
}

void DeadlyWithGuard(GameSettings& settings) {
    Guard(settings);
    Deadly(settings);
}

TEST(Combat, FightsThroughAWholeTurn) {
    struct Fight {
        const char* Name;
        // Applied on top of the duel's own rules; an empty entry leaves those as they are.
        Rules Setting;
        // The two differ on purpose in some rows: an order may ask for more armies than there are,
        // for a negative number or for only a part.
        int AtHome, Sent;
        Unit Attacker;
        int Defending;
        Unit Defender;
        /// Territory 2 attacks 3. Each side also holds one behind its front.
        const char* Outcome;
    };
    // A commander adds seven: one army and a commander make 8 x 0.6 = 4.8, which kills five.
    // Damage hits armies first: 13 x 0.6 kills eight, two armies and six points that the commander
    // survives. When a commander falls, its owner's other territories turn neutral, hence the 0:1
    // at the end. The boss hits like 400 armies, since 400 x 0.7 = 280 are lost in both rows; it
    // survives 500 x 0.6 = 300 damage and falls to 700 x 0.6 = 420. As doubles, 45 x 0.7 lies just
    // under 31.5 and gives 31, while 5 x 0.7 is 3.5 and gives four.
    const Fight fights[] = {
        {"5 x 0.7 kills 4", {}, 10, 10, None, 5, None, "1:1 1:0 1:6 2:1"},
        {"45 x 0.7 kills 31", {}, 100, 100, None, 45, None, "1:1 1:0 1:69 2:1"},
        {"7% of 50 kills 4", [](GameSettings& s) { s.DefenseKillRate = 0.07; }, 100, 100, None, 50, None,
         "1:1 1:0 1:96 2:1"},
        {"one short", {}, 7, 7, None, 5, None, "1:1 1:3 2:1 2:1"},
        {"more than there are", {}, 4, 99, None, 2, None, "1:1 1:0 1:3 2:1"},
        {"a negative count", {}, 4, -3, None, 2, None, "1:1 1:4 2:2 2:1"},
        {"an empty territory", {}, 1, 1, None, 0, None, "1:1 1:0 1:1 2:1"},
        {"no survivor takes nothing", {}, 1, 1, None, 1, None, "1:1 1:0 2:0 2:1"},
        {"the guard stays at home", Guard, 4, 4, None, 2, None, "1:1 1:1 1:2 2:1"},
        {"the guard outlives a wipe-out", DeadlyWithGuard, 4, 3, None, 3, None, "1:1 1:1 2:1 2:1"},
        {"no split sends all", [](GameSettings& s) { s.NoSplit = true; }, 10, 1, None, 5, None, "1:1 1:0 1:6 2:1"},
        {"a commander is worth seven", {}, 1, 1, Cmdr, 5, None, "1:1 1:0 1:0* 2:1"},
        {"a commander survives six", {}, 13, 13, None, 2, Cmdr, "1:1 1:7 2:0* 2:1"},
        {"a fallen commander loses all", {}, 15, 15, None, 2, Cmdr, "1:1 1:0 1:9 0:1"},
        {"of two commanders the defender lives", Deadly, 0, 0, Cmdr, 0, Cmdr, "0:1 0:0 2:0* 2:1"},
        {"a lone commander has no guard to revive", DeadlyWithGuard, 8, 7, None, 0, Cmdr, "1:1 1:1 0:0 0:1"},
        {"a boss is worn down", {}, 500, 500, None, 0, Boss, "1:1 1:220 2:0* 2:1"},
        {"a boss falls", {}, 700, 700, None, 0, Boss, "1:1 1:0 1:420 2:1"},
    };
    for (const Fight& fight : fights) {
        const GameZk game = Duel(4, fight.Setting);
        GameStanding standing = StandingBuilder(game).Own(1, {1, 2}).Own(2, {3, 4});
        // One list serves both the standing and the order, so the move names the very units that
        // stand on territory 2.
        const SpecialUnitList attackers = Units(fight.Attacker, 1);
        // Only the two front territories are overwritten. Those behind keep their single army,
        // which shows whether a side lost everything with its commander.
        standing.Territories.at(Tid(2)).NumArmies = Armies(fight.AtHome, attackers);
        standing.Territories.at(Tid(3)).NumArmies = Armies(fight.Defending, Units(fight.Defender, 2));
        ServerGameSP hosted = HostGame(game, standing);
        PlayTurn(hosted, {Move(1, 2, 3, fight.Sent, attackers)});
        EXPECT_EQ(Shown(hosted), fight.Outcome) << fight.Name;
    }
}

TEST(Combat, ArmiesActOnceATurnUnlessTheyMayAttackOn) {
    for (const bool multiAttack : {false, true}) {
        const GameZk game = Duel(6, [&](GameSettings& s) { s.MultiAttack = multiAttack; });
        ServerGameSP hosted = HostGame(game, StandingBuilder(game).Own(1, {1, 2, 4}, 10).Own(2, {6}).Own(0, {3}, 20));
        // The ten that arrive on 2 stay; those who fail against 3 can only go on to 5 with multi-attack.
        PlayTurn(hosted, {Move(1, 1, 2, 10), Move(1, 2, 3, 20), Move(1, 4, 5, 1), Move(1, 4, 3, 9)});
        // The first ten kill six of the 20 on 3 and die. The one sent to 5 trades itself for one
        // of two armies. The last nine kill 9 x 0.6 = 5.4, so five of the 14 left, which makes
        // nine. Both settings agree, because armies that were only transferred to 2 may not attack
        // on.
        EXPECT_EQ(Shown(hosted), "1:0 1:10 0:9 1:0 0:1 2:1");

        hosted = HostGame(game, StandingBuilder(game).Own(1, {2}, 10).Own(2, {6}).Own(0, {3}, 7));
        PlayTurn(hosted, {Move(1, 2, 3, 10), Move(1, 2, 1, 10)});
        // Ten kill six of seven and lose five, so five come back to 2. With multi-attack they go
        // on against the two on 1 and lose one, which leaves four there; without it they have
        // acted and stay on 2.
        EXPECT_EQ(Shown(hosted), multiAttack ? "1:4 1:0 0:1 0:2 0:2 2:1" : "0:2 1:5 0:1 0:2 0:2 2:1");
    }
}

TEST(Combat, LuckIsTheDifferenceFromTheExpectedKillsUnlessItCouldNotMatter) {
    // The seed keeps the defence away from its expected value: a draw of exactly 70 kills would
    // make its luck zero and fail the check below.
    const ScopedRandomSeed seed(3);
    const GameZk game = Duel(3, [](GameSettings& s) { s.LuckModifier = 1; });
    ServerGameSP hosted = HostGame(game, StandingBuilder(game).Own(1, {1}, 1000).Own(2, {2, 3}, 100));
    const auto& result = *PlayTurn(hosted, {Move(1, 1, 2, 1000)}).Orders.at(0)->As<GameOrderAttackTransfer>().Result();
    EXPECT_EQ(result.OffenseLuck, 0.0f);
    EXPECT_NE(result.DefenseLuck, 0.0f);
    // 100 defenders are expected to kill 100 x 0.7 = 70, so the luck is whatever the actual count
    // has above or below that.
    EXPECT_EQ(result.DefenseLuck, result.AttackingArmiesKilled.NumArmies() - 70);
}

TEST(Combat, MovesIntoATeammateTransferUnlessTheyAttackAndEarnNoCard) {
    const GameZk game = GameBuilder(MapBuilder::Line(4))
                            .Player(1, 0)
                            .Player(2, 0)
                            .Player(3, 1)
                            .Card(CardGameBomb(9, 1, 1, 0))
                            .Settings([](GameSettings& s) { s.MinimumArmyBonus = 0; });
    const SpecialUnitPtr commander = Commander::Create(Pid(1));
    const GameStanding standing = StandingBuilder(game).Own(1, {1}, 10).Unit(1, commander).Own(2, {2, 3}).Own(3, {4});
    // Sends everything, commander included, so that a transfer shows what may change hands and
    // what may not.
    const OrderPtr move = Move(1, 1, 2, 10, {commander});

    ServerGameSP hosted = HostGame(game, standing);
    PlayTurn(hosted, {move});
    // The ten armies join player 2's one and become player 2's, while the commander stays at home
    // with its owner.
    EXPECT_EQ(Shown(hosted), "1:0* 2:11 2:1 3:1");

    // Changes the order object itself, which is fine here because the first game has already been
    // checked.
    move->As<GameOrderAttackTransfer>().AttackTeammates = true;
    hosted = HostGame(game, standing);
    // The card rules grant at least one piece for a capture, so an award would show up as a second
    // order in the turn.
    EXPECT_EQ(PlayTurn(hosted, {move}).Orders.size(), 1u);
    EXPECT_EQ(Shown(hosted), "1:0 1:9* 2:1 3:1");
}

/// Players 1 and 2 hold territories 1 to 4 and 5 to 8, and shuffle armies about at home.
struct MoveOrder : testing::Test {
    const GameZk Game = Duel(8).Card(CardGameOrderPriority(1, 0, 1, 0)).Card(CardGameOrderDelay(1, 0, 1, 0));
    StandingBuilder Standing = StandingBuilder(Game).Own(1, {1, 2, 3, 4}, 5).Own(2, {5, 6, 7, 8}, 5);

    // The source also decides who moves. The target is the next territory, so 4 and 8 are no use
    // as sources: 4 would attack player 2 and 8 has nothing after it.
    static OrderPtr From(int territory, int armies = 1) {
        return Move(territory <= 4 ? 1 : 2, territory, territory + 1, armies);
    }

    // Hosts a new game each time, so several calls in one test all start from the same turn. It
    // returns the sources of the moves in the order they were carried out.
    std::vector<int> Play(const OrderList& orders) {
        ServerGameSP hosted = HostGame(Game, Standing);
        return MoveSources(PlayTurn(hosted, orders));
    }
};

TEST_F(MoveOrder, ReversesEveryRoundAndEveryTurn) {
    ServerGameSP hosted = HostGame(Game, Standing);
    const OrderList orders{From(1), From(2), From(3), From(5), From(6), From(7)};
    // The rounds are 1 and 5, then 6 and 2, then 3 and 7: whoever moved last in one round moves
    // first in the next. On the second turn player 2 opens, which gives 5 and 1, 2 and 6, 7 and 3.
    EXPECT_THAT(MoveSources(PlayTurn(hosted, orders)), ElementsAre(1, 5, 6, 2, 3, 7));
    EXPECT_THAT(MoveSources(PlayTurn(hosted, orders)), ElementsAre(5, 1, 2, 6, 7, 3));
}

TEST_F(MoveOrder, AMoveThatComesToNothingKeepsItsPlace) {
    // The move of zero armies is still carried out first but does not use up player 1's place in
    // the round, so 2 follows at once. Then come 5, 6 and 3; a move that counted would have given
    // 1, 5, 6, 2, 3.
    EXPECT_THAT(Play({From(1, 0), From(2), From(3), From(5), From(6)}), ElementsAre(1, 2, 5, 6, 3));
}

TEST_F(MoveOrder, PriorityGoesFirst) {
    EXPECT_THAT(Play({From(1), Hold<GameOrderPlayCardOrderPriority>(Standing, 2), From(5)}), ElementsAre(5, 1));
}

TEST_F(MoveOrder, DelayWaitsForEverybodyElse) {
    const OrderPtr delay = Hold<GameOrderPlayCardOrderDelay>(Standing, 1);
    // Only what player 1 ordered after the card waits: 1 was ordered before it and keeps its
    // place, while 2 comes after all of player 2's moves.
    EXPECT_THAT(Play({From(1), delay, From(2), From(5), From(6), From(7)}), ElementsAre(1, 5, 6, 7, 2));
    const OrderPtr answer = Hold<GameOrderPlayCardOrderDelay>(Standing, 2);
    // Player 1 waits from the start, so 5 goes alone until player 2 delays as well. With both
    // delayed nobody is left to wait for, and the usual alternation returns: 6 and 1, then 2 and
    // 7.
    EXPECT_THAT(Play({delay, From(1), From(2), From(5), answer, From(6), From(7)}), ElementsAre(5, 6, 1, 2, 7));
}

ServerGameSP TwoTeamsOfTwo(MoveOrderEnum moveOrder) {
    GameBuilder builder(MapBuilder::Line(4));
    const GameZk game = builder.Player(1, 0).Player(2, 0).Player(3, 1).Player(4, 1).Settings([&](GameSettings& s) {
        s.MinimumArmyBonus = 0;
        s.MoveOrder = moveOrder;
    });
    return HostGame(game, StandingBuilder(game).Own(1, {1}).Own(2, {2}).Own(3, {3}).Own(4, {4}));
}

TEST(FirstMoveOrder, WithoutLuckTheQuickestTeamLeadsAndAHastyAutopilotIsPenalised) {
    ManualClock clock;
    ServerGameSP hosted = TwoTeamsOfTwo(MoveOrderEnum::NoLuckCycle);
    // Clears the order that the game came with, so that the first turn has to work it out from the
    // times at which orders arrive.
    hosted.CyclicMoveOrder.reset();
    hosted.Game.Started = TimeZk::Now();
    // Orders arrive one second apart: 1 by autopilot, then 4, 3 and 2. The last call completes the
    // turn.
    for (const int player : {1, 4, 3, 2}) {
        clock.Advance(TimeSpan::FromSeconds(1));
        hosted.SendOrders(Pid(player), 1, {}, player == 1);
    }
    // Player 1 was first, but on autopilot, and so falls behind even 2, who was last. That leaves
    // 4 as the quickest, and the order then snakes: 4, both players of the other team, and 3 at
    // the end.
    EXPECT_THAT(hosted.LatestTurn()->MoveOrder, ElementsAre(Pid(4), Pid(2), Pid(1), Pid(3)));
}

TEST(FirstMoveOrder, ARandomOneSnakesBetweenTeams) {
    const ScopedRandomSeed seed(1);
    ServerGameSP hosted = TwoTeamsOfTwo(MoveOrderEnum::Random);
    const GameZk& game = hosted.Game;
    std::set<std::vector<PlayerIDType>> seen;
    for (int turn = 0; turn < 100; ++turn) {
        const std::vector<PlayerIDType> order = PlayTurn(hosted).MoveOrder;
        // In an order that snakes, the outer two are one team and the inner two the other.
        EXPECT_TRUE(game.AreTeammates(order.at(0), order.at(3)) && game.AreTeammates(order.at(1), order.at(2)));
        seen.insert(order);
    }
    // Two teams may lead, and each has two ways to order its players: 2 x 2 x 2 = 8. A hundred
    // seeded turns are enough to meet them all.
    EXPECT_EQ(seen.size(), 8u);
}

/// Player 1 holds 1 and 2, and player 2 holds 3 and 4, with eleven armies on each.
struct Cards : testing::Test {
    // No cards are awarded for captures, so a test has just the cards it hands out itself.
    const GameZk Game = Duel(4, [](GameSettings& s) { s.NumberOfCardsToReceiveEachTurn = 0; })
                            .Card(CardGameAbandon(1, 0, 1, 0, 1.5))
                            .Card(CardGameBlockade(1, 0, 1, 0, 3.5))
                            .Card(CardGameAirlift(1, 0, 1, 0))
                            .Card(CardGameGift(1, 0, 1, 0))
                            .Card(CardGameBomb(1, 0, 1, 0))
                            .Card(CardGameDiplomacy(1, 0, 1, 0, 1))
                            .Card(CardGameReinforcement(1, 0, 1, 0, ReinforcementCardMode::Fixed, 0, 4));
    StandingBuilder Standing = StandingBuilder(Game).Own(1, {1, 2}, 11).Own(2, {3, 4}, 11);

    std::string Play(const OrderList& orders) {
        ServerGameSP hosted = HostGame(Game, Standing);
        PlayTurn(hosted, orders);
        return Shown(hosted);
    }
};

TEST_F(Cards, AnEmergencyBlockadeComesBeforeTheAttacksAndAPlainOneAfter) {
    // The blockade comes first: 11 x 1.5 gives 16 neutral armies, the ten attackers kill six of
    // them and all die.
    EXPECT_EQ(Play({Hold<GameOrderPlayCardAbandon>(Standing, 1, Tid(2)), Move(2, 3, 2, 10)}), "1:11 0:10 2:1 2:11");
    // The attack comes first: it kills six of 11 and loses eight, so two go home to the one on 3.
    // The five left are then multiplied by 3.5, and 17.5 is cut to 17.
    EXPECT_EQ(Play({Hold<GameOrderPlayCardBlockade>(Standing, 1, Tid(2)), Move(2, 3, 2, 10)}), "1:11 0:17 2:3 2:11");
}

TEST_F(Cards, AirliftedArmiesCannotMoveOnAndANegativeAirliftMovesNone) {
    // The airlift is held to the 11 that are there, which makes 22 on territory 2. The move back
    // asks for 99 but may use only the 11 that did not fly in.
    EXPECT_EQ(Play({Hold<GameOrderPlayCardAirlift>(Standing, 1, Tid(1), Tid(2), Armies(99)), Move(1, 2, 1, 99)}),
              "1:11 1:11 2:11 2:11");
    EXPECT_EQ(Play({Hold<GameOrderPlayCardAirlift>(Standing, 1, Tid(1), Tid(2), Armies(4))}), "1:7 1:15 2:11 2:11");
    EXPECT_EQ(Play({Hold<GameOrderPlayCardAirlift>(Standing, 1, Tid(1), Tid(2), Armies(-50))}), "1:11 1:11 2:11 2:11");
}

TEST_F(Cards, AGiftAndABombComeBeforeTheAttacks) {
    // Territory 2 already belongs to player 2 when the move is carried out, so what looks like an
    // attack is a transfer: 11 + 5 = 16.
    EXPECT_EQ(Play({Hold<GameOrderPlayCardGift>(Standing, 1, Tid(2), Pid(2)), Move(2, 3, 2, 5)}), "1:11 2:16 2:6 2:11");
    // The bomb halves the 11 defenders first. Seven kills are then enough to take the territory,
    // with four attackers lost; against all 11 the attack would fail.
    EXPECT_EQ(Play({Hold<GameOrderPlayCardBomb>(Standing, 1, Tid(3)), Move(1, 2, 3, 11)}), "1:11 1:0 1:7 2:11");
}

TEST_F(Cards, AReinforcementMustBeDeployed) {
    // The card is made by hand because the order must carry the ID of the very card that player 1
    // holds.
    const CardInstance card = ReinforcementCardInstance::Create(4);
    Standing.Card(1, card);
    const OrderPtr play = std::make_shared<GameOrderPlayCardReinforcement>(card.ID, Pid(1));
    EXPECT_EQ(Play({play, Deploy(1, 4, 1)}), "1:15 1:11 2:11 2:11");
    // Playing the card adds four armies to what must be deployed, so an order list that leaves
    // them out is refused as a whole.
    EXPECT_EQ(RefusalOf([&] { Play({play}); }), ErrorTypes::OrdersDeployIncorrectNumberOfUnits);
}

TEST_F(Cards, DiplomacyHoldsForTheNextTurnOnly) {
    const OrderPtr peace = Hold<GameOrderPlayCardDiplomacy>(Standing, 1, Pid(1), Pid(2));
    ServerGameSP hosted = HostGame(Game, Standing);
    // The attack of one army costs each side one. It still goes through in the turn the card is
    // played, is stopped in the second turn and works again in the third.
    for (const char* outcome : {"1:11 1:10 2:10 2:11", "1:11 1:10 2:10 2:11", "1:11 1:9 2:9 2:11"}) {
        // No turn has been played yet on the first pass only, so the card is used just once and
        // the attack is repeated each time.
        PlayTurn(hosted, hosted.Turns.empty() ? OrderList{peace, Move(2, 3, 2, 1)} : OrderList{Move(2, 3, 2, 1)});
        EXPECT_EQ(Shown(hosted), outcome);
    }
}

TEST(Sanctions, CutTheIncomeOfTheNextTurnOnly) {
    const GameZk game =
        Duel(2, [](GameSettings& s) { s.MinimumArmyBonus = 10; }).Card(CardGameSanctions(1, 0, 1, 0, 1, 0.3));
    StandingBuilder standing = StandingBuilder(game).Own(1, {1}, 0).Own(2, {2}, 0);
    const OrderPtr sanctions = Hold<GameOrderPlayCardSanctions>(standing, 1, Pid(2));
    ServerGameSP hosted = HostGame(game, standing);
    PlayTurn(hosted, {Deploy(1, 10, 1), sanctions, Deploy(2, 10, 2)});
    // The deployments check the income themselves, since a wrong number is refused: 10 less 30% is
    // seven, and the next turn allows ten again. That makes 10 + 7 + 10 = 27.
    PlayTurn(hosted, {Deploy(1, 10, 1), Deploy(2, 7, 2)});
    PlayTurn(hosted, {Deploy(1, 10, 1), Deploy(2, 10, 2)});
    EXPECT_EQ(Shown(hosted), "1:30 2:27");
}

TEST(CardAwards, ComeOnceForAnyNumberOfCapturesAndCompleteCards) {
    const GameZk game = Duel(4, [](GameSettings& s) { s.NumberOfCardsToReceiveEachTurn = 4; })
                            .Card(CardGameBomb(3, 1, 0, 0))
                            .Card(CardGameGift(9, 1, 1, 0));
    const CardIDType bomb = CardType::Bomb.CardID;
    ServerGameSP hosted = HostGame(game, StandingBuilder(game).Own(1, {2}, 20).Own(2, {4}).Pieces(1, bomb, 2));
    // Takes two neutral territories in one turn; if each capture counted, twice as many pieces
    // would arrive.
    PlayTurn(hosted, {Move(1, 2, 1, 10), Move(1, 2, 3, 10)});

    ASSERT_EQ(hosted.LatestTurnStanding->Cards.size(), 1u);
    const PlayerCards& hand = hosted.LatestTurnStanding->Cards.at(Pid(1));
    // Of the four pieces one goes to each card as its minimum. The bomb has no weight, so the
    // other two both go to the gift, which makes three. The single bomb piece joins the two
    // already held, and three pieces become a whole card.
    EXPECT_EQ(hand.Pieces.at(bomb), 0);
    EXPECT_EQ(hand.Pieces.at(CardType::Gift.CardID), 3);
    ASSERT_EQ(hand.WholeCards.size(), 1u);
    EXPECT_EQ(hand.WholeCards.front().second.CardID, bomb);
}

TEST(CardAwards, NoneInTheTurnThatEndsTheGame) {
    const GameZk game =
        Duel(3, [](GameSettings& s) { s.NumberOfCardsToReceiveEachTurn = 1; }).Card(CardGameBomb(1, 1, 0, 0));
    const auto isAward = [](const OrderPtr& order) { return order->Is<GameOrderReceiveCard>(); };
    // The neutral 1 is taken first, which alone would earn a card; the fall of 3 ends the game.
    for (const bool endsTheGame : {false, true}) {
        // One defender falls to the ten attackers and leaves player 2 without territory; 50 hold,
        // so the two passes differ only in whether the game ends.
        ServerGameSP hosted = HostGame(game, StandingBuilder(game).Own(1, {2}, 20).Own(2, {3}, endsTheGame ? 1 : 50));
        const GameTurn& turn = PlayTurn(hosted, {Move(1, 2, 1, 5), Move(1, 2, 3, 10)});
        EXPECT_EQ(std::ranges::any_of(turn.Orders, isAward), !endsTheGame) << endsTheGame;
        EXPECT_EQ(hosted.Game.State == GameState::Finished, endsTheGame);
        EXPECT_EQ(hosted.Game.NumberOfTurns, 1);
    }
}

TEST(Commerce, ArmiesGetDearerAndIncomeIsPaidAtTheEnd) {
    const GameZk game = Duel(3, [](GameSettings& s) {
        s.MinimumArmyBonus = 5;
        // The first five armies cost one gold each and the next five two each, so the two
        // deployments below cost 5 and 10.
        s.CommerceArmyCostMultiplier = 5;
        s.CommerceCityBaseCost = 4;
    });
    ServerGameSP hosted = HostGame(game, StandingBuilder(game).Own(1, {1, 2}).Own(2, {3}).Gold(1, 20));
    const GameTurn& turn =
        PlayTurn(hosted, {std::make_shared<GameOrderPurchase>(Pid(1), Tid(1), 1), Deploy(1, 5, 1), Deploy(1, 5, 2)});
    EXPECT_THAT(EventMessages(turn), ElementsAre("Received Gold"));
    // The purchases take 19 of the 20 gold. Then comes the income of five and one more for the
    // city, which pays in the very turn it is built.
    EXPECT_EQ(hosted.LatestTurnStanding->NumResources(Pid(1), ResourceType::Gold), 20 - 4 - 5 - 10 + 5 + 1);
    EXPECT_EQ(hosted.LatestTurnStanding->NumResources(Pid(2), ResourceType::Gold), 5);
}

TEST(Bosses, TheThirdScattersClonesWhenItFalls) {
    // Each ring gets its clone by chance: a fixed seed keeps the draw the same on every run.
    RandomUtility::RandomGenerator() = Rng(7);
    const GameZk game = Duel(5);
    ServerGameSP hosted =
        HostGame(game, StandingBuilder(game).Own(1, {1}, 5000).Own(2, {2, 3, 4, 5}).Unit(2, Boss3::Create(Pid(2))));
    const GameTurn& turn = PlayTurn(hosted, {Move(1, 1, 2, 5000)});
    // The event must directly follow the move that brought the boss down.
    EXPECT_TRUE(turn.Orders.at(1)->Is<GameOrderBossEvent>());
    // Player 1 sent no special unit, so a star in the standing can only come from the boss's side.
    EXPECT_THAT(Shown(hosted), testing::HasSubstr("*"));
}

TEST(Bosses, TheFirstRaisesArmiesEveryFifthTurn) {
    const GameZk game = Duel(2);
    ServerGameSP hosted = HostGame(game, StandingBuilder(game).Own(1, {1}).Own(2, {2}).Unit(2, Boss1::Create(Pid(2))));
    std::vector<std::size_t> orders;
    // Six turns without any orders from the players: whatever a turn contains was added by the
    // boss.
    while (orders.size() < 6) {
        orders.push_back(PlayTurn(hosted).Orders.size());
    }
    EXPECT_EQ(SharedUtility::CountWhere(orders, [](std::size_t count) { return count > 0; }), 1);
    // The order has to change the standing too, not merely appear in the turn.
    EXPECT_NE(Shown(hosted), "1:1 2:1*");
}

}  // namespace
}  // namespace quorvel::test
