/*
 * Pins the bytes of game and turn requests, the reading of their answers, and the arguments that
 * listeners get for pushed messages, all through a fake server. The fixture sends a request, takes
 * the recorded call back by the same declaration, and either compares its body or answers it with
 * raw bytes. Pushed messages go the other way: a framed body enters the client's message pump and
 * comes out in a listener.
 */
#include <gmock/gmock.h>

#include "shared/model/orders/all_orders.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using namespace Message;
using test::Hex;

constexpr GameIDType kRequestsGame(5);
constexpr PlayerIDType kRequestsPlayer(7);

class RequestsTest : public testing::Test {
protected:
    RequestsTest() {
        // Makes the flag the game's id as text, so `ExpectSent` can expect "5" for
        // `kRequestsGame`.
        Server.Client().LBFlagForGame = [](GameIDType game) { return game.ToString(); };
    }

    /// Sends the request for `kRequestsGame` without a login and checks its number and what follows the game's id.
    void ExpectSent(int type, const std::string& arguments, const auto& request, const auto&... args) {
        // The absent login is the 00 that leads the expected body; the reply callback is empty
        // because this call is not answered.
        request(std::nullopt, kRequestsGame, args..., [](auto) {});
        const auto call = Server.Take(request);
        EXPECT_EQ(call.Header.Type, MessageType(type));
        EXPECT_EQ(call.Body, Hex("00 #5 " + arguments)) << type;
        EXPECT_EQ(call.LBFlag, "5") << type;
    }

    template <class Declaration>
    auto ResultOf(std::string_view body, const Declaration& request, const auto&... args) {
        // The callback writes into this local by reference, so the answer has to arrive before the
        // function returns.
        Reply<typename Declaration::ResultType> reply;
        request(std::nullopt, kRequestsGame, args..., [&](auto received) { reply = std::move(received); });
        Server.Take(request).AnswerRaw(Hex(body));
        reply.ThrowIfError();
        return reply.Value;
    }

    /// The arguments that a listener gets for a pushed body.
    template <class Declaration>
    auto Heard(int type, const std::string& body, const Declaration& message) {
        // The listener is tied to this local and not to the fixture, as it captures `heard` by
        // reference and must not outlive it.
        const Lifetime lifetime;
        std::optional<typename Declaration::Arguments> heard;
        message.Listen(lifetime, [&](auto... args) { heard.emplace(args...); });
        const std::string frame = fmt::format("D000 00000080 #{} 00 00 00 #0 #0 ~0 ~0 #12 {}", type, body);
        Server.Client().Pump().OnReceiveMessage(Hex(frame));
        // Throws if the listener was not called, so a frame that is not delivered fails the test.
        return heard.value();
    }

    test::FakeServer Server;
};

TEST_F(RequestsTest, GameActions) {
    ExpectSent(64, "01 00", SurrenderAsync, true, false);
    ExpectSent(65, "#7 00 01", AcceptSurrenderAsync, kRequestsPlayer, false, true);
    ExpectSent(66, "01", VoteToEndGameAsync, true);
    ExpectSent(67, "#7 01", BootPlayerAsync, kRequestsPlayer, true);
    ExpectSent(68, "", TakeOverForAIAsync);
    ExpectSent(75, "", BeginFirstTurnAsync);
    ExpectSent(77, "", UnCommitAsync);

    // A login turns the leading 00 into 01 04 01 'me', a case that `ExpectSent` can't make since
    // it passes no login.
    UnCommitAsync(SessionAuth{"me"}, kRequestsGame, [](Reply<>) {});
    EXPECT_EQ(Server.Take(UnCommitAsync).Body, Hex("01 04 01 'me' #5"));
}

