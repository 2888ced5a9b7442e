#include "server/accounts/level_unlocks.hpp"

#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::HasSubstr;
using testing::Not;

class LevelUnlocks : public ServerTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");

    void SetLevel(const Account& who, int level) {
        Core().Db.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            server::Account account = accounts.Get(who.ID);
            account.Player.Level = level;
            accounts.Save(account);
        });
    }
    PlayerFlagsBitflags Flags(const Account& who) {
        return Core().Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(who.ID).Player.Flags; });
    }
    std::string Page(const std::string& cookie = "") {
        const auto answer = Client->Get("/Unlockables?RequireAuth=1", cookie);
        EXPECT_EQ(answer.Status, 200);
        return {answer.Body.begin(), answer.Body.end()};
    }
};

// An account that reached its level before the level opened anything is given it as it signs in, and no more.
TEST_F(LevelUnlocks, SigningInGrantsWhatTheLevelsAlreadyReachedOpen) {
    EXPECT_FALSE(Flags(Ann).IsEnabled(PlayerFlags::CanUseOrderPriorityAndOrderDelayCards, false)) << "a newcomer";
    SetLevel(Ann, 9);
    const std::optional<SignInReturn> reply = SignIn(Ann.Login());
    ASSERT_TRUE(reply && reply->PlayerInstance);
    for (const PlayerFlags opened : {PlayerFlags::CanUseOrderPriorityAndOrderDelayCards, PlayerFlags::CanUseGiftCard,
                                     PlayerFlags::CanUseHighFog, PlayerFlags::CanChangeKillRates}) {
        EXPECT_TRUE(reply->PlayerInstance->Flags.IsEnabled(opened, false)) << static_cast<int>(opened);
        EXPECT_TRUE(Flags(Ann).IsEnabled(opened, false)) << "kept on the account: " << static_cast<int>(opened);
    }
    for (const PlayerFlags closed :
         {PlayerFlags::CanUseWastelands, PlayerFlags::CanUseNoSplitMode, PlayerFlags::CanUseCustomScenariosInMP}) {
        EXPECT_FALSE(Flags(Ann).IsEnabled(closed, false)) << static_cast<int>(closed);
    }

    SetLevel(Ann, 30);
    ASSERT_TRUE(SignIn(Ann.Login()));
    for (const PlayerFlags opened :
         {PlayerFlags::CanUseWastelands, PlayerFlags::CanUseLocalDeployments, PlayerFlags::CanUseNoSplitMode,
          PlayerFlags::CanUseMultiAttackAndAttackByPercentage, PlayerFlags::CanUseCustomScenariosInMP}) {
        EXPECT_TRUE(Flags(Ann).IsEnabled(opened, false)) << static_cast<int>(opened);
    }
}

// The page lists every setting with the level that opens it, and tells a signed-in reader their own.
TEST_F(LevelUnlocks, ThePageListsEachSettingAndWhatIsOpenToTheReader) {
    const std::string anyone = Page();
    EXPECT_THAT(anyone, HasSubstr("<h1>Unlockables</h1>"));
    EXPECT_THAT(anyone, HasSubstr("<tr><td>14</td><td>No-Split Mode</td>"));
    EXPECT_THAT(anyone, HasSubstr("<tr><td>Any</td><td>Commanders</td>"));
    EXPECT_THAT(anyone, HasSubstr("<tr><td>Any</td><td>Bomb Card</td>"));
    EXPECT_THAT(anyone, HasSubstr("<tr><td>10</td><td>Wastelands</td>"));
    EXPECT_THAT(anyone, HasSubstr("<tr><td>2</td><td>Order Priority and Order Delay Cards</td>"));
    EXPECT_THAT(anyone, HasSubstr("Sign in to the game"));
    EXPECT_THAT(anyone, Not(HasSubstr("For you")));

    SetLevel(Ann, 4);
    ASSERT_TRUE(SignIn(Ann.Login()));
    const std::string ann = Page("AuthToken=" + Ann.Cookie());
    EXPECT_THAT(ann, HasSubstr("Ann, you are level 4."));
    EXPECT_THAT(ann, Not(HasSubstr("Sign in to the game")));
    EXPECT_THAT(ann,
                HasSubstr("<td>Blockade Card</td><td>Create games with the card that turns one of your territories "
                          "into a neutral wall of armies.</td><td class=\"open\">Open</td>"));
    EXPECT_THAT(ann,
                HasSubstr("<td>No-Split Mode</td><td>Create games in which an order moves all of a territory&#39;s "
                          "armies or none.</td><td>Locked until level 14</td>"));
    EXPECT_THAT(ann, HasSubstr("<td>Commanders</td><td>Create games in which each player has a commander, and loses "
                               "when it falls.</td><td class=\"open\">Open</td>"));

    EXPECT_THAT(Page("AuthToken=" + Ann.Email + "|not-her-token"), HasSubstr("Sign in to the game"))
        << "a cookie that names no one shows no one's level";
}

