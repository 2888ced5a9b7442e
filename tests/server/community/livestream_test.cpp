#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "server/community/livestreams.hpp"
#include "server/game_server.hpp"
#include "server/operating/server_settings.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/test_database.hpp"

// The operator promotes a live stream with the server's own program while the server runs; each device is sent it,
// and each change of it, once, and the end of it as well.

namespace quorvel::test {
namespace {

using testing::HasSubstr;

constexpr auto kFinalsLink = "https://stream.example.org/quorvel-finals";

class Livestreams : public ServerTest {
protected:
    ServerCommandResult Run(const std::vector<std::string>& options) { return RunServerCommand(Data.Path(), options); }
    std::string Do(const std::vector<std::string>& options) {
        const ServerCommandResult result = Run(options);
        EXPECT_EQ(result.Status, 0) << result.Output;
        return result.Output;
    }

    /// What a reply tells a device that has had the stream's number `known`, once every process has had the time to
    /// read the database again: the server information that it carries, if any.
    std::optional<ServerInfoForClient> Told(int known, int port = 0) {
        Clock.Advance(TimeSpan::FromSeconds(31));
        BinaryIO writer = FrameHeader{Message::GetForumsAsync.Type, 99}.StartFrame();
        MessageExtrasUp up;
        up.LivestreamRev = known;
        writer.Bare(up);
        std::optional<PostClient> other;
        if (port != 0) {
            other.emplace(port);
        }
        const PostClient::Answer answer = (other ? *other : *Client).Post(writer.TakeBytes());
        OpenedFrame reply(answer.Body);
        const auto extras = reply.Reader.Read<std::optional<MessageExtrasDown>>();
        return extras ? extras->ServerInfo : std::nullopt;
    }

    /// What a device that keeps the newest number it was told, as the game does, knows after asking once.
    std::optional<Livestream> Ask() {
        if (const std::optional<ServerInfoForClient> info = Told(Known); info && info->LivestreamRev > Known) {
            Known = info->LivestreamRev;
            Shown = info->LivestreamOpt;
        }
        return Shown;
    }

    ManualClock Clock{TimeZk::UtcNow()};
    int Known = 0;
    std::optional<Livestream> Shown;
};

/// Whether the moment lies within the last minute of the real clock, which the operator's program reads.
bool JustNow(DateTime moment) {
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::int64_t then = SharedUtility::MillisecondsSinceEpoch(moment);
    return then <= now + 1000 && then > now - 60'000;
}

TEST_F(Livestreams, ADeviceIsToldOfTheStreamOnceAndAgainOnlyAfterAChange) {
    EXPECT_EQ(Told(0), std::nullopt) << "nothing promoted yet";

    EXPECT_THAT(Do({"--promote-livestream", kFinalsLink, "Ada", "Season finals", "120"}),
                HasSubstr("Livestream 1 goes to every player within 30 seconds"));
    const std::optional<Livestream> promoted = Ask();
    ASSERT_TRUE(promoted);
    EXPECT_EQ(Known, 1);
    EXPECT_EQ(promoted->Link, kFinalsLink);
    EXPECT_EQ(promoted->StreamerName, "Ada");
    EXPECT_EQ(promoted->StreamName, "Season finals");
    EXPECT_EQ(promoted->NumViewers, 120);
    EXPECT_TRUE(JustNow(promoted->Started));
    EXPECT_EQ(Told(Known), std::nullopt) << "a device that has it is not told again";
    EXPECT_EQ(Told(Known), std::nullopt);

    // The operator says how many watch now: the same stream, under a new number.
    EXPECT_THAT(Do({"--livestream-viewers", "450"}), HasSubstr("Livestream 2"));
    EXPECT_EQ(Ask()->NumViewers, 450);
    EXPECT_EQ(Known, 2);
    EXPECT_EQ(Shown->Started, promoted->Started);
    EXPECT_EQ(Told(Known), std::nullopt);

    // Promoting the same stream again mends its words and keeps its start; another stream starts anew.
    Do({"--promote-livestream", kFinalsLink, "Ada", "Season finals, day two", "300"});
    EXPECT_EQ(Ask()->StreamName, "Season finals, day two");
    EXPECT_EQ(Shown->Started, promoted->Started);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Do({"--promote-livestream", "http://video.example.com/bob", "Bob", "Coaching", "3"});
    EXPECT_EQ(Ask()->Link, "http://video.example.com/bob");
    EXPECT_GT(Shown->Started, promoted->Started);
    EXPECT_EQ(Known, 4);

    // A device that had a stream is told that it ended, once; the next stream is numbered past the end.
    EXPECT_THAT(Do({"--end-livestream"}), HasSubstr("No livestream is promoted any longer"));
    const std::optional<ServerInfoForClient> ended = Told(Known);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->LivestreamRev, 5);
    EXPECT_EQ(ended->LivestreamOpt, std::nullopt);
    EXPECT_EQ(Ask(), std::nullopt);
    EXPECT_EQ(Told(Known), std::nullopt);
    EXPECT_EQ(Told(0)->LivestreamRev, 5) << "a device that starts is told that there is none";
    EXPECT_THAT(Do({"--end-livestream"}), HasSubstr("No livestream was promoted"));
    Do({"--promote-livestream", kFinalsLink, "Ada", "Rematch", "0"});
    EXPECT_EQ(Ask()->StreamName, "Rematch");
    EXPECT_EQ(Known, 6);
}

TEST_F(Livestreams, AnAnnouncementAndTheStreamGoTogether) {
    Do({"--announce", "Finals tonight."});
    Do({"--promote-livestream", kFinalsLink, "Ada", "Season finals", "12"});
    const std::optional<ServerInfoForClient> both = Told(0);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->AnnouncementString, "1|Finals tonight.");
    ASSERT_TRUE(both->LivestreamOpt);
    EXPECT_EQ(both->LivestreamOpt->StreamName, "Season finals");
    // The announcement rides on every reply; the stream only to a device that lacks it.
    const std::optional<ServerInfoForClient> announcementOnly = Told(both->LivestreamRev);
    ASSERT_TRUE(announcementOnly);
    EXPECT_EQ(announcementOnly->AnnouncementString, "1|Finals tonight.");
    EXPECT_EQ(announcementOnly->LivestreamOpt, std::nullopt);
    EXPECT_EQ(announcementOnly->LivestreamRev, 0);
}

