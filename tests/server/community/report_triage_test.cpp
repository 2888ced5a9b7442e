#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/net/server_core.hpp"
#include "server/operating/operator_actions.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

/// Players who report Bob, and the triagers who look at what they report: Tia of the first tier alone, Sol of both.
class ReportTriage : public ServerTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    const Account Tia = MakeAccount("tia@example.org", "Tia");
    const Account Sol = MakeAccount("sol@example.org", "Sol");

    ReportTriage() {
        Grant(Tia, {PlayerFlags::Tier1ReportTriage});
        Grant(Sol, {PlayerFlags::Tier1ReportTriage, PlayerFlags::Tier2ReportTriage});
    }

    void Grant(const Account& who, std::initializer_list<PlayerFlags> flags) {
        Core().Db.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            server::Account account = accounts.Get(who.ID);
            for (const PlayerFlags flag : flags) {
                account.Player.Flags.Enable(flag);
            }
            accounts.Save(account);
        });
    }
    void Report(const std::string& reason) {
        ASSERT_FALSE(Client
                         ->Ask(Message::ReportPlayerAsync, Ann.Login(), Bob.ID, std::optional<GameIDType>(),
                               std::optional<DiscussionIDType>(), std::optional<int>(), reason)
                         .Error);
    }
    /// What the game of the player that `pid` names is told when it polls with the token.
    PostClient::Answer Poll(PlayerIDType pid, const std::string& token) {
        return Client->PostForm("/Admin/GetAdminJson", fmt::format("pid={}&Auth={}", pid.GetValue(), UrlEncode(token)));
    }
    static std::string Text(const PostClient::Answer& answer) { return {answer.Body.begin(), answer.Body.end()}; }

    /// The page that the account menu opens with a link made for the triager.
    std::string Open(const Account& who, const std::string& path) {
        const std::string link = Client->Ask(Message::GetPageLinkAsync, who.Login(), path).Require();
        return Visit(path + "?Link=" + UrlEncode(link));
    }
    std::string Visit(const std::string& target) {
        const PostClient::Answer answer = Client->Get(target);
        EXPECT_EQ(answer.Status, 200) << target;
        return Text(answer);
    }
    /// The address of the page's link that acts on the report, as the browser follows it.
    static std::string LinkOf(const std::string& page, const std::string& action) {
        const std::size_t end = page.find("&amp;" + action + "\"");
        EXPECT_NE(end, std::string::npos) << action;
        const std::size_t begin = page.rfind("href=\"", end) + 6;
        return ReplaceAll(page.substr(begin, end + 5 + action.size() - begin), "&amp;", "&");
    }
};

TEST_F(ReportTriage, TheGameOfATriagerIsToldHowManyReportsWaitAtTheirTiers) {
    Report("Insults in every game");
    Report("Spam");
    const auto answer = Poll(Tia.ID, Tia.Token);
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(Text(answer), R"({"Tier1Reports":2})") << "the first tier alone";
    EXPECT_EQ(Text(Poll(Sol.ID, Sol.Token)), R"({"Tier1Reports":2,"Tier2Reports":0})");

    // Only a triager's own number and token are answered, and only for a post.
    const struct {
        const char* Name;
        PlayerIDType Pid;
        std::string Token;
    } refused[] = {
        {"a player who triages nothing", Ann.ID, Ann.Token},
        {"another's number", Tia.ID, Ann.Token},
        {"a token that signs no one in", Tia.ID, "not-a-token"},
        {"no token", Tia.ID, ""},
    };
    for (const auto& c : refused) {
        const auto refusal = Poll(c.Pid, c.Token);
        EXPECT_EQ(refusal.Status, 403) << c.Name;
        EXPECT_THAT(Text(refusal), Not(HasSubstr("Tier1Reports"))) << c.Name;
    }
    EXPECT_EQ(Client->PostForm("/Admin/GetAdminJson", "pid=x&Auth=y").Status, 403);
    EXPECT_EQ(Client->Get("/Admin/GetAdminJson").Status, 405);
}

