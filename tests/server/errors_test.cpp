#include <atomic>
#include <memory>
#include <mutex>

#include <gmock/gmock.h>

#include "server/net/server_core.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/game_server/wire_client.hpp"

// An exception that a handler did not expect is logged with the request's
// kind and a ticket, and the client is told the ticket alone, never the exception's words.

namespace quorvel::test {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

class UnexpectedErrors : public ServerTest {
protected:
    UnexpectedErrors() {
        // The server outlives this fixture's members and logs as it stops, so the lines are the sink's own.
        Settings.Log = [log = _log](const std::string& line) {
            const std::scoped_lock lock(log->Mutex);
            log->Lines.push_back(line);
        };
        Restart();
    }

    std::vector<std::string> Lines() {
        const std::scoped_lock lock(_log->Mutex);
        return _log->Lines;
    }

    /// Breaks the store under a handler, as a fault of the server's own would.
    void DropTable(const std::string& table) {
        Core().Db.Write([&](server::Transaction& db) { db.Execute("DROP TABLE " + table); });
    }

    /// The ticket that the player was told, after checking that the words are the sentence with it.
    static std::string TicketTold(const std::optional<ServerException>& error) {
        const std::optional<std::string> words =
            ServerRefusals::ForThePlayer(error ? error->ExtraInfo.value_or("") : "");
        if (!words || !testing::Value(*words, MatchesRegex("Something went wrong on the server\\. If it goes on, tell "
                                                           "the server's operator the ticket [0-9a-f]{8}\\."))) {
            ADD_FAILURE() << "told " << (error ? error->what() : "nothing");
            return "";
        }
        return words->substr(words->size() - 9, 8);
    }

