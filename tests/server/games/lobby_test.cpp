#include <chrono>
#include <functional>

#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/games/end/game_results.hpp"
#include "server/games/lobby/seat_prerequisites.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/game/color_distance.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/players/invited_address.hpp"
#include "shared/protocol/progress/point_values.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/server/games/game_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using testing::UnorderedElementsAre;

class Lobby : public GamesTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    const Account Cat = MakeAccount("cat@example.org", "Cat");

    std::vector<GamePlayerState> States(GameIDType game) {
        std::vector<GamePlayerState> states;
        const GameZk details = Details(Ann, game);
        for (const GamePlayer& seat : Values(details.Players)) {
            states.push_back(seat.State);
        }
        return states;
    }

    std::vector<int> YourTurn(const Account& who) {
        auto reply = Client->Ask(Message::GetMyGamesAsync, who.Login(),
                                 MyGamesFilters{MyGamesFilterType::YourTurn, 100, MyGamesSort::Actionable}, false, 0,
                                 true, true);
        std::vector<int> ids;
        for (const GameInfo& game : reply.Require().Games) {
            ids.push_back(game.GameID.GetValue());
        }
        return ids;
    }
};

TEST_F(Lobby, AGameWaitsForItsInviteesAndStartsWhenTheLastAccepts) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), AI()});
    EXPECT_EQ(StateOf(Ann, game), GameState::WaitingForPlayers);
    const auto created = [&](const Account& who) {
        return Core().Db.Read([&](server::Transaction& db) {
            return server::Accounts(db).Get(who.ID).Player.Achievements.IsEnabled(AchievementEnum::CreatedGame);
        });
    };
    EXPECT_TRUE(created(Ann)) << "a first game of one's own earns its achievement";
    EXPECT_FALSE(created(Bob));
    EXPECT_THAT(States(game),
                ElementsAre(GamePlayerState::Playing, GamePlayerState::Invited, GamePlayerState::Playing));
    EXPECT_THAT(YourTurn(Bob), ElementsAre(game.GetValue()));
    EXPECT_THAT(YourTurn(Ann), IsEmpty());

    // Nobody else may join in the invitee's place, or look inside once it runs.
    EXPECT_SERVER_ERROR(Client->Ask(Message::AcceptGameAsync, Cat.Login(), game, std::optional<GameColor>(), false),
                        NotInGame);

    Accept(Bob, game);
    EXPECT_TRUE(Core().Db.Read([&](server::Transaction& db) {
        return server::Accounts(db).Get(Ann.ID).Player.Achievements.IsEnabled(AchievementEnum::Invited1Friend);
    })) << "the host's invitation was accepted";
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetLatestGameInfoAuthenticatedAsync, Cat.Login(), game), NotInGame);
    EXPECT_EQ(StateOf(Ann, game), GameState::Playing);
    EXPECT_THAT(States(game),
                ElementsAre(GamePlayerState::Playing, GamePlayerState::Playing, GamePlayerState::Playing));
    // The AI has given its orders; the humans have yet to.
    EXPECT_THAT(YourTurn(Ann), ElementsAre(game.GetValue()));
    EXPECT_THAT(YourTurn(Bob), ElementsAre(game.GetValue()));
    EXPECT_SERVER_ERROR(Client->Ask(Message::AcceptGameAsync, Bob.Login(), game, std::optional<GameColor>(), false),
                        InvalidGameState);
}

TEST_F(Lobby, TheHostsSeatNamedAsWhoeverPlaysHereIsTheHostsAndNoAddressToWaitFor) {
    // A template's seats name the host as whoever plays on the device, as a template made offline does.
    const GameIDType game = Create(Ann, {{.InviteString = PlayerInvite::LocalNonSignedInPlayer}, InviteOf(Bob)});
    EXPECT_EQ(Core().Db.Read([&](server::Transaction& db) {
        return *db.Integer("SELECT count(*) FROM game_email_invites WHERE game = ?", {server::Id(game)});
    }),
              0);
    Accept(Bob, game);
    EXPECT_EQ(StateOf(Ann, game), GameState::Playing) << "the last invitee's accept starts the game";
}

TEST_F(Lobby, AColourInUseIsRefusedAndTheGameStaysAsItWas) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    const GameColor annsColour = Details(Ann, game).Players.at(Ann.ID).Color.value();
    EXPECT_SERVER_ERROR(Client->Ask(Message::AcceptGameAsync, Bob.Login(), game, std::optional(annsColour), false),
                        ColorInUse);
    EXPECT_THAT(States(game), ElementsAre(GamePlayerState::Playing, GamePlayerState::Invited));

    std::optional<GameColor> other;
    for (const GameColor color : Details(Ann, game).ColorsAvailable()) {
        other = color;
    }
    ASSERT_TRUE(other);
    ASSERT_FALSE(Client->Ask(Message::AcceptGameAsync, Bob.Login(), game, other, false).Error);
    EXPECT_EQ(Details(Bob, game).Players.at(Bob.ID).Color, other);
}

