/*
 * Checks what the shared sign-in state answers when signed out, for a silent account, for several
 * kinds of login and before any configuration exists. Tests edit the player through the reference
 * that SignInAs returns, and the later answers follow those edits.
 */
#include "shared/viewmodels/session/sign_in.hpp"

#include <gtest/gtest.h>

#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

struct SignInState : testing::Test, FakeClient {};

TEST_F(SignInState, SignedOutAnswersAsTheLocalPlayer) {
    // The flag is given first, so the checks below show that signing out takes it away.
    SignInAs(5).Flags.Enable(PlayerFlags::Administrator);
    SignIn::DoSignOut();

    EXPECT_FALSE(SignIn::IsSignedIn());
    EXPECT_EQ(SignIn::PlayerIDOrNegativeOne(), PlayerIDType(-1));
    EXPECT_EQ(SignIn::PlayerIDOrNull(), std::nullopt);
    EXPECT_EQ(SignIn::AuthOpt(), std::nullopt);
    EXPECT_EQ(SignIn::AuthToken(), std::nullopt);
    EXPECT_EQ(SignIn::CreatePlayerLimit(), 5);
    EXPECT_EQ(SignIn::CoinsHave(), 0);
    EXPECT_FALSE(SignIn::IsAdmin());
    EXPECT_FALSE(SignIn::HasFlag(PlayerFlags::Administrator));
    EXPECT_TRUE(SignIn::SignedOutOrSignedInNameless());
    // Without a player the address comes from the configuration, and the color and dialog choices
    // fall back to defaults.
    EXPECT_EQ(SignIn::Email(), ConfigurationVM::Settings().Email);
    EXPECT_EQ(ConfigurationVM::DefaultColorIndex(), 7);
    EXPECT_TRUE(ConfigurationVM::ReceiveCardDialogEnabled());
}

TEST_F(SignInState, ASilentAccountIsNamelessUntilItHasAName) {
    Player& player = SignInAs(5, "");
    player.Silent = true;
    player.EnableReceiveCardDialog = false;
    player.DefaultColor = GameColor::FromIndex(3);
    EXPECT_TRUE(SignIn::IsSignedInSilent());
    EXPECT_FALSE(SignIn::IsSignedInFull());
    EXPECT_TRUE(SignIn::SignedOutOrSignedInNameless());
    EXPECT_FALSE(ConfigurationVM::ReceiveCardDialogEnabled());
    EXPECT_EQ(ConfigurationVM::DefaultColorIndex(), 3);

    // A name alone ends the nameless state; a full sign-in also needs Silent to be off.
    player.Name = "Bea";
    EXPECT_FALSE(SignIn::SignedOutOrSignedInNameless());
    player.Silent = false;
    EXPECT_TRUE(SignIn::IsSignedInFull());
    EXPECT_EQ(SignIn::Email(), "ada@example.com");
}

TEST_F(SignInState, TheTokenIsTheSecretOfTheKindsThatHaveOne) {
    SignInAs(5);
    // A session login carries no secret, so its token is null although a login is set.
    const struct {
        AuthBase Login;
        std::optional<std::string> Token;
    } cases[] = {
        {ClearText{.Email = "ada@example.com", .Password = "plain"}, "plain"},
        {EncodedAuth("ada@example.com", "s3cret"), "s3cret"},
        {FacebookRepeatAuth{.ID = "7", .AuthToken = "fb"}, "fb"},
        {SessionAuth{.Email = "ada@example.com"}, std::nullopt},
    };
    for (const auto& [login, token] : cases) {
        SignIn::SetAuth(login);
        EXPECT_EQ(SignIn::AuthToken(), token) << login.index();
        EXPECT_EQ(SignIn::AuthOpt(), login);
    }
}

TEST(SignInBeforeConfiguration, SigningOutClearsOnlyTheLogin) {
    // Ends whatever run an earlier test left, since this test needs the configuration to be
    // absent; the fake client is not used for the same reason.
    EndRun();
    SignIn::DoSignOut();
    EXPECT_FALSE(ConfigurationVM::IsInited());
    EXPECT_FALSE(SignIn::IsSignedIn());
    EXPECT_EQ(SignIn::AuthOpt(), std::nullopt);
    EXPECT_FALSE(ConfigurationVM::IsAutomatedTest());
    EndRun();
}

}  // namespace
}  // namespace quorvel::test
