#include <gmock/gmock.h>

#include "server/games/store/game_rows.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class MyGames : public ServerTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");

    /// A game's rows as the games' store writes them, Ann a member as told and Bob in every one.
    void PutGame(int id, const std::string& name, GameState state, server::GameMember ann, int createdDay,
                 std::optional<int> endedDay = std::nullopt) {
        const DateTime day1 = DateTime::Utc({.Year = 2026});
        server::GameRow row{.Listing = {.GameID = GameIDType(id),
                                        .LastTurnTime = day1 + TimeSpan::FromDays(createdDay),
                                        .Name = name,
                                        .State = state},
                            .Creator = Bob.ID,
                            .Created = day1 + TimeSpan::FromDays(createdDay),
                            .Ended = endedDay ? std::optional(day1 + TimeSpan::FromDays(*endedDay)) : std::nullopt};
        ann.Account = Ann.ID;
        row.Members = {ann, {.Account = Bob.ID, .State = GamePlayerState::Playing}};
        Core().Db.Write([&](server::Transaction& db) { server::GameRows(db).Put(row); });
    }

    void Chat(int game, PlayerIDType from, std::optional<PlayerIDType> to = std::nullopt) {
        Core().Db.Write([&](server::Transaction& db) {
            db.Execute("INSERT INTO game_chat (game, sender, recipient, at, message) VALUES (?, ?, ?, 0, 'hi')",
                       {std::int64_t{game}, std::int64_t{from.GetValue()},
                        to ? server::SqlValue(std::int64_t{to->GetValue()}) : server::SqlValue(nullptr)});
        });
    }

    std::vector<int> List(const Account& who, MyGamesFilterType filter, MyGamesSort sort = MyGamesSort::Actionable,
                          int perPage = 100, int offset = 0, int* total = nullptr) {
        auto reply = Client->Ask(Message::GetMyGamesAsync, who.Login(), MyGamesFilters{filter, perPage, sort}, false,
                                 offset, true, true);
        std::vector<int> ids;
        for (const GameInfo& game : reply.Require().Games) {
            ids.push_back(game.GameID.GetValue());
        }
        if (total) {
            *total = reply.Value->NumResults;
        }
        return ids;
    }

    void PutFourGames() {
        PutGame(1'000'001, "Waiting", GameState::Playing, {.State = GamePlayerState::Playing, .Waiting = true}, 1);
        PutGame(1'000'002, "Committed", GameState::Playing, {.State = GamePlayerState::Playing}, 3);
        PutGame(1'000'003, "Lost", GameState::Playing, {.State = GamePlayerState::Eliminated}, 2);
        PutGame(1'000'004, "Ended", GameState::Finished, {.State = GamePlayerState::Won}, 0, 4);
        PutGame(1'000'005, "Ended and seen", GameState::Finished, {.State = GamePlayerState::Won, .SeenEnd = true}, 0,
                5);
    }
};

TEST_F(MyGames, ANewPlayerHasNoneAndSeesNoOneElses) {
    EXPECT_THAT(List(Ann, MyGamesFilterType::All), IsEmpty());
    PutFourGames();
    const Account cat = MakeAccount("cat@example.org", "Cat");
    EXPECT_THAT(List(cat, MyGamesFilterType::All), IsEmpty());
    const auto anonymous = Client->Ask(Message::GetMyGamesAsync, Auth(), MyGamesFilters(), false, 0, true, true);
    ASSERT_TRUE(anonymous.Error);
    EXPECT_EQ(anonymous.Error->ErrorType, ErrorTypes::AuthFailed);
}

