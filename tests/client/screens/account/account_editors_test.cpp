/*
 * Drives the account screens of the whole app against a scripted server. A test opens a scene,
 * fills boxes and clicks by caption, takes the waiting request from the server, checks its
 * arguments, then answers or fails it and settles before it reads the screen again. The signed-in
 * player, the stored preferences and the deployment settings are reached through static accessors,
 * so a test that changes the deployment, the app profile or the wiki root puts it back at its end.
 * What must outlast a run is checked by restarting the app and loading the kept sign-in.
 */
#include "client/screens/account/editors/account_editors.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/notifications/push_notifications.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "client/screens/account/account_openers.hpp"
#include "client/screens/account/help/help_scenes.hpp"
#include "client/screens/account/notifications/notification_settings_scene.hpp"
#include "client/screens/settings/settings_openers.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/services/preference_store.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/codecs/zk_encoding.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/protocol/coins/products.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/account/purchase_items_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/driver/at_both_sizes.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using testing::HasSubstr;

// Reads in binary mode, so that stored bytes reach the search without any translation of line
// ends.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Every file of the data folder that holds the text, in any form that the client writes.
std::vector<std::string> FilesHolding(std::string_view secret) {
    std::vector<std::string> found;
    // The hex form is made once, before the walk, since it is the same for each file. It is the
    // hex of the plain text: a secret that was encrypted first, as the saved token is, does not
    // match it.
    const std::string hex = SharedUtility::ByteArrayToHexString(
        Bytes(reinterpret_cast<const std::uint8_t*>(secret.data()),
              reinterpret_cast<const std::uint8_t*>(secret.data()) + secret.size()));
    // The walk goes into subfolders too, so a new folder under the data directory is covered
    // without a change here.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(LocalStorage::DataDirectory())) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string text = ReadFile(entry.path());
        // One match in three forms is enough: the text itself, the encoding that sign-in data
        // uses, and hex. A client that starts to write a further form needs it added here, or the
        // checks for an empty result would pass without looking for it.
        if (ContainsText(text, secret) || ContainsText(text, EncodedAuth::Encode(secret)) || ContainsText(text, hex)) {
            found.push_back(entry.path().string());
        }
    }
    // Paths are returned rather than a yes or no, so that a failed check for emptiness prints
    // which files hold the text.
    return found;
}

/// Ada, signed in with her e-mail address and kept signed in, in the whole game against a scripted server.
struct AccountEditors : testing::Test, test::TestApp {
    // Requests wait here until a test takes them by message, which is why a check for no pending
    // requests proves that a click sent nothing.
    test::FakeServer Server;
    // How often an editor has reported a finished change through the callback from Counting().
    int Changed = 0;

    // Leaves a signed-in player in memory, a kept sign-in, and the remembered address and token in
    // the preferences. The tests start from the old address and the first token in each of these
    // places, so finding the new values later shows that they were rewritten.
    AccountEditors() {
        // A standing answer, so that no test has to take the request for the game list itself.
        Server.On(Message::GetMyGamesAsync, [](auto&&...) { return MyGamesReturn(); });
        Player ada = Player::Create(PlayerIDType(5), std::nullopt, "Ada");
        ada.Level = 12;
        // Above the player's level of 12, so a name change is not free yet and the name scene
        // opens with the purchase. The name test lowers this to 12 to make it free.
        ada.LevelElligibleForNameChange = 15;
        // Colours 3 and 4 are the ones that the colour test expects as the unchanged primary and
        // as the current alternate.
        ada.DefaultColor = GameColor::FromIndex(3);
        ada.AlternateColor = GameColor::FromIndex(4);
        // The sign-in comes before Save(), which takes no arguments and so has to find the player
        // and token already set.
        SignIn::DoSignIn(ada, EncodedAuth("ada@example.com", "token-1"));
        ConfigurationVM::Settings().Email = "ada@example.com";
        SignInPersistence::Save();
        LocalStorage::Preferences().SetString("SavedEmail", "ada@example.com");
        // The token is encrypted with the storage cipher and then written as hex, so the
        // preference holds text and not raw bytes.
        LocalStorage::Preferences().SetString(
            "SavedToken", SharedUtility::ByteArrayToHexString(ZkEncoding::Encrypt("token-1", LocalStorage::Cipher())));
    }

    // The callback captures the fixture, so it must not be called after the test has ended.
    // Callbacks from separate calls add to the same counter.
    Action Counting() {
        return [this] { ++Changed; };
    }

    /// Answers the refresh of the player that follows a change.
    void AnswerRefresh(Player player) {
        // The refresh is an ordinary sign-in request and has to be waiting already when this is
        // called. The tests that use this helper do not look at the token afterwards, so its value
        // is a filler.
        Server.Take(Message::SignInAsync)
            .Answer(SignInReturn{.PlayerInstance = std::move(player), .ServerTime = TimeZk::UtcNow(), .Token = "t"});
        // Lets the screen take in the reply, so that the caller can check it at once.
        Settle();
    }

