/*
 * Runs games with a fake mod whose hooks change, skip or add orders, set resources or fail, and
 * checks what the game keeps of it. Each test registers hooks on Mod and then plays the hosted
 * Game, so the hook runs inside the call that commits the last orders. A mod's failure reaches the
 * caller as a ServerException, and the tests then compare the game with its state before the call.
 * The fixture is built anew for each test, so hooks do not carry over from one to the next.
 */
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/mods/script_error.hpp"
#include "tests/shared/authority/fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

/// Player 1 holds territory 1 with 20 armies, and player 2 the other three with 5 each.
struct Mods : testing::Test {
    FakeMod Mod;
    ServerGameSP Game = Host({});

    static ServerGameSP Host(const Rules& rules) {
        const GameZk game = Duel(4, rules).Settings(FakeMod::AddTo);
        return HostGame(game, StandingBuilder(game).Own(1, {1}, 20).Own(2, {2, 3, 4}, 5));
    }

    // Passes on the call without the game, which the hooks given here do not use. The hook is
    // copied, as it runs long after this method has returned.
    void OnOrder(const std::function<void(const OrderHookArguments&)>& hook) {
        Mod.On<OrderHookArguments>(ModHook::Server_AdvanceTurn_Order, [hook](auto&, const auto& call) { hook(call); });
    }

    // The filter keeps a hook away from player 2's moves and from the events that a mod adds, so
    // it changes player 1's attack and nothing else.
    void OnAttackByOne(const std::function<void(const OrderHookArguments&)>& hook) {
        OnOrder([hook](const OrderHookArguments& call) {
            if (call.Order->Is<GameOrderAttackTransfer>() && call.Order->PlayerID == Pid(1)) {
                hook(call);
            }
        });
    }

    // Stores a clone, because the caller's order may be a temporary that is gone when the turn
    // starts. Changes made to the order after this call have no effect.
    void AddAtStart(const GameOrder& order) {
        Mod.On<TurnHookArguments>(ModHook::Server_AdvanceTurn_Start,
                                  [copy = order.Clone()](auto&, const auto& call) { call.AddOrder(*copy, false); });
    }
};

// The armies that the capture would have met are marked as soon as its battle is worked out, so that they cannot
// move on though the capture never happens.
TEST_F(Mods, ASkippedCaptureStillHoldsTheDefendersBack) {
    OnAttackByOne([](const OrderHookArguments& call) {
        call.AddOrder(GameOrderEvent(Pid(0), "always"), false);
        call.AddOrder(GameOrderEvent(Pid(0), "unless skipped"), true);
        call.Skip(ModOrderControl::Skip);
    });
    const GameTurn& turn = PlayTurn(Game, {Move(1, 1, 2, 20), Move(2, 2, 3, 5)});
    // The skip leaves a message in the turn. Of the two added events, the one passed with true
    // goes with the skipped order and the other stays.
    EXPECT_THAT(EventMessages(turn), ElementsAre("Mod skipped attack/transfer order", "always"));
    EXPECT_EQ(Shown(Game), "1:20 2:5 2:5 2:5");
}

