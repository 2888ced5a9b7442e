#include <algorithm>
#include <functional>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "server/games/store/game_store.hpp"
#include "server/games/timers/game_timers.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/server/games/game_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::Pair;

class Play : public GamesTest {
protected:
    // Large enough that, with every territory dealt out among three, the fog still hides some of the map from each
    // after a few turns of conquest; on a small grid one player's lands and their borders can come to cover it all.
    Play() : GamesTest(80) {}

    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    const Account Cat = MakeAccount("cat@example.org", "Cat");

    static GameStartSettings Foggy() {
        GameStartSettings settings = Rules();
        settings.FogLevel = GameFogLevel::Foggy;
        return settings;
    }

    /// Ann and Bob, who has accepted, and a bot.
    GameIDType Started(const GameStartSettings& settings = Foggy()) {
        const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), AI()}, settings);
        Accept(Bob, game);
        return game;
    }

    /// The game as the store holds it, free of fog.
    server::HostedGame Stored(GameIDType game) {
        return Core().Db.Read([&](server::Transaction& db) { return server::GameStore(Core(), db).Load(game); });
    }

    bool Commit(const Account& who, GameIDType game, const OrderList& orders) {
        const int turn = Latest(who, game).TurnNumber + 1;
        auto reply = Client->Ask(Message::SendOrdersAsync, who.Login(), game, orders, turn, false, false);
        EXPECT_FALSE(reply.Error) << reply.Error->what();
        return Stored(game).Game.NumberOfTurns == turn;
    }

    static void WaitForUpdate(SocketClient& socket, GameIDType game) {
        const Bytes expected = Message::HandleGameUpdated.Frame(game, false, true, std::nullopt);
        for (;;) {
            const std::optional<Bytes> pushed = socket.NextPush();
            ASSERT_TRUE(pushed) << "No push of the game's change came";
            if (*pushed == expected) {
                return;
            }
        }
    }
};

/// Every territory that the viewer sees is as it stands; the rest are hidden.
void ExpectFoggedView(const GameStanding& view, const GameStanding& truth, PlayerIDType viewer) {
    int hidden = 0;
    for (const auto& [id, territory] : view.Territories) {
        const TerritoryStanding& real = truth.Territories.at(id);
        if (territory.OwnerPlayerID == TerritoryStanding::FogPlayerID) {
            ++hidden;
            EXPECT_NE(real.OwnerPlayerID, viewer);
        } else {
            EXPECT_EQ(territory.OwnerPlayerID, real.OwnerPlayerID) << "territory " << id.GetValue();
            EXPECT_EQ(territory.NumArmies.NumArmies(), real.NumArmies.NumArmies()) << "territory " << id.GetValue();
        }
    }
    EXPECT_GT(hidden, 0) << "The fog hides nothing";
}