    // Builds the reply to a product request, with each product filed under its own ID. The list is
    // taken by value, so its items can be moved into the reply.
    static GetProductsReturn Products(std::vector<Product> items) {
        GetProductsReturn reply;
        for (Product& item : items) {
            reply.Products.emplace(item.ID, std::move(item));
        }
        return reply;
    }

    // Makes a product with a single active price in coins. The thank-you text holds a placeholder
    // for the balance, which the screen has to fill in before it shows the text.
    static Product ForSale(int id, PurchaseItem type, int coins, std::optional<int> color = std::nullopt) {
        Product item{.ID = id, .Type = type, .ThankYouJson = R"({"Plain":"Thanks! You hold {currCoinBalance}."})"};
        // The price is for the platform that the client reports for itself, so the product counts
        // as for sale wherever the tests run.
        item.Prices.push_back({.ForPlatform = ZkUtility::ClientPlatform(), .Active = true, .PriceCoins = coins});
        if (color) {
            // The index travels as decimal text: colour 25 is stored as "25".
            item.Metadata.emplace("ColorIndex", std::to_string(*color));
        }
        return item;
    }
};

// Walks the checks in the order the scene makes them: a valid address, then a password, then a
// prompt to confirm, and just then a request. Two refusals by the server follow before the change
// goes through.
TEST_F(AccountEditors, AnEMailChangeTakesThePasswordAndRewritesTheKeptSignInAndTheRememberedAddress) {
    const std::string password = "old-secret";
    Open::ChangeEmail(Stack(), Counting());
    Settle();
    ChangeEmailScene& screen = Shown<ChangeEmailScene>();
    EXPECT_EQ(screen.EmailBox->Text(), "ada@example.com");
    Fill(screen.EmailBox, "not an address");
    Click("Change e-mail");
    EXPECT_EQ(AlertText(), "E-mail address is invalid. Please check for mistakes and try again.");
    Click("Okay");
    Fill(screen.EmailBox, "ada@new.example");
    Click("Change e-mail");
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("current password"));
    Click("Okay");
    EXPECT_TRUE(Server.Pending().empty()) << "a new address went without the password";
    Fill(screen.PasswordBox, password);
    Click("Change e-mail");
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("\"ada@new.example\"? Please be sure"));
    Click("Looks good");
    // After a refusal the boxes keep their contents, so the next attempts click again without
    // filling anything in.
    Server.Take(Message::ChangeEmailAsync).Fail(ErrorTypes::EmailInUse);
    Settle();
    EXPECT_EQ(AlertText(), "That e-mail address already belongs to another player.");
    Click("Okay");
    Click("Change e-mail");
    Click("Looks good");
    Server.Take(Message::ChangeEmailAsync).Fail(ErrorTypes::AuthFailed);
    Settle();
    EXPECT_EQ(AlertText(), "Current password is incorrect.  Please try again.");
    Click("Okay");
    Click("Change e-mail");
    Click("Looks good");
    // The server takes the password, not the token.
    auto call = Server.Take(Message::ChangeEmailAsync);
    // The first argument is an optional that holds one of several kinds of sign-in; std::get
    // throws if it is another kind. The reference points into the taken call, so that call must
    // stay alive while the checks run.
    const auto& sent = std::get<EncodedAuth>(*std::get<0>(call.Arguments));
    EXPECT_EQ(EncodedAuth::Decode(sent.EncodedEmail), "ada@example.com");
    EXPECT_EQ(EncodedAuth::Decode(sent.EncodedPassword), password);
    EXPECT_EQ(std::get<1>(call.Arguments), "ada@new.example");
    call.Answer();
    Settle();
    // Every device was signed out, this one too: it signs in again with the new address and the password.
    auto again = Server.Take(Message::SignInAsync);
    const auto& typed = std::get<EncodedAuth>(*std::get<0>(again.Arguments));
    EXPECT_EQ(EncodedAuth::Decode(typed.EncodedEmail), "ada@new.example");
    EXPECT_EQ(EncodedAuth::Decode(typed.EncodedPassword), password);
    // The reply to the second sign-in brings the new token. From here on it takes the place of the
    // typed password in what the client keeps.
    again.Answer(std::optional(
        SignInReturn{.PlayerInstance = SignIn::CurrentPlayer(), .ServerTime = TimeZk::UtcNow(), .Token = "token-2"}));
    Settle();
    // The callback runs once for the whole change, although two attempts failed before it.
    EXPECT_EQ(Changed, 1);
    EXPECT_EQ(SceneName(), "Main Menu");

    // As the next run finds it.
    Restart();
    // An ASSERT, because the lines below dereference the loaded sign-in and would have nothing to
    // read if loading failed.
    ASSERT_TRUE(SignInPersistence::TryLoad());
    EXPECT_EQ(SignIn::Email(), "ada@new.example");
    const auto auth = std::get<EncodedAuth>(*SignIn::AuthOpt());
    EXPECT_EQ(EncodedAuth::Decode(auth.EncodedEmail), "ada@new.example");
    // The password field of the kept sign-in carries the token from the server, not what the
    // player typed.
    EXPECT_EQ(EncodedAuth::Decode(auth.EncodedPassword), "token-2");
    EXPECT_EQ(LocalStorage::Preferences().GetString("SavedEmail"), "ada@new.example");
    // Covers the data folder as a whole, so a password left in a file other than the sign-in is
    // found as well.
    EXPECT_THAT(FilesHolding(password), testing::IsEmpty());
}