// The guest's own colour looks like the host's (two greens, dark and light blue): one far from every colour taken is
// given instead, for this game only, and the bot's and the third player's stand apart too.
TEST_F(Lobby, APlayerWhoseColourLooksLikeOneTakenGetsOneThatStandsApart) {
    const auto named = [](const std::string& name) {
        for (const GameColor& color : GameColor::AllColors()) {
            if (color.Name() == name) {
                return color;
            }
        }
        throw std::invalid_argument(name);
    };
    const auto prefer = [&](const Account& who, const std::string& color) {
        Core().Db.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            server::Account account = accounts.Get(who.ID);
            account.Player.DefaultColor = named(color);
            accounts.Save(account);
        });
    };
    prefer(Cat, "Red");
    for (const auto& [host, guest] : {std::pair("Green", "Dark Green"), std::pair("Blue", "Light Blue")}) {
        prefer(Ann, host);
        prefer(Bob, guest);
        for (int round = 0; round < 8; ++round) {
            const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), InviteOf(Cat), AI()});
            Accept(Bob, game);
            Accept(Cat, game);
            const GameZk details = Details(Ann, game);
            EXPECT_EQ(details.Players.at(Ann.ID).Color, named(host));
            EXPECT_NE(details.Players.at(Bob.ID).Color, named(guest));
            std::vector<GameColor> colors;
            for (const GamePlayer& seat : Values(details.Players)) {
                for (const GameColor& before : colors) {
                    EXPECT_GT(ColorDifference(*seat.Color, before), kColorsLookAlike)
                        << seat.Color->Name() << " beside " << before.Name();
                }
                colors.push_back(*seat.Color);
            }
        }
    }
    EXPECT_EQ(
        Core().Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(Bob.ID); }).Player.DefaultColor,
        named("Light Blue"))
        << "the account keeps its colour";
}

TEST_F(Lobby, OpenSeatsAreTakenByTeamAndTheFullGameStarts) {
    const GameIDType game =
        Create(Ann, {InviteOf(Ann, TeamIDType(0)), Open(TeamIDType(0)), AI(TeamIDType(1)), AI(TeamIDType(1))});
    auto open = Client->Ask(Message::GetOpenGamesAsync, Bob.Login());
    ASSERT_THAT(open.Require().Games, testing::SizeIs(1));
    EXPECT_THAT(Client->Ask(Message::GetOpenGamesAsync, Ann.Login()).Require().Games, IsEmpty());

    EXPECT_SERVER_ERROR(Client->Ask(Message::AcceptOpenSeatAsync, Bob.Login(), game, std::optional<GameColor>(),
                                    TeamIDType(1), std::optional<SlotType>(), false),
                        NoOpenSeatsAvailableMatchingTeamAndSlot);
    ASSERT_FALSE(Client
                     ->Ask(Message::AcceptOpenSeatAsync, Bob.Login(), game, std::optional<GameColor>(), TeamIDType(0),
                           std::optional<SlotType>(), false)
                     .Error);
    EXPECT_EQ(StateOf(Bob, game), GameState::Playing);
    EXPECT_TRUE(Details(Bob, game).Players.at(Bob.ID).WasOpenSeat);
    EXPECT_SERVER_ERROR(Client->Ask(Message::AcceptOpenSeatAsync, Cat.Login(), game, std::optional<GameColor>(),
                                    TeamIDType(0), std::optional<SlotType>(), false),
                        InvalidGameState);
}