TEST_F(Play, TwoPlayersAndABotPlayTurnsOverTheWireEachUnderTheirFog) {
    const GameIDType game = Started();
    SocketClient annSocket(Port(), Ann.Cookie());
    SocketClient bobSocket(Port(), Bob.Cookie());
    const std::vector<std::string> channel{fmt::format("Game.{}", game)};
    EXPECT_THAT(*annSocket.Ask(Message::SubscribeAsync, channel).Value, IsEmpty());
    EXPECT_THAT(*bobSocket.Ask(Message::SubscribeAsync, channel).Value, IsEmpty());
    SocketClient catSocket(Port(), Cat.Cookie());
    EXPECT_THAT(*catSocket.Ask(Message::SubscribeAsync, channel).Value,
                ElementsAre(Pair(channel[0], ErrorTypes::PermissionDenied)));

    for (int turn = 1; turn <= 3; ++turn) {
        SCOPED_TRACE(fmt::format("turn {}", turn));
        const server::HostedGame before = Stored(game);
        const LatestGameInfo annSees = Latest(Ann, game);
        ExpectFoggedView(annSees.LatestStanding.value(), *before.LatestTurnStanding, Ann.ID);
        ExpectFoggedView(Latest(Bob, game).LatestStanding.value(), *before.LatestTurnStanding, Bob.ID);

        // Orders still being built, and then committed, stay Ann's own.
        const OrderList annOrders = BotOrders(Ann, game);
        ASSERT_FALSE(annOrders.empty());
        ASSERT_FALSE(Client
                         ->Ask(Message::SendInProgressOrdersAsync, Ann.Login(), game,
                               std::optional(OrderList(annOrders.begin(), annOrders.begin() + 1)), turn)
                         .Error);
        EXPECT_FALSE(Commit(Ann, game, annOrders));
        const LatestGameInfo bobSees = Latest(Bob, game);
        EXPECT_THAT(bobSees.ActiveOrders.value_or(OrderList()), IsEmpty());
        EXPECT_FALSE(bobSees.TeammatesOrders && !bobSees.TeammatesOrders->empty());
        EXPECT_EQ(Latest(Ann, game).ActiveOrders.value().size(), annOrders.size());
        EXPECT_TRUE(Details(Bob, game).Players.at(Ann.ID).HasCommittedOrders);

        // Bob's commit is the last: the turn is played, and both hear of it.
        EXPECT_TRUE(Commit(Bob, game, BotOrders(Bob, game)));
        WaitForUpdate(annSocket, game);
        WaitForUpdate(bobSocket, game);

        // Bob learns of Ann's deployments only where he can see.
        const server::HostedGame after = Stored(game);
        const auto bobsTurn =
            Client->Ask(Message::GetTurnsAuthenticatedAsync, Bob.Login(), game, std::optional(std::vector{turn - 1}));
        const GameTurn& seen = bobsTurn.Value.value().at(0).value();
        const LatestGameInfo bobAfter = Latest(Bob, game);
        const auto visible = [](const std::optional<GameStanding>& standing, TerritoryIDType id) {
            return standing->Territories.at(id).OwnerPlayerID != TerritoryStanding::FogPlayerID;
        };
        const auto deploysOf = [&](const GameTurn& played) {
            std::vector<TerritoryIDType> on;
            for (const OrderPtr& order : played.Orders) {
                if (const auto* deploy = order->TryAs<GameOrderDeploy>(); deploy && deploy->PlayerID == Ann.ID) {
                    on.push_back(deploy->DeployOn);
                }
            }
            return on;
        };
        // Deployments come first, so what Bob saw as the turn began he sees deployed; what he never saw, he never
        // learns of.
        for (const TerritoryIDType id : deploysOf(*after.Turns.back())) {
            const bool shown = std::ranges::count(deploysOf(seen), id) > 0;
            if (visible(bobAfter.PreviousTurnStanding, id)) {
                EXPECT_TRUE(shown) << "Ann's deployment on " << id.GetValue();
            }
            if (!visible(bobAfter.PreviousTurnStanding, id) && !visible(bobAfter.LatestStanding, id)) {
                EXPECT_FALSE(shown) << "Ann's deployment on " << id.GetValue();
            }
        }
        EXPECT_LT(seen.Orders.size(), after.Turns.back()->Orders.size()) << "The fog hid none of the turn";
        // Someone outside the game reads none of it.
        EXPECT_SERVER_ERROR(
            Client->Ask(Message::GetTurnsAuthenticatedAsync, Cat.Login(), game, std::optional(std::vector{turn - 1})),
            NotInGame);
        EXPECT_SERVER_ERROR(
            Client->Ask(Message::GetGameStandingsAuthenticatedAsync, Cat.Login(), game, std::optional(std::vector{0})),
            NotInGame);
    }

    // Each change loaded only the last turn, and the history is still whole: Bob reads all of it, under his fog,
    // turn by turn as he saw it.
    const server::HostedGame whole = Core().Db.Read(
        [&](server::Transaction& db) { return server::GameStore(Core(), db).Load(game, server::GameHistory::Whole); });
    ASSERT_EQ(whole.Turns.size(), 3U);
    const auto history =
        Client->Ask(Message::GetTurnsAuthenticatedAsync, Bob.Login(), game, std::optional(std::vector{2, 0, 1}));
    ASSERT_EQ(history.Value.value().size(), 3U);
    for (const auto& [at, number] : std::vector<std::pair<std::size_t, int>>{{0, 2}, {1, 0}, {2, 1}}) {
        ASSERT_TRUE(whole.Turns.at(static_cast<std::size_t>(number)));
        EXPECT_EQ(whole.Turns[static_cast<std::size_t>(number)]->TurnNumber, number);
        EXPECT_EQ(history.Value->at(at).value().TurnNumber, number);
        EXPECT_LE(history.Value->at(at)->Orders.size(), whole.Turns[static_cast<std::size_t>(number)]->Orders.size());
    }
}

