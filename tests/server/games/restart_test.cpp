#include <numeric>

#include <gmock/gmock.h>

#include "shared/ai/bot_factory.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/server/games/game_fixture.hpp"
#include "tests/support/game_server/server_process.hpp"

namespace quorvel::test {
namespace {

using testing::IsEmpty;

/// The server as a program of its own on the fixture's files, so that it can be killed outright.
class KilledServer : public GamesTest {
protected:
    struct Player {
        PlayerIDType ID;
        Auth Login;
        std::string Cookie;
    };

    void Start() {
        Program.reset();
        Program = std::make_unique<ServerProcess>(
            Data.Path() / "killed",
            std::vector<std::string>{"--files", (Data.Path() / "files").string(), "--no-auto-games"});
        Wire = std::make_unique<PostClient>(Program->Port());
    }

    Player Silent(const std::string& name) {
        auto made = Wire->Ask(Message::CreateSilentAccountAsync, std::optional(name), std::optional(GameColor{3}),
                              Platform::Tests, std::optional<std::string>(), std::optional<std::string>(),
                              std::optional<Bytes>());
        const SignUpReturn& account = made.Require();
        const PlayerIDType id = account.PlayerInstance->ID;
        return {id, EncodedAuth::CreateSilent(id, account.AuthToken),
                fmt::format("Silent_{}|{}", id, account.AuthToken)};
    }

    GameZk Seen(const Player& who, GameIDType game) {
        GameZk zk = Wire->Ask(Message::GetGameDetailsAsync, who.Login, game).Require();
        zk.LinkSettings(std::make_shared<const GameSettings>(Wire->Ask(Message::GetGameSettingsAsync, game).Require()));
        zk.LinkMap(Map);
        return zk;
    }

    LatestGameInfo Latest(const Player& who, GameIDType game) {
        return Wire->Ask(Message::GetLatestGameInfoAuthenticatedAsync, who.Login, game).Require();
    }

    /// Commits what a bot would order for the seat; true when that played the turn.
    bool Commit(const Player& who, GameIDType game) {
        const GameZk zk = Seen(who, game);
        const LatestGameInfo latest = Latest(who, game);
        const OrderList orders =
            BotFactory::MakerOf(Bot::Prod2_0)()->GetOrders(BotFactory::CreateView(who.ID, zk, latest, nullptr));
        Wire->Ask(Message::SendOrdersAsync, who.Login, game, orders, latest.TurnNumber + 1, false, false).Require();
        return Seen(who, game).NumberOfTurns > latest.TurnNumber;
    }

    /// What a player is shown of a game: its players and their states, the turns and standings, orders and chat.
    std::string Shown(const Player& who, GameIDType game) {
        const GameZk zk = Seen(who, game);
        std::string shown = fmt::format("{} turns, state {}\n", zk.NumberOfTurns, static_cast<int>(zk.State));
        for (const auto& [id, seat] : zk.Players) {
            shown += fmt::format("{} {} {} {}\n", id, static_cast<int>(seat.State), seat.HasCommittedOrders,
                                 seat.Team.GetValue());
        }
        if (zk.State == GameState::Playing) {
            const LatestGameInfo latest = Latest(who, game);
            shown += SharedUtility::ByteArrayToHexString(SerializeBinaryHelper(latest.LatestStanding)) + '\n';
            shown += SharedUtility::ByteArrayToHexString(SerializeBinaryHelper(latest.ActiveOrders)) + '\n';
            std::vector<int> played(static_cast<std::size_t>(zk.NumberOfTurns));
            std::iota(played.begin(), played.end(), 0);
            auto turns = Wire->Ask(Message::GetTurnsAuthenticatedAsync, who.Login, game, std::optional(played));
            shown += SharedUtility::ByteArrayToHexString(SerializeBinaryHelper(turns.Require())) + '\n';
        }
        auto refreshed = Wire->Ask(Message::GameRefreshAsync, who.Login, game, true, false, std::int64_t{-1},
                                   std::int64_t{-1}, false, std::optional<Message::PrivateChatViews>());
        for (const GameMessage& message : refreshed.Require().Chat.value_or(std::vector<GameMessage>())) {
            shown += fmt::format("{}: {}\n", message.FromPlayerID, message.Message);
        }
        return shown;
    }

