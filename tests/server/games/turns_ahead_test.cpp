#include "server/games/play/turns_ahead.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>
#include <gmock/gmock.h>

#include "server/games/store/game_store.hpp"
#include "shared/ai/bot_factory.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/server/games/game_fixture.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/waiting.hpp"

// Turns worked out ahead of their commits, on the workers, and taken by the commits only where they still hold.

namespace quorvel::test {
namespace {

using testing::UnorderedElementsAre;

class TurnsAhead : public GamesTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    const Account Cat = MakeAccount("cat@example.org", "Cat");
    std::shared_ptr<server::TurnsAhead> Book = std::make_shared<server::TurnsAhead>();

    GameIDType ThreePlayers() {
        const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), InviteOf(Cat)});
        Accept(Bob, game);
        Accept(Cat, game);
        return game;
    }

    /// A socket for each of the players, signed in as them.
    std::vector<std::unique_ptr<SocketClient>> SocketsOf(const std::vector<const Account*>& players) {
        std::vector<std::unique_ptr<SocketClient>> sockets;
        for (const Account* player : players) {
            sockets.push_back(std::make_unique<SocketClient>(Port(), player->Cookie()));
        }
        return sockets;
    }

    server::HostedGame Stored(GameIDType game) {
        return Core().Db.Read([&](server::Transaction& db) { return server::GameStore(Core(), db).Load(game); });
    }
    server::StoredRecord RecordOf(GameIDType game) {
        return Core().Db.Read([&](server::Transaction& db) { return server::GameRows(db).Record(game).value(); });
    }

    /// Works out the player's commit of the bot's orders ahead, as a worker does, and queues nothing.
    std::shared_ptr<server::TurnAhead> WorkOut(const Account& who, GameIDType game) {
        const OrderList orders = BotOrders(who, game);
        auto ahead = std::dynamic_pointer_cast<server::TurnAhead>(Book->Make());
        Core().Db.Read([&](server::Transaction& db) {
            server::GameStore store(Core(), db);
            server::HostedGame found = ahead->Begin(store, game);
            found.SendOrders(who.ID, found.Game.TurnNumber(), orders, false);
            ahead->Keep(store, std::move(found));
        });
        ahead->Queued();
        return ahead;
    }

    /// Begins working out a message of the game ahead of its commit, as a worker does.
    void Begin(server::TurnAhead& ahead, GameIDType game) {
        Core().Db.Read([&](server::Transaction& db) {
            server::GameStore store(Core(), db);
            ahead.Begin(store, game);
        });
    }

    /// What the commit would take of it, in a write of its own that keeps nothing.
    bool Holds(server::TurnAhead& ahead, GameIDType game) {
        struct Undone {};
        bool holds = false;
        try {
            Core().Db.Write([&](server::Transaction& db) {
                server::GameStore store(Core(), db);
                holds = ahead.TakeIfStill(store, game).has_value();
                throw Undone();
            });
        } catch (const Undone&) {
        }
        return holds;
    }
};