TEST_F(Play, BadInputGetsItsErrorAndLeavesTheStoredGamesAsTheyWere) {
    const Account Dan = MakeAccount("dan@example.org", "Dan");
    // A game in its second turn, and a lobby whose open seat Cat has taken while Bob is still to answer.
    const GameIDType playing = Started();
    ASSERT_FALSE(Commit(Ann, playing, BotOrders(Ann, playing)));
    ASSERT_TRUE(Commit(Bob, playing, BotOrders(Bob, playing)));
    const GameIDType waiting = Create(Ann, {InviteOf(Ann), InviteOf(Bob), Open()});
    ASSERT_FALSE(Client
                     ->Ask(Message::AcceptOpenSeatAsync, Cat.Login(), waiting, std::optional<GameColor>(), NoTeam,
                           std::optional<SlotType>(), false)
                     .Error);
    const GameColor annsColour = Details(Ann, waiting).Players.at(Ann.ID).Color.value();

    const server::HostedGame now = Stored(playing);
    const auto annHolds = std::ranges::find_if(now.LatestTurnStanding->Territories, [&](const auto& territory) {
        return territory.second.OwnerPlayerID == Ann.ID;
    });
    ASSERT_NE(annHolds, now.LatestTurnStanding->Territories.end());
    const OrderList overDeployed{std::make_shared<GameOrderDeploy>(Ann.ID, 1000, annHolds->first)};
    const OrderList annOrders = BotOrders(Ann, playing);
    const OrderList bobsOrders = BotOrders(Bob, playing);
    const int turn = Latest(Ann, playing).TurnNumber + 1;
    ASSERT_EQ(turn, 2);

    const auto send = [&](const Account& who, GameIDType game, const OrderList& orders, int number) {
        return [&, game, orders, number]() -> Reply<void> {
            return Client->Ask(Message::SendOrdersAsync, who.Login(), game, orders, number, false, false);
        };
    };
    struct Case {
        const char* What;
        std::function<Reply<void>()> Send;
        ErrorTypes Error;
    };
    const std::vector<Case> cases{
        {"orders that deploy more than the income", send(Ann, playing, overDeployed, turn),
         ErrorTypes::OrdersDeployIncorrectNumberOfUnits},
        {"orders that deploy nothing", send(Ann, playing, OrderList(), turn),
         ErrorTypes::OrdersDeployIncorrectNumberOfUnits},
        {"orders of another player", send(Ann, playing, bobsOrders, turn),
         ErrorTypes::CannotSendOrdersWithAnotherPlayerID},
        {"a commit for an old turn", send(Ann, playing, annOrders, turn - 1), ErrorTypes::SendOrdersInvalidTurn},
        {"a commit for a turn to come", send(Ann, playing, annOrders, turn + 1), ErrorTypes::SendOrdersInvalidTurn},
        {"orders in a game not yours", send(Cat, playing, OrderList(), turn), ErrorTypes::NotInGame},
        {"orders in a game that is not there", send(Ann, GameIDType(99999), annOrders, turn),
         ErrorTypes::ServerGameKeyNotFound},
        {"a vote in a game not yours",
         [&] { return Client->Ask(Message::VoteToEndGameAsync, Cat.Login(), playing, true); }, ErrorTypes::NotInGame},
        {"a surrender in a game not yours",
         [&] { return Client->Ask(Message::SurrenderAsync, Cat.Login(), playing, true, false); },
         ErrorTypes::NotInGame},
        {"a boot in a game not yours",
         [&] { return Client->Ask(Message::BootPlayerAsync, Cat.Login(), playing, Bob.ID, false); },
         ErrorTypes::NotInGame},
        {"chat in a game not yours",
         [&] {
             return Client->Ask(Message::SendChatAsync, Cat.Login(), playing, std::string("hello"), NoTeam,
                                std::optional<PlayerIDType>(), std::int64_t{-1}, std::int64_t{-1},
                                std::optional<Message::PrivateChatViews>());
         },
         ErrorTypes::NotInGame},
        {"joining a lobby not yours",
         [&] { return Client->Ask(Message::AcceptGameAsync, Dan.Login(), waiting, std::optional<GameColor>(), false); },
         ErrorTypes::NotInGame},
        {"a colour in use",
         [&] { return Client->Ask(Message::AcceptGameAsync, Bob.Login(), waiting, std::optional(annsColour), false); },
         ErrorTypes::ColorInUse},
        {"a seat in a full game",
         [&] {
             return Client->Ask(Message::AcceptOpenSeatAsync, Dan.Login(), waiting, std::optional<GameColor>(), NoTeam,
                                std::optional<SlotType>(), false);
         },
         ErrorTypes::NoOpenSeatsAvailableMatchingTeamAndSlot},
        {"a seat in a game that has begun",
         [&] {
             return Client->Ask(Message::AcceptOpenSeatAsync, Dan.Login(), playing, std::optional<GameColor>(), NoTeam,
                                std::optional<SlotType>(), false);
         },
         ErrorTypes::InvalidGameState},
    };

    // Everything that the database holds of both games, row by row.
    const auto rows = [&] {
        return Core().Db.Read([&](server::Transaction& db) {
            std::string all;
            for (const GameIDType game : {playing, waiting}) {
                for (const auto& [table, column] : {std::pair{"games", "id"},
                                                    {"game_turns", "game"},
                                                    {"game_members", "game"},
                                                    {"game_chat", "game"}}) {
                    server::Rows found =
                        db.Query(fmt::format("SELECT * FROM {} WHERE {} = ? ORDER BY 1, 2", table, column),
                                 {std::int64_t{game.GetValue()}});
                    while (found.executeStep()) {
                        for (int i = 0; i < found.getColumnCount(); ++i) {
                            all += found.getColumn(i).getString() + '\x1f';
                        }
                        all += '\n';
                    }
                }
            }
            return all;
        });
    };
    const std::string before = rows();
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.What);
        const Reply<void> reply = bad.Send();
        ASSERT_TRUE(reply.Error) << "It succeeded";
        EXPECT_EQ(reply.Error->ErrorType, bad.Error) << reply.Error->what();
        EXPECT_EQ(rows(), before);
    }
}

