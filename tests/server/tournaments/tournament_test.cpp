#include <functional>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/accounts/daily_room.hpp"
#include "server/accounts/player_records.hpp"
#include "server/games/store/game_store.hpp"
#include "server/net/rate_limits.hpp"
#include "server/net/server_core.hpp"
#include "server/tournaments/tournaments.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/foundation/messages/pushed_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/community/chat_room.hpp"
#include "shared/protocol/messaging/message_frame.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "tests/server/games/game_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::Optional;
using testing::SizeIs;

class TournamentsTest : public GamesTest {
protected:
    TournamentsTest() {
        for (const char* name : {"Ann", "Bob", "Cat", "Dan"}) {
            People.push_back(MakeAccount(fmt::format("{}@example.org", name), name));
        }
        // Even a free public tournament costs its creator a few coins.
        Core().Db.Write([&](server::Transaction& db) {
            for (const Account& who : People) {
                server::Coins(db).Grant(who.ID, kStartingCoins, server::CoinMovement::FreeGift);
            }
        });
    }

    static constexpr int kStartingCoins = 100;

    int Create(const Account& host, TournamentType type, int rounds, bool isOpen, int fee = 0, int teamSize = 1,
               int perGame = 2, int atOnce = 1) {
        GameStartSettings settings = Rules();
        settings.Name = "Spring cup";
        settings.CoinEntryFee = fee;
        const auto reply =
            Client->Ask(Message::CreateTournamentAsync, host.Login(), std::vector{host.ID}, settings, type, teamSize,
                        perGame, rounds, false, atOnce, isOpen, std::optional<std::string>(), TimeSpan::FromHours(2));
        EXPECT_FALSE(reply.Error) << (reply.Error ? ToString(reply.Error->ErrorType) : "");
        return reply.Value;
    }

    Tournament Details(const Account& viewer, int id) {
        const auto reply =
            Client->Ask(Message::GetTournamentDetailsAsync, viewer.Login(), id, std::optional<std::int64_t>());
        EXPECT_FALSE(reply.Error);
        return reply.Value.value().Tournament.value();
    }

    void Join(const Account& who, int id, TeamIDType team = NoTeam) {
        const auto reply = Client->Ask(Message::JoinTournamentAsync, who.Login(), id, team, false);
        ASSERT_FALSE(reply.Error) << ToString(reply.Error->ErrorType);
    }

    /// The games of the tournament that are being played, by their online games.
    static std::vector<TournamentGame> Playing(const Tournament& t) {
        std::vector<TournamentGame> games;
        for (const TournamentGame& game : t.Games) {
            if (game.GameID && game.GameInfo->State != GameState::Finished) {
                games.push_back(game);
            }
        }
        return games;
    }

    /// The player of the game who is not `winner` gives up.
    void Lose(const TournamentGame& game, PlayerIDType winner) {
        for (const PlayerIDType player : Keys(game.GameInfo->Players)) {
            if (player != winner) {
                const Account& loser = *std::ranges::find(People, player, &Account::ID);
                ASSERT_FALSE(Client->Ask(Message::SurrenderAsync, loser.Login(), *game.GameID, true, false).Error);
            }
        }
    }

    int Balance(const Account& who) {
        return Core().Db.Read([&](server::Transaction& db) { return server::Coins(db).Balance(who.ID); });
    }

    /// The tournament that the next push on the socket names as changed. The notices that a player's own games
    /// began, which reach a player's every socket, are passed over.
    static int ChangedTournament(SocketClient& socket) {
        for (;;) {
            const std::optional<nlohmann::json> notice = NextGenericDown(socket);
            if (!notice) {
                throw std::runtime_error("Nothing was pushed");
            }
            if (notice->at("command") != "Notified") {
                EXPECT_EQ(notice->at("command"), "TournamentUpdated");
                return notice->at("TournamentID").get<int>();
            }
        }
    }

    std::vector<Account> People;
};

TEST_F(TournamentsTest, ANewPlayersRecordLetsThemJoinTournamentsAndMakeAFewPrivateOnesAsTheServerDoes) {
    const Account newcomer = MakeAccount("eve@example.org", "Eve");
    const Player record = *Client
                               ->Ask(Message::SignInAsync, newcomer.Login(), false, false, false,
                                     Platform::VantorStandalone, std::optional<PlayerIDType>())
                               .Value->PlayerInstance;
    EXPECT_TRUE(record.Flags.IsEnabled(PlayerFlags::CanJoinTournaments));
    EXPECT_EQ(record.TournamentLimit, server::kPrivateTournamentsOfEveryone);
    EXPECT_TRUE(Client->Ask(Message::CanCreateTournamentAsync, newcomer.Login()).Require());
    // What the account itself holds is not changed: a record that allows more keeps it.
    EXPECT_EQ(Core()
                  .Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(newcomer.ID); })
                  .Player.TournamentLimit,
              0);
}

