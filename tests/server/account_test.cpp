/*
 * Checks the account requests from the client's side: a request is sent with a token or a
 * password, and the reply is compared with the error or value that the client should get. What a
 * request changed is then looked at by another route, such as a new sign-in, an older token or a
 * read of the database. The suspension, the warning and the change of case alone are put in by
 * loading an account, altering it and saving it back through the database.
 */
#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

using AccountTest = ServerTest;

// The address is sent with a space on each side, and the sign-ins below use it without them, so it
// must have been trimmed before it was stored.
TEST_F(AccountTest, ANewAddressIsTrimmedFreeAndSignsOutEveryDevice) {
    const Account ann = MakeAccount("ann@example.org");
    const Auth other = OtherDevice(ann);
    const Auth typed(EncodedAuth(ann.Email, ann.Password));
    EXPECT_TRUE(Client->Ask(Message::ChangeEmailAsync, typed, std::string(" new@example.org ")).Error == std::nullopt);

    // The old token is tried with the new address as well as with the old one: a failure then
    // shows that the token itself is dead, not just that the address beside it no longer matches.
    EXPECT_FALSE(Works(EncodedAuth("new@example.org", ann.Token)));
    EXPECT_FALSE(Works(ann.Login()));
    // The other device's token sits encoded in its sign-in, so it is decoded first and then joined
    // to the new address.
    EXPECT_FALSE(
        Works(EncodedAuth("new@example.org", EncodedAuth::Decode(std::get<EncodedAuth>(*other).EncodedPassword))));
    EXPECT_FALSE(SignIn(EncodedAuth(ann.Email, ann.Password)));
    EXPECT_TRUE(SignIn(EncodedAuth("new@example.org", ann.Password)));

    const Account bob = MakeAccount("bob@example.org");
    EXPECT_TRUE(
        Client
            ->Ask(Message::ChangeEmailAsync, Auth(EncodedAuth(bob.Email, bob.Password)), std::string("NEW@example.org"))
            .Is(ErrorTypes::EmailInUse));
    EXPECT_TRUE(Client->Ask(Message::ChangeEmailAsync, MakeSilent().Login(), std::string("q@example.org"))
                    .Is(ErrorTypes::FullAccountOnly));
}

TEST_F(AccountTest, ANewPasswordNeedsTheOldOneAndSignsOutEveryDevice) {
    const Account ann = MakeAccount("ann@example.org");
    const Auth other = OtherDevice(ann);
    const std::string next = "a better secret";
    // A token is not enough to set a password, even one that is still good, or whoever holds a
    // signed-in device could lock its owner out.
    EXPECT_TRUE(Client->Ask(Message::ChangePasswordAsync, ann.Login(), next).Is(ErrorTypes::MustUseAuthWithPassword));
    EXPECT_TRUE(Client->Ask(Message::ChangePasswordAsync, Auth(EncodedAuth(ann.Email, "not it")), next)
                    .Is(ErrorTypes::AuthFailed));
    // The old password is right in this request, so the refusal can come only from the new one,
    // "abc".
    EXPECT_TRUE(
        Client->Ask(Message::ChangePasswordAsync, Auth(EncodedAuth(ann.Email, ann.Password)), std::string("abc"))
            .Is(ErrorTypes::BadPassword));

    // The three refusals above must have changed nothing, or the old password would fail here.
    auto changed = Client->Ask(Message::ChangePasswordAsync, Auth(EncodedAuth(ann.Email, ann.Password)), next);
    const std::string token = changed.Require();
    // The reply carries a new token, which keeps the device that asked signed in while its old
    // token and the other device's stop working.
    EXPECT_TRUE(Works(EncodedAuth(ann.Email, token)));
    EXPECT_FALSE(Works(ann.Login()));
    EXPECT_FALSE(Works(other));
    EXPECT_FALSE(SignIn(EncodedAuth(ann.Email, ann.Password)));
    EXPECT_TRUE(SignIn(EncodedAuth(ann.Email, next)));
}

TEST_F(AccountTest, DeletionTakesThePasswordAndFreesTheAddress) {
    const Account ann = MakeAccount("ann@example.org");
    // Ann's token is good in both requests, yet a missing password and a wrong one are refused
    // alike.
    EXPECT_TRUE(Client->Ask(Message::DeleteAccountAsync, ann.Login(), std::optional<std::string>())
                    .Is(ErrorTypes::BadPassword));
    EXPECT_TRUE(Client->Ask(Message::DeleteAccountAsync, ann.Login(), std::optional<std::string>("wrong"))
                    .Is(ErrorTypes::BadPassword));
    EXPECT_FALSE(Client->Ask(Message::DeleteAccountAsync, ann.Login(), std::optional(ann.Password)).Error);

    // Asking again is answered as the client expects of an account that is gone.
    EXPECT_TRUE(Client->Ask(Message::DeleteAccountAsync, ann.Login(), std::optional(ann.Password))
                    .Is(ErrorTypes::PlayerDeleted));
    EXPECT_TRUE(Client->Ask(Message::ChangeTimezoneAsync, ann.Login(), 0).Is(ErrorTypes::PlayerDeleted));
    EXPECT_FALSE(SignIn(EncodedAuth(ann.Email, ann.Password)));
    // The address can be registered again, but the new account has an ID of its own and does not
    // take up the deleted one.
    EXPECT_NE(MakeAccount("ann@example.org").ID, ann.ID);

    const Account silent = MakeSilent();
    // A silent account has no password to give, so the empty optional that was refused for Ann is
    // accepted here.
    EXPECT_FALSE(Client->Ask(Message::DeleteAccountAsync, silent.Login(), std::optional<std::string>()).Error);
    EXPECT_FALSE(SignIn(silent.Login()));
}