TEST_F(Play, OneWhoKeepsTheGameWaitingIsBootedByTheTimerEvenAfterARestart) {
    Settings.GameTimerInterval = std::chrono::milliseconds(0);
    Restart();
    ManualClock clock(TimeZk::UtcNow());
    GameStartSettings settings = Foggy();
    settings.AutoBootTime = TimeSpan::FromDays(1);
    settings.DirectBootTime = TimeSpan::FromHours(12);
    const GameIDType game = Started(settings);
    EXPECT_FALSE(Commit(Ann, game, BotOrders(Ann, game)));

    EXPECT_SERVER_ERROR(Client->Ask(Message::BootPlayerAsync, Ann.Login(), game, Bob.ID, false), CannotDirectBootYet);
    clock.Advance(TimeSpan::FromHours(13));
    server::CheckGameTimers(Core());
    EXPECT_EQ(Stored(game).Game.Players.at(Bob.ID).State, GamePlayerState::Playing);

    RestartOnSamePort();
    clock.Advance(TimeSpan::FromHours(12));
    SocketClient annSocket(Port(), Ann.Cookie());
    ASSERT_THAT(*annSocket.Ask(Message::SubscribeAsync, std::vector{fmt::format("Game.{}", game)}).Value, IsEmpty());
    server::CheckGameTimers(Core());
    WaitForUpdate(annSocket, game);
    const server::HostedGame after = Stored(game);
    EXPECT_EQ(after.Game.Players.at(Bob.ID).State, GamePlayerState::Booted);
    // Bob was all that the turn waited for.
    EXPECT_EQ(after.Game.NumberOfTurns, 1);
    EXPECT_SERVER_ERROR(Client->Ask(Message::SendOrdersAsync, Bob.Login(), game, OrderList(), 2, false, false),
                        InvalidPlayerState);
}

TEST_F(Play, APlayerBootsAnotherPastTheDirectBootTime) {
    Settings.GameTimerInterval = std::chrono::milliseconds(0);
    Restart();
    ManualClock clock(TimeZk::UtcNow());
    GameStartSettings settings = Foggy();
    settings.DirectBootTime = TimeSpan::FromHours(12);
    settings.AutoBootTime = TimeSpan::MaxValue;
    settings.BootedPlayersTurnIntoAIs = true;
    const GameIDType game = Started(settings);
    EXPECT_FALSE(Commit(Ann, game, BotOrders(Ann, game)));
    EXPECT_SERVER_ERROR(Client->Ask(Message::BootPlayerAsync, Ann.Login(), game, Ann.ID, false), CannotBootSelf);
    clock.Advance(TimeSpan::FromHours(13));
    EXPECT_SERVER_ERROR(Client->Ask(Message::BootPlayerAsync, Bob.Login(), game, Ann.ID, false), CannotBootComitted);
    ASSERT_FALSE(Client->Ask(Message::BootPlayerAsync, Ann.Login(), game, Bob.ID, false).Error);
    // The AI plays Bob's seat from then on, and has played this turn.
    const server::HostedGame after = Stored(game);
    EXPECT_TRUE(after.Game.Players.at(Bob.ID).HumanTurnedIntoAI);
    EXPECT_EQ(after.Game.NumberOfTurns, 1);
    ASSERT_FALSE(Client->Ask(Message::TakeOverForAIAsync, Bob.Login(), game).Error);
    EXPECT_FALSE(Stored(game).Game.Players.at(Bob.ID).HumanTurnedIntoAI);
}

/// A game that banks boot time, at either pace: the turns that are played and the banks that they leave.
struct BankingCase {
    std::string What;
    bool RealTime;
    TimeSpan BootTime;
    int BankedPerPeriod;
    TimeSpan InitialBank;
    /// Both commit this long after the turn began.
    TimeSpan QuickTurn;
    TimeSpan AfterQuickTurn;
    /// Ann commits at once and Bob this long after the turn began, past the boot time.
    TimeSpan SlowTurn;
    TimeSpan AnnAfterSlowTurn;
    TimeSpan BobAfterSlowTurn;
};