// Follows the new password through two local refusals, a refusal by the server and a success, then
// looks for it in memory, in the preferences, on disk and in the log.
TEST_F(AccountEditors, APasswordChangeKeepsTheNewTokenAndNeverThePassword) {
    const std::string password = "Tr0ub4dor&3-horse";
    Open::ChangePassword(Stack(), Counting());
    Settle();
    ChangePasswordScene& screen = Shown<ChangePasswordScene>();
    EXPECT_TRUE(screen.RequiresOldPassword());
    Fill(screen.NewPasswordBox1, "abcd");
    Fill(screen.NewPasswordBox2, "abcd");
    Click("Change password");
    // The start of the message gives the reason and is left open here; the fixed ending is enough
    // to show that the password was turned down.
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("  Please try again."));
    Click("Okay");
    EXPECT_TRUE(Server.Pending().empty()) << "a weak password is sent";
    Fill(screen.OldPasswordBox, "old-secret");
    Fill(screen.NewPasswordBox1, password);
    // One extra letter makes the two boxes differ while the first holds a password that is strong
    // enough, so the mismatch is the reason for the alert.
    Fill(screen.NewPasswordBox2, password + "x");
    Click("Change password");
    EXPECT_EQ(AlertText(), "Passwords do not match. Please try again.");
    Click("Okay");
    Fill(screen.NewPasswordBox2, password);
    Click("Change password");
    auto wrong = Server.Take(Message::ChangePasswordAsync);
    // The old password goes inside the sign-in data and the new one as a separate argument. Mixing
    // them up would fail one of the two checks below.
    const auto& sent = std::get<EncodedAuth>(*std::get<0>(wrong.Arguments));
    EXPECT_EQ(EncodedAuth::Decode(sent.EncodedPassword), "old-secret");
    EXPECT_EQ(std::get<1>(wrong.Arguments), password);
    wrong.Fail(ErrorTypes::AuthFailed);
    Settle();
    EXPECT_EQ(AlertText(), "Current password is incorrect.  Please try again.");
    Click("Okay");
    Click("Change password");
    // The server answers with a fresh token, which has to replace the earlier one in three places:
    // the sign-in in memory, the saved token, and the sign-in that is loaded after a restart.
    Server.Take(Message::ChangePasswordAsync).Answer(std::optional<std::string>("token-2"));
    Settle();
    EXPECT_EQ(Changed, 1);

    EXPECT_EQ(EncodedAuth::Decode(std::get<EncodedAuth>(*SignIn::AuthOpt()).EncodedPassword), "token-2");
    EXPECT_EQ(SignInUtility::SavedToken(), "token-2");
    Restart();
    ASSERT_TRUE(SignInPersistence::TryLoad());
    EXPECT_EQ(EncodedAuth::Decode(std::get<EncodedAuth>(*SignIn::AuthOpt()).EncodedPassword), "token-2");
    EXPECT_THAT(FilesHolding(password), testing::IsEmpty());
    // The log buffer is in memory, so the search of the data folder would not cover it.
    EXPECT_FALSE(ContainsText(Logging::GetBuffer(), password));
}

TEST_F(AccountEditors, AnOutsideAccountSetsAPasswordWithoutTheOldOneUntilTheServerAsks) {
    // Replaces the e-mail sign-in of the fixture before the scene opens, because the kind of
    // sign-in decides whether the row for the old password is shown.
    SignIn::SetAuth(FacebookRepeatAuth{"77", "fb-token"});
    Open::ChangePassword(Stack(), Counting());
    Settle();
    ChangePasswordScene& screen = Shown<ChangePasswordScene>();
    EXPECT_FALSE(screen.RequiresOldPassword());
    EXPECT_FALSE(screen.OldPasswordRow->IsActiveSelf());
    Fill(screen.NewPasswordBox1, "correct horse battery");
    Fill(screen.NewPasswordBox2, "correct horse battery");
    Click("Change password");
    auto call = Server.Take(Message::ChangePasswordAsync);
    // The outside sign-in is sent as it is, without being turned into an e-mail and password.
    EXPECT_TRUE(std::holds_alternative<FacebookRepeatAuth>(*std::get<0>(call.Arguments)));
    // This error does not end the change. It makes the open scene ask for the old password, so the
    // row that was hidden appears and the player can submit again.
    call.Fail(ErrorTypes::MustUseAuthWithPassword);
    Settle();
    EXPECT_EQ(AlertText(), "For security reasons, please enter your current password and submit again.");
    EXPECT_TRUE(screen.RequiresOldPassword());
    EXPECT_TRUE(screen.OldPasswordRow->IsActiveSelf());
}