// The wizard cuts a template's longer name to what a tournament's may be: the server takes that much and no more.
TEST_F(TournamentsTest, ATournamentsNameIsFiftyCharactersAtMost) {
    for (const auto& [name, refused] :
         {std::pair{std::string(47, 'a') + "...", false}, std::pair{std::string(51, 'a'), true}}) {
        GameStartSettings settings = Rules();
        settings.Name = name;
        const auto reply = Client->Ask(Message::CreateTournamentAsync, People[0].Login(), std::vector{People[0].ID},
                                       settings, TournamentType::SingleElimination, 1, 2, 2, false, 1, false,
                                       std::optional<std::string>(), TimeSpan::FromHours(2));
        if (refused) {
            ASSERT_TRUE(reply.Error) << name;
            EXPECT_EQ(reply.Error->ErrorType, ErrorTypes::StringTooLong);
        } else {
            ASSERT_FALSE(reply.Error) << ToString(reply.Error->ErrorType);
            EXPECT_EQ(Details(People[0], reply.Value).Settings->Name, name);
        }
    }
}

// A tournament's link, opened in a browser, is a page of the tournament, as a game's is.
TEST_F(TournamentsTest, ATournamentsLinkOpensAPageOfItInABrowser) {
    const int id = Create(People[0], TournamentType::SingleElimination, 2, true);
    Join(People[1], id);
    const auto page = [&](const std::string& target) {
        const auto answer = Client->Get(target);
        return std::pair{answer.Status, std::string(answer.Body.begin(), answer.Body.end())};
    };
    const auto [status, body] = page(fmt::format("/MultiPlayer/Tournament?ID={}", id));
    EXPECT_EQ(status, 200);
    EXPECT_THAT(body, testing::HasSubstr("<h1>Spring cup</h1>"));
    EXPECT_THAT(body, testing::HasSubstr("Waiting for players to join."));
    EXPECT_THAT(body, testing::HasSubstr("2 players."));
    EXPECT_THAT(body, testing::HasSubstr("Go to a link"));
    EXPECT_EQ(page(fmt::format("/MultiPlayer/Tournament?ID={}", id + 1)).first, 404);
    EXPECT_EQ(page("/MultiPlayer/Tournament").first, 404);
}

TEST_F(TournamentsTest, TheListsDrawTheMapAtTheRevisionItIsPlayedAt) {
    MapDetails revised = GridMap(Map->Territories.size());
    revised.ID = MapIDType(kGridMap.GetValue() + 1);
    revised.VisionRevision = 3;
    WriteMap(Data.Path() / "files", revised);
    const Account& ann = People[0];
    GameStartSettings settings = Rules();
    settings.Name = "Revised cup";
    settings.MapID = revised.ID;
    const auto created = Client->Ask(Message::CreateTournamentAsync, ann.Login(), std::vector{ann.ID}, settings,
                                     TournamentType::SingleElimination, 1, 2, 2, false, 1, true,
                                     std::optional<std::string>(), TimeSpan::FromHours(2));
    ASSERT_FALSE(created.Error);
    auto mine = Client->Ask(Message::GetMyTournamentsAsync, ann.Login(),
                            MyTournamentsFilter{MyTournamentsFilterType::All, 30, MyTournamentsSort::Age}, 0);
    ASSERT_THAT(mine.Require().Tournaments, SizeIs(1));
    EXPECT_EQ(mine.Require().Tournaments[0].MapRev, 3);
}