TEST_F(Play, ABankGrowsWithEachTurnIsSpentByASlowOneAndPutsOffTheBoot) {
    Settings.GameTimerInterval = std::chrono::milliseconds(0);
    Restart();
    const std::vector<BankingCase> cases = {
        // Six seconds a minute: two minutes bank twelve seconds, 3:40 banks 22 and spends the 40 over three minutes.
        {"real time", true, TimeSpan::FromMinutes(3), 6, TimeSpan::FromMinutes(1), TimeSpan::FromMinutes(2),
         TimeSpan::FromSeconds(72), TimeSpan::FromSeconds(220), TimeSpan::FromSeconds(94), TimeSpan::FromSeconds(54)},
        // Two hours a day: half a day banks an hour, 26.5 hours bank 2:12:30 and spend the 2:30 over a day.
        {"multi-day", false, TimeSpan::FromDays(1), 120, TimeSpan::FromHours(2), TimeSpan::FromHours(12),
         TimeSpan::FromHours(3), TimeSpan::FromHours(26.5), TimeSpan::FromMinutes(5 * 60 + 12.5),
         TimeSpan::FromMinutes(2 * 60 + 42.5)},
    };
    // On a whole second, as the players' times are kept in whole seconds.
    const DateTime now = TimeZk::UtcNow();
    ManualClock clock(now - TimeSpan::FromTicks(now.Ticks() % TimeSpan::TicksPerSecond));
    for (const BankingCase& pace : cases) {
        SCOPED_TRACE(pace.What);
        GameStartSettings settings = Foggy();
        settings.RealTimeGame = pace.RealTime;
        settings.DirectBootTime = settings.AutoBootTime = pace.BootTime;
        settings.BankingBootTimes = pace.BankedPerPeriod;
        settings.InitialBank = pace.InitialBank;
        const GameIDType game = Started(settings);
        const auto banked = [&](const Account& who) { return Stored(game).Game.Players.at(who.ID).TimeBanked; };
        EXPECT_EQ(banked(Ann), pace.InitialBank);
        EXPECT_EQ(banked(Bob), pace.InitialBank);

        clock.Advance(pace.QuickTurn);
        EXPECT_FALSE(Commit(Ann, game, BotOrders(Ann, game)));
        ASSERT_TRUE(Commit(Bob, game, BotOrders(Bob, game)));
        EXPECT_EQ(banked(Ann), pace.AfterQuickTurn);
        EXPECT_EQ(banked(Bob), pace.AfterQuickTurn);

        EXPECT_FALSE(Commit(Ann, game, BotOrders(Ann, game)));
        clock.Advance(pace.SlowTurn);
        ASSERT_TRUE(Commit(Bob, game, BotOrders(Bob, game)));
        EXPECT_EQ(banked(Ann), pace.AnnAfterSlowTurn);
        EXPECT_EQ(banked(Bob), pace.BobAfterSlowTurn);
        // The players' own copy of the game carries the bank that their clock shows.
        EXPECT_EQ(Details(Bob, game).Players.at(Bob.ID).TimeBanked, pace.BobAfterSlowTurn);

        // Within the boot time and the bank, Bob stays, by the timer and by Ann's hand; past it, the timer boots him.
        EXPECT_FALSE(Commit(Ann, game, BotOrders(Ann, game)));
        const TimeSpan allowed = pace.BootTime + pace.BobAfterSlowTurn;
        clock.Advance(allowed - TimeSpan::FromSeconds(5));
        server::CheckGameTimers(Core());
        EXPECT_EQ(Stored(game).Game.Players.at(Bob.ID).State, GamePlayerState::Playing);
        EXPECT_SERVER_ERROR(Client->Ask(Message::BootPlayerAsync, Ann.Login(), game, Bob.ID, false),
                            CannotDirectBootYet);
        clock.Advance(TimeSpan::FromSeconds(10));
        server::CheckGameTimers(Core());
        EXPECT_EQ(Stored(game).Game.Players.at(Bob.ID).State, GamePlayerState::Booted);
    }
}

TEST_F(Play, ABankStopsAtTheMostAGameMayStartWithAndNeedsBankingToStart) {
    ManualClock clock(TimeZk::UtcNow());
    GameStartSettings settings = Foggy();
    settings.RealTimeGame = true;
    settings.DirectBootTime = settings.AutoBootTime = TimeSpan::FromMinutes(5);
    settings.BankingBootTimes = 30;
    settings.InitialBank = TimeSpan::FromMinutes(GameSettings::MaxInitialBankInRealTimeGames - 1);
    const GameIDType full = Started(settings);
    settings.BankingBootTimes.reset();
    const GameIDType none = Started(settings);
    clock.Advance(TimeSpan::FromMinutes(4));
    for (const GameIDType game : {full, none}) {
        EXPECT_FALSE(Commit(Ann, game, BotOrders(Ann, game)));
        ASSERT_TRUE(Commit(Bob, game, BotOrders(Bob, game)));
    }
    // Four minutes at half a minute each would bank two more, but the bank stops at the most to start with.
    EXPECT_EQ(Stored(full).Game.Players.at(Ann.ID).TimeBanked,
              TimeSpan::FromMinutes(GameSettings::MaxInitialBankInRealTimeGames));
    // Without banking, an initial bank in the settings gives nothing.
    EXPECT_EQ(Stored(none).Game.Players.at(Ann.ID).TimeBanked, TimeSpan::Zero);
}

