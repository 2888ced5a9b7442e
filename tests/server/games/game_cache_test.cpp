#include "server/games/store/game_cache.hpp"

#include <stdexcept>

#include <gmock/gmock.h>

#include "server/games/store/game_store.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/server/games/game_fixture.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/game_server/wire_client.hpp"

// A process keeps the games that it decoded, and a load takes a kept game only while the store holds the very bytes
// that it was decoded from: whatever wrote the game since, a kept copy never stands in for what is stored.

namespace quorvel::test {
namespace {

class DecodedGames : public GamesTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");

    std::shared_ptr<const server::HostedGame> Read(GameIDType game) {
        return Core().Db.Read([&](server::Transaction& db) { return server::GameStore(Core(), db).Read(game); });
    }

    server::StoredRecord RecordOf(GameIDType game) {
        return Core().Db.Read([&](server::Transaction& db) {
            server::StoredRecord record;
            server::GameStore(Core(), db).Load(game, server::GameHistory::Latest, &record);
            return record;
        });
    }

    GamePlayerState SeatOf(const server::HostedGame& game, const Account& who) {
        return game.Game.Players.at(who.ID).State;
    }

    /// Plays a turn with both players' bot orders.
    void PlayATurn(GameIDType game) {
        for (const Account* who : {&Ann, &Bob}) {
            const int turn = Latest(*who, game).TurnNumber + 1;
            auto reply =
                Client->Ask(Message::SendOrdersAsync, who->Login(), game, BotOrders(*who, game), turn, false, false);
            ASSERT_FALSE(reply.Error) << reply.Error->what();
        }
    }
};

TEST_F(DecodedGames, AreSharedByReadersUntilTheStoredGameChangesWhateverChangedIt) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    const server::StoredRecord invited = RecordOf(game);
    const auto first = Read(game);
    EXPECT_EQ(Read(game), first) << "the second read decoded the same stored bytes again";
    EXPECT_EQ(SeatOf(*first, Bob), GamePlayerState::Invited);

    // Through the server.
    Accept(Bob, game);
    const auto accepted = Read(game);
    EXPECT_NE(accepted, first);
    EXPECT_EQ(SeatOf(*accepted, Bob), GamePlayerState::Playing);

    // Behind this process's back, as another process of a farm writes it.
    Core().Db.Write([&](server::Transaction& db) {
        db.Execute("UPDATE games SET record = ?, version = ? WHERE id = ?",
                   {invited.Record, invited.Version, server::Id(game)});
    });
    EXPECT_EQ(SeatOf(*Read(game), Bob), GamePlayerState::Invited);
}

TEST_F(DecodedGames, AreTakenOnlyWithTheLastTurnThatTheStoreHolds) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    Accept(Bob, game);
    PlayATurn(game);
    PlayATurn(game);
    const auto played = Read(game);
    ASSERT_EQ(played->Game.NumberOfTurns, 2);
    const GameTurnPtr second = played->Turns.back();

    // The last turn alone rewritten, the record as it was, as a mod that amends a turn between turns leaves it.
    Core().Db.Write([&](server::Transaction& db) {
        db.Execute(
            "UPDATE game_turns SET turn = (SELECT turn FROM game_turns WHERE game = ? AND number = 0) "
            "WHERE game = ? AND number = 1",
            {server::Id(game), server::Id(game)});
    });
    const auto amended = Read(game);
    ASSERT_EQ(amended->Turns.size(), 2U);
    EXPECT_NE(amended->Turns.back(), second);
    const server::HostedGame whole = Core().Db.Read(
        [&](server::Transaction& db) { return server::GameStore(Core(), db).Load(game, server::GameHistory::Whole); });
    EXPECT_EQ(SerializeBinaryHelper(*amended->Turns.back()), SerializeBinaryHelper(*whole.Turns.front()));
}

