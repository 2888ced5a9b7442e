/*
 * Plays single-player levels in the simulator and requires that the human's seat wins them. Two
 * scripted players give that seat's orders: one marches the commander's stack along a fixed route,
 * the other reads its orders from text. Both look up the turn's entry by the game's turn number
 * and keep no progress of their own, so the simulator may ask any instance for any turn. Each test
 * sets the seed before it starts the game and holds it until the last turn, then checks that the
 * game is over and that a non-AI player has won.
 */
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string_view>

#include <gmock/gmock.h>

#include "shared/ai/bot_factory.hpp"
#include "shared/ai/common/seat.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/model/units/special_unit.hpp"
#include "tools/sim/core/game_setup.hpp"
#include "tools/sim/core/options.hpp"
#include "tools/sim/core/simulator.hpp"

namespace quorvel::test {
namespace {

/// One turn of a plan: where everything goes, and whether the turn's first order must come before the enemy's.
struct Step {
    // Where the stack is sent from wherever it stands at the start of the turn. A plan does not
    // name the territory that it leaves, so after a failed attack the next step is still ordered,
    // from the old place, and fits only if the two territories are connected.
    TerritoryIDType To;
    // Defaults to false so that a plain step can be written with its territory alone, as
    // {TerritoryIDType(36)}; {TerritoryIDType(32), true} asks for the Order Priority cards as
    // well.
    bool First = false;
};

/// Plays the human's seat by a fixed plan: every army, the commander with them, marches step by step, each turn's
/// income and Reinforcement cards deployed where the march stands.
class PlannedMarch final : public ISendrakAI {
public:
    // The plan is taken by value and moved in, so each player that the test's lambda makes owns a
    // copy, and the level's own plan stays whole for the next seed.
    explicit PlannedMarch(std::vector<Step> plan) : _plan(std::move(plan)) {}

    // A plan has nothing to say about picking territories, so the list is empty. The level itself
    // must give the human a start with the commander on it, or GetOrders has no stack to move.
    std::vector<TerritoryIDType> GetPicks(const BotView&) override { return {}; }

    // Gathers the turn's armies on the commander's territory and moves all of them one step. Say
    // that the commander stands on 36 with 10 armies, the income is 5 and one Reinforcement card
    // holds 4: the orders are the card, a deployment of 9 on 36, and a move of 19 armies with the
    // special units to the step's territory. Nothing is ordered from any other territory, so those
    // taken earlier get no new armies.
    OrderList GetOrders(const BotView& view) override {
        const Seat seat(view);
        // The commander marks the stack, so the march needs no record of how far it has got.
        // bind_front ties the predicate to seat by pointer, so the search makes no copy of the
        // seat.
        const auto stack =
            std::ranges::find_if(seat.OurTerritories(), std::bind_front(&Seat::HoldsOurCommander, &seat));
        // Must come before the stack is dereferenced, as find_if gives end() once no territory of
        // the seat holds the commander. The second test ends the plan: three steps serve turn
        // numbers 0, 1 and 2, and from 3 on nothing is ordered.
        if (stack == seat.OurTerritories().end() || view.Game.NumberOfTurns >= std::ssize(_plan)) {
            return {};
        }
        const Step& step = _plan[view.Game.NumberOfTurns];
        OrderList orders;
        // Running total of what can be deployed this turn. It starts at the income and grows with
        // each Reinforcement card in the loop, so the deployment and the move, which both use it,
        // can only be built after the loop.
        int armies = seat.BaseIncome().FreeArmies;
        // Every unused card is looked at, so all the Reinforcement cards in hand are played at
        // once and not saved. Cards of types other than the two tested here stay in hand.
        for (const CardInstance& card : seat.UnusedCards()) {
            if (card.CardID == CardType::Reinforcement.CardID) {
                orders.push_back(std::make_shared<GameOrderPlayCardReinforcement>(card.ID, seat.PlayerID));
                // value() relies on a Reinforcement card carrying its number of armies. Leaving
                // them out of the total would play the card yet never place what it gives.
                armies += card.Armies.value();
            } else if (card.CardID == CardType::OrderPriority.CardID && step.First) {
                // Reached only in a step marked First; in other steps the card stays unused and is
                // there for a later one. A marked step plays each Order Priority card held, not
                // just one.
                orders.push_back(std::make_shared<GameOrderPlayCardOrderPriority>(card.ID, seat.PlayerID));
            }
        }
        // One order puts the whole total where the commander stands, and it is made even when the
        // total is 0.
        orders.push_back(std::make_shared<GameOrderDeploy>(seat.PlayerID, armies, *stack));
        // These are the armies as the turn begins, before the deployment above takes effect. The
        // move below therefore adds the deployed armies itself: 10 standing and 9 deployed make
        // 19. Naming only 10 would leave the new 9 behind, and the stack would not grow on its
        // way.
        const Armies& standing = seat.ArmiesOn(*stack);
        // Sends the whole stack. The special units are put into a new list for the move, which is
        // what brings the commander along; without them the armies would march on and the next
        // turn's search would find the commander still at the old place.
        orders.push_back(std::make_shared<GameOrderAttackTransfer>(
            seat.PlayerID, *stack, step.To, AttackTransferEnum::AttackTransfer, false,
            Armies(standing.NumArmies() + armies,
                   SpecialUnitList(standing.SpecialUnits().begin(), standing.SpecialUnits().end()))));
        // Orders go in the order of the phases that they happen in.
        std::ranges::stable_sort(orders, {}, [](const OrderPtr& order) { return order->OccursInPhase(); });
        return orders;
    }

    std::string Name() const override { return "PlannedMarch"; }
    std::string Description() const override { return "Marches its commander along a fixed route."; }
    // Both answers are yes whatever the settings are, and the string is left untouched. The test
    // chooses the level that a plan was written for, so there is nothing to decide here.
    bool SupportsSettings(const GameSettingsBase&, std::string&) const override { return true; }
    bool RecommendsSettings(const GameSettingsBase&, std::string&) const override { return true; }

private:
    // Indexed by the game's turn number, from 0. GetOrders only reads it.
    std::vector<Step> _plan;
};

// Pairs a level with the plan that beats it. The plan may be shorter than the level's gold-star
// turns, in which case any turns that remain pass without orders.
struct PuzzleLevel {
    TemplateIDType Level;
    std::vector<Step> Plan;
};

// Adds nothing to gtest's base; it gives the suite its own name and parameter type, apart from
// ScriptedLevels below.
struct PuzzleLevels : testing::TestWithParam<PuzzleLevel> {};

// The levels that the bots cannot solve, solved by hand within their gold-star turns on twenty seeds.
TEST_P(PuzzleLevels, AreWonByTheirSolutionInTime) {
    const PuzzleLevel& level = GetParam();
    // The gold star's number of turns serves as the time limit, so a level added to the suite must
    // have single-player data with a gold star set.
    const int goldStar =
        BuiltInTemplate::GetBuiltInTemplate(level.Level).Template().SinglePlayerLevelData->GoldStar.value();
    // One plan has to hold under twenty different seeds, so it cannot rest on one lucky run of the
    // dice. Each seed plays a new game from its start.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        // Has to stand before StartGame, so that whatever setting up the game draws comes from
        // this seed too. Its scope is one round of the loop, so it ends before the next seed is
        // set.
        const ScopedRandomSeed seeded(seed);
        sim::Options options;
        options.Template = level.Level;
        ServerGameSP game = sim::StartGame(options);
        // The simulator gets a function that makes players, not a player. The lambda captures by
        // reference, so contestants must not outlive level; here both are used up within the test.
        // Whether it is called once or every turn makes no difference, as PlannedMarch keeps
        // nothing between turns.
        const sim::Contestants contestants{[&] { return std::make_unique<PlannedMarch>(level.Plan); }};
        // Plays no further than the gold-star turn. A plan that needs longer leaves the game
        // unfinished, and the next check fails.
        sim::PlayGame(game, contestants, goldStar);
        // ASSERT leaves the test at the first seed that runs out of time, so the later seeds are
        // not tried and the winner is not looked for in an unfinished game.
        ASSERT_EQ(game.Game.State, GameState::Finished);
        // A finished game alone proves nothing, as an AI may have been the one to win it. The
        // human's player still counts as not an AI although PlannedMarch gives its orders, and
        // that is how it is told apart from its opponents.
        EXPECT_THAT(game.Game.PlayersOfState(GamePlayerState::Won),
                    testing::Contains(testing::Property(&GamePlayer::IsAI, false)));
    }
}

// In Italy the enemy's commander runs from Foligno towards Trento; the player's crosses from Olbia to Grosseto and
// Arezzo, and strikes it in Rimini before it moves on.
INSTANTIATE_TEST_SUITE_P(, PuzzleLevels,
                         testing::Values(PuzzleLevel{
                             BuiltInTemplate::Prior,
                             {{TerritoryIDType(36)}, {TerritoryIDType(35)}, {TerritoryIDType(32), true}}}),
                         [](const auto& info) { return std::to_string(info.param.Level.GetValue()); });

/// Plays the human's seat from a script that gives each turn's orders on one line. "D45:14" deploys 14 armies on 45;
/// "A45>22:264c" attacks or transfers with 264 armies from 45 to 22, and the "c" takes along the special units that
/// stand there, the commander among them ("T" only transfers, "X" only attacks); "R" plays a Reinforcement card and
/// "P" an Order Priority card. A turn past the script's end orders nothing.
class ScriptedOrders final : public ISendrakAI {
public:
    // Keeps a view of the lines, not a copy. The array must therefore outlive the player; the
    // scripts below are constexpr at namespace scope and live as long as the program. A view over
    // a local array would dangle once its function returned.
    explicit ScriptedOrders(std::span<const std::string_view> turns) : _turns(turns) {}

    std::vector<TerritoryIDType> GetPicks(const BotView&) override { return {}; }

