#include <fstream>

#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::HasSubstr;
using testing::Not;

class WebPages : public ServerTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");

    std::string Body(const std::string& target, int status = 200) {
        const auto answer = Client->Get(target);
        EXPECT_EQ(answer.Status, status) << target;
        return {answer.Body.begin(), answer.Body.end()};
    }
};

// Each address that the game opens on its own server is a page, and one that names nothing is not found.
TEST_F(WebPages, EachLinkOfTheGameIsAPageOfTheServer) {
    EXPECT_THAT(Body("/TermsOfService"), HasSubstr("has not written terms of service yet"));
    std::ofstream(Data.Path() / "terms-of-service.txt") << "Play fair.\n\nBe <kind>.\n";
    const std::string terms = Body("/TermsOfService");
    EXPECT_THAT(terms, HasSubstr("<p>Play fair.</p>"));
    EXPECT_THAT(terms, HasSubstr("Be &lt;kind&gt;.")) << "the operator's text is shown as text";

    Core().Db.Write(
        [&](server::Transaction& db) { server::Coins(db).Grant(Ann.ID, 1000, server::CoinMovement::FreeGift); });
    ASSERT_FALSE(Client
                     ->Ask(Message::PurchaseWithCoinsAsync, Ann.Login(), Product::ClanID, 1000, std::string("ForSelf"),
                           std::optional<std::string>())
                     .Error);
    const ClanIDType clan =
        Client->Ask(Message::CreateClanAsync, Ann.Login(), std::string("Ravens"), std::optional<std::string>())
            .Require();
    const std::string page = Body(fmt::format("/Clans/?ID={}", clan));
    EXPECT_THAT(page, HasSubstr("<h1>Ravens</h1>"));
    EXPECT_THAT(page, HasSubstr("1 member:<br>\nAnn"));

    const int token =
        Core().Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(Ann.ID).Player.ProfileToken; });
    const std::string profile = Body("/" + ZkUtility::OldProfUrl(token, Ann.ID));
    EXPECT_THAT(profile, HasSubstr("<h1>Ann</h1>"));
    EXPECT_THAT(profile, HasSubstr("Member of the clan Ravens."));
    EXPECT_THAT(Body("/Ladder?Ladder=OneVersusOne"), HasSubstr("No team has played yet."));

    for (const std::string& target :
         {fmt::format("/Clans/?ID={}", clan.GetValue() + 1), std::string("/Clans/"),
          "/" + ZkUtility::OldProfUrl(token == 9999 ? 1000 : token + 1, Ann.ID), std::string("/Profile?p=12"),
          std::string("/Ladder?Ladder=Nothing"), std::string("/LadderTeam?LadderTeamID=1"),
          std::string("/LadderTeam?LadderTeamID=x")}) {
        EXPECT_THAT(Body(target, 404), Not(HasSubstr("<h1>"))) << target;
    }
}

// The four digits of a profile's link are not found by trying them: wrong links hold back their network and, from
// many networks at once, the player's number, the right link too while the wait runs.
TEST_F(WebPages, AProfileLinkIsNotFoundByTryingItsDigits) {
    ManualClock wait;
    const int token =
        Core().Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(Ann.ID).Player.ProfileToken; });
    const auto page = [&](PostClient& from, int digits) {
        const auto answer = from.Get("/" + ZkUtility::OldProfUrl(digits, Ann.ID));
        return std::pair{answer.Status, std::string(answer.Body.begin(), answer.Body.end())};
    };
    PostClient guesser(Port(), "127.0.0.2");
    PostClient visitor(Port(), "127.0.0.3");
    EXPECT_EQ(page(visitor, token).first, 200);
    int tried = 0;
    for (int digits = 1000; tried < 30; ++digits) {
        if (digits != token) {
            EXPECT_THAT(page(guesser, digits).second, Not(HasSubstr("Ann"))) << digits;
            ++tried;
        }
    }
    const auto held = page(guesser, token);
    EXPECT_THAT(held.second, HasSubstr("Too many attempts")) << "the right link, from the guesser's network";
    EXPECT_THAT(held.second, Not(HasSubstr("Ann")));
    EXPECT_THAT(page(visitor, token).second, HasSubstr("Too many attempts")) << "the player's number is held too";

    wait.Advance(TimeSpan::FromHours(1));
    EXPECT_THAT(page(visitor, token).second, HasSubstr("<h1>Ann</h1>"));
}

}  // namespace
}  // namespace quorvel::test