TEST_F(TurnsAhead, ACommitTakesWhatWasWorkedOutOnlyWhileTheStoredGameIsTheOneItWasWorkedOutFrom) {
    const GameIDType game = ThreePlayers();
    EXPECT_TRUE(Holds(*WorkOut(Ann, game), game));
    EXPECT_FALSE(Holds(*WorkOut(Ann, game), GameIDType(game.GetValue() + 1))) << "another game";

    // Bob's orders in progress change the stored game between Ann's working out and her commit.
    const server::StoredRecord before = RecordOf(game);
    std::shared_ptr<server::TurnAhead> ann = WorkOut(Ann, game);
    ASSERT_FALSE(Client
                     ->Ask(Message::SendInProgressOrdersAsync, Bob.Login(), game, std::optional(BotOrders(Bob, game)),
                           Stored(game).Game.TurnNumber())
                     .Error);
    EXPECT_FALSE(Holds(*ann, game));

    // Changed by hand, as an operator types it: the record as it was before Bob's orders in progress. Ann's message
    // before is let go first, so that this one is worked out from the stored game.
    ann.reset();
    ann = WorkOut(Ann, game);
    Core().Db.Write([&](server::Transaction& db) {
        db.Execute("UPDATE games SET record = ? WHERE id = ?", {before.Record, server::Id(game)});
    });
    EXPECT_FALSE(Holds(*ann, game)) << "the game's record was changed by hand";

    // A turn's row added by hand, the game's row left as it was.
    for (const Account* who : {&Ann, &Bob, &Cat}) {
        ASSERT_FALSE(
            Client->Ask(Message::SendOrdersAsync, who->Login(), game, BotOrders(*who, game), 1, false, false).Error);
    }
    ann.reset();
    ann = WorkOut(Ann, game);
    Core().Db.Write([&](server::Transaction& db) {
        db.Execute(
            "INSERT INTO game_turns (game, number, turn, version) SELECT game, number + 1, turn, version FROM "
            "game_turns WHERE game = ? AND number = 0",
            {server::Id(game)});
    });
    EXPECT_FALSE(Holds(*ann, game)) << "a turn was added by hand";
}

TEST_F(TurnsAhead, EachOfAGamesMessagesIsWorkedOutFromTheGameAsTheOneBeforeItLeftIt) {
    const GameIDType game = ThreePlayers();
    const std::shared_ptr<server::TurnAhead> ann = WorkOut(Ann, game);
    const std::shared_ptr<server::TurnAhead> bob = WorkOut(Bob, game);
    // Neither is committed: Bob's was worked out from Ann's, which the store does not hold yet.
    EXPECT_FALSE(Holds(*bob, game));
    auto working = std::dynamic_pointer_cast<server::TurnAhead>(Book->Make());
    const server::HostedGame found = Core().Db.Read([&](server::Transaction& db) {
        server::GameStore store(Core(), db);
        return working->Begin(store, game);
    });
    working->Queued();
    EXPECT_TRUE(found.Game.Players.at(Ann.ID).HasCommittedOrders);
    EXPECT_TRUE(found.Game.Players.at(Bob.ID).HasCommittedOrders);
    EXPECT_FALSE(found.Game.Players.at(Cat.ID).HasCommittedOrders);
}

TEST_F(TurnsAhead, AMessageOfAGameBeingWorkedOutWaitsForItWithoutHoldingAThread) {
    const GameIDType game = ThreePlayers();
    const auto begin = [&](server::TurnAhead& ahead) { Begin(ahead, game); };
    auto ann = std::dynamic_pointer_cast<server::TurnAhead>(Book->Make());
    begin(*ann);
    auto bob = std::dynamic_pointer_cast<server::TurnAhead>(Book->Make());
    EXPECT_THROW(begin(*bob), server::EndOfWorkAhead);
    int again = 0;
    EXPECT_TRUE(bob->Later([&] { ++again; }));
    EXPECT_EQ(again, 0);
    // Another game's message is not held up.
    const GameIDType other = ThreePlayers();
    auto cat = std::dynamic_pointer_cast<server::TurnAhead>(Book->Make());
    Core().Db.Read([&](server::Transaction& db) {
        server::GameStore store(Core(), db);
        EXPECT_NO_THROW(cat->Begin(store, other));
    });
    ann->Queued();
    EXPECT_EQ(again, 1);
    EXPECT_NO_THROW(begin(*bob));
    EXPECT_FALSE(bob->Later([&] { ++again; }));
}