// Goes from a name that is not free, through the purchase that makes it free, to the change
// itself. The purchase and the change are each followed by a refresh of the player.
TEST_F(AccountEditors, TheNameIsFreeEveryFiveLevelsAndOtherwiseBoughtWithCoins) {
    Open::ChangeName(Stack(), Counting());
    Settle();
    // The scene asks for the products when it opens. The price on the purchase button, 250, comes
    // from this answer.
    Server.Take(Message::GetProductsAsync)
        .Answer(Products({ForSale(Product::NameChangeID, PurchaseItem::NameChange, 250)}));
    Settle();
    ChangeNameScene& screen = Shown<ChangeNameScene>();
    EXPECT_THAT(screen.MainLabel->Text(), HasSubstr("again for free at level 15 or click Purchase"));
    EXPECT_FALSE(screen.NameRow->IsActiveSelf());
    // Enough for the price of 250, so the click leads to a purchase request.
    SignIn::CurrentPlayer().CachedAvailableCoins = 1000;
    Click("Purchase for 250 coins");
    auto purchase = Server.Take(Message::PurchaseWithCoinsAsync);
    EXPECT_EQ(std::get<1>(purchase.Arguments), Product::NameChangeID);
    // The price that the player saw is sent along with the product.
    EXPECT_EQ(std::get<2>(purchase.Arguments), 250);
    // Deliberately not 1000 - 250 = 750: the thank-you text must show 765, the balance from the
    // server, and not a sum worked out by the client.
    purchase.Answer(765);
    Settle();
    Player now = SignIn::CurrentPlayer();
    // Now equal to the player's level of 12, which is what opens the name row. The scene learns of
    // it through the refresh and not from the purchase reply.
    now.LevelElligibleForNameChange = 12;
    now.CachedAvailableCoins = 765;
    AnswerRefresh(now);
    EXPECT_EQ(AlertText(), "Thanks! You hold 765.");
    Click("Okay");
    EXPECT_TRUE(screen.NameRow->IsActiveSelf()) << "the purchase made the name free";

    // Spaces count as blank, and the alert comes before the prompt to confirm.
    Fill(screen.NameBox, "   ");
    Click("Change name");
    EXPECT_EQ(AlertText(), "Your name cannot be blank");
    Click("Okay");
    Fill(screen.NameBox, "Ada Lovelace");
    Click("Change name");
    Click("Cancel");
    // Cancelling the prompt sends nothing and leaves the scene open with the name still typed, so
    // the next click can go on from there.
    EXPECT_TRUE(Server.Pending().empty());
    Click("Change name");
    Click("Yep, Change me!");
    Server.Take(Message::ChangeUsernameAsync).Fail(ErrorTypes::CannotChangeUsernameSoQuickly);
    Settle();
    EXPECT_EQ(AlertText(), "Sorry, you've changed your name too recently.");
    Click("Okay");
    Click("Change name");
    Click("Yep, Change me!");
    Server.Take(Message::ChangeUsernameAsync).Answer();
    Settle();
    AnswerRefresh(SignIn::CurrentPlayer());
    // One report for the whole visit: the purchase and its refresh do not count as a change.
    EXPECT_EQ(Changed, 1);
    EXPECT_EQ(SceneName(), "Main Menu");
}

TEST_F(AccountEditors, TheColourListOffersWhatIsUnlockedOrForSaleAndSendsBothColours) {
    // With true the scene edits the alternate colour: colour 4 is marked as current, and colour 3
    // is sent back unchanged as the primary.
    Open::ChangeColor(Stack(), true, Counting());
    Settle();
    // One product, for colour 25. Colour 28 has none and is locked, so it must be left out of the
    // list.
    Server.Take(Message::GetProductsAsync).Answer(Products({ForSale(40, PurchaseItem::Color, 500, 25)}));
    Settle();
    ChangeColorScene& screen = Shown<ChangeColorScene>();
    EXPECT_TRUE(Ui.Has("Color25")) << "locked but for sale";
    EXPECT_FALSE(Ui.Has("Color28")) << "locked and not for sale";
    EXPECT_TRUE(Ui.HasTextContaining(GameColor::FromIndex(4).Name() + " (current)"));
    EXPECT_TRUE(Ui.HasTextContaining("Purchase " + GameColor::FromIndex(25).Name()));
    EXPECT_THAT(screen.MainLabel->Text(), HasSubstr("if your primary color isn't available"));

    Click("Color7");
    // Both colours go in one request, primary first, though the player picks just one of them.
    auto call = Server.Take(Message::ChangeDefaultColorAsync);
    EXPECT_EQ(std::get<1>(call.Arguments), GameColor::FromIndex(3)) << "the primary stays";
    EXPECT_EQ(std::get<2>(call.Arguments), GameColor::FromIndex(7));
    // Colours 3 and 7 do differ. The server's error is scripted, to see that it is turned into
    // words.
    call.Fail(ErrorTypes::AlternateColorCannotMatchDefaultColor);
    Settle();
    EXPECT_EQ(AlertText(), "You cannot pick the same color for both your primary and alternate");
}

