#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/screens/account/editors/account_editors.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/games/lobby/lobby.hpp"
#include "client/ui/dialogs/go_to_dialog.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/tab_strip.hpp"
#include "engine/services/clipboard.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/driver/at_both_sizes.hpp"
#include "tests/support/driver/inspection.hpp"
#include "tests/support/game_server/mail_relay_stand_in.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/wire_client.hpp"

namespace quorvel {
namespace {

constexpr std::string_view kSignInFailed =
    "Sign in failed.  Please verify your email address and password are correct.";

/// "http://127.0.0.1:PORT" of an address of a server on this machine.
std::string OriginOf(const std::string& address) {
    constexpr std::string_view kScheme = "http://";
    const std::size_t path = address.find('/', kScheme.size());
    if (!address.starts_with(kScheme) || path == std::string::npos) {
        throw std::runtime_error(address + " names no page of a web server");
    }
    return address.substr(0, path);
}

/// What a browser is given for the address, which must be of the server on this machine's loopback.
struct WebPage {
    int Status = 0;
    std::string Body;
};
WebPage Browse(const std::string& address) {
    constexpr std::string_view kLoopback = "http://127.0.0.1:";
    const std::string origin = OriginOf(address);
    if (!origin.starts_with(kLoopback)) {
        throw std::runtime_error(address + " is no address of this machine's server");
    }
    const auto answer =
        test::PostClient(SharedUtility::ParseInt(origin.substr(kLoopback.size()))).Get(address.substr(origin.size()));
    return {answer.Status, std::string(answer.Body.begin(), answer.Body.end())};
}

/// The text between the two marks, after the first; nothing where either is missing.
std::optional<std::string> Between(std::string_view text, std::string_view before, std::string_view after) {
    const std::size_t start = text.find(before);
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t from = start + before.size();
    const std::size_t end = text.find(after, from);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(text.substr(from, end - from));
}

struct RecoveryCase {
    engine::ScreenInfo Screen;
    /// Whether the server mails a link through a relay, or names none and the operator gives the new password.
    bool ByMail = false;
};

/// Ada signed up on a device some time ago and has forgotten her password when she comes back on another.
struct AForgottenPassword : test::OnlineFixture, testing::WithParamInterface<RecoveryCase> {
    AForgottenPassword() : OnlineFixture(ServerElsewhere{}) {
        Screen = GetParam().Screen;
        if (GetParam().ByMail) {
            Relay.emplace(test::MailRelayStandIn::Tls::Implicit, "", "");
            StartServerMailingThrough(Relay->Options());
        } else {
            StartServer();
        }
    }

    /// From the sign-in screen, "Forgot your password?" for the address typed there, and what the game answers.
    std::optional<std::string> AskForAReset() {
        Click("AccountBtn");
        Click("Sign in");
        Click("Sign in with e-mail");
        Game().Fill(Game().Shown<SignInEmailScene>().EmailBox, kEmail);
        Click("Forgot your password?");
        EXPECT_EQ(Game().Shown<ForgetPasswordScene>().EmailAddressField->Text(), kEmail);
        Click("Send the link");
        std::optional<std::string> answer = Game().AlertText();
        Look(GetParam().ByMail ? "forgot-password-mailed" : "forgot-password-no-mail");
        Click("Okay");
        return answer;
    }

    /// The link of the mail, opened in a browser: the page asks first, and gives the new password once its
    /// "Reset my password" is followed.
    void NewPasswordByMail(std::string& given) {
        const auto mailed = Relay->WaitFor(1);
        ASSERT_EQ(mailed.size(), 1U);
        EXPECT_THAT(mailed[0].To, testing::ElementsAre(testing::HasSubstr(kEmail)));
        // The one web address in the mail, which a reader's mail program shows as a link.
        const std::size_t start = mailed[0].Body.find("http");
        ASSERT_NE(start, std::string::npos) << mailed[0].Body;
        const std::string link = mailed[0].Body.substr(start, mailed[0].Body.find_first_of(" \r\n", start) - start);
        const WebPage asked = Browse(link);
        EXPECT_EQ(asked.Status, 200) << link;
        const std::optional<std::string> confirm = Between(asked.Body, "<a href=\"", "\">Reset my password</a>");
        ASSERT_TRUE(confirm) << asked.Body;
        ASSERT_TRUE(confirm->starts_with('/')) << *confirm;
        const WebPage reset = Browse(OriginOf(link) + ReplaceAll(*confirm, "&amp;", "&"));
        EXPECT_EQ(reset.Status, 200);
        const std::optional<std::string> password = Between(reset.Body, "Your password is now:</p>\n<p>", "</p>");
        ASSERT_TRUE(password) << reset.Body;
        given = *password;
    }

    /// The operator's program on the server's folder, as the operator recovers a password for a player who asked.
    std::string NewPasswordFromTheOperator() {
        const test::ServerCommandResult done =
            test::RunServerCommand(ServerData.Path(), {"--reset-password", std::string(kEmail)});
        EXPECT_EQ(done.Status, 0) << done.Output;
        const std::optional<std::string> password =
            Between(done.Output, "now signs in with the password ", " and is signed out everywhere");
        EXPECT_TRUE(password) << done.Output;
        return password.value_or("");
    }

    /// Another device, some minutes later: the clock that the devices and the server of this process share goes on
    /// from where the last device left it, as the day's time does, rather than from the start of every device's.
    void StartLater() {
        WallClock = TimeZk::UtcNow() + TimeSpan::FromMinutes(5);
        Start();
    }

