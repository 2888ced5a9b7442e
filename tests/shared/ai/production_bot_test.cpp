#include <limits>

#include <gtest/gtest.h>

#include "shared/ai/production/bot_main.hpp"
#include "shared/ai/production/bot_state.hpp"
#include "shared/ai/production/defend_attack.hpp"
#include "shared/ai/production/expand.hpp"
#include "shared/ai/production/finishing.hpp"
#include "shared/ai/production/map_analysis.hpp"
#include "shared/ai/production/multi_attack_expand.hpp"
#include "shared/ai/production/stages.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/hand_orders.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/orders/teammate_orders.hpp"
#include "shared/model/units/bosses.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

TEST(ProductionBot, GuessesFoggedArmiesFromWhatItKnows) {
    const GameZk game = GameBuilder(MapBuilder::Line(6)).Player(1).AI(2).Settings([](GameSettings& s) {
        s.OneArmyStandsGuard = true;
        s.InitialPlayerArmiesPerTerritory = 3;
        s.InitialNeutralsInDistribution = 4;
        s.InitialNonDistributionArmies = 2;
    });
    // At the start 2 was still to be picked, 3 neutral and 4 and 5 had been given to player 2, as a mod may do.
    const GameStanding atStart =
        StandingBuilder(game).Own(1, {1}, 5).Own(-2, {2}).Own(0, {3}, 7).Own(2, {4}, 6).Own(2, {5}, 9).Fog({5});
    // Now 6 is visibly player 2's, and all the others but our own lie in the fog.
    const GameStanding now = StandingBuilder(game).Own(1, {1}, 5).Own(2, {6}, 8).Fog({2, 3, 4, 5}).Build();

    const struct {
        int Territory;
        const GameStanding* Distribution;
        int Guess;
    } cases[] = {
        {1, &atStart, 5}, {6, &atStart, 8}, {2, &atStart, 4}, {3, &atStart, 7},
        {4, &atStart, 6}, {5, &atStart, 2}, {3, nullptr, 2},
    };
    for (const auto& [territory, distribution, guess] : cases) {
        const BotView view{.Game = game,
                           .Settings = game.LinkedSettings(),
                           .Map = game.LinkedMap(),
                           .PlayerID = Pid(1),
                           .Standing = now,
                           .DistributionStanding = distribution};
        const Prod::BotState bot(view, false);
        EXPECT_EQ(Prod::ExpansionHelper::GuessNumberOfArmies(bot, Tid(territory)).NumArmies(), guess) << territory;
    }

    GameStanding opponentHidden = now;
    opponentHidden.Territories.at(Tid(6)).NumArmies = Armies::CreateFogged();
    const BotView view{.Game = game,
                       .Settings = game.LinkedSettings(),
                       .Map = game.LinkedMap(),
                       .PlayerID = Pid(1),
                       .Standing = opponentHidden,
                       .DistributionStanding = &atStart};
    EXPECT_EQ(Prod::ExpansionHelper::GuessNumberOfArmies(Prod::BotState(view, false), Tid(6)).NumArmies(), 1);
}

/// The production bot of player 1, before it is asked anything.
Prod::BotState PlannerOn(const GameZk& game, const GameStanding& standing) {
    return Prod::BotState(BotView{.Game = game,
                                  .Settings = game.LinkedSettings(),
                                  .Map = game.LinkedMap(),
                                  .PlayerID = Pid(1),
                                  .Standing = standing},
                          false);
}

TEST(ProductionBot, PlansTheArmiesThatACaptureTakes) {
    const struct {
        RoundingModeEnum Rounding;
        double Luck;
        int Defenders;
        int Needed;
    } cases[] = {
        {RoundingModeEnum::StraightRound, 0, 0, 0},         {RoundingModeEnum::StraightRound, 0, 1, 2},
        {RoundingModeEnum::WeightedRandom, 0, 1, 3},        {RoundingModeEnum::StraightRound, 0, 2, 3},
        {RoundingModeEnum::WeightedRandom, 0, 2, 4},        {RoundingModeEnum::StraightRound, 0, 10, 16},
        {RoundingModeEnum::WeightedRandom, 0, 10, 17},      {RoundingModeEnum::WeightedRandom, 0.16, 20, 35},
        {RoundingModeEnum::WeightedRandom, 0.16, 100, 170},
    };
    for (const auto& [rounding, luck, defenders, needed] : cases) {
        const GameZk game = GameBuilder(MapBuilder::Line(6)).Player(1).AI(2).Settings([&](GameSettings& s) {
            s.OffenseKillRate = 0.6;
            s.DefenseKillRate = 0.7;
            s.RoundingMode = rounding;
            s.LuckModifier = luck;
        });
        const GameStanding standing = StandingBuilder(game).Own(1, {1}).Own(2, {6});
        const Prod::BotState bot = PlannerOn(game, standing);
        EXPECT_EQ(bot.ArmiesToTake(Armies(defenders)), needed) << defenders << " luck " << luck;
        EXPECT_EQ(bot.ArmiesToTakeMultiAttack(std::array{Armies(defenders)}), needed);
    }
}