TEST_F(Mods, AChangedResultIsMadePossibleAgain) {
    // Each row gives the defenders killed, the attackers killed and the outcome. A loss of 99 is
    // cut to the armies there: five defenders die and all 20 attackers move in. If both sides lose
    // 99, player 2 keeps an empty territory. With 1 and 2, four defenders hold and 18 attackers
    // are left at home.
    const std::tuple<int, int, const char*> changes[] = {
        {99, 0, "1:0 1:20 2:5 2:5"}, {99, 99, "1:0 2:0 2:5 2:5"}, {1, 2, "1:18 2:4 2:5 2:5"}};
    // The armies are marked from the battle as it was fought, before the mod changed it: the defenders who survive
    // the changed one still cannot move.
    for (const auto& change : changes) {
        Game = Host({});
        OnAttackByOne([&](const OrderHookArguments& call) {
            auto& result = call.Result->As<GameOrderAttackTransferResult>();
            result.DefendingArmiesKilled = Armies(std::get<0>(change));
            result.AttackingArmiesKilled = Armies(std::get<1>(change));
            // The new ID belongs to no unit in the battle, so the entry must be gone from the
            // stored result.
            result.DamageToSpecialUnits[Guid::NewGuid()] = 3;
            result.ModChanged = true;
        });
        const GameTurn& turn = PlayTurn(Game, {Move(1, 1, 2, 20), Move(2, 2, 3, 5)});
        EXPECT_EQ(Shown(Game), std::get<2>(change));
        EXPECT_TRUE(turn.Orders.at(0)->As<GameOrderAttackTransfer>().Result()->DamageToSpecialUnits.empty());
    }
}

TEST_F(Mods, OneThatSkipsEverythingFailsAndLeavesTheGameAsItWas) {
    OnOrder([](const OrderHookArguments& call) {
        call.Skip(call.Order->PlayerID == Pid(2) ? ModOrderControl::Skip : ModOrderControl::Keep);
    });
    // Player 2's commit is the last and sets off the turn. Its failure takes that commit back,
    // while the earlier one of player 1 stays.
    EXPECT_EQ(RefusalOf([&] { PlayTurn(Game, {Move(1, 1, 2, 20), Move(2, 3, 4, 1)}); }), ErrorTypes::ModFailed);
    EXPECT_EQ(Shown(Game), "1:20 2:5 2:5 2:5");
    EXPECT_FALSE(Game.Game.Players.at(Pid(2)).HasCommittedOrders);
    // Player 1's waiting order must carry no result from the failed attempt, as it will be played
    // again.
    EXPECT_FALSE(Game.ActiveTurnOrders->at(Pid(1)).at(0)->ResultsKnown());

    // The hook is still in place but has no order of player 2 to skip, so the turn goes through.
    // Five defenders cost the 20 attackers four armies.
    Game.SendOrders(Pid(2), 1, {});
    EXPECT_EQ(Shown(Game), "1:0 1:16 2:5 2:5");
}

TEST_F(Mods, ASurrenderWhoseTurnFailsIsUndone) {
    const GameZk game = GameBuilder(MapBuilder::Line(3)).Player(1).AI(2).AI(3).Settings([](GameSettings& s) {
        s.MinimumArmyBonus = 0;
        s.InstantSurrender = false;
        FakeMod::AddTo(s);
    });
    Game = HostGame(game, StandingBuilder(game).Own(1, {1}, 20).Own(2, {2}, 5).Own(3, {3}, 5));
    // Fails at the end of the turn, when the surrender has taken effect and the orders have been
    // worked out, so that there is the most to undo.
    Mod.On<TurnHookArguments>(ModHook::Server_AdvanceTurn_End,
                              [](auto&, const auto&) { throw ScriptError("Not this turn"); });
    Game.SendOrders(Pid(1), 1, {Move(1, 1, 2, 20)});
    Game.SendOrders(Pid(3), 1, {});
    Game.Game.Players.at(Pid(2)).PlayersAcceptedMySurrender[Pid(1)] = TimeZk::Now();
    // The surrender releases the turn, which the mod then fails.
    EXPECT_EQ(RefusalOf([&] { Game.Surrender(Pid(2), true); }), ErrorTypes::ModFailed);
    EXPECT_EQ(Game.Game.NumberOfTurns, 0);
    EXPECT_EQ(Game.Game.Players.at(Pid(2)).State, GamePlayerState::Playing);
    EXPECT_FALSE(Game.Game.Players.at(Pid(2)).HasCommittedOrders);
    EXPECT_EQ(Shown(Game), "1:20 2:5 3:5");
}

