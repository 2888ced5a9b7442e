#include "shared/protocol/messaging/request.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/connection_message_types.hpp"
#include "shared/foundation/messages/game_action_message_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/messages/pushed_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using test::Hex;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr Request<std::optional<std::string>(Auth, GameIDType, bool)> kAsk{MessageTypes::Surrender, Routing::ByGame};
constexpr Request<void()> kPoke{MessageTypes::GetServerTime};
constexpr OneWayRequest<void(GameIDType)> kTell{MessageTypes::Pong};
constexpr PushedMessage<void(std::string)> kPing{MessageTypes::Ping};

constexpr const char* kBlankExtras = " 00 00 00 #0 #0 FFFFFFFFFFFFEFFF FFFFFFFFFFFFEFFF #3 ";

class RequestTest : public testing::Test {
protected:
    RequestTest() {
        Pump().LogHandlerOpt = [this](const std::string& line) { Log.push_back(line); };
    }

    MessagePump& Pump() { return Server.Client().Pump(); }

    /// Notes how the request ends, as its result or its error's type and extra information.
    test::Call<std::remove_const_t<decltype(kAsk)>> Ask() {
        kAsk(std::nullopt, GameIDType(5), true, [this](Reply<std::optional<std::string>> reply) {
            Outcomes.push_back(reply.Error
                                   ? ToString(reply.Error->ErrorType) + " " + reply.Error->ExtraInfo.value_or("")
                                   : reply.Value.value_or("nothing"));
        });
        return Server.Take(kAsk);
    }

    void PassSeconds(double seconds) {
        Clock.Advance(TimeSpan::FromSeconds(seconds));
        Pump().CancelTimedOutReplies(65);
    }

    ManualClock Clock;
    test::FakeServer Server;
    std::vector<std::string> Outcomes;
    std::vector<std::string> Log;
};

TEST_F(RequestTest, FramesHoldHeaderExtrasAndArguments) {
    Server.Client().LBFlagForGame = [](GameIDType game) { return "lb" + game.ToString(); };
    const auto asked = Ask();
    EXPECT_EQ(asked.Frame, Hex(std::string("D000 #2 #64") + kBlankExtras + "00 #5 01"));
    EXPECT_EQ(asked.LBFlag, "lb5");
    EXPECT_EQ(asked.Arguments, std::tuple(Auth(), GameIDType(5), true));

    Server.Client().ExtrasUp = {.ClientVersion = "v1", .HighestKnownGlobalChatRoomMessageID = 5, .LBRevision = 7};
    kTell(GameIDType(5));
    const auto told = Server.Take(kTell);
    EXPECT_EQ(told.Frame, Hex("D000 00000080 #290 01 'v1' 00 01 01 '5' #7 #0 FFFFFFFFFFFFEFFF FFFFFFFFFFFFEFFF #3 #5"));
    EXPECT_EQ(told.LBFlag, std::nullopt);
    EXPECT_EQ(Pump().NumRepliesWaitingOn(), 1);

    kTell.SendTo({.LBFlag = "chosen"}, GameIDType(5));
    EXPECT_EQ(Server.Take(kTell).LBFlag, "chosen");
}

TEST_F(RequestTest, RepliesFindTheirRequestsInAnyOrder) {
    const auto calls = std::array{Ask(), Ask(), Ask()};
    calls[2].AnswerRaw(Hex("04 01 'third'"));
    calls[0].AnswerRaw(Hex("05 #9 01 'why'"));
    calls[1].AnswerRaw(Hex("00 00"));
    PassSeconds(100);
    EXPECT_THAT(Outcomes, ElementsAre("third", "NotHost why", "nothing"));
}