TEST_F(Play, ABootedPlayerIsDueTheSurrenderTutorialUntilTheyFinishIt) {
    Settings.GameTimerInterval = std::chrono::milliseconds(0);
    Restart();
    ManualClock clock(TimeZk::UtcNow());
    GameStartSettings settings = Foggy();
    settings.DirectBootTime = TimeSpan::FromHours(12);
    settings.AutoBootTime = TimeSpan::FromDays(1);
    const GameIDType game = Started(settings);
    const auto pending = [&](const Account& who) {
        return Client
            ->Ask(Message::SignInAsync, who.Login(), false, false, false, Platform::Tests,
                  std::optional<PlayerIDType>())
            .Require()
            .PlayerInstance->PendingSurrenderTutorial;
    };
    EXPECT_EQ(pending(Bob), std::nullopt);
    EXPECT_FALSE(Commit(Ann, game, BotOrders(Ann, game)));
    clock.Advance(TimeSpan::FromHours(25));
    server::CheckGameTimers(Core());
    ASSERT_EQ(Stored(game).Game.Players.at(Bob.ID).State, GamePlayerState::Booted);

    // Booted in the first turn of a game of days: the tutorial that reminds of notifications.
    const std::optional<std::string> due = pending(Bob);
    ASSERT_TRUE(due.has_value());
    const nlohmann::json told = nlohmann::json::parse(*due);
    EXPECT_EQ(told.at("logturns"), 0);
    EXPECT_EQ(told.at("rt"), false);
    EXPECT_TRUE(told.contains("BootPercentage"));
    EXPECT_TRUE(told.contains("TimesBooted"));
    EXPECT_EQ(pending(Ann), std::nullopt) << "the one who played is not told";

    ASSERT_FALSE(Client->Ask(Message::CompletedSurrenderTutorialAsync, Bob.Login(), 2).Error);
    EXPECT_EQ(pending(Bob), std::nullopt);
}

TEST_F(Play, TheGameEndsWhenEveryHumanVotesAndASurrenderNeedsTheOthersAcceptance) {
    GameStartSettings settings = Foggy();
    settings.InstantSurrender = false;
    const GameIDType voted = Started(settings);
    ASSERT_FALSE(Client->Ask(Message::VoteToEndGameAsync, Ann.Login(), voted, true).Error);
    EXPECT_EQ(StateOf(Ann, voted), GameState::Playing);
    ASSERT_FALSE(Client->Ask(Message::VoteToEndGameAsync, Bob.Login(), voted, true).Error);
    EXPECT_EQ(StateOf(Ann, voted), GameState::Finished);
    EXPECT_EQ(Stored(voted).Game.Players.at(Ann.ID).State, GamePlayerState::EndedByVote);
    EXPECT_SERVER_ERROR(Client->Ask(Message::VoteToEndGameAsync, Cat.Login(), voted, true), NotInGame);

    const GameIDType surrendered = Started(settings);
    ASSERT_FALSE(Client->Ask(Message::SurrenderAsync, Bob.Login(), surrendered, true, false).Error);
    EXPECT_EQ(Stored(surrendered).Game.Players.at(Bob.ID).State, GamePlayerState::Playing);
    ASSERT_FALSE(Client->Ask(Message::AcceptSurrenderAsync, Ann.Login(), surrendered, Bob.ID, true, false).Error);
    EXPECT_EQ(Stored(surrendered).Game.Players.at(Bob.ID).State, GamePlayerState::SurrenderAccepted);
    // Ann plays on against the bot. The game is over for Bob, who may see its end-of-game window; not yet for her.
    EXPECT_EQ(StateOf(Ann, surrendered), GameState::Playing);
    EXPECT_FALSE(Client->Ask(Message::GetEndGameWindowDataAsync, Bob.Login(), surrendered).Error);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetEndGameWindowDataAsync, Ann.Login(), surrendered), InvalidGameState);
}

TEST_F(Play, UnCommittingReopensTheTurnAndCommittingAgainPlaysIt) {
    const GameIDType game = Started();
    EXPECT_FALSE(Commit(Ann, game, BotOrders(Ann, game)));
    ASSERT_FALSE(Client->Ask(Message::UnCommitAsync, Ann.Login(), game).Error);
    EXPECT_FALSE(Stored(game).Game.Players.at(Ann.ID).HasCommittedOrders);
    EXPECT_FALSE(Commit(Bob, game, BotOrders(Bob, game)));
    EXPECT_TRUE(Commit(Ann, game, BotOrders(Ann, game)));
}

TEST_F(Play, TheListsTimeAWaitFromTheTurnThatWaitsNotFromTheStart) {
    ManualClock clock(TimeZk::UtcNow());
    const GameIDType game = Started();
    clock.Advance(TimeSpan::FromHours(5));
    EXPECT_FALSE(Commit(Ann, game, BotOrders(Ann, game)));
    ASSERT_TRUE(Commit(Bob, game, BotOrders(Bob, game)));
    clock.Advance(TimeSpan::FromMinutes(10));
    auto mine =
        Client->Ask(Message::GetMyGamesAsync, Ann.Login(),
                    MyGamesFilters{MyGamesFilterType::ActiveGames, 10, MyGamesSort::Actionable}, false, 0, true, true);
    ASSERT_THAT(mine.Require().Games, testing::SizeIs(1));
    EXPECT_NEAR(mine.Value->Games.front().WaitingFor.TotalMinutes(), 10, 0.01) << "not five hours and ten minutes";
}