TEST_F(TournamentsTest, AnEliminationIsPlayedRoundByRoundInRealGamesToItsWinner) {
    const auto& [ann, bob, cat, dan] = std::tie(People[0], People[1], People[2], People[3]);
    const int id = Create(ann, TournamentType::SingleElimination, 2, true);
    // The menu suggests the open tournament to those who have not joined it.
    const auto suggested = Client->Ask(Message::GetMyGamesAsync, bob.Login(), MyGamesFilters(), false, 0, true, true);
    ASSERT_TRUE(suggested.Value.value().OpenTournamentOpt);
    EXPECT_EQ(suggested.Value->OpenTournamentOpt->TournamentID, id);
    for (const Account& who : {bob, cat, dan}) {
        Join(who, id);
    }
    EXPECT_FALSE(Client->Ask(Message::GetMyGamesAsync, bob.Login(), MyGamesFilters(), false, 0, true, true)
                     .Value.value()
                     .OpenTournamentOpt);
    EXPECT_SERVER_ERROR(Client->Ask(Message::JoinTournamentAsync, bob.Login(), id, NoTeam, false),
                        InvalidTournamentState);
    EXPECT_SERVER_ERROR(Client->Ask(Message::StartTournamentAsync, bob.Login(), id, false), PermissionDenied);
    ASSERT_FALSE(Client->Ask(Message::StartTournamentAsync, ann.Login(), id, false).Error);

    // The first round: two real games, already started, with each side seeded into a different one.
    Tournament t = Details(bob, id);
    EXPECT_EQ(t.State, TournamentState::Playing);
    ASSERT_THAT(t.Games, SizeIs(2));
    for (const TournamentGame& game : t.Games) {
        EXPECT_EQ(game.RoundNumber, 0);
        ASSERT_TRUE(game.GameID);
        const server::HostedGame played =
            Core().Db.Read([&](server::Transaction& db) { return server::GameStore(Core(), db).Load(*game.GameID); });
        EXPECT_EQ(played.Game.State, GameState::Playing);
        EXPECT_THAT(played.Game.Players, SizeIs(2));
        // Its games are the tournament's: nobody may end one by vote, which would decide a round unplayed.
        EXPECT_EQ(played.Settings().TournamentID, id);
        for (const PlayerIDType seat : Keys(played.Game.Players)) {
            const Account& who = seat == ann.ID ? ann : seat == bob.ID ? bob : seat == cat.ID ? cat : dan;
            EXPECT_SERVER_ERROR(Client->Ask(Message::VoteToEndGameAsync, who.Login(), *game.GameID, true),
                                CannotVoteToEndTournamentOrLadderGame);
        }
    }
    EXPECT_TRUE(t.Games[0].GameInfo->Players.contains(ann.ID));
    EXPECT_TRUE(t.Games[0].GameInfo->Players.contains(cat.ID));

    // Ann and Bob win their games; the final is made only once both are decided.
    Lose(t.Games[0], ann.ID);
    t = Details(ann, id);
    EXPECT_THAT(t.Games, SizeIs(2));
    Lose(t.Games[1], bob.ID);
    t = Details(ann, id);
    ASSERT_THAT(t.Games, SizeIs(3));
    const TournamentGame final = t.Games[2];
    EXPECT_EQ(final.RoundNumber, 1);
    EXPECT_TRUE(final.GameInfo->Players.contains(ann.ID) && final.GameInfo->Players.contains(bob.ID));
    EXPECT_TRUE(t.Players.at(cat.ID).Finished);
    EXPECT_FALSE(t.Players.at(ann.ID).Finished);

    Lose(final, bob.ID);
    t = Details(cat, id);
    EXPECT_EQ(t.State, TournamentState::Finished);
    EXPECT_EQ(t.Players.at(bob.ID).WinningRank, 1);
    EXPECT_EQ(t.Players.at(ann.ID).WinningRank, 2);
    EXPECT_EQ(t.Players.at(cat.ID).WinningRank, 3);
    EXPECT_EQ(t.Players.at(dan.ID).WinningRank, 3);

    const auto past =
        Client->Ask(Message::GetMyTournamentsAsync, dan.Login(),
                    MyTournamentsFilter{MyTournamentsFilterType::Finished, 30, MyTournamentsSort::Age}, 0);
    ASSERT_THAT(past.Value.value().Tournaments, SizeIs(1));
    EXPECT_EQ(past.Value->Tournaments[0].State, TournamentState::Finished);
}

TEST_F(TournamentsTest, EachPlayerIsToldAtOnceThatTheirNextGameHasBegunAndEveryoneWhoIsChampion) {
    const auto& [ann, bob, cat, dan] = std::tie(People[0], People[1], People[2], People[3]);
    // Each finished game of the fog also leaves a notice of its own; these are the tournament's.
    const auto tournamentNotices = [&](const Account& who) {
        std::vector<std::string> subjects = NoticeSubjects(who);
        std::erase_if(subjects, [](const std::string& subject) { return subject.starts_with("The fog game "); });
        return subjects;
    };
    const int id = Create(ann, TournamentType::SingleElimination, 2, true);
    for (const Account& who : {bob, cat, dan}) {
        Join(who, id);
    }
    SocketClient bobsDevice(Port(), bob.Cookie());
    SocketClient annsDevice(Port(), ann.Cookie());
    ASSERT_TRUE(annsDevice.Ask(Message::SubscribeAsync, std::vector{fmt::format("MyGames.{}", ann.ID)}).Value->empty());
    ASSERT_FALSE(Client->Ask(Message::StartTournamentAsync, ann.Login(), id, false).Error);

    const std::string firstRound = "Your round 1 game in the tournament Spring cup has begun";
    for (const Account& who : People) {
        EXPECT_THAT(tournamentNotices(who), testing::ElementsAre(firstRound)) << who.Email;
    }
    const std::optional<nlohmann::json> pushed = NextNotice(bobsDevice);
    ASSERT_TRUE(pushed);
    Tournament t = Details(bob, id);
    EXPECT_EQ(pushed->at("Subject"), firstRound);
    EXPECT_EQ(pushed->at("Data").at("TournamentID"), id);
    EXPECT_EQ(pushed->at("Data").at("GameID"), t.Games[1].GameID->GetValue());
    // The player's list of games hears of the new game too.
    std::optional<Bytes> listed;
    do {
        listed = annsDevice.NextPush();
    } while (listed && OpenedFrame(*listed).Header.Type != MessageTypes::GameUpdated);
    EXPECT_TRUE(listed);

    // Only the two who reach the final are told of it, and all four of its champion.
    Lose(t.Games[0], ann.ID);
    Lose(t.Games[1], bob.ID);
    t = Details(ann, id);
    const std::string final = "Your round 2 game in the tournament Spring cup has begun";
    EXPECT_EQ(NextNotice(bobsDevice)->at("Subject"), final);
    EXPECT_EQ(tournamentNotices(cat).front(), firstRound);
    Lose(t.Games[2], bob.ID);
    Details(ann, id);
    const std::string ended = "The tournament Spring cup has ended: Bob is champion";
    EXPECT_THAT(tournamentNotices(ann), testing::ElementsAre(ended, final, firstRound));
    EXPECT_THAT(tournamentNotices(dan), testing::ElementsAre(ended, firstRound));
}

