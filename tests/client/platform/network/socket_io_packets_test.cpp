#include "client/platform/network/socket_io_packets.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/core/exceptions.hpp"

namespace quorvel::test {
namespace {

using ::testing::ElementsAre;

const std::string kMark = "\xEF\xBF\xBD";

TEST(SocketIOPackets, AFrameIsItsOwnPacketOrTheOnesItJoins) {
    EXPECT_THAT(SocketIOPackets::Of("3:::0A0B"), ElementsAre("3:::0A0B"));
    EXPECT_THAT(SocketIOPackets::Of(kMark + "3" + kMark + "2::" + kMark + "6" + kMark + "3:::AB"),
                ElementsAre("2::", "3:::AB"));
    EXPECT_THAT(SocketIOPackets::Of(kMark + "0" + kMark), ElementsAre(""));
}

TEST(SocketIOPackets, AJoinedFrameThatDoesNotAddUpIsRefused) {
    for (const std::string& frame : {kMark + "9" + kMark + "2::", kMark + "-1" + kMark + "2::", kMark + "x" + kMark,
                                     kMark + "3" + kMark + "2::junk", kMark + "3"}) {
        EXPECT_THROW(SocketIOPackets::Of(frame), AssertFailedException) << frame;
    }
}

TEST(SocketIOPackets, EachPacketHasItsKindAndAJoinedOneInsideAnotherIsRefused) {
    EXPECT_EQ(SocketIOPackets::KindOf("3:::0A0B"), SocketIOPackets::Kind::Message);
    EXPECT_EQ(SocketIOPackets::DataOf("3:::0A0B"), "0A0B");
    EXPECT_EQ(SocketIOPackets::KindOf("2::"), SocketIOPackets::Kind::Heartbeat);
    EXPECT_EQ(SocketIOPackets::KindOf("7:::1+0"), SocketIOPackets::Kind::Goodbye);
    EXPECT_EQ(SocketIOPackets::KindOf("1::"), SocketIOPackets::Kind::Connect);
    EXPECT_THROW(SocketIOPackets::KindOf("5:::{}"), AssertFailedException);

    // Joined frames nested a hundred thousand deep once took one call each, and overflowed the stack.
    std::string nested = "2::";
    for (int depth = 0; depth < 3; ++depth) {
        nested = kMark + std::to_string(nested.size()) + kMark + nested;
    }
    const std::vector<std::string> outer = SocketIOPackets::Of(nested);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_THROW(SocketIOPackets::KindOf(outer[0]), AssertFailedException);
}

TEST(SocketIOPackets, AHandshakeNamesASessionThatCanGoIntoAnAddress) {
    EXPECT_EQ(SocketIOPackets::SessionOf("abc123:60:60:websocket"), "abc123");
    EXPECT_EQ(SocketIOPackets::SessionOf("<html><body>Sign in to the network</body></html>"), std::nullopt);
    EXPECT_EQ(SocketIOPackets::SessionOf(":60:60:websocket"), std::nullopt);
    EXPECT_EQ(SocketIOPackets::SessionOf("a/../b:60"), std::nullopt);
}

TEST(SocketIOPackets, AHeartbeatReplyGivesItsNumberChannelsAndPlayer) {
    BinaryIO writer = BinaryIO::Writer();
    std::string channel = "Game.1";
    writer.Write(std::uint16_t{7}, std::uint8_t{2}, std::int32_t{1});
    writer.Bare(channel);
    writer.Write(PlayerIDType(42));
    const std::string data = "D00F" + SharedUtility::ByteArrayToHexString(writer.TakeBytes());

    const SocketIOPackets::HeartbeatReply reply = SocketIOPackets::HeartbeatReply::Read(data);
    EXPECT_EQ(reply.ID, 7);
    EXPECT_EQ(reply.Version, 2);
    EXPECT_THAT(reply.Subs, ElementsAre("Game.1"));
    EXPECT_EQ(reply.PlayerID, PlayerIDType(42));
    EXPECT_THROW(SocketIOPackets::HeartbeatReply::Read(data.substr(0, 10)), EndOfDataException);
}

}  // namespace
}  // namespace quorvel::test
