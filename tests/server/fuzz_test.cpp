#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/achievement_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/test_database.hpp"

namespace quorvel::test {
namespace {

constexpr int kFrames = 10'000;

/// What reads each table whole, but for the columns that change whatever the replies. The tables and their columns
/// are read once: the catalogue's views are slow to ask on PostgreSQL, and a fingerprint is taken after every frame.
std::vector<std::string> TableReads(server::ServerCore& core) {
    return core.Db.Read([](server::Transaction& db) {
        // The delays that wrong passwords earn are kept whatever the reply, so that a refused guess counts too; the
        // leases on the server's periodic jobs and the version that the server reads are renewed every second
        // whatever comes; and when each player was last seen is written once a minute, whatever they asked.
        server::Rows tables = db.Query(
            OnPostgres() ? "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() AND "
                           "table_name NOT IN ('sign_in_delays', 'sign_in_network_delays', 'leases', 'record_readers') "
                           "ORDER BY table_name"
                         : "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                           "name NOT IN ('sign_in_delays', 'sign_in_network_delays', 'leases', 'record_readers') "
                           "ORDER BY name");
        std::vector<std::string> names;
        while (tables.executeStep()) {
            names.push_back(tables.getColumn(0).getString());
        }
        std::vector<std::string> reads;
        for (const std::string& table : names) {
            std::vector<std::string> columns;
            server::Rows columnRows =
                db.Query(OnPostgres() ? "SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                        "current_schema() AND table_name = ? ORDER BY ordinal_position"
                                      : "SELECT name FROM pragma_table_info(?) ORDER BY cid",
                         {table});
            while (columnRows.executeStep()) {
                if (std::string column = columnRows.getColumn(0).getString(); column != "last_seen") {
                    columns.push_back(std::move(column));
                }
            }
            reads.push_back(fmt::format("SELECT {} FROM {}", fmt::join(columns, ", "), table));
        }
        return reads;
    });
}

/// Everything the database holds, boiled down, so that a change shows.
std::size_t Fingerprint(server::ServerCore& core, const std::vector<std::string>& tableReads) {
    return core.Db.Read([&tableReads](server::Transaction& db) {
        std::size_t seed = 0;
        for (const std::string& read : tableReads) {
            // Rows are summed, not chained: PostgreSQL returns a table's rows in the order they lie in, which a
            // write to another column of a row (the last seen) changes.
            std::size_t rowsSeed = std::hash<std::string>()(read);
            server::Rows rows = db.Query(read);
            while (rows.executeStep()) {
                std::size_t row = 0;
                for (int column = 0; column < rows.getColumnCount(); ++column) {
                    const server::Column value = rows.getColumn(column);
                    const std::string_view bytes(static_cast<const char*>(value.getBlob()), value.getBytes());
                    row = row * 1'000'003 ^ std::hash<std::string_view>()(bytes) ^ (value.isNull() ? 7 : 0);
                }
                rowsSeed += row * 0x9E3779B97F4A7C15ULL + 1;
            }
            seed = seed * 1'000'003 ^ rowsSeed;
        }
        return seed;
    });
}

class Fuzz : public ServerTest {
protected:
    /// Frames that the server accepts, to be broken.
    std::vector<Bytes> Seeds(const Account& ann, const Account& bob) {
        const Auth me = ann.Login();
        int n = 100;
        return {
            RequestFrame(Message::SignUpAsync, ++n, std::string("new@example.org"), std::optional<std::string>(),
                         std::string("New"), GameColor{2}, std::string("a good password"), std::optional<std::string>(),
                         Platform::Tests, std::optional<std::string>(), std::optional<std::string>(),
                         std::optional<Bytes>(Bytes{1, 2, 3})),
            RequestFrame(Message::SignInAsync, ++n, me, false, true, true, Platform::Tests,
                         std::optional<PlayerIDType>(bob.ID)),
            RequestFrame(Message::CreateSilentAccountAsync, ++n, std::optional<std::string>("Quiet"),
                         std::optional<GameColor>(GameColor{3}), Platform::Tests, std::optional<std::string>(),
                         std::optional<std::string>(), std::optional<Bytes>()),
            RequestFrame(Message::ChangeTimezoneAsync, ++n, me, 120),
            RequestFrame(Message::ChangeDefaultColorAsync, ++n, me, GameColor{4}, std::optional(GameColor{5})),
            RequestFrame(Message::ChangeEmailAsync, ++n, me, std::string("ann2@example.org")),
            RequestFrame(Message::ChangeUsernameAsync, ++n, me, std::string("Annie")),
            RequestFrame(Message::AddToInviteListAsync, ++n, me, bob.ID),
            RequestFrame(Message::AddToBlackListAsync, ++n, me, bob.ID),
            RequestFrame(Message::PlayerSearchAsync, ++n, me, std::string("an")),
            RequestFrame(Message::PlayerSearchByIDAsync, ++n, me, std::vector<PlayerIDType>{ann.ID, bob.ID}),
            RequestFrame(Message::GetFullProfileAsync, ++n, me, bob.ID),
            RequestFrame(Message::StoreProfileDataAsync, ++n, me, std::optional<std::string>("bio"),
                         std::optional<std::string>("tag"), std::optional<std::string>("https://example.org"), true,
                         false),
            RequestFrame(Message::SetNotificationSettingsAsync, ++n, me, std::string("YourTurn"), true, false,
                         EmailSetting::After5, std::optional<std::string>()),
            RequestFrame(Message::ClientSideAchievementAsync, ++n, me,
                         std::vector<AchievementEnum>{AchievementEnum::KelvSuperAscended}),
            RequestFrame(Message::PurchaseWithCoinsAsync, ++n, me, 5, 250, std::string("ForSelf"),
                         std::optional<std::string>()),
            RequestFrame(Message::GetInAppNotificationsAsync, ++n, me, 0, 10),
            RequestFrame(Message::AcknowledgeInAppNotificationsAsync, ++n, me, std::vector<std::int64_t>{1, 2}),
            RequestFrame(Message::SubscribeAsync, ++n, std::vector<std::string>{"Game.1"}),
            RequestFrame(Message::ReportBugAsync, ++n, std::optional<std::string>("a@example.org"),
                         std::optional(ann.ID), Platform::Tests, std::string("device"), std::string("it broke"),
                         std::optional<std::string>()),
            RequestFrame(Message::GetServerTimeAsync, ++n),
        };
    }