TEST_F(TournamentsTest, AFreePassSendsALoneSideOn) {
    const auto& [ann, bob, cat, dan] = std::tie(People[0], People[1], People[2], People[3]);
    const int id = Create(ann, TournamentType::SingleElimination, 2, true);
    Join(bob, id);
    Join(cat, id);
    ASSERT_FALSE(Client->Ask(Message::StartTournamentAsync, ann.Login(), id, false).Error);
    Tournament t = Details(ann, id);
    ASSERT_THAT(t.Games, SizeIs(2));
    EXPECT_TRUE(t.Games[1].IsBye());
    EXPECT_FALSE(t.Games[1].GameID);
    Lose(Playing(t).at(0), cat.ID);
    t = Details(ann, id);
    ASSERT_THAT(t.Games, SizeIs(3));
    EXPECT_TRUE(t.Games[2].GameInfo->Players.contains(bob.ID));
    EXPECT_TRUE(t.Games[2].GameInfo->Players.contains(cat.ID));
    (void)dan;
}

TEST_F(TournamentsTest, ARoundRobinPlaysEveryPairWithinItsGamesAtOnce) {
    const auto& [ann, bob, cat, dan] = std::tie(People[0], People[1], People[2], People[3]);
    const int id = Create(ann, TournamentType::RoundRobin, 3, false);
    ASSERT_FALSE(
        Client->Ask(Message::InvitePlayerToTournamentAsync, ann.Login(), id, std::vector{bob.ID, cat.ID}).Error);
    // A stranger neither sees a private tournament nor joins it.
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetTournamentDetailsAsync, dan.Login(), id, std::optional<std::int64_t>()),
                        TournamentKeyNotFound);
    EXPECT_SERVER_ERROR(Client->Ask(Message::JoinTournamentAsync, dan.Login(), id, NoTeam, false),
                        NotInvitedToTournament);
    // The menu counts the invitation, and the invited find it among their active tournaments.
    const auto games = Client->Ask(Message::GetMyGamesAsync, bob.Login(), MyGamesFilters(), false, 0, false, false);
    EXPECT_EQ(games.Value.value().TournamentInvitesWaiting, 1);
    const auto mine = Client->Ask(Message::GetMyTournamentsAsync, bob.Login(),
                                  MyTournamentsFilter{MyTournamentsFilterType::ActiveTournamentsIDidNotDecline,
                                                      2147483647, MyTournamentsSort::Default},
                                  0);
    ASSERT_THAT(mine.Value.value().Tournaments, SizeIs(1));
    EXPECT_EQ(mine.Value->Tournaments[0].PlayerState, TournamentPlayerState::Invited);
    Join(bob, id);
    Join(cat, id);
    ASSERT_FALSE(Client->Ask(Message::StartTournamentAsync, ann.Login(), id, false).Error);
    Tournament t = Details(ann, id);
    ASSERT_THAT(t.Games, SizeIs(3));
    // One game at a time each: only the first pair plays while the others wait.
    ASSERT_THAT(Playing(t), SizeIs(1));
    for (int played = 0; played < 3; ++played) {
        const std::vector<TournamentGame> now = Playing(t);
        ASSERT_THAT(now, SizeIs(1));
        // Ann wins all hers, Bob beats Cat.
        const auto& players = now[0].GameInfo->Players;
        Lose(now[0], players.contains(ann.ID) ? ann.ID : bob.ID);
        t = Details(ann, id);
    }
    EXPECT_EQ(t.State, TournamentState::Finished);
    EXPECT_EQ(t.Players.at(ann.ID).WinningRank, 1);
    EXPECT_EQ(t.Players.at(bob.ID).WinningRank, 2);
    EXPECT_EQ(t.Players.at(cat.ID).WinningRank, 3);
}