    /// The line logged under the ticket; empty when there is none.
    std::string LoggedUnder(const std::string& ticket) {
        for (const std::string& line : Lines()) {
            if (!ticket.empty() && line.starts_with("ERROR Ticket " + ticket + ": ")) {
                return line;
            }
        }
        return "";
    }

private:
    struct Log {
        std::mutex Mutex;
        std::vector<std::string> Lines;
    };
    std::shared_ptr<Log> _log = std::make_shared<Log>();
};

TEST_F(UnexpectedErrors, AreLoggedWithTheKindAndATicketAndTheClientIsToldOnlyTheTicket) {
    const Account ann = MakeAccount("ann@example.org");
    const Account bob = MakeAccount("bob@example.org");
    DropTable("blocked_players");
    const auto reply = Client->Ask(Message::AddToBlackListAsync, ann.Login(), bob.ID);
    ASSERT_TRUE(reply.Is(ErrorTypes::ServerError));
    const std::string told = reply.Error->ExtraInfo.value_or("");
    EXPECT_THAT(told, Not(HasSubstr("blocked_players")));
    EXPECT_THAT(told, Not(HasSubstr("no such table")));
    const std::optional<std::string> words = ServerRefusals::ForThePlayer(told);
    ASSERT_TRUE(words) << told;
    EXPECT_THAT(*words, MatchesRegex("Something went wrong on the server\\. If it goes on, tell the server's operator "
                                     "the ticket [0-9a-f]{8}\\."));
    const std::string ticket = words->substr(words->size() - 9, 8);

    const std::vector<std::string> lines = Lines();
    const auto logged = std::ranges::find_if(lines, [&](const std::string& line) {
        return line.starts_with("ERROR Ticket " + ticket + ": AddToBlackList from 127.0.0.1 (player " +
                                std::to_string(ann.ID.GetValue()) + ") failed: ");
    });
    ASSERT_NE(logged, lines.end()) << testing::PrintToString(lines);
    EXPECT_THAT(*logged, HasSubstr(OnPostgres() ? "relation \"blocked_players\" does not exist"
                                                : "no such table: blocked_players"));

    // Each error has a ticket of its own.
    const auto again = Client->Ask(Message::AddToBlackListAsync, ann.Login(), bob.ID);
    EXPECT_NE(ServerRefusals::ForThePlayer(again.Error->ExtraInfo.value_or("")), words);
}

// After going back to an older build once a newer one wrote alone, a record of the newer version is refused rather
// than read short: the player is told the ticket, and the log holds it beside what was refused.
TEST_F(UnexpectedErrors, ARecordOfANewerVersionIsRefusedWithATicketInTheLog) {
    const Account ann = MakeAccount("ann@example.org");
    Core().Db.Write([&](server::Transaction& db) {
        db.Execute("UPDATE accounts SET version = ? WHERE id = ?",
                   {std::int64_t{Serializer::CurrentVersion + 1}, std::int64_t{ann.ID.GetValue()}});
    });
    Restart();
    const auto reply = Client->Ask(Message::ChangeTimezoneAsync, ann.Login(), 60);
    ASSERT_TRUE(reply.Is(ErrorTypes::ServerError));
    const std::optional<std::string> words = ServerRefusals::ForThePlayer(reply.Error->ExtraInfo.value_or(""));
    ASSERT_TRUE(words) << reply.Error->ExtraInfo.value_or("");
    const std::string ticket = words->substr(words->size() - 9, 8);
    const std::vector<std::string> lines = Lines();
    const auto logged = std::ranges::find_if(lines, [&](const std::string& line) {
        return line.starts_with("ERROR Ticket " + ticket + ": ChangeTimezone from 127.0.0.1");
    });
    ASSERT_NE(logged, lines.end()) << testing::PrintToString(lines);
    EXPECT_THAT(*logged, HasSubstr(fmt::format("A record of version {} is stored", Serializer::CurrentVersion + 1)));
}

TEST_F(UnexpectedErrors, AWebPageThatFailsIsAnsweredWithATicketAndNotAsAPageThatIsNotThere) {
    Core().Pages["/Broken"] = [](std::string_view, std::string_view, std::string_view) -> std::optional<std::string> {
        throw std::runtime_error("the database is out of reach");
    };
    Core().Pages["/Nothing"] = [](std::string_view, std::string_view, std::string_view) {
        return std::optional<std::string>();
    };
    const auto failed = Client->Get("/Broken?x=1");
    EXPECT_EQ(failed.Status, 500);
    const std::string told(failed.Body.begin(), failed.Body.end());
    EXPECT_THAT(told, MatchesRegex("Something went wrong on the server\\. If it goes on, tell the server's operator "
                                   "the ticket [0-9a-f]{8}\\."));
    EXPECT_THAT(LoggedUnder(told.substr(told.size() - 9, 8)),
                testing::StartsWith("ERROR Ticket " + told.substr(told.size() - 9, 8) +
                                    ": the page /Broken?x=1 for 127.0.0.1 failed: the database is out of reach"));
    const auto nothing = Client->Get("/Nothing");
    EXPECT_EQ(nothing.Status, 404);
    EXPECT_EQ(std::string(nothing.Body.begin(), nothing.Body.end()), "Not found");
}

TEST_F(UnexpectedErrors, ARefusalThatTheHandlerMeantIsToldAsItWas) {
    const Account ann = MakeAccount("ann@example.org");
    const auto reply = Client->Ask(Message::ChangeTimezoneAsync, ann.Login(), 100'000);
    EXPECT_TRUE(reply.Is(ErrorTypes::ArgumentError));
    EXPECT_FALSE(ServerRefusals::ForThePlayer(reply.Error->ExtraInfo.value_or("")));
    for (const std::string& line : Lines()) {
        EXPECT_THAT(line, Not(HasSubstr("Ticket"))) << line;
    }
}

// What the server stored and cannot read is its own fault wherever it is met: the request was sound.
TEST_F(UnexpectedErrors, AStoredRecordThatCannotBeReadIsLoggedWithATicketAndTheRequestIsNotBlamed) {
    const struct {
        const char* What;
        const char* Change;
        const char* Logged;
    } kDamages[] = {
        {"written by a newer server", "UPDATE accounts SET version = version + 1 WHERE id = ?",
         "a newer server wrote it"},
        {"cut short", "UPDATE accounts SET record = substr(record, 1, 3) WHERE id = ?", "EndOfDataException"},
    };
    for (const auto& damage : kDamages) {
        SCOPED_TRACE(damage.What);
        const Account bob = MakeAccount(fmt::format("bob{}@example.org", &damage - kDamages));
        Core().Db.Write([&](server::Transaction& db) { db.Execute(damage.Change, {std::int64_t{bob.ID.GetValue()}}); });
        // Nothing of what the process keeps in memory hides the row.
        Restart();
        const auto reply = Client->Ask(Message::GetProfileAsync, bob.ID);
        ASSERT_TRUE(reply.Is(ErrorTypes::ServerError)) << (reply.Error ? reply.Error->what() : "answered");
        const std::string line = LoggedUnder(TicketTold(reply.Error));
        EXPECT_THAT(line, HasSubstr(": GetProfile from 127.0.0.1 failed: ")) << testing::PrintToString(Lines());
        EXPECT_THAT(line, HasSubstr(damage.Logged));
    }
}

// Each line names its severity, and an operator who asks for warnings and errors alone is spared the rest.
TEST_F(UnexpectedErrors, EachLineNamesItsSeverityAndTheLeastLoggedIsTheOperatorsChoice) {
    const Account ann = MakeAccount("ann@example.org");
    const Account bob = MakeAccount("bob@example.org");
    for (const std::string& line : Lines()) {
        EXPECT_TRUE(line.starts_with("INFO ") || line.starts_with("WARNING ") || line.starts_with("ERROR ")) << line;
    }
    Settings.LeastLogged = server::LogSeverity::Warning;
    Restart();
    const std::size_t before = Lines().size();
    DropTable("blocked_players");
    EXPECT_TRUE(Client->Ask(Message::AddToBlackListAsync, ann.Login(), bob.ID).Is(ErrorTypes::ServerError));
    const std::vector<std::string> lines = Lines();
    ASSERT_GT(lines.size(), before);
    for (std::size_t i = before; i < lines.size(); ++i) {
        EXPECT_FALSE(lines[i].starts_with("INFO ")) << lines[i];
    }
    EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) { return line.starts_with("ERROR Ticket "); }));
}