// Checks the singular and plural of the text through the static function first, which needs no
// open scene, and then starts a vacation.
TEST_F(AccountEditors, AVacationSaysHowManyAreLeftAndStartsAfterAPrompt) {
    SignIn::CurrentPlayer().NumVacationsPerYear = 2;
    SignIn::CurrentPlayer().NumVacationsUsedThisYear = 1;
    // The count of used vacations belongs to a year, so the year is set to the current one for the
    // count to apply to "this year".
    SignIn::CurrentPlayer().VacationYear = TimeZk::UtcNow().Year();
    EXPECT_THAT(ChangeVacationsScene::MainText(), HasSubstr("You have used 1 vacation this year out of"));
    SignIn::CurrentPlayer().NumVacationsUsedThisYear = 0;
    EXPECT_THAT(ChangeVacationsScene::MainText(), HasSubstr("You have used 0 vacations this year"));
    Open::ChangeVacation(Stack(), Counting());
    Settle();
    Click("Start vacation");
    Click("Yes");
    auto call = Server.Take(Message::ChangeVacationStatusAsync);
    // Nothing on the scene was changed before the click, so 10 is what it sends when the player
    // makes no choice.
    EXPECT_EQ(std::get<1>(call.Arguments), 10);
    call.Fail(ErrorTypes::TooManyVacationsInOneYear);
    Settle();
    EXPECT_EQ(AlertText(), "You've already used up all of your vacations this year.");
}

TEST_F(AccountEditors, DeletingWantsThePhraseAndSignsOutAlsoWhenTheAccountIsAlreadyGone) {
    // Case and outer spaces are forgiven: " yes delete permanently " passes. A doubled space
    // inside the phrase or a full stop after it does not.
    for (const auto& [typed, accepted] :
         std::vector<std::pair<std::string, bool>>{{" yes delete permanently ", true},
                                                   {"YES  DELETE PERMANENTLY", false},
                                                   {"YES DELETE PERMANENTLY.", false}}) {
        EXPECT_EQ(DeleteAccountScene::Confirms(typed), accepted) << typed;
    }
    Open::DeleteAccount(Stack());
    Settle();
    DeleteAccountScene& screen = Shown<DeleteAccountScene>();
    test::LookAtEachSize(*this, test::kBothSizes, "Deleting the account", "delete-account",
                         {.Rest = [this] { Settle(); }});
    // The box is still empty, so the phrase is asked for before any prompt or request.
    Click("Delete my account");
    EXPECT_EQ(AlertText(), "Please read the page and enter the correct text in the box");
    Click("Okay");
    Fill(screen.ConfirmBox, "yes delete permanently");
    Fill(screen.PasswordBox, "wrong");
    Click("Delete my account");
    Click("Yes, Delete");
    Server.Take(Message::DeleteAccountAsync).Fail(ErrorTypes::BadPassword);
    Settle();
    EXPECT_EQ(AlertText(), "Password is incorrect.  You may try again");
    Click("Okay");
    // A password of spaces is sent as no password at all, which the check for nullopt below shows.
    Fill(screen.PasswordBox, "  ");
    Click("Delete my account");
    Click("Yes, Delete");
    auto call = Server.Take(Message::DeleteAccountAsync);
    EXPECT_EQ(std::get<1>(call.Arguments), std::nullopt);
    // An account that is already gone is handled as a success: the player is signed out and lands
    // on the sign-in screen, instead of being stuck with an error.
    call.Fail(ErrorTypes::PlayerDeleted);
    Settle();
    EXPECT_FALSE(SignIn::IsSignedIn());
    // The kept sign-in must go too, or the next start would try to sign in to the deleted account.
    EXPECT_FALSE(SignInPersistence::TryLoad());
    EXPECT_EQ(SceneName(), "Sign In");
}