TEST_F(TournamentsTest, ADoubleEliminationGivesEveryoneASecondChanceAndPlaysTheDecidingGameWhenNeeded) {
    const auto& [ann, bob, cat, dan] = std::tie(People[0], People[1], People[2], People[3]);
    const int id = Create(ann, TournamentType::DoubleElimination, 2, true);
    for (const Account& who : {bob, cat, dan}) {
        Join(who, id);
    }
    ASSERT_FALSE(Client->Ask(Message::StartTournamentAsync, ann.Login(), id, false).Error);
    Tournament t = Details(ann, id);
    ASSERT_THAT(t.Games, SizeIs(2));
    // Ann beats Cat and Bob beats Dan; Cat and Dan drop into the losers' bracket and Ann meets Bob.
    Lose(t.Games[0], ann.ID);
    Lose(t.Games[1], bob.ID);
    t = Details(ann, id);
    ASSERT_THAT(t.Games, SizeIs(4));
    const auto find = [&](bool losers, int round) {
        return *std::ranges::find_if(
            t.Games, [&](const TournamentGame& g) { return g.IsLosersBracket == losers && g.RoundNumber == round; });
    };
    EXPECT_TRUE(find(true, 0).GameInfo->Players.contains(cat.ID));
    EXPECT_TRUE(find(true, 0).GameInfo->Players.contains(dan.ID));
    EXPECT_FALSE(t.Players.at(cat.ID).Finished);
    Lose(find(false, 1), ann.ID);  // Bob drops.
    Lose(find(true, 0), cat.ID);   // Dan is out.
    t = Details(ann, id);
    EXPECT_TRUE(t.Players.at(dan.ID).Finished);
    const TournamentGame losersFinal = find(true, 1);
    EXPECT_TRUE(losersFinal.GameInfo->Players.contains(bob.ID) && losersFinal.GameInfo->Players.contains(cat.ID));
    Lose(losersFinal, cat.ID);  // Bob is out; Cat meets Ann for the championship.
    t = Details(ann, id);
    const TournamentGame championship = find(false, 2);
    EXPECT_TRUE(championship.GameInfo->Players.contains(ann.ID) && championship.GameInfo->Players.contains(cat.ID));
    // Cat beats Ann, who had not lost before: a deciding game follows.
    Lose(championship, cat.ID);
    t = Details(ann, id);
    EXPECT_EQ(t.State, TournamentState::Playing);
    Lose(find(false, 3), ann.ID);
    t = Details(ann, id);
    EXPECT_EQ(t.State, TournamentState::Finished);
    EXPECT_EQ(t.Players.at(ann.ID).WinningRank, 1);
    EXPECT_EQ(t.Players.at(cat.ID).WinningRank, 2);
    EXPECT_EQ(t.Players.at(bob.ID).WinningRank, 3);
    EXPECT_EQ(t.Players.at(dan.ID).WinningRank, 4);
}

TEST_F(TournamentsTest, NumbersBeyondTheirRangesAreRefusedBeforeTheyOverflow) {
    const struct {
        TournamentType Type;
        int TeamSize, PerGame, Rounds, AtOnce;
        bool Open;
        TimeSpan StartIn;
    } refused[] = {
        {TournamentType::SingleElimination, 1, 10, 10, 0, true, TimeSpan::FromHours(1)},  // 10^10 sides
        {TournamentType::SingleElimination, 1, 2, 2147483647, 0, true, TimeSpan::FromHours(1)},
        {TournamentType::SingleElimination, 10, 2, 7, 0, true, TimeSpan::FromHours(1)},  // 1,280 players
        {TournamentType::SingleElimination, 0, 2, 2, 0, true, TimeSpan::FromHours(1)},
        {TournamentType::SingleElimination, 1, -2, 3, 0, true, TimeSpan::FromHours(1)},
        {TournamentType::SingleElimination, 1, 2, 1, 0, true, TimeSpan::FromHours(1)},  // public needs 2
        {TournamentType::SingleElimination, 1, 2, 2, 0, true, TimeSpan::FromDays(2)},   // starts too late
        {TournamentType::SingleElimination, 1, 2, 2, 0, true, TimeSpan::FromMinutes(-5)},
        {TournamentType::RoundRobin, 1, 2, 4, 1, true, TimeSpan::FromHours(1)},  // only private
        {TournamentType::RoundRobin, 1, 2, 1, 1, false, TimeSpan::FromHours(1)},
        {TournamentType::RoundRobin, 1, 2, 4, 0, false, TimeSpan::FromHours(1)},
    };
    const Account& ann = People[0];
    for (const auto& c : refused) {
        const auto reply =
            Client->Ask(Message::CreateTournamentAsync, ann.Login(), std::vector{ann.ID}, Rules(), c.Type, c.TeamSize,
                        c.PerGame, c.Rounds, false, c.AtOnce, c.Open, std::optional<std::string>(), c.StartIn);
        EXPECT_TRUE(reply.Error) << c.PerGame << "^" << c.Rounds << " x" << c.TeamSize;
    }
    // The largest bracket that fits is accepted.
    const auto largest = Client->Ask(Message::CreateTournamentAsync, ann.Login(), std::vector{ann.ID}, Rules(),
                                     TournamentType::SingleElimination, 1, 2, 10, false, 0, false,
                                     std::optional<std::string>(), TimeSpan::FromHours(1));
    EXPECT_FALSE(largest.Error);
}