TEST_F(ReportTriage, TheFirstTierClosesOrPassesOnWhatTheSecondThenCloses) {
    Report("<b>Rude</b> in chat");
    Report("Spam");
    const std::string first = Open(Tia, "/Admin/Reports1");
    EXPECT_THAT(first, HasSubstr("2 reports wait for you, the oldest first."));
    EXPECT_THAT(first, HasSubstr("&lt;b&gt;Rude&lt;/b&gt; in chat")) << "a reason is shown as it was written";
    EXPECT_THAT(first, HasSubstr("<td>Ann</td><td>Bob</td><td>The player in general</td>"));

    // Tia passes the first report on; the second tier's count has it.
    const std::string passed = Visit(LinkOf(first, "PassOn=1"));
    EXPECT_THAT(passed, HasSubstr("Report 1 is passed on to the second tier."));
    EXPECT_THAT(passed, HasSubstr("1 report waits for you."));
    EXPECT_THAT(passed, Not(HasSubstr("Rude")));
    EXPECT_EQ(Text(Poll(Sol.ID, Sol.Token)), R"({"Tier1Reports":1,"Tier2Reports":1})");
    EXPECT_THAT(server::ListReports(Core().Db, 10), HasSubstr("UTC, passed on: Ann"));
    // Each showing's link acts once.
    EXPECT_THAT(Visit(LinkOf(first, "Close=2")), HasSubstr("This link has been used already"));
    EXPECT_THAT(Visit(LinkOf(passed, "Close=2")), HasSubstr("Report 2 is closed."));
    EXPECT_EQ(Text(Poll(Tia.ID, Tia.Token)), R"({"Tier1Reports":0})");

    // The second tier is only for its triagers, who close what was passed on.
    EXPECT_THAT(Open(Tia, "/Admin/Reports2"), HasSubstr("does not name a triager"));
    EXPECT_THAT(Open(Ann, "/Admin/Reports1"), AllOf(HasSubstr("does not name a triager"), Not(HasSubstr("Spam"))));
    EXPECT_THAT(Visit("/Admin/Reports1"), HasSubstr("Open the reports from the account menu of the game."));
    const std::string second = Open(Sol, "/Admin/Reports2");
    EXPECT_THAT(second, HasSubstr("&lt;b&gt;Rude&lt;/b&gt; in chat"));
    EXPECT_THAT(second, Not(HasSubstr("PassOn="))) << "nothing lies beyond the second tier";
    EXPECT_THAT(Visit(LinkOf(second, "Close=1")), HasSubstr("No report waits for you."));
    EXPECT_EQ(Text(Poll(Sol.ID, Sol.Token)), R"({"Tier1Reports":0,"Tier2Reports":0})");
    EXPECT_THAT(server::ListReports(Core().Db, 10), HasSubstr("UTC, closed: Ann")) << "the operator sees it done";
}

// A triager decides no report that she filed or that is about her: another triager does.
TEST_F(ReportTriage, ATriagerLeavesHerOwnReportsToAnother) {
    ASSERT_FALSE(Client
                     ->Ask(Message::ReportPlayerAsync, Tia.Login(), Bob.ID, std::optional<GameIDType>(),
                           std::optional<DiscussionIDType>(), std::optional<int>(), std::string("Spam"))
                     .Error);
    const std::string hers = Open(Tia, "/Admin/Reports1");
    EXPECT_THAT(hers, HasSubstr("Yours: another triager decides"));
    EXPECT_THAT(hers, Not(HasSubstr("Close=1")));
    // An action written into her link by hand does no more than the page offers.
    for (const std::string action : {"Close=1", "PassOn=1"}) {
        const std::string link =
            Client->Ask(Message::GetPageLinkAsync, Tia.Login(), std::string("/Admin/Reports1")).Require();
        EXPECT_THAT(Visit("/Admin/Reports1?Link=" + UrlEncode(link) + "&" + action),
                    HasSubstr("Report 1 no longer waits here."))
            << action;
    }
    EXPECT_THAT(Visit(LinkOf(Open(Sol, "/Admin/Reports1"), "Close=1")), HasSubstr("Report 1 is closed."));
}

}  // namespace
}  // namespace quorvel::test
