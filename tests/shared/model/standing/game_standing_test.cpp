/*
 * Follows a standing through the operations a game performs on it: applying the resolved orders of
 * a turn, finding cards and units, keeping income modifiers in its JSON metadata, and being
 * written to and read from bytes. Orders are held by pointer and must carry their result before
 * they are applied, which ResolvedDeploy takes care of. The last tests damage one byte at a time
 * and demand that a record either fails to read or can be written again.
 */
#include "shared/model/standing/game_standing.hpp"

#include <gmock/gmock.h>

#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Applying an order relies on its result. The same kind of order without one makes ApplyOrder
// throw, as the first test shows near its end.
OrderPtr ResolvedDeploy(int armies, int territory) {
    const auto order = std::make_shared<GameOrderDeploy>(Pid(1), armies, Tid(territory));
    order->ResultObj = GameOrderResult::Create(order->Kind());
    return order;
}

TEST(GameStanding, ATurnAppliesResultsAndThenWhatTheyReveal) {
    const GameZk game = GameBuilder(MapBuilder::Line(2)).Player(1).Player(2);
    const GameStanding before = StandingBuilder(game).Own(1, {1}, 5).Fog({2});
    const TerritoryStanding revealed{Tid(2), Pid(2), Armies(9)};
    const GameTurn turn{.Orders = {ResolvedDeploy(3, 1), ResolvedDeploy(1, 1)}};
    // What an order reveals travels with the order itself. The turn is const, but the orders it
    // points to are not, so this is still allowed.
    turn.Orders[1]->StandingUpdates = {revealed};

    GameStanding after = before;
    after.ApplyTurn(game, turn);
    // The 5 armies at the start plus the two deployments of 3 and 1 make 9.
    EXPECT_EQ(after.Territories.at(Tid(1)).NumArmies, Armies(9));
    EXPECT_EQ(after.Territories.at(Tid(2)), revealed);
    // The copy must not share its territories with the original, or the earlier standing would
    // have changed as well.
    EXPECT_EQ(before.Territories.at(Tid(1)).NumArmies, Armies(5));
    // The turn had no number, so the counter stays unset. Turn 5 below moves it to 6, the turn
    // that comes next, even though it holds no orders.
    EXPECT_EQ(after.debug_TurnNumber, GameStanding::UnsetCounter);

    after.ApplyTurn(game, {.TurnNumber = 5});
    EXPECT_EQ(after.debug_TurnNumber, 6);
    EXPECT_THROW(after.ApplyOrder(game, turn, GameOrderDeploy(Pid(1), 1, Tid(1))), AssertFailedException);
    // A cloned turn needs orders of its own, since results and updates are stored in them.
    EXPECT_NE(turn.Clone().Orders[0], turn.Orders[0]);
}

TEST(GameStanding, FindsUnitsAndCards) {
    const SpecialUnitPtr unit = Commander::Create(Pid(1));
    const CardInstance card = ReinforcementCardInstance::Create(5);
    // The pieces belong to player 1 and the whole card to player 2, so the search has to go
    // through more than one player's cards.
    GameStanding standing = StandingBuilder(GameBuilder()).Unit(4, unit).Pieces(1, card.CardID, 1).Card(2, card);
    EXPECT_EQ(standing.FindCard(card.ID), card);
    EXPECT_THROW(standing.FindCard({}), std::runtime_error);
    EXPECT_EQ(standing.TryFindSpecialUnitTerritory(unit->ID)->ID, Tid(4));

    // A unit may stand in one place only; seeing it on both 4 and 5 is treated as a broken
    // invariant and not settled by picking one.
    standing.Territories.at(Tid(5)).AddSpecialUnit(unit);
    EXPECT_THROW(standing.TryFindSpecialUnitTerritory(unit->ID), AssertFailedException);
    // The unit stays listed on territory 4, but under fog. Fogged armies are passed over, so 5 is
    // the one match left.
    standing.Territories.at(Tid(4)).NumArmies = Armies(0, {unit}, /*fogged=*/true);
    EXPECT_EQ(standing.TryFindSpecialUnitTerritory(unit->ID)->ID, Tid(5));
}

TEST(GameStanding, IncomeModifiersLiveInTheMetadata) {
    GameStanding standing;
    // Clearing when there is no metadata must not create an empty object.
    standing.ClearIncomeMods();
    EXPECT_EQ(standing.MetadataOpt, std::nullopt);

    const IncomeMod tax{Pid(1), -2, "Tax"};
    const IncomeMod levy{Pid(2), 3, "Levy", Bid(4)};
    // The foreign key has to survive both adding and clearing, since the metadata is not reserved
    // for income modifiers.
    standing.MetadataOpt = R"({"Other":1})";
    EXPECT_THAT(standing.IncomeMods(), IsEmpty());
    standing.AddIncomeMods({&tax, 1});
    // Tax has no bonus, and its entry leaves that field out instead of writing a null.
    EXPECT_EQ(standing.MetadataOpt, R"({"Other":1,"IncomeMods":[{"Mod":-2,"PlayerID":1,"Message":"Tax"}]})");
    standing.AddIncomeMods({&levy, 1});
    EXPECT_THAT(standing.IncomeMods(), ElementsAre(tax, levy));
    standing.ClearIncomeMods();
    // Clearing removes the key altogether and leaves no empty list behind.
    EXPECT_EQ(standing.MetadataOpt, R"({"Other":1})");

    // An array instead of an object, text that breaks off, and a list that is a number. Adding
    // nothing still reads the metadata, so it fails on these as well.
    for (const char* damaged : {"[]", "{", R"({"IncomeMods":3})"}) {
        standing.MetadataOpt = damaged;
        EXPECT_THROW(standing.IncomeMods(), JsonValueException) << damaged;
        EXPECT_THROW(standing.AddIncomeMods({}), JsonValueException) << damaged;
    }
}