    /// Signs in from the e-mail screen, and whether the game is signed in to the account after it.
    bool SignsInWith(const std::string& password) {
        Click("AccountBtn");
        Click("Sign in");
        Click("Sign in with e-mail");
        Game().Fill(Game().Shown<SignInEmailScene>().EmailBox, kEmail);
        Game().Fill(Game().Shown<SignInEmailScene>().PasswordBox, password);
        Click("Sign in");
        if (Game().AlertText()) {
            EXPECT_EQ(Game().AlertText(), kSignInFailed) << password;
            Click("Okay");
            BackToMenu();
            return false;
        }
        EXPECT_TRUE(SignIn::IsSignedInFull()) << password;
        return SignIn::IsSignedInFull() && SignIn::Email() == kEmail;
    }

    static constexpr std::string_view kEmail = "ada@recovery.example";
    const std::string Forgotten = "Forgotten-Password-3318";
    const std::string Chosen = "Chosen-Again-Password-6640";
    std::optional<test::MailRelayStandIn> Relay;
};

// Recovered by the link that the mail gives where the server mails, and by the operator's command where it does not;
// either way the player is then told to choose a password of her own in the settings, and does.
TEST_P(AForgottenPassword, IsRecoveredAndReplacedByAPasswordOfHerOwn) {
    Start();
    SignUp("Ada", std::string(kEmail), Forgotten);
    StartLater();

    const std::optional<std::string> answer = AskForAReset();
    std::string given;
    if (GetParam().ByMail) {
        EXPECT_EQ(answer, fmt::format("Please check your e-mail at {}.  You should receive an e-mail with instructions "
                                      "on how to reset your password.",
                                      kEmail));
        NewPasswordByMail(given);
    } else {
        EXPECT_THAT(answer, testing::Optional(testing::HasSubstr("Ask the server's operator")));
        given = NewPasswordFromTheOperator();
    }
    ASSERT_FALSE(given.empty());
    BackToMenu();
    EXPECT_FALSE(SignsInWith(Forgotten));
    ASSERT_TRUE(SignsInWith(given));

    Click("AccountBtn");
    Click("Settings");
    Click("ChangePasswordBtn");
    ChangePasswordScene& change = Game().Shown<ChangePasswordScene>();
    Game().Fill(change.OldPasswordBox, given);
    Game().Fill(change.NewPasswordBox1, Chosen);
    Game().Fill(change.NewPasswordBox2, Chosen);
    Click("Change password");
    ASSERT_EQ(Game().AlertText(), std::nullopt);

    // Another device signs in with the password she chose, and with neither before it.
    StartLater();
    EXPECT_FALSE(SignsInWith(Forgotten));
    EXPECT_FALSE(SignsInWith(given));
    EXPECT_TRUE(SignsInWith(Chosen));
}

INSTANTIATE_TEST_SUITE_P(
    AtBothSizes, AForgottenPassword,
    testing::Values(RecoveryCase{test::kDesktopScreen, true}, RecoveryCase{test::kPhoneScreen, true},
                    RecoveryCase{test::kDesktopScreen, false}, RecoveryCase{test::kPhoneScreen, false}),
    [](const testing::TestParamInfo<RecoveryCase>& info) {
        return std::string(info.param.Screen.Size.x > info.param.Screen.Size.y ? "Desktop" : "Phone") +
               (info.param.ByMail ? "ByMail" : "ByTheOperator");
    });

struct AGamesLink : test::OnlineFixture, testing::WithParamInterface<engine::ScreenInfo> {
    AGamesLink() { Screen = GetParam(); }
};

// The game's settings give its link, which a browser opens as the game's page on the server, and which, pasted into
// "Go to a link", opens the game.
TEST_P(AGamesLink, OpensItsPageInABrowserAndTheGameWhenPasted) {
    Start();
    SignUp("Ada", "ada@link.example", "Link-Password-2207");
    Click("Multi-player");
    ASSERT_NO_FATAL_FAILURE(CreateAGameByCode("Ada shares a link"));

    Click(Game().Shown<Lobby>().Tabs->Tab(Lobby::kSettingsTab));
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("View full settings"); },
                        TimeSpan::FromSeconds(20));
    Click("View full settings");
    const auto shown = test::ActiveUiObjects();
    const auto linkField = std::ranges::find_if(
        shown, [](const engine::Object* object) { return object->Get<CopyToClipboardOnSelect>() != nullptr; });
    ASSERT_NE(linkField, shown.end()) << "the settings give no link";
    engine::Clipboard::SetText("");
    Click(**linkField);
    EXPECT_TRUE(Game().Ui.HasTextContaining("Copied to clipboard"));
    const std::string link = engine::Clipboard::Text();
    Look("game-settings-link");
    const WebPage page = Browse(link);
    EXPECT_EQ(page.Status, 200) << link;
    EXPECT_THAT(page.Body, testing::HasSubstr("<h1>Ada shares a link</h1>"));

    BackToMenu();
    Game().Press(engine::KeyCode::G, {.Control = true});
    Await();
    GoToDialog& goTo = Game().Shown<GoToDialog>();
    Click(goTo.InputField);
    Game().Press(engine::KeyCode::V, {.Control = true});
    EXPECT_EQ(goTo.InputField->Text(), link);
    Look("go-to-link-pasted", [&] {
        Game().Press(engine::KeyCode::G, {.Control = true});
        Await();
        Click(Game().Shown<GoToDialog>().InputField);
        Game().Press(engine::KeyCode::V, {.Control = true});
    });
    Click(Game().Shown<GoToDialog>().SubmitBtn);
    Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    ASSERT_NE(Game().Showing<Lobby>(), nullptr) << Game().SceneName();
    EXPECT_EQ(Game().Shown<Lobby>().GameNameLabel->PlainText(), "Game: Ada shares a link");
}

QUORVEL_AT_BOTH_SIZES(AGamesLink);

}  // namespace
}  // namespace quorvel