TEST(ProductionBot, WeighsABonusByItsWorthAndWhatStandsInTheWay) {
    const GameZk game =
        GameBuilder(MapBuilder::Line(6).Bonus(1, 3, {2, 3, 4})).Player(1).AI(2).Settings([](GameSettings& s) {
            s.DefenseKillRate = 0.7;
        });
    const GameStanding standing = StandingBuilder(game).Own(1, {1}).Own(0, {2, 3, 4}, 2).Own(2, {6});
    const Prod::BotState bot = PlannerOn(game, standing);
    const TerritoryTest weOwn = [&](TerritoryIDType id) { return standing.Territories.at(id).OwnerPlayerID == Pid(1); };

    EXPECT_FALSE(bot.IsFFA);
    EXPECT_FLOAT_EQ(Prod::ExpansionHelper::WeighBonus(bot, BonusIDType(1), weOwn, 1), 1003);
    EXPECT_FLOAT_EQ(Prod::ExpansionHelper::WeighMultipleBonuses(std::array{10.0f, 5.0f, -3.0f}), 10.5f);
    EXPECT_FLOAT_EQ(Prod::ExpansionHelper::WeighMultipleBonuses(std::array{8.0f}), 8);
    EXPECT_FLOAT_EQ(Prod::ExpansionHelper::WeighMultipleBonuses({}), 0);

    // The bonus falls one territory a turn, the last of them at the end of the line.
    const std::optional<Prod::BonusPath> path = Prod::BonusPath::TryCreate(bot, BonusIDType(1), weOwn);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->TurnsToTakeByDistance, 3);
    EXPECT_EQ(path->TerritoriesOnCriticalPath, (TerritorySet{Tid(2), Tid(3), Tid(4)}));
    EXPECT_FALSE(Prod::BonusPath::TryCreate(bot, BonusIDType(1), [](TerritoryIDType) { return false; }));

    using Prod::CaptureTerritories;
    EXPECT_FALSE(CaptureTerritories::TryFindTurnsToTake(bot, *path, 0, 5, std::array{2, 2, 2}, 3));
    EXPECT_FALSE(CaptureTerritories::TryFindTurnsToTake(bot, *path, 0, 0, std::array{2, 2, 2}));
    const std::optional<CaptureTerritories> nothingLeft =
        CaptureTerritories::TryFindTurnsToTake(bot, Prod::BonusPath{}, 7, 0, {});
    ASSERT_TRUE(nothingLeft);
    EXPECT_EQ(nothingLeft->NumTurns, 0);
    EXPECT_EQ(nothingLeft->ArmiesNeededToDeploy, -7);
}

