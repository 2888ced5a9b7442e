#include "shared/protocol/messaging/message_pump.hpp"

#include <system_error>

#include <gmock/gmock.h>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/messages/connection_message_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

using test::Hex;

/// The answering end of a connection, which fails in the way it is told to.
struct FailingServer : IMessageHandler {
    std::exception_ptr Failure;

    void ValidateVersionIsInRange(std::uint16_t) const override {}
    std::optional<Bytes> HandleMessage(const HandleMessageContext&, BinaryIO&) override {
        std::rethrow_exception(Failure);
    }
    bool MessageIsOneWay(const FrameHeader&) const override { return false; }
};

class MessagePumpTest : public testing::Test {
protected:
    Bytes ReplyTo(auto failure) {
        Server.Failure = std::make_exception_ptr(failure);
        return Pump.OnReceiveMessage(Hex("C800 #7 #64  00 00 00 #0 #0 ~0 ~0 #3")).value();
    }

    std::string ErrorFor(auto failure) {
        const Bytes reply = ReplyTo(failure);
        BinaryIO reader = BinaryIO::Reader(ByteSpan(reply).subspan(FrameHeader::kSize + 2));
        return ServerException::DeserializeBinary(reader).ExtraInfo.value();
    }

    FailingServer Server;
    MessagePump Pump{Server, nullptr};
};

TEST_F(MessagePumpTest, FailuresBecomeErrorReplies) {
    using testing::StartsWith;
    Pump.MessagePumpError = [](const std::string&, ByteSpan) { return "#41"; };
    EXPECT_EQ(ReplyTo(ServerException(ErrorTypes::NotHost, "abc")), Hex("C880 #7 #64 00 05 #9 01 'NotHost: abc'"));
    EXPECT_EQ(ReplyTo(std::bad_alloc()), Hex("C880 #7 #64 00 05 #231 00"));
    EXPECT_THAT(ErrorFor(EndOfDataException()), StartsWith("IncompleteMessage: Unable to read"));
    // Bytes that are not the message they claim to be are the sender's fault, not the server's.
    EXPECT_THAT(ErrorFor(FormatError("Unexpected token 9")), StartsWith("IncompleteMessage: Unexpected token 9"));
    EXPECT_EQ(ErrorFor(std::system_error(make_error_code(std::errc::timed_out))), "ServerTimeout: TimeoutException");
    EXPECT_THAT(ErrorFor(NetworkException("Connection establishment timeout")), StartsWith("ServerTimeout: Conn"));
    EXPECT_THAT(ErrorFor(std::logic_error("oops")), StartsWith("ServerError: #41 oops"));
    EXPECT_THROW(ReplyTo(ProtocolException("rude")), ProtocolException);
}

TEST_F(MessagePumpTest, RefusesShortFramesAndSendingWithoutATransport) {
    EXPECT_THAT([&] { Pump.OnReceiveMessage(Bytes(5)); },
                testing::ThrowsMessage<CorruptMessageException>(testing::StrEq("Message length = 5")));
    EXPECT_THROW(Pump.OnReceiveMessage(Bytes(9)), EndOfDataException);
    EXPECT_THROW(Pump.SendMessage(Pump.StartOneWayMessage(MessageTypes::Pong)), InvalidOperationException);
}

TEST_F(MessagePumpTest, NumbersStayPositive) {
    MessagePump pump(Server, nullptr, std::numeric_limits<int>::max());
    const Bytes frame = pump.StartMessage(MessageTypes::Pong, nullptr, nullptr).Writer.TakeBytes();
    EXPECT_EQ(OpenedFrame(frame).Header.Number, 1);
}

}  // namespace
}  // namespace quorvel