// Opens the pages by way of Help and Contact, as a player would, then sends a report and tries the
// text of the header with and without a suggestions forum.
TEST_F(AccountEditors, ABugReportNeedsWordsAndSaysWhoSentIt) {
    Open::Help(Stack());
    Settle();
    EXPECT_EQ(SceneName(), "Help");
    EXPECT_TRUE(Shown<HelpScene>().QuorcAppContainer1->IsActiveSelf());
    EXPECT_FALSE(Shown<HelpScene>().KelvAppContainer1->IsActiveSelf());
    // One set of steps for the three looks below. Settling lets a page come to rest after a change
    // of size before it is looked at.
    const test::LookSteps rest{.Rest = [this] { Settle(); }};
    test::LookAtEachSize(*this, test::kBothSizes, "Help", "help", rest);
    Click("Contact us");
    test::LookAtEachSize(*this, test::kBothSizes, "Contact", "contact", rest);
    Click("Report a bug");
    ReportBugScene& screen = Shown<ReportBugScene>();
    test::LookAtEachSize(*this, test::kBothSizes, "Reporting a bug", "report-bug", rest);
    // Where the settings name no forum for suggestions, the page sends nobody to one.
    EXPECT_THAT(screen.HeaderLabel->PlainText(), testing::Not(HasSubstr("forum")));
    EXPECT_THAT(screen.HeaderLabel->PlainText(), HasSubstr("existing functionality.\r\n\r\n    Please describe"));
    Fill(screen.DescriptionBox, "   ");
    Click("Send report");
    EXPECT_EQ(AlertText(), "Please enter details of the bug you found");
    Click("Okay");
    Fill(screen.DescriptionBox, " The map flickers. ");
    Click("Send report");
    auto call = Server.Take(Message::ReportBugAsync);
    // Address and player ID come from the sign-in; the player types neither of them on this page.
    EXPECT_EQ(std::get<0>(call.Arguments), "ada@example.com");
    EXPECT_EQ(std::get<1>(call.Arguments), PlayerIDType(5));
    EXPECT_THAT(std::get<3>(call.Arguments), testing::StartsWith("VantorReportBug v"));
    // The spaces around the description are cut off before it is sent.
    EXPECT_EQ(std::get<4>(call.Arguments), "The map flickers.");
    call.Answer();
    Settle();
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("We will investigate your issue"));
    Click("Okay");
    EXPECT_EQ(SceneName(), "Contact");
    DeploymentSettings& deployment = Deployment();
    // A copy, while the line above it takes a reference: the changes below go to the shared
    // settings, and the copy is what they are restored from.
    const DeploymentSettings before = deployment;
    deployment.SuggestionsPage = "https://site.test/forum/ideas";
    // With a name the header speaks of "the Ideas forum"; with an empty name it falls back to "the
    // suggestions forum".
    for (const auto& [name, says] : {std::pair{"Ideas", "to the Ideas forum."}, {"", "to the suggestions forum."}}) {
        deployment.SuggestionsName = name;
        Click("Report a bug");
        EXPECT_THAT(Shown<ReportBugScene>().HeaderLabel->PlainText(),
                    HasSubstr("Instead, please submit those " + std::string(says)));
        // Closes the page, so that the next round opens a new one whose header is built from the
        // changed name.
        Press(engine::KeyCode::Escape);
        Settle();
    }
    deployment = before;
    EXPECT_EQ(HelpScene::WikiSearchAddress("a b&c"), "") << "no wiki is set";
    ZkUtility::SetWikiRoot("https://site.test/wiki/");
    // The search words are escaped for a query: in "a b&c" the space becomes %20 and the ampersand
    // %26, which would otherwise start a new parameter.
    EXPECT_THAT(HelpScene::WikiSearchAddress("a b&c"), testing::EndsWith("?search=a%20b%26c"));
    // Back to no wiki, the state that the check above started from.
    ZkUtility::SetWikiRoot("");
}

// Turns the push switch off twice, refused and then accepted, and compares the switch on the
// screen, the settings on the player and the settings after a restart.
TEST_F(AccountEditors, ARefusedNotificationChoiceIsPutBackAndAnAcceptedOneKept) {
    Open::NotificationSettings(Stack());
    Settle();
    EXPECT_TRUE(Ui.Has("Notification_RealTimeTournamentStarting"));
    EXPECT_FALSE(Ui.Has("Notification_ClanWarTimeslot"));
    // The first click unfolds the row, so that its switches can be pressed. The first toggle in
    // the row is the one for pushes.
    Click("Notification_FogGameFinish");
    Click(*Ui.Find("Notification_FogGameFinish").GetAllInChildren<engine::Toggle>()[0]);
    const auto& type = NotificationType::GetByID("FogGameFinish");
    auto refused = Server.Take(Message::SetNotificationSettingsAsync);
    EXPECT_EQ(std::get<1>(refused.Arguments), "FogGameFinish");
    EXPECT_FALSE(std::get<2>(refused.Arguments));
    // Raised to the general error handling, after the switch was put back.
    EXPECT_THROW(refused.Fail(ErrorTypes::InvalidPlayer), ServerException);
    Settle();
    EXPECT_TRUE(Ui.Find("Notification_FogGameFinish").GetAllInChildren<engine::Toggle>()[0]->IsOn());
    // Parsed anew from the text on the player, so this checks what is stored and not just how the
    // switch looks.
    EXPECT_EQ(NotificationSettings(SignIn::CurrentPlayer().NotificationSettings).Get(type).Push, true);

    // The same switch again sends the same change: the refused one was not kept.
    Click(*Ui.Find("Notification_FogGameFinish").GetAllInChildren<engine::Toggle>()[0]);
    auto accepted = Server.Take(Message::SetNotificationSettingsAsync);
    EXPECT_FALSE(std::get<2>(accepted.Arguments));
    accepted.Answer();
    Settle();
    EXPECT_FALSE(NotificationSettings(SignIn::CurrentPlayer().NotificationSettings).Get(type).Push);
    // No refresh from the server comes in between, so the accepted choice must have been saved by
    // the client itself.
    Restart();
    ASSERT_TRUE(SignInPersistence::TryLoad());
    EXPECT_FALSE(NotificationSettings(SignIn::CurrentPlayer().NotificationSettings).Get(type).Push);
}

