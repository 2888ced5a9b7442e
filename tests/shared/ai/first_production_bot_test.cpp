#include <set>

#include <gtest/gtest.h>

#include "shared/ai/first_production_bot/bot_main.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/guid.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/hand_orders.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/orders/teammate_orders.hpp"
#include "shared/model/units/special_unit.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

CardInstance HeldCard(const CardType& kind, std::optional<int> armies = std::nullopt) {
    return {.ID = CardInstanceIDType(Guid::NewGuid()), .CardID = kind.CardID, .Armies = armies};
}

/// One turn of the first production bot for player 1, and what its orders come to.
struct FirstBotTurn {
    GameZk Game;
    GameStanding Standing;
    Dictionary<PlayerIDType, PlayerIncome> Incomes;
    Dictionary<PlayerIDType, TeammateOrders> Teammates;
    std::vector<CardInstance> Cards;
    int CardsMustPlay = 0;
    OrderList Orders;

    FirstBotTurn(GameZk game, GameStanding standing, std::optional<int> income = std::nullopt)
        : Game(std::move(game)), Standing(std::move(standing)) {
        PlayerIncome ours = Game.Players.at(Pid(1)).Income(0, Standing);
        if (income) {
            ours = PlayerIncome();
            ours.FreeArmies = *income;
        }
        Incomes.emplace(Pid(1), ours);
    }

    int BaseIncome() const { return Incomes.at(Pid(1)).Total(); }

    FirstBotTurn& Play() {
        const BotView view{.Game = Game,
                           .Settings = Game.LinkedSettings(),
                           .Map = Game.LinkedMap(),
                           .PlayerID = Pid(1),
                           .Standing = Standing,
                           .TeammatesOrders = &Teammates,
                           .Incomes = Incomes,
                           .Cards = Cards,
                           .CardsMustPlay = CardsMustPlay};
        Orders = Prod1::BotMain().GetOrders(view);
        return *this;
    }

    int Deployed() const {
        int total = 0;
        for (const OrderPtr& order : Orders) {
            if (const auto* deploy = order->TryAs<GameOrderDeploy>()) {
                total += deploy->NumArmies;
            }
        }
        return total;
    }

    int DeployedOn(int territory) const {
        for (const OrderPtr& order : Orders) {
            if (const auto* deploy = order->TryAs<GameOrderDeploy>(); deploy && deploy->DeployOn == Tid(territory)) {
                return deploy->NumArmies;
            }
        }
        return 0;
    }

    const GameOrderAttackTransfer* Move(int from, int to) const {
        for (const OrderPtr& order : Orders) {
            if (const auto* move = order->TryAs<GameOrderAttackTransfer>();
                move && move->From == Tid(from) && move->To == Tid(to)) {
                return move;
            }
        }
        return nullptr;
    }

    std::vector<std::pair<int, int>> Moves() const {
        std::vector<std::pair<int, int>> moves;
        for (const OrderPtr& order : Orders) {
            if (const auto* move = order->TryAs<GameOrderAttackTransfer>()) {
                moves.emplace_back(move->From.GetValue(), move->To.GetValue());
            }
        }
        return moves;
    }

    /// "reinforcement" for each card played, the card's kind for each discarded, in the order of the orders.
    std::vector<std::string> CardOrders() const {
        std::vector<std::string> cards;
        for (const OrderPtr& order : Orders) {
            if (order->TryAs<GameOrderPlayCardReinforcement>()) {
                cards.emplace_back("reinforcement");
            } else if (const auto* discard = order->TryAs<GameOrderDiscard>()) {
                const auto held = std::ranges::find(Cards, discard->CardInstanceID, &CardInstance::ID);
                cards.emplace_back(CardType::GetByID(held->CardID).Name);
            }
        }
        return cards;
    }
};