    // Turns one line into orders, word by word. The line "D141:5 A141>69:4 A141>70:3" becomes a
    // deployment of 5 armies on 141 and two moves from there, of 4 and 3 armies. Numbers are taken
    // as written and nothing is worked out from the income or the cards: a script that plays "R"
    // must itself spread the added armies over its "D" words, where PlannedMarch adds them up.
    OrderList GetOrders(const BotView& view) override {
        const Seat seat(view);
        // Without this test a game that lasts longer than its script would index past the end. A
        // script of 30 lines covers turn numbers 0 to 29.
        if (view.Game.NumberOfTurns >= std::ssize(_turns)) {
            return {};
        }
        // A copy of the hand, from which play() removes each card that it uses. That is what makes
        // a second "R" on the same line take a second card instead of naming the first again.
        std::vector<CardInstance> cards = seat.UnusedCards();
        // Finds the first card of the type still in the copied hand, takes it out and returns its
        // ID. The result is empty when none is left, which the caller takes to mean that there is
        // nothing to order.
        const auto play = [&](const CardType& type) -> std::optional<CardInstanceIDType> {
            const auto card = std::ranges::find(cards, type.CardID, &CardInstance::CardID);
            if (card == cards.end()) {
                return std::nullopt;
            }
            // Copied before the erase, which invalidates the iterator and destroys or overwrites
            // the card that it pointed at.
            const CardInstanceIDType id = card->ID;
            cards.erase(card);
            return id;
        };
        // Group 1 is the territory and group 2 the armies: "D45:14" gives 45 and 14. The anchors
        // make the whole word count, so "D45:14c" is not taken for a deployment. Both patterns are
        // static, so they are built once and not for every turn.
        static const Regex kDeploy(R"(^D(\d+):(\d+)$)");
        // The five groups are the kind, from, to, the armies and an optional "c": "A45>22:264c"
        // gives A, 45, 22, 264 and c. The fifth group takes part even without the letter and is
        // then empty, which the code below tests. Signs are not accepted, but 0 is: "A20>16:0c"
        // sends no armies and only the special units.
        static const Regex kMove(R"(^([ATX])(\d+)>(\d+):(\d+)(c?)$)");
        OrderList orders;
        // istringstream needs a std::string, hence the copy of the view. The cast follows the
        // length test above, which has made sure that the index is below the size.
        const std::string turn(_turns[static_cast<std::size_t>(view.Game.NumberOfTurns)]);
        std::istringstream words(turn);
        // Words are split at spaces. A long turn is written as several adjacent string literals,
        // which C++ joins with nothing between them, so each piece but the last must end in a
        // space; otherwise "A63>64:6" and "A65>64:5" would run together as "A63>64:6A65>64:5",
        // which neither pattern accepts.
        for (std::string word; words >> word;) {
            // Declared ahead of the branches because number() reads it by reference and so works
            // on whichever pattern was tried last. It is new for each word, so no groups are left
            // over from the one before.
            std::optional<RegexMatch> match;
            // May be called only once a pattern has matched. The patterns let through digits
            // alone, so std::stoi has a number to read, but one too large for an int makes it
            // throw std::out_of_range.
            const auto number = [&match](int group) { return std::stoi(std::string(match->Group(group))); };
            if (word == "R" || word == "P") {
                const bool reinforcement = word == "R";
                // A card word with no such card left in the hand gives no order, and the rest of
                // the line goes on. This differs from a word that cannot be read, which fails the
                // test.
                if (const auto id = play(reinforcement ? CardType::Reinforcement : CardType::OrderPriority)) {
                    // The two branches make pointers to different order types, and neither
                    // converts to the other. Wrapping the first in OrderPtr gives the conditional
                    // a type that the second converts to.
                    orders.push_back(
                        reinforcement ? OrderPtr(std::make_shared<GameOrderPlayCardReinforcement>(*id, seat.PlayerID))
                                      : std::make_shared<GameOrderPlayCardOrderPriority>(*id, seat.PlayerID));
                }
            } else if ((match = kDeploy.Match(word))) {
                // The word names the territory first and the armies second, but the order takes
                // them the other way round: for "D45:14", number(2) is 14 and number(1) is 45.
                orders.push_back(
                    std::make_shared<GameOrderDeploy>(seat.PlayerID, number(2), TerritoryIDType(number(1))));
            } else if ((match = kMove.Match(word))) {
                // Used both to look up the special units and to name the start of the move. The
                // two must mean the same territory, or the move would claim units that do not
                // stand there.
                const TerritoryIDType from(number(2));
                // Stays empty without the "c", so the move takes armies only and the commander
                // stays where it is.
                SpecialUnitList units;
                if (!match->Group(5).empty()) {
                    // The units are those standing there as the turn begins. One that reaches the
                    // territory by an earlier move of the same line is not among them, so a "c"
                    // meant for the commander belongs on a move from the place where it starts the
                    // turn.
                    for (const SpecialUnitPtr& unit : seat.ArmiesOn(from).SpecialUnits()) {
                        // Leaves out special units of other owners on the territory, as the move
                        // is this seat's alone.
                        if (unit->OwnerID == seat.PlayerID) {
                            units.push_back(unit);
                        }
                    }
                }
                const char kind = match->Group(1).front();
                // "T" and "X" pick the narrower modes, and "A" falls through to the one that does
                // either. The word's number must already include what the turn deploys: with 5
                // armies put on 141, "A141>69:4 A141>70:3" sends 7 away in all, of which some
                // stood there before.
                orders.push_back(
                    std::make_shared<GameOrderAttackTransfer>(seat.PlayerID, from, TerritoryIDType(number(3)),
                                                              kind == 'T'   ? AttackTransferEnum::Transfer
                                                              : kind == 'X' ? AttackTransferEnum::Attack
                                                                            : AttackTransferEnum::AttackTransfer,
                                                              false, Armies(number(4), std::move(units))));
            } else {
                // Marks the test as failed but does not stop it: the remaining words and turns
                // still play, so one run can report several unreadable words, each with its turn
                // number.
                ADD_FAILURE() << "Turn " << view.Game.NumberOfTurns << " has an order that reads \"" << word << '"';
            }
        }
        // Sorts by phase alone. As the sort is stable, orders of the same phase keep the sequence
        // in which the line wrote them, so the script decides which of its moves goes first.
        // Cards, deployments and moves may thus be mixed on a line. An unstable sort could shuffle
        // the moves and change how the game goes.
        std::ranges::stable_sort(orders, {}, [](const OrderPtr& order) { return order->OccursInPhase(); });
        return orders;
    }