TEST_F(Play, TeammatesSeeEachOthersWorkInProgressAndOpponentsDoNot) {
    const GameIDType game = Create(
        Ann,
        {InviteOf(Ann, TeamIDType(0)), InviteOf(Bob, TeamIDType(0)), InviteOf(Cat, TeamIDType(1)), AI(TeamIDType(1))},
        Foggy());
    Accept(Bob, game);
    Accept(Cat, game);
    SocketClient bobSocket(Port(), Bob.Cookie());
    SocketClient catSocket(Port(), Cat.Cookie());
    const std::vector<std::string> channel{fmt::format("Game.{}", game)};
    ASSERT_THAT(*bobSocket.Ask(Message::SubscribeAsync, channel).Value, IsEmpty());
    ASSERT_THAT(*catSocket.Ask(Message::SubscribeAsync, channel).Value, IsEmpty());

    const OrderList annOrders = BotOrders(Ann, game);
    ASSERT_FALSE(Client->Ask(Message::SendInProgressOrdersAsync, Ann.Login(), game, std::optional(annOrders), 1).Error);
    WaitForUpdate(bobSocket, game);
    const LatestGameInfo bobSees = Latest(Bob, game);
    ASSERT_TRUE(bobSees.TeammatesOrders && bobSees.TeammatesOrders->contains(Ann.ID));
    EXPECT_EQ(bobSees.TeammatesOrders->at(Ann.ID).Orders.value().size(), annOrders.size());
    const LatestGameInfo catSees = Latest(Cat, game);
    EXPECT_FALSE(catSees.TeammatesOrders && catSees.TeammatesOrders->contains(Ann.ID));
    // Only the team heard of it.
    EXPECT_FALSE(catSocket.NextPush(std::chrono::milliseconds(300)));
}

TEST_F(Play, ChatReachesOnlyThoseItIsFor) {
    const GameIDType game = Create(
        Ann,
        {InviteOf(Ann, TeamIDType(0)), InviteOf(Bob, TeamIDType(0)), InviteOf(Cat, TeamIDType(1)), AI(TeamIDType(1))},
        Foggy());
    const auto send = [&](const Account& who, const std::string& text, TeamIDType team,
                          std::optional<PlayerIDType> to = std::nullopt) {
        return Client->Ask(Message::SendChatAsync, who.Login(), game, text, team, to, std::int64_t{-1},
                           std::int64_t{-1}, std::optional<Message::PrivateChatViews>());
    };
    ASSERT_FALSE(send(Ann, "hello all", NoTeam).Error);
    ASSERT_FALSE(send(Ann, "team only", TeamIDType(0)).Error);
    ASSERT_FALSE(send(Cat, "to Bob", NoTeam, Bob.ID).Error);
    EXPECT_SERVER_ERROR(send(Cat, "into their team", TeamIDType(0)), InvalidTeam);
    const Account dan = MakeAccount("dan@example.org", "Dan");
    EXPECT_SERVER_ERROR(send(dan, "let me in", NoTeam), NotInGame);

    const auto read = [&](const Account& who, std::optional<PlayerIDType> privateWith = std::nullopt) {
        std::optional<Message::PrivateChatViews> views;
        if (privateWith) {
            views.emplace()[*privateWith] = -1;
        }
        auto reply = Client->Ask(Message::GameRefreshAsync, who.Login(), game, true, false, std::int64_t{-1},
                                 std::int64_t{-1}, false, views);
        std::vector<std::string> texts;
        for (const GameMessage& message : reply.Require().Chat.value()) {
            texts.push_back(message.Message);
        }
        return texts;
    };
    EXPECT_THAT(read(Bob, Cat.ID), ElementsAre("hello all", "team only", "to Bob"));
    EXPECT_THAT(read(Cat, Bob.ID), ElementsAre("hello all", "to Bob"));
    EXPECT_THAT(read(Ann, Cat.ID), ElementsAre("hello all", "team only"));
}