TEST_F(Mods, APlayerInDebtCanOnlyDoWhatIsFree) {
    Game = Host([](GameSettings& s) { s.CommerceArmyCostMultiplier = 0; });
    Game.LatestTurnStanding->SetResources(Pid(1), ResourceType::Gold, 3);
    // The fine puts player 1's gold below zero after the deployment was sent. The deployment is
    // then skipped, but the move costs nothing and takes 2 with the original 20 armies.
    AddAtStart(
        GameOrderEvent(Pid(0), "Fine", {}, {}, GameOrderEvent::PlayerResources{{Pid(1), {{ResourceType::Gold, -5}}}}));
    EXPECT_THAT(EventMessages(PlayTurn(Game, {Deploy(1, 3, 1), Move(1, 1, 2, 20)})),
                ElementsAre("Fine", "Can't afford to deploy armies, skipping deploy order", "Received Gold"));
    EXPECT_EQ(Shown(Game), "1:0 1:16 2:5 2:5");
}

TEST_F(Mods, OrdersThatLostTheirGroundAreDropped) {
    Game = Host([](GameSettings& s) {
        s.MinimumArmyBonus = 1;
        s.SetCard(CardGameBomb(1, 0, 1, 0));
    });
    const CardInstance bomb = NoParameterCardInstance::Create(CardType::Bomb.CardID);
    Game.LatestTurnStanding->CardsOf(Pid(1)).AddWholeCard(bomb);
    GameOrderEvent theft(Pid(0), "Theft", {}, {{.TerritoryID = Tid(4), .SetOwnerOpt = Pid(0)}});
    // Set before AddAtStart, which clones the event as it is at that moment.
    theft.SetRemoveWholeCardsOpt({{Pid(1), bomb.ID}});
    AddAtStart(theft);

    const GameTurn& turn = PlayTurn(
        Game, {Deploy(1, 1, 1), std::make_shared<GameOrderPlayCardBomb>(bomb.ID, Pid(1), Tid(2)), Deploy(2, 1, 4)});
    // The theft takes both the bomb and territory 4 before the orders run. The card play leaves a
    // message, while player 2's deployment on 4 is dropped without one.
    EXPECT_THAT(EventMessages(turn), ElementsAre("Theft", "Skipping Bomb Card since you no longer have it"));
    EXPECT_EQ(Shown(Game), "1:21 2:5 2:5 0:5");
}

TEST_F(Mods, AnOrderForAStrangerIsTheModsFailure) {
    AddAtStart(*Deploy(9, 1, 1));
    EXPECT_THAT([&] { PlayTurn(Game); }, ThrowsMessage<ServerException>(HasSubstr(
                                             "the mod \"Test mod\" has failed.  Error: \nPlayerID of order invalid.")));
}

TEST_F(Mods, ResourcesSetBetweenTurnsAmendOnlyThisGamesLastTurn) {
    int gold = 50;
    Mod.On<CustomMessageHookArguments>(ModHook::Server_GameCustomMessage, [&](ServerGame& game, const auto& call) {
        game.SetPlayerResource(FakeMod::Record(), call.SentBy, ResourceType::Gold, gold);
        // Throws after the gold has been set, so the test shows that the change itself is undone
        // and not merely refused beforehand.
        if (gold < 0) {
            throw ScriptError("Changed my mind");
        }
        call.Reply(call.Payload);
    });
    const std::string payload = SerializeModTable("Test", {{{std::string("key"), true}}});
    // Gold set between turns is written into the last turn, so one has to be played first.
    PlayTurn(Game);
    EXPECT_EQ(Game.GameCustomMessage(Pid(1), FakeMod::kID, payload), payload);
    // This copy holds the last turn with gold 50. Later changes must amend the turn of Game and
    // leave the copy's turn as it was.
    const ServerGameSP earlier = Game;
    gold = 70;
    Game.GameCustomMessage(Pid(1), FakeMod::kID, payload);
    gold = -1;
    EXPECT_EQ(RefusalOf([&] { Game.GameCustomMessage(Pid(1), FakeMod::kID, payload); }), ErrorTypes::ModFailed);

    // Applies the last turn to the starting standing. Only one turn was played, so this must give
    // the same gold as the latest standing.
    const auto replayedGold = [](const ServerGame& game) {
        GameStanding standing = *game.TurnZeroStanding;
        standing.ApplyTurn(game.Game, *game.LatestTurn());
        return standing.NumResources(Pid(1), ResourceType::Gold);
    };
    // The second setting replaces the first, so one event remains, with 70.
    EXPECT_THAT(EventMessages(*Game.LatestTurn()), ElementsAre("Mod \"Test mod\" set player resource"));
    EXPECT_EQ(Game.LatestTurnStanding->NumResources(Pid(1), ResourceType::Gold), 70);
    EXPECT_EQ(replayedGold(Game), 70);
    EXPECT_EQ(replayedGold(earlier), 50);
    // The settings to 50 and 70 count as revisions; the failed one to -1 does not.
    EXPECT_EQ(Game.Game.LastTurnRevision, 2);
}