TEST_F(DecodedGames, ServeAWriteItsOwnChangeAndNobodyOneThatWasUndone) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    Read(game);
    EXPECT_THROW(Core().Db.Write([&](server::Transaction& db) {
        server::GameStore store(Core(), db);
        server::HostedGame changed = store.Load(game);
        changed.Seat(Bob.ID).State = GamePlayerState::Declined;
        store.Save(changed);
        // Later in the same write, as a handler that saves and reads the game again.
        EXPECT_EQ(SeatOf(*store.Read(game), Bob), GamePlayerState::Declined);
        EXPECT_EQ(SeatOf(store.Load(game), Bob), GamePlayerState::Declined);
        throw std::runtime_error("undone");
    }),
                 std::runtime_error);
    EXPECT_EQ(SeatOf(*Read(game), Bob), GamePlayerState::Invited);
}

// On PostgreSQL, another process of a farm writes the games that this one keeps: each of Bob's writes, made there,
// shows in the next read here, both the store's and the wire's.
TEST_F(DecodedGames, AreNeverTakenForAReadAfterAnotherProcessWroteTheGame) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "processes share a database only on PostgreSQL";
    }
    ServerProcess other(Data.Path(), {"--no-rate-limits", "--no-auto-games", "--instance", "quorvel-2"});
    PostClient there(other.Port());
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    EXPECT_EQ(SeatOf(*Read(game), Bob), GamePlayerState::Invited);
    EXPECT_EQ(StateOf(Ann, game), GameState::WaitingForPlayers);

    ASSERT_FALSE(there.Ask(Message::AcceptGameAsync, Bob.Login(), game, std::optional<GameColor>(), false).Error);
    EXPECT_EQ(SeatOf(*Read(game), Bob), GamePlayerState::Playing);
    EXPECT_EQ(StateOf(Ann, game), GameState::Playing);

    for (int turn = 1; turn <= 3; ++turn) {
        auto mine = Client->Ask(Message::SendOrdersAsync, Ann.Login(), game, BotOrders(Ann, game), turn, false, false);
        ASSERT_FALSE(mine.Error) << mine.Error->what();
        EXPECT_TRUE(Read(game)->Game.Players.at(Ann.ID).HasCommittedOrders);
        // Read here once more, so that the game as Ann left it is kept when Bob's commit ends the turn there.
        EXPECT_EQ(Latest(Ann, game).TurnNumber, turn - 1);
        auto his = there.Ask(Message::SendOrdersAsync, Bob.Login(), game, BotOrders(Bob, game), turn, false, false);
        ASSERT_FALSE(his.Error) << his.Error->what();
        EXPECT_EQ(Read(game)->Game.NumberOfTurns, turn) << "turn " << turn;
        EXPECT_EQ(Latest(Ann, game).TurnNumber, turn) << "turn " << turn;
    }
}

TEST(GameCache, KeepsTheGamesLatelyReadWithinItsBound) {
    server::GameCache cache;
    const auto decoded = [](std::size_t bytes) {
        return std::make_shared<const server::DecodedGame>(
            server::DecodedGame{.Record = {Bytes(bytes, 7), 1}, .LastTurn = std::nullopt, .Game = {}});
    };
    const std::size_t each = server::GameCache::kMostStoredBytes / 16;
    for (int id = 1; id <= 20; ++id) {
        cache.Keep(GameIDType(id), decoded(each));
        if (id == 10) {
            // Read again, so that it outlives those kept before it.
            EXPECT_NE(cache.Find(GameIDType(3), Bytes(each, 7), 1), nullptr);
        }
    }
    EXPECT_EQ(cache.Count(), 16U);
    EXPECT_LE(cache.StoredBytes(), server::GameCache::kMostStoredBytes);
    EXPECT_NE(cache.Find(GameIDType(3), Bytes(each, 7), 1), nullptr);
    EXPECT_EQ(cache.Find(GameIDType(1), Bytes(each, 7), 1), nullptr);
    EXPECT_EQ(cache.Find(GameIDType(20), Bytes(each, 7), 2), nullptr) << "another version of the same bytes";
    EXPECT_EQ(cache.Find(GameIDType(20), Bytes(each, 8), 1), nullptr);

    // One too large to keep leaves out the one kept before it for the same game, which is no longer stored.
    cache.Keep(GameIDType(20), decoded(server::GameCache::kMostStoredBytes / 4));
    EXPECT_EQ(cache.Find(GameIDType(20), Bytes(each, 7), 1), nullptr);
}

}  // namespace
}  // namespace quorvel::test