TEST_F(MyGames, EachFilterPicksItsGamesAndEachSortOrdersThem) {
    PutFourGames();
    EXPECT_THAT(List(Ann, MyGamesFilterType::ActiveGames), ElementsAre(1'000'001, 1'000'002, 1'000'003));
    EXPECT_THAT(List(Ann, MyGamesFilterType::ActiveNotEliminated), ElementsAre(1'000'001, 1'000'002));
    EXPECT_THAT(List(Ann, MyGamesFilterType::YourTurn), ElementsAre(1'000'001));
    EXPECT_THAT(List(Ann, MyGamesFilterType::Default), ElementsAre(1'000'001, 1'000'002, 1'000'003, 1'000'004));
    EXPECT_THAT(List(Ann, MyGamesFilterType::Finished, MyGamesSort::EndedDate), ElementsAre(1'000'005, 1'000'004));
    EXPECT_THAT(List(Ann, MyGamesFilterType::All, MyGamesSort::CreatedDate),
                ElementsAre(1'000'002, 1'000'003, 1'000'001, 1'000'005, 1'000'004));
    EXPECT_THAT(List(Ann, MyGamesFilterType::All, MyGamesSort::GameName),
                ElementsAre(1'000'002, 1'000'004, 1'000'005, 1'000'003, 1'000'001));
    // Bob is in every game, and none waits for him.
    EXPECT_THAT(List(Bob, MyGamesFilterType::YourTurn), IsEmpty());
}

TEST_F(MyGames, ChatThatWaitsToBeReadCountsOnlyForThoseItReaches) {
    PutFourGames();
    EXPECT_THAT(List(Ann, MyGamesFilterType::YourTurnOrPendingChat), ElementsAre(1'000'001));
    Chat(1'000'005, Bob.ID);
    Chat(1'000'004, Ann.ID);
    Chat(1'000'003, Bob.ID, Ann.ID);
    EXPECT_THAT(List(Ann, MyGamesFilterType::YourTurnOrPendingChat), ElementsAre(1'000'001, 1'000'003, 1'000'005));
    // One's own message waits only for the others.
    EXPECT_THAT(List(Bob, MyGamesFilterType::YourTurnOrPendingChat), ElementsAre(1'000'004));

    auto reply = Client->Ask(Message::GetMyGamesAsync, Ann.Login(),
                             MyGamesFilters{MyGamesFilterType::All, 100, MyGamesSort::GameName}, false, 0, true, true);
    std::map<int, std::pair<bool, bool>> waiting;
    for (const GameInfo& game : reply.Require().Games) {
        waiting[game.GameID.GetValue()] = {game.PublicChatWaiting, game.PrivateMessagesWaiting};
    }
    EXPECT_EQ(waiting[1'000'005], std::pair(true, false));
    EXPECT_EQ(waiting[1'000'003], std::pair(false, true));
    EXPECT_EQ(waiting[1'000'004], std::pair(false, false));
}

TEST_F(MyGames, PagesCountEveryGameAndBadPagesAreRefused) {
    PutFourGames();
    int total = 0;
    EXPECT_THAT(List(Ann, MyGamesFilterType::All, MyGamesSort::CreatedDate, 2, 2, &total),
                ElementsAre(1'000'001, 1'000'005));
    EXPECT_EQ(total, 5);
    for (const auto& [perPage, offset] : {std::pair(0, 0), std::pair(10, -1)}) {
        auto reply = Client->Ask(Message::GetMyGamesAsync, Ann.Login(),
                                 MyGamesFilters{MyGamesFilterType::All, perPage, MyGamesSort::CreatedDate}, false,
                                 offset, true, true);
        ASSERT_TRUE(reply.Error);
        EXPECT_EQ(reply.Error->ErrorType, ErrorTypes::ArgumentError);
    }
}

TEST_F(MyGames, AFilterSetAsDefaultIsKeptInThePlayersRecord) {
    const MyGamesFilters chosen{MyGamesFilterType::Finished, 2147483647, MyGamesSort::Actionable};
    EXPECT_FALSE(Client->Ask(Message::GetMyGamesAsync, Ann.Login(), chosen, true, 0, true, true).Error);
    auto signedIn = Client->Ask(Message::SignInAsync, Ann.Login(), false, false, false, Platform::VantorStandalone,
                                std::optional<PlayerIDType>());
    EXPECT_EQ(signedIn.Require().PlayerInstance.value().DefaultFilters, chosen);
}

}  // namespace
}  // namespace quorvel::test