// Every reinforcement card is played whatever the limit asks; other cards are only discarded, the first first, and
// only as many as the limit still asks after the reinforcements.
TEST(FirstProductionBotCards, PlaysEveryReinforcementAndDiscardsOnlyWhatTheLimitAsks) {
    const GameZk game = GameBuilder(MapBuilder::Line(3)).AI(1).AI(2);
    const GameStanding standing = StandingBuilder(game).Own(1, {1}, 3).Own(2, {3}, 3);
    const CardInstance spy = HeldCard(CardType::Spy);
    const CardInstance bomb = HeldCard(CardType::Bomb);
    const CardInstance gift = HeldCard(CardType::Gift);
    const struct {
        std::vector<CardInstance> Cards;
        int MustPlay;
        std::vector<std::string> Orders;
        int Raised;
    } cases[] = {
        {{HeldCard(CardType::Reinforcement, 5), spy, HeldCard(CardType::Reinforcement, 5)},
         1,
         {"reinforcement", "reinforcement"},
         10},
        {{spy, bomb, gift}, 2, {"Spy Card", "Bomb Card"}, 0},
        {{spy, bomb}, 0, {}, 0},
    };
    for (const auto& c : cases) {
        FirstBotTurn turn(game, standing);
        turn.Cards = c.Cards;
        turn.CardsMustPlay = c.MustPlay;
        turn.Play();
        EXPECT_EQ(turn.CardOrders(), c.Orders) << c.Cards.size() << " must play " << c.MustPlay;
        EXPECT_EQ(turn.Deployed(), turn.BaseIncome() + c.Raised) << "the played cards are deployed too";
    }
}

TEST(FirstProductionBotCards, LeavesTheCardsToAHumanTeammateStillDecidingAndThoseATeammateUsed) {
    const CardInstance spy = HeldCard(CardType::Spy);
    const CardInstance reinforcement = HeldCard(CardType::Reinforcement, 4);
    const GameZk game = GameBuilder(MapBuilder::Line(4)).AI(1, 0).Player(3, 0).AI(2, 1);
    FirstBotTurn turn(game, StandingBuilder(game).Own(1, {1}, 3).Own(3, {2}, 3).Own(2, {4}, 3));
    turn.Cards = {reinforcement, spy};
    turn.CardsMustPlay = 2;
    EXPECT_EQ(turn.Play().CardOrders(), std::vector<std::string>()) << "the human still chooses the team's cards";

    turn.Game.Players.at(Pid(3)).HasCommittedOrders = true;
    OrderList teammates;
    teammates.push_back(std::make_shared<GameOrderDiscard>(Pid(3), reinforcement.ID));
    turn.Teammates[Pid(3)].Orders = std::move(teammates);
    EXPECT_EQ(turn.Play().CardOrders(), std::vector<std::string>{"Spy Card"})
        << "the reinforcement that the teammate threw away is neither played nor thrown away again";
}

