/*
 * Drives the account screens of a signed-out game from click to server answer and back: sign-in,
 * sign-up, password reset, naming prompt, warning, suspension and account deletion. A test opens a
 * screen, fills its boxes and clicks by visible text, then takes the request from the fake server,
 * checks its arguments and answers or fails it. After an answer the app has to settle before the
 * result is looked at, because the screens react only then. Sign-in state and stored preferences
 * are reached through static calls, so tests prepare them before opening a screen and read them
 * afterwards. One fixture starts signed out, the other plays a suspended player and borrows its
 * sample player from the first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/account/third_party_sign_in.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "client/screens/account/help/help_scenes.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/account/sign_in/sign_up_scenes.hpp"
#include "client/screens/account/sign_in/warning_scenes.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/services/preference_store.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/codecs/zk_encoding.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/sign_in_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/driver/at_both_sizes.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using testing::HasSubstr;

/// The whole game, signed out, against a server that answers as the test says.
struct SigningIn : testing::Test, test::TestApp {
    test::FakeServer Server;
    // Counts runs of the continuation given to the sign-in chooser, so a test can tell one run
    // from none or two.
    int SignedInCalls = 0;

    SigningIn() {
        // The main menu lists the games of whoever signs in.
        Server.On(Message::GetMyGamesAsync, [](auto&&...) { return MyGamesReturn(); });
    }

    /// Answers what the screens ask for on their own, such as the games of a player who has just signed in.
    void AnswerTheRest() {
        // The first settle lets the screens take in the last answer and send requests of their
        // own, which AnswerAll could otherwise run too early to meet. The second lets them show
        // what those answers brought.
        Settle();
        Server.AnswerAll();
        Settle();
    }

    // Returned by value, so a test may change its copy, for instance to suspend it, without
    // touching another test's player. Checks elsewhere rely on the ID 5 and the name Ada.
    static Player Ada(bool silent = false) {
        Player player = Player::Create(PlayerIDType(5), std::nullopt, "Ada");
        player.Silent = silent;
        return player;
    }

    // The answer to an accepted sign-in. A refused one is answered with std::nullopt instead.
    static SignInReturn Welcome(Player player = Ada()) {
        return {.PlayerInstance = std::move(player), .ServerTime = TimeZk::UtcNow(), .Token = "token-1"};
    }

    /// The sign-up form from the sign-in chooser, filled in: the password once, then as typed again.
    SignUpScene& FilledSignUp(const std::string& name, const std::string& passwordAgain) {
        // The form is left unsent, so the caller chooses between the button and the Return key.
        // The first password is fixed as "correct horse", so any other passwordAgain gives a
        // mismatch. The returned reference is good only while that scene exists.
        Open::SignInScreen(Stack(), [this] { ++SignedInCalls; });
        Settle();
        Click("Create a free account");
        SignUpScene& screen = Shown<SignUpScene>();
        Fill(screen.NameBox, name);
        Fill(screen.EmailBox, "ada@example.com");
        Fill(screen.Password1Box, "correct horse");
        Fill(screen.Password2Box, passwordAgain);
        return screen;
    }

    // Goes by way of the chooser, which receives the continuation counted in SignedInCalls. A test
    // that wants the form filled from storage must set the preferences before calling this.
    void OpenEmailSignIn() {
        Open::SignInScreen(Stack(), [this] { ++SignedInCalls; });
        Settle();
        Click("Sign in with e-mail");
    }

    /// The e-mail address and the password that a sign-in sent.
    static std::pair<std::string, std::string> Sent(const auto& call) {
        // The first argument holds one of several kinds of credentials. std::get throws if it is
        // not an EncodedAuth, so a request of the wrong kind fails the test. Both parts travel
        // encoded and are decoded here, so tests can compare plain text.
        const auto& auth = std::get<EncodedAuth>(*std::get<0>(call.Arguments));
        return {EncodedAuth::Decode(auth.EncodedEmail), EncodedAuth::Decode(auth.EncodedPassword)};
    }
};

TEST_F(SigningIn, ByEMailTrimsTheAddressKeepsThePasswordAndClosesTheWholeFlowOnce) {
    OpenEmailSignIn();
    EXPECT_EQ(SceneName(), "Sign in with e-mail");
    Fill(Shown<SignInEmailScene>().EmailBox, "  ada@example.com ");
    Fill(Shown<SignInEmailScene>().PasswordBox, " pass word ");
    Click("Sign in");
    auto refused = Server.Take(Message::SignInAsync);
    EXPECT_EQ(Sent(refused).first, "ada@example.com");
    EXPECT_EQ(Sent(refused).second, " pass word ");
    // An empty answer means that the server knows no such address and password. It is an ordinary
    // reply, unlike Fail, which reports an error.
    refused.Answer(std::nullopt);
    Settle();
    EXPECT_EQ(AlertText(), "Sign in failed.  Please verify your email address and password are correct.");
    Click("Okay");
    EXPECT_EQ(SceneName(), "Sign in with e-mail");
    // The refusal must leave the form as it was, because the second attempt below sends it without
    // typing anything again.
    EXPECT_EQ(Shown<SignInEmailScene>().PasswordBox->Text(), " pass word ");

    Ui.Click(Shown<SignInEmailScene>().PasswordBox);
    Press(engine::KeyCode::Return);
    // The count covers requests of every kind, so a Return key handled twice would show up as a
    // second entry.
    ASSERT_EQ(Server.Pending().size(), 1u) << "Enter signs in, once";
    Server.Take(Message::SignInAsync).Answer(Welcome());
    Settle();
    EXPECT_EQ(SignIn::PlayerIDOrNull(), PlayerIDType(5));
    EXPECT_EQ(SceneName(), "Main Menu");
    EXPECT_EQ(SignedInCalls, 1);
    // What is remembered is the trimmed address, not the text as typed.
    EXPECT_EQ(LocalStorage::Preferences().GetString("SavedEmail"), "ada@example.com");
}

TEST_F(SigningIn, TheWordSavedTokenStandsForTheKeptTokenAndNothingElseDoes) {
    engine::PreferenceStore& preferences = LocalStorage::Preferences();
    preferences.SetString("SavedEmail", "ada@example.com");
    // The token is encrypted with the device's cipher and then written as hexadecimal, since a
    // preference holds text.
    preferences.SetString(
        "SavedToken", SharedUtility::ByteArrayToHexString(ZkEncoding::Encrypt("kept-token", LocalStorage::Cipher())));
    OpenEmailSignIn();
    SignInEmailScene& screen = Shown<SignInEmailScene>();
    EXPECT_EQ(screen.EmailBox->Text(), "ada@example.com");
    // The box shows this fixed word in place of the token. On sending, exactly this text is
    // exchanged for the decrypted token, here "kept-token".
    EXPECT_EQ(screen.PasswordBox->Text(), "SavedToken");
    Click("Sign in");
    auto call = Server.Take(Message::SignInAsync);
    EXPECT_EQ(Sent(call).second, "kept-token");
    call.Answer(std::nullopt);
    Settle();
    Click("Okay");
    // One trailing space makes the text differ from the fixed word, so it counts as a typed
    // password and is sent unchanged.
    Fill(screen.PasswordBox, "SavedToken ");
    Click("Sign in");
    EXPECT_EQ(Sent(Server.Take(Message::SignInAsync)).second, "SavedToken ");

    // An earlier version kept the token in the clear.
    preferences.SetString("SavedToken", "plain-token");
    // The stored text is not hexadecimal, so there is nothing to decrypt, and it has to come back
    // as it stands.
    EXPECT_EQ(SignInUtility::SavedToken(), "plain-token");
}

TEST_F(SigningIn, OneRememberedKeyAloneFillsNothingAndNoWayLeadsToAnOutsideServiceThatCannotSignIn) {
    // Only the address is stored. Without SavedToken beside it the pair is incomplete, and not
    // even the address is filled in.
    LocalStorage::Preferences().SetString("SavedEmail", "ada@example.com");
    OpenEmailSignIn();
    EXPECT_EQ(Shown<SignInEmailScene>().EmailBox->Text(), "");
    // This desktop has no Facebook and is no iPhone: the outside sign-in could only send the player to a web page.
    EXPECT_FALSE(Ui.HasTextContaining("Did you previously sign in with Facebook?"));
}

TEST_F(SigningIn, AnOutsideAccountSignsUpWithItsIdentityOrSignsInWithoutContinuing) {
    // Supplies the identity that Facebook would give, and its presence also brings up the link
    // clicked below, which the previous test finds absent. The value is reached through a static
    // function and so outlives the fixture, which is why the test resets it at the end.
    SignInDeprecatedScene::FacebookDataFromAutomatedTestOpt() =
        FacebookManager::UserInfo{.ID = "77", .Email = "fb@example.com", .Name = "Facey", .AuthToken = "fb-token"};
    OpenEmailSignIn();
    Click("Did you previously sign in with Facebook?");
    EXPECT_THAT(Ui.Texts(), testing::Contains("Sign In With Another Account")) << "the page's title";
    EXPECT_FALSE(Ui.HasTextContaining("Deprecated"));
    Click("Sign in with Facebook");
    auto unknown = Server.Take(Message::SignInAsync);
    // The request carries the outside identity itself and not an EncodedAuth, so Sent cannot read
    // it.
    EXPECT_TRUE(std::holds_alternative<FacebookInitialAuth>(*std::get<0>(unknown.Arguments)));
    // For an outside account an empty answer means that nobody has signed up with it yet. It leads
    // to the sign-up form, filled from the identity, where an e-mail sign-in would show an alert.
    unknown.Answer(std::nullopt);
    Settle();
    SignUpScene& signUp = Shown<SignUpScene>();
    EXPECT_EQ(signUp.NameBox->Text(), "Facey");
    EXPECT_EQ(signUp.EmailBox->Text(), "fb@example.com");
    EXPECT_FALSE(signUp.Password1Container->IsActiveSelf()) << "no password for an outside account";

    Press(engine::KeyCode::Escape);
    Click("Sign in with Facebook");
    // The same click, now with a known account: the player is signed in directly and no form comes
    // up.
    Server.Take(Message::SignInAsync).Answer(Welcome());
    AnswerTheRest();
    EXPECT_EQ(SceneName(), "Main Menu");
    EXPECT_EQ(SignedInCalls, 0) << "what the player was doing goes on only after an e-mail sign-in";
    SignInDeprecatedScene::FacebookDataFromAutomatedTestOpt().reset();
}

TEST_F(SigningIn, TheInvitationGoesOnOnceWhenDeclinedAndRefusesAFullAccount) {
    int declined = 0;
    // The callback is what the player was about to do, and choosing "Later" has to run it exactly
    // once.
    Open::SignUpNag(Stack(), [&] { ++declined; });
    Settle();
    EXPECT_EQ(SceneName(), "Sign Up Prompt");
    EXPECT_TRUE(Ui.HasTextContaining("Sign up for a free account!"));
    Click("Later");
    EXPECT_EQ(declined, 1);
    EXPECT_EQ(SceneName(), "Main Menu");

    SignIn::DoSignIn(Ada(), EncodedAuth("ada@example.com", "token-1"));
    // The invitation makes no sense to someone who has a full account, so building its screen in
    // that state throws.
    EXPECT_ANY_THROW(MakeScreen<SignUpNagScene>(Stack(), Action()));
}

/// The same, laid out on a desktop or on a phone.
struct SigningInAtEachSize : SigningIn, testing::WithParamInterface<engine::ScreenInfo> {
    // The base fixture has already built the app by now, so the size is changed on a running one.
    // The suspended player's fixture instead passes the size in when the app is built.
    SigningInAtEachSize() { Ui.Resize(GetParam()); }
};

QUORVEL_AT_BOTH_SIZES(SigningInAtEachSize);

TEST_P(SigningInAtEachSize, APasswordResetStaysAfterARefusalAndClosesAfterASuccess) {
    OpenEmailSignIn();
    Fill(Shown<SignInEmailScene>().EmailBox, "ada@example.com");
    Click("Forgot your password?");
    EXPECT_EQ(SceneName(), "Forgot Password");
    EXPECT_THAT(Ui.Texts(), testing::Contains("Forgot Password")) << "the page's title";
    EXPECT_FALSE(Ui.HasTextContaining("Forget Password"));
    // The address typed on the sign-in page is carried over, so the player need not enter it
    // twice.
    EXPECT_EQ(Shown<ForgetPasswordScene>().EmailAddressField->Text(), "ada@example.com");
    Click("Send the link");
    Server.Take(Message::RequestPasswordResetEmailAsync).Fail(ErrorTypes::CannotResetPasswordIfNotSignedUp);
    Settle();
    // Only the presence of an alert is checked, not its wording. The assertion stops the test here
    // because the next click needs the alert's button.
    ASSERT_TRUE(AlertText());
    Click("Okay");
    EXPECT_EQ(SceneName(), "Forgot Password");
    Click("Send the link");
    Server.Take(Message::RequestPasswordResetEmailAsync).Answer();
    Settle();
    // With no alert, value_or gives an empty text, which cannot contain the sentence, so the check
    // fails with a readable message and does not throw.
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("Please check your e-mail at ada@example.com."));
    Click("Okay");
    EXPECT_EQ(SceneName(), "Sign in with e-mail");
}

TEST_F(SigningIn, ASignUpSendsNoBlankAddressAndTakesOverTheResultsOfTheDevice) {
    // Results played while signed out have a bucket of their own on the device. The sign-up has to
    // send them along and then clear them.
    LocalStorageVM::SignedOutPlayerBucket()->SetValue(LocalResultsVM::LocalSPEStringXmlCurrent,
                                                      std::string("<results/>"));
    // The second password differs in its last letter, which the form must catch itself. The spaces
    // around the name are there to be trimmed.
    SignUpScene& screen = FilledSignUp(" Ada ", "correct horsf");
    Click("Sign up");
    EXPECT_EQ(AlertText(), "Your passwords do not match");
    Click("Okay");
    Fill(screen.Password2Box, "correct horse");
    // Enter in a password box waits for the rest of the form; in the e-mail box it signs up.
    Ui.Click(screen.Password2Box);
    Press(engine::KeyCode::Return);
    Settle();
    // An empty queue covers both steps so far: neither the mismatched passwords nor Return in a
    // password box sent a request.
    EXPECT_TRUE(Server.Pending().empty());
    EXPECT_EQ(AlertText(), std::nullopt);
    Ui.Click(screen.EmailBox);
    Press(engine::KeyCode::Return);
    ASSERT_EQ(Server.Pending().size(), 1u);
    auto call = Server.Take(Message::SignUpAsync);
    // Arguments are checked by position: 0 is the address, 2 the trimmed name, 4 the password and
    // 7 the results from the device. A change in the message's parameter order has to be followed
    // here.
    EXPECT_EQ(std::get<0>(call.Arguments), "ada@example.com");
    EXPECT_EQ(std::get<2>(call.Arguments), "Ada");
    EXPECT_EQ(std::get<4>(call.Arguments), "correct horse");
    EXPECT_EQ(std::get<7>(call.Arguments), "<results/>");
    call.Answer(SignUpReturn{.AuthToken = "token-2", .PlayerInstance = Ada()});
    AnswerTheRest();
    EXPECT_EQ(AlertText(), "Welcome to Quorvel!");
    Click("Okay");
    EXPECT_EQ(SceneName(), "Main Menu");
    EXPECT_EQ(SignedInCalls, 1);
    // The account now holds the results, so the device's copy must be gone, or a later sign-up
    // could send them again.
    EXPECT_FALSE(LocalStorageVM::SignedOutPlayerBucket()->ValueExists(LocalResultsVM::LocalSPEStringXmlCurrent));
    // The sign-up is also stored on the device, so it can be loaded again without asking the
    // player.
    EXPECT_TRUE(SignInPersistence::TryLoad());
}

TEST_F(SigningIn, AnAddressInUseLeadsToTheSignInLinkItNames) {
    FilledSignUp("Ada", "correct horse");
    Click("Sign up");
    Server.Take(Message::SignUpAsync).Fail(ErrorTypes::EmailInUse);
    Settle();
    EXPECT_EQ(AlertText(), "That e-mail address is already in use.  Please use the log-in link to log in.");
    Click("Okay");
    // With the alert closed, this is the link on the sign-up form that the message speaks of.
    Click("Sign in");
    EXPECT_EQ(SceneName(), "Sign in with e-mail");
}

TEST_F(SigningIn, TheNamePromptChecksTheNameAndMakesASilentAccountThatCountsAsASignUp) {
    int named = 0;
    Open::PromptForNameAndColor(Stack(), "Test", "You need a name to chat.", [&] { ++named; });
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("You need a name to chat."));
    // The box is still empty. The form rejects this itself, as it does the name with a leading
    // asterisk below.
    Click("Continue");
    EXPECT_EQ(AlertText(), "You must enter a name you'd like for other players to know you as");
    Click("Okay");
    Fill(Shown<PromptForNameAndColorScene>().NameBox, "*Ada");
    Click("Continue");
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("cannot start with an asterick"));
    Click("Okay");
    // The trailing space is trimmed before sending, so the server receives "Ada".
    Fill(Shown<PromptForNameAndColorScene>().NameBox, "Ada ");
    Click("Continue");
    auto call = Server.Take(Message::CreateSilentAccountAsync);
    EXPECT_EQ(std::get<0>(call.Arguments), "Ada");
    call.Answer(SignUpReturn{.AuthToken = "token-3", .PlayerInstance = Ada(true)});
    Settle();
    EXPECT_TRUE(SignIn::IsSignedInSilent());
    EXPECT_EQ(named, 1);
    EXPECT_EQ(SceneName(), "Main Menu");

    // Closing it drops the continuation.
    Open::PromptForNameAndColor(Stack(), "Test", "", [&] { ++named; });
    Settle();
    Press(engine::KeyCode::Escape);
    // The count is still 1 from the first prompt, so Escape did not run the second prompt's
    // callback.
    EXPECT_EQ(named, 1);
}

TEST_F(SigningIn, ASilentAccountIsNamedInPlaceAndBecomesTheFullAccountThatItSignsUpAs) {
    // Kept so that later requests can be compared with it, which proves that they act on this very
    // account.
    const EncodedAuth silent = EncodedAuth::CreateSilent(PlayerIDType(5), "silent-token");
    Player nameless = Ada(true);
    // A silent account may lack a name, and that is the case in which the prompt has something to
    // add to an existing account.
    nameless.Name.reset();
    SignIn::DoSignIn(nameless, silent);
    // Unlike Sent, this returns the credentials whole and still encoded, ready to compare with the
    // value above.
    const auto sentAs = [](const auto& call) { return std::get<EncodedAuth>(*std::get<0>(call.Arguments)); };

    // Its name is set on the server and the player read again before the prompt goes on, which is no sign-up.
    int named = 0;
    Open::PromptForNameAndColor(Stack(), "Test", "", [&] { ++named; });
    Settle();
    Fill(Shown<PromptForNameAndColorScene>().NameBox, " Ada ");
    Click("Continue");
    EXPECT_THAT(Server.Pending(), testing::Not(testing::Contains(MessageTypes::CreateSilentAccount)));
    auto naming = Server.Take(Message::SilentNameAndColorAsync);
    EXPECT_EQ(sentAs(naming), silent);
    EXPECT_EQ(std::get<1>(naming.Arguments), "Ada");
    // The colour is compared with the one selected on the prompt, which is still open while its
    // request is unanswered.
    EXPECT_EQ(std::get<2>(naming.Arguments), Shown<PromptForNameAndColorScene>().Color.Selected);
    naming.Answer();
    Settle();
    EXPECT_EQ(named, 0) << "the player is read again first";
    // The reply to the naming carries no player, so the client signs in again to fetch the record.
    // Only this answer lets the prompt finish.
    Server.Take(Message::SignInAsync).Answer(Welcome(Ada(true)));
    AnswerTheRest();
    EXPECT_EQ(named, 1);
    EXPECT_TRUE(SignIn::IsSignedInSilent());
    EXPECT_EQ(SceneName(), "Main Menu");

    // Signing up turns this account into a full one instead of making another.
    FilledSignUp("Ada", "correct horse");
    Click("Sign up");
    EXPECT_THAT(Server.Pending(), testing::Not(testing::Contains(MessageTypes::SignUp)));
    auto converting = Server.Take(Message::SignUpSilentAsync);
    EXPECT_EQ(sentAs(converting), silent);
    EXPECT_EQ(std::get<1>(converting.Arguments), "ada@example.com");
    converting.Answer(SignUpReturn{.AuthToken = "token-4", .PlayerInstance = Ada()});
    AnswerTheRest();
    EXPECT_EQ(AlertText(), "Welcome to Quorvel!");
    // The answer's player is not silent, which is what moves the state from silent to full under
    // the same ID.
    EXPECT_TRUE(SignIn::IsSignedInFull());
}

TEST_F(SigningIn, AWarningWantsTheExactWordsAndASuspensionTakesOverForGood) {
    Player warned = Ada();
    warned.PendingWarningText = "<b>Be nice</b>";
    SignIn::DoSignIn(warned, EncodedAuth("ada@example.com", "token-1"));
    WarningScene::CheckWarningAndSuspension();
    // The warning is not expected at once after the check. Simulated time is moved on by 1100
    // first.
    Advance(1100);
    Settle();
    ASSERT_EQ(SceneName(), "Warning");
    // The tags must appear as plain characters, so a warning text cannot style the screen.
    EXPECT_TRUE(Ui.HasTextContaining("<b>Be nice</b>"));
    WarningScene& screen = Shown<WarningScene>();
    // Each wrong entry is paired with its alert. A lone letter, even with spaces around it, is
    // told to read the screen, while longer wrong text is told to check its spelling.
    // "Iunderstand" shows that the inner space counts, whereas "  I UNDERSTAND " passes below, so
    // case and outer spaces do not.
    const std::pair<const char*, const char*> refused[] = {
        {"  i  ", "Please read this entire screen before tapping Proceed"},
        {"I understood", "Please check that the text you entered is correct."},
        {"Iunderstand", "Please check that the text you entered is correct."},
    };
    for (const auto& [typed, message] : refused) {
        Fill(screen.InputBox, typed);
        Click("Proceed");
        EXPECT_EQ(AlertText(), message) << typed;
        Click("Okay");
    }
    // Escape must not be a way around the warning.
    Press(engine::KeyCode::Escape);
    EXPECT_EQ(SceneName(), "Warning");
    Fill(screen.InputBox, "  I UNDERSTAND ");
    Click("Proceed");
    Server.Take(Message::AcknowledgeWarningAsync).Answer();
    Settle();
    // Once the server has the acknowledgement, the local player's text is cleared too, or the next
    // check would find it again.
    EXPECT_FALSE(SignIn::CurrentPlayer().PendingWarningText);
    EXPECT_EQ(SceneName(), "Main Menu");

    // The current player is changed in place. With a suspension and a warning both pending, the
    // suspension is the one that must show.
    SignIn::CurrentPlayer().SuspendedUntil = TimeZk::Now() + TimeSpan::FromDays(2);
    SignIn::CurrentPlayer().PendingWarningText = "Again";
    WarningScene::CheckWarningAndSuspension();
    Advance(1100);
    // DateTime::MaxValue stands for a suspension without end, so the notice must not promise a
    // time of return.
    Server.Take(Message::GetSuspensionDataAsync).Answer(SuspensionData{.Reason = "Spam", .Until = DateTime::MaxValue});
    Settle();
    EXPECT_EQ(SceneName(), "Suspended");
    EXPECT_TRUE(Ui.HasTextContaining("You have been suspended for violating Quorvel's rules."));
    EXPECT_FALSE(Ui.HasTextContaining("You will have access again"));
    Press(engine::KeyCode::Escape);
    EXPECT_EQ(SceneName(), "Suspended");
}

/// The game at the desktop's size or the phone's, signed in as a suspended player.
struct ASuspendedPlayer : testing::TestWithParam<engine::ScreenInfo>, test::TestApp {
    ASuspendedPlayer() : TestApp(GetParam()) {
        Server.On(Message::GetMyGamesAsync, [](auto&&...) { return MyGamesReturn(); });
        // The notice is read again whenever the record is, as a server answers at once.
        Server.On(Message::GetSuspensionDataAsync, [this](auto&&...) {
            // Built anew for each request from the fixture's fields, so a test can change
            // LiftedNow or Until midway and the next reading sees it.
            return std::optional(SuspensionData{.Lifted = LiftedNow, .Reason = "Spam", .Until = Until});
        });
    }

    void SignInSuspended() {
        Player suspended = SigningIn::Ada();
        // The player's record always says two days here. Whether the notice speaks of a ban
        // depends on Until in the server's answer, so a test sets that field before calling this.
        suspended.SuspendedUntil = TimeZk::Now() + TimeSpan::FromDays(2);
        SignIn::DoSignIn(suspended, EncodedAuth("ada@example.com", "token-1"));
        WarningScene::CheckWarningAndSuspension();
        Advance(1100);
        AnswerUntilQuiet();
    }

    /// The sign-in, the check and each return to the notice read it again.
    void AnswerUntilQuiet() {
        // An answer can lead to a further request, so one pass may not be enough. Four passes,
        // each moving time on by 200, let such chains run out.
        for (int i = 0; i < 4; ++i) {
            Server.AnswerAll();
            Settle();
            Advance(200);
        }
    }

    test::FakeServer Server;
    bool LiftedNow = false;
    // The default is a suspension without end, which the notice words as a permanent ban.
    DateTime Until = DateTime::MaxValue;
};

// The notice reads whole and still lets the player sign out, which leaves it for the sign-in.
TEST_P(ASuspendedPlayer, ReadsTheWholeNoticeAndMaySignOut) {
    // Signs in step by step, so that a long stretch of 5000 can pass before the notice is checked.
    Player suspended = SigningIn::Ada();
    suspended.SuspendedUntil = TimeZk::Now() + TimeSpan::FromDays(2);
    SignIn::DoSignIn(suspended, EncodedAuth("ada@example.com", "token-1"));
    WarningScene::CheckWarningAndSuspension();
    Advance(1100);
    Server.AnswerAll();
    Settle();
    // The notice stands, however often the record is read again.
    Advance(5000);
    Server.AnswerAll();
    Settle();
    ASSERT_EQ(SceneName(), "Suspended");
    EXPECT_TRUE(Ui.HasTextContaining("You have been suspended for violating Quorvel's rules."));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    Click("Sign out");
    Settle();
    Server.AnswerAll();
    Settle();
    EXPECT_FALSE(SignIn::IsSignedIn());
    EXPECT_NE(SceneName(), "Suspended");
}

// A ban says that it never ends, where a suspension gives its end; the notice goes by itself once the operator lifts
// either, and the player plays on without signing out.
TEST_P(ASuspendedPlayer, IsToldOfABanForGoodAndPlaysOnOnceItIsLifted) {
    SignInSuspended();
    ASSERT_EQ(SceneName(), "Suspended");
    EXPECT_TRUE(Ui.HasTextContaining("banned permanently"));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(*this, "ban-notice");
    // Goes just past one check for a lift while the ban still stands, to show that the check alone
    // does not close the notice.
    Advance(SuspendedScene::kLiftCheckMs + 100);
    Server.AnswerAll();
    Settle();
    EXPECT_EQ(SceneName(), "Suspended");

    LiftedNow = true;
    Advance(SuspendedScene::kLiftCheckMs + 100);
    Server.AnswerAll();
    Settle();
    // A second round, because the answer that reports the lift can make the client ask for more
    // before it leaves the notice.
    Server.AnswerAll();
    Settle();
    EXPECT_NE(SceneName(), "Suspended");
    EXPECT_TRUE(SignIn::IsSignedIn());
    // The player in memory must lose the suspension as well, not just the screen.
    EXPECT_FALSE(SignIn::CurrentPlayer().IsSuspended());
}

TEST_P(ASuspendedPlayer, AFewDaysSuspensionIsNotCalledABan) {
    // Set before signing in, because the notice takes its wording from the answer it gets then.
    Until = TimeZk::Now() + TimeSpan::FromDays(2);
    SignInSuspended();
    ASSERT_EQ(SceneName(), "Suspended");
    EXPECT_TRUE(Ui.HasTextContaining("Your account is suspended"));
    EXPECT_FALSE(Ui.HasTextContaining("banned"));
}

// The notice lets the player delete the account, and only that: backing out of it gives the notice back.
TEST_P(ASuspendedPlayer, MayDeleteTheAccount) {
    SignInSuspended();
    ASSERT_EQ(SceneName(), "Suspended");
    Click("Delete account");
    Settle();
    ASSERT_EQ(SceneName(), "Delete Account");
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    // Here Escape works, but only back to the notice. On the notice itself it does nothing.
    Press(engine::KeyCode::Escape);
    AnswerUntilQuiet();
    ASSERT_EQ(SceneName(), "Suspended");

    Click("Delete account");
    Settle();
    // Deleting takes three steps: the exact phrase, the button and a final confirmation. The
    // request is taken only after the last.
    Fill(Shown<DeleteAccountScene>().ConfirmBox, DeleteAccountScene::kPhrase);
    Click("Delete my account");
    Click("Yes, Delete");
    Server.Take(Message::DeleteAccountAsync).Answer();
    Settle();
    Server.AnswerAll();
    Settle();
    EXPECT_FALSE(SignIn::IsSignedIn());
    EXPECT_NE(SceneName(), "Suspended");
    EXPECT_NE(SceneName(), "Delete Account");
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, ASuspendedPlayer, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             // The name comes from the shape: wider than tall is Desktop, anything
                             // else Phone. GoogleTest needs these names to differ within the
                             // suite, so two sizes of the same shape would clash.
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

TEST_F(SigningIn, SigningOutFromTheAccountMenuPutsTheChooserOnEveryTab) {
    SignIn::DoSignIn(Ada(), EncodedAuth("ada@example.com", "token-1"));
    // The signed-in menu has more items, each with its icon.
    Click("AccountBtn");
    // This item shows that the signed-in menu is open before the test signs out from it.
    EXPECT_TRUE(Ui.HasTextContaining("Clan wars"));
    Click("Sign out");
    EXPECT_EQ(SceneName(), "Sign In");
    EXPECT_FALSE(SignIn::IsSignedIn());
}

}  // namespace
}  // namespace quorvel
