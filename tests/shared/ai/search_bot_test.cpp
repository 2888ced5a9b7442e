/*
 * Plays small hand-built positions through the search bot, as player 1, and checks the answers of
 * its parts: map queries, distances, move lists, scheduling, tasks, value passes, guesses, and
 * whole turns. A test builds a game and a standing, wraps them in a Position, sets any cards,
 * teammates or distribution, and only then calls Init, because the bot reads them from the view
 * made there. From then on the test works on the bot's own maps, which it may edit by hand before
 * it calls one part directly. Tests of the bot's entry points skip Init and hand the view over
 * themselves. Most expected numbers follow from the kill rates of 0.6 and 0.7 and from the one
 * army that stays behind on guard.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "shared/ai/ai_log.hpp"
#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/ai/search_bot/debug_log.hpp"
#include "shared/ai/search_bot/evaluation/bonus_expansion_values.hpp"
#include "shared/ai/search_bot/evaluation/bonus_values.hpp"
#include "shared/ai/search_bot/evaluation/map_updaters.hpp"
#include "shared/ai/search_bot/evaluation/picks.hpp"
#include "shared/ai/search_bot/evaluation/territory_values.hpp"
#include "shared/ai/search_bot/map/distance_calculator.hpp"
#include "shared/ai/search_bot/strategy/take_territories.hpp"
#include "shared/ai/search_bot/strategy/transfer_moves_chooser.hpp"
#include "shared/ai/search_bot/tasks/tasks.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using namespace Veduridevev;

/// A position for the search bot, playing player 1, with the bot initialised on it as for a turn.
struct Position {
    // View hands out pointers to members of this object, so a Position has to stay where it is for
    // as long as the bot may use the view.
    GameZk Game;
    GameStanding Standing;
    // Left empty by most tests, and the view then carries a null pointer instead. A test that
    // needs it sets it before Init or View is called.
    std::optional<GameStanding> Distribution;
    // The bot's hand. Fill it before Init, since View reads it at the moment it is called.
    std::vector<CardInstance> Cards;
    // Orders already given by teammates, keyed by player. An entry may exist without any orders,
    // which is a case of its own in the entry tests.
    Dictionary<PlayerIDType, TeammateOrders> Teammates;
    BotMain Bot;

    // Leaves the bot uninitialised on purpose, so that a test can still set Cards, Teammates and
    // Distribution before the first view is made.
    Position(GameZk game, GameStanding standing) : Game(std::move(game)), Standing(std::move(standing)) {}

    // Builds a fresh view on each call from the members as they are now. The player is fixed at 1,
    // which is why each standing in these tests gives the bot's territories to player 1.
    BotView View() {
        BotView view{.Game = Game,
                     .Settings = Game.LinkedSettings(),
                     .Map = Game.LinkedMap(),
                     .PlayerID = Pid(1),
                     .Standing = Standing};
        // The address of the value inside the optional, not of the optional itself. Resetting or
        // replacing Distribution later would affect a view already handed out.
        view.DistributionStanding = Distribution ? &*Distribution : nullptr;
        // The current standing doubles as last turn's, so nothing appears to have changed since. A
        // test that needs something seen last turn records it on LastVisibleMapX after Init.
        view.PreviousTurnStanding = &Standing;
        view.TeammatesOrders = &Teammates;
        // Each playing player gets an income, opponents included, computed from this same
        // standing.
        for (const GamePlayer* player : Game.PlayingPlayers()) {
            view.Incomes.emplace(player->ID(), player->Income(0, Standing));
        }
        view.Cards = Cards;
        return view;
    }
    // Makes the view, initialises the bot on it and returns the bot, so a test can go on from the
    // result in one expression.
    BotMain& Init() {
        Bot.Init(View());
        // Tasks and value passes also read the working map, and tests call them without running a
        // whole turn, so it is put in place here. It is a copy of the visible map as it stands
        // now: later edits made through T go to the visible map.
        Bot.WorkingMap = Bot.VisibleMap->GetMapCopy();
        return Bot;
    }
    // A reference into the bot's visible map, so tests can write owners, armies and distances
    // through it. Init has to come first, as the map is the bot's.
    BotTerritory& T(int id) { return Bot.VisibleMap->Territory(Tid(id)); }
};

// The usual game of these tests: the bot's seat 1 against an AI in seat 2, with one turn played so
// that it is not the opening turn. The default for rules changes nothing.
GameZk TwoPlayers(
    MapDetails map, const std::function<void(GameSettings&)>& rules = [](GameSettings&) {}) {
    return GameBuilder(std::move(map)).Player(1).AI(2).TurnsPlayed(1).Settings([&](GameSettings& settings) {
        settings.OneArmyStandsGuard = true;
        // Runs after the guard rule is set, so a test's own rules have the last word.
        rules(settings);
    });
}

// The combat estimates, with kill rates of 0.6 and 0.7 unless a row says otherwise.
TEST(SearchBotMap, EstimatesKillsAndTheArmiesThatBreakADefence) {
    // Nobody is given a territory here. The figures asked for below depend on the army counts
    // passed in and on the game's kill rates.
    Position position(TwoPlayers(MapBuilder::Line(2)), StandingBuilder(TwoPlayers(MapBuilder::Line(2))));
    const BotTerritory& territory = position.Init().VisibleMap->Territory(Tid(1));
    EXPECT_EQ(territory.getOwnKills(5, 3), 3);
    EXPECT_EQ(territory.getOwnKills(2, 3), 1);
    EXPECT_EQ(territory.getOwnKills(3, 2), 2);
    // 5 x 0.6 is exactly the 3 kills needed, while 4 x 0.6 = 2.4 falls short.
    EXPECT_EQ(territory.getNeededBreakArmies(3), 5);

    Position even(TwoPlayers(MapBuilder::Line(2), [](GameSettings& s) { s.OffenseKillRate = s.DefenseKillRate = 1; }),
                  StandingBuilder(TwoPlayers(MapBuilder::Line(2))));
    // Both sides would be wiped out, so one defender is left.
    EXPECT_EQ(even.Init().VisibleMap->Territory(Tid(1)).getOwnKills(1, 1), 0);

    // With a kill rate of 0 no number of attackers is enough. The answer has to be a hugely large
    // count, not a small or negative one that a plan might take for affordable.
    Position never(TwoPlayers(MapBuilder::Line(2), [](GameSettings& s) { s.OffenseKillRate = 0; }),
                   StandingBuilder(TwoPlayers(MapBuilder::Line(2))));
    EXPECT_GT(never.Init().VisibleMap->Territory(Tid(1)).getNeededBreakArmies(3), 1'000'000);
}

TEST(SearchBotMap, CountsIdleArmiesAndWhatSuccessiveAttacksLeave) {
    const GameZk game = TwoPlayers(MapBuilder::Line(3));
    // Own takes the player, the territories and the armies put on each of them. Territories not
    // named stay neutral.
    Position position(game, StandingBuilder(game).Own(1, {1}, 5).Own(2, {2}, 5));
    BotMain& bot = position.Init();
    BotTerritory& ours = position.T(1);
    BotTerritory& theirs = position.T(2);
    // Raises territory 1 from 5 to 8 armies. One stands guard, so 7 may leave.
    MovesCommitter::CommittPlaceArmiesMove(std::make_shared<BotOrderDeploy>(bot.MyID(), &ours, 3));
    MovesCommitter::CommittAttackTransferMove(
        bot, std::make_shared<BotOrderAttackTransfer>(bot.MyID(), &ours, &theirs, Armies(4), "test"));
    // Of the 7 that may leave, the attack takes 4, so 3 are idle. The count includes the
    // deployment and leaves out what is already on its way.
    EXPECT_EQ(ours.GetIdleArmies().NumArmies(), 3);

    // Committed for the sake of the defender's count: attacks have to be worked off one after the
    // other, each against what the one before it left.
    MovesCommitter::CommittAttackTransferMove(
        bot, std::make_shared<BotOrderAttackTransfer>(bot.MyID(), &ours, &theirs, Armies(4), "test"));
    // 4 armies kill 2 of 5, and the next 4 kill 2 of the 3 that are left.
    EXPECT_EQ(theirs.GetArmiesAfterDeploymentAndIncomingAttacks(DeploymentType::Normal).NumArmies(), 1);

    // Two attacks are still recorded against territory 2, but nothing can be subtracted from an
    // unknown number, so the result has to stay fogged and not turn into a count.
    theirs.Armies = Armies::CreateFogged();
    EXPECT_TRUE(theirs.GetArmiesAfterDeploymentAndIncomingAttacks(DeploymentType::Normal).Fogged());
}

// Bonus 1 holds 2, 3 and 4 of a line 1 to 6; 7 borders 2 and 3, and 8 borders 2 and 4. Bonus 2 is 5 and 6, bonus 3
// is 7. The bot holds 1 and 8, its opponent 5 and 7, and 4 is fogged.
TEST(SearchBotBonus, ListsItsTerritoriesAndNeighboursAsTheOwnersStandNow) {
    // Player 3 starts with no territory. It is in the game so that the table further down can
    // split a bonus between two opponents.
    const GameZk game = GameBuilder(MapBuilder::Line(6)
                                        .Connect(7, {2, 3})
                                        .Connect(8, {2, 4})
                                        .Bonus(1, 4, {2, 3, 4})
                                        .Bonus(2, 3, {5, 6})
                                        .Bonus(3, 2, {7}))
                            .Player(1)
                            .AI(2)
                            .AI(3)
                            .TurnsPlayed(1)
                            .Settings([](GameSettings& settings) {
                                // Bonus 3 is left out, so it keeps the amount of 2 that it was
                                // built with, while the others take 0 and -3.
                                settings.OverriddenBonuses = {{Bid(1), 0}, {Bid(2), -3}};
                            });
    Position position(game, StandingBuilder(game).Own(1, {1, 8}, 3).Own(2, {5, 7}, 3));
    BotMain& bot = position.Init();
    // Written after Init, straight into the bot's map. The lists below must therefore be worked
    // out from the owners as they are when asked, and not be kept from Init.
    position.T(4).OwnerPlayerID = TerritoryStanding::FogPlayerID;
    position.T(4).Armies = Armies::CreateFogged();
    // Keeps the order and any repeats of the list, since both are part of what is checked.
    const auto ids = [](const TerritoryRefs& territories) {
        std::vector<int> list;
        for (const BotTerritory* territory : territories) {
            list.push_back(territory->ID.GetValue());
        }
        return list;
    };
    const BotBonus& inner = bot.VisibleMap->Bonus(Bid(1));

    // A fogged territory counts among the neutral ones here, while the visible list in the next
    // check holds 2 alone.
    EXPECT_EQ(ids(inner.NeutralTerritories()), (std::vector{2, 3, 4})) << "the fogged one too";
    EXPECT_EQ(ids(inner.GetVisibleNeutralTerritories()), (std::vector{2})) << "3 has no neighbour of ours";
    // Territories 2 and 3 hold 2 neutral armies each. The fogged 4 adds nothing, and it does not
    // make the sum fogged either.
    EXPECT_EQ(inner.NeutralArmies().NumArmies(), 4) << "the fogged armies count for nothing";
    EXPECT_FALSE(inner.NeutralArmies().Fogged());
    // The bonus is walked in the order 2, 3, 4: 7 is met beside 2 and again beside 3, and 5 beside
    // 4.
    EXPECT_EQ(ids(inner.GetOpponentNeighbors()), (std::vector{7, 7, 5})) << "once for each territory it borders";
    // 8 borders both 2 and 4 but is listed once, unlike the opponent's 7 above. Code that counts
    // entries has to know which of the two lists it holds.
    EXPECT_EQ(ids(inner.GetOwnedNeighborTerritories()), (std::vector{1, 8})) << "each once";
    // The same list as before, because the bot holds nothing inside the bonus itself.
    EXPECT_EQ(ids(inner.GetOwnedTerritoriesAndNeighbors()), (std::vector{1, 8}));
    std::vector<int> neighbours;
    for (const BotBonus* bonus : inner.GetNeighborBonuses()) {
        neighbours.push_back(bonus->ID.GetValue());
    }
    // In the order they are met: bonus 3 through 7, which borders 2, and then bonus 2 through 5,
    // which borders 4. Territories 1 and 8 belong to no bonus and add none.
    EXPECT_EQ(neighbours, (std::vector{3, 2}));
    EXPECT_FALSE(inner.CanTakeOver()) << "3 is out of reach";
    EXPECT_FALSE(inner.AreAllTerritoriesVisible());
    // An override counts even when it takes the reward to nothing or below.
    EXPECT_EQ(inner.Amount(), 0);
    EXPECT_EQ(bot.VisibleMap->Bonus(Bid(2)).Amount(), -3);
    EXPECT_EQ(bot.VisibleMap->Bonus(Bid(3)).Amount(), 2);

    // Who holds 5 and 6, and what the bonus of the two then says.
    struct Holders {
        // The owners written to territories 5 and 6 for the row.
        PlayerIDType Five, Six;
        // The expected answers, in the order in which the checks below ask for them.
        bool Mine, AnyOpponent, OfTwo, OfThree, OpponentPresent, OpponentCanTakeOver;
    };
    const PlayerIDType me = Pid(1), two = Pid(2), three = Pid(3), neutral = TerritoryStanding::NeutralPlayerID,
                       fog = TerritoryStanding::FogPlayerID;
    const BotBonus& pair = bot.VisibleMap->Bonus(Bid(2));
    // Holding a bonus takes one player on both territories: 2 and 3 together own nothing as a
    // pair, so the fourth row is false for any opponent. An opponent can no longer take over what
    // it holds whole, as the second row shows, nor is a bonus with a neutral or fogged territory
    // reported as open to it in these rows. Presence needs just one opponent territory.
    for (const Holders& row : {
             Holders{me, me, true, false, false, false, false, false},
             Holders{two, two, false, true, true, false, true, false},
             Holders{neutral, neutral, false, false, false, false, false, false},
             Holders{two, three, false, false, false, false, true, true},
             Holders{me, two, false, false, false, false, true, true},
             Holders{two, neutral, false, false, false, false, true, false},
             Holders{fog, me, false, false, false, false, false, false},
         }) {
        // Each row overwrites the owners on the same map, so pair stays valid and must answer
        // afresh every time.
        position.T(5).OwnerPlayerID = row.Five;
        position.T(6).OwnerPlayerID = row.Six;
        const std::string holders = fmt::format("{} and {}", row.Five.GetValue(), row.Six.GetValue());
        EXPECT_EQ(pair.IsOwnedByMyself(), row.Mine) << holders;
        EXPECT_EQ(pair.IsOwnedByAnyOpponent(), row.AnyOpponent) << holders;
        EXPECT_EQ(pair.IsOwnedByOpponent(two), row.OfTwo) << holders;
        EXPECT_EQ(pair.IsOwnedByOpponent(three), row.OfThree) << holders;
        EXPECT_EQ(pair.ContainsOpponentPresence(), row.OpponentPresent) << holders;
        EXPECT_EQ(pair.CanOpponentTakeOver(), row.OpponentCanTakeOver) << holders;
        // Asked only of the row in which the bot holds both: a bonus that is already complete does
        // not count as one that can be taken over.
        if (row.Mine) {
            EXPECT_FALSE(pair.CanTakeOver()) << "held already";
        }
    }
}

// A line A-B-C-D, and a fork at B.
TEST(SearchBotDistances, CountStepsToTheNearestTargetAroundBlockedTerritories) {
    // The map is 1 - 2 - 3 - 4 with 5 hanging off 2, so 1 and 5 both have to go through 2 and 3 to
    // reach 4.
    const GameZk game = TwoPlayers(MapBuilder::Line(4).Connect(2, {5}));
    Position position(game, StandingBuilder(game));
    BotMap& map = *position.Init().VisibleMap;
    // Measures from each territory to the single target 4. A null pointer means that nothing is
    // blocked.
    const auto distances = [&](const TerritoryRefs* blocked) {
        const auto table = DistanceCalculator::CalculateDistances(map, {&map.Territory(Tid(4))}, blocked);
        // Every territory is looked up, so the table needs an entry even for those that cannot
        // reach the target.
        return std::vector{table.at(Tid(1)), table.at(Tid(2)), table.at(Tid(3)), table.at(Tid(4)), table.at(Tid(5))};
    };
    // From 5 the way is 5 - 2 - 3 - 4, three steps, the same as from 1.
    EXPECT_EQ(distances(nullptr), (std::vector{3, 2, 1, 0, 3}));
    const TerritoryRefs blocked{&map.Territory(Tid(3))};
    constexpr int kNever = DistanceCalculator::kUnreachable;
    // A blocked territory gets its own distance, 1 for territory 3, but no path leads on through
    // it. All that lies behind it is unreachable.
    EXPECT_EQ(distances(&blocked), (std::vector{kNever, kNever, 1, 0, kNever}));
}

TEST(SearchBotDistances, LeaveBonusDistancesUnsetWithoutSuchABonusAndMeasureTheBorder) {
    const GameZk game = TwoPlayers(MapBuilder::Line(4).Bonus(1, 3, {1, 2}).Bonus(2, 2, {4}));
    // The bot completes bonus 1 with 1 and 2. The opponent holds only 3, which is in no bonus, and
    // bonus 2 stays neutral.
    Position position(game, StandingBuilder(game).Own(1, {1, 2}, 3).Own(2, {3}, 3));
    BotMain& bot = position.Init();
    DistanceCalculator::CalculateDistanceToOpponentBonuses(*bot.VisibleMap);
    DistanceCalculator::CalculateDistanceToOwnBonuses(*bot.VisibleMap);
    DistanceCalculator::CalculateDistanceToBorder(bot, *bot.VisibleMap, *bot.VisibleMap);
    // No opponent holds a bonus, so there is nothing to measure to and the distance keeps the
    // value -1, which must not be read as a very short way.
    EXPECT_EQ(position.T(4).DistanceToOpponentBonus, -1);
    // Two steps, 4 - 3 - 2, to the nearest territory of the bot's bonus.
    EXPECT_EQ(position.T(4).DistanceToOwnBonus, 2);
    // The border here is the opponent's 3, next to the bot's 2: from 1 the way is 1 - 2 - 3, and 3
    // itself is at 0.
    EXPECT_EQ(position.T(1).DistanceToBorder, 2);
    EXPECT_EQ(position.T(3).DistanceToBorder, 0);
}

TEST(SearchBotMoves, KeepPhaseOrderAndMergeWhatSharesATerritoryOrAConnection) {
    const GameZk game = TwoPlayers(MapBuilder::Line(3));
    Position position(game, StandingBuilder(game).Own(1, {1, 2}, 5).Own(2, {3}, 5));
    BotMain& bot = position.Init();
    Moves moves;
    const PlayerIDType me = bot.MyID();
    // The orders are added out of phase on purpose, an attack before any deploy and the card last
    // of all.
    moves.Add<BotOrderAttackTransfer>(me, &position.T(2), &position.T(3), Armies(3), "first");
    moves.Add<BotOrderDeploy>(me, &position.T(2), 3);
    moves.Add<BotOrderDeploy>(me, &position.T(1), 2);
    moves.Add<BotOrderDeploy>(me, &position.T(2), 2);
    auto second = moves.Add<BotOrderAttackTransfer>(me, &position.T(2), &position.T(3), Armies(4), "second");
    second->Message = AttackMessage::Snipe;
    // A deploy of nothing. It is still in the list when the orders are counted and has to be gone
    // after the cleanup.
    moves.Add<BotOrderDeploy>(me, &position.T(1), 0);
    moves.Add<BotOrderGeneric>(std::make_shared<GameOrderPlayCardOrderPriority>(CardInstanceIDType(), me));
    // Adding merges and drops nothing: two attacks, four deploys and a card make seven.
    ASSERT_EQ(moves.Orders.size(), 7u);
    // The card was added last but stands first, because Add puts an order in the place of its
    // phase.
    EXPECT_EQ(moves.Orders.front()->OccursInPhase(), TurnPhase::OrderPriorityCards);
    // 3 + 2 + 2 + 0.
    EXPECT_EQ(moves.GetTotalDeployment(), 7);

    // Brings the seven orders down to four: the card, one deploy for each of the two territories
    // and one attack.
    MovesCleaner::CleanupMoves(bot, moves);
    const OrderList orders = moves.Convert();
    ASSERT_EQ(orders.size(), 4u);
    // 3 and 2 on territory 2 become one deploy of 5. It comes before that of territory 1 because
    // territory 2 was deployed to first.
    EXPECT_EQ(orders[1]->As<GameOrderDeploy>().NumArmies, 5);
    EXPECT_EQ(orders[2]->As<GameOrderDeploy>().DeployOn, Tid(1));
    const auto& attack = orders[3]->As<GameOrderAttackTransfer>();
    // 3 and 4 over the same connection become one attack of 7, sent as a plain count and not as a
    // percentage.
    EXPECT_EQ(attack.NumArmies.NumArmies(), 7);
    EXPECT_FALSE(attack.ByPercent);
    // Only the second of the two attacks carried a message, and the merged one has it. Losing it
    // would change how the attack is scheduled.
    EXPECT_EQ(moves.AttackTransfers().front()->Message, AttackMessage::Snipe);
    // After the cleanup the territories know only the merged orders, one incoming attack on 3 and
    // one deploy on 2. Leftovers would be counted twice by anything that reads armies from the
    // map.
    EXPECT_EQ(position.T(3).IncomingMoves.size(), 1u);
    EXPECT_EQ(position.T(2).Deployment.size(), 1u);
}

TEST(SearchBotScheduler, PutsFrontDeploysFirstAndPlaysOnePriorityCardForAnEarlyAttack) {
    const GameZk game = TwoPlayers(MapBuilder::Line(3));
    Position position(game, StandingBuilder(game).Own(1, {1, 2}, 5).Own(2, {3}, 2));
    // Each card gets a fresh ID, so the two Order Priority cards can be told apart in the result.
    const auto card = [](const CardType& kind) {
        return CardInstance{.ID = CardInstanceIDType(Guid::NewGuid()), .CardID = kind.CardID};
    };
    // Two priority cards and a delay card are in hand, but just one card is to be played.
    position.Cards = {card(CardType::OrderPriority), card(CardType::OrderPriority), card(CardType::OrderDelay)};
    BotMain& bot = position.Init();
    Moves moves;
    // The deploy behind the front is added first, so the order expected below cannot come from the
    // order of adding.
    moves.Add<BotOrderDeploy>(bot.MyID(), &position.T(1), 2);
    moves.Add<BotOrderDeploy>(bot.MyID(), &position.T(2), 3);
    auto early = moves.Add<BotOrderAttackTransfer>(bot.MyID(), &position.T(2), &position.T(3), Armies(4), "t");
    // This message is what calls for the Order Priority card. The attacks of the next test carry
    // no such message, and their priority card stays in hand.
    early->Message = AttackMessage::EarlyAttack;
    // Puts the moves on the bot's map before they are sorted, so the scheduler can weigh the
    // armies as they will stand after the deploys.
    MovesCommitter::CommittMoves(bot, moves);

    const OrderList orders = bot.MovesScheduler2.GetSortedMoves(moves.Orders).Convert();
    ASSERT_EQ(orders.size(), 4u);
    // The first priority card in hand is used, and it leads the list. With one card, two deploys
    // and one attack the size of 4 also shows that no second card was played.
    EXPECT_EQ(orders[0]->As<GameOrderPlayCardOrderPriority>().CardInstanceID, position.Cards[0].ID);
    // Territory 2 borders the opponent's 3 and is reinforced before territory 1, which lies behind
    // it.
    EXPECT_EQ(orders[1]->As<GameOrderDeploy>().DeployOn, Tid(2));
    EXPECT_EQ(orders[2]->As<GameOrderDeploy>().DeployOn, Tid(1));
    EXPECT_EQ(orders[3]->As<GameOrderAttackTransfer>().To, Tid(3));
}

// On a line 1 - 2 - 3 with 3 the opponent's, and cards of both kinds in hand: the Order Delay card is played only for a
// risky attack, and lands among the attacks, right before it; deploys alone play no card.
TEST(SearchBotScheduler, PlaysTheOrderDelayCardOnlyForARiskyAttackAndNoCardForDeploysAlone) {
    // Returns the scheduled orders as short words, so that a whole turn can be compared at once.
    // An attackWith of 0 means deploys alone.
    const auto schedule = [](int opponentArmies, int attackWith) {
        const GameZk game = TwoPlayers(MapBuilder::Line(3));
        Position position(game, StandingBuilder(game).Own(1, {1, 2}, 5).Own(2, {3}, opponentArmies));
        const auto card = [](const CardType& kind) {
            return CardInstance{.ID = CardInstanceIDType(Guid::NewGuid()), .CardID = kind.CardID};
        };
        // The priority card is in hand as well. If it were played it would appear as "other" and
        // break the comparison.
        position.Cards = {card(CardType::OrderDelay), card(CardType::OrderPriority)};
        BotMain& bot = position.Init();
        Moves moves;
        moves.Add<BotOrderDeploy>(bot.MyID(), &position.T(1), 2);
        moves.Add<BotOrderDeploy>(bot.MyID(), &position.T(2), 3);
        if (attackWith > 0) {
            moves.Add<BotOrderAttackTransfer>(bot.MyID(), &position.T(2), &position.T(3), Armies(attackWith), "t");
        }
        MovesCommitter::CommittMoves(bot, moves);
        std::vector<std::string> kinds;
        for (const OrderPtr& order : bot.MovesScheduler2.GetSortedMoves(moves.Orders).Convert()) {
            // TryAs gives null for an order of another kind, so the chain tries the kinds one
            // after the other.
            if (const auto* deploy = order->TryAs<GameOrderDeploy>()) {
                kinds.push_back(fmt::format("deploy {}", deploy->DeployOn));
            } else if (order->TryAs<GameOrderAttackTransfer>()) {
                kinds.push_back("attack");
            } else if (order->TryAs<GameOrderPlayCardOrderDelay>()) {
                kinds.push_back("delay");
            } else {
                kinds.push_back("other");
            }
        }
        return kinds;
    };
    using Kinds = std::vector<std::string>;
    // No attack, so nothing is worth delaying and both cards stay in hand. The front deploy on 2
    // again precedes the one on 1.
    EXPECT_EQ(schedule(2, 0), (Kinds{"deploy 2", "deploy 1"}));
    // 20 armies on 3 can take 2 back from where the attack leaves: the attack is risky.
    EXPECT_EQ(schedule(20, 6), (Kinds{"deploy 2", "deploy 1", "delay", "attack"}));
    // 1 army on 3 threatens nothing: a safe attack plays no card.
    EXPECT_EQ(schedule(1, 6), (Kinds{"deploy 2", "deploy 1", "attack"}));
}

// A star of neutrals 2, 3 and 4 around our 1, far from the opponent on 6: expansion steps with equal power go nearest
// to the opponent's border first when they are big, and farthest first when they are small.
TEST(SearchBotScheduler, OrdersExpansionByTheDistanceToTheOpponentsBorder) {
    const auto targets = [](int neutralArmies, int attackWith) {
        const GameZk game = TwoPlayers(MapBuilder::Line(6).Connect(1, {3, 4}));
        // Own with player 0 places the neutral armies. The 30 on territory 1 cover three attacks,
        // at most 3 x 7 = 21, with the guard left behind.
        Position position(game, StandingBuilder(game).Own(1, {1}, 30).Own(0, {2, 3, 4}, neutralArmies).Own(2, {6}, 2));
        BotMain& bot = position.Init();
        // Distances for territories 2, 3 and 4 in that order. Sorted nearest first they give 4, 2,
        // 3, and farthest first 3, 2, 4, which are the two results expected below.
        const int distances[] = {2, 5, 1};
        Moves moves;
        for (const int to : {2, 3, 4}) {
            // Overwrites what Init worked out, so the result depends on these numbers and not on
            // the shape of the map.
            position.T(to).DirectDistanceToOpponentBorder = distances[to - 2];
            moves.Add<BotOrderAttackTransfer>(bot.MyID(), &position.T(1), &position.T(to), Armies(attackWith), "t");
        }
        // Follows after all three attacks are added, so that each is weighed with the others
        // already on the map.
        MovesCommitter::CommittMoves(bot, moves);
        std::vector<int> order;
        for (const OrderPtr& orderPtr : bot.MovesScheduler2.GetSortedMoves(moves.Orders).Convert()) {
            order.push_back(orderPtr->As<GameOrderAttackTransfer>().To.GetValue());
        }
        return order;
    };
    // 5 against 2 leaves far more than it needs: a big step.
    EXPECT_EQ(targets(2, 5), (std::vector{4, 2, 3}));
    // 7 against 4 takes it with none to spare: a small step.
    EXPECT_EQ(targets(4, 7), (std::vector{3, 2, 4}));
}

// On a line 1 - 2 - 3 - 4 with 3 the opponent's: the support of a threatened 2 comes first, but a strong attack on 3,
// its only threat, from a 4 that 3 cannot hurt takes its place, and the support follows.
TEST(SearchBotScheduler, PlacesAStrongAttackOnTheOneThreatBeforeTheSupportItMakesLessUrgent) {
    const auto sources = [](int attackWith) {
        const GameZk game = TwoPlayers(MapBuilder::Line(4));
        // Territory 2 has 3 armies beside 4 hostile ones, so it is threatened. Of the 5 on
        // territory 1 four may leave, and the whole four go in support. Territory 4 is strong
        // enough to have nothing to fear from 3.
        Position position(game, StandingBuilder(game).Own(1, {1}, 5).Own(1, {2}, 3).Own(2, {3}, 4).Own(1, {4}, 40));
        BotMain& bot = position.Init();
        Moves moves;
        // The support is added first in both cases, so only the strength of the other attack can
        // turn the order round.
        moves.Add<BotOrderAttackTransfer>(bot.MyID(), &position.T(1), &position.T(2), Armies(4), "t");
        moves.Add<BotOrderAttackTransfer>(bot.MyID(), &position.T(4), &position.T(3), Armies(attackWith), "t");
        MovesCommitter::CommittMoves(bot, moves);
        std::vector<int> from;
        for (const OrderPtr& order : bot.MovesScheduler2.GetSortedMoves(moves.Orders).Convert()) {
            from.push_back(order->As<GameOrderAttackTransfer>().From.GetValue());
        }
        return from;
    };
    // 35 x 0.6 = 21 kills against 4 armies: the threat is as good as gone, so striking it first
    // helps 2 more than the support does.
    EXPECT_EQ(sources(35), (std::vector{4, 1}));
    // 6 attackers kill too few to count on it: the support goes first.
    EXPECT_EQ(sources(6), (std::vector{1, 4}));
}

TEST(SearchBotTasks, GuessedTakeOversEndWhereArmiesCannotBeUsedUp) {
    const GameZk game = TwoPlayers(MapBuilder::Line(3));
    // Of the opponent's 9 armies one stays on guard, which leaves the 8 expected below.
    Position position(game, StandingBuilder(game).Own(1, {1}, 3).Own(2, {2}, 9));
    BotMain& bot = position.Init();
    // 3 defenders need 5 attackers; the 8 that may leave all go.
    const MovesPtr guess =
        PreventTerritoriesTask::CalculateMinimumOpponentMoves(bot, Pid(2), {&position.T(1)}, DeploymentType::Normal);
    ASSERT_EQ(guess->AttackTransfers().size(), 1u);
    EXPECT_EQ(guess->AttackTransfers().front()->Armies.NumArmies(), 8);

    // Now the source has no known number of armies that could be counted down. The guess still has
    // to come to an end, and it gives one attack as before.
    position.T(2).Armies = Armies::CreateFogged();
    EXPECT_EQ(
        PreventTerritoriesTask::CalculateMinimumOpponentMoves(bot, Pid(2), {&position.T(1)}, DeploymentType::Normal)
            ->AttackTransfers()
            .size(),
        1u);
}

TEST(SearchBotTasks, TakeTerritoriesOnlyWithinTheWholeBudget) {
    const GameZk game = TwoPlayers(MapBuilder::Line(3));
    // The bot's single army stands on 2, between the neutral targets 1 and 3, so every attacker
    // has to be deployed first.
    Position position(game, StandingBuilder(game).Own(1, {2}, 1));
    BotMain& bot = position.Init();
    const TerritoryRefs both{&position.T(1), &position.T(3)};
    // Two neutral armies need 3 attackers each, and the one army at home can spare none.
    const MovesPtr exact =
        TakeTerritoriesTaskCalculator::CalculateTakeTerritoriesTask(bot, 6, both, DeploymentType::Normal, "t");
    ASSERT_TRUE(exact);
    // 3 for each of the two targets uses the budget of 6 exactly.
    EXPECT_EQ(exact->GetTotalDeployment(), 6);
    ASSERT_EQ(exact->AttackTransfers().size(), 2u);
    EXPECT_EQ(exact->AttackTransfers().back()->Armies.NumArmies(), 3);
    // One army short for the pair. The result is no plan at all, and not a plan for only one of
    // the targets.
    EXPECT_FALSE(
        TakeTerritoriesTaskCalculator::CalculateTakeTerritoriesTask(bot, 5, both, DeploymentType::Normal, "t"));
    // -1 stands for no limit, so it must not be compared as if it were a budget below zero.
    EXPECT_TRUE(
        TakeTerritoriesTaskCalculator::CalculateTakeTerritoriesTask(bot, -1, both, DeploymentType::Normal, "t"));
    // Nothing to take is a success that costs nothing: a plan comes back even with a budget of 0.
    EXPECT_TRUE(TakeTerritoriesTaskCalculator::CalculateTakeTerritoriesTask(bot, 0, {}, DeploymentType::Normal, "t"));
}

// Both of ours border the target: the first in line, the one with more idle armies, takes the whole deployment.
TEST(SearchBotTasks, AttackOnlyWhereTheExpectedKillsPayForTheLosses) {
    // The extra connection makes 3 a neighbour of both 1 and 2, so both can attack it.
    const GameZk game = TwoPlayers(MapBuilder::Line(3).Connect(3, {1}));
    struct Case {
        // Armies on territories 1, 2 and 3, and the most that may be deployed.
        int Front, Back, Target, MaxDeployment;
        /// Armies of each attack in order, with its source; empty when there is no plan.
        std::vector<std::pair<int, std::string>> Attacks;
        // What the plan is expected to deploy. Rows that leave it out expect nothing to be
        // deployed.
        int Deployed = 0;
    };
    // Idle armies are those above the one on guard. In the row with 6 and 3, territory 1 attacks
    // with 5 idle and 2 deployed, making 7, and territory 2 adds its own 2. The attack that takes
    // the deployment carries the source ending in 1, the others the one ending in 2.
    const Case cases[] = {
        // 1 idle army and 1 deployed make an attack of 2, which kills the lone defender for 0.7 losses.
        {2, 1, 1, 1, {{2, "AttackTerritoriesTask1"}}, 1},
        // Without a deployment only a territory whose idle armies attack with 2 or more goes.
        {2, 3, 1, 0, {{2, "AttackTerritoriesTask2"}}},
        {2, 2, 1, 0, {}},
        // A deployment that no attack follows is no plan.
        {1, 1, 1, 1, {}},
        {6, 3, 1, 2, {{7, "AttackTerritoriesTask1"}, {2, "AttackTerritoriesTask2"}}, 2},
        // 2 against 4 kill 1 and lose 2.
        {3, 1, 4, 0, {}},
    };
    for (const Case& c : cases) {
        // Names the row in every failure message, since all of them run through the same checks.
        const std::string row =
            fmt::format("{} and {} against {}, deploying {}", c.Front, c.Back, c.Target, c.MaxDeployment);
        // A new position for each row, because a plan is made from the state of the map and
        // nothing may carry over.
        Position position(game, StandingBuilder(game).Own(1, {1}, c.Front).Own(1, {2}, c.Back).Own(2, {3}, c.Target));
        BotMain& bot = position.Init();
        const MovesPtr plan = AttackTerritoryTask::CalculateAttackTerritoryTask(bot, position.T(3), c.MaxDeployment);
        // An empty list stands for a null result, so the row ends here, before the plan would be
        // dereferenced.
        if (c.Attacks.empty()) {
            EXPECT_FALSE(plan) << row;
            continue;
        }
        ASSERT_TRUE(plan) << row;
        EXPECT_EQ(plan->GetTotalDeployment(), c.Deployed) << row;
        std::vector<std::pair<int, std::string>> attacks;
        for (const MovePtr& move : plan->AttackTransfers()) {
            EXPECT_EQ(move->To, &position.T(3)) << row;
            attacks.emplace_back(move->Armies.NumArmies(), move->Source);
        }
        // Compares armies and sources together and in order, so an attack from the wrong group
        // fails even when its size is right.
        EXPECT_EQ(attacks, c.Attacks) << row;
    }
}

// 3 defenders need 5 attackers; 2 stand idle on the territory next door, so 3 must be deployed there.
TEST(SearchBotTasks, BreakInOneHitOnlyWithinTheDeployment) {
    const GameZk game = TwoPlayers(MapBuilder::Line(3));
    Position position(game, StandingBuilder(game).Own(1, {2}, 3).Own(2, {3}, 3));
    BotMain& bot = position.Init();
    // 2 idle and 2 deployed make 4 attackers, and 4 x 0.6 = 2.4 does not kill 3. The answer is
    // null, not a weaker attack.
    EXPECT_FALSE(OneHitBreakTerritoryTask::CalculateBreakTerritoryTask(bot, position.T(3), 2, DeploymentType::Normal));
    const MovesPtr plan =
        OneHitBreakTerritoryTask::CalculateBreakTerritoryTask(bot, position.T(3), 3, DeploymentType::Normal);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->GetTotalDeployment(), 3);
    ASSERT_EQ(plan->AttackTransfers().size(), 1u);
    // The 2 idle armies and the 3 deployed ones leave together in one attack.
    EXPECT_EQ(plan->AttackTransfers().front()->Armies.NumArmies(), 5);
    EXPECT_EQ(plan->AttackTransfers().front()->Source, "OneHitBreakTerritoryTask");
}

// The task looks for the strongest defence, between a normal and a cautious guess of the
// opponent's deployment, that the budget can still break.
TEST(SearchBotTasks, BreakForTheLargestAssumedDeploymentThatFits) {
    const GameZk game = TwoPlayers(MapBuilder::Line(3));
    // The bot's only army has to stay, so the size of the attack and the deployment are the same
    // number.
    Position position(game, StandingBuilder(game).Own(1, {1}, 1).Own(2, {2}, 2));
    BotMain& bot = position.Init();
    BotTerritory& target = position.T(2);
    // The normal guess is the low end of the range. Both guesses are recorded on the target
    // itself, each under its own deployment type.
    MovesCommitter::CommittPlaceArmiesMove(std::make_shared<BotOrderDeploy>(Pid(2), &target, 1),
                                           DeploymentType::Normal);
    // The cautious guess, the high end of the range.
    MovesCommitter::CommittPlaceArmiesMove(std::make_shared<BotOrderDeploy>(Pid(2), &target, 3),
                                           DeploymentType::Conservative);
    // The assumed counts run from 3 to 5, and each adds to the 2 there: 5, 6 and 7 defenders need 9, 10 and 12.
    const MovesPtr plan = BreakTerritoryTask::CalculateBreakTerritoryTask(bot, target, 10, DeploymentType::Normal,
                                                                          DeploymentType::Conservative, "t");
    ASSERT_EQ(plan->AttackTransfers().size(), 1u);
    // Breaking 7 defenders would take 12 and breaks the budget of 10, while 6 defenders take
    // exactly 10. So the middle step is planned for, not the lowest one.
    EXPECT_EQ(plan->AttackTransfers().front()->Armies.NumArmies(), 10);
    EXPECT_EQ(plan->GetTotalDeployment(), 10);
    // Not even the smallest fits: an empty plan, not none.
    EXPECT_TRUE(BreakTerritoryTask::CalculateBreakTerritoryTask(bot, target, 2, DeploymentType::Normal,
                                                                DeploymentType::Conservative, "t")
                    ->Orders.empty());
}

// Three answers have to be told apart: null when there is nothing to answer, a plan with deploys
// when some step can be met, and an empty plan when not even the first one can.
TEST(SearchBotTasks, DefendOnlyWhereTheDefenceCanBeAffordedButIsNeeded) {
    const GameZk game = TwoPlayers(MapBuilder::Line(3));
    // The bot has 2 armies on each of 1 and 2, and the opponent has 12 next to 2, of which 11 may
    // leave.
    Position position(game, StandingBuilder(game).Own(1, {1, 2}, 2).Own(2, {3}, 12));
    BotMain& bot = position.Init();
    BotTerritory& front = position.T(2);
    // 11 armies can leave next door; less the income of 5, they kill 0.6 x 6, rounded to 4, so 3 more are needed.
    const MovesPtr defence = DefendTerritoryTask::CalculateDefendTerritoryTask(
        bot, front, 3, false, DeploymentType::Normal, DeploymentType::Normal);
    EXPECT_FALSE(defence) << "defensible at every step, so nothing to answer";
    // Only the cautious guess grows. The normal one stays empty, which spreads the steps between
    // the two.
    MovesCommitter::CommittPlaceArmiesMove(std::make_shared<BotOrderDeploy>(Pid(2), &position.T(3), 5),
                                           DeploymentType::Conservative);
    // Each army more of the cautious guess needs one more here: 4 fit, 5 do not.
    const MovesPtr stepped = DefendTerritoryTask::CalculateDefendTerritoryTask(
        bot, front, 4, false, DeploymentType::Normal, DeploymentType::Conservative);
    ASSERT_TRUE(stepped);
    // The plan uses the whole budget, as it is the one for the last step that still fits.
    EXPECT_EQ(stepped->GetTotalDeployment(), 4);
    // The first step alone asks for 3, so a budget of 2 cannot meet any. The result is an empty
    // plan and not null, which would mean that all is well.
    const MovesPtr hopeless = DefendTerritoryTask::CalculateDefendTerritoryTask(
        bot, front, 2, false, DeploymentType::Normal, DeploymentType::Normal);
    ASSERT_TRUE(hopeless);
    EXPECT_TRUE(hopeless->Orders.empty());
}

// An opponent whose bonus gives it two billion armies a turn is met as any other, not a step for each of them.
TEST(SearchBotTasks, DefendAgainstAHugeIncomeAsAgainstAnyOther) {
    // With the minimum income of 5 this makes 2,000,000,005 armies a turn, still below the largest
    // int, 2,147,483,647. A loop over single armies would be correct here but would practically
    // never end.
    const GameZk game = TwoPlayers(MapBuilder::Line(4).Bonus(1, 2'000'000'000, {4}));
    Position position(game, StandingBuilder(game).Own(1, {1, 2}, 2).Own(2, {3, 4}, 12));
    BotMain& bot = position.Init();
    // A cautious guess of 30 on the territory next to 2 is far below that income, which is what
    // lets the defence hold.
    MovesCommitter::CommittPlaceArmiesMove(std::make_shared<BotOrderDeploy>(Pid(2), &position.T(3), 30),
                                           DeploymentType::Conservative);
    // The income is taken off what the cautious guess adds, so the defence fits at every step.
    EXPECT_FALSE(DefendTerritoryTask::CalculateDefendTerritoryTask(
        bot, position.T(2), 10, false, DeploymentType::Normal, DeploymentType::Conservative));
}

TEST(SearchBotTasks, OneStepIntoABonusTakesItsBestTerritoryOrOnlyGathersForIt) {
    const GameZk game = TwoPlayers(MapBuilder::Line(3).Bonus(1, 3, {2, 3}));
    // The single army on 1 is the guard, so whatever attacks has to be deployed first.
    Position position(game, StandingBuilder(game).Own(1, {1}, 1));
    BotMain& bot = position.Init();
    const BotBonus& bonus = bot.VisibleMap->Bonus(Bid(1));
    BotTerritory& target = position.T(2);
    // Asks the bot's own estimate instead of writing a number, so the checks below hold for other
    // neutral armies too.
    const int needed = target.getNeededBreakArmies(target.Armies.DefensePower());
    // The gathering case further down uses a budget of 2 and would prove nothing if 2 were enough
    // to take the territory.
    ASSERT_GT(needed, 2);
    // acceptStackOnly says whether a plan that only deploys, without an attack, will do when the
    // budget is too small.
    const auto step = [&](int budget, bool acceptStackOnly) {
        return TakeTerritoriesTaskCalculator::CalculateOneStepExpandBonusTask(bot, budget, bonus, acceptStackOnly,
                                                                              *bot.WorkingMap, DeploymentType::Normal);
    };
    // 3 lies beyond what the bot can see, so 2 is the one to take, from 1, whose one army cannot leave.
    const MovesPtr take = step(needed, false);
    ASSERT_TRUE(take);
    EXPECT_EQ(take->GetTotalDeployment(), needed);
    ASSERT_EQ(take->AttackTransfers().size(), 1u);
    // Of the bonus only territory 2 borders the bot, so the attack goes there and nowhere else.
    EXPECT_EQ(take->AttackTransfers().front()->To, &target);
    EXPECT_EQ(take->AttackTransfers().front()->Armies.NumArmies(), needed);
    EXPECT_EQ(take->AttackTransfers().front()->Source, "CalculateOneStepExpandBonusTask");
    EXPECT_TRUE(step(-1, false)) << "no limit stands for a thousand armies";

    // Too few armies: the whole budget gathers on the attacker for a later turn, where that will do.
    const MovesPtr gather = step(2, true);
    ASSERT_TRUE(gather);
    // One order in all: the deploy, and no attack that would fail.
    ASSERT_EQ(gather->Orders.size(), 1u);
    ASSERT_EQ(gather->Deploys().size(), 1u);
    EXPECT_EQ(gather->Deploys().front()->Territory, &position.T(1));
    EXPECT_EQ(gather->Deploys().front()->Armies, 2);
    // The same budget without acceptStackOnly gives no plan. With a budget of 0 there is nothing
    // to gather either, so the flag makes no difference in the two checks after this.
    EXPECT_FALSE(step(2, false));
    EXPECT_FALSE(step(0, true));
    EXPECT_FALSE(step(0, false));

    // What the plans of this turn have taken already is not taken again.
    bot.WorkingMap->Territory(Tid(2)).OwnerPlayerID = bot.MyID();
    // Neither an unlimited budget nor the permission to gather brings the territory back as a
    // target.
    EXPECT_FALSE(step(-1, true));
}

// 3 borders both territories of the bonus at 1 and 2.
TEST(SearchBotTasks, ABonusThreatenedFromOneTerritoryIsDefendedByBreakingItEarly) {
    const GameZk game = TwoPlayers(MapBuilder::Line(3).Connect(3, {1}).Bonus(1, 3, {1, 2}));
    // 5 armies can leave each of the bot's territories, against only 2 on the one that threatens
    // both.
    Position position(game, StandingBuilder(game).Own(1, {1, 2}, 6).Own(2, {3}, 2));
    BotMain& bot = position.Init();
    BotBonus& bonus = bot.VisibleMap->Bonus(Bid(1));
    // Compares pointers into the visible map: 3 must be listed once although it borders two
    // territories of the bonus.
    ASSERT_EQ(DefendBonusTask::GetThreateningTerritories(bonus), (TerritoryRefs{&position.T(3)}));
    // Counts the territories of the bonus that 3 borders, here 1 and 2. One break removes both
    // threats at once.
    EXPECT_EQ(DefendBonusTask::GetAmountOfTerritoriesUnderThreat(position.T(3), bonus), 2);

    // The plan is to hit 3 and not to reinforce 1 and 2 one by one.
    const MovesPtr early =
        DefendBonusTask::CalculateDefendBonusTask(bot, bonus, 5, false, DeploymentType::Normal, DeploymentType::Normal);
    ASSERT_TRUE(early);
    ASSERT_FALSE(early->AttackTransfers().empty());
    EXPECT_EQ(early->AttackTransfers().front()->To, &position.T(3));
    // The break only helps if it comes before the opponent moves, and this message is what makes
    // the scheduler put it early and play a priority card.
    EXPECT_EQ(early->AttackTransfers().front()->Message, AttackMessage::EarlyAttack);

    // Without a guess of the opponent's deployment there is no break: each territory is defended where it stands.
    const MovesPtr stand =
        DefendBonusTask::CalculateDefendBonusTask(bot, bonus, 5, true, DeploymentType::Null, DeploymentType::Normal);
    ASSERT_TRUE(stand);
    // Reinforcing moves may be present or not. What matters is that none of them goes against 3.
    for (const MovePtr& move : stand->AttackTransfers()) {
        EXPECT_NE(move->To, &position.T(3));
    }
}

// Defence is sought against a growing guess of what the opponent deploys, and the answer is the plan of the last step
// that still fits. A step more never asks less, so halving the steps finds the step that trying each in turn finds.
TEST(SearchBotTasks, DefendFindsByHalvingTheStepThatTryingEachStepFinds) {
    // Turns a plan into text so that two plans can be compared by content, as each call makes new
    // objects. Null becomes "none" and an empty plan the empty string, since they mean different
    // things.
    const auto describe = [](const MovesPtr& moves) -> std::string {
        if (!moves) {
            return "none";
        }
        std::string text;
        for (const BotOrderPtr& order : moves->Orders) {
            // Deploys and moves are the kinds described; an order of another kind would leave no
            // trace in the text.
            if (const auto* deploy = dynamic_cast<const BotOrderDeploy*>(order.get())) {
                text += fmt::format("deploy {} on {}; ", deploy->Armies, deploy->Territory->ID.GetValue());
            } else if (const auto* move = dynamic_cast<const BotOrderAttackTransfer*>(order.get())) {
                text += fmt::format("send {} from {} to {}; ", move->Armies.NumArmies(), move->From->ID.GetValue(),
                                    move->To->ID.GetValue());
            }
        }
        return text;
    };
    // Counts the cases whose answer lies inside the range of steps. Without it the test could pass
    // with nothing but the easy ends being met.
    int answeredWithinTheSteps = 0;
    for (const double killRate : {0.6, 1.0}) {
        // The opponent holds 3 and a bonus of 15 at 4, so it is guessed to earn 20, and the steps run to 19.
        const GameZk game = TwoPlayers(MapBuilder::Line(4).Bonus(1, 15, {4}),
                                       [&](GameSettings& settings) { settings.OffenseKillRate = killRate; });
        // Armies on territory 1, behind the front: 1 can send nobody, while 6 have 5 to send when
        // help from behind is allowed.
        for (const int behind : {1, 6}) {
            // 0 means that no cautious deployment is recorded, and 30 is more than the guessed
            // income of 20.
            for (const int cautious : {0, 4, 12, 30}) {
                Position position(game, StandingBuilder(game).Own(1, {1}, behind).Own(1, {2}, 2).Own(2, {3, 4}, 12));
                BotMain& bot = position.Init();
                BotTerritory& front = position.T(2);
                if (cautious > 0) {
                    MovesCommitter::CommittPlaceArmiesMove(
                        std::make_shared<BotOrderDeploy>(Pid(2), &position.T(3), cautious),
                        DeploymentType::Conservative);
                }
                const int maxIncome = bot.GetGuessedOpponentIncome(Pid(2), *bot.VisibleMap);
                // 5 and the bonus of 15. The loop below relies on it for its last step, so a
                // different guess stops the test here.
                ASSERT_EQ(maxIncome, 20);
                for (const bool useBackground : {false, true}) {
                    // 21 budgets for each setting, from one that can deploy nothing to one as
                    // large as the opponent's income.
                    for (int budget = 0; budget <= 20; ++budget) {
                        // Asks for the defence at one fixed step. Null means that the budget
                        // cannot meet it.
                        const auto planAt = [&](int step) {
                            return DefendTerritoryTask::CalculateDefendTerritoryMoves(bot, front, budget, useBackground,
                                                                                      step, DeploymentType::Normal,
                                                                                      DeploymentType::Conservative);
                        };
                        // Each step in turn, up to the first that does not fit.
                        MovesPtr expected;
                        MovesPtr last = planAt(0);
                        // Not even step 0 fits, so the expected answer is an empty plan, not null.
                        if (!last) {
                            expected = std::make_shared<Moves>();
                        } else {
                            // Starts at 1 because step 0 was tried above, and ends at 19, one
                            // below the income.
                            for (int step = 1; step < maxIncome; ++step) {
                                MovesPtr plan = planAt(step);
                                // The first step that does not fit settles the answer: the plan of
                                // the step before it.
                                if (!plan) {
                                    expected = last;
                                    ++answeredWithinTheSteps;
                                    break;
                                }
                                last = std::move(plan);
                            }
                        }
                        // The task under test searches the same steps by halving. Both ways agree
                        // only while a later step never becomes affordable again after one that
                        // was not, so a change to the needs of a step must keep that.
                        EXPECT_EQ(describe(DefendTerritoryTask::CalculateDefendTerritoryTask(
                                      bot, front, budget, useBackground, DeploymentType::Normal,
                                      DeploymentType::Conservative)),
                                  describe(expected))
                            << "kill rate " << killRate << ", " << behind << " behind, " << cautious
                            << " cautious, budget " << budget << (useBackground ? ", with help" : "");
                    }
                }
            }
        }
    }
    EXPECT_GT(answeredWithinTheSteps, 20) << "the table should reach steps between the first and the last";
}

TEST(SearchBotValues, AttackValueGrowsOnEveryPassWithoutWrapping) {
    const GameZk game = TwoPlayers(MapBuilder::Line(3).Bonus(1, 5, {3}));
    Position position(game, StandingBuilder(game).Own(1, {2}, 3).Own(2, {3}, 3));
    BotMain& bot = position.Init();
    int previous = 0;
    // The same maps are valued again and again with nothing reset, so each pass starts from what
    // the one before it wrote.
    for (int pass = 0; pass < 6; ++pass) {
        TerritoryValueCalculator::CalculateTerritoryValues(bot, *bot.VisibleMap, *bot.VisibleMap);
        // A sum that wrapped round would turn negative and fail here at once.
        EXPECT_GE(position.T(3).AttackTerritoryValue, previous) << "pass " << pass;
        previous = position.T(3).AttackTerritoryValue;
    }
    EXPECT_GE(previous, 4 * 5'000'000);
    // After six passes the value stands at the upper limit of int, 2,147,483,647, and stays there
    // instead of running over.
    EXPECT_EQ(previous, std::numeric_limits<int>::max());
}

/// Every value that a pass writes, of each territory of the visible map and each bonus of the working map.
std::vector<double> AllValues(const BotMain& bot) {
    // Two bots on the same game list their territories and bonuses in the same order, so two of
    // these lists can be compared entry by entry.
    std::vector<double> values;
    for (const BotTerritory* t : bot.VisibleMap->Territories()) {
        // A double holds every 32-bit int exactly, so nothing is lost in the comparison.
        values.insert(values.end(), {double(t->ExpansionTerritoryValue), double(t->AttackTerritoryValue),
                                     double(t->DefenceTerritoryValue), double(t->FlankingTerritoryValue)});
    }
    // Bonuses come from the working map, which the passes are given beside the visible one and
    // which committed moves change.
    for (const BotBonus* bonus : bot.WorkingMap->Bonuses()) {
        values.push_back(bonus->ExpansionValue);
    }
    return values;
}

// Taking 2 leaves fewer neutral armies in the bonus of 2 to 5, which changes the attack value of 5 three steps away,
// and 6, next to the opponent's bonus, is now seen.
TEST(SearchBotValues, KeptValuesAfterACommittedMoveAreThoseOfAFullPass) {
    const GameZk game =
        TwoPlayers(MapBuilder::Line(8).Bonus(1, 3, {1}).Bonus(2, 4, {2, 3, 4, 5}).Bonus(3, 5, {6, 7}).Bonus(4, 2, {8}));
    // Both positions start from this one standing, so any difference between them comes from how
    // the values were brought up to date.
    const GameStanding standing = StandingBuilder(game).Own(1, {1}, 10).Own(2, {6, 7}, 2);
    Position kept(game, standing);
    Position full(game, standing);
    // Sends 9 of the 10 armies against the 2 neutral ones, 9 x 0.6 = 5.4, so the territory changes
    // hands for certain.
    const auto takeTwo = [](Position& position) {
        MovesCommitter::CommittAttackTransferMove(
            position.Bot,
            std::make_shared<BotOrderAttackTransfer>(Pid(1), &position.T(1), &position.T(2), Armies(9), "test"));
    };
    BotMain& bot = kept.Init();
    TerritoryValueCalculator::TerritoryValueKeeper keeper(bot, *bot.VisibleMap, *bot.WorkingMap);
    // The first refresh fills in all values; the one after the move may then redo only what the
    // move touched.
    keeper.Refresh();
    const std::vector<double> before = AllValues(bot);
    const int farBefore = kept.T(5).AttackTerritoryValue;
    takeTwo(kept);
    // The rest of the test means something only if the commit really changed the owner on the
    // working map.
    ASSERT_TRUE(bot.WorkingMap->Territory(Tid(2)).IsOwned());
    keeper.Refresh();

    // The comparison bot also values the map once before the move. Values build on those of the
    // pass before, so both sides need the same number of passes to be equal.
    BotMain& other = full.Init();
    TerritoryValueCalculator::CalculateTerritoryValues(other, *other.VisibleMap, *other.WorkingMap);
    takeTwo(full);
    TerritoryValueCalculator::CalculateTerritoryValues(other, *other.VisibleMap, *other.WorkingMap);

    EXPECT_EQ(AllValues(bot), AllValues(other));
    // Guards against two lists that agree merely because the move changed nothing.
    EXPECT_NE(AllValues(bot), before);
    // The keeper must follow the move beyond the neighbours of 2, since 5 is three steps off and
    // changes as well.
    EXPECT_NE(kept.T(5).AttackTerritoryValue, farBefore);
    // Nothing changed since, so nothing is written.
    kept.T(1).DefenceTerritoryValue = -1;
    // The -1 is a mark written by hand. A refresh that recalculated would overwrite it, so its
    // survival shows that nothing was written.
    keeper.Refresh();
    EXPECT_EQ(kept.T(1).DefenceTerritoryValue, -1);
}

// Income is the minimum of 5 plus the opponent's bonus of 1 at 3: 6. Territory 3 was seen last turn, where 7 were
// deployed; 4 was not seen.
TEST(SearchBotGuess, GuessesFromLastTurnWhatWasSeenAndTheCapOfFiveElsewhere) {
    // Player 2 will hold 3 and 4, of which the bot, standing on 1 and 2, borders only 3.
    const GameZk game = TwoPlayers(MapBuilder::Line(4).Bonus(1, 1, {3}));
    Position position(game, StandingBuilder(game).Own(1, {1, 2}, 3).Own(2, {3, 4}, 2));
    BotMain& bot = position.Init();
    const auto deployed = [&](int id, DeploymentType type) { return position.T(id).GetTotalDeployment(type); };
    // Recorded on last turn's map, not on the visible one, because that is where the guesser looks
    // for what was deployed before.
    MovesCommitter::CommittPlaceArmiesMove(
        std::make_shared<BotOrderDeploy>(Pid(2), &bot.LastVisibleMapX->Territory(Tid(3)), 7));
    ASSERT_EQ(bot.GetGuessedOpponentIncome(Pid(2), *bot.VisibleMap), 6);
    OpponentDeploymentGuesser::GuessOpponentDeployment(bot, Pid(2));
    // 7 were seen but the income is 6, so the lower number counts.
    EXPECT_EQ(deployed(3, DeploymentType::Normal), 6) << "what was seen, no more than the income";
    // With nothing seen there, the normal guess stops at 5 although the income would allow 6. The
    // cautious guess below has no such cap and takes the full 6.
    EXPECT_EQ(deployed(4, DeploymentType::Normal), 5);
    EXPECT_EQ(deployed(3, DeploymentType::Conservative), 6);
    EXPECT_EQ(deployed(4, DeploymentType::Conservative), 6);

    // No turn has been played here, so there is no last turn to learn from.
    const GameZk first = GameBuilder(MapBuilder::Line(3)).Player(1).AI(2).TurnsPlayed(0);
    Position opening(first, StandingBuilder(first).Own(1, {1}, 3).Own(2, {3}, 2));
    BotMain& starting = opening.Init();
    OpponentDeploymentGuesser::GuessOpponentDeployment(starting, Pid(2));
    // Without a bonus the opponent has just the minimum income, and all 5 are guessed to go to 3.
    EXPECT_EQ(opening.T(3).GetTotalDeployment(DeploymentType::Normal), 5);
    EXPECT_TRUE(opening.T(3).ConservativeDeployment.empty()) << "no cautious guess in the first turn";
}

TEST(SearchBotGuess, AReasonToDeployIsGoneOnlyWhenTheAttackValueFallsABand) {
    const GameZk game = TwoPlayers(MapBuilder::Line(2));
    Position position(game, StandingBuilder(game));
    BotMain& bot = position.Init();
    // One territory of last turn's map and the same one of this turn's, given made-up values in
    // each row.
    BotTerritory& before = bot.LastVisibleMapX->Territory(Tid(1));
    BotTerritory& now = position.T(1);
    // The bands begin at 1,000 and at 1,000,000. From 999,999 to 1,000 is a huge fall but stays
    // within one band, while from 1,000,000 to 999,999 is a fall of one and leaves it. A value
    // below 1,000 has no lower band to fall to.
    for (const auto& [was, is, gone] : std::vector<std::tuple<int, int, bool>>{{1'000'000, 999'999, true},
                                                                               {1'000'000, 1'000'000, false},
                                                                               {1'000'000, 1'000, true},
                                                                               {999'999, 999, true},
                                                                               {999'999, 1'000, false},
                                                                               {999, 0, false}}) {
        before.AttackTerritoryValue = was;
        now.AttackTerritoryValue = is;
        EXPECT_EQ(OpponentDeploymentGuesser::HasDeploymentReasonDisapeared(before, now), gone) << was << " " << is;
    }
    // Exactly the high band adds nothing to what the opponent needs next to our 4 armies; one more adds 5.
    Position front(game, StandingBuilder(game).Own(1, {1}, 4).Own(2, {2}, 1));
    BotMain& other = front.Init();
    // 999 lies below the lower band, so nothing is needed there. The two values around a million
    // show that the larger need begins just above it, not at it.
    for (const auto& [value, needed] : std::vector<std::pair<int, int>>{{999, 0}, {1'000'000, 2}, {1'000'001, 5}}) {
        front.T(2).AttackTerritoryValue = value;
        EXPECT_EQ(OpponentDeploymentGuesser::GetOpponentNeededDeployment(other, front.T(2)), needed) << value;
    }
}

// Our 4 armies at 1 face the opponent's bonus of 2 and 3, worth 5, with 2 armies on each.
TEST(SearchBotBonusValues, WeighTheBonusesAndPlanTheBest) {
    // Bonus 1 is the opponent's, bonus 2 is neutral and worth nothing, and bonus 3 is the bot's
    // own.
    const GameZk game = TwoPlayers(MapBuilder::Line(4).Bonus(1, 5, {2, 3}).Bonus(2, 0, {4}).Bonus(3, 2, {1}));
    Position position(game, StandingBuilder(game).Own(1, {1}, 4).Own(2, {2, 3}, 2));
    BotMain& bot = position.Init();
    BonusValueCalculator::CalculateBonusValues(bot, *bot.VisibleMap, *bot.VisibleMap);
    const BotBonus& theirs = bot.VisibleMap->Bonus(BonusIDType(1));
    // 15 x (10000 x 5 + 1000 x 2 seen + 100 x 1 of ours beside it - 4 defending + 3 x 3 idle + 0 of theirs beside).
    EXPECT_EQ(theirs.AttackValue, 781'575);
    // The other three values do not beat the attack value, so the bonus is one to break.
    EXPECT_EQ(BonusValueCalculator::GetPlanForBonus(theirs), BonusPlan::Break);
    const BotBonus& worthless = bot.VisibleMap->Bonus(BonusIDType(2));
    // A bonus with no income to win or lose is marked -1 in all four values, which reads as no
    // plan in the next check.
    EXPECT_EQ(std::tuple(worthless.AttackValue, worthless.DefenseValue, worthless.TakeOverValue,
                         worthless.PreventTakeOverValue),
              std::tuple(-1, -1, -1, -1));
    EXPECT_EQ(BonusValueCalculator::GetPlanForBonus(worthless), BonusPlan::None);
    EXPECT_GT(bot.VisibleMap->Bonus(BonusIDType(3)).DefenseValue, 0) << "ours, with the opponent next door";
    // The worthless bonus is left out of the list altogether, and the others come with the most
    // valuable first.
    EXPECT_EQ(BonusValueCalculator::GetSortedBonusesAdjustedFactor(*bot.VisibleMap),
              (BonusRefs{&bot.VisibleMap->Bonus(BonusIDType(1)), &bot.VisibleMap->Bonus(BonusIDType(3))}));

    BotBonus& tied = bot.VisibleMap->Bonus(BonusIDType(2));
    // On a tie the order is break, defend, take over, prevent: with all at 7 the answer is to
    // break, and lowering the attack value to 6 leaves defend as the first of the rest. A value of
    // 0 still counts as a plan; only -1 does not.
    for (const auto& [values, plan] :
         std::vector<std::pair<std::array<int, 4>, BonusPlan>>{{{7, 7, 7, 7}, BonusPlan::Break},
                                                               {{6, 7, 7, 7}, BonusPlan::Defend},
                                                               {{-1, -1, 0, -1}, BonusPlan::TakeOver},
                                                               {{-1, -1, -1, 1}, BonusPlan::PreventTakeOver},
                                                               {{-1, -1, -1, -1}, BonusPlan::None}}) {
        // Assigns the four values in the order of the array: attack, defence, take over, prevent.
        std::tie(tied.AttackValue, tied.DefenseValue, tied.TakeOverValue, tied.PreventTakeOverValue) =
            std::tuple(values[0], values[1], values[2], values[3]);
        EXPECT_EQ(BonusValueCalculator::GetPlanForBonus(tied), plan) << values[0] << values[1];
    }
}

// A bonus of one neutral territory next to ours, by its defenders and what it is worth.
TEST(SearchBotBonusValues, LeaveOutOfExpansionTheBonusesTooDearForWhatTheyGive) {
    // Defenders, worth and expected category, in pairs around each limit: 28 defenders are too
    // dear for 3 but not for 4, and 19 for 2 but not for 3. 29 are left out even at a worth of 10,
    // and a worth of 0 is left out however few defend.
    for (const auto& [defenders, worth, category] : std::vector<std::tuple<int, int, int>>{{29, 10, 0},
                                                                                           {28, 3, 0},
                                                                                           {28, 4, 1},
                                                                                           {19, 2, 0},
                                                                                           {19, 3, 1},
                                                                                           {15, 1, 0},
                                                                                           {12, 2, 1},
                                                                                           {11, 1, 1},
                                                                                           {3, 0, 0}}) {
        const GameZk game = TwoPlayers(MapBuilder::Line(3).Bonus(1, worth, {2}));
        GameStanding standing = StandingBuilder(game).Own(1, {1}, 3).Own(2, {3}, 3);
        // Written into the finished standing, so the territory stays neutral and only its armies
        // differ from the default.
        standing.Territories.at(Tid(2)).NumArmies = Armies(defenders);
        Position position(game, standing);
        BotMain& bot = position.Init();
        BonusExpansionValueCalculator::ClassifyBonuses(bot, *bot.VisibleMap, *bot.VisibleMap);
        EXPECT_EQ(bot.VisibleMap->Bonus(BonusIDType(1)).ExpansionValueCategory, category) << defenders << " " << worth;
    }
}

TEST(SearchBotEntry, CountsATeammatesCardOnceAndSkipsMissingOrders) {
    // Seats 1 and 3 are on the same team, and 2 is on its own. Player 3 is therefore a teammate
    // whose orders the bot takes into account.
    const GameZk game = GameBuilder(MapBuilder::Line(3)).Player(1, 0).AI(3, 0).AI(2).TurnsPlayed(1);
    Position position(game, StandingBuilder(game).Own(1, {1}, 3).Own(2, {3}, 3));
    const CardInstance card{
        .ID = CardInstanceIDType(Guid::NewGuid()), .CardID = CardType::Reinforcement.CardID, .Armies = 5};
    position.Cards = {card};
    // The teammate both plays and discards the same card of the shared hand. It is gone only once.
    position.Teammates[Pid(3)].Orders = OrderList{std::make_shared<GameOrderPlayCardReinforcement>(card.ID, Pid(3)),
                                                  std::make_shared<GameOrderDiscard>(Pid(3), card.ID)};
    // Indexing creates an entry without orders for 4, which Init has to get past.
    position.Teammates[Pid(4)];
    BotMain& bot = position.Init();
    EXPECT_EQ(bot.CardsPlayedByTeammates.size(), 1u);
    // A card that a teammate has used must not be played again, so it is missing from the bot's
    // own hand even though the view listed it.
    EXPECT_TRUE(bot.Cards_.GetCards(CardTypes::Reinforcement).empty());
    EXPECT_TRUE(bot.IsTeammate(Pid(3)));
    EXPECT_EQ(bot.Opponents(), std::vector{Pid(2)});
}

TEST(SearchBotEntry, TakesFoggedTerritoriesToBeAsTheDistributionLeftThem) {
    // 7 differs from the usual 2 neutral armies, so the result below can only come from this
    // setting.
    const GameZk game = TwoPlayers(MapBuilder::Line(4), [](GameSettings& s) { s.InitialNonDistributionArmies = 7; });
    GameStanding distribution = StandingBuilder(game).Own(1, {1}, 4).Fog({3, 4});
    // Makes 4 a territory that was on offer in the distribution, while 3 was not. The two kinds
    // start with different neutral armies.
    distribution.Territories.at(Tid(4)).OwnerPlayerID = TerritoryStanding::AvailableForDistribution;
    Position position(game, StandingBuilder(game).Own(1, {1}, 4).Fog({3, 4}));
    // Has to be set before Init, or the view would carry no distribution at all.
    position.Distribution = distribution;
    BotMain& bot = position.Init();
    StatelessFogRemover::RemoveFog(bot);
    // 3 was not on offer, so it is taken to be neutral with the 7 armies set above, and 4 gets the
    // number for territories in the distribution.
    EXPECT_TRUE(position.T(3).IsNeutral());
    EXPECT_EQ(position.T(3).Armies.NumArmies(), 7);
    EXPECT_EQ(position.T(4).Armies.NumArmies(), game.LinkedSettings().InitialNeutralsInDistribution);
}

TEST(SearchBotEntry, PicksTerritoriesOfValuableBonusesFirst) {
    for (const int limit : {1, 0}) {
        const GameZk game = TwoPlayers(MapBuilder::Line(5).Bonus(1, 3, {3, 4}),
                                       [&](GameSettings& s) { s.LimitDistributionTerritories = limit; });
        GameStanding distribution = StandingBuilder(game);
        for (TerritoryStanding& territory : Values(distribution.Territories)) {
            // Puts every territory on offer, so only the bot's own ranking decides the picks.
            territory.OwnerPlayerID = TerritoryStanding::AvailableForDistribution;
        }
        Position position(game, distribution);
        position.Distribution = distribution;
        // Two playing seats pick one each at the limit of 1; with no limit every territory is listed, those in no
        // bonus last and in their order.
        const std::vector<TerritoryIDType> picks = position.Bot.GetPicks(position.View());
        const std::vector<TerritoryIDType> expected =
            limit == 1 ? std::vector{Tid(3), Tid(4)} : std::vector{Tid(3), Tid(4), Tid(1), Tid(2), Tid(5)};
        EXPECT_EQ(picks, expected);
    }
}

TEST(SearchBotEntry, SaysWhichRulesItCannotPlay) {
    GameSettings settings;
    settings.OneArmyStandsGuard = true;
    settings.FogLevel = GameFogLevel::ModerateFog;
    std::string whyNot;
    // A bot without a game is enough, since both questions are answered from the settings alone.
    const BotMain bot;
    EXPECT_FALSE(bot.SupportsSettings(settings, whyNot));
    EXPECT_EQ(whyNot, "This bot only works in no fog, normal fog, or light fog.\n");
    settings.FogLevel = GameFogLevel::LightFog;
    settings.LocalDeployments = true;
    settings.OneArmyStandsGuard = false;
    // Two rules are broken this time, and each gives a line of its own. The earlier text about fog
    // is gone, so the string is replaced and not added to.
    EXPECT_FALSE(bot.SupportsSettings(settings, whyNot));
    EXPECT_EQ(whyNot,
              "This bot does not support Local Deployments\n"
              "This bot does not support games without One Army Stands Guard\n");
    settings.SetCard(CardGameReinforcement(1, 1, 1, 0, ReinforcementCardMode::Fixed, 0, 5));
    // The two rules refused just before are still in force, yet the answer is yes: recommending
    // looks at other things than supporting does. The string is also emptied, so no old reason is
    // left in it.
    EXPECT_TRUE(bot.RecommendsSettings(settings, whyNot));
    EXPECT_EQ(whyNot, "");
}

TEST(SearchBotTurn, DeploysItsWholeIncomeAndPlaysItsReinforcementCard) {
    const GameZk game = TwoPlayers(MapBuilder::Line(6).Bonus(1, 3, {1, 2}).Bonus(2, 2, {5, 6}));
    Position position(game, StandingBuilder(game).Own(1, {1, 2}, 4).Own(2, {5, 6}, 4));
    const CardInstance card{
        .ID = CardInstanceIDType(Guid::NewGuid()), .CardID = CardType::Reinforcement.CardID, .Armies = 4};
    position.Cards = {card};
    // Runs the whole turn from the view, with no part prepared by the test.
    const OrderList orders = position.Bot.GetOrders(position.View());
    int deployed = 0;
    int plays = 0;
    for (const OrderPtr& order : orders) {
        if (const auto* deploy = order->TryAs<GameOrderDeploy>()) {
            deployed += deploy->NumArmies;
            // A deploy is only legal on a territory that the bot holds in the standing it was
            // given.
            EXPECT_EQ(position.Standing.Territories.at(deploy->DeployOn).OwnerPlayerID, Pid(1));
        }
        plays += order->TryAs<GameOrderPlayCardReinforcement>() ? 1 : 0;
    }
    EXPECT_EQ(plays, 1);
    // The minimum income of 5, the bonus of 3 for holding 1 and 2, and the 4 of the card, which
    // must be played before its armies can be spent.
    EXPECT_EQ(deployed, 5 + 3 + 4);
}

// The bot holds 1 to 3 of a line 1 to 4, and 1 also borders 3; its opponent holds 4.
TEST(SearchBotTasks, ABadTransferTakesTheDeploymentOfItsSourceAlong) {
    struct Row {
        std::string Case;
        int From;
        // Armies of each deploy on From, in the order they are added.
        std::vector<int> Deploys;
        std::vector<std::pair<int, int>> Transfers;  // target, armies
        std::vector<int> TransfersAfter;
        std::vector<int> DeploysAfter;
        std::vector<std::pair<int, int>> NewDeploys;  // territory, armies
    };
    // A transfer hands the armies deployed on its source to its target. In the first row 4 of the
    // 6 are deployed on 2 instead, so 2 still move. In the second a transfer of 3 empties the
    // deploy of 2 and takes 1 from the one of 5. In the third the first transfer uses up all 4, so
    // the second keeps its 5 and adds a deploy of 0. Transfers of one army and attacks on the
    // opponent are left alone.
    for (const Row& row : {
             Row{"more than the deployment", 1, {4}, {{2, 6}}, {2}, {0}, {{2, 4}}},
             Row{"deploys emptied in order", 1, {2, 5}, {{2, 3}}, {0}, {0, 4}, {{2, 3}}},
             Row{"a second transfer finds nothing left", 1, {4}, {{2, 5}, {3, 5}}, {1, 5}, {0}, {{2, 4}, {3, 0}}},
             Row{"one army", 1, {4}, {{2, 1}}, {1}, {4}, {}},
             Row{"no deployment", 1, {}, {{2, 4}}, {4}, {}, {}},
             Row{"an attack", 3, {4}, {{4, 6}}, {6}, {4}, {}},
         }) {
        const GameZk game = TwoPlayers(MapBuilder::Line(4).Connect(1, {3}));
        Position position(game, StandingBuilder(game).Own(1, {1, 2, 3}, 5).Own(2, {4}, 5));
        BotMain& bot = position.Init();
        Moves moves;
        std::vector<DeployPtr> deploys;
        for (const int armies : row.Deploys) {
            // The pointers are kept, so the same orders can be read again after the task has
            // changed them in place.
            deploys.push_back(moves.Add<BotOrderDeploy>(bot.MyID(), &position.T(row.From), armies));
        }
        std::vector<MovePtr> transfers;
        for (const auto& [to, armies] : row.Transfers) {
            transfers.push_back(moves.Add<BotOrderAttackTransfer>(bot.MyID(), &position.T(row.From), &position.T(to),
                                                                  Armies(armies), "test"));
        }
        // The task works with what is recorded on the map, so the moves have to be committed
        // first.
        MovesCommitter::CommittMoves(bot, moves);

        DeleteBadMovesTask::DeleteBadTransferMoves(bot, moves);
        std::vector<int> transfersAfter;
        for (const MovePtr& transfer : transfers) {
            transfersAfter.push_back(transfer->Armies.NumArmies());
        }
        std::vector<int> deploysAfter;
        for (const DeployPtr& deploy : deploys) {
            deploysAfter.push_back(deploy->Armies);
        }
        std::vector<std::pair<int, int>> added;
        for (const DeployPtr& deploy : moves.Deploys()) {
            // Deploys on the source are the old ones, so what is left are those that the task
            // added.
            if (deploy->Territory->ID != Tid(row.From)) {
                added.emplace_back(deploy->Territory->ID.GetValue(), deploy->Armies);
                // A new deploy has to be entered on its territory as well as in the list, or later
                // counts of that territory's armies would miss it.
                EXPECT_EQ(deploy->Territory->Deployment.back(), deploy) << row.Case << ": recorded where it goes";
            }
        }
        EXPECT_EQ(transfersAfter, row.TransfersAfter) << row.Case;
        EXPECT_EQ(deploysAfter, row.DeploysAfter) << row.Case;
        EXPECT_EQ(added, row.NewDeploys) << row.Case;
        // A deploy brought down to 0 is kept and not removed, so the number recorded on the source
        // is unchanged.
        EXPECT_EQ(position.T(row.From).Deployment.size(), row.Deploys.size()) << row.Case << ": emptied deploys stay";
    }
}

// The bot holds 1 to 3 of a line 1 to 4 and 2 also borders 4, which its opponent holds.
TEST(SearchBotTransfers, JoinStacksOnTheMostValuableFrontAndMoveTheRestTowardsIt) {
    // The two values lie on either side of the limit of one million.
    for (const int frontValue : {999'999, 1'000'000}) {
        const GameZk game = TwoPlayers(MapBuilder::Line(4).Connect(2, {4}));
        Position position(game, StandingBuilder(game).Own(1, {1, 2, 3}, 5).Own(2, {4}, 5));
        BotMain& bot = position.Init();
        position.T(2).DefenceTerritoryValue = frontValue;
        // Territory 3 is the stronger front in both runs, so a move from 2 to 3 depends on the
        // value of 2 alone.
        position.T(3).DefenceTerritoryValue = 2'000'000;
        std::vector<std::pair<int, int>> joins;
        for (const MovePtr& move : TransferMovesChooser::CalculateJoinStackMoves(bot)->AttackTransfers()) {
            joins.emplace_back(move->From->ID.GetValue(), move->To->ID.GetValue());
            // 5 armies less the one on guard.
            EXPECT_EQ(move->Armies.NumArmies(), 4);
            EXPECT_EQ(move->Source, "TransferMovesChooser1");
        }
        // A front of a million or more is never a source; below that it still joins the stronger front.
        const std::vector<std::pair<int, int>> expected = frontValue < 1'000'000
                                                              ? std::vector<std::pair<int, int>>{{2, 3}, {1, 2}}
                                                              : std::vector<std::pair<int, int>>{{1, 2}};
        EXPECT_EQ(joins, expected) << frontValue;
    }

    const GameZk game = TwoPlayers(MapBuilder::Line(5));
    Position position(game, StandingBuilder(game).Own(1, {1, 2, 3, 4}, 5).Own(2, {5}, 5));
    BotMain& bot = position.Init();
    // Only Init has run in this position and not a whole turn, so the map the chooser works with
    // is put in place by hand.
    bot.ExpansionMap = bot.VisibleMap->GetMapCopy();
    for (const int id : {1, 2, 3, 4}) {
        // Gives 4, 3, 2, 1 for territories 1 to 4, so the distance falls by one with each step
        // towards the opponent on 5.
        position.T(id).DistanceToOpponentBorder = 4 - id + 1;
        position.T(id).DistanceToImportantOpponentBorder = 4 - id + 1;
    }
    std::vector<std::pair<int, int>> steps;
    for (const MovePtr& move : TransferMovesChooser::CalculateTransferMoves2(bot)->AttackTransfers()) {
        steps.emplace_back(move->From->ID.GetValue(), move->To->ID.GetValue());
        EXPECT_EQ(move->Source, "TransferMovesChooser2");
    }
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {3, 4}})) << "4 borders the opponent and stays";

    // Rule by rule; a complete tie goes to the second, and so does equal strength.
    BotTerritory& first = position.T(2);
    BotTerritory& second = position.T(3);
    // Starts both from a complete tie: the same armies and every distance unreachable. The changes
    // below then break it one rule at a time.
    for (BotTerritory* territory : {&first, &second}) {
        territory->DistanceToUnimportantSpot = territory->DistanceToImportantSpot =
            territory->DistanceToHighlyImportantSpot = territory->DistanceToOpponentBorder =
                territory->DistanceToImportantOpponentBorder = DistanceCalculator::kUnreachable;
    }
    // Unreachable is a very large number, and adding to it must not run over into a negative
    // distance that would look like the nearest of all.
    EXPECT_EQ(TransferMovesChooser::GetAdjustedDistance(first), DistanceCalculator::kUnreachable) << "no wrap";
    EXPECT_EQ(TransferMovesChooser::GetCloserTerritory(&first, &second), &second);
    // 6 against 5 with all distances still equal, so strength decides.
    first.Armies = Armies(6);
    EXPECT_EQ(TransferMovesChooser::GetCloserTerritory(&first, &second), &first) << "the stronger";
    // A known distance to an important spot now outweighs the stronger stack of the other.
    second.DistanceToImportantSpot = 9;
    EXPECT_EQ(TransferMovesChooser::GetCloserTerritory(&first, &second), &second) << "the nearer important spot";
    // A way of 5 to an unimportant spot adjusts to 11, which is still lower than what the 9 to an
    // important spot comes to for the other. So the choice turns back to the first.
    first.DistanceToUnimportantSpot = 5;
    EXPECT_EQ(TransferMovesChooser::GetAdjustedDistance(first), 11);
    EXPECT_EQ(TransferMovesChooser::GetCloserTerritory(&first, &second), &first) << "the lower adjusted distance";
}

// The bot holds 1 and 3 of a line 1 to 3 and attacks 2, which its opponent holds, from 3.
TEST(SearchBotTasks, IdleArmiesJoinOnlySeriousAttacks) {
    struct Row {
        std::string Case;
        // Armies on territory 1. One of them always stays, so 3 give 2 that could join and 2 give
        // only one.
        int ArmiesOnOne;
        int Attack;
        AttackMessage Message;
        std::vector<std::pair<int, int>> Joins;  // from, armies
        // What the second task is expected to send, from and armies as above.
        std::vector<std::pair<int, int>> Idle;
    };
    // Territory 3 has 6 armies: one on guard and 3 in the attack leave 2 idle, which explains its
    // entries. Territory 1 can join an attack with 2 armies, but the task for idle armies does not
    // send it, as no attack goes out from there yet.
    for (const Row& row : {
             Row{"both join", 3, 3, AttackMessage::None, {{1, 2}, {3, 2}}, {{3, 2}}},
             Row{"one idle army is not enough to join", 2, 3, AttackMessage::None, {{3, 2}}, {{3, 2}}},
             Row{"a try-out draws nobody", 3, 3, AttackMessage::TryoutAttack, {}, {}},
             Row{"nor does a single army", 3, 1, AttackMessage::None, {}, {}},
         }) {
        const GameZk game = TwoPlayers(MapBuilder::Line(3));
        Position position(game, StandingBuilder(game).Own(1, {1}, row.ArmiesOnOne).Own(1, {3}, 6).Own(2, {2}, 5));
        BotMain& bot = position.Init();
        auto attack = std::make_shared<BotOrderAttackTransfer>(bot.MyID(), &position.T(3), &position.T(2),
                                                               Armies(row.Attack), "test");
        attack->Message = row.Message;
        // Both tasks look for attacks already committed to the map, so it is recorded there and
        // not only created.
        MovesCommitter::CommittAttackTransferMove(bot, attack);
        // Lists the source and size of each move and checks on the way that all of them strike 2
        // and carry the name of their task.
        const auto list = [&](const MovesPtr& moves, std::string_view source) {
            std::vector<std::pair<int, int>> found;
            for (const MovePtr& move : moves->AttackTransfers()) {
                found.emplace_back(move->From->ID.GetValue(), move->Armies.NumArmies());
                EXPECT_EQ(move->To, &position.T(2)) << row.Case;
                EXPECT_EQ(move->Source, source) << row.Case;
            }
            return found;
        };
        EXPECT_EQ(list(JoinInAttacksTask::CalculateJoinInAttacksTask(bot), "JoinInAttacksTask"), row.Joins) << row.Case;
        // The plan of the first task was only read and never committed, so the 2 idle armies on 3
        // are still there for this one.
        EXPECT_EQ(list(MoveIdleArmiesTask::CalculateMoveIdleArmiesTask(bot), "MoveIdleArmiesTask1"), row.Idle)
            << row.Case;
    }
}

// The bot holds 1 to 5 of a line, each also next to the neutral 6; its opponent holds 7 beyond 6, and 8 next to 5.
TEST(SearchBotTasks, DelayARiskyAttackWithOneArmyTransfersFromQuietTerritories) {
    struct Row {
        std::string Case;
        int Attack;
        int OneArmyMoves;
        // The number of safe moves aimed at from quiet territories, those already planned
        // included.
        int MaxMoves;
        // The least number, for which even territories at the front may be used.
        int MinMoves;
        std::string Source;
        std::vector<std::pair<int, int>> Transfers;  // from, to
    };
    // The moves planned already count: the attack and 2 probes make 3, so 4 are missing from 7,
    // while the attack and 6 probes make 7 and need none. In the last row the attack alone is one
    // short of the least number of 2, and a maximum of 0 rules out the quiet territories, so 5 at
    // the front sends one army. The attack with 20 against 5 is sure enough to need no delay.
    for (const Row& row : {
             Row{"three safe moves leave four", 2, 2, 7, 1, "DelayTask", {{1, 2}, {2, 1}, {2, 3}, {3, 2}}},
             Row{"a strong attack needs no delay", 20, 2, 7, 1, "", {}},
             Row{"seven safe moves are enough", 2, 6, 7, 1, "", {}},
             Row{"the front makes up the least number", 2, 0, 0, 2, "DelayTask2", {{5, 4}}},
         }) {
        const GameZk game = TwoPlayers(MapBuilder::Line(5).Connect(6, {1, 2, 3, 4, 5, 7}).Connect(8, {5}));
        Position position(game, StandingBuilder(game).Own(1, {1, 2, 3, 4, 5}, 3).Own(2, {7, 8}, 5));
        BotMain& bot = position.Init();
        Moves moves;
        // The attack on an opponent counts among the safe moves, as do moves of one army.
        moves.Add<BotOrderAttackTransfer>(bot.MyID(), &position.T(5), &position.T(7), Armies(row.Attack), "attack");
        // These only fill up the count of safe moves; whether they achieve anything does not
        // matter.
        for (int i = 0; i < row.OneArmyMoves; ++i) {
            moves.Add<BotOrderAttackTransfer>(bot.MyID(), &position.T(1), &position.T(6), Armies(1), "probe");
        }
        std::vector<std::pair<int, int>> added;
        for (const MovePtr& move :
             DelayTask::CalculateDelayTask(bot, moves, row.MaxMoves, row.MinMoves)->AttackTransfers()) {
            added.emplace_back(move->From->ID.GetValue(), move->To->ID.GetValue());
            // A single army is the cheapest order there is, and it still takes up a turn in the
            // order of moves.
            EXPECT_EQ(move->Armies.NumArmies(), 1) << row.Case;
            EXPECT_EQ(move->Source, row.Source) << row.Case;
        }
        EXPECT_EQ(added, row.Transfers) << row.Case;
    }
}

TEST(SearchBotEntry, DescribesItsTurnInTheLog) {
    // Three players, so that the log has more than one opponent to describe.
    const GameZk game = GameBuilder(MapBuilder::Line(5).Bonus(1, 2, {4}).Bonus(2, 3, {5}))
                            .Player(1)
                            .AI(2)
                            .AI(3)
                            .TurnsPlayed(4)
                            .Settings([](GameSettings& settings) { settings.OneArmyStandsGuard = true; });
    Position position(game, StandingBuilder(game).Own(1, {1}, 3).Own(3, {2}, 2).Own(2, {4, 5}, 4));
    std::vector<std::string> lines;
    // The callback writes to a local list, so it must not stay installed after this test has
    // ended.
    AILog::SetCaptureLog([&](std::string_view area, std::string_view text) {
        // Other areas also write to the log during a turn, and only this one is compared.
        if (area == "Debug") {
            lines.emplace_back(text);
        }
    });
    position.Bot.GetOrders(position.View());
    // Taken out again before the checks, so a failing one cannot leave a callback behind that
    // refers to a list that is gone.
    AILog::SetCaptureLog(nullptr);
    // Four turns played make this the fifth. There is one line of bonuses for each opponent: 2
    // holds both, and the line for 3 is there but empty. Every entry is followed by a comma and a
    // space, the last one too.
    const std::vector<std::string> expected{
        "========================= NumTurns=5 ==========================",
        "Opponent owns Bonuses: Bonus 1, Bonus 2, ",
        "Opponent owns Bonuses: ",
        "Territories:",
        "Territory 1: (Me | False)  --> 3",
        "Territory 2: (fog | False)  --> 2",
        "Territory 3: (neutral | False)  --> 2",
        "Territory 4: (opponent | False)  --> 4",
        "Territory 5: (opponent | False)  --> 4",
    };
    EXPECT_EQ(lines, expected);
}

TEST(SearchBotEntry, NamesEveryCardItCannotPlayInOrder) {
    GameSettings settings;
    for (const CardType& card : CardType::All()) {
        // Only the presence of a card in the table matters for the question, so no settings are
        // given for it.
        settings.Cards.insert_or_assign(card.CardID, nullptr);
    }
    std::string whyNot;
    // A temporary bot will do, as nothing but the settings is looked at.
    EXPECT_FALSE(BotMain().RecommendsSettings(settings, whyNot));
    // One line for each of the ten cards refused, in a fixed order. Reinforcement is not among
    // them, in line with the test above that recommends a game with that card.
    EXPECT_EQ(whyNot,
              "This bot does not understand how to play Blockade cards.\n"
              "This bot does not understand how to play Bomb cards.\n"
              "This bot does not understand how to play Diplomacy cards.\n"
              "This bot does not understand how to play Emergency Blockade cards.\n"
              "This bot does not understand how to play Sanctions cards.\n"
              "This bot does not understand how to play Airlift cards.\n"
              "This bot does not understand how to play Gift cards.\n"
              "This bot does not understand how to play Reconnaissance cards.\n"
              "This bot does not understand how to play Spy cards.\n"
              "This bot does not understand how to play Surveillance cards.\n");
}

}  // namespace
}  // namespace quorvel::test