TEST_F(Lobby, AnOpenSeatIsTakenOnlyByAPlayerWhoMeetsWhatTheHostDemands) {
    using ID = OpenSeatPrerequisiteEnum;
    const auto change = [&](const Account& who, const std::function<void(Player&)>& edit) {
        Core().Db.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            server::Account account = accounts.Get(who.ID);
            edit(account.Player);
            accounts.Save(account);
        });
    };
    change(Ann, [](Player& player) { player.Flags.Enable(PlayerFlags::CanUseOpenSeatPrerequisites); });
    GameStartSettings settings = Rules();
    settings.OpenSeatPrerequisites = {OpenSeatPrerequisite::MinMax(ID::Level, 5, std::nullopt),
                                      OpenSeatPrerequisite::MinMax(ID::NumberOfGamesIn, std::nullopt, 3)};
    const GameIDType game = Create(
        Ann, {InviteOf(Ann, TeamIDType(0)), Open(TeamIDType(0)), AI(TeamIDType(1)), AI(TeamIDType(1))}, settings);
    const auto take = [&](const Account& who) {
        return Client->Ask(Message::AcceptOpenSeatAsync, who.Login(), game, std::optional<GameColor>(), TeamIDType(0),
                           std::optional<SlotType>(), false);
    };
    const auto refused = take(Bob);
    ASSERT_TRUE(refused.Error);
    EXPECT_EQ(refused.Error->ErrorType, ErrorTypes::DoNotMeetPrerequisite);
    EXPECT_THAT(refused.Error->ExtraInfo.value_or(""), testing::HasSubstr(R"("Player's level" must be at least 5.)"));
    EXPECT_EQ(StateOf(Ann, game), GameState::WaitingForPlayers);
    EXPECT_FALSE(Details(Ann, game).Players.contains(Bob.ID));

    const auto offered = [&](const Account& who) {
        return Client->Ask(Message::GetMyGamesAsync, who.Login(), MyGamesFilters(), false, 0, true, true)
            .Require()
            .OpenGameOpt;
    };
    EXPECT_FALSE(offered(Bob)) << "the menu offers no game that the player may not join";
    change(Bob, [](Player& player) { player.Level = 5; });
    ASSERT_TRUE(offered(Bob));
    EXPECT_EQ(offered(Bob)->GameID, game);
    EXPECT_FALSE(offered(Ann)) << "nor one that they are in";
    ASSERT_FALSE(take(Bob).Error);
    EXPECT_EQ(StateOf(Bob, game), GameState::Playing);
}

TEST_F(Lobby, TheOpenGamesLeaveOutAndCountThoseWhoseBootRatePrerequisiteTheReaderFails) {
    using ID = OpenSeatPrerequisiteEnum;
    Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account account = accounts.Get(Ann.ID);
        account.Player.Flags.Enable(PlayerFlags::CanUseOpenSeatPrerequisites);
        accounts.Save(account);
    });
    const auto withDemand = [&](std::vector<OpenSeatPrerequisite> demands) {
        GameStartSettings settings = Rules();
        settings.OpenSeatPrerequisites = std::move(demands);
        return Create(Ann, {InviteOf(Ann, TeamIDType(0)), Open(TeamIDType(0)), AI(TeamIDType(1)), AI(TeamIDType(1))},
                      settings);
    };
    const GameIDType strict = withDemand({OpenSeatPrerequisite::Max(ID::BootPercentage, 10)});
    const GameIDType lenient = withDemand({OpenSeatPrerequisite::Max(ID::BootPercentage, 50)});
    const GameIDType levelled = withDemand({OpenSeatPrerequisite::MinMax(ID::Level, 99, std::nullopt)});
    const auto listed = [&] {
        const GetOpenGamesResult open = Client->Ask(Message::GetOpenGamesAsync, Bob.Login()).Require();
        std::vector<GameIDType> ids;
        for (const GameInfo& game : open.Games) {
            ids.push_back(game.GameID);
        }
        return std::pair{ids, open};
    };

    auto [clean, cleanReply] = listed();
    EXPECT_THAT(clean, testing::UnorderedElementsAre(strict, lenient, levelled)) << "no boots, nothing hidden";
    EXPECT_EQ(cleanReply.GamesSkippedDueToBootPrereq, 0);

    // One boot in five finished games: 20%.
    Core().Db.Write([&](server::Transaction& db) {
        for (int game = 1; game <= 5; ++game) {
            db.Execute("INSERT INTO games_played (account, game, real_time, booted, finished) VALUES (?, ?, 0, ?, ?)",
                       {std::int64_t{Bob.ID.GetValue()}, std::int64_t{1000 + game}, std::int64_t{game == 1 ? 1 : 0},
                        std::int64_t{game}});
        }
    });
    auto [booted, bootedReply] = listed();
    EXPECT_THAT(booted, testing::UnorderedElementsAre(lenient, levelled))
        << "only the boot rate hides a game; other prerequisites are told when joining";
    EXPECT_EQ(bootedReply.BootPercentage, 20);
    EXPECT_EQ(bootedReply.GamesSkippedDueToBootPrereq, 1);
    EXPECT_EQ(bootedReply.GamesSkippedMessageOpt(), "1 game is being hidden due to your 20% boot rate");
}

TEST_F(Lobby, CreatingAGameOrTakingASeatEndsAVacationAndSaysSo) {
    const auto onVacation = [&](const Account& who) {
        return Core()
            .Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(who.ID); })
            .Player.IsOnVacation();
    };
    const std::vector<PlayerInvite> seats = {InviteOf(Ann, TeamIDType(0)), Open(TeamIDType(0)), AI(TeamIDType(1)),
                                             AI(TeamIDType(1))};
    const auto create = [&] { return Client->Ask(Message::CreateGameAsync, Ann.Login(), seats, 0, Rules()).Require(); };
    EXPECT_FALSE(create().VacationEnded) << "no vacation to end";

    ASSERT_FALSE(Client->Ask(Message::ChangeVacationStatusAsync, Ann.Login(), 10).Error);
    ASSERT_TRUE(onVacation(Ann));
    const CreateGameReturn created = create();
    EXPECT_TRUE(created.VacationEnded);
    EXPECT_FALSE(onVacation(Ann));

    ASSERT_FALSE(Client->Ask(Message::ChangeVacationStatusAsync, Bob.Login(), 10).Error);
    const AcceptOpenSeatReturn joined =
        Client
            ->Ask(Message::AcceptOpenSeatAsync, Bob.Login(), created.GameID, std::optional<GameColor>(), TeamIDType(0),
                  std::optional<SlotType>(), false)
            .Require();
    EXPECT_TRUE(joined.EndedVacation);
    EXPECT_FALSE(onVacation(Bob));
}

