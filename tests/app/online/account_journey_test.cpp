#include <filesystem>
#include <fstream>
#include <mutex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "client/screens/account/editors/account_editors.hpp"
#include "client/screens/account/help/help_scenes.hpp"
#include "client/screens/account/profile/change_profile_scene.hpp"
#include "client/screens/account/profile/player_search_scenes.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/account/sign_in/sign_up_scenes.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/input_field.hpp"
#include "server/game_server.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/paths.hpp"

namespace quorvel {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The files under the folder that hold the secret in the clear, hexadecimal or in the login record's encoding.
std::vector<std::string> FilesHolding(const std::filesystem::path& folder, std::string_view secret) {
    const std::string hex = SharedUtility::ByteArrayToHexString(
        Bytes(reinterpret_cast<const std::uint8_t*>(secret.data()),
              reinterpret_cast<const std::uint8_t*>(secret.data()) + secret.size()));
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            const std::string text = ReadFile(entry.path());
            if (ContainsText(text, secret) || ContainsText(text, hex) ||
                ContainsText(text, EncodedAuth::Encode(secret))) {
                found.push_back(entry.path().string());
            }
        }
    }
    return found;
}

/// The game server on a free port of this machine, and the whole game pointed at it, on data folders of its own.
struct AnAccount : testing::Test {
    test::TempDir ServerData;
    std::mutex LogLock;
    std::vector<std::string> ServerLog;
    std::unique_ptr<server::GameServer> Server;
    std::optional<test::TestApp> App;

    AnAccount() {
        server::ServerOptions options;
        options.DataDir = ServerData.Path();
        options.Hashing = server::HashCost::Least;
        options.Workers = 2;
        options.Log = [this](const std::string& line) {
            const std::scoped_lock lock(LogLock);
            ServerLog.push_back(line);
        };
        Server = std::make_unique<server::GameServer>(options);
        Server->Start();
    }

    ~AnAccount() override {
        App.reset();
        Server->Stop();
    }

    DeploymentSettings Online() const {
        DeploymentSettings settings;
        settings.Server = fmt::format("http://127.0.0.1:{}/", Server->Port());
        settings.StaticFiles = settings.Server;
        settings.DynamicFiles = settings.Server;
        settings.WebSite = "http://127.0.0.1/";
        return settings;
    }

    /// A new run of the game on a new data folder.
    test::TestApp& Start() {
        App.reset();
        App.emplace(test::kDesktopScreen, Options(), Online());
        return *App;
    }

    test::TestApp& Game() { return *App; }

    /// Lets the server answer, and the screens settle.
    void Await() {
        Game().Ui.WaitUntil([this] { return !Game().WaitText(); }, TimeSpan::FromSeconds(20));
        Game().Settle();
    }

    void Click(const test::Target& target) {
        Game().Click(target);
        Await();
    }

    void OpenAccountMenu(const std::string& item) {
        Click("AccountBtn");
        Click(item);
    }

    void BackToMenu() {
        for (int i = 0; i < 6 && Game().SceneName() != "Main Menu"; ++i) {
            Game().Press(engine::KeyCode::Escape);
            Await();
        }
        ASSERT_EQ(Game().SceneName(), "Main Menu");
    }

    bool ServerLogHolds(std::string_view secret) {
        const std::scoped_lock lock(LogLock);
        return std::ranges::any_of(ServerLog, [&](const std::string& line) { return ContainsText(line, secret); });
    }
};

