/*
 * Checks what a viewer is shown of a game: standings, past turns, single orders and the updates
 * attached to them. Some tests host a game on a line of territories, play turns and compare the
 * viewer's standing, as text, with a fixed expectation. Others hand a standing straight to
 * FogViewer, StandingUpdateWriter or ServerOrder, to judge one order or turn by itself. The Views
 * tests ask the hosted game for turns and standings, and also check which requests it refuses.
 */
#include "shared/authority/fog/fog_turn.hpp"
#include "shared/authority/fog/standing_updates.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/units/bosses.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "tests/shared/authority/fixture.hpp"

namespace quorvel::test {
namespace {

using enum GameFogLevel;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;

Rules FogOf(GameFogLevel fog) {
    return [fog](GameSettings& settings) { settings.FogLevel = fog; };
}

std::string SeenBy(const ServerGame& game, int player) {
    return Shown(*game.GetLatestGameInfo(Pid(player)).LatestStanding);
}

// Territory 2 borders player 1, 3 lies beyond it, and 4 holds a boss that stays in sight at each
// level. ModerateFog gives the player "0:?" and "2:?" for 2 and 3, owners without counts, while
// Foggy gives "0:2" and "?:?", the whole neighbour and nothing beyond. Player 99 has no seat, and
// so no land to see from.
TEST(Fog, EachLevelShowsItsShareToAPlayerAndASpectator) {
    const std::tuple<GameFogLevel, const char*, const char*> levels[] = {
        {NoFog, "1:3 0:2 2:4 2:4*", "1:3 0:2 2:4 2:4*"},       {LightFog, "1:3 0:2 2:? 2:4*", "1:? 0:? 2:? 2:4*"},
        {ModerateFog, "1:3 0:? 2:? 2:4*", "1:? 0:? 2:? 2:4*"}, {Foggy, "1:3 0:2 ?:? 2:4*", "?:? ?:? ?:? 2:4*"},
        {VeryFoggy, "1:3 0:? ?:? 2:4*", "?:? ?:? ?:? 2:4*"},   {ExtremeFog, "1:3 ?:? ?:? 2:4*", "?:? ?:? ?:? 2:4*"},
    };
    for (const auto& [fog, player, spectator] : levels) {
        const GameZk game = Duel(4, FogOf(fog));
        ServerGameSP hosted =
            HostGame(game, StandingBuilder(game).Own(1, {1}, 3).Own(2, {3, 4}, 4).Unit(4, Boss1::Create(Pid(2))));
        EXPECT_EQ(SeenBy(hosted, 1), player);
        EXPECT_EQ(SeenBy(hosted, 99), spectator);

        // The surrender opens the map to the spectator, yet a FogViewer built with true still
        // yields what player 1 saw before.
        hosted.Surrender(Pid(1), true);
        EXPECT_EQ(SeenBy(hosted, 99), "1:3 0:2 2:4 2:4*");
        EXPECT_EQ(Shown(FogViewer(hosted.Game, Pid(1), true).FogStanding(*hosted.LatestTurnStanding)), player);
    }
}

TEST(Fog, CardsRevealUntilTheyWearOff) {
    const GameZk game = Duel(6,
                             [](GameSettings& s) {
                                 s.FogLevel = ExtremeFog;
                                 // Bonus 1 covers 5 and 6. Player 2 holds 6 but not 5, so its
                                 // worth gives nobody an income and the turns still need no
                                 // deployment.
                                 s.OverriddenBonuses[Bid(1)] = 1;
                             })
                            .Card(CardGameSpy(1, 0, 1, 0, 1, true))
                            .Card(CardGameReconnaissance(1, 0, 1, 0, 1))
                            .Card(CardGameSurveillance(1, 0, 1, 0, 1));
    StandingBuilder standing = StandingBuilder(game).Own(1, {1}).Own(2, {3, 6});
    // Each Hold adds its card to the shared standing, so the table must be complete before the
    // standing is hosted; each game then starts with all three cards and plays one. The spy shows
    // 3 and 6, the reconnaissance 3 with its neighbours 2 and 4, the surveillance the bonus of 5
    // and 6.
    const std::pair<OrderPtr, const char*> plays[] = {
        {Hold<GameOrderPlayCardSpy>(standing, 1, Pid(2)), "1:1 ?:? 2:1 ?:? ?:? 2:1"},
        {Hold<GameOrderPlayCardReconnaissance>(standing, 1, Tid(3)), "1:1 0:2 2:1 0:2 ?:? ?:?"},
        {Hold<GameOrderPlayCardSurveillance>(standing, 1, Bid(1)), "1:1 ?:? ?:? ?:? 0:2 2:1"},
    };
    for (const auto& [play, revealed] : plays) {
        ServerGameSP hosted = HostGame(game, standing);
        PlayTurn(hosted, {play});
        EXPECT_EQ(SeenBy(hosted, 1), revealed);
        // Player 2 is shown no trace of the play, even when it is the one spied on.
        EXPECT_TRUE(hosted.GetLatestGameInfo(Pid(2)).LatestTurn->Orders.empty());
        PlayTurn(hosted);
        EXPECT_EQ(SeenBy(hosted, 1), "1:1 ?:? ?:? ?:? ?:? ?:?");
    }
}

TEST(Fog, ABossBlockadedOutOfTheWayTakesItsTerritoryOutOfSightAsTheTurnIsWatched) {
    const GameZk game = Duel(4, FogOf(ExtremeFog)).Card(CardGameAbandon(1, 0, 1, 0, 3));
    StandingBuilder standing = StandingBuilder(game).Own(1, {1}, 3).Own(2, {3, 4}, 4).Unit(4, Boss1::Create(Pid(2)));
    const OrderPtr blockade = Hold<GameOrderPlayCardAbandon>(standing, 2, Tid(4));
    ServerGameSP hosted = HostGame(game, standing);
    EXPECT_EQ(SeenBy(hosted, 1), "1:3 ?:? ?:? 2:4*");
    PlayTurn(hosted, {blockade});

    // Everyone sees a boss; once the blockade has taken it, its territory is as far out of sight as any other.
    const LatestGameInfo view = hosted.GetLatestGameInfo(Pid(1));
    EXPECT_EQ(Shown(*view.LatestStanding), "1:3 ?:? ?:? ?:?");
    // Starts from what player 1 saw before the turn, boss included, and applies just the orders
    // that player 1 is shown. Unless these carry the change that hides 4 again, playback would end
    // with "2:4*" still on the map.
    GameStanding watched = *view.PreviousTurnStanding;
    for (const OrderPtr& order : view.LatestTurn->Orders) {
        watched.ApplyOrder(hosted.Game, *view.LatestTurn, *order);
    }
    EXPECT_EQ(Shown(watched), Shown(*view.LatestStanding));
}

TEST(Fog, ASpyCardThatShowsNoneOfItsTargetsLandIsAnError) {
    const GameZk game = Duel(4, FogOf(ExtremeFog)).Card(CardGameSpy(1, 0, 1, 0, 1, true));
    StandingBuilder builder = StandingBuilder(game).Own(1, {1}).Own(2, {3, 4});
    const OrderPtr play = Hold<GameOrderPlayCardSpy>(builder, 1, Pid(2));
    // A standing in which the card never took effect, as a fault elsewhere could leave it.
    const GameStanding unspied = builder;
    for (const int viewer : {1, 2}) {
        // The writer puts its updates on the order it is given, so each viewer gets a clone and
        // the play itself stays unchanged.
        const OrderPtr seen = play->Clone();
        const FogViewer eyes(game, Pid(viewer));
        StandingUpdateWriter updates(eyes, *seen, unspied);
        // Player 1 played the card and is due a sight of player 2's land, so a standing that shows
        // none of it is an error. For player 2 the same standing is in order.
        if (viewer == 1) {
            EXPECT_THAT([&] { updates.WriteStandingUpdates(unspied); },
                        testing::ThrowsMessage<std::runtime_error>(testing::StartsWith(fmt::format(
                            "Spy territory not revealed, gameID={} order=Player 1 plays Spy card ", game.ID))));
        } else {
            updates.WriteStandingUpdates(unspied);
            EXPECT_FALSE(seen->StandingUpdates) << "the spied player is told nothing";
        }
        // Even an empty list counts as written, so another pass over this order fails for either
        // viewer.
        seen->StandingUpdates.emplace();
        EXPECT_THAT([&] { StandingUpdateWriter(eyes, *seen, unspied).WriteStandingUpdates(unspied); },
                    testing::ThrowsMessage<AssertFailedException>(testing::StrEq("Assert failed")))
            << "a copy is written once";
    }
}

TEST(Fog, ABlockadeIsJudgedOnlyAgainstTheStandingBeforeIt) {
    const GameZk game = Duel(4, [](GameSettings& s) {
        s.FogLevel = ExtremeFog;
        s.CardPlayingsFogged = true;
    });
    const FogViewer opponent(game, Pid(2));
    const std::pair<OrderPtr, const char*> plays[] = {
        {std::make_shared<GameOrderPlayCardBlockade>(CardInstanceIDType(Guid::NewGuid()), Pid(1), Tid(1)),
         "Standing null with blockade card"},
        {std::make_shared<GameOrderPlayCardAbandon>(CardInstanceIDType(Guid::NewGuid()), Pid(1), Tid(1)),
         "Standing null with abandon card"},
    };
    for (const auto& [play, message] : plays) {
        // Null takes the place of the standing before the play. The message names the card, which
        // shows that each of the two kinds has its own check.
        EXPECT_THAT([&] { opponent.SeesCardPlay(play->As<GameOrderPlayCard>(), nullptr); },
                    testing::ThrowsMessage<AssertFailedException>(testing::StrEq(message)));
    }
}

// Territory 2 is neutral with two armies. Ten attackers take it, and under Foggy, where a
// neighbour's count is visible, their number shows too; a single attacker fails and its number
// stays unknown. VeryFoggy hides a neighbour's count, so the capture shows without its size and
// the failed attack not at all.
TEST(Fog, AnAttackOutOfSightShowsOnlyWhatItsTargetGivesAway) {
    // Player 2 attacks from 3 to 2, which borders player 1.
    const std::tuple<GameFogLevel, int, const char*> attacks[] = {
        {Foggy, 10, "10 armies"},  {Foggy, 1, "unknown"},       {VeryFoggy, 10, "unknown"},
        {VeryFoggy, 1, "nothing"}, {ExtremeFog, 10, "nothing"},
    };
    for (const auto& [fog, sent, expected] : attacks) {
        const GameZk game = Duel(3, FogOf(fog));
        ServerGameSP hosted = HostGame(game, StandingBuilder(game).Own(1, {1}).Own(2, {3}, 10));
        PlayTurn(hosted, {Move(2, 3, 2, sent)});

        const GameTurnPtr turn = hosted.GetLatestGameInfo(Pid(1)).LatestTurn;
        // Stays as it is when player 1 is shown no order, which tells a hidden attack from one of
        // unknown size.
        std::string seen = "nothing";
        for (const OrderPtr& order : turn->Orders) {
            const auto& move = order->As<GameOrderAttackTransfer>();
            seen =
                move.NumArmies.Fogged() ? "unknown" : Armies::FormatIntArmies(move.Result()->ActualArmies.NumArmies());
            EXPECT_EQ(move.Result()->OffenseLuck, std::nullopt);
        }
        EXPECT_EQ(seen, expected) << static_cast<int>(fog) << " " << sent;
        EXPECT_TRUE(turn->MoveOrder.empty());
        EXPECT_FALSE(hosted.LatestTurn()->Orders.at(0)->StandingUpdates) << "The stored turn stays whole";
    }
}

TEST(Fog, ACaptureRefreshesItsSurroundingsForBothSidesAndOnlyTheMoveForOthers) {
    // 1 - 2 - 3 - 4 - 5: player 1 takes 3 from player 2 while player 3 watches from 4.
    const auto updatedFor = [](GameFogLevel fog) {
        const GameZk game = Duel(5, FogOf(fog), 3);
        ServerGameSP hosted = HostGame(game, StandingBuilder(game).Own(1, {1, 2}, 10).Own(2, {3, 5}, 1).Own(3, {4}, 1));
        PlayTurn(hosted, {Move(1, 2, 3, 9)});
        std::vector<std::vector<int>> seen;
        for (const int viewer : {1, 2, 3}) {
            std::vector<int> ids;
            const GameTurnPtr turn = hosted.GetLatestGameInfo(Pid(viewer)).LatestTurn;
            for (const OrderPtr& order : turn->Orders) {
                // Orders without updates are passed over, so an empty list means that no attack
                // brought any, whether or not the viewer saw the attack.
                if (order->TryAs<GameOrderAttackTransfer>() && order->StandingUpdates) {
                    for (const TerritoryStanding& update : *order->StandingUpdates) {
                        ids.push_back(update.ID.GetValue());
                    }
                }
            }
            seen.push_back(ids);
        }
        return seen;
    };
    const std::vector<std::vector<int>> lightFog = updatedFor(LightFog);
    // For the two sides the target comes first and then its neighbours: 3, then 2 and 4, as their
    // sight changes with the owner of 3. Player 3 takes no part and gets the two ends of the move,
    // source first: 2, then 3.
    EXPECT_THAT(lightFog, ElementsAre(ElementsAre(3, 2, 4), ElementsAre(3, 2, 4), ElementsAre(2, 3)));
    EXPECT_THAT(updatedFor(NoFog), Each(IsEmpty()));
}

TEST(Fog, APlayerLeavingShowsItsLandToThoseWhoSpiedOnIt) {
    // 1 - 2 - 3 - 4 - 5: player 1 spies on player 2 at 3, or on the neutral 2 and 4; player 3 watches from 5.
    const auto revealed = [](GameFogLevel fog, bool commanders, int spiedOn, GamePlayerState state, int viewer) {
        const GameZk game = Duel(
            5,
            [&](GameSettings& settings) {
                settings.FogLevel = fog;
                settings.Commanders = commanders;
            },
            3);
        const auto spy = std::make_shared<GameOrderPlayCardSpy>(CardInstanceIDType(), Pid(1), Pid(spiedOn));
        // The spy card is made active by hand, without a turn being played. This one standing goes
        // both to the constructor and to the write, so 3 still belongs to player 2 throughout.
        const GameStanding standing =
            StandingBuilder(game).Own(1, {1}).Own(2, {3}).Own(3, {5}).Own(0, {2, 4}).Active(spy);
        GameOrderStateTransition leaving(Pid(2), state);
        const FogViewer eyes(game, Pid(viewer));
        StandingUpdateWriter(eyes, leaving, standing).WriteStandingUpdates(standing);
        std::vector<int> ids;
        // An unset list is read as an empty one, so the IsEmpty checks below accept both.
        for (const TerritoryStanding& update : leaving.StandingUpdates.value_or(std::vector<TerritoryStanding>())) {
            ids.push_back(update.ID.GetValue());
        }
        return ids;
    };
    using enum GamePlayerState;
    // The spy gets the leaver's territory 3 first, then its neighbours 2 and 4. Player 3 has no
    // spy card and gets nothing, and without fog there is nothing to reveal.
    EXPECT_THAT(revealed(ExtremeFog, false, 2, Booted, 1), ElementsAre(3, 2, 4));
    EXPECT_THAT(revealed(ExtremeFog, false, 2, SurrenderAccepted, 1), ElementsAre(3, 2, 4));
    EXPECT_THAT(revealed(ExtremeFog, false, 2, Booted, 3), IsEmpty());
    EXPECT_THAT(revealed(NoFog, false, 2, Booted, 1), IsEmpty());
    // An elimination shows nothing to a spy on the fallen player, with commanders or without. With
    // commanders, a spy on the neutral player does get the neutral territories 2 and 4.
    EXPECT_THAT(revealed(ExtremeFog, false, 2, Eliminated, 1), IsEmpty());
    EXPECT_THAT(revealed(ExtremeFog, true, 0, Eliminated, 1), ElementsAre(2, 4));
    EXPECT_THAT(revealed(ExtremeFog, true, 2, Eliminated, 1), IsEmpty());
}

TEST(Fog, AHiddenPlayLeavesAnOpenHandAndPlaybackKeepsItsPlace) {
    const GameZk game = Duel(4, [](GameSettings& s) {
                            s.CardHoldingsAndReceivesFogged = false;
                            s.MinimumArmyBonus = 1;
                        }).Card(CardGameOrderPriority(1, 0, 1, 0));
    StandingBuilder builder = StandingBuilder(game).Own(1, {1}).Own(2, {4});
    const OrderPtr priority = Hold<GameOrderPlayCardOrderPriority>(builder, 2);
    ServerGameSP hosted = HostGame(game, builder);
    const GameTurn& turn = PlayTurn(hosted, {Deploy(1, 1, 1), priority, Deploy(2, 1, 4)});

    // This is a copy, because FogTurn carries the standing it is given forward to the end of the
    // turn, where it must match the hosted game.
    GameStanding standing = *hosted.TurnZeroStanding;
    // The 2 is a place in the stored turn, and applied is the matching place in the turn as seen.
    // Player 1 sees the masked play and its own deployment but not the one on 4, so 2 becomes 1.
    const auto [seen, applied] = ServerOrder::FogTurn(FogViewer(hosted.Game, Pid(1)), turn, standing, 2);
    ASSERT_EQ(seen.Orders.size(), 2u);
    EXPECT_TRUE(seen.Orders[0]->Is<GameOrderPlayCardFogged>());
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(Shown(standing), Shown(hosted));
}

TEST(Fog, AnEventShowsToThoseItNamesOrWhoSeeWhatItChanges) {
    const GameZk game = Duel(4, FogOf(LightFog), 3);
    const GameStanding standing = StandingBuilder(game).Own(1, {1}).Own(2, {3}).Own(3, {4});
    GameOrderEvent event(Pid(0), "Flood", HashSet<PlayerIDType>(), {{.TerritoryID = Tid(4), .SetArmiesTo = 9}});
    const auto seenBy = [&](int player) {
        return ServerOrder::FogOrder(FogViewer(game, Pid(player)), event, standing);
    };
    // Territory 4 borders player 2's land but not player 1's, and LightFog hides the counts of
    // what is farther off, so the change of armies shows the event to player 2 alone of the two.
    EXPECT_TRUE(seenBy(2));
    EXPECT_FALSE(seenBy(1));

    // Being named shows player 1 the event, but the change of armies that it cannot see is taken
    // out.
    event.VisibleToOpt = {Pid(1)};
    EXPECT_TRUE(seenBy(1)->As<GameOrderEvent>().TerritoryModifications.empty());

    // LightFog shows each owner, so the new owner is kept while the 9 armies in the same
    // modification are dropped. Player 2's gold is dropped too.
    event.TerritoryModifications[0].SetOwnerOpt = Pid(2);
    event.SetResourceOpt = GameOrderEvent::PlayerResources{{Pid(2), {{ResourceType::Gold, 5}}}};
    const OrderPtr seen = seenBy(1);
    EXPECT_THAT(seen->As<GameOrderEvent>().TerritoryModifications,
                ElementsAre(TerritoryModification{.TerritoryID = Tid(4), .SetOwnerOpt = Pid(2)}));
    EXPECT_FALSE(seen->As<GameOrderEvent>().SetResourceOpt);
}

TEST(Views, OlderTurnsAreFoggedAsTheyWereThenAndBadRequestsAreRefused) {
    const GameZk game = Duel(5);
    ServerGameSP hosted = HostGame(game, StandingBuilder(game).Own(1, {1}, 50).Own(2, {3, 4, 5}, 9));
    // The move from 3 to 4 is made twice. At first player 1 holds only 1 and cannot see it; by the
    // third turn it has taken 2, which borders 3, so the same move is visible.
    PlayTurn(hosted, {Move(2, 3, 4, 1)});
    PlayTurn(hosted, {Move(1, 1, 2, 50)});
    PlayTurn(hosted, {Move(2, 3, 4, 1)});
    PlayTurn(hosted, {Move(2, 5, 4, 1)});

    // The turns are asked for as 2 and 0 but come back in order of play, so index 0 holds turn 0.
    const std::vector<GameTurnPtr> turns = hosted.GetTurns({2, 0}, Pid(1));
    EXPECT_THAT(MoveSources(*turns.at(0)), ElementsAre());
    EXPECT_THAT(MoveSources(*turns.at(1)), ElementsAre(3));
    EXPECT_EQ(hosted.GetTurns({}, Pid(1)).size(), 4u);

    // Four turns were played, numbered 0 to 3, so 4 is the first number past the end. The next
    // request names existing turns, but its five entries exceed the four played.
    EXPECT_EQ(RefusalOf([&] { hosted.GetTurns({4}, Pid(1)); }), ErrorTypes::InvalidTurn);
    EXPECT_EQ(RefusalOf([&] { hosted.GetTurns({0, 1, 2, 3, 3}, Pid(1)); }), ErrorTypes::GetTooManyTurns);
    EXPECT_EQ(RefusalOf([&] { hosted.GetGameStandingsForPlayer({-1}, Pid(1)); }), ErrorTypes::TurnTooLow);
    EXPECT_EQ(RefusalOf([&] { hosted.GetGameStandingsForPlayer({5}, Pid(1)); }), ErrorTypes::TurnTooHigh);
    EXPECT_EQ(RefusalOf([&] { hosted.GetGameStandingsForPlayer({2}, Pid(1)); }), ErrorTypes::StandingNonStandard);
}

TEST(Views, ACommerceGameHidesTheOthersGoldWithoutFogAndAFinishedGameHidesNothing) {
    const GameZk game = Duel(3, [](GameSettings& settings) {
        settings.FogLevel = NoFog;
        settings.CommerceArmyCostMultiplier = 1;
    });
    ServerGameSP hosted = HostGame(game, StandingBuilder(game).Own(1, {1}, 5).Own(2, {3}, 5).Gold(1, 30).Gold(2, 40));
    const auto goldSeenBy = [&](std::optional<int> viewer) {
        // Taken by value, because the list it comes from is gone at the end of the statement.
        const GameStanding standing =
            hosted
                .GetGameStandingsForPlayer({hosted.Game.NumberOfTurns},
                                           viewer ? std::optional(Pid(*viewer)) : std::nullopt)
                ->front();
        return std::pair(standing.Resources.contains(Pid(1)), standing.Resources.contains(Pid(2)));
    };
    EXPECT_EQ(goldSeenBy(1), std::pair(true, false)) << "their own gold only";
    EXPECT_EQ(goldSeenBy(std::nullopt), std::pair(false, false)) << "a spectator sees none";
    EXPECT_EQ(Shown(*hosted.GetLatestGameInfo(std::nullopt).LatestStanding), "1:5 0:2 2:5") << "but every army";

    // Both players are still in the game, so it is the state alone that opens the gold to a
    // spectator.
    hosted.Game.State = GameState::Finished;
    EXPECT_EQ(goldSeenBy(std::nullopt), std::pair(true, true)) << "a finished game is open to all";
}

TEST(Views, TheSameTurnAskedTwiceIsRefusedWhenItMustBeFogged) {
    const GameZk game = Duel(3, FogOf(Foggy));
    ServerGameSP hosted = HostGame(game, StandingBuilder(game).Own(1, {1}, 5).Own(2, {3}, 5));
    // Two turns are played so that a request for two stays within their number and is refused for
    // the repetition.
    PlayTurn(hosted);
    PlayTurn(hosted);
    EXPECT_THROW(hosted.GetTurns({0, 0}, Pid(1)), std::exception);
    EXPECT_EQ(hosted.GetTurns({0, 0}, Pid(1), true).size(), 2u) << "unfogged, each is the stored turn";
}

TEST(Views, WhereTheQuickestFirstTurnMovesFirstNobodySeesTheMapBeforeBeginningIt) {
    const GameZk game = Duel(3, [](GameSettings& settings) { settings.MoveOrder = MoveOrderEnum::NoLuckCycle; });
    ServerGameSP hosted = HostGame(game, StandingBuilder(game).Own(1, {1}, 5).Own(2, {3}, 5));
    // The rule is the server's, for games of several people; the device hosts the game here only to ask it.
    auto online = std::make_shared<GameSettings>(hosted.Settings());
    online->SinglePlayer = false;
    hosted.Game.LinkSettings(online);
    const int latest = hosted.Game.NumberOfTurns;
    EXPECT_EQ(hosted.GetGameStandingsForPlayer({latest}, Pid(1)), std::nullopt);
    EXPECT_EQ(hosted.GetGameStandingsForPlayer({latest}, std::nullopt), std::nullopt) << "nor a spectator";
    EXPECT_FALSE(hosted.GetLatestGameInfo(Pid(1)).LatestStanding);
    // The last argument tells clients apart: 96 is still given the standing, while 97 has to begin
    // the turn first.
    EXPECT_TRUE(hosted.GetGameStandingsForPlayer({latest}, Pid(1), false, 96)) << "a client that cannot begin it";
    EXPECT_FALSE(hosted.GetGameStandingsForPlayer({latest}, Pid(1), false, 97));
    hosted.BeginFirstTurn(Pid(1));
    EXPECT_TRUE(hosted.GetGameStandingsForPlayer({latest}, Pid(1)));
    EXPECT_FALSE(hosted.GetGameStandingsForPlayer({latest}, Pid(2))) << "each begins it for themselves";
}

}  // namespace
}  // namespace quorvel::test
