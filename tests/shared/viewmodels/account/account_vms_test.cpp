/*
 * Drives the account view models through a fake client and checks what they ask of the server and
 * what they tell the user. A test calls a view model, takes the pending message from Server,
 * inspects its arguments, and then answers it or makes it fail, at which point the callbacks fill
 * the fixture's lists. Checks on what was sent therefore come before the answer, and checks on the
 * outcome after it. The last test needs no server, as it looks only at texts worked out from data.
 */
#include "shared/viewmodels/account/account_vms.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/players/profile.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The fixture collects what the callbacks report. Its destructor holds for every test here: a wait
// message still open at the end, after an answer or a refusal, fails the test that left it.
struct Account : testing::Test, FakeClient {
    std::vector<std::string> Problems;
    std::vector<std::string> SignedUpTokens;
    std::optional<AuthBase> SignedUpAs;

    ~Account() override { EXPECT_THAT(Waits, IsEmpty()); }

    // Passes on the four values that the tests vary and keeps the rest fixed. A problem is added
    // to a list and not overwritten, so a test can see that each attempt gave exactly one.
    void SignUp(const std::string& email, const std::string& p1, const std::string& p2, const std::string& name) {
        SignUpVM::SignUp(
            Stack, std::nullopt, std::nullopt, email, p1, p2, GameColor::FromIndex(3), name, {},
            [this](const std::string& problem) { Problems.push_back(problem); },
            [this](const AuthBase& auth, const Player&, const std::string& token) {
                SignedUpAs = auth;
                SignedUpTokens.push_back(token);
            });
    }
};

TEST_F(Account, SignsUpWithTheTrimmedPassword) {
    // Only the first password has spaces round it, so the two match only if they are trimmed
    // before they are compared.
    SignUp("ada@mail.example", "  Zebra-Lantern-9 ", "Zebra-Lantern-9", " Ada ");
    EXPECT_THAT(Waits, ElementsAre("Signing up..."));
    const auto call = Server.Take(Message::SignUpAsync);
    EXPECT_EQ(std::get<2>(call.Arguments), "Ada");
    EXPECT_EQ(std::get<4>(call.Arguments), "Zebra-Lantern-9");
    call.Answer(
        SignUpReturn{.AuthToken = "tok", .PlayerInstance = Player::Create(PlayerIDType(7), std::nullopt, "Ada")});
    EXPECT_THAT(SignedUpTokens, ElementsAre("tok"));
    // What is kept for later requests is the address with the token from the server's answer, not
    // the password.
    EXPECT_EQ(std::get<EncodedAuth>(*SignedUpAs), EncodedAuth("ada@mail.example", "tok"));
    EXPECT_THAT(Log, testing::Not(testing::HasSubstr("Zebra-Lantern-9")));
}

TEST_F(Account, RefusesWhatItCanBeforeAskingTheServer) {
    // Each call has a single fault, in the order of the messages expected below: passwords that
    // differ in their last character, a name of spaces alone, and a malformed address.
    SignUp("ada@mail.example", "Zebra-Lantern-9", "Zebra-Lantern-8", "Ada");
    SignUp("ada@mail.example", "Zebra-Lantern-9", "Zebra-Lantern-9", "   ");
    SignUp("not an address", "Zebra-Lantern-9", "Zebra-Lantern-9", "Ada");
    EXPECT_THAT(Problems, ElementsAre("Your passwords do not match", "You must specify a name",
                                      std::string(SignUpVM::EmailMessage)));
    // None of the three attempts may have left a request behind.
    EXPECT_THAT(Server.Pending(), IsEmpty());
    std::string name = "Ada";
    EXPECT_EQ(SignUpVM::SignUpValidate("", GameColor::FromIndex(3), name, true), std::nullopt)
        << "An outside sign-in may come without an address";
    EXPECT_NE(SignUpVM::SignUpValidate("", GameColor::FromIndex(3), name, false), std::nullopt);
}

TEST_F(Account, ExplainsTheServersRefusals) {
    SignUp("ada@mail.example", "Zebra-Lantern-9", "Zebra-Lantern-9", "Ada");
    // A failure with a known error type arrives at the same callback as the local checks, already
    // turned into a sentence for the user.
    Server.Take(Message::SignUpAsync).Fail(ErrorTypes::EmailInUse);
    EXPECT_THAT(Problems, ElementsAre("That e-mail address is already in use.  Please use the log-in link to log in."));
    EXPECT_THAT(SignUpVM::ErrorMessage(ServerException(ErrorTypes::IPBlocked)),
                testing::EndsWith("someone has been abusing Quorvel from your network."));
    // A lost connection says nothing about the sign-up, so ErrorMessage throws the exception on
    // and finds no text for it.
    EXPECT_THROW(SignUpVM::ErrorMessage(ServerException(ErrorTypes::CouldNotConnect)), ServerException);
}