// The game opens the page in a browser, which holds no sign-in: a link that the game asks for names its player on
// that page, once, and nowhere else; the sign-in token never travels in an address.
TEST_F(LevelUnlocks, APageLinkNamesItsPlayerOnceOnItsPageAlone) {
    SetLevel(Ann, 4);
    ASSERT_TRUE(SignIn(Ann.Login()));
    EXPECT_TRUE(Client->Ask(Message::GetPageLinkAsync, Ann.Login(), std::string("/Profile")).Error)
        << "only the pages that show a reader their own take a link";
    EXPECT_TRUE(Client->Ask(Message::GetPageLinkAsync, Auth(), std::string("/Unlockables")).Error)
        << "a link is for a signed-in player";
    const std::string link = Client->Ask(Message::GetPageLinkAsync, Ann.Login(), std::string("/Unlockables")).Require();
    EXPECT_THAT(link, Not(HasSubstr(Ann.Cookie()))) << "not the sign-in";
    const auto page = [&](const std::string& token) {
        const auto answer = Client->Get("/Unlockables?RequireAuth=1&Link=" + token);
        EXPECT_EQ(answer.Status, 200);
        return std::string(answer.Body.begin(), answer.Body.end());
    };
    const std::string named = page(link);
    EXPECT_THAT(named, HasSubstr("Ann, you are level 4."));
    EXPECT_THAT(named, HasSubstr("<td>Airlift Card</td><td>Create games with the card that moves armies between any "
                                 "two of your territories.</td><td>Locked until level 5</td>"));
    const std::string again = page(link);
    EXPECT_THAT(again, Not(HasSubstr("Ann, you are level 4."))) << "used once";
    EXPECT_THAT(again, HasSubstr("This link has been used already or is too old."));
    EXPECT_THAT(page("0123"), HasSubstr("This link has been used already or is too old."));

    // A sign-out everywhere takes the links that are not yet used with it.
    const std::string unused =
        Client->Ask(Message::GetPageLinkAsync, Ann.Login(), std::string("/Unlockables")).Require();
    Core().Db.Write([&](server::Transaction& db) { server::Accounts(db).RevokeTokens(Ann.ID); });
    EXPECT_THAT(page(unused), Not(HasSubstr("Ann, you are level 4.")));
}

// The game lets every signed-in player use a few rights whatever the account holds: a level that claimed to open one
// would show a newcomer a lock that the game does not keep, and the page lists them as open to everyone instead.
TEST_F(LevelUnlocks, NoLevelOpensWhatTheGameGivesEveryPlayer) {
    const PlayerFlagsBitflags none;
    for (const server::LevelUnlock& unlock : server::LevelUnlocks()) {
        EXPECT_FALSE(none.IsEnabled(unlock.Flag, true)) << unlock.Name << " at level " << unlock.Level;
    }
    ASSERT_FALSE(server::OpenToEveryone().empty());
    for (const server::LevelUnlock& unlock : server::OpenToEveryone()) {
        EXPECT_TRUE(none.IsEnabled(unlock.Flag, true)) << unlock.Name;
    }
}

}  // namespace
}  // namespace quorvel::test