TEST_F(Lobby, APrerequisiteIsMetWithinItsBoundsAndAWinRateThatIsNotKnownMeetsNoMinimum) {
    using ID = OpenSeatPrerequisiteEnum;
    server::SeatCandidate candidate;
    candidate.Data.Level = 10;
    candidate.Data.BootPercentage = 20;
    candidate.WinPercentages[ID::Ranked1v1WinPercent] = 60;
    const struct {
        OpenSeatPrerequisite Demand;
        bool Met;
    } cases[] = {
        {OpenSeatPrerequisite::MinMax(ID::Level, 10, 10), true},
        {OpenSeatPrerequisite::MinMax(ID::Level, 11, std::nullopt), false},
        {OpenSeatPrerequisite::MinMax(ID::Level, std::nullopt, 9), false},
        {OpenSeatPrerequisite::Max(ID::BootPercentage, 20), true},
        {OpenSeatPrerequisite::Max(ID::BootPercentage, 19), false},
        {OpenSeatPrerequisite::Min(ID::Ranked1v1WinPercent, 60), true},
        {OpenSeatPrerequisite::Min(ID::Ranked2v2WinPercent, 0), false},
        {{.PrerequisiteID = ID::VantorOnly}, true},
        {{.PrerequisiteID = static_cast<ID>(999)}, false},
        // Nobody deposits coins on this server: only a demand of no coin games is met.
        {OpenSeatPrerequisite::Min(ID::CoinsDepositedOrPlayed, 0), true},
        {OpenSeatPrerequisite::Min(ID::CoinsDepositedOrPlayed, 1), false},
    };
    for (const auto& [demand, met] : cases) {
        SCOPED_TRACE(static_cast<int>(demand.PrerequisiteID));
        EXPECT_EQ(server::Meets(candidate, demand), met);
    }
    // A player who had deposited any coins would meet every such demand.
    candidate.Data.CoinsDeposited = 1;
    EXPECT_TRUE(server::Meets(candidate, OpenSeatPrerequisite::Min(ID::CoinsDepositedOrPlayed, 1'000'000)));
}

TEST_F(Lobby, StartingEarlyLeavesOutThoseWhoHaveNotAcceptedAndEvensOutTheTeamsWithOpenSeats) {
    const Account dan = MakeAccount("dan@example.org", "Dan");
    const Account eve = MakeAccount("eve@example.org", "Eve");
    const GameIDType game = Create(Ann, {InviteOf(Ann, TeamIDType(0)), InviteOf(Cat, TeamIDType(0)),
                                         InviteOf(Bob, TeamIDType(1)), InviteOf(dan, TeamIDType(1))});
    Accept(Cat, game);
    Accept(Bob, game);
    // Dan never answers: two against one until a seat is added to Bob's team.
    EXPECT_FALSE(Client->Ask(Message::StartGameAsync, Ann.Login(), game, false).Require());
    EXPECT_EQ(StateOf(Ann, game), GameState::WaitingForPlayers);
    const GameZk waiting = Details(Ann, game);
    EXPECT_EQ(waiting.Players.at(dan.ID).State, GamePlayerState::Declined);
    ASSERT_EQ(waiting.OpenSeats.size(), 1U);
    EXPECT_EQ(waiting.OpenSeats[0].Team, TeamIDType(1));

    ASSERT_FALSE(Client
                     ->Ask(Message::AcceptOpenSeatAsync, eve.Login(), game, std::optional<GameColor>(), TeamIDType(1),
                           std::optional<SlotType>(), false)
                     .Error);
    EXPECT_EQ(StateOf(Ann, game), GameState::Playing) << "the game starts once the added seats fill";

    // With even teams it starts at once; with too few who accepted it does not start at all.
    const GameIDType even =
        Create(Ann, {InviteOf(Ann, TeamIDType(0)), InviteOf(Bob, TeamIDType(1)), InviteOf(Cat, TeamIDType(1))});
    EXPECT_SERVER_ERROR(Client->Ask(Message::StartGameAsync, Ann.Login(), even, false), CannotStart);
    Accept(Bob, even);
    EXPECT_TRUE(Client->Ask(Message::StartGameAsync, Ann.Login(), even, false).Require());
    EXPECT_EQ(StateOf(Ann, even), GameState::Playing);
}