TEST_F(AccountTest, SettingsLandInThePlayerRecordAndBadValuesAreRefused) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Auth me = ann.Login();
    EXPECT_FALSE(Client->Ask(Message::ChangeTimezoneAsync, me, 300).Error);
    EXPECT_FALSE(Client->Ask(Message::ChangeDefaultColorAsync, me, GameColor{5}, std::optional(GameColor{6})).Error);
    EXPECT_FALSE(Client->Ask(Message::ChangeReceiveCardDialogAsync, me, false).Error);
    EXPECT_FALSE(Client->Ask(Message::ChangeVacationStatusAsync, me, 10).Error);
    EXPECT_FALSE(Client->Ask(Message::ChangeUsernameAsync, me, std::string("Annie")).Error);
    Restart();
    // The player is copied out because the sign-in reply is a temporary that ends with this
    // statement.
    const Player player = *SignIn(me)->PlayerInstance;
    EXPECT_EQ(player.Timezone, 300);
    EXPECT_EQ(player.DefaultColor->Index, 5);
    EXPECT_EQ(player.AlternateColor->Index, 6);
    EXPECT_FALSE(player.EnableReceiveCardDialog);
    EXPECT_TRUE(player.IsOnVacation());
    EXPECT_EQ(player.Name, "Annie");

    // The change to Annie was made a moment ago, so a second change is refused for its haste and
    // not for the name.
    EXPECT_TRUE(Client->Ask(Message::ChangeUsernameAsync, me, std::string("Anna"))
                    .Is(ErrorTypes::CannotChangeUsernameSoQuickly));
    EXPECT_TRUE(Client->Ask(Message::ChangeDefaultColorAsync, me, GameColor{5}, std::optional(GameColor{5}))
                    .Is(ErrorTypes::AlternateColorCannotMatchDefaultColor));
    EXPECT_TRUE(Client->Ask(Message::ChangeDefaultColorAsync, me, GameColor{-1}, std::optional<GameColor>())
                    .Is(ErrorTypes::InvalidColor));
    // Both requests succeeded above with other numbers, 300 and 10, so it is the values that are
    // refused here.
    EXPECT_TRUE(Client->Ask(Message::ChangeTimezoneAsync, me, 100'000).Is(ErrorTypes::ArgumentError));
    EXPECT_TRUE(Client->Ask(Message::ChangeVacationStatusAsync, me, -3).Is(ErrorTypes::ArgumentError));
}

// An account is saved with its record alone where the row holds what it is found by; a name or an address whose case
// alone changed is not that, though the columns compare without case for look-ups.
TEST_F(AccountTest, ANameOrAnAddressWhoseCaseAloneChangesIsWrittenWhereTheAccountIsFoundBy) {
    const Account ann = MakeAccount("ann@example.org", "ann");
    auto account = Core().Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(ann.ID); });
    account.Email = "Ann@Example.org";
    account.Player.Name = "Ann";
    Core().Db.Write([&](server::Transaction& db) { server::Accounts(db).Save(account); });
    const auto stored = Core().Db.Read([&](server::Transaction& db) {
        server::Rows row = db.Query("SELECT email, name FROM accounts WHERE id = ?", {server::Id(ann.ID)});
        EXPECT_TRUE(row.executeStep());
        return std::pair(row.getColumn(0).getString(), row.getColumn(1).getString());
    });
    EXPECT_EQ(stored.first, "Ann@Example.org");
    EXPECT_EQ(stored.second, "Ann");
}

TEST_F(AccountTest, ASuspensionAndAWarningAreToldAsTheClientAsks) {
    const Account ann = MakeAccount("ann@example.org");
    auto account = Core().Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(ann.ID); });
    account.Player.SuspendedUntil = TimeZk::Now() + TimeSpan::FromDays(2);
    account.Player.PendingWarningText = "Be kind";
    Core().Db.Write([&](server::Transaction& db) { server::Accounts(db).Save(account); });

    // The same token gets two answers: this sign-in, with its first flag true, is refused, while
    // the fixture's SignIn below still receives the player with the suspension and the warning on
    // it.
    EXPECT_TRUE(Client
                    ->Ask(Message::SignInAsync, ann.Login(), true, false, false, Platform::VantorStandalone,
                          std::optional<PlayerIDType>())
                    .Is(ErrorTypes::YouAreSuspended));
    const Player player = *SignIn(ann.Login())->PlayerInstance;
    EXPECT_TRUE(player.IsSuspended());
    EXPECT_TRUE(player.PendingWarning());
    const SuspensionData suspension = *Client->Ask(Message::GetSuspensionDataAsync, ann.Login()).Value;
    EXPECT_FALSE(suspension.Lifted);
    // Times travel to the millisecond.
    EXPECT_LT(std::abs((suspension.Until - account.Player.SuspendedUntil).TotalMilliseconds()), 1.0);

    // The suspension does not stop the player from acknowledging the warning, and the next sign-in
    // no longer carries it.
    EXPECT_FALSE(Client->Ask(Message::AcknowledgeWarningAsync, ann.Login()).Error);
    EXPECT_FALSE(SignIn(ann.Login())->PlayerInstance->PendingWarning());
}

}  // namespace
}  // namespace quorvel::test
