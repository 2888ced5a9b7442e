#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/screens/games/lobby/lobby.hpp"
#include "engine/controls/button.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/viewmodels/lobby/lobby_players.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/with_or_without_mail.hpp"

namespace quorvel {
namespace {

/// Ada hosts a game on this machine's server that waits for Brannoc, who has not answered. The server sends its mail
/// through a relay of the test's own, or names none.
struct ANudge : test::WithOrWithoutMail {
    std::vector<std::string> NoticesOf(PlayerIDType player) {
        return Server->Core().Db.Read([&](server::Transaction& db) {
            std::vector<std::string> subjects;
            server::Rows rows = db.Query("SELECT subject FROM in_app_notifications WHERE account = ?",
                                         {std::int64_t{player.GetValue()}});
            while (rows.executeStep()) {
                subjects.push_back(rows.getColumn(0).getString());
            }
            return subjects;
        });
    }
};

// A nudge opens only once the game has waited a day for its player: the clock that the devices and the server in this
// process share is moved on, as the hours would pass. The prompt says what the nudge does on this server, and it
// does that: a mail where a relay is named, a notice that waits in the game otherwise.
TEST_P(ANudge, SaysWhatItDoesAndDoesIt) {
    Start();
    SignUp("Brannoc", "brannoc@nudge.example", "Nudge-Password-5519");
    const PlayerIDType brannocID = SignIn::CurrentPlayer().ID;
    Start();
    SignUp("Ada", "ada@nudge.example", "Nudge-Password-5519");
    HostGameInviting("Ada waits for Brannoc", {brannocID});

    const auto openTheLobby = [this] {
        BackToMenu();
        OpenTheLobbyOf("Ada waits for Brannoc");
    };
    const auto brannocsNudge = [this]() -> engine::Button* {
        for (PlayerRow* row : Game().Shown<Lobby>().Owner().GetAllInChildren<PlayerRow>()) {
            if (row->VM() && row->VM()->PlayerName == "Brannoc" && row->NudgeButton &&
                row->NudgeButton->Owner().IsActiveInHierarchy()) {
                return row->NudgeButton.Get();
            }
        }
        return nullptr;
    };

    // Made a moment ago, the game offers no nudge yet.
    openTheLobby();
    EXPECT_EQ(brannocsNudge(), nullptr);

    // A day and more later it does.
    Game().Ui.SetWallClock(TimeZk::UtcNow() + TimeSpan::FromHours(Constants::HoursToNudge + 1));
    openTheLobby();
    engine::Button* nudge = brannocsNudge();
    ASSERT_NE(nudge, nullptr);
    EXPECT_EQ(nudge->Text(), "Nudge");
    Click(*nudge);
    const std::string promised = GetParam().Relay ? "sends this player a reminder email" : "in their notifications";
    ASSERT_THAT(Game().AlertText(), testing::Optional(testing::HasSubstr(promised)));
    if (!GetParam().Relay) {
        EXPECT_THAT(Game().AlertText(), testing::Optional(testing::Not(testing::HasSubstr("mail"))));
    }
    Look(GetParam().Relay ? "lobby-nudge-mailed" : "lobby-nudge-noticed", [&] {
        if (!Game().AlertText()) {
            Click(*brannocsNudge());
        }
    });
    Click("Yes, nudge them");
    ASSERT_EQ(Game().AlertText(), std::nullopt);

    // Brannoc finds the nudge among his notices, and in his mail where the server sends it.
    EXPECT_THAT(NoticesOf(brannocID), testing::Contains(testing::HasSubstr("Ada nudged you in Ada waits for Brannoc")));
    if (Relay) {
        const auto mailed = Relay->WaitFor(1);
        ASSERT_EQ(mailed.size(), 1U);
        EXPECT_THAT(mailed[0].To, testing::ElementsAre(testing::HasSubstr("brannoc@nudge.example")));
        EXPECT_THAT(mailed[0].Subject, testing::HasSubstr("Ada nudged you in Ada waits for Brannoc"));
    }
    // Nudged once, he is not nudged again the same day: the lobby no longer offers it.
    EXPECT_EQ(brannocsNudge(), nullptr);
}

QUORVEL_WITH_AND_WITHOUT_MAIL(ANudge);

}  // namespace
}  // namespace quorvel
