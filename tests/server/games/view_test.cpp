#include <barrier>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gmock/gmock.h>
#include <sqlite3.h>

#include "server/accounts/coins.hpp"
#include "server/games/store/game_cache.hpp"
#include "server/games/store/game_store.hpp"
#include "server/net/server_core.hpp"
#include "server/operating/operator_actions.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/server/games/game_fixture.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/waiting.hpp"

namespace quorvel::test {
namespace {

using testing::IsEmpty;
using testing::SizeIs;

class GameViews : public GamesTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    const Account Cat = MakeAccount("cat@example.org", "Cat");

    void Say(const Account& who, GameIDType game, const std::string& text) {
        ASSERT_FALSE(Client
                         ->Ask(Message::SendChatAsync, who.Login(), game, text, NoTeam, std::optional<PlayerIDType>(),
                               std::int64_t{-1}, std::int64_t{-1}, std::optional<Message::PrivateChatViews>())
                         .Error);
    }

    auto Refresh(const Account& who, GameIDType game) {
        return Client->Ask(Message::GameRefreshAsync, who.Login(), game, true, true, std::int64_t{-1}, std::int64_t{-1},
                           true, std::optional<Message::PrivateChatViews>());
    }
};

TEST_F(GameViews, OpeningAGameGivesItsPlayersEverythingAndOthersOnlyItsOutline) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), AI()});
    Say(Ann, game, "welcome");

    // While it waits, one who might join may look, but not read its chat.
    auto looking = Refresh(Cat, game);
    EXPECT_EQ(looking.Require().GameDetails.value().ID, game);
    EXPECT_FALSE(looking.Value->Chat);
    EXPECT_THAT(looking.Value->PlayerReferences, SizeIs(3));
    auto stranger = Client->Ask(Message::GetGameLinksAsync, Auth(), game);
    EXPECT_FALSE(stranger.Require().Chat) << "a stranger who was sent its link sees the game that waits";

    Accept(Bob, game);
    auto links = Client->Ask(Message::GetGameLinksAsync, Bob.Login(), game);
    const GameLinksReturn& opened = links.Require();
    EXPECT_EQ(opened.Settings->MapID, kMap);
    EXPECT_TRUE(opened.HasAnyChat);
    ASSERT_TRUE(opened.Chat);
    EXPECT_THAT(*opened.Chat, SizeIs(1));
    EXPECT_EQ(opened.GameDetails.State, GameState::Playing);

    // While it is played, nobody else reads it, signed in or not.
    for (const Auth& outsider : {Auth(), Cat.Login()}) {
        EXPECT_SERVER_ERROR(Client->Ask(Message::GetGameLinksAsync, outsider, game), NotInGame);
        EXPECT_SERVER_ERROR(Client->Ask(Message::GetGameDetailsAsync, outsider, game), NotInGame);
    }
    EXPECT_SERVER_ERROR(Refresh(Cat, game), NotInGame);
    EXPECT_SERVER_ERROR(Client->Ask(Message::RetrieveChatAsync, Cat.Login(), game, std::int64_t{-1}, std::int64_t{-1}),
                        NotInGame);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetGameLinksAsync, Ann.Login(), GameIDType(5)), ServerGameKeyNotFound);
}

TEST_F(GameViews, MapsAreServedFromTheServersFiles) {
    auto details = Client->Ask(Message::GetMapDetailsAsync, kMap);
    EXPECT_EQ(details.Require().Territories.size(), Map->Territories.size());
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetMapDetailsAsync, MapIDType(1)), ServerMapKeyNotFound);
    EXPECT_THAT(Client->Ask(Message::GetMapsAsync).Require(), IsEmpty());
}