TEST_F(TurnsAhead, MessagesWaitingForTheirGameAreEachWorkedOutThoughTheOneTheyWaitedForWasLetGo) {
    const GameIDType game = ThreePlayers();
    const auto begin = [&](server::TurnAhead& ahead) { Begin(ahead, game); };
    auto ann = std::dynamic_pointer_cast<server::TurnAhead>(Book->Make());
    begin(*ann);
    auto bob = std::dynamic_pointer_cast<server::TurnAhead>(Book->Make());
    auto cat = std::dynamic_pointer_cast<server::TurnAhead>(Book->Make());
    EXPECT_THROW(begin(*bob), server::EndOfWorkAhead);
    EXPECT_THROW(begin(*cat), server::EndOfWorkAhead);
    int bobAgain = 0;
    int catAgain = 0;
    EXPECT_TRUE(bob->Later([&] { ++bobAgain; }));
    EXPECT_TRUE(cat->Later([&] { ++catAgain; }));
    ann->Queued();
    EXPECT_EQ(bobAgain, 1);
    // Ann's commit is over before Bob is worked out again: Cat still waits, now for Bob.
    ann.reset();
    EXPECT_NO_THROW(begin(*bob));
    EXPECT_EQ(catAgain, 0);
    bob->Queued();
    EXPECT_EQ(catAgain, 1);
}

TEST_F(TurnsAhead, AMessageEndsATurnAheadOfOthersOnlyWhenItWasWorkedOutFromTheStoredGame) {
    const auto commit = [&](const Account& who, GameIDType game) {
        ASSERT_FALSE(
            Client->Ask(Message::SendOrdersAsync, who.Login(), game, BotOrders(who, game), 1, false, false).Error);
    };
    const GameIDType game = ThreePlayers();
    EXPECT_FALSE(WorkOut(Ann, game)->EndsTurn()) << "the first of three";
    commit(Ann, game);
    commit(Bob, game);
    EXPECT_TRUE(WorkOut(Cat, game)->EndsTurn()) << "the last, the others' orders stored";

    // The last, worked out from a message that waits for its commit: it goes behind that one.
    const GameIDType other = ThreePlayers();
    commit(Ann, other);
    const std::shared_ptr<server::TurnAhead> bob = WorkOut(Bob, other);
    EXPECT_FALSE(bob->EndsTurn());
    EXPECT_FALSE(WorkOut(Cat, other)->EndsTurn());
}

/// A commit tells the same whether it was worked out ahead or at the commit, and whether the orders came by post or
/// over a socket: every commit tells the game's sockets that it changed, the last one, which begins the next turn,
/// tells each player's list of games too, and the lists mark whom the game awaits.
TEST_F(TurnsAhead, ACommitWorkedOutAheadTellsWhatACommitThatWorksItOutTells) {
    Settings.Limits = server::RateLimits::Off();
    Restart();
    const auto workAhead = Core().WorkAhead;
    std::atomic<int> workedAhead = 0;
    struct Way {
        const char* Name;
        bool BySocket;
        bool Ahead;
    };
    for (const Way way : {Way{"post, ahead", false, true}, Way{"post, at the commit", false, false},
                          Way{"socket, ahead", true, true}, Way{"socket, at the commit", true, false}}) {
        SCOPED_TRACE(way.Name);
        workedAhead = 0;
        Core().WorkAhead = nullptr;
        if (way.Ahead) {
            Core().WorkAhead = [&workedAhead, workAhead] {
                ++workedAhead;
                return workAhead();
            };
        }
        const GameIDType game = ThreePlayers();
        const Bytes changed = Message::HandleGameUpdated.Frame(game, false, true, std::nullopt);
        const std::vector<const Account*> players{&Ann, &Bob, &Cat};
        // Each player's device hears their list of games; Ann's second one hears the game.
        std::vector<std::unique_ptr<SocketClient>> lists;
        for (const Account* player : players) {
            lists.push_back(std::make_unique<SocketClient>(Port(), player->Cookie()));
            ASSERT_THAT(
                *lists.back()->Ask(Message::SubscribeAsync, std::vector{fmt::format("MyGames.{}", player->ID)}).Value,
                testing::IsEmpty());
        }
        SocketClient watcher(Port(), Ann.Cookie());
        ASSERT_THAT(*watcher.Ask(Message::SubscribeAsync, std::vector{fmt::format("Game.{}", game)}).Value,
                    testing::IsEmpty());
        const auto commit = [&](std::size_t seat) {
            const OrderList orders = BotOrders(*players[seat], game);
            return way.BySocket
                       ? lists[seat]->Ask(Message::SendOrdersAsync, players[seat]->Login(), game, orders, 1, false,
                                          false)
                       : Client->Ask(Message::SendOrdersAsync, players[seat]->Login(), game, orders, 1, false, false);
        };
        const auto awaits = [&](const Account& who) {
            auto mine = Client->Ask(Message::GetMyGamesAsync, who.Login(),
                                    MyGamesFilters{MyGamesFilterType::YourTurn, 10, MyGamesSort::Actionable}, false, 0,
                                    true, true);
            return std::ranges::any_of(mine.Require().Games, [&](const GameInfo& info) { return info.GameID == game; });
        };

        for (std::size_t seat = 0; seat < players.size(); ++seat) {
            SCOPED_TRACE(players[seat]->Email);
            const auto reply = commit(seat);
            ASSERT_FALSE(reply.Error) << reply.Error->what();
            EXPECT_EQ(watcher.NextPush(), changed) << "the game's sockets hear of every commit";
            const bool turnBegan = seat + 1 == players.size();
            for (std::size_t other = 0; other < players.size(); ++other) {
                EXPECT_EQ(awaits(*players[other]), turnBegan || other > seat) << players[other]->Email;
            }
        }
        EXPECT_EQ(workedAhead, way.Ahead ? 3 : 0);
        const server::HostedGame stored = Stored(game);
        ASSERT_EQ(stored.Game.NumberOfTurns, 1);
        EXPECT_EQ(stored.Turns.back()->Orders.empty(), false);
        // Refused at the commit, as before, and untold: the turn is over.
        EXPECT_TRUE(commit(0).Error);

        // Each list heard of the turn's start alone, which comes after anything that the commits before told it.
        for (std::size_t seat = 0; seat < players.size(); ++seat) {
            EXPECT_EQ(lists[seat]->NextPush(), changed) << players[seat]->Email << "'s list heard nothing";
        }
        EXPECT_EQ(watcher.NextPush(std::chrono::milliseconds(300)), std::nullopt);
        for (std::size_t seat = 0; seat < players.size(); ++seat) {
            EXPECT_EQ(lists[seat]->NextPush(std::chrono::milliseconds(50)), std::nullopt) << players[seat]->Email;
        }
    }
    Core().WorkAhead = workAhead;
}