// Each kind of notification keeps its switches folded under its name until the name is pressed.
TEST_F(AccountEditors, ANotificationsChoicesSlideOpenAndShutUnderItsName) {
    Open::NotificationSettings(Stack());
    Settle();
    engine::Object& row = Ui.Find("Notification_FogGameFinish");
    engine::Object& choices = *row.Find("SlidingPanel");
    EXPECT_FALSE(choices.IsActiveSelf()) << "it starts shut";

    Click(*row.Find("row"));
    // The first step must land inside the slide and the second beyond its end. A slide that is
    // over within 60 makes both heights equal and fails the comparison below.
    Advance(60);
    const float sliding = choices.RectTransform().LocalRect().Height;
    Advance(500);
    const float open = choices.RectTransform().LocalRect().Height;
    EXPECT_TRUE(choices.IsActiveInHierarchy());
    EXPECT_GT(sliding, 0);
    EXPECT_LT(sliding, open) << "it slides rather than jumps";

    Click(*row.Find("row"));
    Advance(60);
    // The panel is switched off at the end of the slide and not at the click, as it would
    // otherwise vanish at once.
    EXPECT_TRUE(choices.IsActiveSelf()) << "on its way shut";
    Advance(500);
    EXPECT_FALSE(choices.IsActiveSelf());
}

/// The same, laid out on a desktop or on a phone.
struct AccountEditorsAtEachSize : AccountEditors, testing::WithParamInterface<engine::ScreenInfo> {
    // The base fixture is built first, so the app already exists when it is resized, and a scene
    // opened by the test is laid out for the given size from the start.
    AccountEditorsAtEachSize() { Ui.Resize(GetParam()); }
};

QUORVEL_AT_BOTH_SIZES(AccountEditorsAtEachSize);

// A server that sends no mail gets no e-mail choices, and the page says that it sends none.
TEST_P(AccountEditorsAtEachSize, NoEMailIsOfferedWhereTheServerSendsNone) {
    // States what the test rests on: mail is off by default. A test that turns it on has to turn
    // it off again, or this one stops here.
    ASSERT_FALSE(Deployment().ServerSendsMail);
    Open::NotificationSettings(Stack());
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("This server sends no e-mail"));
    EXPECT_FALSE(Ui.HasTextContaining("E-Mails to your registered"));
    Click("Notification_YourTurn");
    EXPECT_FALSE(Ui.HasTextContaining("E-Mail"));
    EXPECT_FALSE(Ui.Has("emailBtn"));
}

TEST_F(AccountEditors, AnEMailDelayIsChosenFromAPromptAndEachDeviceIsRemovedByItsOwnButton) {
    Deployment().ServerSendsMail = true;
    // A shared_ptr calls its deleter even when it holds null, so this serves as a guard that turns
    // mail off again however the test ends, also after a failed ASSERT.
    const auto restore = std::shared_ptr<void>(nullptr, [](void*) { Deployment().ServerSendsMail = false; });
    // Both sizes run in one test with one app, so each round sets the settings and the devices
    // again and closes the scene at its end.
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        Player& ada = SignIn::CurrentPlayer();
        ada.NotificationSettings = R"({"YourTurn":{"e":60}})";
        ada.SetPushNotificationDevices(
            {{"tablet-push", {.DeviceName = "Tablet"}}, {"phone-push", {.DeviceName = "Phone", .Disabled = true}}});
        Open::NotificationSettings(Stack());
        Settle();
        EXPECT_TRUE(Ui.HasTextContaining("Phone (disabled)")) << screen.Size.x;
        EXPECT_FALSE(Ui.Has("None"));

        // A delay that the prompt does not offer still reads as words.
        Click("Notification_YourTurn");
        engine::Object& yourTurn = Ui.Find("Notification_YourTurn");
        // Looked up on each use, since a change may rebuild the buttons and leave an earlier
        // pointer stale. The e-mail button is the last one in the row.
        const auto emailButton = [&] { return yourTurn.GetAllInChildren<engine::Button>().back(); };
        EXPECT_EQ(emailButton()->Text(), "After 60 minutes");
        Click(*emailButton());
        Click("Cancel");
        EXPECT_THAT(Server.Pending(), testing::IsEmpty()) << "Cancel sends nothing";
        Click(*emailButton());
        Click("Immediately");
        auto sent = Server.Take(Message::SetNotificationSettingsAsync);
        EXPECT_EQ(std::get<1>(sent.Arguments), "YourTurn");
        // The e-mail choice has its own argument, apart from the push flag that the test of a
        // refused choice reads.
        EXPECT_EQ(std::get<4>(sent.Arguments), EmailSetting::On);
        sent.Answer();
        Settle();
        EXPECT_EQ(emailButton()->Text(), "Immediately");
        // Pictures are saved just when the variable names a folder. The screen width in the file
        // name keeps the two rounds apart.
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("notifications-{}.png", screen.Size.x));
        }

        // A refused removal leaves the device; an accepted one takes its row away, and the last leaves no "None".
        ChangeNotificationSettingsScene& scene = Shown<ChangeNotificationSettingsScene>();
        const auto removes = [&] { return scene.DevicesRepeater->GetAllInChildren<engine::Button>(); };
        // An ASSERT, because the next line takes the first button by index.
        ASSERT_EQ(removes().size(), 2u);
        Click(*removes()[0]);
        auto refusedRemoval = Server.Take(Message::RemovePushNotificationDeviceAsync);
        EXPECT_EQ(std::get<1>(refusedRemoval.Arguments), "tablet-push");
        EXPECT_FALSE(std::get<2>(refusedRemoval.Arguments)) << "removed, not disabled";
        EXPECT_THROW(refusedRemoval.Fail(ErrorTypes::InvalidPlayer), ServerException);
        Settle();
        ASSERT_EQ(removes().size(), 2u);
        for (const char* push : {"tablet-push", "phone-push"}) {
            // The first button serves for both devices: once the tablet's row is gone, the phone's
            // row has moved up into its place.
            Click(*removes()[0]);
            auto removal = Server.Take(Message::RemovePushNotificationDeviceAsync);
            EXPECT_EQ(std::get<1>(removal.Arguments), push);
            removal.Answer();
            Settle();
        }
        EXPECT_TRUE(removes().empty());
        EXPECT_FALSE(Ui.HasTextContaining("None"));
        EXPECT_TRUE(SignIn::CurrentPlayer().PushNotificationDevices().empty());
        // Leaves the stack as the round found it, so that the next size opens a new scene.
        Stack().Pop();
        Settle();
    }
}