TEST_F(TournamentsTest, FeesArePaidOnJoiningAndPrizesOnFinishing) {
    const auto& [ann, bob, cat, dan] = std::tie(People[0], People[1], People[2], People[3]);
    const int id = Create(ann, TournamentType::SingleElimination, 2, true, 10);
    Tournament t = Details(ann, id);
    const TournamentCoinStructure terms =
        TournamentCoinStructure::Create(208, TournamentType::SingleElimination, 4, 10, 0, 1, 2);
    EXPECT_EQ(t.CreationCost, terms.CreationCost);
    EXPECT_EQ(t.PrizesDict(), terms.Prizes);
    // The creator joined and paid both the cost and the fee.
    EXPECT_EQ(Balance(ann), 100 - terms.CreationCost - 10);
    for (const Account& who : {bob, cat, dan}) {
        Join(who, id);
        EXPECT_EQ(Balance(who), 90);
    }
    ASSERT_FALSE(Client->Ask(Message::StartTournamentAsync, ann.Login(), id, false).Error);
    t = Details(ann, id);
    Lose(t.Games[0], ann.ID);
    Lose(t.Games[1], bob.ID);
    t = Details(ann, id);
    Lose(t.Games[2], ann.ID);
    EXPECT_EQ(Details(ann, id).State, TournamentState::Finished);
    EXPECT_EQ(Balance(ann), 100 - terms.CreationCost - 10 + terms.Prizes.at(1));
    EXPECT_EQ(Balance(bob), 90 + terms.Prizes.at(2));
    EXPECT_EQ(Balance(cat), 90);
}

TEST_F(TournamentsTest, ChatIsReadAfterTheKnownMessageAndOnlyByThoseInIt) {
    const auto& [ann, bob, cat, dan] = std::tie(People[0], People[1], People[2], People[3]);
    const int id = Create(ann, TournamentType::SingleElimination, 2, false);
    const auto first =
        Client->Ask(Message::SendTournamentChatAsync, ann.Login(), id, std::string("Good luck"), std::int64_t{0});
    ASSERT_THAT(first.Value.value(), SizeIs(1));
    const std::int64_t seen = first.Value->back().ID;
    Client->Ask(Message::SendTournamentChatAsync, ann.Login(), id, std::string("<b>Have fun</b>"), seen);
    const auto after = Client->Ask(Message::GetTournamentChatAsync, ann.Login(), id, seen, 21);
    ASSERT_THAT(after.Value.value(), SizeIs(1));
    EXPECT_EQ(after.Value->front().Message, "<b>Have fun</b>");
    EXPECT_EQ(after.Value->front().TournamentID, id);
    EXPECT_SERVER_ERROR(
        Client->Ask(Message::SendTournamentChatAsync, dan.Login(), id, std::string("hi"), std::int64_t{0}),
        TournamentPlayerKeyNotFound);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetTournamentChatAsync, dan.Login(), id, std::int64_t{0}, 21),
                        TournamentKeyNotFound);
    (void)bob;
    (void)cat;
}

TEST_F(TournamentsTest, AtItsStartDateATournamentStartsOrIsCancelledAndRefunded) {
    const auto& [ann, bob, cat, dan] = std::tie(People[0], People[1], People[2], People[3]);
    const int full = Create(ann, TournamentType::SingleElimination, 2, true, 10);
    Join(bob, full);
    const int lonely = Create(cat, TournamentType::SingleElimination, 2, true, 10);
    const int costOfLonely = Details(cat, lonely).CreationCost;
    const auto process = [&](DateTime at) {
        std::vector<std::function<void()>> after;
        Core().Db.Write([&](server::Transaction& db) { server::Tournaments(Core(), db, after).Process(at); });
    };
    process(TimeZk::UtcNow() + TimeSpan::FromMinutes(30));
    EXPECT_EQ(Details(ann, full).State, TournamentState::WaitingForPlayers);
    process(TimeZk::UtcNow() + TimeSpan::FromHours(3));
    const Tournament started = Details(ann, full);
    EXPECT_EQ(started.State, TournamentState::Playing);
    // Two players in a bracket for four: each has a free pass, and they meet in the final.
    ASSERT_THAT(started.Games, SizeIs(3));
    EXPECT_TRUE(started.Games[0].IsBye() && started.Games[1].IsBye());
    ASSERT_THAT(Playing(started), SizeIs(1));
    EXPECT_EQ(Playing(started)[0].RoundNumber, 1);
    // Cat alone: her tournament is called off, and her fee and its cost come back.
    EXPECT_EQ(Details(cat, lonely).State, TournamentState::Cancelled);
    EXPECT_EQ(Balance(cat), kStartingCoins);
    EXPECT_GT(costOfLonely, 0);
    (void)dan;
}

TEST_F(TournamentsTest, OnlyAWaitingTournamentIsDeletedAndOnlyByItsHost) {
    const auto& [ann, bob, cat, dan] = std::tie(People[0], People[1], People[2], People[3]);
    const int id = Create(ann, TournamentType::SingleElimination, 2, true);
    Join(bob, id);
    ASSERT_FALSE(Client->Ask(Message::DeclineTournamentAsync, bob.Login(), id).Error);
    EXPECT_EQ(Details(ann, id).Players.at(bob.ID).State, TournamentPlayerState::Declined);
    EXPECT_SERVER_ERROR(Client->Ask(Message::DeleteTournamentAsync, bob.Login(), id), PermissionDenied);
    Join(cat, id);
    const int started = Create(ann, TournamentType::SingleElimination, 2, true, 10);
    Join(dan, started);
    ASSERT_FALSE(Client->Ask(Message::StartTournamentAsync, ann.Login(), started, false).Error);
    EXPECT_SERVER_ERROR(Client->Ask(Message::DeleteTournamentAsync, ann.Login(), started),
                        CannotDeleteStartedTournament);
    ASSERT_FALSE(Client->Ask(Message::DeleteTournamentAsync, ann.Login(), id).Error);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetTournamentDetailsAsync, ann.Login(), id, std::optional<std::int64_t>()),
                        TournamentKeyNotFound);
}