/// Every player commits at the same moment over their socket, turn after turn: each commit is worked out ahead
/// beside the others, and the turn is played once, with everyone's orders.
TEST_F(TurnsAhead, PlayersWhoCommitTogetherOverTheirSocketsPlayEachTurnOnceWithEveryonesOrders) {
    Settings.Limits = server::RateLimits::Off();
    Restart();
    const GameIDType game = ThreePlayers();
    const std::vector<const Account*> players{&Ann, &Bob, &Cat};
    const std::vector<std::unique_ptr<SocketClient>> sockets = SocketsOf(players);
    for (int turn = 1; turn <= 4; ++turn) {
        SCOPED_TRACE(fmt::format("turn {}", turn));
        std::vector<OrderList> orders;
        for (const Account* player : players) {
            orders.push_back(BotOrders(*player, game));
        }
        std::vector<std::optional<std::string>> refused(players.size());
        std::vector<std::thread> committing;
        for (std::size_t i = 0; i < players.size(); ++i) {
            committing.emplace_back([&, i] {
                const auto reply =
                    sockets[i]->Ask(Message::SendOrdersAsync, players[i]->Login(), game, orders[i], turn, false, false);
                if (reply.Error) {
                    refused[i] = reply.Error->what();
                }
            });
        }
        for (std::thread& thread : committing) {
            thread.join();
        }
        for (const std::optional<std::string>& refusal : refused) {
            EXPECT_FALSE(refusal) << *refusal;
        }
        const server::HostedGame stored = Stored(game);
        ASSERT_EQ(stored.Game.NumberOfTurns, turn);
        std::set<PlayerIDType> ordered;
        for (const std::shared_ptr<GameOrder>& order : stored.Turns.back()->Orders) {
            ordered.insert(order->PlayerID);
        }
        EXPECT_THAT(ordered, UnorderedElementsAre(Ann.ID, Bob.ID, Cat.ID));
    }
}