// Stands in for the device's push service. It keeps the token callback so that the test decides
// when a token arrives, and drops the one for messages, which this test does not need. Token is
// empty until Listen has run, and calling an empty std::function throws.
struct ScriptedPushForSettings : IPushProvider {
    std::function<void(const std::string&)> Token;

    void Listen(std::function<void(const std::string&)> token, std::function<void(const PushMessage&)>) override {
        Token = std::move(token);
    }
};

TEST_F(AccountEditors, ThisDevicesSwitchTurnsItsPushesOffAtTheServerOrSaysWhyItCannot) {
    App().Profile.System = TargetSystem::Android;
    // Restores the desktop profile when the test ends, also by a failed ASSERT. The profile is set
    // first, so that Init() starts pushes for the desktop again.
    const struct RestoreDesktop {
        ~RestoreDesktop() {
            App().Profile.System = TargetSystem::Desktop;
            PushNotifications::Init();
        }
    } restore;
    // Asks for the shown scene on each use, because the test closes the settings and opens them a
    // second time.
    const auto deviceSwitch = [&] { return Shown<ChangeNotificationSettingsScene>().LocalNotificationsToggle; };

    // Without a token from the device's push service there is nothing to switch.
    PushNotifications::Init();
    Open::NotificationSettings(Stack());
    Settle();
    ASSERT_TRUE(deviceSwitch()->Owner().IsActiveInHierarchy());
    EXPECT_FALSE(deviceSwitch()->IsOn());
    Click(*deviceSwitch());
    EXPECT_THAT(AlertText().value_or(""), testing::HasSubstr("your device was not recognized for notifications"));
    Click("Okay");
    EXPECT_FALSE(deviceSwitch()->IsOn()) << "put back";
    EXPECT_THAT(Server.Pending(), testing::IsEmpty());
    Stack().Pop();
    Settle();

    const auto service = std::make_shared<ScriptedPushForSettings>();
    PushNotifications::Init(service);
    // Plays the arrival of a token. It has to follow Init(), which hands over the callback, and
    // come before the device string is read.
    service->Token("s3cret");
    const std::string device = PushNotifications::PushNotificationDeviceString();
    // Lists this device on the player under the same string that the client has for itself, which
    // is how the switch finds out that it is on.
    SignIn::CurrentPlayer().SetPushNotificationDevices({{device, {.DeviceName = "This phone"}}});
    Open::NotificationSettings(Stack());
    Settle();
    EXPECT_TRUE(deviceSwitch()->IsOn()) << "registered and not disabled";
    EXPECT_THAT(Server.Pending(), testing::IsEmpty()) << "setting the switch sends nothing";
    Click(*deviceSwitch());
    auto off = Server.Take(Message::RemovePushNotificationDeviceAsync);
    EXPECT_EQ(std::get<1>(off.Arguments), device);
    // The same message serves to remove a device and to disable it; this flag tells them apart.
    // The remove buttons send false.
    EXPECT_TRUE(std::get<2>(off.Arguments)) << "disabled, not removed";
    off.Answer();
    Settle();
    // The server's view after the change: the device is still listed but disabled. The switch must
    // follow it without sending a further request.
    Player refreshed = SignIn::CurrentPlayer();
    refreshed.SetPushNotificationDevices({{device, {.DeviceName = "This phone", .Disabled = true}}});
    AnswerRefresh(refreshed);
    EXPECT_FALSE(deviceSwitch()->IsOn());
    EXPECT_THAT(Server.Pending(), testing::IsEmpty()) << "the refresh of the switch sends nothing";
}

// Needs no fixture, as the text depends on the setting alone.
TEST(NotificationChoices, TheEMailDelayReadsAsWords) {
    EXPECT_EQ(ChangeNotificationSettingsScene::ToButtonText(EmailSetting::Off), "Never");
    EXPECT_EQ(ChangeNotificationSettingsScene::ToButtonText(EmailSetting::On), "Immediately");
    EXPECT_EQ(ChangeNotificationSettingsScene::ToButtonText(EmailSetting::After60), "After 60 minutes");
}

}  // namespace
}  // namespace quorvel
