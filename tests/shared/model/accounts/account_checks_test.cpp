/*
 * Holds tables of names, addresses and passwords against the account validators, streaming the
 * offending string into a failed check. Names and addresses get a yes or no, while a password gets
 * the reason for its refusal or nothing.
 */
#include "shared/model/accounts/account_checks.hpp"

#include <gtest/gtest.h>

#include "shared/model/settings/player_invite.hpp"

namespace quorvel {
namespace {

using namespace ZkUtility;

TEST(AccountChecks, UserNamesMayNotImitateReservedOnes) {
    for (const char* name : {" Bob ", "Al Bob", "Alex 12", "ai bob", "Zoë*", "Al 99999999999", "中文"}) {
        EXPECT_TRUE(IsValidUserName(name)) << name;
    }
    // Lookalike letters, full-width forms and odd spaces are refused just like the plain reserved
    // name.
    for (const char* name : {"", " \u3000", "AI Bob", "A1 Bob", "ΑI Bob", "AI\u00A0Bob", "Al 12", "Al  7", "Ａｌ 7",
                             "*Bob", "Bob (was: Al)", "Bob (vvas: Al)", "(dеleted)", "a\tb", "a\nb"}) {
        EXPECT_FALSE(IsValidUserName(name)) << name;
    }
}

TEST(AccountChecks, EmailAddresses) {
    for (const char* email : {"ann.lee@mail.test", "a@[10.0.0.1]", "\"a b\"@x-y.z.test"}) {
        EXPECT_TRUE(EmailIsValid(email)) << email;
    }
    for (const char* email : {"", "a..b@mail.test", "a@test", "a@mail.t", "a b@mail.test", "a@mail.test\n",
                              PlayerInvite::OpenSeat, PlayerInvite::AIPlayer, PlayerInvite::LocalNonSignedInPlayer}) {
        EXPECT_FALSE(EmailIsValid(email)) << email;
    }
}

TEST(AccountChecks, PasswordsMustBeLongAndUnguessable) {
    // Four accented letters take eight bytes in UTF-8, so the limit of five must count characters.
    EXPECT_EQ(BadPasswordReason("éééé"), "Password must be at least 5 characters long.");
    EXPECT_EQ(BadPasswordReason("PassWord"), "Password is too easy to guess.");
    // The second argument is compared without regard to case; the same password passes below once
    // it is left out.
    EXPECT_EQ(BadPasswordReason("marina", "Marina"), "Password is too easy to guess.");
    EXPECT_EQ(BadPasswordReason("marina"), std::nullopt);
}

}  // namespace
}  // namespace quorvel