TEST_F(RequestsTest, OrdersPicksAndHistory) {
    // The null entry keeps its place when sent: the count is 2, the first order starts at 01 02
    // #9, and the null is the single 00 before #4.
    const OrderList orders{std::make_shared<GameOrderDeploy>(kRequestsPlayer, 3, TerritoryIDType(9)), nullptr};
    // An empty list is sent as 01 #0, while the absent list below is a bare 00.
    ExpectSent(71, "01 #0 #4 01 00", SendOrdersAsync, OrderList(), 4, true, false);
    ExpectSent(72, "00 #4", SendInProgressOrdersAsync, std::nullopt, 4);
    ExpectSent(72, "01 #2  01 02 #9 00 #3 #7 00 00  00 #4", SendInProgressOrdersAsync, orders, 4);
    ExpectSent(73, "00 00 01", SendTerritoryPicksAsync, std::nullopt, false, true);
    ExpectSent(74, "01 #1 #9", SendInProgressPicksAsync, std::vector{TerritoryIDType(9)});
    ExpectSent(76, "#7", GetTerritoryPicksAsync, kRequestsPlayer);
    ExpectSent(79, "00", GetTurnsAuthenticatedAsync, std::nullopt);
    ExpectSent(80, "01 #2 #-1 #0", GetGameStandingsAuthenticatedAsync, std::vector{-1, 0});
}

TEST_F(RequestsTest, ResultsKeepAbsentApartFromEmpty) {
    EXPECT_FALSE(ResultOf("00 00", BeginFirstTurnAsync));
    EXPECT_TRUE(ResultOf("01 01", SendInProgressPicksAsync, std::nullopt));
    // A count of -1 reads as no list, a count of 0 as an empty one.
    EXPECT_EQ(ResultOf("00 01 #-1", GetTerritoryPicksAsync, kRequestsPlayer), std::nullopt);
    EXPECT_EQ(ResultOf("00 01 #0", GetTerritoryPicksAsync, kRequestsPlayer), std::vector<TerritoryIDType>());

    const auto standings =
        ResultOf("00 01 #2  00  01 00 00 00 01 '{}' 00 00 00", GetGameStandingsAuthenticatedAsync, std::vector{1, 2});
    ASSERT_EQ(standings.value().size(), 2U);
    EXPECT_FALSE(standings->front());
    EXPECT_EQ(standings->back().value().MetadataOpt, "{}");
}

TEST_F(RequestsTest, PushedMessages) {
    EXPECT_EQ(Heard(228, "01 'a' 01 'b'", HandlePubTest), std::tuple("a", "b"));
    EXPECT_EQ(Heard(231, "01 '{}'", HandleGenericDown), std::tuple("{}"));
    EXPECT_EQ(Heard(289, "01 03 616263", HandlePing), std::tuple("abc"));
    EXPECT_EQ(Heard(287, "#1 01 'x' #7 08", HandleKelvBattleAttacked),
              std::tuple(1, "x", kRequestsPlayer, KelvBattleAttack::Mines));
    EXPECT_EQ(std::get<0>(Heard(230, "01 #0 ~0 00 00 01 '901' 01 'hi' 01 00", HandleChatRoomNewMessage)).value().ID,
              901);

    // Here the game's id takes four bytes, lowest first, so 05000000 is 5, unlike the #5 of the
    // requests.
    const auto [game, chat, nonChat, teammates] = Heard(229, "05000000 01 00 00", HandleGameUpdated);
    EXPECT_TRUE(game == kRequestsGame && chat && !nonChat && !teammates);

    // Read in order: battle 1, player 7, a present update of one byte AB, a present table whose
    // one entry gives player 7 rank 2, and two flags at 00.
    const auto [battle, from, update, ranks, gone, end] =
        Heard(285, "#1 #7 01 #1 AB 01 #1 #7 #2 00 00", HandleKelvBattleUpdated);
    EXPECT_TRUE(update == Bytes{0xAB} && ranks.value().at(kRequestsPlayer) == 2 && !gone && !end);

    const auto [slot, data] = Heard(298, "#3 01 00 00 01 #1 #8 #2 00 00 00 00 00", HandleClanWarTimeslotUpdate);
    EXPECT_EQ(data.value().HiddenQueued.at(TemplateIDType(8)), 2);
}

TEST(ClientMessageHandler, KnowsWhatCannotGoByHttp) {
    // The scan covers the unlisted types too, so a type wrongly held to be socket-only fails like
    // a missing one.
    for (int type = 0; type < 320; ++type) {
        const bool expected = std::ranges::count(std::array{226, 227, 232, 281, 283, 286}, type) == 1;
        EXPECT_EQ(ClientMessageHandler::IsSocketOnly(MessageType(type)), expected) << type;
    }
}

}  // namespace
}  // namespace quorvel