TEST_F(Livestreams, WhatTheGameCannotShowOrOpenIsRefusedAndChangesNothing) {
    struct Refused {
        std::vector<std::string> Command;
        std::string Says;
    };
    const std::string longName(101, 'a');
    const std::vector<Refused> nothingPromoted = {
        {{"--livestream-viewers", "10"}, "no livestream is promoted"},
    };
    for (const Refused& refused : nothingPromoted) {
        const ServerCommandResult result = Run(refused.Command);
        EXPECT_EQ(result.Status, 1);
        EXPECT_THAT(result.Output, HasSubstr(refused.Says));
    }
    Do({"--promote-livestream", kFinalsLink, "Ada", "Season finals", "12"});
    const std::vector<Refused> refusals = {
        {{"--promote-livestream", "javascript:alert(1)", "Ada", "Finals", "1"}, "a web address"},
        {{"--promote-livestream", "/Forum", "Ada", "Finals", "1"}, "a web address"},
        {{"--promote-livestream", "ftp://stream.example.org/x", "Ada", "Finals", "1"}, "a web address"},
        {{"--promote-livestream", "https://stream.example.org/a b", "Ada", "Finals", "1"}, "a web address"},
        {{"--promote-livestream", "https://stream.example.org/" + std::string(500, 'x'), "Ada", "Finals", "1"},
         "500 characters at most"},
        {{"--promote-livestream", kFinalsLink, " ", "Finals", "1"}, "needs streamer's name"},
        {{"--promote-livestream", kFinalsLink, longName, "Finals", "1"}, "100 characters at most"},
        {{"--promote-livestream", kFinalsLink, "Ada", "", "1"}, "needs stream's name"},
        {{"--promote-livestream", kFinalsLink, "Ada", std::string(201, 'b'), "1"}, "200 characters at most"},
        {{"--promote-livestream", kFinalsLink, "Ada", "Finals", "-1"}, "0 to 1,000,000,000 viewers"},
        {{"--promote-livestream", kFinalsLink, "Ada", "Finals", "many"}, "no whole number"},
        {{"--livestream-viewers", "1000000001"}, "0 to 1,000,000,000 viewers"},
    };
    for (const Refused& refused : refusals) {
        const ServerCommandResult result = Run(refused.Command);
        EXPECT_EQ(result.Status, 1) << refused.Command[1];
        EXPECT_THAT(result.Output, HasSubstr(refused.Says)) << refused.Command[1];
    }
    EXPECT_EQ(Run({"--promote-livestream", kFinalsLink, "Ada"}).Status, 2) << "values missing";
    const std::optional<Livestream> kept = Ask();
    ASSERT_TRUE(kept);
    EXPECT_EQ(Known, 1);
    EXPECT_EQ(kept->StreamName, "Season finals");
    EXPECT_EQ(kept->NumViewers, 12);
}

TEST_F(Livestreams, AStoredStreamOutOfShapeIsNoStreamAndFailsNoReply) {
    Do({"--promote-livestream", kFinalsLink, "Ada", "Season finals", "12"});
    Core().Db.Write([](server::Transaction& db) { server::SetServerSetting(db, "livestream", R"({"Link": 5})"); });
    const std::optional<ServerInfoForClient> told = Told(0);
    ASSERT_TRUE(told) << "the reply is answered";
    EXPECT_EQ(told->LivestreamOpt, std::nullopt);
    Do({"--promote-livestream", kFinalsLink, "Ada", "Season finals", "12"});
    EXPECT_EQ(Told(0)->LivestreamOpt->StreamName, "Season finals");
}

// A farm's processes read the stream from the database that they share: a device is told it by whichever process
// answers, and told nothing again by the other.
TEST_F(Livestreams, EveryProcessOfAFarmSendsTheStreamOnce) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "processes share a database only on PostgreSQL";
    }
    server::ServerOptions secondOptions = Settings;
    secondOptions.Port = 0;
    secondOptions.InstanceName = "quorvel-2";
    server::GameServer second(secondOptions);
    second.Start();
    EXPECT_EQ(Told(0, second.Port()), std::nullopt);

    Do({"--promote-livestream", kFinalsLink, "Ada", "Season finals", "12"});
    const std::optional<ServerInfoForClient> fromSecond = Told(0, second.Port());
    ASSERT_TRUE(fromSecond && fromSecond->LivestreamOpt);
    EXPECT_EQ(fromSecond->LivestreamOpt->StreamName, "Season finals");
    EXPECT_EQ(Told(fromSecond->LivestreamRev), std::nullopt) << "the first process sends it no more";

    Do({"--livestream-viewers", "99"});
    EXPECT_EQ(Told(fromSecond->LivestreamRev)->LivestreamOpt->NumViewers, 99);
    Do({"--end-livestream"});
    const std::optional<ServerInfoForClient> ended = Told(fromSecond->LivestreamRev + 1, second.Port());
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->LivestreamOpt, std::nullopt);
    second.Stop();
}

}  // namespace
}  // namespace quorvel::test