TEST_F(Lobby, APlayerWhomTheHostBlockedTakesNoOpenSeatEvenWithTheGamesNumber) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), Open()});
    ASSERT_FALSE(Client->Ask(Message::AddToBlackListAsync, Ann.Login(), Bob.ID).Error);
    EXPECT_SERVER_ERROR(Client->Ask(Message::AcceptOpenSeatAsync, Bob.Login(), game, std::optional<GameColor>(), NoTeam,
                                    std::optional<SlotType>(), false),
                        Blacklisted);
    EXPECT_THAT(States(game), ElementsAre(GamePlayerState::Playing));
}

TEST_F(Lobby, OnlyTheHostChangesInvitesStartsOrDeletesAndTheHostCannotLeave) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), InviteOf(Cat)});
    EXPECT_SERVER_ERROR(Client->Ask(Message::ChangePlayersFromLobbyAsync, Bob.Login(), game,
                                    std::vector{InviteOf(Ann), InviteOf(Bob)}, false),
                        NotHost);
    EXPECT_SERVER_ERROR(Client->Ask(Message::StartGameAsync, Bob.Login(), game, false), NotHost);
    EXPECT_SERVER_ERROR(Client->Ask(Message::DeleteGameFromLobbyAsync, Bob.Login(), game), NotHost);
    EXPECT_SERVER_ERROR(Client->Ask(Message::DeclineGameAsync, Ann.Login(), game, false), CannotDeclineYourOwnOpenGame);

    // Cat is taken off the list, and an AI put on it; Bob declines, and the host starts without him.
    ASSERT_FALSE(Client
                     ->Ask(Message::ChangePlayersFromLobbyAsync, Ann.Login(), game,
                           std::vector{InviteOf(Ann), InviteOf(Bob), AI()}, false)
                     .Error);
    EXPECT_SERVER_ERROR(Client->Ask(Message::AcceptGameAsync, Cat.Login(), game, std::optional<GameColor>(), false),
                        InvalidPlayerState);
    EXPECT_FALSE(Client->Ask(Message::DeclineGameAsync, Bob.Login(), game, false).Require());
    EXPECT_EQ(StateOf(Ann, game), GameState::Playing);

    const GameIDType other = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    ASSERT_FALSE(Client->Ask(Message::DeleteGameFromLobbyAsync, Ann.Login(), other).Error);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetGameDetailsAsync, Ann.Login(), other), ServerGameKeyNotFound);
    EXPECT_THAT(YourTurn(Bob), IsEmpty());
}

// Those invited have not opened the game: they hear of it, once, on the channel of their own list of games, which
// nobody else may hear.
TEST_F(Lobby, PlayersInvitedByTheHostHearOfTheGameOnTheirOwnChannel) {
    SocketClient bob(Port(), Bob.Cookie());
    SocketClient cat(Port(), Cat.Cookie());
    const std::string bobs = fmt::format("MyGames.{}", Bob.ID);
    const std::string cats = fmt::format("MyGames.{}", Cat.ID);
    EXPECT_THAT(*bob.Ask(Message::SubscribeAsync, std::vector{bobs}).Value, IsEmpty());
    EXPECT_THAT(*cat.Ask(Message::SubscribeAsync, std::vector{cats, bobs}).Value,
                ElementsAre(testing::Pair(bobs, ErrorTypes::PermissionDenied)));

    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), AI()});
    const Bytes update = Message::HandleGameUpdated.Frame(game, false, true, std::nullopt);
    EXPECT_EQ(bob.NextPush(), update);
    EXPECT_EQ(cat.NextPush(std::chrono::milliseconds(300)), std::nullopt);

    // Cat is invited later; Bob, who was already, hears nothing more of it.
    ASSERT_FALSE(Client
                     ->Ask(Message::ChangePlayersFromLobbyAsync, Ann.Login(), game,
                           std::vector{InviteOf(Ann), InviteOf(Bob), InviteOf(Cat)}, false)
                     .Error);
    EXPECT_EQ(cat.NextPush(), update);
    EXPECT_EQ(bob.NextPush(std::chrono::milliseconds(300)), std::nullopt);
}

// The link that a game's settings give is a page in a browser too: the game's name and players as text, and how to
// open it in the game, with nothing that the lobby keeps to its players.
TEST_F(Lobby, AGamesLinkOpensAPageOfTheGameInABrowser) {
    GameStartSettings settings = Rules();
    settings.Name = "<b>Ann's</b> game";
    settings.GameInviteCode = Client->Ask(Message::CreateGameInviteCodeAsync, Ann.Login()).Require().Code;
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), Open()}, settings);
    const auto page = [&](const std::string& target) {
        const auto answer = Client->Get(target);
        return std::pair{answer.Status, std::string(answer.Body.begin(), answer.Body.end())};
    };
    const auto [status, body] = page(fmt::format("/MultiPlayer?GameID={}", game));
    EXPECT_EQ(status, 200);
    EXPECT_THAT(body, testing::HasSubstr("<h1>&lt;b&gt;Ann&#39;s&lt;/b&gt; game</h1>"));
    EXPECT_THAT(body, testing::HasSubstr("Waiting for players to join."));
    EXPECT_THAT(body, testing::HasSubstr("2 players:<br>\nAnn (playing)<br>\nBob (invited)"));
    EXPECT_THAT(body, testing::HasSubstr("Go to a link"));
    EXPECT_THAT(body, testing::Not(testing::HasSubstr(*settings.GameInviteCode)));
    for (const std::string& target : {fmt::format("/MultiPlayer?GameID={}", game.GetValue() + 1),
                                      std::string("/MultiPlayer"), std::string("/MultiPlayer?GameID=x")}) {
        EXPECT_EQ(page(target).first, 404) << target;
    }
}

