#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/screens/games/lobby/lobby.hpp"
#include "client/screens/maps/change_state_scene.hpp"
#include "client/screens/maps/map_family_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/map/map_family.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/viewmodels/lobby/lobby_players.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/with_or_without_mail.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/maps/designed_maps.hpp"

namespace quorvel {
namespace {

constexpr const char* kMailPassword = "Mail-Password-2264";
constexpr const char* kDansAddress = "dan@mail.example";

/// Ada designs maps and hosts games on this machine's server, which sends its mail through a relay of the test's own,
/// or names none; Cat looks after the maps.
struct WhatTheScreensPromiseOfMail : test::WithOrWithoutMail {
    /// The subjects of what the relay was sent for the address, once it holds `count` messages in all.
    std::vector<std::string> MailedTo(const std::string& address, std::size_t count) {
        std::vector<std::string> subjects;
        for (const test::MailRelayStandIn::Received& mail : Relay->WaitFor(count)) {
            if (std::ranges::any_of(mail.To, [&](const std::string& to) { return ContainsText(to, address); })) {
                subjects.push_back(mail.Subject);
            }
        }
        return subjects;
    }

    /// The signed-in designer's version, drawn and ready, that asks to be made public.
    MapDetails AVersionThatWaitsForReview() {
        const MapFamily family = Ask(Message::CreateMapFamilyAsync, SignIn::AuthOpt(), std::string("Mail Isles"),
                                     std::string("Twelve islands"), test::DozenIslands())
                                     .Require();
        const MapDetails uploaded = Ask(Message::GetMapsInFamilyAsync, SignIn::AuthOpt(), family.ID).Require().at(0);
        EXPECT_FALSE(Ask(Message::UpdateMapDetailsAsync, SignIn::AuthOpt(), test::DesignedDozenIslands(uploaded),
                         std::optional<MapDesignMetadata>())
                         .Error);
        EXPECT_FALSE(Ask(Message::ChangeMapModeAsync, SignIn::AuthOpt(), uploaded.ID, MapState::RequestPublic).Error);
        return uploaded;
    }
    /// The version's state, as the signed-in map admin reads it.
    MapState StateOf(const MapDetails& version) {
        return Ask(Message::GetMapsInFamilyAsync, SignIn::AuthOpt(), version.FamilyID).Require().at(0).StateForClient;
    }
};

// Each screen that speaks of mail says what this server does: where a relay is named, the note of a map sent back
// says it was mailed too and it was, the notices offer mail, and an invitation to an address is mailed again from
// the lobby; where none is, none of them promises mail. The reviewer sends the map back only with a note and once
// she has said yes.
TEST_P(WhatTheScreensPromiseOfMail, OnlyWhereTheServerSendsIt) {
    const bool mails = GetParam().Relay;
    // Ada draws a map and asks for it to be made public; the operator trusts Cat with the maps.
    Start();
    SignUp("Ada Maps", "ada@mail.example", kMailPassword);
    const MapDetails map = AVersionThatWaitsForReview();
    Start();
    SignUp("Cat Checks", "cat@mail.example", kMailPassword);
    const test::ServerCommandResult granted =
        test::RunServerCommand(ServerData.Path(), {"--grant-map-admin", "cat@mail.example"});
    ASSERT_EQ(granted.Status, 0) << granted.Output;

    // Cat sends the version back from its page, with a note, once she has said yes.
    Start();
    SignInWithEmail("cat@mail.example", kMailPassword);
    Click("AccountBtn");
    Click("Map development");
    Await();
    Click("Review");
    Await();
    ASSERT_EQ(Game().SceneName(), "Map versions");
    Click(Game().Shown<MapFamilyScene>().MapFamilyRows->GetAllInChildren<MapFamilyRow>().at(0)->ChangeModeBtn);
    ChangeStateScene& change = Game().Shown<ChangeStateScene>();
    ASSERT_TRUE(change.Reviewing());
    Click(change.DevelopmentBtn);
    SendMapBackScene& back = Game().Shown<SendMapBackScene>();
    Click(back.SendBackBtn);
    Dismiss("Please write a note that tells the designer what to mend.");
    Game().Fill(back.NoteBox, "Name the bonuses after the islands.");
    Look("map-send-back-note");
    Click(back.SendBackBtn);
    ASSERT_THAT(Game().AlertText(), testing::Optional(testing::HasSubstr("Send this version back to its designer?")));
    Click("Cancel");
    Await();
    EXPECT_EQ(StateOf(map), MapState::RequestPublic) << "nothing is sent before she says yes";
    ASSERT_NE(Game().Showing<SendMapBackScene>(), nullptr);
    Click(back.SendBackBtn);
    Click("Send back");
    Await();
    EXPECT_EQ(Game().SceneName(), "Map versions");
    EXPECT_EQ(StateOf(map), MapState::Development);
    BackToMenu();

    // Ada, on her device, reads the note, and is told that it was mailed only where it was.
    Start();
    SignInWithEmail("ada@mail.example", kMailPassword);
    // She invites a friend who has no account by his address, on the clock of the devices.
    HostGameInvitingAddress("Ada asks Dan by mail", kDansAddress);
    OpenMyFirstMap();
    MapFamilyScene& page = Game().Shown<MapFamilyScene>();
    ASSERT_TRUE(page.RejectionContainer->IsActiveInHierarchy());
    EXPECT_THAT(page.RejectionLabel->PlainText(), testing::HasSubstr("Name the bonuses after the islands."));
    EXPECT_EQ(ContainsText(page.RejectionLabel->PlainText(), "also e-mailed"), mails);
    Look(mails ? "map-family-sent-back-mailed" : "map-family-sent-back-unmailed");
    if (mails) {
        EXPECT_THAT(MailedTo("ada@mail.example", 2),
                    testing::ElementsAre("Your map \"Mail Isles\" was sent back to development"));
    }
    Click(page.AcknowledgeRejection);
    Await();
    EXPECT_FALSE(page.RejectionContainer->IsActiveInHierarchy());
    BackToMenu();

    // The notices offer mail only where it goes out; where it does, a choice of it is kept.
    Click("AccountBtn");
    Click("Settings");
    Click("ChangeNotificationsBtn");
    EXPECT_EQ(Game().Ui.HasTextContaining("E-Mails to your registered e-mail address"), mails);
    EXPECT_EQ(Game().Ui.HasTextContaining("This server sends no e-mail"), !mails);
    Click("Notification_YourTurn");
    Await();
    engine::Object& yourTurn = Game().Ui.Find("Notification_YourTurn");
    ASSERT_EQ(Game().Ui.Has("emailBtn"), mails);
    if (mails) {
        Click(*yourTurn.GetAllInChildren<engine::Button>().back());
        Click("Immediately");
        Await();
        EXPECT_EQ(yourTurn.GetAllInChildren<engine::Button>().back()->Text(), "Immediately");
    }
    Look(mails ? "notification-settings-mailed" : "notification-settings-unmailed");
    BackToMenu();

    // The privacy policy names no address that the operator did not set, and sends notices to the player's address
    // only where mail goes out.
    Click("AccountBtn");
    Click("Help");
    Click("Privacy policy");
    const std::string policy = Game().AlertText().value_or("");
    EXPECT_THAT(policy, testing::HasSubstr("send them with Contact in the help."));
    EXPECT_THAT(policy, testing::Not(testing::HasSubstr("write to")));
    EXPECT_EQ(ContainsText(policy, "where the notifications that you ask for are sent"), mails);
    Look("privacy-policy-online");
    Click("Okay");
    BackToMenu();

    // A day later the lobby mails the invitation again where the server sends mail, and offers nothing otherwise.
    Game().Ui.SetWallClock(TimeZk::UtcNow() + TimeSpan::FromHours(Constants::HoursToNudge + 1));
    OpenTheLobbyOf("Ada asks Dan by mail");
    const auto dansRow = [this]() -> PlayerRow& {
        for (PlayerRow* row : Game().Shown<Lobby>().Owner().GetAllInChildren<PlayerRow>()) {
            if (row->VM() && row->VM()->PlayerName == kDansAddress) {
                return *row;
            }
        }
        throw std::runtime_error("Dan's address has no row");
    };
    EXPECT_EQ(dansRow().NudgeButton->Owner().IsActiveInHierarchy(), mails);
    Look(mails ? "lobby-invite-mailed-again" : "lobby-invite-unmailed");
    if (mails) {
        EXPECT_EQ(dansRow().NudgeButton->Text(), "Re-send invite e-mail");
        Click(*dansRow().NudgeButton);
        Confirm("Would you like this player to receive the invite e-mail again?");
        Await();
        EXPECT_THAT(MailedTo(kDansAddress, 3), testing::ElementsAre(testing::HasSubstr("Ada Maps invited you"),
                                                                    testing::HasSubstr("Ada Maps invited you")));
    }
}

QUORVEL_WITH_AND_WITHOUT_MAIL(WhatTheScreensPromiseOfMail);

}  // namespace
}  // namespace quorvel
