#include "server/net/push_relay.hpp"

#include <gmock/gmock.h>

#include "server/store/store.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/paths.hpp"
#include "tests/support/waiting.hpp"

namespace quorvel::test {
namespace {

using server::PushRelay;
using server::SocketHub;

TEST(PushNotices, NameTheirMakerNumberTargetAndBody) {
    EXPECT_EQ(PushRelay::Write({"a1b2", 7, std::string("ChatRoom_0"), "QUJD"}), "a1b2 7 c ChatRoom_0\nQUJD");
    EXPECT_EQ(PushRelay::Write({"a1b2", 8, PlayerIDType(1000042), "@12"}), "a1b2 8 p 1000042\n@12");

    const std::optional<PushRelay::Notice> channel = PushRelay::Read("a1b2 7 c Game Chat 3\nQUJD");
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->Origin, "a1b2");
    EXPECT_EQ(channel->Number, 7U);
    EXPECT_EQ(std::get<std::string>(channel->Target), "Game Chat 3");
    EXPECT_EQ(channel->Body, "QUJD");
    const std::optional<PushRelay::Notice> player = PushRelay::Read("a1b2 8 p 1000042\n@12");
    ASSERT_TRUE(player);
    EXPECT_EQ(std::get<PlayerIDType>(player->Target), PlayerIDType(1000042));
    EXPECT_EQ(player->Body, "@12");
    EXPECT_FALSE(player->EndsSockets);

    // The end of a player's sockets is a notice of its own kind, which a process that does not know it ignores.
    EXPECT_EQ(PushRelay::Write({"a1b2", 9, PlayerIDType(1000042), "", true}), "a1b2 9 e 1000042\n");
    const std::optional<PushRelay::Notice> ends = PushRelay::Read("a1b2 9 e 1000042\n");
    ASSERT_TRUE(ends);
    EXPECT_TRUE(ends->EndsSockets);
    EXPECT_EQ(std::get<PlayerIDType>(ends->Target), PlayerIDType(1000042));
    EXPECT_FALSE(PushRelay::Read("a1b2 9 e ChatRoom_0\n"));

    for (const char* other : {"", "a1b2 7 c ChatRoom_0", "a1b2 x c ChatRoom_0\nQUJD", "a1b2 7 q ChatRoom_0\nQUJD",
                              "a1b2 7 p Ann\nQUJD", "a1b2 7 cChatRoom_0\nQUJD", "a1b2\nQUJD", "a1b2 -7 c C\nQUJD"}) {
        EXPECT_FALSE(PushRelay::Read(other)) << other;
    }
}

/// Two processes' hubs and relays on one database, as two servers of a farm hold them.
class PushRelays : public testing::Test {
protected:
    void SetUp() override {
        if (!OnPostgres()) {
            GTEST_SKIP() << "pushes go between processes only on PostgreSQL";
        }
        _database = TestStore(_data.Path() / "quorvel.db").Database;
        // The store lays the schema, as a server's does before its relay starts.
        server::Store store(server::StoreLocation::Postgres(_database));
        for (auto& [hub, relay] : {std::pair(&First, &_first), std::pair(&Second, &_second)}) {
            *relay = std::make_unique<PushRelay>(_database, *hub, nullptr);
            hub->RelayTo(
                [relay](const SocketHub::PushTarget& target, const Bytes& frame) { (*relay)->Publish(target, frame); });
            ASSERT_TRUE((*relay)->WaitUntilListening(std::chrono::seconds(10)));
        }
    }

    /// Waits until the hub's log of the channel holds `count` pushes, and a moment longer for any more.
    static std::size_t PushesHeard(const SocketHub& hub, const std::string& channel, std::size_t count) {
        WaitUntil([&] { return hub.ChannelLog(channel).size() >= count; });
        // Any more would come in this moment: that none does is what some tests look for.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return hub.ChannelLog(channel).size();
    }

    std::int64_t FramesKept() {
        server::Store store(server::StoreLocation::Postgres(_database));
        return store.Read([](server::Transaction& db) { return *db.Integer("SELECT COUNT(*) FROM push_frames"); });
    }

    SocketHub First{std::chrono::seconds(60), 32};
    SocketHub Second{std::chrono::seconds(60), 32};

private:
    TempDir _data;
    std::string _database;
    std::unique_ptr<PushRelay> _first;
    std::unique_ptr<PushRelay> _second;
};

TEST_F(PushRelays, APushReachesTheOtherProcessOnceAndNeverComesBackToItsMaker) {
    const Bytes frame = Message::HandleGenericDown.Frame(std::string(R"({"command":"DiscussionUpdated"})"));
    for (int i = 0; i < 50; ++i) {
        First.Push("Discussion_1", frame);
    }
    Second.Push("Discussion_2", frame);
    EXPECT_EQ(PushesHeard(Second, "Discussion_1", 50), 50U);
    EXPECT_EQ(PushesHeard(First, "Discussion_2", 1), 1U);
    // Each hub logs what it pushed itself once: no notice of its own came back to it.
    EXPECT_EQ(First.ChannelLog("Discussion_1").size(), 50U);
    EXPECT_EQ(Second.ChannelLog("Discussion_2").size(), 1U);
}

TEST_F(PushRelays, APushLongerThanANoticeGoesThroughTheTableWhole) {
    // Some 40 KB in Base64, five times what one notice holds.
    const Bytes frame = Message::HandleGenericDown.Frame(std::string(30'000, 'x'));
    First.Push("ChatRoom_0", frame);
    First.Push("ChatRoom_0", Message::HandleGenericDown.Frame(std::string("short")));
    EXPECT_EQ(PushesHeard(Second, "ChatRoom_0", 2), 2U);
    EXPECT_EQ(FramesKept(), 1);
    EXPECT_THAT(Second.ChannelLog("ChatRoom_0"), testing::Each(testing::HasSubstr("pushed GenericDown")));
}

}  // namespace
}  // namespace quorvel::test