TEST_F(AnAccount, IsMadeUsedChangedAndDeletedAgainstTheRealServer) {
    const std::string password = "Correct-Horse-7731";
    const std::string newPassword = "Battery-Staple-9024";

    // Sign up on the first device, then sign out.
    Start();
    OpenAccountMenu("Sign in");
    Click("Create a free account");
    SignUpScene& signUp = Game().Shown<SignUpScene>();
    Game().Fill(signUp.NameBox, "Ada Journey");
    Game().Fill(signUp.EmailBox, "ada@journey.example");
    Game().Fill(signUp.Password1Box, password);
    Game().Fill(signUp.Password2Box, password);
    Click("Sign up");
    ASSERT_EQ(Game().AlertText(), "Welcome to Quorvel!");
    Click("Okay");
    ASSERT_TRUE(SignIn::IsSignedInFull());
    const PlayerIDType ada = SignIn::CurrentPlayer().ID;
    OpenAccountMenu("Sign out");
    EXPECT_FALSE(SignIn::IsSignedIn());
    EXPECT_EQ(Game().SceneName(), "Sign In");

    // A second device: a wrong password, then the right one.
    Start();
    OpenAccountMenu("Sign in");
    Click("Sign in with e-mail");
    SignInEmailScene& signIn = Game().Shown<SignInEmailScene>();
    Game().Fill(signIn.EmailBox, " ada@journey.example ");
    Game().Fill(signIn.PasswordBox, "not the password");
    Click("Sign in");
    EXPECT_EQ(Game().AlertText(), "Sign in failed.  Please verify your email address and password are correct.");
    Click("Okay");
    Game().Fill(signIn.PasswordBox, password);
    Click("Sign in");
    ASSERT_TRUE(SignIn::IsSignedIn());
    EXPECT_EQ(SignIn::CurrentPlayer().ID, ada);

    // Change the e-mail address and the password, and start again: still signed in, with neither password kept.
    Click("AccountBtn");
    Click("Settings");
    Await();
    Click("ChangeEmailBtn");
    Game().Fill(Game().Shown<ChangeEmailScene>().EmailBox, "ada@moved.example");
    Click("Change e-mail");
    Click("Looks good");
    Click("ChangePasswordBtn");
    ChangePasswordScene& change = Game().Shown<ChangePasswordScene>();
    Game().Fill(change.OldPasswordBox, password);
    Game().Fill(change.NewPasswordBox1, newPassword);
    Game().Fill(change.NewPasswordBox2, newPassword);
    Click("Change password");
    ASSERT_EQ(Game().AlertText(), std::nullopt);
    Game().Restart();
    Await();
    ASSERT_TRUE(SignIn::IsSignedIn());
    EXPECT_EQ(SignIn::Email(), "ada@moved.example");
    for (const std::string& secret : {password, newPassword}) {
        EXPECT_THAT(FilesHolding(LocalStorage::DataDirectory(), secret), testing::IsEmpty()) << secret;
        EXPECT_THAT(FilesHolding(ServerData.Path(), secret), testing::IsEmpty()) << secret;
        EXPECT_FALSE(ContainsText(Logging::GetBuffer(), secret)) << secret;
        EXPECT_FALSE(ServerLogHolds(secret)) << secret;
    }

    // Edit the profile and see it.
    OpenAccountMenu("Profile");
    Click("Edit profile");
    ChangeProfileScene& editor = Game().Shown<ChangeProfileScene>();
    Game().Fill(editor.TaglineBox, "Slow and steady takes the bonus.");
    Click("Save");
    EXPECT_TRUE(Game().Ui.HasTextContaining("Slow and steady takes the bonus."));
    BackToMenu();

    // Achievements.
    OpenAccountMenu("Achievements");
    EXPECT_EQ(Game().SceneName(), "Achievements");
    EXPECT_TRUE(Game().Ui.HasTextContaining("Ada Journey Achievements"));
    BackToMenu();

    // Play without an e-mail address on a third device, then give one.
    Start();
    Click("AccountBtn");
    Click("Help");
    Click("Contact us");
    Click("Report a bug");
    Game().Fill(Game().Shown<PromptForNameAndColorScene>().NameBox, "Brannoc Journey");
    Click("Continue");
    ASSERT_TRUE(SignIn::IsSignedInSilent());
    ASSERT_EQ(Game().SceneName(), "Report Bug");
    BackToMenu();

    // Search for the first player.
    Click("Community");
    Click("Find players");
    Game().Fill(Game().Shown<PlayerSearchScene>().NameBox, "Ada Jour");
    Click("Search");
    EXPECT_EQ(Game().Shown<PlayerSearchScene>().ResultsLabel->Text(), "Returned 1 player");
    BackToMenu();

    OpenAccountMenu("Sign in");
    Click("Create a free account");
    SignUpScene& give = Game().Shown<SignUpScene>();
    EXPECT_EQ(give.NameBox->Text(), "Brannoc Journey");
    Game().Fill(give.EmailBox, "brannoc@journey.example");
    Game().Fill(give.Password1Box, password);
    Game().Fill(give.Password2Box, password);
    Click("Sign up");
    ASSERT_EQ(Game().AlertText(), "Welcome to Quorvel!");
    Click("Okay");
    EXPECT_TRUE(SignIn::IsSignedInFull());

    // Delete the first account, on its own device.
    Start();
    OpenAccountMenu("Sign in");
    Click("Sign in with e-mail");
    Game().Fill(Game().Shown<SignInEmailScene>().EmailBox, "ada@moved.example");
    Game().Fill(Game().Shown<SignInEmailScene>().PasswordBox, newPassword);
    Click("Sign in");
    ASSERT_TRUE(SignIn::IsSignedIn());
    OpenAccountMenu("Settings");
    Click("Delete account");
    DeleteAccountScene& deletion = Game().Shown<DeleteAccountScene>();
    Game().Fill(deletion.PasswordBox, newPassword);
    Game().Fill(deletion.ConfirmBox, "yes delete permanently");
    Click("Delete my account");
    Click("Yes, Delete");
    EXPECT_FALSE(SignIn::IsSignedIn());
    EXPECT_EQ(Game().SceneName(), "Sign In");
}

}  // namespace
}  // namespace quorvel