    std::unique_ptr<ServerProcess> Program;
    std::unique_ptr<PostClient> Wire;
};

TEST_F(KilledServer, KilledInTheMiddleOfGamesItGoesOnWhereItStoodAfterARestart) {
    Start();
    const Player ann = Silent("Ann");
    const Player bob = Silent("Bob");
    const Player cat = Silent("Cat");
    const PlayerInvite bot = AI();
    const auto invite = [](const Player& who) { return PlayerInvite{.InviteString = fmt::format("{}", who.ID)}; };

    // A game in its second turn that waits for Bob, who has orders in the making, with chat; and a lobby.
    const GameIDType game =
        Wire->Ask(Message::CreateGameAsync, ann.Login, std::vector{invite(ann), invite(bob), bot}, 0, Rules())
            .Require()
            .GameID;
    Wire->Ask(Message::AcceptGameAsync, bob.Login, game, std::optional<GameColor>(), false).Require();
    ASSERT_FALSE(Commit(ann, game));
    ASSERT_TRUE(Commit(bob, game));
    ASSERT_FALSE(Wire->Ask(Message::SendChatAsync, ann.Login, game, std::string("Your move"), NoTeam,
                           std::optional<PlayerIDType>(), std::int64_t{-1}, std::int64_t{-1},
                           std::optional<Message::PrivateChatViews>())
                     .Error);
    ASSERT_FALSE(Commit(ann, game));
    const LatestGameInfo bobsTurn = Latest(bob, game);
    const OrderList planned = BotFactory::MakerOf(Bot::Prod2_0)()->GetOrders(
        BotFactory::CreateView(bob.ID, Seen(bob, game), bobsTurn, nullptr));
    ASSERT_FALSE(Wire->Ask(Message::SendInProgressOrdersAsync, bob.Login, game,
                           std::optional(OrderList(planned.begin(), planned.begin() + 1)), 2)
                     .Error);
    const GameIDType lobby =
        Wire->Ask(Message::CreateGameAsync, cat.Login, std::vector{invite(cat), invite(ann), invite(bob)}, 0, Rules())
            .Require()
            .GameID;
    Wire->Ask(Message::AcceptGameAsync, ann.Login, lobby, std::optional<GameColor>(), false).Require();

    const std::vector<std::string> before{Shown(ann, game), Shown(bob, game), Shown(ann, lobby), Shown(cat, lobby)};
    EXPECT_THAT(before[0], testing::HasSubstr("Your move"));
    Program->Kill();
    Start();
    EXPECT_EQ(Shown(ann, game), before[0]);
    EXPECT_EQ(Shown(bob, game), before[1]);
    EXPECT_EQ(Shown(ann, lobby), before[2]);
    EXPECT_EQ(Shown(cat, lobby), before[3]);
    // Bob's orders in the making are his alone still.
    EXPECT_EQ(Latest(bob, game).ActiveOrders.value().size(), 1U);

    // The game plays on: Bob's commit is the last of the turn, and Ann, who listens, hears of it.
    SocketClient annSocket(Program->Port(), ann.Cookie);
    ASSERT_THAT(*annSocket.Ask(Message::SubscribeAsync, std::vector{fmt::format("Game.{}", game)}).Value, IsEmpty());
    EXPECT_TRUE(Commit(bob, game));
    EXPECT_EQ(Seen(ann, game).NumberOfTurns, 2);
    const Bytes update = Message::HandleGameUpdated.Frame(game, false, true, std::nullopt);
    std::optional<Bytes> pushed;
    while ((pushed = annSocket.NextPush()) && *pushed != update) {
    }
    EXPECT_TRUE(pushed) << "No push of the turn came";
    // And the lobby fills and starts.
    Wire->Ask(Message::AcceptGameAsync, bob.Login, lobby, std::optional<GameColor>(), false).Require();
    EXPECT_EQ(Seen(cat, lobby).State, GameState::Playing);
}

}  // namespace
}  // namespace quorvel::test