TEST_F(RequestTest, ExtrasArriveBeforeTheResult) {
    Server.Client().ProcessExtrasDown = [&](const MessageExtrasDown& extras) {
        Outcomes.push_back(fmt::to_string(extras.UnreadGlobalChatOpt->front()));
    };
    Ask();
    Pump().OnReceiveMessage(Hex("D080 #2 #64  01 00 00 00 01 #1 01 '77' 00  00 01 'result'"));
    Ask();
    Pump().OnReceiveMessage(Hex("D080 #3 #64  02  00 01 'no extras'"));
    EXPECT_THAT(Outcomes, ElementsAre("77", "result", "no extras"));
}

TEST_F(RequestTest, ALostConnectionCallsBackOnce) {
    const auto call = Ask();
    call.Disconnect("cable");
    call.Answer("late");
    PassSeconds(100);
    EXPECT_THAT(Outcomes, ElementsAre("CouldNotConnect ConnFailure: cable"));

    Server.Offline = "no socket";
    bool mayRetry = false;
    kPoke([&](Reply<> reply) { mayRetry = reply.Error->RetryOpt.has_value(); });
    EXPECT_TRUE(mayRetry);
}

TEST_F(RequestTest, TimesOutAfterTheLimitAndDropsTheLateReply) {
    const auto calls = std::array{Ask(), Ask()};
    Clock.SetWallClock(Clock.UtcNow() + TimeSpan::FromHours(1));
    PassSeconds(65);
    EXPECT_THAT(Outcomes, IsEmpty());
    PassSeconds(0.001);
    EXPECT_EQ(Pump().NumRepliesWaitingOn(), 0);

    calls[0].Answer("late");
    EXPECT_THAT(Log.back(), HasSubstr("Got a reply for a cancelled message, 2."));
    PassSeconds(600);
    calls[1].Answer("forgotten");
    EXPECT_THAT(Log, Contains(HasSubstr("Read message 3. It's a new message from the other side")));
    EXPECT_THAT(Outcomes, ElementsAre("CouldNotConnect ConnFailure: CancelTimedOutReplies", Outcomes[0]));
}

TEST_F(RequestTest, AThrowingCallbackRunsOnceAndHoldsUpNoOther) {
    int calls = 0;
    const auto raise = [&](Reply<>) { throw std::runtime_error(fmt::to_string(++calls)); };
    kPoke(raise);
    EXPECT_THROW(Server.Take(kPoke).Answer(), std::runtime_error);
    kPoke(raise);
    Ask();
    EXPECT_THROW(PassSeconds(66), std::runtime_error);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Outcomes.size(), 1U);
}

TEST_F(RequestTest, AReplyCutAnywhereCallsBackOnceAndIsReported) {
    for (const char* body : {"01 00 00 00 00 00  00 01 'result'", "00  05 #9 01 'why'"}) {
        for (std::size_t length = 0; length < FrameHeader::kSize + Hex(body).size(); ++length) {
            Outcomes.clear();
            const auto call = Ask();
            Bytes reply = Hex(fmt::format("D080 #{} #64 {}", call.Header.Number, body));
            reply.resize(length);
            EXPECT_ANY_THROW(Pump().OnReceiveMessage(reply, call.Frame)) << length;
            EXPECT_THAT(Outcomes, ElementsAre(testing::ContainsRegex("^(CouldNotConnect|IncompleteMessage) ")));
            PassSeconds(100);
            EXPECT_EQ(Outcomes.size(), 1U) << length;
        }
    }
}

TEST_F(RequestTest, ACorruptHttpReplyFailsItsRequestWithoutBeingQuoted) {
    const auto call = Ask();
    const ByteSpan page = AsBytes("<html>proxy error, token=secret</html>");
    EXPECT_THAT([&] { Pump().OnReceiveMessage(page, call.Frame); },
                testing::ThrowsMessage<CorruptMessageException>(
                    testing::EndsWith("origMessageNumber=2 length=38 header=3C68746D6C3E70726F78")));
    EXPECT_EQ(Pump().OnReceiveMessage(page, call.Frame), std::nullopt);
    EXPECT_THAT(Outcomes, ElementsAre(testing::StartsWith("CouldNotConnect")));
    EXPECT_THAT(Log, Not(Contains(HasSubstr("secret"))));
}