TEST(GameStanding, ActiveCardsShowTheirLastTurnByKind) {
    // Both cards are put into the settings because the shown turn is worked out from them. Both
    // plays expire after turn 7, but sanctions are displayed with one turn more.
    const GameZk game = GameBuilder().Card(CardGameSpy()).Card(CardGameSanctions());
    const ActiveCard spy{7, std::make_shared<GameOrderPlayCardSpy>()};
    const ActiveCard sanctions{7, std::make_shared<GameOrderPlayCardSanctions>()};
    EXPECT_EQ(spy.ExpiresAfterTurnForDisplay(game.LinkedSettings()), 7);
    EXPECT_EQ(sanctions.ExpiresAfterTurnForDisplay(game.LinkedSettings()), 8);
}

TEST(GameStanding, BinaryForm) {
    const GameZk game = GameBuilder(MapBuilder::Line(2)).Player(7);
    GameStanding standing =
        StandingBuilder(game).Own(7, {1}, 5).Cities(1, 2).Fog({2}).Pieces(7, CardIDType(4), 3).Gold(7, 9);
    standing.IsHumanTurnedIntoAI = {Pid(7)};
    // The fogged territory 2 has the same layout as territory 1, with -1 as its owner and 00 for
    // its structures.
    ExpectWire(standing,
               "01 #0 "                                      // Active cards
               "01 #1 #7 01 #7 01 #1 #4 #3 01 #0 "           // Cards
               "01 #1 #7 00 01 #1 #7 02 "                    // Turned into AI, metadata, player states
               "01 #1 #7 01 #1 #1 #9 "                       // Resources
               "01 #2 #1 01 02 #1 00 #5 00 #7 01 #1 #1 #2 "  // Territories
               "#2 01 04 #2 01 #0 00 #-1 00");
    // Each of the standing's seven parts has a leading flag, so seven zeros make a valid, empty
    // standing.
    EXPECT_THAT(DeserializeBinaryHelper<GameStanding>(Hex("00 00 00 00 00 00 00")).Territories, IsEmpty());
    // Read from outside, a card left out is malformed input; only writing one without its card is a fault of ours.
    EXPECT_THROW(DeserializeBinaryHelper<ActiveCard>(Hex("00 #7")), FormatError);
    // The players stay in the order given, 2 before 1, and are not sorted. The base date is
    // written as ~0.
    ExpectWire(GameTurn{{}, {Pid(2), Pid(1)}, 4, SharedUtility::BaseDateTime}, "01 #2 #2 #1 01 #0 #4 ~0");
}

/// Each byte in turn takes each of a few values. Whatever still reads must be fit to be written again.
template <class Record>
void ExpectDamageIsHarmless(const Record& record) {
    const Bytes sound = SerializeBinaryHelper(record);
    int refused = 0;
    for (std::size_t at = 0; at < sound.size(); ++at) {
        for (const std::uint8_t value : {0x00, 0x02, 0x7F, 0xFF}) {
            Bytes damaged = sound;
            damaged[at] = value;
            // Kept outside the try block, so that a failure to read counts as a refusal while a
            // failure to write what was read fails the test.
            std::optional<Record> read;
            try {
                read = DeserializeBinaryHelper<Record>(damaged);
            } catch (const std::exception&) {
                ++refused;
                continue;
            }
            EXPECT_NO_THROW(SerializeBinaryHelper(*read)) << at;
        }
    }
    EXPECT_GT(refused, 0);
}

TEST(GameStanding, DamagedBytesGiveAnErrorAtWorst) {
    // The bonus and the player are there so that these parts of the map and the game have bytes to
    // damage.
    const GameZk game = GameBuilder(MapBuilder::Line(2).Bonus(1, 1, {1})).Player(7);
    ExpectDamageIsHarmless(game);
    ExpectDamageIsHarmless(game.LinkedMap());
    // The unit, the cities, the card and the active card bring more kinds of record into the
    // bytes. Build is called here because the template deduces its type from the argument and
    // would otherwise get the builder instead of the standing.
    ExpectDamageIsHarmless(StandingBuilder(game)
                               .Unit(1, Commander::Create(Pid(7)))
                               .Cities(1, 2)
                               .Card(7, ReinforcementCardInstance::Create(5))
                               .Active(std::make_shared<GameOrderPlayCardSpy>())
                               .Build());
}

}  // namespace
}  // namespace quorvel::test
