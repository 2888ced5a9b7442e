/*
 * Checks how a hosted game ends, how it takes orders and how it runs its AI players. Most of the
 * games come from ThreeSeats, where player 1 is the human and 2 and 3 are AIs on a line of three
 * territories. A turn advances once the last awaited player has committed, so tests send orders
 * seat by seat to stop just short of that point. The bot tests share logging state that outlives a
 * single game, which is why they call EndRun before and after.
 */
#include "shared/ai/ai_log.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "tests/shared/authority/fixture.hpp"
#include "tests/support/authority/random_bot.hpp"

namespace quorvel::test {
namespace {

using enum GamePlayerState;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

/// A human and two AIs, who hold territories 1, 2 and 3. Each has the team that is given, if any.
ServerGameSP ThreeSeats(
    std::array<int, 3> teams = {-1, -1, -1}, const Rules& rules = [](GameSettings&) {}) {
    // The caller's rules are applied last and can override the zero minimum. With no income by
    // default, nobody has to deploy.
    const GameZk game = GameBuilder(MapBuilder::Line(3))
                            .Player(1, teams[0])
                            .AI(2, teams[1])
                            .AI(3, teams[2])
                            .Settings([](GameSettings& s) { s.MinimumArmyBonus = 0; })
                            .Settings(rules);
    return HostGame(game, StandingBuilder(game).Own(1, {1}, 50).Own(2, {2}, 10).Own(3, {3}, 1));
}

std::vector<GamePlayerState> States(const ServerGame& game) {
    return SharedUtility::Select(Values(game.Game.Players), &GamePlayer::State);
}

TEST(GameEnd, TheEliminatedLoseTheirOrdersAndTheLastOneWins) {
    ServerGameSP game = ThreeSeats();
    // Player 1 takes 2, the only land of player 2, whose own move is then dropped from the turn;
    // only the move from 1 remains. In the next turn the capture of 3 ends the game, so the move
    // from 2 back to 1 is dropped although its player has won.
    EXPECT_THAT(MoveSources(PlayTurn(game, {Move(1, 1, 2, 50), Move(2, 2, 3, 10)})), ElementsAre(1));
    EXPECT_THAT(States(game), ElementsAre(Playing, Eliminated, Playing));
    EXPECT_THAT(MoveSources(PlayTurn(game, {Move(1, 2, 3, 20), Move(1, 2, 1, 1)})), ElementsAre(2));
    EXPECT_THAT(States(game), ElementsAre(Won, Eliminated, Eliminated));
    EXPECT_EQ(game.Game.State, GameState::Finished);
}

TEST(GameEnd, AFallenTeammateWinsToo) {
    // Players 1 and 3 are one team. Player 3 falls in the first turn, and still ends as a winner
    // when player 1 has beaten player 2.
    ServerGameSP game = ThreeSeats({0, 1, 0});
    PlayTurn(game, {Move(2, 2, 3, 5)});
    PlayTurn(game, {Move(1, 1, 2, 50)});
    PlayTurn(game, {Move(1, 2, 3, 40)});
    EXPECT_THAT(States(game), ElementsAre(Won, Eliminated, Won));
}

TEST(GameEnd, NobodyWinsOnceTheHumanIsOut) {
    ServerGameSP game = ThreeSeats();
    // With no armies on 1, five attackers are sure to put the human out.
    game.LatestTurnStanding->Territories.at(Tid(1)).NumArmies = Armies(0);
    // Copied before the turn, so that the second ending starts from the same position as the
    // first.
    ServerGameSP surrendered = game;
    PlayTurn(game, {Move(2, 2, 1, 5)});
    EXPECT_THAT(States(game), ElementsAre(Eliminated, Playing, Playing));
    EXPECT_EQ(game.Game.State, GameState::Finished);

    EXPECT_TRUE(surrendered.Surrender(Pid(1), true));
    EXPECT_THAT(States(surrendered), ElementsAre(SurrenderAccepted, Playing, Playing));
    // The game is over, so the surrender can no longer be taken back.
    EXPECT_EQ(RefusalOf([&] { surrendered.Surrender(Pid(1), false); }), ErrorTypes::InvalidGameState);
}

TEST(GameEnd, ASurrenderWaitsForTheHumansAndThenReleasesTheTurn) {
    ServerGameSP game = ThreeSeats({-1, -1, -1}, [](GameSettings& s) { s.InstantSurrender = false; });
    game.SendOrders(Pid(1), 1, {});
    game.SendOrders(Pid(3), 1, {});
    // Players 1 and 3 have committed, so player 2 alone holds up the turn. Its surrender is not
    // yet accepted by the human, so the call returns false and nothing advances.
    EXPECT_FALSE(game.Surrender(Pid(2), true));
    game.Game.Players.at(Pid(2)).PlayersAcceptedMySurrender[Pid(1)] = TimeZk::Now();
    // The human's acceptance is enough; AI 3 is not asked. With player 2 out, nobody is awaited
    // and the turn runs within this call, leaving territory 2 neutral with its ten armies.
    EXPECT_TRUE(game.Surrender(Pid(2), true));
    EXPECT_EQ(game.Game.NumberOfTurns, 1);
    EXPECT_EQ(Shown(game), "1:50 0:10 3:1");
}

TEST(GameEnd, AIsCanBeMadeToYieldToTheLastHuman) {
    ServerGameSP game = ThreeSeats({-1, -1, -1}, [](GameSettings& s) { s.AIsSurrenderWhenOneHumanRemains = true; });
    // Player 3 is conquered and so stays Eliminated, while player 2, the AI still standing, is the
    // one that yields.
    PlayTurn(game, {Move(2, 2, 3, 5)});
    EXPECT_THAT(States(game), ElementsAre(Won, SurrenderAccepted, Eliminated));
}

TEST(GameEnd, TheTutorialEndsOnlyWhenItsGoalHasNoNeutralLeft) {
    MapDetails map = MapBuilder::Line(3).Bonus(1, 0, {2, 3});
    // The goal is the bonus of 2 and 3. After the first turn 3 is still neutral, so the game goes
    // on even though its only player has no opponent.
    map.Bonuses.at(Bid(1)).Name = "Africa";
    const GameZk tutorial = GameBuilder(map).Player(1).Settings([](GameSettings& s) {
        s.MinimumArmyBonus = 0;
        s.TemplateIDUsed = BuiltInTemplate::Tutorial;
    });
    ServerGameSP game = HostGame(tutorial, StandingBuilder(tutorial).Own(1, {1}, 20));
    PlayTurn(game, {Move(1, 1, 2, 20)});
    EXPECT_EQ(game.Game.State, GameState::Playing);
    PlayTurn(game, {Move(1, 2, 3, 10)});
    EXPECT_THAT(States(game), ElementsAre(Won));
}

TEST(Orders, ARefusalChangesNothingUnlessTheHostKeepsThemInProgress) {
    ServerGameSP game = ThreeSeats();
    const auto refusal = [&](int player, int turn, const OrderList& orders) {
        return RefusalOf([&] { game.SendOrders(Pid(player), turn, orders); });
    };
    // Players 2 and 3 have not committed, so this does not advance the turn, and the refused calls
    // below can be checked against these orders.
    EXPECT_EQ(refusal(1, 1, {Move(1, 1, 2, 5)}), std::nullopt);
    EXPECT_EQ(refusal(9, 1, {}), ErrorTypes::NotInGame);
    // Orders name the turn to be played, one more than NumberOfTurns; that is 1 here, so 2 is too
    // early.
    EXPECT_EQ(refusal(1, 2, {}), ErrorTypes::SendOrdersInvalidTurn);
    EXPECT_EQ(refusal(1, 1, {Deploy(2, 0, 2)}), ErrorTypes::CannotSendOrdersWithAnotherPlayerID);
    EXPECT_EQ(refusal(1, 1, {Move(1, 1, 3, 5)}), ErrorTypes::TerritoriesDoNotConnect);
    EXPECT_TRUE(game.Game.Players.at(Pid(1)).HasCommittedOrders);
    EXPECT_TRUE(game.GetLatestGameInfo(Pid(1)).ActiveOrders->at(0)->OrderEquals(*Move(1, 1, 2, 5)));

    // Unlike SendOrders, this keeps the refused orders as work in progress and withdraws the
    // earlier commitment.
    EXPECT_TRUE(game.TrySendOrders(Pid(1), 1, {Move(1, 1, 3, 5)}).Refusal);
    EXPECT_FALSE(game.Game.Players.at(Pid(1)).HasCommittedOrders);
    EXPECT_TRUE(game.GetLatestGameInfo(Pid(1)).ActiveOrders->at(0)->OrderEquals(*Move(1, 1, 3, 5)));
}

/// A mod that shares the standing goes on seeing the game's own, also after commits that are refused.
TEST(Orders, CommitsBeforeTheLastKeepTheVeryStanding) {
    ServerGameSP game = ThreeSeats();
    const std::shared_ptr<const GameStanding> shared = std::as_const(game.LatestTurnStanding).Share();
    game.SendOrders(Pid(1), 1, {Move(1, 1, 2, 5)});
    EXPECT_EQ(RefusalOf([&] { game.SendOrders(Pid(2), 1, {Move(2, 2, 9, 1)}); }), ErrorTypes::TerritoriesDoNotConnect);
    game.SendOrders(Pid(2), 1, {});
    // Compares addresses, so a commit that replaced the standing by an equal copy would fail here.
    EXPECT_EQ(game.LatestTurnStanding.get(), shared.get());
    EXPECT_EQ(Shown(game), "1:50 2:10 3:1");

    game.SendOrders(Pid(3), 1, {});
    EXPECT_EQ(game.Game.NumberOfTurns, 1);
    // The last commit plays the turn: the five attackers are lost, 50 to 45, and kill three of the
    // ten defenders.
    EXPECT_EQ(Shown(game), "1:45 2:7 3:1");
}

/// Seat 3 gives an order that is refused.
class ClumsyBot : public ISendrakAI {
public:
    std::vector<TerritoryIDType> GetPicks(const BotView&) override { return {}; }
    OrderList GetOrders(const BotView& view) override {
        AILog::Log("Clumsy", "I see {}", Shown(view.Standing));
        // Territories 3 and 1 do not connect on the line, so seat 3 is refused after seat 2 has
        // given its empty orders.
        return view.PlayerID == Pid(3) ? OrderList{Move(3, 3, 1, 1)} : OrderList();
    }
    std::string Name() const override { return "Clumsy"; }
    std::string Description() const override { return ""; }
    bool SupportsSettings(const GameSettingsBase&, std::string&) const override { return true; }
    bool RecommendsSettings(const GameSettingsBase&, std::string&) const override { return true; }
};

TEST(AITurns, AFailingBotUndoesThemAllAndIsLoggedFromThenOn) {
    EndRun();
    ServerGameSP game = ThreeSeats();
    game.SendOrders(Pid(1), 1, {});
    const auto takeTurns = [&] { game.TakeAiTurns([] { return std::make_unique<ClumsyBot>(); }); };
    // The first failure is reported without the bot's log; from the second on, the report includes
    // it.
    EXPECT_THAT(takeTurns,
                ThrowsMessage<std::runtime_error>(testing::AllOf(
                    HasSubstr("AI 3 failed with"), HasSubstr("TerritoriesDoNotConnect"), Not(HasSubstr("AILog")))));
    for (int attempt = 0; attempt < 8; ++attempt) {
        // This is the view of seat 3: territory 1 does not border it and is fogged.
        EXPECT_THAT(takeTurns, ThrowsMessage<std::runtime_error>(HasSubstr("AILog: Clumsy: I see ?:? 2:10 3:1")));
        // What is left is player 1's entry. The empty orders of seat 2 are undone with the
        // failure, so each attempt starts from the same state.
        EXPECT_EQ(game.ActiveTurnOrders->size(), 1u);
    }

    game.TakeAiTurns(MakeRandomBot);
    EXPECT_EQ(game.Game.NumberOfTurns, 1);
    EXPECT_TRUE(game.ActiveTurnOrders->empty());
    EndRun();
}

/// Thinks aloud and orders nothing.
class MurmuringBot : public ClumsyBot {
public:
    OrderList GetOrders(const BotView&) override {
        AILog::Log("Murmur", "thinking");
        return {};
    }
};

/// The client's log listens to the bots for the whole run: every bot run hands the slot back, also one that recorded
/// its lines for a failure report, and what was recorded for the report stays out of it.
TEST(AITurns, AListenerInstalledBeforeHearsEveryBotRun) {
    EndRun();
    std::vector<std::string> heard;
    // The listener refers to a local list, so it must not be called after this test returns.
    AILog::SetCaptureLog([&heard](std::string_view area, std::string_view message) {
        heard.push_back(fmt::format("{}: {}", area, message));
    });
    ServerGameSP game = ThreeSeats();
    game.SendOrders(Pid(1), 1, {});
    game.TakeAiTurns([] { return std::make_unique<MurmuringBot>(); });
    EXPECT_EQ(game.Game.NumberOfTurns, 1);
    // One line each from seats 2 and 3.
    EXPECT_THAT(heard, ElementsAre("Murmur: thinking", "Murmur: thinking"));

    game.SendOrders(Pid(1), 2, {});
    const auto takeTurns = [&] { game.TakeAiTurns([] { return std::make_unique<ClumsyBot>(); }); };
    // The first failure only switches recording on. What the listener heard of it is cleared, so
    // the next check concerns the recorded run alone.
    EXPECT_THROW(takeTurns(), std::runtime_error);
    heard.clear();
    EXPECT_THAT(takeTurns, ThrowsMessage<std::runtime_error>(HasSubstr("AILog: Clumsy: I see")));
    EXPECT_THAT(heard, testing::IsEmpty());
    AILog::Log("Autopilot", "Starting bot");
    EXPECT_THAT(heard, ElementsAre("Autopilot: Starting bot"));
    EndRun();
}

TEST(AITurns, ABotIsToldHowManyCardsItsTeamMustStillUse) {
    ServerGameSP game = ThreeSeats({0, 0, 1}, [](GameSettings& s) {
        s.SetCard(CardGameBomb(1, 0, 1, 0));
        s.MaxCardsHold = 1;
    });
    PlayerCards& hand = game.LatestTurnStanding->CardsOf(Pid(1));
    for (int card = 0; card < 3; ++card) {
        hand.AddWholeCard(NoParameterCardInstance::Create(CardType::Bomb.CardID));
    }
    game.SendOrders(Pid(1), 1, {std::make_shared<GameOrderDiscard>(Pid(1), hand.WholeCards.front().first)});

    const LatestGameInfo latest = game.GetLatestGameInfo(Pid(2));
    const BotView view = BotFactory::CreateView(Pid(2), game.Game, latest, nullptr);
    EXPECT_EQ(view.Cards.size(), 3u);
    // Players 1 and 2 are a team with three cards. One may be kept and player 1's orders discard
    // another, which leaves 3 - 1 - 1 = 1 to play.
    EXPECT_EQ(view.CardsMustPlay, 1);
    EXPECT_THAT([] { BotFactory::Construct(Bot{5}); }, ThrowsMessage<std::runtime_error>("No bot 5"));
}

}  // namespace
}  // namespace quorvel::test
