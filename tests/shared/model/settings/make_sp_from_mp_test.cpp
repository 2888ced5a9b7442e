/*
 * Turns a multiplayer game that is over for most of its players into a single-player one against
 * the AI, in two steps. MakePlan reads the old game and standing and yields settings, invites and
 * slots; CarryOver then uses those slots to move what a scenario does not hold, such as cities,
 * card pieces and active cards, into the new game. The fixture holds both games and both
 * standings, and StartNewGame must run before a test looks at the new side.
 */
#include "shared/model/settings/make_sp_from_mp.hpp"

#include <gmock/gmock.h>

#include "shared/model/cards/card_game.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/units/custom_special_unit.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using namespace test;

/// Players 1 (us) and 3 fight on after ten turns; 2 was eliminated and 4 holds nothing.
class FinishingAgainstTheAI : public testing::Test {
protected:
    // Members are initialised before this body runs, so the old game already exists and its
    // standing was built while 2 was still in play.
    FinishingAgainstTheAI() { Old.Players.at(Pid(2)).State = GamePlayerState::Eliminated; }

    static std::shared_ptr<GameOrderPlayCardSpy> Spy(int player, int target) {
        return std::make_shared<GameOrderPlayCardSpy>(CardInstanceIDType(), Pid(player), Pid(target));
    }

    /// What the server makes of the plan: our player keeps the id, and the AI gets a fresh one.
    void StartNewGame() {
        // These are the slots the plan gives to our player and to the AI. They tie the new ids to
        // the old ones: slot 1 links new player 50 with old player 3.
        New.Players.at(Pid(1)).Slot = SlotType(0);
        New.Players.at(Pid(50)).Slot = SlotType(1);
        MakeSPfromMP::CarryOver(Old, OldStanding, MakeSPfromMP::MakePlan(Old, Pid(1), OldStanding).Slots, New,
                                NewStanding);
    }

    // Declared first because both standings below use it and members are initialised in order of
    // declaration. Both hold the same unit, so its id can be looked up on either side.
    SpecialUnitPtr ModUnit = CustomSpecialUnit::Create(Pid(3));
    GameZk Old = GameBuilder(MapBuilder::Line(3))
                     .Player(1, 0)
                     .Player(2, 0)
                     .Player(3, 1)
                     .Player(4, 1)
                     .TurnsPlayed(10)
                     .State(GameState::Finished)
                     .Settings([](GameSettings& settings) {
                         // The template id must not reach the plan, while the army bonus of 8
                         // must.
                         settings.TemplateIDUsed = TemplateIDType(11);
                         // The players of the old game picked their territories, yet the plan has
                         // to use slots, so it cannot simply copy this setting.
                         settings.AutomaticTerritoryDistribution = false;
                         settings.MinimumArmyBonus = 8;
                     });
    // Territory 3 is left without an owner, to show how neutral land enters the scenario. One spy
    // card targets the eliminated player 2 and the other the surviving player 3.
    GameStanding OldStanding = StandingBuilder(Old)
                                   .Own(1, {1}, 4)
                                   .Own(3, {2}, 9)
                                   .Unit(2, ModUnit)
                                   .Cities(1, 2)
                                   .Pieces(3, CardType::Spy.CardID, 2)
                                   .Active(Spy(1, 2), 11)
                                   .Active(Spy(1, 3), 12);
    GameZk New = GameBuilder(MapBuilder::Line(3)).Player(1).AI(50);
    // The 7 pieces are what the new game dealt on its own. The old player 1 had none, so carrying
    // over must remove them, not add to them.
    GameStanding NewStanding =
        StandingBuilder(New).Own(1, {1}, 4).Own(50, {2}, 9).Unit(2, ModUnit).Pieces(1, CardType::Spy.CardID, 7);
};

TEST_F(FinishingAgainstTheAI, SeatsTheSurvivorsInTheirLastPosition) {
    const auto plan = MakeSPfromMP::MakePlan(Old, Pid(1), OldStanding);
    EXPECT_THAT(plan.Invites, testing::ElementsAre(PlayerInvite{"1", TeamIDType(0), SlotType(0)},
                                                   PlayerInvite{PlayerInvite::AIPlayer, TeamIDType(1), SlotType(1)}));
    EXPECT_TRUE(plan.Settings.UsesSlots());
    EXPECT_EQ(plan.Settings.MinimumArmyBonus, 8);
    EXPECT_EQ(plan.Settings.TemplateIDUsed, std::nullopt);

    const auto& territories = plan.Settings.CustomScenario->Territories;
    // Territory 1 has 4 armies for slot 0. Its two cities are no part of this text and arrive
    // later through CarryOver.
    EXPECT_EQ(territories.at(Tid(1)).ToString(), "1 a=4 s=0");
    EXPECT_THAT(territories.at(Tid(2)).Units(), testing::ElementsAre(ModUnit));
    EXPECT_EQ(territories.at(Tid(3)).ToString(), "3 a=2 s=");
}

TEST_F(FinishingAgainstTheAI, RefusesALobbyOrAFoggedStanding) {
    const GameStanding fogged = StandingBuilder(Old).Fog({2});
    // Checked while the game is still finished, so the standing is the sole cause of this failure;
    // afterwards the good standing is used and the state is the sole cause.
    EXPECT_THROW(MakeSPfromMP::MakePlan(Old, Pid(1), fogged), std::out_of_range);
    Old.State = GameState::WaitingForPlayers;
    EXPECT_THROW(MakeSPfromMP::MakePlan(Old, Pid(1), OldStanding), AssertFailedException);
}

TEST_F(FinishingAgainstTheAI, CarriesHoldingsOverUnderTheNewIDs) {
    StartNewGame();
    EXPECT_EQ(New.Players.at(Pid(50)).Color, Old.Players.at(Pid(3)).Color);
    EXPECT_EQ(NewStanding.Territories.at(Tid(1)).NumStructures(StructureType::City), 2);
    // The unit keeps its id but must change owner from 3 to 50, or it would belong to a player the
    // new game does not have.
    EXPECT_EQ(NewStanding.Territories.at(Tid(2)).NumArmies.FindSpecialUnit(ModUnit->ID)->OwnerID, Pid(50));
    EXPECT_FALSE(NewStanding.Cards.contains(Pid(1)));
    // The id inside the record has to change along with the key, or the two would disagree.
    EXPECT_EQ(NewStanding.Cards.at(Pid(50)), (PlayerCards{.ID = Pid(50), .Pieces = {{CardType::Spy.CardID, 2}}}));
}

TEST_F(FinishingAgainstTheAI, KeepsTheCardsInEffectBetweenSeatedPlayers) {
    StartNewGame();
    // The card played on player 2 is dropped, since that player has no seat in the new game.
    ASSERT_EQ(NewStanding.ActiveCards.size(), 1u);
    // Expiry is counted from the new start: turn 12 less the 10 turns played leaves 2.
    EXPECT_EQ(NewStanding.ActiveCards[0].ExpiresAfterTurn, 2);
    EXPECT_EQ(NewStanding.ActiveCards[0].Card->As<GameOrderPlayCardSpy>().TargetPlayerID, Pid(50));
    // Orders are held by shared pointer, so changing the target in place would alter the old
    // standing too; CarryOver has to work on a copy.
    EXPECT_EQ(OldStanding.ActiveCards[1].Card->As<GameOrderPlayCardSpy>().TargetPlayerID, Pid(3));
}

}  // namespace
}  // namespace quorvel