TEST_F(Lobby, PlayersJoinByInviteCodeAndTheHostStarts) {
    auto code = Client->Ask(Message::CreateGameInviteCodeAsync, Ann.Login()).Require();
    EXPECT_FALSE(code.GameID);
    EXPECT_FALSE(Client->Ask(Message::GetGameByInviteCodeAsync, Bob.Login(), code.Code).Require().GameID);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetGameByInviteCodeAsync, Bob.Login(), std::string("NOSUCHCODE")),
                        GameInviteCodeKeyNotFound);

    GameStartSettings settings = Rules();
    settings.GameInviteCode = code.Code;
    const GameIDType game = Create(Ann, {}, settings);
    EXPECT_SERVER_ERROR(Client->Ask(Message::CreateGameAsync, Ann.Login(), std::vector<PlayerInvite>(), 0, settings),
                        GameInviteCodeUsedAlready);
    settings.GameInviteCode = Client->Ask(Message::CreateGameInviteCodeAsync, Bob.Login()).Require().Code;
    EXPECT_SERVER_ERROR(Client->Ask(Message::CreateGameAsync, Ann.Login(), std::vector<PlayerInvite>(), 0, settings),
                        GameInviteCodeKeyNotFound);

    for (const Account* joiner : {&Bob, &Cat}) {
        const auto found = Client->Ask(Message::GetGameByInviteCodeAsync, joiner->Login(), code.Code).Require();
        ASSERT_EQ(found.GameID, game);
        ASSERT_FALSE(Client
                         ->Ask(Message::AcceptOpenSeatAsync, joiner->Login(), game, std::optional<GameColor>(), NoTeam,
                               std::optional<SlotType>(), false)
                         .Error);
    }
    EXPECT_EQ(StateOf(Ann, game), GameState::WaitingForPlayers);
    EXPECT_TRUE(Client->Ask(Message::StartGameAsync, Ann.Login(), game, false).Require());
    EXPECT_EQ(StateOf(Cat, game), GameState::Playing);
}

// The game's number is no secret, and its link opens its lobby for anyone: only a player who was given its code,
// or is seated, learns the code from it, and only they take a seat.
TEST_F(Lobby, OnlyThoseGivenTheCodeJoinAGameByInviteCode) {
    const std::string code = Client->Ask(Message::CreateGameInviteCodeAsync, Ann.Login()).Require().Code;
    GameStartSettings settings = Rules();
    settings.GameInviteCode = code;
    const GameIDType game = Create(Ann, {}, settings);
    const auto shownCode = [&](const Account& who) {
        return Client->Ask(Message::GetGameLinksAsync, who.Login(), game).Require().Settings->GameInviteCode;
    };
    const auto join = [&](const Account& who) {
        return Client->Ask(Message::AcceptOpenSeatAsync, who.Login(), game, std::optional<GameColor>(), NoTeam,
                           std::optional<SlotType>(), false);
    };
    EXPECT_EQ(shownCode(Ann), code);
    EXPECT_EQ(shownCode(Bob), std::nullopt);
    EXPECT_EQ(Client->Ask(Message::GetGameSettingsAsync, game).Require().GameInviteCode, std::nullopt);
    EXPECT_SERVER_ERROR(join(Bob), PermissionDeniedToGameInviteCode);
    EXPECT_THAT(States(game), SizeIs(1));

    ASSERT_EQ(Client->Ask(Message::GetGameByInviteCodeAsync, Bob.Login(), code).Require().GameID, game);
    EXPECT_EQ(shownCode(Bob), code);
    ASSERT_FALSE(join(Bob).Error);
    EXPECT_SERVER_ERROR(join(Cat), PermissionDeniedToGameInviteCode);
    EXPECT_THAT(States(game), ElementsAre(GamePlayerState::Playing, GamePlayerState::Playing));
}

TEST_F(Lobby, AnInvitationByAddressWaitsForItsAccount) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), {.InviteString = "dan@example.org"}});
    EXPECT_EQ(StateOf(Ann, game), GameState::WaitingForPlayers);
    const Account dan = MakeAccount("dan@example.org", "Dan");
    EXPECT_THAT(YourTurn(dan), ElementsAre(game.GetValue()));
    Accept(dan, game);
    EXPECT_EQ(StateOf(Ann, game), GameState::Playing);
}