TEST(ProductionBot, MeasuresHowFarTheEnemyIsAndWhoMayHoldABonus) {
    // 1 and 2 are ours, 3 is neutral, 4 lies in the fog, 5 and 6 are player 2's, 7 to 9 are player 3's.
    const GameZk game = GameBuilder(MapBuilder::Line(9).Bonus(1, 2, {4, 5}).Bonus(2, 2, {3, 4}).Bonus(3, 2, {5, 7}))
                            .Player(1)
                            .AI(2)
                            .AI(3);
    const GameStanding standing =
        StandingBuilder(game).Own(1, {1, 2}).Own(0, {3}).Own(2, {4, 5, 6}).Own(3, {7, 8, 9}).Fog({4});
    const Prod::BotState bot = PlannerOn(game, standing);

    EXPECT_TRUE(bot.IsFFA);
    EXPECT_EQ(bot.DistanceFromEnemy(Tid(5)), 0);
    EXPECT_EQ(bot.DistanceFromEnemy(Tid(2)), 2);
    EXPECT_EQ(bot.DistanceFromEnemy(Tid(1)), 3);
    EXPECT_EQ(bot.TerritoriesNotNearOpponent(0), (TerritoryList{Tid(1), Tid(2)}));
    EXPECT_EQ(bot.TerritoriesNotNearOpponent(3), (TerritoryList{Tid(1)}));
    EXPECT_EQ(bot.TerritoriesNotNearOpponent(4), TerritoryList());

    EXPECT_TRUE(bot.OpponentMightControlBonus(BonusIDType(1)));
    EXPECT_FALSE(bot.OpponentMightControlBonus(BonusIDType(2)));
    EXPECT_FALSE(bot.OpponentMightControlBonus(BonusIDType(3)));

    const GameStanding alone = StandingBuilder(game).Own(1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(PlannerOn(game, alone).DistanceFromEnemy(Tid(1)), std::numeric_limits<int>::max());
}

/// Player 1's picks on a line of territories, of which those that `taken` names already belong to player 2.
std::vector<TerritoryIDType> PicksOnALine(int length, std::initializer_list<int> bonus,
                                          std::initializer_list<int> taken) {
    const GameZk game =
        GameBuilder(MapBuilder::Line(length).Bonus(1, 3, bonus)).Player(1).AI(2).Settings([](GameSettings& s) {
            s.LimitDistributionTerritories = 2;
        });
    GameStanding distribution = StandingBuilder(game).Own(2, taken);
    for (TerritoryStanding& territory : Values(distribution.Territories)) {
        if (territory.OwnerPlayerID != Pid(2)) {
            territory.OwnerPlayerID = TerritoryStanding::AvailableForDistribution;
        }
    }
    const BotView view{.Game = game,
                       .Settings = game.LinkedSettings(),
                       .Map = game.LinkedMap(),
                       .PlayerID = Pid(1),
                       .Standing = distribution,
                       .DistributionStanding = &distribution};
    return Prod::BotMain(false).GetPicks(view);
}

// Up to 300 territories to choose from, each is weighed by the bonuses it leads to; beyond that the picks grow out
// from one territory, and what a search of 30 steps does not reach is made up from anywhere.
TEST(ProductionBot, PicksByBonusesOnSmallMapsAndAsAClusterOnLargeOnes) {
    const ScopedRandomSeed seed(3);
    // Two picks for each of the two playing seats; equal weights go lowest ID first.
    EXPECT_EQ(PicksOnALine(300, {298, 299}, {}), (std::vector{Tid(298), Tid(299), Tid(1), Tid(2)}));
    EXPECT_EQ(PicksOnALine(301, {298, 299}, {}), (std::vector{Tid(1), Tid(2), Tid(3), Tid(4)}));

    // 2 to 30 are taken, so from 1 the search passes over them and reaches 31 on its last step, but not 32.
    std::initializer_list<int> taken = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    const std::vector<TerritoryIDType> picks = PicksOnALine(340, {339, 340}, taken);
    ASSERT_EQ(picks.size(), 4U);
    EXPECT_EQ(picks[0], Tid(1));
    EXPECT_EQ(picks[1], Tid(31));
    // The rest come in a random order from the territories still to be picked, 32 no sooner than any other.
    EXPECT_NE(picks[2], picks[3]);
    for (const TerritoryIDType topUp : {picks[2], picks[3]}) {
        EXPECT_GT(topUp.GetValue(), 32);
    }
}

struct ExpansionTurn {
    const GameZk& Game;
    GameStanding Standing;
    Dictionary<PlayerIDType, PlayerIncome> Incomes;
    std::vector<std::string> Directives;
    std::optional<Prod::BotState> Bot;
    std::optional<Prod::OrdersManager> Orders;

    /// `income` stands in for the one that the standing gives.
    ExpansionTurn(const GameZk& game, GameStanding standing, std::vector<std::string> directives = {},
                  std::optional<PlayerIncome> income = std::nullopt)
        : Game(game), Standing(std::move(standing)), Directives(std::move(directives)) {
        Incomes.emplace(Pid(1), income ? *income : game.Players.at(Pid(1)).Income(0, Standing));
        const BotView view{.Game = Game,
                           .Settings = Game.LinkedSettings(),
                           .Map = Game.LinkedMap(),
                           .PlayerID = Pid(1),
                           .Standing = Standing,
                           .Incomes = Incomes,
                           .Directives = Directives};
        Bot.emplace(view, false);
        Orders.emplace(*Bot);
    }

    int DeployedOn(int territory) {
        int armies = 0;
        for (const OrderPtr& order : Orders->Book().Orders()) {
            if (const auto* deploy = order->TryAs<GameOrderDeploy>(); deploy && deploy->DeployOn == Tid(territory)) {
                armies += deploy->NumArmies;
            }
        }
        return armies;
    }
    std::optional<int> AttackWith(int from, int to) {
        const auto* move = Orders->Book().FindMove(Tid(from), Tid(to));
        return move ? std::optional(move->NumArmies.NumArmies()) : std::nullopt;
    }
    /// The special units that a move carries, or nothing when there is no such move.
    std::optional<std::vector<SpecialUnitKind>> UnitsWith(int from, int to) {
        const auto* move = Orders->Book().FindMove(Tid(from), Tid(to));
        if (!move) {
            return std::nullopt;
        }
        std::vector<SpecialUnitKind> kinds;
        for (const SpecialUnitPtr& unit : move->NumArmies.SpecialUnits()) {
            kinds.push_back(unit->Kind());
        }
        return kinds;
    }
    std::vector<std::pair<int, int>> Moves() {
        std::vector<std::pair<int, int>> moves;
        for (const OrderPtr& order : Orders->Book().Orders()) {
            if (const auto* move = order->TryAs<GameOrderAttackTransfer>()) {
                moves.emplace_back(move->From.GetValue(), move->To.GetValue());
            }
        }
        return moves;
    }
};

// 2 - 3 - 4 on a line, with our one territory between two neutrals: 2 costs more than the budget, 4 does not.
TEST(ProductionBot, ExpandsIntoWhatTheBudgetCoversAndSendsJustEnoughToTake) {
    const GameZk game = GameBuilder(MapBuilder::Line(5)).Player(1).AI(2);
    const GameStanding standing = StandingBuilder(game).Own(1, {3}, 1).Own(0, {2}, 12).Own(0, {4}, 2).Own(2, {5}, 1);
    {
        ExpansionTurn turn(game, standing);
        const int toTakeFour = turn.Bot->ArmiesToTake(Armies(2));
        const int need = toTakeFour - turn.Orders->GetArmiesAvailable(Tid(3));
        ASSERT_GT(need, 0);
        Prod::ExpandNormal expand(*turn.Bot, *turn.Orders);
        expand.Go(need, Prod::Expand::Targets::All);
        // Equal weights go lowest ID first: 2 is tried first and skipped, and 4 is still taken.
        EXPECT_EQ(turn.AttackWith(3, 2), std::nullopt);
        EXPECT_EQ(turn.AttackWith(3, 4), toTakeFour);
        EXPECT_EQ(turn.DeployedOn(3), need);
        // A second pass adds no second attack into 4.
        expand.Go(5, Prod::Expand::Targets::All);
        EXPECT_EQ(turn.AttackWith(3, 4), toTakeFour);
    }
    {
        // With plenty standing there, nothing is deployed and each attack carries what it takes, not all there is.
        GameStanding rich = standing;
        rich.Territories.at(Tid(3)).NumArmies = Armies(60);
        ExpansionTurn turn(game, rich);
        Prod::ExpandNormal expand(*turn.Bot, *turn.Orders);
        expand.Go(0, Prod::Expand::Targets::All);
        EXPECT_EQ(turn.DeployedOn(3), 0);
        EXPECT_EQ(turn.AttackWith(3, 2), turn.Bot->ArmiesToTake(Armies(12)));
        EXPECT_EQ(turn.AttackWith(3, 4), turn.Bot->ArmiesToTake(Armies(2)));
    }
}

// A line 1 to 9 where armies may attack on from what they take: 30 of ours stand on 3, bonus A is 4 and 5, 6 lies
// between it and bonus B, 7 and 8. The first pass looks one step from each border, the second five, and a chain
// starts where the last one ended.
TEST(ProductionBot, MultiAttackWalksBonusesNextToABorderFirstAndGoesOnFromWhereTheStackStands) {
    const auto rules = [](bool percentages) {
        return GameBuilder(MapBuilder::Line(9).Bonus(1, 3, {4, 5}).Bonus(2, 3, {7, 8}))
            .Player(1)
            .AI(2)
            .Settings([percentages](GameSettings& s) {
                s.MultiAttack = true;
                s.AllowPercentageAttacks = percentages;
                s.OneArmyStandsGuard = true;
            })
            .Build();
    };
    const auto standing = [](const GameZk& game) {
        return StandingBuilder(game).Own(2, {1}, 1).Own(1, {3}, 30).Own(0, {2, 4, 5, 6, 7, 8, 9}, 2).Build();
    };
    const auto chain = [](ExpansionTurn& turn, std::initializer_list<int> steps) {
        std::vector<std::optional<int>> armies;
        for (auto from = steps.begin(); from + 1 != steps.end(); ++from) {
            armies.push_back(turn.AttackWith(*from, *(from + 1)));
        }
        return armies;
    };
    using Sent = std::vector<std::optional<int>>;

    const GameZk game = rules(true);
    ExpansionTurn turn(game, standing(game));
    Prod::MultiAttackExpand expand(*turn.Bot, *turn.Orders);
    expand.Go(5, Prod::Expand::Targets::HighlyWeighted);
    EXPECT_EQ(chain(turn, {3, 4, 5}), (Sent{100, 100}));
    EXPECT_TRUE(turn.Orders->Book().FindMove(Tid(3), Tid(4))->ByPercent);
    EXPECT_EQ(turn.AttackWith(3, 2), std::nullopt) << "2 is in no bonus";
    EXPECT_EQ(turn.AttackWith(5, 6), std::nullopt) << "B is two steps from 5";

    expand.Go(5, Prod::Expand::Targets::All);
    EXPECT_EQ(chain(turn, {5, 6, 7, 8}), (Sent{100, 100, 100}));
    for (const int captured : {4, 5, 6, 7, 8}) {
        EXPECT_EQ(turn.DeployedOn(captured), 0) << captured;
    }

    // Without percentages each step sends every army there is.
    const GameZk plainGame = rules(false);
    ExpansionTurn plain(plainGame, standing(plainGame));
    Prod::MultiAttackExpand plainExpand(*plain.Bot, *plain.Orders);
    plainExpand.Go(5, Prod::Expand::Targets::HighlyWeighted);
    EXPECT_EQ(chain(plain, {3, 4, 5}), (Sent{1'000'000, 1'000'000}));
    EXPECT_FALSE(plain.Orders->Book().FindMove(Tid(3), Tid(4))->ByPercent);

    // A bonus of our 1 and two neutrals that only 1 joins: no stack can take both without passing 1 again.
    const GameZk star = GameBuilder(MapBuilder::Line(1).Connect(1, {2, 3, 4}).Connect(4, {5}).Bonus(1, 3, {1, 2, 3}))
                            .Player(1)
                            .AI(2)
                            .Settings([](GameSettings& s) {
                                s.MultiAttack = true;
                                s.AllowPercentageAttacks = true;
                            })
                            .Build();
    ExpansionTurn starTurn(star, StandingBuilder(star).Own(1, {1}, 30).Own(0, {2, 3, 4}, 2).Own(2, {5}, 1).Build());
    Prod::MultiAttackExpand starExpand(*starTurn.Bot, *starTurn.Orders);
    starExpand.Go(5, Prod::Expand::Targets::HighlyWeighted);
    EXPECT_EQ(starTurn.AttackWith(1, 2), std::nullopt);
    EXPECT_EQ(starTurn.AttackWith(1, 3), std::nullopt);
}

// 2 - 3 - 4 - 5 on a line, with 5 armies of ours on 3: what can still leave it after this turn's orders so far.
TEST(ProductionBot, ArmiesFreeToLeaveATerritoryAreThoseNeitherSentNorHeldThere) {
    const auto available = [](bool guard, const std::function<void(Prod::OrdersManager&)>& plan) {
        const GameZk game = GameBuilder(MapBuilder::Line(5)).Player(1).AI(2).Settings([guard](GameSettings& settings) {
            settings.OneArmyStandsGuard = guard;
            settings.AllowPercentageAttacks = true;
        });
        ExpansionTurn turn(game, StandingBuilder(game).Own(1, {3, 4, 5}, 5).Own(2, {1}, 1));
        turn.Orders->Deploy(Tid(3), 3);
        turn.Orders->AddAttack(Tid(3), Tid(4), 4);
        plan(*turn.Orders);
        return turn.Orders->GetArmiesAvailable(Tid(3));
    };
    using Plan = std::function<void(Prod::OrdersManager&)>;
    const Plan nothingMore = [](Prod::OrdersManager&) {};
    const auto airlift = [](int armies) -> Plan {
        return [armies](Prod::OrdersManager& orders) {
            orders.Book().Add<GameOrderPlayCardAirlift>(CardInstanceIDType(), Pid(1), Tid(3), Tid(5), Armies(armies));
        };
    };
    const Plan abandon = [](Prod::OrdersManager& orders) {
        orders.Book().Add<GameOrderPlayCardAbandon>(CardInstanceIDType(), Pid(1), Tid(3));
    };
    const Plan byPercent = [](Prod::OrdersManager& orders) {
        orders.AddAttack(Tid(3), Tid(2), 50, {.ByPercent = true});
    };
    EXPECT_EQ(available(false, nothingMore), 4);
    EXPECT_EQ(available(true, nothingMore), 3);
    EXPECT_EQ(available(false, airlift(3)), 1);
    EXPECT_EQ(available(false, airlift(9)), 0);
    EXPECT_EQ(available(false, abandon), 0);
    EXPECT_EQ(available(false, byPercent), 0);
}

/// What player 1's card play leaves in its orders ("reinforcement", "bomb T", "discard <kind>"), and how much it
/// raises the income that the later stages spend.
struct CardTurn {
    GameZk Game;
    GameStanding Standing;
    Dictionary<PlayerIDType, PlayerIncome> Incomes;
    Dictionary<PlayerIDType, TeammateOrders> Teammates;

    explicit CardTurn(int nextToUs = 1, int farSide = 1, GameZk game = GameBuilder(MapBuilder::Line(5)).Player(1).AI(2))
        : Game(std::move(game)),
          Standing(StandingBuilder(Game).Own(1, {3}, 2).Own(2, {2}, nextToUs).Own(2, {4}, farSide).Own(2, {1, 5}, 1)) {
        Incomes.emplace(Pid(1), Game.Players.at(Pid(1)).Income(0, Standing));
        Incomes.emplace(Pid(2), Game.Players.at(Pid(2)).Income(0, Standing));
    }

    int BaseIncome() const { return Incomes.at(Pid(1)).Total(); }

    std::pair<std::vector<std::string>, int> Play(const std::vector<CardInstance>& cards, int mustPlay) const {
        const BotView view{.Game = Game,
                           .Settings = Game.LinkedSettings(),
                           .Map = Game.LinkedMap(),
                           .PlayerID = Pid(1),
                           .Standing = Standing,
                           .TeammatesOrders = &Teammates,
                           .Incomes = Incomes,
                           .Cards = cards,
                           .CardsMustPlay = mustPlay};
        const Prod::BotState bot(view, false);
        Prod::OrdersManager orders(bot);
        const int before = orders.EffectiveIncome().FreeArmies;
        Prod::PlayCards(bot, orders);
        std::vector<std::string> played;
        for (const OrderPtr& order : orders.Book().Orders()) {
            const auto kindOf = [&](CardInstanceIDType id) {
                return std::string(CardType::GetByID(std::ranges::find(cards, id, &CardInstance::ID)->CardID).Name);
            };
            if (order->TryAs<GameOrderPlayCardReinforcement>()) {
                played.push_back("reinforcement");
            } else if (const auto* bomb = order->TryAs<GameOrderPlayCardBomb>()) {
                played.push_back(fmt::format("bomb {}", bomb->TargetTerritoryID));
            } else if (const auto* discard = order->TryAs<GameOrderDiscard>()) {
                played.push_back("discard " + kindOf(discard->CardInstanceID));
            }
        }
        // The order list keeps orders by phase, so what was played, not when, is compared.
        std::ranges::sort(played);
        return {played, orders.EffectiveIncome().FreeArmies - before};
    }
};

CardInstance Held(const CardType& kind, std::optional<int> armies = std::nullopt) {
    return {.ID = CardInstanceIDType(Guid::NewGuid()), .CardID = kind.CardID, .Armies = armies};
}

TEST(ProductionBotCards, PlaysWhatItUnderstandsAndDiscardsOnlyWhatTheLimitStillAsks) {
    const CardTurn turn;
    const CardInstance spy = Held(CardType::Spy);
    const struct {
        std::vector<CardInstance> Cards;
        int MustPlay;
        std::vector<std::string> Orders;
        int Raised;
    } cases[] = {
        {{Held(CardType::Reinforcement, 5), Held(CardType::Reinforcement, 5)},
         0,
         {"reinforcement", "reinforcement"},
         10},
        {{spy}, 1, {"discard Spy Card"}, 0},
        {{spy}, 0, {}, 0},
        {{spy, Held(CardType::Reinforcement, 3)}, 1, {"reinforcement"}, 3},
        {{spy, Held(CardType::Bomb), Held(CardType::Reinforcement, 3)}, 2, {"discard Spy Card", "reinforcement"}, 3},
    };
    for (const auto& c : cases) {
        const auto [orders, raised] = turn.Play(c.Cards, c.MustPlay);
        EXPECT_EQ(orders, c.Orders) << c.Cards.size() << " must play " << c.MustPlay;
        EXPECT_EQ(raised, c.Raised) << c.Cards.size() << " must play " << c.MustPlay;
    }
}

TEST(ProductionBotCards, BombsTheBiggestNeighbourAboveTwiceItsIncomeOrKeepsTheCard) {
    const int twice = 2 * CardTurn().BaseIncome();
    const struct {
        int NextToUs;
        int FarSide;
        std::vector<std::string> Orders;
    } cases[] = {
        {twice + 1, twice + 4, {"bomb 4"}},
        {twice + 4, twice + 4, {"bomb 2"}},
        {twice, twice, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CardTurn(c.NextToUs, c.FarSide).Play({Held(CardType::Bomb)}, 0).first, c.Orders)
            << c.NextToUs << " " << c.FarSide;
    }
}

TEST(ProductionBotCards, LeavesTheCardsToAHumanTeammateStillDecidingAndThoseATeammateUsed) {
    const CardInstance spy = Held(CardType::Spy);
    const CardInstance reinforcement = Held(CardType::Reinforcement, 4);
    CardTurn turn(1, 1, GameBuilder(MapBuilder::Line(5)).AI(1, 0).Player(3, 0).AI(2, 1));
    EXPECT_EQ(turn.Play({reinforcement, spy}, 1).first, std::vector<std::string>())
        << "the human teammate plays the cards while still choosing orders";

    turn.Game.Players.at(Pid(3)).HasCommittedOrders = true;
    OrderList teammates;
    teammates.push_back(std::make_shared<GameOrderDiscard>(Pid(3), reinforcement.ID));
    turn.Teammates[Pid(3)].Orders = std::move(teammates);
    // The teammate's discard already counts against the limit, so nothing more is owed.
    EXPECT_EQ(turn.Play({reinforcement, spy}, 0), std::make_pair(std::vector<std::string>(), 0));
    EXPECT_EQ(turn.Play({reinforcement, spy}, 1).first, std::vector<std::string>{"discard Spy Card"});
}

// 1 - 2 - 3 - 4 - 5 on a line: 1 and 2 lie inland behind 3, which faces the neutral 4.
TEST(ProductionBot, InlandArmiesStepTowardsTheBorderAndSpareOnesJoinOneMove) {
    const GameZk game = GameBuilder(MapBuilder::Line(5)).Player(1).AI(2).Settings([](GameSettings& settings) {
        settings.OneArmyStandsGuard = true;
    });
    const GameStanding standing = StandingBuilder(game).Own(1, {1, 2, 3}, 6).Own(0, {4}, 2).Own(2, {5}, 1);
    {
        ExpansionTurn turn(game, standing);
        Prod::MoveLandlockedUp(*turn.Bot, *turn.Orders);
        EXPECT_EQ(turn.AttackWith(1, 2), 5);
        EXPECT_EQ(turn.AttackWith(2, 3), 5);
        EXPECT_EQ(turn.AttackWith(3, 4), std::nullopt);
    }
    {
        // Of two moves out of 3, only the first gets the four armies that would stay behind.
        ExpansionTurn turn(game, standing);
        turn.Orders->AddAttack(Tid(3), Tid(4), 1);
        turn.Orders->AddAttack(Tid(3), Tid(2), 0, {.Kind = AttackTransferEnum::Transfer});
        ASSERT_EQ(turn.Orders->GetArmiesAvailable(Tid(3)), 4);
        Prod::UtilizeSpareArmies(*turn.Bot, *turn.Orders);
        EXPECT_EQ(turn.AttackWith(3, 4), 5);
        EXPECT_EQ(turn.AttackWith(3, 2), 0);
        EXPECT_EQ(turn.Orders->GetArmiesAvailable(Tid(3)), 0);
    }
}

// 1 - 2 - 3 - 4 - 5 on a line, ours 2 and 4, each facing neutrals on both sides.
TEST(ProductionBot, LeftoverIncomeBacksAPlannedAttackOrElseGoesToTheFirstBorderNotAvoided) {
    const GameZk game = GameBuilder(MapBuilder::Line(5)).Player(1).AI(2);
    const GameStanding standing = StandingBuilder(game).Own(1, {2, 4}, 3).Own(0, {1, 3}, 2).Own(2, {5}, 1);
    const std::vector<Prod::PossibleAttack> fronts = {{Tid(2), Tid(1), 1, 2}, {Tid(4), Tid(5), 0, 9}};
    {
        ExpansionTurn turn(game, standing);
        const int income = turn.Orders->IncomeTracker().FreeArmiesUndeployed();
        ASSERT_GT(income, 0);
        turn.Orders->AddAttack(Tid(4), Tid(5), 2);
        const Prod::ExpandNormal expand(*turn.Bot, *turn.Orders);
        Prod::DeployRemaining(*turn.Bot, *turn.Orders, fronts, expand);
        EXPECT_EQ(turn.DeployedOn(4), income);
        EXPECT_EQ(turn.AttackWith(4, 5), 2 + income);
        EXPECT_EQ(turn.Orders->IncomeTracker().FreeArmiesUndeployed(), 0);
    }
    {
        // Nothing planned and no front worth defending: the first border in the standing's order, unless avoided.
        ExpansionTurn turn(game, standing);
        const int income = turn.Orders->IncomeTracker().FreeArmiesUndeployed();
        turn.Orders->AvoidTerritories.insert(Tid(2));
        const Prod::ExpandNormal expand(*turn.Bot, *turn.Orders);
        Prod::DeployRemaining(*turn.Bot, *turn.Orders, {}, expand);
        EXPECT_EQ(turn.DeployedOn(4), income);
        EXPECT_EQ(turn.DeployedOn(2), 0);
    }
}

// 1 borders the opponent's 2 and 3 and our own 4, behind which lies 5. The commander on 1 stands with one army.
TEST(ProductionBotSpecialUnits, ACommanderIsGuardedAndFleesWithItsArmiesOrWalksWhereADirectiveSends) {
    const GameZk game = GameBuilder(MapBuilder().Connect(1, {2, 3, 4}).Connect(4, {5})).Player(1).AI(2);
    const GameStanding standing =
        StandingBuilder(game).Own(1, {1, 4, 5}, 1).Unit(1, Commander::Create(Pid(1))).Own(2, {2}, 6).Own(2, {3}, 4);
    {
        ExpansionTurn turn(game, standing);
        Prod::MoveSpecialUnits(*turn.Bot, *turn.Orders);
        // The neighbours attack with 6 + 4 against 1 + 7: two more armies make up the difference.
        EXPECT_EQ(turn.DeployedOn(1), 2);
        // 3 is weak enough to run to, but 4, away from the enemy, is safest; all of 1's armies go along.
        EXPECT_EQ(turn.Moves(), (std::vector<std::pair<int, int>>{{1, 4}}));
        EXPECT_EQ(turn.AttackWith(1, 4), 1 + 2);
        EXPECT_EQ(turn.UnitsWith(1, 4), std::vector{SpecialUnitKind::Commander});
    }
    {
        // A directive takes it one step along the shortest way each turn, with no guard deployed.
        ExpansionTurn turn(game, standing, {"CommanderRunTo 5"});
        Prod::MoveSpecialUnits(*turn.Bot, *turn.Orders);
        EXPECT_EQ(turn.DeployedOn(1), 0);
        EXPECT_EQ(turn.AttackWith(1, 4), 1);
        EXPECT_EQ(turn.UnitsWith(1, 4), std::vector{SpecialUnitKind::Commander});
        EXPECT_TRUE(turn.Orders->Avoids(Tid(1)));
    }
    {
        // Once there it stays, and later stages leave its territory alone.
        GameStanding arrived = StandingBuilder(game).Own(1, {1, 4, 5}, 1).Unit(5, Commander::Create(Pid(1)));
        ExpansionTurn turn(game, arrived, {"CommanderRunTo 5"});
        Prod::MoveSpecialUnits(*turn.Bot, *turn.Orders);
        EXPECT_TRUE(turn.Moves().empty());
        EXPECT_TRUE(turn.Orders->Avoids(Tid(5)));
    }
    {
        ExpansionTurn turn(game, standing, {"CommanderRunTo 5", "CommanderRunTo 4"});
        EXPECT_ANY_THROW(Prod::MoveSpecialUnits(*turn.Bot, *turn.Orders));
    }
}

// A boss on 1 looks at its neighbours: 2 of the AI, 3 of a human, 4 neutral.
TEST(ProductionBotSpecialUnits, ABossTramplesTheWeakestRankedNeighbourAndTakesNoArmiesAlong) {
    const GameZk game = GameBuilder(MapBuilder().Connect(1, {2, 3, 4})).Player(1).AI(2).Player(3);
    const struct {
        int AIArmies, HumanArmies;
        int Target;
    } cases[] = {
        {5, 5, 2},
        // A defence of 300 is too much for a boss to throw itself at.
        {300, 5, 3},
        {300, 300, 4},
    };
    for (const auto& [aiArmies, humanArmies, target] : cases) {
        const GameStanding standing = StandingBuilder(game)
                                          .Own(1, {1}, 3)
                                          .Unit(1, Boss1::Create(Pid(1)))
                                          .Own(2, {2}, aiArmies)
                                          .Own(3, {3}, humanArmies);
        ExpansionTurn turn(game, standing);
        Prod::MoveSpecialUnits(*turn.Bot, *turn.Orders);
        EXPECT_EQ(turn.Moves(), (std::vector<std::pair<int, int>>{{1, target}})) << target;
        EXPECT_EQ(turn.AttackWith(1, target), 0) << target;
        EXPECT_EQ(turn.UnitsWith(1, target), std::vector{SpecialUnitKind::Boss1}) << target;
        EXPECT_TRUE(turn.Orders->Avoids(Tid(target))) << target;
    }
}

// The route 3 - 4 - 5 is a loop; 8 borders 4 and 5, 7 lies behind 8, and 9 is an island.
TEST(ProductionBotSpecialUnits, ABossFollowsItsRouteAndHeadsForTheFurthestPointOfTheNearestOne) {
    const GameZk game =
        GameBuilder(MapBuilder().Connect(3, {4, 5}).Connect(4, {5, 8}).Connect(8, {5, 7}).Territory(9)).Player(1).AI(2);
    const std::vector<std::string> route = {"BossRoute Chance=100 Weight=50 Name=Loop 3 4 5"};
    const auto bossOn = [&](int territory) {
        return StandingBuilder(game).Own(1, {territory}, 1).Unit(territory, Boss1::Create(Pid(1))).Build();
    };
    {
        // From the last territory of the loop the route goes on to its first.
        ExpansionTurn turn(game, bossOn(5), route);
        Prod::MoveSpecialUnits(*turn.Bot, *turn.Orders);
        EXPECT_EQ(turn.Moves(), (std::vector<std::pair<int, int>>{{5, 3}}));
        EXPECT_EQ(turn.UnitsWith(5, 3), std::vector{SpecialUnitKind::Boss1});
        EXPECT_TRUE(turn.Orders->Avoids(Tid(3)));
    }
    {
        // Two steps off the route, of 4 and 5 it heads for 5, which comes later, and keeps 5 free, not the step.
        ExpansionTurn turn(game, bossOn(7), route);
        Prod::MoveSpecialUnits(*turn.Bot, *turn.Orders);
        EXPECT_EQ(turn.Moves(), (std::vector<std::pair<int, int>>{{7, 8}}));
        EXPECT_TRUE(turn.Orders->Avoids(Tid(5)));
        EXPECT_FALSE(turn.Orders->Avoids(Tid(8)));
    }
    {
        // With no chance to follow it, the route is left for an ordinary move.
        ExpansionTurn turn(game, bossOn(7), {"BossRoute Chance=0 3 4 5"});
        const ScopedRandomSeed seed(1);
        Prod::MoveSpecialUnits(*turn.Bot, *turn.Orders);
        EXPECT_EQ(turn.Moves(), (std::vector<std::pair<int, int>>{{7, 8}}));
        EXPECT_TRUE(turn.Orders->Avoids(Tid(8)));
        EXPECT_FALSE(turn.Orders->Avoids(Tid(5)));
    }
    {
        ExpansionTurn turn(game, bossOn(9), route);
        EXPECT_THROW(
            {
                try {
                    Prod::MoveSpecialUnits(*turn.Bot, *turn.Orders);
                } catch (const std::exception& error) {
                    EXPECT_STREQ(error.what(), "Never found route territory");
                    throw;
                }
            },
            std::exception);
    }
}

// 1 to 7 on a line: ours 2 and 4 with 5 armies each, the opponent's 1, 3 and 5 with 100 each, so that no attack can
// be afforded. Every border is as worth defending as the others, and 5, a bonus on its own, is the best to attack. 7
// is a second opponent's in a free-for-all, and neutral otherwise.
TEST(ProductionBot, DefenceTakesItsShareInRoundsAndOffenceTheRestOrNothingWhenStacksMayAttackOn) {
    const auto deployed = [](bool freeForAll, bool multiAttack) {
        GameBuilder rules = GameBuilder(MapBuilder::Line(7).Bonus(1, 3, {5})).Player(1).AI(2);
        if (freeForAll) {
            rules.AI(3);
        }
        const GameZk game = rules.Settings([multiAttack](GameSettings& settings) {
            settings.MinimumArmyBonus = 10;
            settings.MultiAttack = multiAttack;
        });
        StandingBuilder standing(game);
        standing.Own(1, {2, 4}, 5).Own(2, {1, 3, 5}, 100).Own(0, {6}, 2).Own(freeForAll ? 3 : 0, {7}, 2);
        ExpansionTurn turn(game, standing);
        Prod::DefendAttack defendAttack(*turn.Bot, *turn.Orders);
        EXPECT_EQ(defendAttack.WeightedMoves().size(), 4U);
        for (const Prod::PossibleAttack& move : defendAttack.WeightedMoves()) {
            EXPECT_EQ(move.DefenseImportance, 10);
            EXPECT_EQ(move.OffenseImportance > 10, move.To == Tid(5));
        }
        defendAttack.Go(10);
        EXPECT_TRUE(turn.Moves().empty());
        return std::pair(turn.DeployedOn(2), turn.DeployedOn(4));
    };
    // Defence places an army on the source of each border in turn, 2's two borders first; offence, short of what
    // the attack on 5 takes, puts all of its share on 4.
    EXPECT_EQ(deployed(false, false), std::pair(2, 2 + 6));  // 4 to defence, 6 to offence
    EXPECT_EQ(deployed(true, false), std::pair(4, 3 + 3));   // 7 and 3
    EXPECT_EQ(deployed(false, true), std::pair(6, 4));       // all 10 to defence
}

// 1 to 9 on a line: ours 1 to 3, far from the opponent's 9. Gold buys armies at one each, and a city costs 5 and one
// more for each city already on its territory.
TEST(ProductionBot, CitiesAreBoughtWithHalfTheGoldOnTheEmptiestSafeTerritoryAndTheIncomeIsWhatIsLeft) {
    const GameZk game =
        GameBuilder(MapBuilder::Line(9).Bonus(1, 3, {1, 2})).Player(1).AI(2).Settings([](GameSettings& settings) {
            settings.CommerceArmyCostMultiplier = 0;
            settings.CommerceCityBaseCost = 5;
        });
    const auto citiesBought = [&](int citiesStanding, int gold, std::optional<PlayerIncome> income = std::nullopt) {
        StandingBuilder standing(game);
        standing.Own(1, {1, 2, 3}, 1).Own(0, {4, 5, 6, 7, 8}, 2).Own(2, {9}, 1).Gold(1, gold);
        GameStanding built = standing;
        for (const int id : {1, 2, 3}) {
            built.Territories.at(Tid(id)).SetNumberOfStructures(StructureType::City, citiesStanding);
        }
        ExpansionTurn turn(game, built, {}, std::move(income));
        const PlayerIncome before = turn.Orders->EffectiveIncome();
        Prod::BuildCities(*turn.Bot, *turn.Orders);
        Dictionary<TerritoryIDType, int> cities;
        for (const OrderPtr& order : turn.Orders->Book().Orders()) {
            if (const auto* purchase = order->TryAs<GameOrderPurchase>()) {
                cities = purchase->BuildCities;
            }
        }
        return std::tuple(before, turn.Orders->EffectiveIncome(), cities);
    };
    {
        // Half of 20 pays for one city at 5; the 5 left are not more than a city's base cost.
        const auto [before, after, cities] = citiesBought(0, 20);
        EXPECT_EQ(before.Total(), 20);
        EXPECT_EQ(cities, (Dictionary<TerritoryIDType, int>{{Tid(1), 1}}));
        EXPECT_EQ(after.Total(), 15);
    }
    {
        // With two cities on each, the next costs 7.
        const auto [before, after, cities] = citiesBought(2, 20);
        EXPECT_EQ(cities, (Dictionary<TerritoryIDType, int>{{Tid(1), 1}}));
        EXPECT_EQ(after.Total(), 13);
    }
    {
        // Gold for 6 of an income of 5 free armies and 3 that must go into bonus 1: the bonus's armies go first.
        PlayerIncome income;
        income.FreeArmies = 5;
        income.BonusRestrictions.emplace(BonusIDType(1), 3);
        const auto [before, after, cities] = citiesBought(0, 6, income);
        EXPECT_EQ(before.FreeArmies, 5);
        EXPECT_EQ(before.BonusRestrictions, (Dictionary<BonusIDType, int>{{BonusIDType(1), 1}}));
        EXPECT_TRUE(cities.empty());
    }
}

// Bonus 1 is 1 to 4 on a line, every territory of it at one army, the least that may stand, unless said; the
// opponent stands beyond at 6, or in the bonus at 4.
TEST(ProductionBot, ASplitTeamBonusIsTakenOverByTheLargerShareOnlyWhenThatIsOurs) {
    const GameZk game = GameBuilder(MapBuilder::Line(6).Bonus(1, 5, {1, 2, 3, 4}))
                            .Player(1, 0)
                            .AI(2, 0)
                            .AI(3, 1)
                            .Settings([](GameSettings& settings) { settings.OneArmyStandsGuard = true; });
    struct Turn {
        int TeammatesFrom;
        int ArmiesOnThree = 1;
        bool OpponentOnFour = false;
    };
    const auto plan = [&](Turn shape, const std::function<void(ExpansionTurn&)>& check) {
        StandingBuilder standing(game);
        standing.Own(0, {5}, 2).Own(3, {6}, 1);
        for (int id = 1; id <= 4; ++id) {
            const int owner = shape.OpponentOnFour && id == 4 ? 3 : id >= shape.TeammatesFrom ? 2 : 1;
            standing.Own(owner, {id}, id == 3 ? shape.ArmiesOnThree : 1);
        }
        ExpansionTurn turn(game, standing);
        Prod::ResolveTeamBonuses(*turn.Bot, *turn.Orders);
        check(turn);
    };
    // Three of four are ours: the teammate's 4 is taken from 3 with what it takes, teammates' armies or not.
    plan({.TeammatesFrom = 4}, [](ExpansionTurn& turn) {
        const int toTake = turn.Bot->ArmiesToTake(Armies(1));
        EXPECT_EQ(turn.DeployedOn(3), toTake);
        ASSERT_EQ(turn.AttackWith(3, 4), toTake);
        EXPECT_TRUE(turn.Orders->Book().FindMove(Tid(3), Tid(4))->AttackTeammates);
        EXPECT_EQ(turn.Moves().size(), 1U);
    });
    const auto nothing = [](ExpansionTurn& turn) { EXPECT_TRUE(turn.Moves().empty()); };
    // The teammate holds the most; a territory above the least armies; the opponent inside.
    plan({.TeammatesFrom = 2}, nothing);
    plan({.TeammatesFrom = 4, .ArmiesOnThree = 2}, nothing);
    plan({.TeammatesFrom = 5, .OpponentOnFour = true}, nothing);
}
}  // namespace
}  // namespace quorvel::test