    std::string Name() const override { return "ScriptedOrders"; }
    std::string Description() const override { return "Gives each turn the orders that its script gives."; }
    // As in PlannedMarch, the settings are not looked at; a script is written for one level and is
    // only run on that.
    bool SupportsSettings(const GameSettingsBase&, std::string&) const override { return true; }
    bool RecommendsSettings(const GameSettingsBase&, std::string&) const override { return true; }

private:
    // A view of an array owned elsewhere, one line for each turn, indexed by the turn number from
    // 0.
    std::span<const std::string_view> _turns;
};

// A script together with the level and the seed that it was won on. The three belong together:
// changing any of them changes the game that the lines were written for.
struct ScriptedLevel {
    TemplateIDType Level;
    std::uint64_t Seed;
    // Its length is also the number of turns that the test plays, so a line added or removed moves
    // the test's time limit.
    std::span<const std::string_view> Turns;
};

struct ScriptedLevels : testing::TestWithParam<ScriptedLevel> {};

// The levels that no bot wins, won by a script of every turn's orders. The AIs answer each turn as they see it and
// the dice fall by the seed, so a script holds for its seed alone.
TEST_P(ScriptedLevels, AreWonByTheirScript) {
    const ScriptedLevel& level = GetParam();
    // Lives until the end of the test, through setup and play. Set after StartGame, it would miss
    // whatever the setup draws, and the script could face a different game.
    const ScopedRandomSeed seeded(level.Seed);
    sim::Options options;
    options.Template = level.Level;
    ServerGameSP game = sim::StartGame(options);
    // Each player made here gets a span of the same array, so making one copies no lines, and a
    // new player finds its place in the script by the turn number alone.
    const sim::Contestants contestants{[&] { return std::make_unique<ScriptedOrders>(level.Turns); }};
    // The limit is the script's length, so the game must be won by the time the last line has been
    // played. A win with lines to spare passes too, unlike in PathLevelScripts, which also
    // requires that the game is still open one turn before the end.
    sim::PlayGame(game, contestants, static_cast<int>(level.Turns.size()));
    // Fails when the script runs out with the game still open; the message gives the turns played,
    // and the check of the winner is skipped.
    ASSERT_EQ(game.Game.State, GameState::Finished) << "after " << game.Game.NumberOfTurns << " turns";
    // Needed on top of the finished state, since a script that no longer fits its game may lose it
    // as well as fail to end it. One winner that is not an AI is enough.
    EXPECT_THAT(game.Game.PlayersOfState(GamePlayerState::Won),
                testing::Contains(testing::Property(&GamePlayer::IsAI, false)));
}

// Each script is the orders that bots gave in the player's seat, each playing by chance of its own, in a game that
// it won. A change to the bots or to the rules may call for finding them again.
// Complex Complex, won on turn 25.
constexpr std::string_view kProgScript[] = {
    "D141:5 A141>69:4 A141>70:3",
    "D69:4 D70:1 A69>67:4 A69>66:3 A70>71:3",
    "D71:1 D67:4 A67>68:4 A71>18:3 A67>64:3 A66>67:2",
    "D64:7 D68:2 A68>17:5 A64>60:3 A64>61:3 A64>63:3 A67>64:2",
    "D17:5 D60:1 D64:3 A17>16:3 A17>19:3 A60>62:3 A64>65:5 A17>43:3 A18>17:2",
    "R D43:4 D19:4 D16:3 D71:3 D67:2 D65:1 D62:1 D63:4 A43>44:3 A43>45:3 A19>3:3 A19>5:3 A16>35:5 A71>72:3 A63>64:6 "
    "A65>64:5 A65>61:0 A16>61:0 A17>16:2",
    "D44:2 D3:4 D35:2 D72:1 A44>46:4 A3>1:3 A3>2:3 A35>36:3 A35>37:3 A72>73:3 A65>61:0 A67>64:2",
    "D2:3 D72:6 D36:1 D68:1 D63:1 A2>4:5 A72>74:3 A72>76:3 A64>60:0 A64>65:2 A63>60:1 A64>61:0 A46>44:3",
    "D74:1 D36:1 D60:4 D19:1 D46:2 A74>77:3 A60>64:3 A60>63:2 A68>17:1 A5>7:0 A5>1:2 A19>17:1 A36>35:2 A72>73:0 "
    "A60>62:0 A60>61:0 A76>73:2 A44>7:2 A18>17:0",
    "D77:1 D17:2 D1:3 D72:2 D60:1 A1>7:2 A1>4:2 A17>43:0 A60>62:0 A63>62:1 A64>65:2 A64>61:0 A17>16:0 A77>76:3 "
    "A72>73:2 A1>6:0 A17>65:2 A60>61:1",
    "R D68:4 D61:4 D36:3 D65:4 D3:3 D19:1 D4:1 D74:3 D46:1 D5:2 D72:7 A36>37:3 A5>7:2 A4>23:0 A61>55:0 A68>17:4 "
    "A72>73:7 A74>76:3 A3>2:0 A4>2:0 A46>44:0 A65>16:0 A61>16:5 A36>35:0 A4>6:3 A3>1:3 A77>76:0 A46>45:2 A65>17:7 "
    "A72>76:0 A62>60:1",
    "D17:5 D6:3 D46:1 D45:1 D16:1 D76:2 D3:1 D5:2 A5>1:0 A76>75:4 A46>44:1 A16>35:4 A61>55:0 A45>12:0 A6>1:0 A45>44:0 "
    "A76>73:1 A3>1:0 A6>23:0 A17>43:13 A3>2:1 A5>7:3 A6>4:3 A6>7:3 A72>73:2 A45>43:3 A19>3:1 A60>61:1",
    "D73:3 D45:4 D35:4 D61:5 D6:4 D7:2 A35>37:1 A35>36:1 A35>8:3 A6>23:0 A3>1:1 A35>38:1 A45>12:4 A3>2:0 A7>15:0 "
    "A73>12:5 A61>55:6 A5>1:0 A6>1:0 A7>48:4 A6>4:5 A7>1:0 A43>45:14 A44>7:1 A75>73:4",
    "D6:3 D19:3 D8:2 D37:4 D12:2 D5:2 D7:7 D55:1 A6>1:2 A8>26:0 A7>1:2 A7>15:5 A12>13:10 A7>48:2 A8>9:4 A4>1:2 "
    "A12>30:0 A4>2:2 A6>23:1 A8>57:0 A5>3:2 A37>2:5 A19>3:3 A55>56:6 A4>23:0 A36>37:1 A38>37:1 A45>12:14 A73>12:4",
    "D9:13 D48:2 D12:2 D2:4 D13:4 D8:2 D55:1 D56:1 A9>29:0 A9>28:0 A56>52:0 A9>11:0 A13>31:0 A13>30:0 A56>53:7 "
    "A9>10:15 A23>21:1 A2>41:0 A13>14:0 A8>26:2 A8>57:0 A13>49:14 A2>11:11 A9>26:0 A48>50:3 A12>30:20 A56>57:0 "
    "A48>49:0 A55>52:1 A9>27:0 A1>2:3 A3>2:2 A5>1:1 A15>13:3 A37>2:2",
    "R D8:8 D52:9 D11:4 D56:2 D2:5 D13:5 D10:8 D50:1 D23:12 D30:3 D48:2 A13>31:8 A10>29:2 A8>26:0 A53>54:7 A50>47:0 "
    "A10>9:5 A23>21:12 A8>9:8 A2>41:12 A30>31:23 A52>51:10 A30>32:0 A8>57:0 A10>80:10 A50>100:3 A48>47:2 A11>9:15 "
    "A56>57:2 A30>33:0 A52>58:0 A53>57:0 A1>2:1 A49>13:14",
    "D52:3 D21:4 D41:6 D31:5 D49:1 D9:2 D51:3 D35:1 D57:3 D7:3 D10:1 D30:1 A31>14:2 A21>94:3 A21>47:0 A57>8:5 A21>22:8 "
    "A21>89:0 A7>48:3 A31>32:8 A31>13:18 A9>39:28 A41>42:0 A9>28:0 A9>26:0 A30>33:1 A21>20:0 A31>34:0 A9>27:0 A52>59:3 "
    "A51>58:11 A52>58:0 A41>40:16 A2>41:1 A54>57:4",
    "D8:2 D9:12 D41:2 D32:3 D48:3 D12:2 D21:6 D31:1 D22:1 D49:1 A141>69:0c A39>40:28 A58>93:6 A8>26:5 A9>28:3 A9>27:3 "
    "A9>29:0 A32>33:0 A41>42:7 A32>30:9 A21>89:6 A32>34:2 A9>10:6 A49>50:2 A13>30:14 A48>50:1 A21>47:0 A21>20:0 "
    "A22>96:9 A13>14:3 A22>94:0 A21>94:0 A48>47:4 A35>8:1 A57>8:4",
    "D50:2 D89:4 D13:6 D21:2 D96:5 D9:7 D40:2 D10:2 D22:1 D34:2 D30:2 D32:9 A69>141:0c A26>24:3 A28>25:2 A30>31:10 "
    "A96>97:7 A40>80:25 A9>29:7 A89>87:0 A89>90:8 A32>33:9 A89>20:0 A50>100:4 A10>80:2 A96>94:2 A40>20:0 A13>14:7 "
    "A96>101:5 A21>20:0 A30>33:15 A10>29:6 A21>94:2 A93>58:6 A8>9:5 A12>13:2 A42>40:4 A47>21:4 A59>52:3",
    "D89:3 D9:3 D100:2 D21:5 D96:10 D40:5 D29:3 D80:4 D90:4 D97:1 D27:4 D94:6 A29>25:11 A40>20:9 A100>103:0 A27>28:6 "
    "A89>20:1 A94>91:7 A97>95:8 A21>22:9 A80>81:0 A97>98:0 A100>101:5 A90>87:9 A80>79:27 A94>95:0 A96>101:6 A90>91:3 "
    "A29>28:5 A89>87:2 A9>28:8 A96>22:5 A21>20:0 A94>22:3 A13>14:2 A14>100:4 A31>14:6 A33>32:21 A34>31:4 A52>53:3 "
    "A58>51:6",
    "R D91:24 D101:19 D80:5 D97:3 D87:16 D79:12 D100:10 D95:8 A141>69:0c A101>102:0 A87>82:26 A91>92:0 A95>99:15 "
    "A80>81:5 A101>105:0 A100>103:14 A79>81:36 A91>88:33 A95>98:0 A101>103:30 A79>78:0 A97>98:3 A14>100:8 A20>87:10 "
    "A22>94:13 A24>25:3 A25>29:11 A28>29:17 A31>14:4 A32>31:21 A51>52:6 A53>54:3",
    "D81:5 D91:2 D79:2 D101:21 D103:6 D88:6 D20:9 D89:8 D82:1 A69>66:0c A103>104:0 A88>87:37 A91>92:2 A81>78:44 "
    "A88>92:2 A82>78:2 A79>78:2 A103>105:22 A88>84:0 A101>105:21 A101>102:0 A82>87:24 A14>100:4 A25>29:3 A29>10:28 "
    "A31>14:21 A52>53:6 A54>57:3 A94>91:13 A98>95:2 A99>95:14 A100>101:9",
    "D78:6 D105:11 D94:13 D87:5 D103:7 D92:2 D101:2 D88:17 A66>69:0c A103>104:7 A105>201:12 A105>102:0 A78>83:48 "
    "A101>102:11 A105>104:33 A87>91:55 A10>80:28 A14>100:21 A20>87:9 A29>10:3 A53>54:6 A57>8:3 A89>87:8 A95>94:16 "
    "A100>101:4",
    "D88:24 D83:28 D102:6 D105:9 A83>111:0 A83>84:11 A88>84:31 A102>201:17 A105>201:13 A83>85:59 A8>9:3 A10>80:3 "
    "A54>57:6 A80>79:28 A87>88:17 A91>88:48 A92>88:2 A94>91:29 A100>101:21 A101>102:4 A104>105:39",
    "D85:58 D83:13 A69>141:0c A85>111:15 A83>111:13 A85>86:101 A201>102:8 A9>10:3 A57>8:6 A79>78:28 A80>79:3 A84>83:37 "
    "A88>84:67 A91>88:29 A101>96:21 A102>101:13 A105>101:39",
};

// Caesar's challenge, won on turn 81.
constexpr std::string_view kBoss3Script[] = {
    "D20:5 A20>16:4 A20>19:3",
    "D16:4 D19:1 A16>10:4 A16>260:3 A19>65:3",
    "D10:2 D65:3 A20>16:0c A10>259:5 A65>63:5",
    "D19:5 A16>20:0c A19>67:5",
    "D16:3 D63:5 A20>65:0c A16>12:3 A63>22:3 A63>61:3 A67>13:4 A63>58:3",
    "R D58:10 D67:3 A65>63:0c A13>54:3 A58>47:3 A58>53:3 A58>59:3 A58>27:3 A67>79:3 A20>52:0 A13>52:0 A19>52:0 "
    "A12>10:2 A12>11:0 A22>11:2 A61>11:2",
    "D47:4 D53:1 D27:1 D79:1 D54:1 A63>58:0c A47>51:3 A53>60:3 A27>26:3 A79>80:3 A47>7:3 A54>14:3 A13>52:0 A20>18:0 "
    "A11>10:4 A20>52:0 A54>52:0 A19>52:0 A11>259:0 A59>53:2",
    "D26:3 D7:7 D65:1 D13:1 A58>27:0c A26>9:5 A7>21:4 A7>5:5 A13>52:1 A14>15:2 A53>47:2",
    "D5:1 D21:2 D7:5 D47:3 D59:1 A27>26:0c A5>6:5 A21>8:5 A7>28:5 A47>41:5 A65>20:1 A65>22:0 A9>21:4",
    "D28:5 D60:3 D13:2 D47:1 A26>9:0c A28>43:4 A60>119:5 A28>122:5 A13>54:2 A59>63:1 A6>28:4 A8>27:4 A21>8:4",
    "R D122:2 D27:11 D54:4 D53:1 A9>21:0c A119>118:4 A122>121:3 A122>123:3 A54>14:0 A54>52:2 A54>13:3 A54>55:0 "
    "A54>57:0 A27>58:15 A47>58:1 A53>58:1 A8>27:4 A28>122:4 A41>47:4 A43>47:3 A51>47:2",
    "D52:9 D118:2 D51:4 D60:1 A58>53:15 A47>53:8 A27>58:3 A122>28:3 A121>119:1 A123>122:1 A52>55:5 A52>13:4 A118>116:2",
    "D13:2 D118:3 D58:4 D55:7 A55>57:0 A13>14:6 A55>68:0 A13>19:0 A58>61:8 A118>116:3 A55>54:0 A53>59:22 A58>59:0 "
    "A13>54:0 A55>56:11 A13>67:0 A58>63:0 A27>58:1 A28>122:3 A47>53:1 A51>53:4 A60>53:1 A119>118:1 A121>119:1 "
    "A122>121:2 A123>122:1",
    "D116:7 D61:1 D58:12 A56>68:8 A56>31:2 A59>58:21 A53>58:5 A122>121:3 A121>119:1 A116>113:7",
    "D31:1 D56:7 D118:8 D68:4 A58>63:24 A68>69:9 A56>69:7 A113>114:5 A58>61:14 A121>119:3 A119>118:1",
    "R D68:5 D31:16 D113:2 D114:1 D63:1 A21>5:0c A31>33:0 A31>36:18 A31>83:0 A61>22:8 A63>22:7 A63>65:10 A68>35:2 "
    "A68>62:4 A68>66:0 A68>70:0 A69>36:2 A69>62:0 A69>64:4 A113>80:1 A113>81:0 A113>116:2 A114>115:0 A114>116:2 "
    "A114>117:3 A118>116:2 A118>117:3 A119>118:4",
    "D69:23 A116>117:4 A118>117:3 A117>115:1 A5>7:0c A36>31:8 A36>33:8 A22>20:5 A65>67:5 A36>39:2 A22>12:2 A65>19:2 "
    "A22>11:2 A69>31:22 A62>34:2 A64>42:2",
    "D11:6 D12:4 D19:4 D67:4 D20:7 D42:1 A7>5:0c A20>18:9 A42>40:0 A42>44:3 A80>241:1 A19>13:5 A67>13:6 A69>68:0 "
    "A31>56:22 A31>83:0 A117>115:2 A42>48:0 A117>114:9 A20>16:2 A42>39:0 A11>10:8 A11>259:0 A12>10:4 A12>16:2 A33>29:7 "
    "A33>32:0 A33>39:0 A33>83:0 A36>39:1 A67>79:2 A69>56:0 A80>81:0 A113>81:0 A22>11:1 A53>60:1 A58>61:1 A59>63:1 "
    "A65>19:1 A118>116:1 A121>119:1 A122>121:1",
    "D11:26 A5>6:0c A20>52:0 A13>52:9 A18>52:5 A19>52:1 A115>112:2 A241>14:1 A241>15:0 A241>49:0 A13>14:0 A16>17:3 "
    "A16>260:0 A18>17:0 A79>14:1 A80>81:0 A114>116:3 A117>116:0 A118>116:0 A56>69:14 A114>113:6 A56>68:2 A33>38:0 "
    "A39>38:1 A10>260:12 A56>15:0 A56>55:6 A13>54:0 A60>119:1 A61>11:1 A63>22:1 A119>118:1 A121>119:1",
    "D52:12 D112:8 D69:2 D16:2 D56:5 A11>259:27 A52>68:25 A116>113:2 A69>31:15 A6>7:0c A119>118:1 A112>236:9 A55>57:5 "
    "A56>15:4 A113>81:3 A17>76:2 A16>262:2",
    "D12:3 D13:3 D20:3 D17:1 D52:1 D69:1 D76:6 D57:3 D11:4 D80:3 D79:1 A259>10:22 A57>54:7 A11>10:4 A15>14:3 A13>14:2 "
    "A52>54:2 A76>18:7 A68>35:19 A31>69:12 A236>112:8 A81>80:2 A113>81:2 A118>116:1 A17>272:2 A20>18:2 A69>64:2 "
    "A80>241:2",
    "R D18:21 D52:16 A54>52:7 A14>15:2 A241>80:1 A116>113:1 A10>260:8 A69>62:6 A10>16:15 A35>77:10 A7>47:0c A112>82:8 "
    "A69>36:5 A35>70:3 A35>75:2 A35>34:2 A18>76:26 A52>66:15 A12>16:2",
    "D19:3 D63:3 D65:4 D55:2 D52:10 D66:2 D16:2 A47>7:0c A75>76:0 A260>262:8 A31>33:1 A36>33:2 A36>39:0 A259>1:1 "
    "A241>49:1 A12>20:1 A15>49:3 A19>20:3 A31>83:0 A34>64:2 A35>72:1 A36>64:2 A52>20:15 A62>64:4 A63>22:3 A65>20:2 "
    "A65>22:2 A75>71:0 A75>266:2 A77>71:9 A77>72:0 A77>73:0 A80>81:2 A82>78:8 A82>81:0 A16>17:19 A16>20:0 A16>262:0 "
    "A66>76:12 A66>68:2 A34>37:0 A35>37:0 A52>68:2 A55>68:3 A62>68:2 A70>68:2 A10>11:1 A13>19:1 A14>15:1 A54>52:1 "
    "A57>55:1 A79>80:1 A118>116:1 A119>118:1",
    "D13:16 D19:5 D54:5 D55:5 D20:5 A7>5:0c A64>40:0 A33>38:0 A33>39:0 A36>39:0 A64>39:0 A64>42:0 A20>12:9 A20>18:0 "
    "A262>272:7 A1>2:1 A11>12:2 A16>18:0 A22>12:4 A33>29:0 A33>31:2 A33>32:0 A33>83:0 A49>50:4 A66>18:0 A71>268:4 "
    "A77>72:0 A77>73:0 A78>50:8 A80>113:1 A81>113:2 A114>113:0 A114>116:0 A117>116:0 A118>116:1 A71>75:3 A76>75:9 "
    "A71>266:2 A76>266:2 A17>18:16 A17>272:0 A76>18:0 A76>272:0 A68>56:3 A68>34:3 A68>35:3 A55>56:6 A64>34:3",
    "D14:20 D67:9 D19:9 A5>21:0c A34>40:4 A33>38:0 A33>39:0 A36>39:0 A64>39:0 A64>42:0 A262>273:0 A20>52:0 A19>52:15 "
    "A31>83:1 A33>32:0 A33>83:0 A34>35:2 A54>52:5 A55>52:0 A66>52:0 A68>52:1 A113>114:3 A113>116:0 A117>116:0 "
    "A75>77:12 A18>52:16 A50>24:12 A56>69:9 A34>37:0 A12>20:14 A15>14:1 A266>71:3 A268>71:4 A272>262:7",
    "D33:13 D34:4 D115:6 D119:2 D35:4 D114:2 A52>68:20 A69>64:8 A33>31:4 A34>64:4 A35>37:4 A14>54:20 A20>65:13 "
    "A67>65:7 A71>77:6 A77>35:6 A262>260:6 A33>39:8 A34>40:2 A119>118:2",
    "R D52:5 D12:7 D18:5 D114:1 D33:1 D22:19 A21>5:0c A35>72:5 A33>31:0 A114>117:0 A33>39:0 A52>13:0 A67>13:1 A52>19:6 "
    "A69>62:0 A77>73:5 A64>42:4 A40>74:0 A34>62:0 A14>13:1 A24>83:0 A33>38:1 A40>44:0 A64>62:0 A24>25:0 A118>117:2 "
    "A262>273:1 A40>42:2 A64>39:0 A65>19:3 A68>62:15 A56>31:0 A37>73:0 A12>10:7 A37>74:1 A118>116:0 A81>82:0 "
    "A115>117:4 A33>83:0 A113>116:0 A114>116:3 A40>45:0 A260>259:0 A64>36:7 A69>31:1 A54>13:20 A77>72:2 A11>259:0 "
    "A24>29:9 A260>10:6 A71>77:1",
    "D40:2 D29:16 D24:5 D42:10 D18:4 A13>52:20 A62>69:14 A10>11:10 A5>7:0c A72>37:5 A73>37:4 A10>259:2 A29>33:23 "
    "A42>44:13 A18>52:8 A19>20:5 A117>116:5 A36>31:3 A24>50:3 A36>39:3 A24>25:2",
    "D40:3 D58:2 D20:1 D69:2 D17:1 D55:1 D272:1 D10:16 D34:1 D33:2 D65:1 D16:2 D241:3 A7>28:0c A20>12:2 A20>22:4 "
    "A241>80:3 A10>12:15 A10>260:2 A29>30:1 A29>83:0 A31>83:3 A33>32:8 A33>38:0 A33>83:17 A39>38:1 A39>64:2 A40>45:3 "
    "A40>64:2 A50>78:1 A65>22:1 A69>56:14 A69>64:2 A74>45:1 A116>113:5 A259>1:2 A37>34:9 A52>20:22",
    "D37:2 D16:12 D74:2 D34:2 D241:2 D79:2 D64:2 D58:4 D59:2 D35:2 A28>122:0c A32>38:5 A33>38:0 A64>42:2 A16>12:2 "
    "A22>11:2 A22>12:0 A22>61:0 A22>63:2 A58>61:4 A58>63:2 A59>63:2 A64>62:2 A74>45:2 A78>82:1 A113>81:5 A34>62:5 "
    "A83>24:20 A241>49:2 A30>252:0 A32>252:0 A20>12:23 A56>68:14 A34>68:7 A16>17:12 A16>260:0 A16>262:0 A272>262:1 "
    "A13>52:1 A19>20:1 A72>35:1 A73>37:1 A77>35:1",
    "R D15:2 D31:10 D118:21 D79:3 D17:6 D42:1 A68>55:20 A61>11:3 A62>34:2 A35>34:2 A24>29:9 A12>10:24 A24>25:8 "
    "A62>64:1 A63>61:2 A122>121:0c A24>23:2 A118>117:21 A17>262:11 A31>36:10 A79>80:4 A15>49:2 A37>40:2 A42>44:2 "
    "A38>48:2",
    "D14:5 D32:6 D42:6 D69:15 D40:9 D49:1 D34:3 A10>259:20 A262>260:10 A29>33:7 A36>33:6 A32>33:5 A11>259:4 A10>260:2 "
    "A117>116:10 A117>114:10 A80>81:4 A36>39:2 A55>56:18 A25>30:6 A61>11:2 A23>25:1 A14>15:5 A42>39:5",
    "D55:1 D262:2 D69:1 D40:3 D16:1 D49:1 D56:1 D33:1 D39:1 D30:1 D25:1 D80:1 D23:1 D52:1 D42:1 D24:1 D11:19 "
    "A121>122:0c A42>38:0 A42>44:1 A42>48:0 A42>64:0 A262>273:3 A14>15:2 A14>241:0 A25>252:3 A30>32:7 A30>252:0 "
    "A33>32:11 A33>38:0 A34>37:3 A34>64:0 A36>64:1 A39>38:0 A39>64:8 A40>37:6 A40>44:0 A40>45:0 A40>64:0 A49>15:1 "
    "A49>78:0 A49>241:0 A56>15:9 A56>68:10 A69>62:4 A69>64:2 A69>68:10 A80>241:1 A81>82:2 A81>113:2 A114>113:2 "
    "A114>115:5 A116>113:10 A117>115:1",
    "D40:20 D113:2 D44:2 D24:20 A64>34:8 A29>30:3 A82>81:1 A68>35:10 A15>241:10 A113>80:15 A32>252:15 A62>68:2 "
    "A122>121:0c A68>70:8 A115>112:3 A11>10:21 A40>45:20 A24>23:17 A260>10:9 A37>35:7 A24>50:3 A44>46:2",
    "D50:4 D24:1 D17:1 D23:1 D82:2 D30:3 D10:15 D32:3 D70:1 D52:1 D68:1 D42:11 D33:1 D252:1 D241:1 A121>122:0c "
    "A42>38:0 A42>39:3 A42>44:8 A42>48:0 A241>49:10 A10>259:35 A11>259:1 A23>25:18 A23>85:0 A23>127:0 A32>38:0 "
    "A32>84:4 A33>38:1 A37>74:1 A45>44:8 A45>46:0 A45>74:9 A50>49:7 A50>78:0 A68>66:4 A70>66:9 A82>78:3 A112>236:2 "
    "A252>25:15 A252>171:0 A252>248:0 A34>37:7 A35>37:17 A80>241:11 A115>112:3",
    "D10:3 D38:3 D12:4 D20:1 D83:5 D33:3 D75:3 D266:3 D64:1 D69:3 D31:5 D272:3 D32:6 D24:1 D66:4 D23:3 A25>29:32 "
    "A66>18:14 A32>29:5 A12>16:4 A31>36:4 A38>39:4 A83>29:4 A52>18:2 A66>76:2 A23>127:2 A259>1:31 A37>40:22 A49>50:16 "
    "A44>45:13 A241>49:10 A74>45:8 A84>38:3 A112>236:2 A17>272:1 A78>50:1",
    "R D18:5 D33:54 A50>24:16 A40>42:21 A36>64:2 A69>64:2 A75>76:2 A266>76:2 A16>10:1 A29>32:21 A38>33:1 A18>17:18 "
    "A45>46:20 A29>30:17 A24>23:1 A20>18:1 A49>50:10 A122>121:0c A33>32:56 A1>2:26 A236>111:3 A39>42:3 A272>262:2",
    "D17:4 D23:26 D272:3 D10:4 D20:20 A17>16:21 A76>18:5 A18>20:1 A30>25:16 A33>29:1 A24>25:14 A42>48:22 A111>86:1 "
    "A32>252:75 A46>249:19 A50>24:10 A64>42:5 A121>119:0c A20>16:20 A23>127:15 A23>85:11 A10>260:5 A272>262:4",
    "D1:31 D262:27 D83:1 D252:2 D127:1 D32:1 D260:1 D25:2 D111:2 A119>121:0c A111>86:3 A1>2:0 A260>259:6 A127>120:16 "
    "A1>259:32 A83>29:2 A252>248:0 A24>29:11 A30>29:1 A85>86:10 A25>29:32 A252>171:68 A249>251:19 A32>29:2 A33>29:1 "
    "A111>110:0 A20>12:2 A42>38:6 A241>49:1 A236>111:1 A16>10:37 A17>262:1 A18>16:6 A22>11:1 A31>33:1 A36>33:1 "
    "A37>74:1 A38>32:1 A39>33:1 A40>42:1 A44>84:1 A45>46:1 A46>249:1 A48>38:22 A49>50:1 A50>24:1 A55>56:1 A61>11:1 "
    "A62>69:1 A63>22:1 A64>39:1 A66>18:1 A69>31:1 A74>45:1 A75>76:1 A76>272:1 A78>50:1 A79>67:1 A81>82:1 A84>32:1 "
    "A112>236:1 A113>114:1 A266>272:1 A272>262:1",
    "D259:71 D171:3 D86:1 D251:2 D120:1 A171>248:0 A262>273:32 A251>88:19 A120>87:14 A171>89:71 A120>248:0 A251>92:0 "
    "A171>88:0 A86>108:11 A252>248:0 A111>110:1 A251>91:2 A42>38:1 A236>111:1 A10>259:38 A11>259:2 A12>10:2 A16>262:6 "
    "A18>17:1 A22>11:1 A24>25:1 A29>30:48 A31>33:1 A32>252:2 A33>32:3 A38>32:28 A39>38:1 A45>46:1 A46>249:1 A49>50:1 "
    "A50>24:2 A56>31:1 A67>65:1 A69>31:1 A74>45:1 A76>272:1 A82>112:1 A84>32:1 A114>115:1 A249>251:1 A272>262:2",
    "R D108:21 D91:34 D251:28 A88>251:17 A87>120:13 A262>273:7 A30>252:47 A32>252:32 A24>25:1 A10>259:1 A108>109:31 "
    "A89>90:70 A38>32:1 A31>33:1 A121>119:0c A91>93:35 A273>4:29 A251>92:28",
    "D23:3 D29:3 D127:3 D90:9 D4:26 D92:3 D93:7 D120:3 D252:5 D259:2 D109:4 D24:2 D30:2 D171:2 D273:2 D108:2 "
    "A119>121:0c A4>3:55 A90>100:70 A90>103:0 A92>94:31 A93>94:28 A120>248:16 A252>25:82 A252>248:0 A259>1:56 A93>96:2 "
    "A109>239:18 A90>95:9 A93>95:9 A109>110:17 A23>25:3 A24>25:3 A29>25:3 A30>25:3 A127>25:3 A171>248:2 A273>1:10 "
    "A108>239:3 A262>273:1 A10>259:1 A11>259:1 A17>262:1 A31>33:1 A32>29:2 A33>29:2 A38>32:1 A45>46:1 A46>249:1 "
    "A50>24:1 A65>22:1 A87>120:1 A88>171:1 A89>90:1 A112>236:1 A115>112:1 A249>251:1 A251>92:15 A272>262:1",
    "D251:84 A25>252:95 A92>251:14 A259>1:1 A100>103:8 A94>96:50 A248>171:15 A100>99:44 A95>98:16 A29>25:3 A121>119:0c "
    "A110>111:16 A239>129:11 A239>107:8 A94>97:8 A100>101:8 A100>102:8 A251>171:84 A1>2:54 A4>3:30",
    "D90:13 D95:13 D239:3 D112:7 D102:50 A96>93:49 A111>236:15 A171>88:98 A252>171:94 A2>4:45 A99>101:42 A3>4:29 "
    "A98>99:15 A251>91:13 A101>99:7 A97>96:6 A103>90:6 A107>239:6 A25>23:3 A1>2:1",
    "D102:5 D108:2 D109:4 D16:5 D272:5 D107:9 D101:1 D1:2 D2:2 D259:3 D99:1 D17:4 D10:45 A119>121:0c A1>273:3 A2>273:4 "
    "A4>273:73 A16>262:5 A17>262:4 A99>105:24 A101>105:44 A102>104:0 A102>105:63 A107>104:10 A107>106:0 A272>262:5 "
    "A236>111:10 A23>85:3 A88>89:98 A90>100:20 A91>93:13 A93>95:39 A95>99:14 A96>98:7 A112>236:8 A171>89:95",
    "R D12:19 D104:4 D107:6 D11:17 D16:2 D259:37 D108:3 D262:5 D109:5 D105:2 A121>122:0c A104>106:12 A262>260:19 "
    "A16>260:2 A107>106:6 A108>239:4 A105>106:130 A109>239:8 A259>260:41 A107>239:0 A3>2:1 A273>262:79 A236>111:8 "
    "A22>11:1 A24>23:1 A25>127:1 A29>25:1 A32>30:1 A33>29:1 A46>249:1 A85>86:3 A89>90:193 A92>93:1 A93>95:13 A94>97:1 "
    "A95>99:39 A97>98:1 A98>99:8 A99>105:14 A100>102:21 A103>100:1 A110>109:1 A111>110:11 A120>127:1 A248>120:1 "
    "A249>251:1 A251>92:1 A252>25:1",
    "D260:15 D18:5 D12:7 D17:4 D1:47 D262:2 D20:3 D239:7 D11:8 A122>123:0c A20>16:3 A262>16:81 A239>129:15 A11>10:26 "
    "A12>10:0 A12>16:26 A17>16:4 A18>16:5 A260>10:0 A260>16:34 A25>127:2 A86>108:3 A90>100:193 A95>99:13 A99>105:47 "
    "A102>104:21 A105>106:14 A106>107:143 A110>109:11 A111>110:8 A127>85:2",
    "D16:9 D1:11 D10:23 D262:56 D11:2 A1>259:58 A10>259:47 A11>259:2 A129>239:7 A85>23:2 A99>95:13 A100>90:194 "
    "A104>102:21 A105>99:47 A106>105:14 A107>104:143 A108>86:3 A109>108:12 A110>109:8 A127>23:2",
    "D16:20 D262:8 D12:8 D11:55 D259:10 A262>260:64 A16>260:146 A259>260:67 A239>107:7 A23>24:5 A86>85:3 A90>89:194 "
    "A95>90:13 A99>95:47 A102>100:21 A104>102:143 A105>99:14 A108>86:12 A109>108:8",
    "D16:101 A260>10:213 A16>10:100 A11>10:54 A12>10:7 A89>171:193 A102>100:142 A95>90:46 A100>90:20 A99>95:13 "
    "A90>89:12 A86>85:11 A108>86:7 A107>239:6 A24>83:4 A85>23:2",
    "R D22:107 A10>11:319 A23>24:1 A83>31:3 A85>23:11 A86>85:7 A89>171:12 A90>89:66 A95>90:13 A100>90:142 A123>122:0c "
    "A171>252:192 A239>108:5 A22>11:106",
    "D20:61 D10:6 D14:5 D16:5 D27:5 D52:5 D63:5 A122>123:0c A11>12:351 A239>108:1 A23>24:12 A24>50:2 A29>33:1 A30>32:1 "
    "A31>56:3 A83>31:1 A85>23:8 A86>111:1 A89>171:67 A90>89:156 A92>251:1 A93>90:1 A95>90:1 A97>98:1 A98>95:1 A99>95:1 "
    "A100>90:1 A102>100:1 A107>239:1 A108>86:6 A120>127:1 A171>252:13 A249>46:1 A251>249:1 A252>32:192 A260>10:1",
    "D27:4 D14:79 D3:2 A12>20:284 A10>16:7 A56>68:2 A27>58:8 A14>54:83 A23>24:7 A24>50:11 A32>33:192 A50>49:1 A86>85:5 "
    "A89>171:155 A90>89:2 A95>90:1 A123>122:0c A171>252:66 A252>32:12 A16>20:5 A63>58:4 A3>2:2",
    "D2:1 D262:2 D34:85 A20>52:213 A54>52:82 A20>22:10 A58>61:9 A20>18:8 A24>83:7 A32>33:12 A33>31:192 A50>49:11 "
    "A85>23:4 A89>171:2 A90>89:1 A122>28:0c A171>252:155 A252>32:66 A16>18:7 A2>1:2 A262>273:2",
    "D69:3 D12:6 D16:2 D64:3 D2:75 A34>62:84 A12>10:6 A52>55:294 A31>56:192 A252>32:155 A32>33:66 A33>31:12 A18>66:11 "
    "A49>15:11 A22>12:8 A61>22:8 A83>31:6 A23>24:4 A171>252:2 A1>2:1 A89>171:1",
    "D16:1 D17:3 D272:3 D2:81 A16>262:3 A55>52:293 A56>69:192 A32>33:155 A62>34:79 A33>31:66 A31>69:18 A15>56:10 "
    "A12>16:8 A22>61:8 A10>16:4 A24>83:4 A64>34:2 A69>62:2 A252>32:2 A171>252:1",
    "R D2:59 D72:6 D73:2 D35:7 D13:2 D61:1 D79:2 D76:2 D69:2 D12:1 D52:2 D75:1 A28>122:0c A34>68:82 A52>66:96 "
    "A272>262:3 A35>68:7 A75>70:1 A76>66:2 A3>4:0 A52>18:146 A75>66:0 A69>68:210 A17>262:2 A56>68:11 A55>68:1 A2>4:109 "
    "A10>259:0 A52>68:0 A35>70:0 A10>11:0 A22>11:1 A62>68:3 A61>11:10 A12>11:2 A10>260:1 A239>108:1 A14>13:1 A15>56:1 "
    "A23>24:1 A24>50:1 A27>58:1 A31>56:67 A32>33:3 A33>31:156 A46>45:1 A49>15:1 A50>49:1 A54>13:1 A58>61:1 A63>22:1 "
    "A64>34:1 A83>31:5 A85>23:1 A86>85:1 A89>171:1 A90>91:1 A95>93:1 A98>97:1 A100>90:1 A108>86:1 A111>236:1 A127>23:1 "
    "A171>252:1 A249>46:1 A251>249:1 A252>32:2",
    "D262:3 D68:1 D13:3 D20:44 D71:3 D75:4 D79:2 D52:1 D2:1 D70:2 D72:2 D34:2 D4:1 D11:2 D10:2 D260:1 D22:2 D37:2 "
    "D18:1 D272:1 D65:1 A122>123:0c A20>16:45 A262>16:6 A2>1:1 A10>16:2 A13>67:7 A18>16:147 A65>67:1 A68>35:313 "
    "A71>77:3 A72>77:8 A73>77:2 A75>77:4 A79>67:4 A260>16:2 A23>24:2 A31>56:161 A32>84:2 A33>31:3 A56>68:68 A66>18:98",
    "D16:10 D74:1 D10:3 D22:5 D272:4 D18:3 D76:3 D65:2 D35:1 D4:1 D1:43 D72:1 D52:3 D40:1 D73:2 D67:1 A1>259:44 "
    "A10>12:0 A10>259:3 A16>12:44 A16>17:0 A16>20:160 A18>17:101 A22>12:8 A35>37:310 A52>19:4 A65>19:2 A67>19:12 "
    "A76>17:3 A272>17:5 A24>50:3 A31>56:3 A56>55:161 A68>34:68 A70>35:3 A77>35:17 A84>44:2",
    "D16:3 D2:81 A17>262:106 A12>10:50 A259>10:46 A37>40:309 A55>54:160 A20>18:111 A35>68:19 A19>13:13 A68>62:11 "
    "A50>49:3 A56>68:2 A4>2:1 A44>40:1 A73>37:1",
    "D40:3 D20:53 D262:4 D2:3 D13:1 D54:1 D68:2 D19:1 D55:1 D4:1 D16:2 D22:1 D35:1 D37:1 D61:1 D62:2 D66:1 D42:1 D39:1 "
    "A20>52:109 A262>260:110 A262>273:0 A2>1:85 A2>273:0 A13>52:14 A40>34:167 A54>52:161 A68>34:24 A68>52:0 A40>64:146 "
    "A4>273:2 A16>10:5 A16>260:0 A19>52:2 A22>11:1 A35>34:2 A37>34:3 A55>52:2 A61>11:2 A62>34:11 A66>52:1 A236>112:1 "
    "A15>14:1 A44>40:1 A45>40:1 A46>44:1 A49>15:4 A50>49:1 A56>55:1 A58>61:1 A72>35:1 A73>37:1 A74>37:1 A85>23:1 "
    "A86>85:1 A90>91:1 A91>251:1 A93>92:1 A97>94:1 A108>86:1 A171>252:1 A249>46:1 A252>32:1",
    "R D1:74 D20:19 A34>62:195 A64>39:145 A52>18:288 A1>259:158 A37>34:1 A40>34:1 A15>56:3 A123>122:0c A260>259:55 "
    "A20>12:18 A10>12:4",
    "D18:5 D55:2 D260:4 D12:4 D76:4 D61:2 D68:1 D19:3 D3:1 D262:2 D273:2 D272:1 D259:7 D66:2 D20:45 D13:2 D54:1 "
    "A122>123:0c A12>11:22 A18>16:293 A61>11:3 A259>11:103 A34>68:3 A39>64:143 A56>55:3 A62>68:136",
    "D260:6 D20:52 D272:2 D4:6 D11:5 D54:2 D13:3 D1:3 D65:1 D55:2 D262:1 D16:3 D3:1 D68:1 A20>52:97 A3>2:2 A262>17:3 "
    "A1>2:4 A4>2:6 A11>10:26 A13>52:5 A16>10:0 A16>17:80 A16>18:160 A54>52:3 A55>52:8 A66>52:2 A68>52:141 A76>17:3 "
    "A260>10:10 A272>17:3 A64>62:144",
    "D12:8 D22:7 D66:7 D75:7 D266:7 D18:55 A10>259:26 A52>19:110 A2>1:9 A52>20:146 A18>20:215 A2>273:0 A4>273:0 "
    "A11>259:0 A13>19:0 A65>19:0 A67>19:0 A42>40:1 A3>2:1 A14>13:1 A15>14:1 A23>24:1 A32>33:1 A35>75:1 A37>35:1 "
    "A40>34:1 A44>40:1 A46>45:1 A49>15:1 A62>68:144 A85>23:1 A86>111:1 A91>251:1 A92>251:1 A94>92:1 A112>115:1 "
    "A251>249:1 A252>32:1",
    "D63:18 D65:17 D20:53 A17>76:83 A17>262:0 A259>260:26 A20>22:411 A1>273:8 A2>273:1 A4>273:0 A10>260:0 A18>76:0 "
    "A66>76:7 A75>76:8 A13>19:1 A14>79:1 A15>14:1 A19>20:109 A23>24:1 A24>50:1 A32>33:1 A33>31:1 A34>35:1 A35>75:1 "
    "A40>34:2 A45>74:1 A68>66:144 A92>251:1 A111>236:1 A115>114:1 A249>46:1 A251>249:2",
    "R D22:16 D76:80 A66>75:143 A65>20:16 A22>12:425 A260>262:23 A273>262:8 A63>22:17 A34>35:1 A123>122:0c A249>46:1 "
    "A76>266:121 A20>16:108 A76>272:8",
    "D18:4 D19:2 D52:2 D65:2 D17:2 D272:2 D262:2 D12:65 D22:2 D266:4 D61:2 D259:2 D260:2 D75:2 A122>123:0c A262>16:33 "
    "A12>11:340 A12>16:0 A22>11:20 A266>268:125 A12>10:146 A17>16:2 A18>16:4 A61>11:2 A259>11:2 A260>16:3 A272>268:10 "
    "A273>262:1 A236>112:1 A14>13:1 A24>50:1 A31>56:1 A33>31:1 A34>68:1 A35>75:2 A46>45:2 A50>49:1 A63>22:1 A66>18:1 "
    "A74>37:1 A76>17:1 A79>67:1 A114>113:1 A249>46:1 A251>249:1",
    "D35:2 D72:2 D73:2 D18:2 D76:2 D272:2 D75:5 D268:4 D16:2 D19:2 D52:2 D65:3 D11:60 D10:2 D12:1 D1:1 D63:1 "
    "A75>71:151 A268>71:137 A75>266:2 A268>266:2 A16>20:42 A11>259:402 A10>259:148 A18>20:3 A19>20:4 A52>20:4 A65>20:5 "
    "A76>266:2 A272>266:2 A262>16:1 A13>19:1 A17>16:1 A31>56:1 A37>35:1 A45>74:2 A46>45:1 A49>241:1 A50>49:1 A56>55:1 "
    "A67>19:1 A68>35:1 A112>115:1 A113>80:1 A249>46:1",
    "D20:46 D71:5 D259:2 D262:7 D35:4 D72:2 D73:2 D10:7 D11:2 D12:2 D16:5 D61:2 D63:2 D76:2 D266:2 A20>22:98 A71>77:0 "
    "A259>260:504 A71>75:293 A262>260:7 A10>260:7 A11>22:2 A12>22:3 A16>260:7 A35>77:8 A61>22:2 A63>22:2 A72>77:4 "
    "A73>77:4 A241>80:1 A1>259:1 A45>74:1 A46>45:1 A49>241:1 A55>68:1 A56>68:1 A74>37:2 A80>79:1 A115>114:1",
    "D20:99 A75>266:292 A22>65:106 A20>19:96 A20>65:2 A76>266:2 A260>16:520 A77>71:13 A37>35:1 A68>52:1",
    "D13:98 D79:4 A65>67:107 A13>67:97 A19>67:95 A16>20:519 A266>75:180 A71>75:12",
    "R D67:107 A20>19:519 A79>67:4 A75>66:192 A123>122:0c A67>19:304",
    "D52:6 D113:59 D19:4 D12:4 D18:6 D68:4 D65:5 D22:4 D34:3 A122>123:0c A19>20:645 A241>80:1 A13>19:1 A35>34:1 "
    "A37>34:1 A45>40:1 A66>18:192 A67>19:5 A71>77:1 A74>37:1 A75>35:1 A77>35:1 A79>80:1 A114>113:1 A259>10:1 A260>16:1 "
    "A266>76:1",
    "D113:82 D12:11 A20>22:640 A18>20:197 A52>20:6 A19>20:5 A16>20:1 A123>122:0c A113>80:141 A12>22:14 A65>22:5 "
    "A34>62:4",
    "D14:11 D67:73 D75:8 D55:1 D35:5 D56:1 A122>28:0c A66>68:0 A82>81:0 A80>81:141 A35>68:7 A55>68:1 A34>68:1 A52>68:1 "
    "A69>68:0 A56>68:1 A62>68:4 A113>81:1 A20>52:210 A10>16:1 A12>20:1 A16>18:1 A18>52:1 A19>52:1 A22>65:600 A37>34:1 "
    "A40>34:1 A65>67:1 A76>66:1 A77>35:1",
    "R D35:8 D76:8 D13:8 D54:8 D57:7 D241:58 A28>6:0c A35>70:9 A66>70:1 A80>79:0 A67>79:74 A68>70:13 A20>19:1 A16>17:1 "
    "A18>66:1 A34>35:2 A52>13:212 A65>67:600 A81>80:141",
    "D272:3 D76:64 D35:6 D72:3 D73:2 D54:2 D57:2 D66:2 D241:2 D13:2 D70:2 D79:2 D15:2 D71:4 A6>5:0c A241>14:60 "
    "A13>14:158 A70>75:24 A79>14:76 A15>14:2 A35>75:6 A35>77:2 A54>14:10 A57>14:9 A66>75:3 A71>75:2 A71>77:2 A72>77:3 "
    "A73>77:2 A76>75:72 A17>76:1 A19>13:1 A67>13:600 A80>79:140",
    "D268:6 D75:12 D71:66 D272:8 D76:10 A5>6:0c A13>52:601 A14>54:311 A77>71:8 A79>67:140",
    "D76:102 A76>266:109 A71>266:73 A75>266:70 A272>266:6 A272>268:4 A52>18:600 A54>52:310 A67>13:139",
    "D76:102 A76>266:148 A71>266:17 A75>266:14 A18>76:599 A52>18:310 A13>52:138 A268>272:3",
};

// The best defense..., won on turn 30.
constexpr std::string_view kOffensScript[] = {
    "D94:5 A94>48:3 A94>49:2 A94>50:2",
    "D49:1 D50:1 D48:6 A49>72:2 A50>73:2 A48>39:2 A48>41:2 A48>61:2 A48>63:2",
    "D72:1 D73:3 D41:1 D61:1 D63:1 D39:1 A94>49:0c A72>74:2 A73>75:2 A73>76:2 A41>42:2 A61>62:2 A63>65:2 A39>22:2 "
    "A39>5:0",
    "D94:2 D76:1 D75:1 D50:2 D73:2 A49>50:0c A94>28:2 A76>84:2 A75>83:2 A50>51:2 A73>54:2 A76>79:0 A41>38:0 A41>40:0 "
    "A42>40:1",
    "D84:1 D51:2 D73:2 A84>87:2 A84>79:0 A41>38:0 A73>74:2 A41>40:0 A51>52:3 A65>62:0 A61>62:0 A63>62:0 A41>39:0 "
    "A72>74:0 A65>74:0 A65>64:0",
    "R D50:10 A50>94:2c A41>42:0 A74>64:0 A65>64:0 A41>48:0 A63>62:0 A50>73:8 A49>48:0 A74>77:1 A63>48:0 A41>39:0 "
    "A52>53:1 A41>38:0 A52>55:0 A65>62:0",
    "D73:3 D72:2 A94>28:0c A73>75:0 A73>74:9 A73>54:0 A94>51:0 A65>64:0 A73>51:0 A72>63:2 A65>62:0 A49>48:0 A94>48:0",
    "D28:1 D65:2 D94:2 A28>27:0c A65>63:0 A49>63:0 A65>74:0 A65>72:2 A28>32:1 A49>48:0 A49>50:0 A28>26:0 A65>62:0 "
    "A94>50:2 A94>48:0 A65>64:0",
    "D27:5 A27>28:5c A49>63:0 A50>51:1 A50>73:0 A49>48:0 A27>25:0",
    "D28:5 A28>32:2c A28>94:0 A28>30:0 A28>26:3",
    "D32:4 D26:1 A26>12:3 A32>33:2c A26>24:0 A32>30:0 A26>23:0 A32>31:2 A26>27:0",
    "R D32:5 D31:5 A31>35:0 A31>20:0 A31>37:0 A33>34:0c A31>29:6 A31>34:0 A31>30:1 A32>28:2 A32>30:3",
    "D33:2 D29:1 D28:2 A34>33:0c A29>17:0 A34>53:0 A29>20:2 A30>31:2 A30>16:0 A33>31:2 A34>56:0 A34>37:0 A34>58:0 "
    "A30>25:0 A28>27:4 A28>26:0 A30>17:1 A34>59:0 A29>31:5 A30>27:0",
    "D31:3 D34:4 D20:1 D17:1 A20>35:0 A31>37:2 A27>28:2 A27>13:0 A34>56:0 A30>16:0 A20>18:2 A34>58:0 A34>53:2 A34>59:0 "
    "A31>35:9 A34>37:2 A20>544:0 A27>12:2 A30>25:0 A17>15:0 A17>18:0 A27>26:0 A27>25:0 A17>16:2",
    "D16:1 D34:2 D53:1 D37:1 D32:1 D20:2 D30:1 A33>31:0c A18>15:0 A37>56:0 A34>58:0 A18>544:2 A16>15:0 A20>544:2 "
    "A27>13:0 A34>59:0 A30>28:1 A37>36:2 A37>57:0 A53>52:2 A18>19:0 A27>25:0 A34>56:2 A35>544:2 A30>25:0 A16>14:3 "
    "A17>15:0 A16>13:0 A16>25:0 A35>36:7",
    "D27:4 D52:1 D37:2 D30:1 D14:1 D544:1 D53:1 A31>29:0c A27>13:0 A52>54:2 A14>15:0 A14>11:4 A14>13:0 A27>26:2 "
    "A16>15:0 A52>55:0 A56>58:2 A17>15:0 A27>28:2 A34>58:0 A27>25:0 A18>19:0 A16>25:0 A36>57:9 A18>15:0 A53>55:1 "
    "A37>57:2 A16>13:0 A56>57:0 A34>59:0 A544>19:6 A30>25:1",
    "R D17:2 D52:2 D28:2 D54:4 D34:1 D11:1 D58:3 A29>20:0c A28>94:1 A17>15:0 A11>12:0 A54>73:0 A17>30:2 A11>10:4 "
    "A54>75:0 A52>51:2 A11>13:0 A58>59:4 A52>55:0 A28>30:2 A16>25:0 A54>90:2 A14>15:0 A54>55:0 A54>89:1 A18>15:0 "
    "A16>15:0 A54>51:2 A16>13:0 A14>13:0 A19>18:6 A57>58:10",
    "D30:3 D34:2 D18:1 D10:1 D14:1 D94:3 D17:2 D32:1 A20>35:0c A11>13:0 A17>15:0 A17>16:2 A94>49:0 A18>15:7 A32>28:2 "
    "A34>53:1 A94>50:0 A51>50:0 A54>73:0 A34>59:2 A51>52:3 A94>28:4 A30>27:0 A30>28:2 A14>13:1 A51>73:0 A58>60:8 "
    "A30>16:2 A14>15:0 A54>75:0 A58>59:2 A11>12:0 A30>25:0 A89>88:0 A10>12:3 A89>91:1 A89>55:0 A54>55:0",
    "D10:3 D59:3 D12:4 D30:1 D89:3 D58:1 D60:2 D13:1 D51:2 A35>544:0c A28>27:0 A10>8:3 A51>73:2 A89>54:3 A59>93:0 "
    "A89>91:0 A28>32:4 A30>25:1 A52>55:0 A51>50:0 A89>88:0 A12>23:2 A28>94:2 A12>8:0 A52>53:0 A12>27:3 A52>54:3 "
    "A59>245555:2 A60>245555:10 A12>21:0 A59>34:2 A13>25:2 A12>26:0 A16>25:3 A28>26:0 A30>27:0 A13>27:0 A89>55:0 "
    "A15>16:7",
    "D54:6 D52:1 D94:4 D37:1 D60:1 A544>19:0c A32>31:4 A23>26:2 A25>27:4 A8>21:1 A8>22:0 A245555>96:6 A16>13:7 A8>7:0 "
    "A54>73:2 A54>89:2 A54>75:4 A52>53:1 A54>90:2 A37>34:1 A33>34:0 A54>55:0 A56>34:0 A94>48:0 A52>55:0 A23>24:0 "
    "A58>34:1 A94>49:5 A8>9:2 A245555>93:0",
    "D26:3 D28:3 D96:1 D34:4 D54:2 D51:1 D21:1 D12:2 D60:4 D56:2 A19>18:0c A9>22:0 A9>7:0 A9>2:0 A54>55:0 A60>58:5 "
    "A245555>93:0 A60>59:0 A51>50:1 A54>89:2 A53>88:0 A12>23:2 A9>6:2 A53>55:1 A34>59:5 A28>94:3 A96>93:0 A54>90:0 "
    "A52>55:0 A26>23:5 A21>23:2 A96>95:7 A245555>59:0 A26>24:0 A13>12:6 A27>12:4 A31>34:3",
    "R D95:3 D26:2 D34:8 D50:2 D56:1 D9:2 D23:1 D59:1 D245555:2 D51:5 D52:1 A18>15:0c A23>22:9 A6>7:1 A9>2:2 "
    "A245555>60:2 A59>60:2 A95>93:0 A26>24:2 A57>58:0 A59>93:1 A50>49:3 A95>92:8 A52>55:0 A23>24:0 A94>48:0 A56>58:3 "
    "A51>54:3 A96>93:0 A50>72:0 A51>73:2 A34>53:3 A245555>93:0 A59>58:0 A34>58:8 A52>54:1 A94>49:2 A12>8:10",
    "D12:3 D34:5 D73:1 D22:2 D28:1 D49:2 D23:1 D6:2 D54:1 D7:1 D50:1 A22>39:2 A6>9:2 A22>9:3 A73>74:2 A92>91:0 "
    "A58>59:5 A54>75:3 A92>90:7 A54>55:0 A7>9:2 A12>26:3 A49>48:0 A73>76:0 A53>55:3 A95>93:0 A22>24:0 A73>72:0 "
    "A50>72:1 A23>24:1 A53>88:0 A52>55:0 A34>59:5 A92>86:0 A54>89:0 A60>59:3 A8>9:10 A49>63:0 A49>94:4 A49>72:0 "
    "A96>93:0 A245555>93:0",
    "D50:2 D8:4 D52:7 D49:1 D13:1 D74:1 D90:1 D34:1 D92:4 D9:1 A15>18:0c A52>53:6 A50>73:2 A92>91:4 A74>79:1 A74>72:0 "
    "A94>48:4 A28>26:0 A13>12:1 A92>86:0 A74>65:0 A245555>93:0 A90>75:0 A96>93:0 A8>12:2 A74>76:0 A74>77:0 A74>73:2 "
    "A49>63:1 A9>22:2 A90>83:3 A52>55:1 A90>54:2 A95>93:0 A90>86:0 A90>89:2 A59>93:12 A90>91:0 A27>26:0 A49>72:0 "
    "A50>72:0 A49>48:0 A24>26:1 A23>26:0 A9>2:11 A8>22:2",
    "D83:2 D10:1 D91:2 D63:1 D21:2 D49:1 D90:1 D26:2 D48:3 D27:1 D50:1 D52:1 D245555:6 D24:2 D95:1 A18>544:0c "
    "A245555>96:6 A54>75:0 A11>12:0 A48>41:0 A24>23:2 A21>12:0 A26>23:3 A90>75:1 A48>61:0 A63>62:0 A2>1:0 A63>61:2 "
    "A21>23:2 A91>88:4 A83>76:0 A50>73:1 A2>4:8 A54>51:2 A48>39:6 A55>88:1 A89>88:1 A50>72:0 A13>12:0 A22>39:1 "
    "A90>86:0 A49>72:1 A26>12:0 A83>86:0 A10>12:1 A27>12:1 A93>96:12 A83>75:4 A63>72:0 A54>73:0 A63>65:0 A91>92:2 "
    "A2>5:0 A53>88:3 A83>84:0 A34>53:1",
    "D21:2 D27:3 D28:1 D51:3 D73:1 D50:1 D9:5 D93:1 D12:2 D39:2 D90:3 D4:1 D24:1 D92:1 D72:1 D48:2 D6:1 A544>19:0c "
    "A72>74:0 A96>95:12 A72>65:0 A48>61:0 A72>63:2 A9>7:3 A9>8:0 A4>5:8 A48>63:2 A39>5:2 A39>38:0 A9>22:2 A73>76:2 "
    "A39>22:2 A92>95:2 A21>8:0 A21>22:2 A12>26:2 A10>8:0 A27>26:3 A4>5446466:0 A23>26:2 A12>8:2 A75>76:5 A23>22:2 "
    "A92>86:1 A51>94:5 A48>41:0 A4>3:0 A4>1:0 A2>1:0 A83>86:0 A39>41:0 A73>74:0 A90>86:3 A245555>93:3 A52>51:1 "
    "A53>52:1 A88>91:8",
    "R D90:8 D76:7 D4:7 D2:2 D12:2 D5:2 D86:2 D26:3 D48:2 D63:5 D21:2 D24:1 D75:2 D72:2 A90>83:8 A86>87:0 A26>23:7 "
    "A39>38:0 A76>84:9 A86>83:2 A39>41:0 A4>3:2 A2>1:2 A21>23:2 A76>79:3 A24>23:2 A73>74:0 A4>5446466:5 A48>41:0 "
    "A63>61:0 A75>83:2 A76>83:2 A86>84:4 A22>23:5 A5>5446466:5 A72>65:1 A5>38:6 A12>23:2 A4>1:0 A63>62:7 A72>74:1 "
    "A48>61:2 A63>65:0 A76>74:0 A94>48:5 A6>9:1 A7>9:1 A8>12:2 A50>72:1 A51>73:1 A52>51:1 A91>90:8 A93>91:4 A95>92:13",
    "D79:8 D5446466:12 D22:5 D5:3 D74:9 D38:3 D48:6 D3:3 D62:4 A22>39:5 A84>85:13 A5446466>44:11 A38>39:3 A38>41:6 "
    "A3>43:4 A5446466>43:3 A65>64:1 A61>41:2 A62>64:4 A74>64:6 A79>82:7 A62>46:2 A74>77:4 A5>39:3 A79>77:4 A48>39:11 "
    "A62>67:2 A84>87:0 A5446466>40:2 A79>81:0 A48>41:0 A38>40:0 A62>42:0 A61>42:0 A86>87:0 A79>85:0 A1>3:2 A9>22:2 "
    "A12>21:2 A23>22:16 A51>94:1 A72>65:1 A73>74:1 A83>84:12 A90>86:8 A91>92:4 A92>86:13",
    "D77:3 D62:9 D41:1 D61:7 D85:4 D46:8 D43:2 D44:1 D64:2 D79:7 D40:1 D86:2 D67:7 D84:3 A19>544:0c A67>68:6 A84>87:15 "
    "A79>81:2 A85>82:15 A64>70:13 A46>66:0 A77>78:0 A62>42:9 A61>42:7 A77>70:2 A85>87:1 A46>42:2 A40>42:3 A44>45:12 "
    "A86>87:22 A77>81:7 A67>70:2 A46>45:2 A43>45:8 A46>47:5 A41>42:9 A67>66:0 A79>82:8 A94>48:1 A3>43:2 A21>22:2 "
    "A22>39:18 A39>41:20 A65>62:1 A74>64:1 A92>86:4",
    "D40:8 D68:7 D45:4 D42:4 D81:1 D67:12 D62:13 D44:14 D77:2 A70>775:0 A68>66:12 A44>46:14 A70>78:17 A67>66:1 "
    "A45>47:13 A68>69:0 A45>46:11 A42>46:32 A40>46:8 A81>78:2 A67>46:11 A81>80:5 A77>78:2 A62>46:14 A22>39:2 A39>38:18 "
    "A41>40:20 A43>44:2 A48>61:1 A64>62:1 A82>81:11 A86>84:4 A87>85:38",
};

// Each row carries the seed under which its script wins, so a script that is found again needs its
// new seed written here too. The test's name ends in the level's ID, and gtest needs these names
// to differ, so a level can have one row only. The arrays convert to spans over their full length,
// so a script that grows or shrinks needs no count changed here.
INSTANTIATE_TEST_SUITE_P(, ScriptedLevels,
                         testing::Values(ScriptedLevel{BuiltInTemplate::Prog, 14, kProgScript},
                                         ScriptedLevel{BuiltInTemplate::Boss3, 25, kBoss3Script},
                                         ScriptedLevel{BuiltInTemplate::Offens, 91, kOffensScript}),
                         [](const auto& info) { return std::to_string(info.param.Level.GetValue()); });

}  // namespace
}  // namespace quorvel::test