// A seat that waits for its address to sign up shows to the game's players on its team and slot, named by the
// address only to the host who typed it; an onlooker is told of no such seat.
TEST_F(Lobby, AnInvitationByAddressShowsAsASeatToThePlayersAndItsAddressToTheHostAlone) {
    const GameIDType game = Create(Ann, {InviteOf(Ann, TeamIDType(0)),
                                         InviteOf(Bob, TeamIDType(1)),
                                         {.InviteString = "dan@example.org", .Team = TeamIDType(1)},
                                         {.InviteString = "eve@example.org", .Team = TeamIDType(0)}});
    struct Shown {
        std::vector<std::string> Names;
        std::vector<TeamIDType> Teams;
        std::vector<std::string> Listed;
        /// The profiles of a refresh that asks for them without the game.
        std::vector<std::string> Profiled;
    };
    const auto shown = [&](const Account& who) {
        Shown seen;
        const GameLinksReturn links = Client->Ask(Message::GetGameLinksAsync, who.Login(), game).Require();
        for (const GamePlayerPlayer& profile : links.PlayerReferences) {
            if (InvitedAddress::IsSeat(profile.PlayerID)) {
                seen.Names.push_back(profile.DisplayName);
                const GamePlayer& seat = links.GameDetails.Players.at(profile.PlayerID);
                EXPECT_EQ(seat.State, GamePlayerState::Invited);
                seen.Teams.push_back(seat.Team);
            }
        }
        EXPECT_EQ(Details(who, game).Players.size(), links.GameDetails.Players.size());
        const GameDetailsAndChat profiles =
            Client
                ->Ask(Message::GameRefreshAsync, who.Login(), game, false, false, std::int64_t{0}, std::int64_t{0},
                      true, std::optional<Message::PrivateChatViews>())
                .Require();
        EXPECT_FALSE(profiles.GameDetails);
        for (const GamePlayerPlayer& profile : profiles.PlayerReferences) {
            if (InvitedAddress::IsSeat(profile.PlayerID)) {
                seen.Profiled.push_back(profile.DisplayName);
            }
        }
        auto lists =
            Client->Ask(Message::GetMyGamesAsync, who.Login(),
                        MyGamesFilters{MyGamesFilterType::All, 100, MyGamesSort::Actionable}, false, 0, false, false);
        for (const GameInfo& info : lists.Require().Games) {
            for (const GameInfoPlayer& seat : info.Players) {
                if (info.GameID == game && InvitedAddress::IsSeat(seat.PlayerID)) {
                    seen.Listed.push_back(seat.Name);
                }
            }
        }
        return seen;
    };
    const Shown host = shown(Ann);
    EXPECT_THAT(host.Names, ElementsAre("dan@example.org", "eve@example.org"));
    EXPECT_THAT(host.Teams, ElementsAre(TeamIDType(1), TeamIDType(0)));
    EXPECT_THAT(host.Listed, ElementsAre("dan@example.org", "eve@example.org"));
    EXPECT_THAT(host.Profiled, ElementsAre("dan@example.org", "eve@example.org"));
    const Shown invitee = shown(Bob);
    EXPECT_THAT(invitee.Names, ElementsAre("", ""));
    EXPECT_THAT(invitee.Listed, ElementsAre("", ""));
    EXPECT_THAT(invitee.Profiled, ElementsAre("", ""));
    const GameZk onlooker = Client->Ask(Message::GetGameDetailsAsync, Cat.Login(), game).Require();
    EXPECT_EQ(onlooker.Players.size(), 2U);
    EXPECT_TRUE(shown(Cat).Profiled.empty()) << "an onlooker is told of no such seat";

    // Bob's answer does not start the game while the addresses are still waited for.
    Accept(Bob, game);
    EXPECT_EQ(StateOf(Ann, game), GameState::WaitingForPlayers);

    // The host's list from a device that names a seat by its number keeps that address; one left out goes.
    std::vector<PlayerInvite> kept{InviteOf(Ann, TeamIDType(0)), InviteOf(Bob, TeamIDType(1))};
    for (const auto& [id, seat] : Details(Ann, game).Players) {
        if (InvitedAddress::IsSeat(id) && seat.Team == TeamIDType(1)) {
            kept.push_back({.InviteString = fmt::format("{}", id), .Team = TeamIDType(0)});
        }
    }
    ASSERT_THAT(kept, SizeIs(3));
    ASSERT_FALSE(Client->Ask(Message::ChangePlayersFromLobbyAsync, Ann.Login(), game, kept, false).Error);
    EXPECT_THAT(shown(Ann).Names, ElementsAre("dan@example.org"));
    EXPECT_THAT(shown(Ann).Teams, ElementsAre(TeamIDType(0)));

    // She signs up and takes that seat, which the host's list hears at once; her answer starts the game.
    SocketClient hosts(Port(), Ann.Cookie());
    ASSERT_THAT(*hosts.Ask(Message::SubscribeAsync, std::vector{fmt::format("MyGames.{}", Ann.ID)}).Value, IsEmpty());
    const Account dan = MakeAccount("dan@example.org", "Dan");
    EXPECT_THAT(YourTurn(dan), ElementsAre(game.GetValue()));
    EXPECT_EQ(hosts.NextPush(), Message::HandleGameUpdated.Frame(game, false, true, std::nullopt));
    EXPECT_TRUE(shown(Ann).Names.empty());
    EXPECT_EQ(Details(Ann, game).Players.at(dan.ID).Team, TeamIDType(0));
    Accept(dan, game);
    EXPECT_EQ(StateOf(Ann, game), GameState::Playing);
}