TEST_F(GameViews, PicksStayWithTheirPlayerUntilTheGameBegins) {
    GameStartSettings settings = Rules();
    settings.AutomaticTerritoryDistribution = false;
    settings.FogLevel = GameFogLevel::Foggy;
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, settings);
    Accept(Bob, game);
    ASSERT_EQ(StateOf(Ann, game), GameState::DistributingTerritories);

    auto standing =
        Client->Ask(Message::GetGameStandingsAuthenticatedAsync, Ann.Login(), game, std::optional(std::vector{-1}));
    const GameStanding& pickFrom = standing.Require().at(0).value();
    std::vector<TerritoryIDType> available;
    for (const auto& [id, territory] : pickFrom.Territories) {
        if (territory.OwnerPlayerID == TerritoryStanding::AvailableForDistribution) {
            available.push_back(id);
        }
    }
    ASSERT_GE(available.size(), 8U);
    const std::vector annPicks(available.begin(), available.begin() + 4);
    const std::vector bobPicks(available.begin() + 4, available.begin() + 8);
    ASSERT_FALSE(Client->Ask(Message::SendInProgressPicksAsync, Ann.Login(), game, std::optional(annPicks)).Error);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetTerritoryPicksAsync, Bob.Login(), game, Ann.ID),
                        CannotGetOpponentsPicks);
    EXPECT_EQ(Client->Ask(Message::GetTerritoryPicksAsync, Ann.Login(), game, Ann.ID).Require(), annPicks);

    ASSERT_FALSE(
        Client->Ask(Message::SendTerritoryPicksAsync, Ann.Login(), game, std::optional(annPicks), false, false).Error);
    EXPECT_EQ(StateOf(Ann, game), GameState::DistributingTerritories);
    ASSERT_FALSE(
        Client->Ask(Message::SendTerritoryPicksAsync, Bob.Login(), game, std::optional(bobPicks), false, false).Error);
    EXPECT_EQ(StateOf(Ann, game), GameState::Playing);
}

TEST_F(GameViews, TheEndOfGameWindowShowsOnceToThePlayersOfAFinishedGame) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    Accept(Bob, game);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetEndGameWindowDataAsync, Ann.Login(), game), InvalidGameState);
    for (const Account* who : {&Ann, &Bob}) {
        ASSERT_FALSE(Client->Ask(Message::VoteToEndGameAsync, who->Login(), game, true).Error);
    }
    const auto listed = [&] {
        auto reply = Client->Ask(Message::GetMyGamesAsync, Ann.Login(), MyGamesFilters(), false, 0, true, true);
        return reply.Require().Games.size();
    };
    EXPECT_EQ(listed(), 1U);
    EXPECT_FALSE(Client->Ask(Message::GetEndGameWindowDataAsync, Ann.Login(), game).Error);
    EXPECT_EQ(listed(), 0U);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetEndGameWindowDataAsync, Cat.Login(), game), NotInGame);
    // Its story is public now.
    EXPECT_FALSE(
        Client->Ask(Message::GetGameStandingsAuthenticatedAsync, Cat.Login(), game, std::optional(std::vector{0}))
            .Error);
}

TEST_F(GameViews, AMegaGameCostsItsCreatorTheCoinsTheyWereShown) {
    EXPECT_SERVER_ERROR(Client->Ask(Message::CreateMegaGameAsync, Ann.Login(), 3, 15, 0, Rules()), InsufficientCoins);
    Core().Db.Write(
        [&](server::Transaction& db) { server::Coins(db).Grant(Ann.ID, 100, server::CoinMovement::FreeGift); });
    EXPECT_SERVER_ERROR(Client->Ask(Message::CreateMegaGameAsync, Ann.Login(), 3, 10, 0, Rules()), ArgumentError);
    const GameIDType game = Client->Ask(Message::CreateMegaGameAsync, Ann.Login(), 3, 15, 0, Rules()).Require().GameID;
    EXPECT_EQ(Core().Db.Read([&](server::Transaction& db) { return server::Coins(db).Balance(Ann.ID); }), 85);
    EXPECT_THAT(Details(Ann, game).OpenSeats, SizeIs(2));
}

// A process keeps the games that it decoded, and a load takes a kept game only while the store holds the very bytes
// that it was decoded from: whatever wrote the game since, a kept copy never stands in for what is stored.
class DecodedGames : public GamesTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");

    std::shared_ptr<const server::HostedGame> Read(GameIDType game) {
        return Core().Db.Read([&](server::Transaction& db) { return server::GameStore(Core(), db).Read(game); });
    }

    /// The game's record and mark as stored, read past the kept games.
    server::StoredRecord RecordOf(GameIDType game) {
        return Core().Db.Read([&](server::Transaction& db) { return server::GameRows(db).Record(game).value(); });
    }
    server::GameMark MarkOf(GameIDType game) {
        return Core().Db.Read([&](server::Transaction& db) { return server::GameRows(db).Mark(game).value(); });
    }

    /// A statement run on the store as an operator types it into the database's own shell.
    void ByHand(const std::string& sql) {
        Core().Db.Write([&](server::Transaction& db) { db.Execute(sql); });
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

    // Behind this process's back, as an operator types it or another program writes it, setting no mark.
    Core().Db.Write([&](server::Transaction& db) {
        db.Execute("UPDATE games SET record = ?, version = ? WHERE id = ?",
                   {invited.Record, invited.Version, server::Id(game)});
    });
    EXPECT_EQ(SeatOf(*Read(game), Bob), GamePlayerState::Invited) << "the kept game was read after a hand edit";
}

