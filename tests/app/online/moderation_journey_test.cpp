#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/screens/account/help/help_scenes.hpp"
#include "client/screens/account/profile/full_profile_scene.hpp"
#include "client/screens/account/profile/player_search_scenes.hpp"
#include "client/screens/account/profile/report_player_scene.hpp"
#include "client/screens/account/sign_in/warning_scenes.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "server/game_server.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/driver/at_both_sizes.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/wire_client.hpp"

namespace quorvel {
namespace {

constexpr const char* kModerationPassword = "Moderation-Password-8142";

/// Tia, whom the operator trusts to sort reports, and Brannoc, whom she reports.
struct AReportedPlayer : test::OnlineFixture, testing::WithParamInterface<engine::ScreenInfo> {
    AReportedPlayer() { Screen = GetParam(); }

    /// What the operator does with the server's program, on the folder of the server that runs.
    void Operate(const std::vector<std::string>& options) {
        const test::ServerCommandResult done = test::RunServerCommand(ServerData.Path(), options);
        ASSERT_EQ(done.Status, 0) << done.Output;
    }
    /// Brannoc's next request finds what the operator did, and the notice takes the whole screen.
    void AwaitTheNotice() {
        Click("Community");
        Game().Ui.WaitUntil([this] { return Game().SceneName() == "Suspended"; }, TimeSpan::FromSeconds(20));
        Await();
    }
};

// Tia reports Brannoc from his profile, told who reads reports, and finds that the mail she tried first waits for
// level 10; her own report is left to another triager. Brannoc is banned for good, plays on once the ban is lifted
// without signing out, and deletes his account from a suspension's notice.
TEST_P(AReportedPlayer, IsReportedBannedLiftedAndDeletesTheAccount) {
    Start();
    SignUp("Brannoc Rude", "brannoc@moderation.example", kModerationPassword);
    Start();
    SignUp("Tia Sorts", "tia@moderation.example", kModerationPassword);
    Operate({"--grant-report-triage", "tia@moderation.example"});

    // Tia, signed in again once the operator has told her, reports Brannoc from his profile.
    Start();
    SignInWithEmail("tia@moderation.example", kModerationPassword);
    Click("Community");
    Click("Find players");
    Game().Fill(Game().Shown<PlayerSearchScene>().NameBox, "brannoc");
    Click("Search");
    Click("InspectImage");
    Game().Ui.WaitUntil([this] { return Game().Ui.Has("View full profile"); }, TimeSpan::FromSeconds(20));
    Click("View full profile");
    Await();
    FullProfileScene& profile = Game().Shown<FullProfileScene>();

    // A new player's way to mail is counted to the level that opens it.
    Click(profile.MailBtn);
    ASSERT_THAT(Game().AlertText(), testing::Optional(testing::HasSubstr("at least level 10 to send mail.")));
    EXPECT_THAT(Game().AlertText(), testing::Optional(testing::HasSubstr("more points take you to level 10.")));
    Look("mail-gate");
    Click("Okay");

    Click(profile.ReportBtn);
    EXPECT_TRUE(Game().Ui.HasTextContaining(
        "Reports are read by the operator and the players they trust to sort them, and Brannoc Rude is not told who "
        "sent one."));
    Game().Fill(Game().Shown<ReportPlayerScene>().ReasonBox, "Rude words in every game");
    Look("report-player-read-by-triagers");
    Click("Send report");
    Look("report-player-thanks");
    Dismiss("Thank you. The operator, or a player they trust to sort reports, will look at your report.");
    BackToMenu();

    // The next time she opens the game, her account menu counts the report that waits; the page that it opens in the
    // browser leaves her own report to another triager.
    Game().Restart();
    Await();
    Click("AccountBtn");
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("1 reports need attention!"); },
                        TimeSpan::FromSeconds(20));
    Click(ButtonBeside(Game().Ui.Find("AccountMenu"), "1 reports need attention!"));
    Game().Ui.WaitUntil([this] { return !Game().OpenedUrls.empty(); }, TimeSpan::FromSeconds(20));
    const std::string opened = Game().OpenedUrls.back();
    const std::string root = fmt::format("http://127.0.0.1:{}", Server->Port());
    ASSERT_TRUE(opened.starts_with(root)) << opened;
    const test::PostClient::Answer page = test::PostClient(Server->Port()).Get(opened.substr(root.size()));
    const std::string html(page.Body.begin(), page.Body.end());
    EXPECT_EQ(page.Status, 200);
    EXPECT_THAT(html, testing::HasSubstr("Rude words in every game"));
    EXPECT_THAT(html, testing::HasSubstr("Yours: another triager decides"));
    EXPECT_THAT(html, testing::Not(testing::HasSubstr("Close=1")));
    EXPECT_THAT(html, testing::Not(testing::HasSubstr("PassOn=1")));

    // Brannoc is banned while he plays: the notice says that it never ends.
    Start();
    SignInWithEmail("brannoc@moderation.example", kModerationPassword);
    Operate({"--ban", "brannoc@moderation.example", "Rude words in every game."});
    AwaitTheNotice();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Your account is banned permanently"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Rude words in every game."));
    Look("banned");

    // Lifted, the notice goes within a minute by itself, and he plays on, signed in.
    Operate({"--lift-suspension", "brannoc@moderation.example"});
    Game().Ui.WaitUntil([this] { return Game().SceneName() != "Suspended"; },
                        TimeSpan::FromMilliseconds(SuspendedScene::kLiftCheckMs + 10'000));
    Await();
    Click("Multi-player");
    Await();
    EXPECT_NE(Game().SceneName(), "Suspended");

    // Suspended again, he deletes his account from the notice.
    Operate({"--suspend", "brannoc@moderation.example", "7", "Rude words again."});
    AwaitTheNotice();
    EXPECT_FALSE(Game().Ui.HasTextContaining("banned"));
    Click("Delete account");
    ASSERT_EQ(Game().SceneName(), "Delete Account");
    DeleteAccountScene& deleting = Game().Shown<DeleteAccountScene>();
    Game().Fill(deleting.PasswordBox, kModerationPassword);
    Game().Fill(deleting.ConfirmBox, DeleteAccountScene::kPhrase);
    Look("delete-account-while-suspended");
    Click("Delete my account");
    Click("Yes, Delete");
    Game().Ui.WaitUntil([this] { return Game().SceneName() != "Delete Account"; }, TimeSpan::FromSeconds(20));
    Await();
    EXPECT_NE(Game().SceneName(), "Suspended");
    Click("AccountBtn");
    EXPECT_TRUE(Game().Ui.Has("Sign in")) << "signed out";
    const test::ServerCommandResult gone =
        test::RunServerCommand(ServerData.Path(), {"--lift-suspension", "brannoc@moderation.example"});
    EXPECT_NE(gone.Status, 0) << "the account is gone: " << gone.Output;
}

QUORVEL_AT_BOTH_SIZES(AReportedPlayer);

}  // namespace
}  // namespace quorvel