// The host who starts the game without an address that was invited leaves it out, as any invitation not answered.
TEST_F(Lobby, AGameStartedByItsHostLeavesOutTheAddressesThatNobodySignedUpWith) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), {.InviteString = "dan@example.org"}});
    Accept(Bob, game);
    EXPECT_EQ(StateOf(Ann, game), GameState::WaitingForPlayers);
    EXPECT_TRUE(Client->Ask(Message::StartGameAsync, Ann.Login(), game, false).Require());
    EXPECT_EQ(StateOf(Ann, game), GameState::Playing);
    const Account dan = MakeAccount("dan@example.org", "Dan");
    EXPECT_THAT(YourTurn(dan), IsEmpty());
    EXPECT_FALSE(Details(Ann, game).Players.contains(dan.ID));
}

TEST_F(Lobby, APlayerBroughtByAnInvitationToTheirAddressNamesTheirInviterWhoEarnsTheAchievementsOfBringingThem) {
    const auto record = [&](const Account& who) {
        return Core().Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(who.ID).Player; });
    };
    std::vector<PlayerInvite> invites{InviteOf(Ann)};
    for (int i = 1; i <= 5; ++i) {
        invites.push_back({.InviteString = fmt::format("new{}@example.org", i)});
    }
    Create(Ann, invites);
    std::vector<Account> brought;
    for (int i = 1; i <= 5; ++i) {
        EXPECT_FALSE(record(Ann).Achievements.IsEnabled(AchievementEnum::Invited5Friends));
        brought.push_back(MakeAccount(fmt::format("new{}@example.org", i), fmt::format("New {}", i)));
        EXPECT_THAT(YourTurn(brought.back()), SizeIs(1));
    }
    EXPECT_TRUE(record(Ann).Achievements.IsEnabled(AchievementEnum::Invited5Friends));
    EXPECT_FALSE(record(Ann).Achievements.IsEnabled(AchievementEnum::Invited15Friends));
    EXPECT_EQ(record(brought.front()).InvitedBy, Ann.ID);
    // An invitation from somebody else later does not change who brought them.
    Create(Bob, {InviteOf(Bob), InviteOf(brought.front())});
    YourTurn(brought.front());
    EXPECT_EQ(record(brought.front()).InvitedBy, Ann.ID);
    EXPECT_FALSE(record(Bob).InvitedBy);

    // The one brought reaches level 15: their inviter earns it.
    Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account account = accounts.Get(brought.front().ID);
        account.Player.Level = 14;
        account.Player.PointsThisLevel = PointValues::Get(14).Points - 1;
        ASSERT_TRUE(server::EarnAchievement(db, account, AchievementEnum::Rated1Map, std::nullopt));
        accounts.Save(account);
    });
    EXPECT_EQ(record(brought.front()).Level, 15);
    EXPECT_TRUE(record(Ann).Achievements.IsEnabled(AchievementEnum::InvitedReachedLevel15));
    EXPECT_FALSE(record(Ann).Achievements.IsEnabled(AchievementEnum::InvitedReachedLevel30));
}

TEST_F(Lobby, InvitationsThatBreakTheRulesAreRefused) {
    EXPECT_SERVER_ERROR(Client->Ask(Message::CreateGameAsync, Ann.Login(), std::vector{InviteOf(Ann)}, 0, Rules()),
                        TooFewPlayers);
    EXPECT_SERVER_ERROR(Client->Ask(Message::CreateGameAsync, Ann.Login(),
                                    std::vector<PlayerInvite>{InviteOf(Ann), {.InviteString = "999999"}}, 0, Rules()),
                        InvalidPlayer);
    GameStartSettings elsewhere = Rules();
    elsewhere.MapID = MapIDType(1);
    EXPECT_SERVER_ERROR(
        Client->Ask(Message::CreateGameAsync, Ann.Login(), std::vector{InviteOf(Ann), InviteOf(Bob)}, 0, elsewhere),
        ServerMapKeyNotFound);
    EXPECT_SERVER_ERROR(
        Client->Ask(Message::CreateGameAsync, Auth(), std::vector{InviteOf(Ann), InviteOf(Bob)}, 0, Rules()),
        AuthFailed);
}

}  // namespace
}  // namespace quorvel::test