// Worked out ahead of its commit, a turn's message signs in from what the process keeps, as a read does: only the
// commit reads the token, with the account, from the database.
TEST_F(TurnsAhead, OnPostgreSQLAMessageWorkedOutAheadSignsInFromWhatTheProcessKeeps) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "SQLite's statements make no round trips";
    }
    Settings.Limits = server::RateLimits::Off();
    Restart();
    const GameIDType game = ThreePlayers();
    SocketClient socket(Port(), Ann.Cookie());
    const OrderList orders = BotOrders(Ann, game);
    const auto commit = [&] {
        Core().Db.Drain();
        const std::int64_t before = Core().Db.RoundTrips();
        EXPECT_FALSE(socket.Ask(Message::SendOrdersAsync, Ann.Login(), game, orders, 1, false, false).Error);
        Core().Db.Drain();
        return Core().Db.RoundTrips() - before;
    };
    // The first time, each connection also prepares the statements, and the process keeps the sign-in.
    commit();
    const std::int64_t trips = commit();
    // The commit's, and the work ahead's reads of the game, but no read of the sign-in ahead, which made 12.
    EXPECT_LE(trips, 11) << "round trips of a commit of orders worked out ahead";
}

/// Every worker held, as by the reads of a crowd: the commit that ends a turn still reaches the game's sockets and is
/// answered, since neither it nor its push waits for a worker.
TEST_F(TurnsAhead, TheCommitThatEndsATurnWaitsForNoWorkerNorDoesItsPush) {
    Settings.Limits = server::RateLimits::Off();
    Restart();
    const GameIDType game = ThreePlayers();
    const std::vector<const Account*> players{&Ann, &Bob, &Cat};
    const std::vector<std::unique_ptr<SocketClient>> sockets = SocketsOf(players);
    SocketClient watcher(Port(), Ann.Cookie());
    ASSERT_THAT(*watcher.Ask(Message::SubscribeAsync, std::vector{fmt::format("Game.{}", game)}).Value,
                testing::IsEmpty());
    std::vector<OrderList> orders;
    for (const Account* player : players) {
        orders.push_back(BotOrders(*player, game));
    }
    for (std::size_t seat = 0; seat + 1 < players.size(); ++seat) {
        ASSERT_FALSE(sockets[seat]
                         ->Ask(Message::SendOrdersAsync, players[seat]->Login(), game, orders[seat], 1, false, false)
                         .Error);
        ASSERT_TRUE(watcher.NextPush());
    }

    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> held = 0;
    for (int i = 0; i < Settings.Workers; ++i) {
        boost::asio::post(Core().Workers, [&held, released] {
            ++held;
            released.wait();
        });
    }
    ASSERT_TRUE(WaitUntil([&] { return held == Settings.Workers; }))
        << held << " workers of " << Settings.Workers << " were held";

    std::optional<std::string> refused;
    std::thread last([&] {
        try {
            const auto reply = sockets[2]->Ask(Message::SendOrdersAsync, Cat.Login(), game, orders[2], 1, false, false);
            refused = reply.Error ? std::optional<std::string>(reply.Error->what()) : std::nullopt;
        } catch (const std::exception& error) {
            refused = error.what();
        }
    });
    const std::optional<Bytes> heard = watcher.NextPush(std::chrono::seconds(10));
    release.set_value();
    last.join();
    EXPECT_TRUE(heard) << "the turn's end waited for a worker";
    EXPECT_FALSE(refused) << *refused;
    EXPECT_EQ(Stored(game).Game.NumberOfTurns, 1);
}