    /// One of the ways in which a frame goes wrong.
    Bytes Break(Bytes frame, std::mt19937& random) {
        const auto pick = [&](std::size_t size) {
            return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
        };
        const auto byte = [&] { return static_cast<std::uint8_t>(random()); };
        switch (random() % 7) {
            case 0:  // Flip some bytes after the header.
                for (int flips = 1 + static_cast<int>(random() % 4); flips > 0 && frame.size() > 10; --flips) {
                    frame[10 + pick(frame.size() - 10)] = byte();
                }
                break;
            case 1:  // Cut it short.
                frame.resize(10 + pick(frame.size() - 9));
                break;
            case 2:  // A count or length far beyond the bytes left.
                if (frame.size() > 14) {
                    const std::size_t at = 10 + pick(frame.size() - 14);
                    for (int i = 0; i < 4; ++i) {
                        frame[at + i] = i == 3 ? 0x7F : 0xFF;
                    }
                }
                break;
            case 3:  // Junk on the end.
                for (int extra = 1 + static_cast<int>(random() % 64); extra > 0; --extra) {
                    frame.push_back(byte());
                }
                break;
            case 4:  // Another message's arguments under this header.
                frame[6 + pick(4)] = byte();
                break;
            case 5: {  // Random bytes under a plausible header.
                Bytes junk(10 + pick(200));
                std::ranges::generate(junk, byte);
                junk[0] = frame[0];
                junk[1] = frame[1];
                return junk;
            }
            default:  // An unknown enumeration value or token: a byte set to something odd.
                if (frame.size() > 10) {
                    frame[10 + pick(frame.size() - 10)] = static_cast<std::uint8_t>(0x80 | byte());
                }
                break;
        }
        return frame;
    }
};

TEST_F(Fuzz, BrokenFramesGetErrorRepliesAndChangeNothing) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const std::vector<Bytes> seeds = Seeds(ann, bob);
    std::mt19937 random(20261229);
    const server::Origin origin{"fuzz", nullptr};
    const std::vector<std::string> tableReads = TableReads(Core());
    std::size_t before = Fingerprint(Core(), tableReads);
    int errors = 0;
    for (int i = 0; i < kFrames; ++i) {
        const Bytes frame = Break(seeds[random() % seeds.size()], random);
        SCOPED_TRACE(fmt::format("frame {}: {}", i, SharedUtility::ByteArrayToHexString(frame)));
        std::optional<Bytes> answer;
        ASSERT_NO_THROW(answer = Core().Answer(frame, origin));
        if (!answer) {
            // Only a one-way message goes unanswered, and a frame that says it is one.
            EXPECT_TRUE(OpenedFrame(frame).Header.Number == FrameHeader::kOneWayNumber ||
                        Core().Handlers.IsOneWay(OpenedFrame(frame).Header.Type));
            continue;
        }
        const OpenedReply reply = OpenReply(*answer);
        EXPECT_TRUE(reply.Header.IsReply);
        EXPECT_EQ(reply.Header.Number, OpenedFrame(frame).Header.Number);
        ASSERT_FALSE(reply.Body.empty());
        const std::size_t after = Fingerprint(Core(), tableReads);
        if (reply.Body[0] == kErrorStatus) {
            ++errors;
            BinaryIO body = BinaryIO::Reader(ByteSpan(reply.Body).subspan(1));
            EXPECT_NO_THROW(ServerException::DeserializeBinary(body));
            EXPECT_EQ(after, before) << "an error reply changed the database";
        }
        before = after;
    }
    EXPECT_GT(errors, kFrames / 2);
    // The server still answers, and its file is sound.
    EXPECT_FALSE(Client->Ask(Message::GetServerTimeAsync).Error);
    if (OnPostgres()) {
        return;
    }
    Core().Db.Read([](server::Transaction& db) {
        server::Rows integrity = db.Query("PRAGMA integrity_check");
        ASSERT_TRUE(integrity.executeStep());
        EXPECT_EQ(integrity.getColumn(0).getString(), "ok");
    });
}

TEST_F(Fuzz, FramesTooShortOrTooLongAreRefusedOnEveryTransport) {
    EXPECT_EQ(Client->Post(Bytes{1, 2, 3, 4, 5}).Status, 400);
    EXPECT_EQ(Client->Post(Bytes{0xD0, 0, 1, 0, 0, 0, 1, 0}).Status, 400);
    Bytes large = RequestFrame(Message::GetServerTimeAsync, 9);
    large.resize(server::kLargestFrame + 1);
    const auto answer = Client->Post(large);
    EXPECT_EQ(answer.Status, 200);
    EXPECT_TRUE(ReadReply<DateTime>(answer.Body).Is(ErrorTypes::ArgumentError));
    // Beyond what is read at all, the connection closes, with or without a 413 first.
    large.resize(2 * server::kLargestFrame);
    try {
        EXPECT_EQ(Client->Post(large).Status, 413);
    } catch (const std::exception&) {
        // The server hung up before the whole post was sent.
    }
    EXPECT_FALSE(Client->Ask(Message::GetServerTimeAsync).Error);

    SocketClient socket(Port());
    socket.Send("3:::0102030405");
    socket.SendFrame(RequestFrame(Message::GetServerTimeAsync, 10));
    EXPECT_EQ(OpenReply(SharedUtility::HexStringToByteArray(*socket.ReceiveData())).Header.Number, 10);
}

}  // namespace
}  // namespace quorvel::test