// Territory 1 of ours touches the neutral 2, alone in a bonus worth 5 (a weight of 15 - 2), and the neutral 3, in no
// bonus (a weight of 0). The richer one is tried first, and a target that the armies left cannot take ends the
// expansion: a cheaper target further down the list is not tried.
TEST(FirstProductionBot, ExpandsByWeightAndStopsAtTheFirstTargetItCannotAfford) {
    const GameZk game = GameBuilder(MapBuilder().Connect(1, {2, 3}).Connect(3, {4}).Bonus(1, 5, {2}))
                            .AI(1)
                            .AI(2)
                            .Settings([](GameSettings& s) { s.OneArmyStandsGuard = true; });
    const GameStanding standing = StandingBuilder(game).Own(1, {1}, 1).Own(0, {2}, 2).Own(0, {3}, 1).Own(2, {4}, 1);

    // Taking 2 needs 4 attackers and so 4 armies deployed; 2 armies do not reach, and 3 is left alone.
    FirstBotTurn poor(game, standing, 2);
    EXPECT_EQ(poor.Play().Moves(), (std::vector<std::pair<int, int>>{}));
    EXPECT_EQ(poor.DeployedOn(1), 2);

    // With 5, 2 is taken with 4 (one army stays), and the last army cannot pay for 3 but joins the attack.
    FirstBotTurn rich(game, standing, 5);
    rich.Play();
    EXPECT_EQ(rich.Moves(), (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(rich.DeployedOn(1), 5);
    ASSERT_NE(rich.Move(1, 2), nullptr);
    EXPECT_EQ(rich.Move(1, 2)->NumArmies.NumArmies(), 1 + 5);
    EXPECT_TRUE(rich.Move(1, 2)->AttackTeammates) << "expansion may pass through a teammate's territory";
}

// Bonus {1, 2, 3} is held by the team, one army on each. Its larger share takes over the rest with two armies, and
// may attack its teammate to do so; the smaller share leaves it.
TEST(FirstProductionBot, TheLargerShareOfASplitTeamBonusTakesItOver) {
    const GameZk game = GameBuilder(MapBuilder::Line(5).Bonus(1, 3, {1, 2, 3}))
                            .AI(1, 0)
                            .AI(3, 0)
                            .AI(2, 1)
                            .Settings([](GameSettings& s) { s.OneArmyStandsGuard = true; });
    {
        FirstBotTurn turn(game, StandingBuilder(game).Own(1, {1, 2}, 1).Own(3, {3}, 1).Own(3, {4}, 3).Own(2, {5}, 1));
        turn.Play();
        const GameOrderAttackTransfer* takeover = turn.Move(2, 3);
        ASSERT_NE(takeover, nullptr);
        EXPECT_TRUE(takeover->AttackTeammates);
        EXPECT_GE(takeover->NumArmies.NumArmies(), 2);
        EXPECT_GE(turn.DeployedOn(2), 2);
    }
    {
        FirstBotTurn turn(game, StandingBuilder(game).Own(1, {1}, 1).Own(3, {2, 3}, 1).Own(3, {4}, 3).Own(2, {5}, 1));
        turn.Play();
        for (const OrderPtr& order : turn.Orders) {
            if (const auto* move = order->TryAs<GameOrderAttackTransfer>()) {
                EXPECT_FALSE(move->AttackTeammates) << move->From.GetValue() << " to " << move->To.GetValue();
            }
        }
    }
}

// 1 - 2 - 3 on a line with the commander on 2, next to the enemy's 3: it goes back to 1, two steps from the enemy,
// with all the armies that stand on 2.
TEST(FirstProductionBot, TheCommanderWithdrawsFromTheEnemyWithItsTerritorysArmies) {
    const GameZk game = GameBuilder(MapBuilder::Line(3)).AI(1).AI(2).Settings([](GameSettings& s) {
        s.OneArmyStandsGuard = true;
        s.Commanders = true;
    });
    const GameStanding standing =
        StandingBuilder(game).Own(1, {1}, 5).Own(1, {2}, 3).Unit(2, Commander::Create(Pid(1))).Own(2, {3}, 9);
    FirstBotTurn turn(game, standing, 0);
    turn.Play();
    const GameOrderAttackTransfer* flight = turn.Move(2, 1);
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->NumArmies.NumArmies(), 3);
    ASSERT_EQ(flight->NumArmies.SpecialUnits().size(), 1u);
    EXPECT_EQ(flight->NumArmies.SpecialUnits().front()->Kind(), SpecialUnitKind::Commander);
}

/// Player 1's picks on a line of ten territories, all of them free.
std::vector<TerritoryIDType> PicksOnALineOfTen(int limit) {
    GameZk game = GameBuilder(MapBuilder::Line(10)).AI(1).AI(2).AI(3).Settings([limit](GameSettings& s) {
        s.LimitDistributionTerritories = limit;
    });
    // Player 3 was invited and has not joined: it takes no territories.
    game.Players.at(Pid(3)).State = GamePlayerState::Invited;
    GameStanding distribution = StandingBuilder(game);
    for (TerritoryStanding& territory : Values(distribution.Territories)) {
        territory.OwnerPlayerID = TerritoryStanding::AvailableForDistribution;
    }
    const BotView view{.Game = game,
                       .Settings = game.LinkedSettings(),
                       .Map = game.LinkedMap(),
                       .PlayerID = Pid(1),
                       .Standing = distribution,
                       .DistributionStanding = &distribution};
    return Prod1::BotMain().GetPicks(view);
}

// The picks grow as one cluster from a random seed, as many as the limit gives each playing player.
TEST(FirstProductionBot, PicksOneClusterOfTheLimitTimesThePlayingPlayers) {
    for (int draw = 0; draw < 20; ++draw) {
        const std::vector<TerritoryIDType> picks = PicksOnALineOfTen(2);
        ASSERT_EQ(picks.size(), 4u) << "two players play, two picks each";
        std::set<int> numbers;
        for (const TerritoryIDType id : picks) {
            numbers.insert(id.GetValue());
        }
        ASSERT_EQ(numbers.size(), 4u) << "no territory twice";
        EXPECT_EQ(*numbers.rbegin() - *numbers.begin(), 3) << "four neighbours in a row";
    }
    const std::vector<TerritoryIDType> all = PicksOnALineOfTen(0);
    EXPECT_EQ(std::set(all.begin(), all.end()).size(), 10u) << "without a limit, every territory once";
    EXPECT_EQ(all.size(), 10u);
}

}  // namespace
}  // namespace quorvel::test