// A write whose statement meets another process's commit is tried again with its commit, which is routine under
// load: it is answered and counted, and the log holds no line of it for the operator to act on.
TEST_F(UnexpectedErrors, AWriteTriedAgainAfterMeetingAnothersIsCountedAndLogsNothing) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "Only PostgreSQL's statements meet another process's commit";
    }
    const Account ann = MakeAccount("ann@example.org");
    constexpr Request<int(Auth)> kMeetsOnce{static_cast<MessageType>(9998)};
    std::atomic<int> tries = 0;
    Core().Handlers.On(kMeetsOnce, [&](server::Caller& who) {
        if (tries++ % 2 == 0) {
            who.Db.Execute("DO $$ BEGIN RAISE EXCEPTION 'met' USING ERRCODE = '40001'; END $$");
        }
        return tries.load();
    });
    SocketClient socket(Port(), ann.Cookie());
    const std::size_t before = Lines().size();
    const std::int64_t triedBefore = server::Store::TriedAgainInAll();
    const auto byPost = Client->Ask(kMeetsOnce, ann.Login());
    EXPECT_EQ(server::Store::TriedAgainInAll() - triedBefore, 1) << "by post";
    const auto bySocket = socket.Ask(kMeetsOnce, ann.Login());
    ASSERT_FALSE(byPost.Error) << byPost.Error->what();
    ASSERT_FALSE(bySocket.Error) << bySocket.Error->what();
    EXPECT_EQ(byPost.Value, 2);
    EXPECT_EQ(bySocket.Value, 4);
    EXPECT_EQ(server::Store::TriedAgainInAll() - triedBefore, 2);
    const std::vector<std::string> lines = Lines();
    EXPECT_THAT(std::vector(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()),
                testing::Each(testing::StartsWith("INFO ")));
}

TEST_F(UnexpectedErrors, ARequestCutShortIsTheSendersAndLogsNoTicket) {
    const Account ann = MakeAccount("ann@example.org");
    Bytes frame = RequestFrame(Message::GetProfileAsync, 5, ann.ID);
    frame.resize(frame.size() - 2);
    EXPECT_TRUE(ReadReply<std::optional<Profile>>(Client->Post(frame).Body).Is(ErrorTypes::IncompleteMessage));
    for (const std::string& line : Lines()) {
        EXPECT_THAT(line, Not(HasSubstr("Ticket"))) << line;
    }
}

}  // namespace
}  // namespace quorvel::test