TEST_F(DecodedGames, AreToldStillStoredByAFewPagesOfTheStoreHoweverLargeTheirRecords) {
    if (OnPostgres()) {
        GTEST_SKIP() << "the pages are SQLite's";
    }
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    Accept(Bob, game);
    PlayATurn(game);
    // A copy of the store in the smallest pages, so that the game's record spills over onto many.
    constexpr int kPageBytes = 512;
    const std::filesystem::path copy = Data.Path() / "small-pages.db";
    server::BackUp(Data.Path() / "quorvel.db", copy);
    SQLite::Database(copy.string(), SQLite::OPEN_READWRITE)
        .exec(fmt::format("PRAGMA journal_mode = DELETE; PRAGMA page_size = {}; VACUUM", kPageBytes));
    ASSERT_GT(std::ssize(RecordOf(game).Record), 4 * kPageBytes);

    SQLite::Database db(copy.string(), SQLite::OPEN_READONLY);
    // Prepared first, so that the schema is read before the pages are counted.
    SQLite::Statement mark(db, std::string(server::GameRows::kMarkOf));
    mark.bind(1, server::Id(game));
    const auto pagesRead = [&] {
        int now = 0;
        int most = 0;
        sqlite3_db_status(db.getHandle(), SQLITE_DBSTATUS_CACHE_MISS, &now, &most, 1);
        return now;
    };
    pagesRead();
    ASSERT_TRUE(mark.executeStep());
    EXPECT_EQ(mark.getColumn(0).getInt64(), MarkOf(game));
    EXPECT_LE(pagesRead(), 3) << "the mark was read from the game's row, past its record";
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

    // A turn's row added by hand, and taken away again, each alone, as an operator types them.
    ByHand(
        fmt::format("INSERT INTO game_turns (game, number, turn, version) SELECT game, 2, turn, version FROM "
                    "game_turns WHERE game = {0} AND number = 1",
                    game.GetValue()));
    EXPECT_EQ(Read(game)->Turns.size(), 3U) << "the kept game was read after a turn was added by hand";
    ByHand(fmt::format("DELETE FROM game_turns WHERE game = {} AND number = 2", game.GetValue()));
    EXPECT_EQ(Read(game)->Turns.size(), 2U) << "the kept game was read after a turn was taken away by hand";
}

// A message worked out ahead of its commit is decoded there, once, for whoever reads the game next: the players whom
// the commit's push sends to read it find it kept, with no read of theirs decoding it. Ann's commit alone plays no
// turn, so that no picture of one is painted, which would read the game too; the first turn's is painted before it.
TEST_F(DecodedGames, AreKeptAsACommitLeftThemBeforeAnybodyReadsThem) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    Accept(Bob, game);
    PlayATurn(game);
    ASSERT_TRUE(test::WaitUntil([&] {
        return !Core().Db.Read([&](server::Transaction& db) {
            return db.Integer("SELECT game FROM game_pictures_due WHERE game = ?", {server::Id(game)});
        });
    })) << "the first turn's picture was never painted";
    const int turn = Latest(Ann, game).TurnNumber + 1;
    ASSERT_FALSE(
        Client->Ask(Message::SendOrdersAsync, Ann.Login(), game, BotOrders(Ann, game), turn, false, false).Error);
    const server::GameMark committed = MarkOf(game);
    std::shared_ptr<const server::DecodedGame> kept;
    EXPECT_TRUE(test::WaitUntil([&] {
        kept = Core().DecodedGames->Find(game, committed);
        return kept != nullptr;
    })) << "the committed game was left for its first reader to decode";
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->Game.Game.Players.at(Ann.ID).HasCommittedOrders);
    EXPECT_EQ(Read(game).get(), &kept->Game) << "a read decoded the committed game again";
}