// The first sign-in brings an AppleInitialAuth. Once the server has answered, its ID and the new
// token make up the AppleRepeatAuth that is handed to the caller.
TEST_F(Account, TurnsAnOutsideSignInIntoItsRepeatForm) {
    SignUpVM::SignUpThirdParty(
        Stack, std::nullopt, AppleInitialAuth{.ID = "apple-1"}, std::nullopt, "", GameColor::FromIndex(3), "Ada", {},
        true, [this](const std::string& p) { Problems.push_back(p); },
        [this](const AuthBase& auth, const Player&, const std::string&) { SignedUpAs = auth; });
    const auto call = Server.Take(Message::SignUpThirdPartyAsync);
    // The empty address given above is sent as no value, not as empty text.
    EXPECT_EQ(std::get<1>(call.Arguments), std::nullopt);
    call.Answer(
        SignUpReturn{.AuthToken = "tok", .PlayerInstance = Player::Create(PlayerIDType(7), std::nullopt, "Ada")});
    EXPECT_EQ(std::get<AppleRepeatAuth>(*SignedUpAs), (AppleRepeatAuth{"apple-1", "tok"}));
}

TEST_F(Account, SendsAPasswordResetAndSaysWhatHappened) {
    // Declared before the calls because their callbacks hold a reference to it and run only when
    // the server answers.
    std::vector<std::pair<bool, std::string>> said;
    ForgotPasswordVM::Submit(Stack, " ada@mail.example ",
                             [&](bool sent, const std::string& text) { said.emplace_back(sent, text); });
    // Each request is taken and settled before the next Submit, so the entries in said follow the
    // order of the calls.
    const auto call = Server.Take(Message::RequestPasswordResetEmailAsync);
    EXPECT_EQ(std::get<0>(call.Arguments), "ada@mail.example");
    call.Fail(ErrorTypes::InvalidEmail);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_FALSE(said[0].first);
    ForgotPasswordVM::Submit(Stack, "ada@mail.example",
                             [&](bool sent, const std::string& text) { said.emplace_back(sent, text); });
    Server.Take(Message::RequestPasswordResetEmailAsync).Answer();
    EXPECT_TRUE(said[1].first);
    EXPECT_THAT(said[1].second, testing::StartsWith("Please check your e-mail at ada@mail.example."));
    // A server that sends no mail says so, as a message rather than a fault.
    ForgotPasswordVM::Submit(Stack, "ada@mail.example",
                             [&](bool sent, const std::string& text) { said.emplace_back(sent, text); });
    Server.Take(Message::RequestPasswordResetEmailAsync).Fail(ErrorTypes::CannotSendEmail);
    ASSERT_EQ(said.size(), 3u);
    EXPECT_FALSE(said[2].first);
    EXPECT_THAT(said[2].second, testing::HasSubstr("this server does not send e-mail"));
}

TEST(AccountTexts, NamesSuspensionsAndProfiles) {
    EXPECT_EQ(ChangeUsernameVM::Validate("   "), "Your name cannot be blank");
    // One character over the limit, since a name of 50 is still allowed.
    EXPECT_EQ(ChangeUsernameVM::Validate(std::string(51, 'a')), "You name cannot be longer than 50 characters");
    EXPECT_EQ(ChangeUsernameVM::Validate("Ada"), std::nullopt);

    // Without a reason the whole paragraph about it is left out, heading included. With one, as in
    // the second case, it stands as a paragraph of its own between two blank lines.
    SuspensionData forGood{.Until = DateTime::MaxValue};
    const std::string text = SuspensionVM::SuspensionString(forGood, [](DateTime) { return "never"; });
    EXPECT_THAT(text, testing::StartsWith("You have been suspended for violating Quorvel's rules.\n\n"));
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("The reason you were suspended")));
    SuspensionData brief{.Reason = "Spam", .Until = DateTime::Utc({.Year = 2027, .Month = 1, .Day = 1})};
    EXPECT_THAT(SuspensionVM::SuspensionString(brief, [](DateTime) { return "1/1/2027"; }),
                testing::AllOf(testing::HasSubstr("again on 1/1/2027\n\n"),
                               testing::HasSubstr("follows:\n\nSpam\n\nNote that")));

    FullProfileData profile;
    profile.TimesBooted = 1;
    // The percentage is held in hundredths, so 1250 is shown as 12.5%.
    profile.BootPercentageInt = 1250;
    EXPECT_EQ(ViewFullProfileVM::TimesBootedText(profile), "Booted 1 time (12.5% of their last 100)");
    // The percentage is still 1250 here, but with no boots counted the text does not mention it.
    profile.TimesBooted = 0;
    EXPECT_EQ(ViewFullProfileVM::TimesBootedText(profile), "Never booted from a game.");
    EXPECT_EQ(ViewFullProfileVM::PercentageRealTime(profile), 0);
}

}  // namespace
}  // namespace quorvel::test