TEST_F(TournamentsTest, ThoseWhoFollowATournamentAreToldOfEveryChangeToIt) {
    const auto& [ann, bob, cat, dan] = std::tie(People[0], People[1], People[2], People[3]);
    const int id = Create(ann, TournamentType::SingleElimination, 1, false);
    ASSERT_FALSE(Client->Ask(Message::InvitePlayerToTournamentAsync, ann.Login(), id, std::vector{bob.ID}).Error);

    // A private tournament is followed only by those it names.
    SocketClient outsider(Port(), cat.Cookie());
    EXPECT_FALSE(outsider.Ask(Message::SubscribeAsync, std::vector<std::string>{fmt::format("Tournament_{}", id)})
                     .Value->empty());
    SocketClient follower(Port(), bob.Cookie());
    ASSERT_TRUE(follower.Ask(Message::SubscribeAsync, std::vector<std::string>{fmt::format("Tournament_{}", id)})
                    .Value->empty());

    Join(bob, id);
    EXPECT_EQ(ChangedTournament(follower), id);
    ASSERT_FALSE(Client->Ask(Message::StartTournamentAsync, ann.Login(), id, false).Error);
    EXPECT_EQ(ChangedTournament(follower), id);

    // A game that ends is recorded when the tournament is next brought up to date, and that is told too; a read
    // that changes nothing tells nothing.
    const Tournament t = Details(ann, id);
    ASSERT_THAT(Playing(t), SizeIs(1));
    Lose(Playing(t)[0], ann.ID);
    EXPECT_EQ(Details(bob, id).State, TournamentState::Finished);
    EXPECT_EQ(ChangedTournament(follower), id);
    Details(bob, id);
    EXPECT_FALSE(follower.NextPush(std::chrono::milliseconds(300)));
    (void)dan;
}

TEST_F(TournamentsTest, AFreeOpenTournamentWaitingRaisesTheEntryFeeOfTheNextOfItsPace) {
    const auto& [ann, bob, cat, dan] = std::tie(People[0], People[1], People[2], People[3]);
    const bool realTime = Rules().RealTimeGame;
    const auto minimum = [&](bool pace) { return Client->Ask(Message::OpenTournamentsStatusAsync, pace).Value; };
    EXPECT_EQ(minimum(realTime), 0);
    const int free = Create(ann, TournamentType::SingleElimination, 2, true);
    EXPECT_EQ(minimum(realTime), server::Tournaments::kEntryFeeBesideAFreeOne);
    EXPECT_EQ(minimum(!realTime), 0);

    GameStartSettings settings = Rules();
    const auto create = [&](int fee, int extra) {
        settings.CoinEntryFee = fee;
        settings.ExtraCoins = extra;
        return Client->Ask(Message::CreateTournamentAsync, bob.Login(), std::vector{bob.ID}, settings,
                           TournamentType::SingleElimination, 1, 2, 2, false, 1, true, std::optional<std::string>(),
                           TimeSpan::FromHours(2));
    };
    EXPECT_SERVER_ERROR(create(server::Tournaments::kEntryFeeBesideAFreeOne - 1, 0), EntryFeeTooLowForOpenTournament);
    Core().Db.Write(
        [&](server::Transaction& db) { server::Coins(db).Grant(bob.ID, 1000, server::CoinMovement::FreeGift); });
    // Enough extra coins waive the minimum.
    EXPECT_FALSE(create(0, Tournament::MinimumExtraCoinsToOverrideEntryFee).Error);

    // Once the free one has started, another free one may be made.
    for (const Account& who : {bob, cat, dan}) {
        Join(who, free);
    }
    ASSERT_FALSE(Client->Ask(Message::StartTournamentAsync, ann.Login(), free, false).Error);
    EXPECT_EQ(minimum(realTime), server::Tournaments::kEntryFeeBesideAFreeOne);  // the one with extra coins waits
}

TEST_F(TournamentsTest, ModsAreRefusedInPrivateTournaments) {
    GameStartSettings settings = Rules();
    settings.Mods.emplace(ModIDType(1), ModGame{.ModID = ModIDType(1)});
    const Account& ann = People[0];
    EXPECT_SERVER_ERROR(Client->Ask(Message::CreateTournamentAsync, ann.Login(), std::vector{ann.ID}, settings,
                                    TournamentType::SingleElimination, 1, 2, 2, false, 1, false,
                                    std::optional<std::string>(), TimeSpan::FromHours(2)),
                        CannotUseModsInPrivateTournaments);
    EXPECT_SERVER_ERROR(Client->Ask(Message::CreateTournamentAsync, ann.Login(), std::vector{ann.ID}, settings,
                                    TournamentType::SingleElimination, 1, 2, 2, false, 1, true,
                                    std::optional<std::string>(), TimeSpan::FromHours(2)),
                        ModKeyNotFound);
}

