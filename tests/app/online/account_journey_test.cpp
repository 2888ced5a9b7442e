#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/protocol/coins/products.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/online_fixture.hpp"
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

struct AnAccount : test::OnlineFixture {
    void OpenAccountMenu(const std::string& item) {
        Click("AccountBtn");
        Click(item);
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
    // This server sends no mail, and says so.
    Click("Forgot your password?");
    Click("Send the link");
    EXPECT_THAT(Game().AlertText(), testing::Optional(testing::HasSubstr("this server does not send e-mail")));
    Click("Okay");
    Back();
    Game().Fill(signIn.PasswordBox, password);
    Click("Sign in");
    ASSERT_TRUE(SignIn::IsSignedIn());
    EXPECT_EQ(SignIn::CurrentPlayer().ID, ada);

    // Change the e-mail address and the password, and start again: still signed in, with neither password kept.
    Click("AccountBtn");
    Click("Settings");
    Await();
    Click("ChangeEmailBtn");
    ChangeEmailScene& moving = Game().Shown<ChangeEmailScene>();
    Game().Fill(moving.EmailBox, "ada@moved.example");
    // A new address takes the password; the device signs in again with it.
    Game().Fill(moving.PasswordBox, password);
    Click("Change e-mail");
    Click("Looks good");
    Await();
    ASSERT_EQ(Game().AlertText(), std::nullopt);
    ASSERT_TRUE(SignIn::IsSignedIn());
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
    // On a busy machine the reply can come after the clicks have settled, and an address whose devices have as many
    // passwords waiting to be checked as it may is told to try again in a second: a player waits, and tries again.
    for (int attempt = 0; attempt < 3 && !SignIn::IsSignedIn(); ++attempt) {
        Click("Sign in");
        Game().Ui.WaitUntil([this] { return SignIn::IsSignedIn() || Game().AlertText(); }, TimeSpan::FromSeconds(20));
        if (const std::optional<std::string> told = Game().AlertText();
            told && told->starts_with("Too many attempts; try again in")) {
            Click("Okay");
            const auto again = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            Game().Ui.WaitUntil([again] { return std::chrono::steady_clock::now() >= again; },
                                TimeSpan::FromSeconds(5));
        }
    }
    ASSERT_TRUE(SignIn::IsSignedIn()) << Game().AlertText().value_or("no alert");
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

/// The account's screens clicked on a desktop or on a phone.
struct AnAccountAtEachSize : AnAccount, testing::WithParamInterface<engine::ScreenInfo> {
    AnAccountAtEachSize() { Screen = GetParam(); }
};

TEST_P(AnAccountAtEachSize, MenuShowsTheCoinsAndLevelThatTheServerCountsNow) {
    Start();
    SignUp("Ada Counts", "ada@counts.example", "Counted-Coins-4410");
    const PlayerIDType ada = SignIn::CurrentPlayer().ID;
    // The operator grants coins, and games played elsewhere raised her level, after this device read her record.
    Server->Core().Db.Write([&](server::Transaction& db) {
        server::Coins(db).Grant(ada, 1500, server::CoinMovement::FreeGift);
        server::Accounts accounts(db);
        server::Account account = accounts.Get(ada);
        account.Player.Level = 7;
        accounts.Save(account);
    });
    Click("AccountBtn");
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining("1,500"); }, TimeSpan::FromSeconds(20));
    EXPECT_EQ(Game().Ui.Find("CoinsLabel").Get<engine::Label>()->Text(), "1,500");
    EXPECT_EQ(Game().Ui.Find("LevelLabel").GetInChildren<engine::Label>()->Text(), "Level 7");

    // She spends coins on another device while the menu stays open here: the server's word of it shows at once.
    const auto spent = Ask(Message::PurchaseWithCoinsAsync, SignIn::AuthOpt(), Product::ClientSidePurchaseProductID,
                           500, std::string("ForSelf"), std::optional<std::string>("KelvPower"));
    ASSERT_EQ(spent.Value, 1000) << "the server took the coins";
    ASSERT_NE(Game().Ui.Find("CoinsLabel").Get<engine::Label>(), nullptr) << "the menu is still open";
    Game().Ui.WaitUntil([&] { return Game().Ui.Find("CoinsLabel").Get<engine::Label>()->Text() == "1,000"; },
                        TimeSpan::FromSeconds(20));
    EXPECT_EQ(Game().Ui.Find("CoinsLabel").Get<engine::Label>()->Text(), "1,000");
    EXPECT_EQ(SignIn::CurrentPlayer().CachedAvailableCoins, 1000);
    Look("account-menu-refreshed", [&] { Click("AccountBtn"); });
}

// A picture chosen in the profile editor goes to the server while the tagline and bio being typed stay in their
// boxes, and are saved with the next Save.
TEST_P(AnAccountAtEachSize, ChoosesAProfilePictureWithoutLosingWhatIsBeingTyped) {
    Start();
    SignUp("Ada Pictured", "ada@pictured.example", "Pictured-Profile-8823");
    OpenAccountMenu("Profile");
    Click("Edit profile");
    ChangeProfileScene& editor = Game().Shown<ChangeProfileScene>();
    Game().Fill(editor.TaglineBox, "Typed before the picture");
    Game().Fill(editor.BioBox, "A bio not saved yet");
    std::ifstream picture(test::SourceDir() / "tests/assets/mods/signal_fires/SpecialUnitImages/beacon.png",
                          std::ios::binary);
    PickFile("me.png", std::string(std::istreambuf_iterator<char>(picture), {}));
    Click(editor.ChangeImageBtn);
    Click("Pick image");
    Await();
    ASSERT_EQ(Game().AlertText(), std::nullopt);
    ASSERT_EQ(Game().Showing<ChangeProfileScene>(), &editor);
    EXPECT_EQ(editor.TaglineBox->Text(), "Typed before the picture");
    EXPECT_EQ(editor.BioBox->Text(), "A bio not saved yet");
    Look("profile-editor-after-a-picture");
    Click("Save");
    EXPECT_TRUE(Game().Ui.HasTextContaining("Typed before the picture"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("A bio not saved yet"));
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, AnAccountAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) {
                             return info.index == 0 ? std::string("Desktop") : std::string("Phone");
                         });

}  // namespace
}  // namespace quorvel