/// A crowd of five-player games, every player committing over their socket as soon as they hear the turn before, as
/// the benchmark's crowd does: each commit is answered, and each player hears each turn of their game. A reply or push
/// that is lost, or a message left waiting for its game's one before it, stalls a player for ever, who is named.
TEST_F(TurnsAhead, EveryPlayerOfACrowdIsAnsweredAndHearsEachTurnOfTheirGame) {
    constexpr int kGames = 30;
    constexpr int kPlayers = 5;
    constexpr int kTurns = 6;
    // Far beyond a turn's wait on a loaded machine: only a stall reaches it.
    constexpr auto kStalled = std::chrono::seconds(60);
    Settings.Limits = server::RateLimits::Off();
    Settings.ConnectionsPerAddress = 1'000;
    Settings.HandshakesPerAddress = 1'000;
    Settings.SocketFramesPerSecond = 1'000'000;
    Settings.SocketFrameBurst = 1'000'000;
    // Few workers, so that the messages of one game queue behind one another's as on a server with few cores.
    Settings.Workers = 3;
    Restart();
    struct Seat {
        Account Player;
        GameIDType Game;
    };
    std::vector<Seat> seats;
    for (int g = 0; g < kGames; ++g) {
        std::vector<Account> players;
        std::vector<PlayerInvite> invites;
        for (int p = 0; p < kPlayers; ++p) {
            players.push_back(MakeSilent());
            invites.push_back(InviteOf(players.back()));
        }
        const GameIDType game = Create(players[0], invites);
        for (int p = 1; p < kPlayers; ++p) {
            Accept(players[p], game);
        }
        for (const Account& player : players) {
            seats.push_back({player, game});
        }
    }
    std::mutex mutex;
    std::vector<std::string> stalled;
    const auto stall = [&](const Seat& seat, const std::string& what) {
        const std::scoped_lock lock(mutex);
        stalled.push_back(fmt::format("player {} of game {}: {}", seat.Player.ID, seat.Game, what));
    };
    std::vector<std::thread> playing;
    for (const Seat& seat : seats) {
        playing.emplace_back([&, seat] {
            int turn = 1;
            const char* step = "subscribing";
            try {
                SocketClient socket(Port(), seat.Player.Cookie());
                socket.Ask(Message::SubscribeAsync, std::vector{fmt::format("Game.{}", seat.Game)}).Require();
                const auto rules = std::make_shared<const GameSettings>(
                    socket.Ask(Message::GetGameSettingsAsync, seat.Game).Require());
                const auto details = [&] {
                    return socket.Ask(Message::GetGameDetailsAsync, seat.Player.Login(), seat.Game).Require();
                };
                GameZk game = details();
                for (; turn <= kTurns; ++turn) {
                    if (game.State != GameState::Playing ||
                        game.Players.at(seat.Player.ID).State != GamePlayerState::Playing) {
                        return;  // Out of the game, or the game is over.
                    }
                    game.LinkSettings(rules);
                    game.LinkMap(Map);
                    step = "reading the turn";
                    const LatestGameInfo latest =
                        socket.Ask(Message::GetLatestGameInfoAuthenticatedAsync, seat.Player.Login(), seat.Game)
                            .Require();
                    const OrderList orders = BotFactory::MakerOf(Bot::Prod2_0)()->GetOrders(
                        BotFactory::CreateView(seat.Player.ID, game, latest, nullptr));
                    step = "committing";
                    const auto committed = socket.Ask(Message::SendOrdersAsync, seat.Player.Login(), seat.Game, orders,
                                                      turn, false, false);
                    if (committed.Error) {
                        return stall(seat, fmt::format("turn {} refused: {}", turn, committed.Error->what()));
                    }
                    // Read first, then wait for a push, so that a turn that resolved before the wait is not missed.
                    const auto until = std::chrono::steady_clock::now() + kStalled;
                    step = "refreshing";
                    while ((game = details()).NumberOfTurns < turn) {
                        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            until - std::chrono::steady_clock::now());
                        if (left.count() <= 0 || !socket.NextPush(left)) {
                            return stall(seat, fmt::format("turn {} never heard", turn));
                        }
                    }
                }
            } catch (const std::exception& error) {
                stall(seat, fmt::format("turn {}, {}: {}", turn, step, error.what()));
            }
        });
    }
    for (std::thread& thread : playing) {
        thread.join();
    }
    EXPECT_THAT(stalled, testing::IsEmpty());
}

}  // namespace
}  // namespace quorvel::test
