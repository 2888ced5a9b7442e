/*
 * Checks that a clanmate's request is paid only while a level is open and the server still lists
 * it as unfulfilled. Fill starts the attempt and settles the client; the test then plays the
 * server by taking each expected message and answering it. Results arrive through a callback that
 * appends to Outcomes, and payment is read from the open level's money.
 */
#include <cstdint>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/platform/openers/idle.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/protocol/idle/kelv_clan_request.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/idle_opening.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using testing::ElementsAre;

/// A signed-in clan member whom the chat asks to fill a clanmate's request, from the main menu or from a level.
struct AClanmatesRequest : testing::Test, test::TestApp {
    test::FakeServer Server;
    std::vector<bool> Outcomes;

    AClanmatesRequest() {
        ConfigurationVM::SetAutomatedTest(true);
        SignIn::DoSignIn(Player::Create(PlayerIDType{5}, std::nullopt, "Ada"), EncodedAuth("ada@example.com", "t"));
    }

    void Fill(std::int64_t requestID) {
        Open::FillClanRequest(StackRef(), requestID, [this](bool filledNow) { Outcomes.push_back(filledNow); });
        Settle();
    }

    KelvSessionScene& OpenLevelOne() { return test::OpenIdleLevelOne(*this, Server); }
};

TEST_F(AClanmatesRequest, IsFilledOnlyFromAnOpenLevelAndOnlyWhileTheServerHoldsItOpen) {
    // Nothing is asked of the server before the player has a level open to pay from.
    Fill(12);
    EXPECT_TRUE(Ui.Has("You must open a Quorvel Idle level to fill requests."));
    // Refused on the client alone: without a level, not even the list of requests is fetched.
    EXPECT_TRUE(Server.Pending().empty());
    Click("Okay");

    KelvSessionScene& level = OpenLevelOne();
    level.SessionPlayer->Money = 50;
    KelvGetClanRequestsReturn open;
    open.UnfulfilledRequests = {KelvClanRequest{.ID = 12, .Money = 20}};

    // The server's list holds only request 12, so 13 counts as filled already and no fulfil
    // message follows.
    Fill(13);
    Server.Take(Message::KelvGetClanRequestsAsync).Answer(std::optional(open));
    Settle();
    EXPECT_TRUE(Ui.Has("This request has already been filled"));
    Click("Okay");
    EXPECT_GE(level.SessionPlayer->Money, 50) << "nothing paid for a request no longer open";

    const double before = level.SessionPlayer->Money;
    Fill(12);
    // The list is fetched again for each attempt; an earlier answer is not reused.
    Server.Take(Message::KelvGetClanRequestsAsync).Answer(std::optional(open));
    Server.Take(Message::KelvFulfillClanRequestAsync).Answer();
    Settle();
    // Three attempts give two outcomes, so one of the two refusals does not call back.
    EXPECT_THAT(Outcomes, ElementsAre(false, true));
    // The bound tolerates a little money earned meanwhile: from 50, paying 20 leaves 30, and
    // anything under 31 passes.
    EXPECT_LT(level.SessionPlayer->Money, before - 19) << "the twenty asked for are paid";
}

}  // namespace
}  // namespace quorvel