TEST_F(TournamentsTest, ATournamentListsAThousandAndTwentyFourPlayersHoweverManyRequestsInviteThem) {
    const auto& [ann, bob] = std::tie(People[0], People[1]);
    const int tournament = Create(ann, TournamentType::SingleElimination, 3, false);
    const std::vector<PlayerIDType> others = Core().Db.Write([](server::Transaction& db) {
        std::vector<PlayerIDType> made;
        for (int n = 0; n < 1023; ++n) {
            made.push_back(server::Accounts(db).Create({}).ID());
        }
        return made;
    });
    const auto invite = [&](std::vector<PlayerIDType> players) {
        return Client->Ask(Message::InvitePlayerToTournamentAsync, ann.Login(), tournament, players);
    };
    // Ann and the 1,023 others fill it; then one more, in a request of its own, is refused.
    ASSERT_FALSE(invite(others).Error);
    EXPECT_TRUE(invite({bob.ID}).Is(ErrorTypes::TooManyPlayersInvitedToTournament));
    EXPECT_FALSE(invite({others.front()}).Error) << "one invited already changes nothing";
    EXPECT_EQ(Core().Db.Read([&](server::Transaction& db) {
        return *db.Integer("SELECT COUNT(*) FROM tournament_players WHERE tournament = ?", {std::int64_t{tournament}});
    }),
              1024);
}

TEST_F(TournamentsTest, ChatInGamesRoomsAndTournamentsTakesTheDaysRoomOfTheAccountAndOfTheAddress) {
    // The clock stands at noon, so the room comes back in 12 h, and moves a second for each request to keep within
    // the budget of writes.
    ManualClock clock;
    const auto& [ann, bob] = std::tie(People[0], People[1]);
    const GameIDType game = GamesTest::Create(ann, {InviteOf(ann), InviteOf(bob)});
    const int tournament = Create(ann, TournamentType::SingleElimination, 3, false);
    const std::string message(900, 'c');
    const std::vector<std::pair<std::string, std::function<Reply<>(PostClient&)>>> chats{
        {"a game",
         [&](PostClient& from) -> Reply<> {
             return from.Ask(Message::SendChatAsync, ann.Login(), game, message, NoTeam, std::optional<PlayerIDType>(),
                             std::int64_t{0}, std::int64_t{0}, std::optional<Message::PrivateChatViews>());
         }},
        {"a chat room",
         [&](PostClient& from) -> Reply<> {
             return from.Ask(Message::SendChatRoomMessageAsync, ann.Login(), int{ChatRoomMessage::GlobalChatRoomID},
                             message);
         }},
        {"a tournament",
         [&](PostClient& from) -> Reply<> {
             return from.Ask(Message::SendTournamentChatAsync, ann.Login(), tournament, message, std::int64_t{0});
         }},
    };
    struct Room {
        const server::DailyRoom& Budget;
        std::string Spender;
        std::string Words;
    };
    for (const Room& room :
         {Room{server::kChatOfAnAccount, std::to_string(ann.ID.GetValue()), "chat messages from you"},
          Room{server::kChatFromAnAddress, server::AddressKey("127.0.0.1"), "chat messages from your address"}}) {
        SCOPED_TRACE(room.Words);
        Core().Db.Write([&](server::Transaction& db) {
            db.Execute("DELETE FROM daily_room");
            // A message's room is left today, and no more.
            server::SpendDailyRoom(db, room.Budget, room.Spender, room.Budget.MostBytes - 1000, TimeZk::UtcNow());
        });
        for (const auto& [where, chat] : chats) {
            clock.Advance(TimeSpan::FromSeconds(1));
            EXPECT_FALSE(chat(*Client).Error) << where << ": the first fits";
            Core().Db.Write([&](server::Transaction& db) {
                db.Execute("UPDATE daily_room SET bytes = bytes - ?", {std::int64_t{900}});
            });
        }
        Core().Db.Write([&](server::Transaction& db) {
            db.Execute("UPDATE daily_room SET bytes = bytes + ?", {std::int64_t{900}});
        });
        for (const auto& [where, chat] : chats) {
            clock.Advance(TimeSpan::FromSeconds(1));
            EXPECT_THAT(
                ServerRefusals::ForThePlayer(
                    chat(*Client).Error.value_or(ServerException(ErrorTypes::ServerError)).ExtraInfo.value_or("")),
                Optional(fmt::format("The server takes no more {} today; try again in 12 h", room.Words)))
                << where;
        }
    }
    // The address's room spent, the same player chats from another.
    PostClient elsewhere(Port(), "127.0.0.2");
    for (const auto& [where, chat] : chats) {
        clock.Advance(TimeSpan::FromSeconds(10));
        EXPECT_FALSE(chat(elsewhere).Error) << where;
    }
}

}  // namespace
}  // namespace quorvel::test
