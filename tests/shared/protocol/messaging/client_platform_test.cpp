#include "shared/protocol/messaging/client_platform.hpp"

#include <gtest/gtest.h>

#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/messages/turn_message_types.hpp"
#include "shared/protocol/messaging/message_frame.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

using namespace ZkUtility;

TEST(ClientPlatform, LastsForOneRun) {
    SetClientPlatform(Platform::IdleAndroid);
    EXPECT_TRUE(IsTouchscreen());
    EXPECT_EQ(ClientPlatformString(), "IdleAndroid");
    EndRun();
    EXPECT_FALSE(IsTouchscreen());
    EXPECT_EQ(ClientPlatformString(), "Unknown");
}

TEST(MessageFrame, TellsItsTypeOnceTheHeaderIsWhole) {
    const Bytes frame = test::Hex("d000 #7 #71");
    EXPECT_EQ(MessageTypeFromByteArray(frame), MessageTypes::SendOrders);
    EXPECT_EQ(MessageTypeFromByteArray(ByteSpan(frame).first(9)), MessageType{-1});
}

}  // namespace
}  // namespace quorvel