// What a player has read on one device is not given as new to a device that knows nothing, as one that has just
// started, so that no unread mark shows for it; what came since is.
TEST_F(Play, ChatAlreadyReadIsNotGivenAsNewToADeviceThatKnowsNothing) {
    const GameIDType game = Started();
    const auto send = [&](const Account& who, const std::string& text) {
        ASSERT_FALSE(Client
                         ->Ask(Message::SendChatAsync, who.Login(), game, text, NoTeam, std::optional<PlayerIDType>(),
                               std::int64_t{-1}, std::int64_t{-1}, std::optional<Message::PrivateChatViews>())
                         .Error);
    };
    const auto texts = [](const std::vector<GameMessage>& messages) {
        std::vector<std::string> found;
        for (const GameMessage& message : messages) {
            found.push_back(message.Message);
        }
        return found;
    };
    const auto opened = [&] {
        auto links = Client->Ask(Message::GetGameLinksAsync, Bob.Login(), game);
        return texts(links.Require().Chat.value());
    };
    const auto refreshed = [&] {
        auto reply = Client->Ask(Message::GameRefreshAsync, Bob.Login(), game, true, false, std::int64_t{-1},
                                 std::int64_t{-1}, false, std::optional<Message::PrivateChatViews>());
        return texts(reply.Require().Chat.value());
    };
    send(Ann, "one");
    send(Ann, "two");
    EXPECT_THAT(opened(), ElementsAre("one", "two"));
    const std::int64_t read = Client->Ask(Message::GetGameLinksAsync, Bob.Login(), game).Require().Chat->back().ID;
    ASSERT_FALSE(Client
                     ->Ask(Message::RegisterChatViewAsync, Bob.Login(), game, read, std::int64_t{-1},
                           std::optional<Message::PrivateChatViews>())
                     .Error);
    EXPECT_THAT(opened(), IsEmpty());
    EXPECT_THAT(refreshed(), IsEmpty());
    EXPECT_TRUE(Client->Ask(Message::GetGameLinksAsync, Bob.Login(), game).Require().HasAnyChat)
        << "the older lines are still there to fetch";
    send(Ann, "three");
    EXPECT_THAT(opened(), ElementsAre("three"));
    EXPECT_THAT(refreshed(), ElementsAre("three"));
}

// Two players who write at the same moment, each on a socket of their own, each find both lines: their own in the
// answer to the sending, the other's by refreshing.
TEST_F(Play, LinesWrittenTogetherReachBothWriters) {
    // Forty lines each at once, beyond the chat limit: what is tested is their order.
    Settings.Limits = server::RateLimits::Off();
    RestartOnSamePort();
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), Open()});
    Accept(Bob, game);
    SocketClient ann(Port(), Ann.Cookie());
    SocketClient bob(Port(), Bob.Cookie());
    std::int64_t annSeen = -1;
    std::int64_t bobSeen = -1;
    for (int round = 0; round < 40; ++round) {
        std::vector<std::string> annHeld, bobHeld;
        const auto write = [&](SocketClient& socket, const Account& who, std::int64_t seen,
                               std::vector<std::string>& held) {
            auto reply = socket.Ask(Message::SendChatAsync, who.Login(), game, fmt::format("{} {}", who.ID, round),
                                    NoTeam, std::optional<PlayerIDType>(), seen, std::int64_t{-1},
                                    std::optional<Message::PrivateChatViews>());
            for (const GameMessage& message : reply.Require()) {
                held.push_back(message.Message);
            }
        };
        std::thread other([&] { write(bob, Bob, bobSeen, bobHeld); });
        write(ann, Ann, annSeen, annHeld);
        other.join();
        EXPECT_THAT(annHeld, testing::Contains(fmt::format("{} {}", Ann.ID, round)));
        EXPECT_THAT(bobHeld, testing::Contains(fmt::format("{} {}", Bob.ID, round)));
        const auto refreshed = [&](const Account& who, std::int64_t& seen) {
            auto reply = Client->Ask(Message::GameRefreshAsync, who.Login(), game, true, false, seen, std::int64_t{-1},
                                     false, std::optional<Message::PrivateChatViews>());
            std::vector<std::string> texts;
            for (const GameMessage& message : reply.Require().Chat.value()) {
                texts.push_back(message.Message);
                seen = std::max(seen, message.ID);
            }
            return texts;
        };
        const std::int64_t annBefore = annSeen, bobBefore = bobSeen;
        EXPECT_THAT(refreshed(Ann, annSeen), testing::Contains(fmt::format("{} {}", Bob.ID, round))) << annBefore;
        EXPECT_THAT(refreshed(Bob, bobSeen), testing::Contains(fmt::format("{} {}", Ann.ID, round))) << bobBefore;
    }
}

TEST_F(Play, TheOrdersOfATurnInProgressAreTwelveThousandAtMost) {
    const Account& ann = Ann;
    const GameIDType game = Started();
    const OrderList one = BotOrders(ann, game);
    ASSERT_FALSE(one.empty());
    const auto send = [&](std::size_t count) {
        return Client->Ask(Message::SendInProgressOrdersAsync, ann.Login(), game,
                           std::optional(OrderList(count, one.front())), 1);
    };
    ASSERT_FALSE(send(12'000).Error);
    EXPECT_TRUE(send(12'001).Is(ErrorTypes::ArgumentError));
    EXPECT_EQ(Latest(ann, game).ActiveOrders.value_or(OrderList()).size(), 12'000U) << "the refused list is not kept";
}

}  // namespace
}  // namespace quorvel::test