TEST_F(DecodedGames, ServeAWriteItsOwnChangeAndNobodyOneThatWasUndone) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    Read(game);
    const auto undone = [&] {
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
    };
    undone();
    EXPECT_EQ(SeatOf(*Read(game), Bob), GamePlayerState::Invited);

    // The game kept inside the undone write is not the one that a different write leaves after it, made as another
    // process makes it, which finds nothing kept here.
    undone();
    Core().Db.Write([&](server::Transaction& db) {
        server::GameStore store(Core(), db);
        server::HostedGame changed = store.Load(game, server::GameHistory::Whole);
        changed.Seat(Bob.ID).State = GamePlayerState::Playing;
        store.Save(changed);
    });
    EXPECT_EQ(SeatOf(*Read(game), Bob), GamePlayerState::Playing) << "a read took the game of a write undone";
}

// A change that nobody worked out ahead, as another process's write, is decoded once for the readers that meet it
// together, as a push sends every player of the game to read it: each of them gets the one game.
TEST_F(DecodedGames, AreDecodedOnceForTheReadersWhoMeetAChangeTogether) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    const server::StoredRecord invited = RecordOf(game);
    Accept(Bob, game);
    const server::StoredRecord accepted = RecordOf(game);
    constexpr int kReaders = 8;
    for (int round = 0; round < 6; ++round) {
        const server::StoredRecord& next = round % 2 == 0 ? invited : accepted;
        Core().Db.Write([&](server::Transaction& db) {
            db.Execute("UPDATE games SET record = ?, version = ? WHERE id = ?",
                       {next.Record, next.Version, server::Id(game)});
        });
        std::barrier start(kReaders);
        std::vector<std::shared_ptr<const server::HostedGame>> read(kReaders);
        std::vector<std::thread> readers;
        for (int each = 0; each < kReaders; ++each) {
            readers.emplace_back([&, each] {
                start.arrive_and_wait();
                read[each] = Read(game);
            });
        }
        for (std::thread& reader : readers) {
            reader.join();
        }
        for (const auto& one : read) {
            EXPECT_EQ(one.get(), read.front().get()) << "round " << round << ": a reader decoded the change for itself";
        }
        EXPECT_EQ(SeatOf(*read.front(), Bob), round % 2 == 0 ? GamePlayerState::Invited : GamePlayerState::Playing);
    }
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
    const auto decoded = [](std::size_t bytes, std::optional<server::GameMark> mark) {
        return std::make_shared<const server::DecodedGame>(
            server::DecodedGame{.Record = {Bytes(bytes, 7), 1}, .LastTurn = std::nullopt, .Game = {}, .Mark = mark});
    };
    const std::size_t each = server::GameCache::kMostStoredBytes / 16;
    for (int id = 1; id <= 20; ++id) {
        cache.Keep(GameIDType(id), decoded(each, 100 + id));
        if (id == 10) {
            // Read again, so that it outlives those kept before it.
            EXPECT_NE(cache.Find(GameIDType(3), 103), nullptr);
        }
    }
    EXPECT_EQ(cache.Count(), 16U);
    EXPECT_LE(cache.StoredBytes(), server::GameCache::kMostStoredBytes);
    EXPECT_NE(cache.Find(GameIDType(3), 103), nullptr);
    EXPECT_EQ(cache.Find(GameIDType(1), 101), nullptr);
    EXPECT_EQ(cache.Find(GameIDType(20), 119), nullptr) << "another game's mark";
    EXPECT_NE(cache.Find(GameIDType(20), 120), nullptr);

    // One too large to keep, or with no mark, leaves out the one kept before it for the same game, which is no longer
    // stored.
    cache.Keep(GameIDType(20), decoded(server::GameCache::kMostStoredBytes / 4, 121));
    EXPECT_EQ(cache.Find(GameIDType(20), 120), nullptr);
    EXPECT_EQ(cache.Find(GameIDType(20), 121), nullptr);
    cache.Keep(GameIDType(19), decoded(each, std::nullopt));
    EXPECT_EQ(cache.Find(GameIDType(19), 119), nullptr);
    EXPECT_EQ(cache.Count(), 14U);
}

}  // namespace
}  // namespace quorvel::test