TEST_F(RequestTest, PushesReachTheLatestListenerWhileItLives) {
    Lifetime first;
    Lifetime second;
    kPing.Listen(first, [&](std::string token) { Outcomes.push_back("first " + token); });
    Pump().OnReceiveMessage(Hex(std::string("D000 00000080 #289") + kBlankExtras + "01 03 616263"));
    kPing.Listen(second, [&](std::string token) { Outcomes.push_back("second " + token); });
    Server.Push(kPing, "b");
    second.Reset();
    Server.Push(kPing, "c");
    EXPECT_THAT(Outcomes, ElementsAre("first abc", "second b"));
}

TEST_F(RequestTest, ABadPushIsLoggedAndDroppedAndTheNextIsHandled) {
    const Lifetime lifetime;
    kPing.Listen(lifetime, [&](std::string token) { Outcomes.push_back(token); });
    const std::pair<std::string, const char*> cases[] = {{"D000 00000080 #999", "Unknown message: 999"},
                                                         {"CF00 00000080 #289", "ClientOutOfDate"},
                                                         {"D100 00000080 #289", "ClientVersionTooHigh"},
                                                         {"D000 00000080 #228", "MessageNotHandled"},
                                                         {"D000 00000080 #289", "IncompleteMessage"}};
    for (const auto& [header, logged] : cases) {
        EXPECT_EQ(Pump().OnReceiveMessage(Hex(header + kBlankExtras)), std::nullopt);
        EXPECT_THAT(Log.back(), HasSubstr(logged));
    }
    Server.Push(kPing, "next");
    EXPECT_THAT(Outcomes, ElementsAre("next"));
}

TEST_F(RequestTest, StandingAnswersServeChainsOfRequests) {
    Server.On(kTell, [&](GameIDType game) { Outcomes.push_back(game.ToString()); });
    Server.On(kPoke, [] { throw ServerException(ErrorTypes::AuthFailed); });
    Server.On(kAsk, [](const Auth&, GameIDType, bool) { return "yes"; });
    kAsk(std::nullopt, GameIDType(1), true, [&](auto reply) {
        Outcomes.push_back(reply.Require());
        kPoke([](Reply<> poked) { kTell(GameIDType(static_cast<int>(poked.Error->ErrorType))); });
    });
    EXPECT_THAT(Server.Pending(), ElementsAre(MessageTypes::Surrender));
    Server.AnswerAll();
    EXPECT_THAT(Outcomes, ElementsAre("yes", "3"));
}

TEST(Auth, FieldsTravelInAlphabeticalOrder) {
    const std::pair<AuthBase, const char*> cases[] = {
        {ClearText{"e", "p"}, "01 01 'e' 01 'p'"},
        {EncodedAuth("a", ""), "02 01 'gb' 01 ''"},
        {SessionAuth{"e"}, "04 01 'e'"},
        {FacebookInitialAuth{"id", "access", "biz"}, "05 01 'access' 01 'id' 01 'biz'"},
        {FacebookRepeatAuth{"id", "token"}, "06 01 'token' 01 'id' 00"},
        {AppleInitialAuth{"id", "identity", "code"}, "08 01 'code' 00 00 01 'id' 01 'identity'"},
        {AppleRepeatAuth{"id", "token"}, "09 01 'token' 01 'id'"}};
    for (const auto& [auth, bytes] : cases) {
        test::ExpectWire(auth, bytes);
    }
    const auto silent = EncodedAuth::CreateSilent(PlayerIDType(12345), "tökén");
    EXPECT_EQ(EncodedAuth::Decode(silent.EncodedEmail), "Silent_12345");
    EXPECT_EQ(EncodedAuth::Decode(silent.EncodedPassword), "tökén");
}

}  // namespace
}  // namespace quorvel