TEST_F(Mods, ResourcesCannotBeSetDuringATurnOrBeforePlay) {
    const auto setGold = [](ServerGame& game, const auto&) {
        game.SetPlayerResource(FakeMod::Record(), Pid(1), ResourceType::Gold, 1);
    };
    Mod.On<TurnHookArguments>(ModHook::Server_AdvanceTurn_End, setGold);
    EXPECT_THAT([&] { PlayTurn(Game); }, ThrowsMessage<ServerException>(HasSubstr("from an AdvanceTurn hook")));
    // Called directly, with no hook running, to reach the refusal for code outside a mod.
    EXPECT_THAT([&] { setGold(Game, 0); }, ThrowsMessage<std::runtime_error>(HasSubstr("from outside mod")));

    Mod.On<StandingHookArguments>(ModHook::Server_StartGame, setGold);
    GameTemplate rules;
    rules.TemplateName = "Modded";
    FakeMod::AddTo(rules);
    EXPECT_THAT([&] { StartLocalGame(rules, CreateGridMap()); },
                ThrowsMessage<ServerException>(HasSubstr("until after territory distribution")));
}

TEST_F(Mods, TheyShapeANewGameButLoseTheirHoldOnIt) {
    // Both hooks hand their shared objects out to these pointers, to test what a mod can still
    // change once its hook has returned.
    std::shared_ptr<GameSettings> settings;
    std::shared_ptr<GameStanding> standing;
    Mod.On<SettingsHookArguments>(ModHook::Server_Created, [&](auto&, const auto& call) {
        (settings = call.Settings)->InitialPlayerArmiesPerTerritory = 8;
    });
    Mod.On<StandingHookArguments>(ModHook::Server_StartGame, [&](auto&, const auto& call) {
        (standing = call.TurnZeroStanding)->Territories.at(Tid(1)).NumArmies = Armies(30);
    });
    GameTemplate rules;
    rules.TemplateName = "Modded";
    FakeMod::AddTo(rules);
    const ServerGameSP game = StartLocalGame(rules, MapBuilder::Line(2));
    // Changed after the game has started. The values 8 and 30 checked below show that the game no
    // longer shares either object with the mod.
    settings->InitialPlayerArmiesPerTerritory = 0;
    standing->Territories.clear();

    EXPECT_EQ(game.Settings().InitialPlayerArmiesPerTerritory, 8);
    // The pattern leaves the owners open. The 8 on territory 2 shows that the setting was changed
    // before the armies were placed, and the 30 that the standing was changed afterwards.
    EXPECT_THAT(Shown(*game.TurnZeroStanding), testing::MatchesRegex(".:30 .:8"));
    EXPECT_EQ(Shown(game), Shown(*game.TurnZeroStanding));
}

}  // namespace
}  // namespace quorvel::test
