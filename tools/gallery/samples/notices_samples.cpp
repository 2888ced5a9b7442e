/*
 * Shows the list of in-app notifications and one opened from it, in a signed-in app with a fake
 * server. Both samples open the list, answer its request with the same made-up page and settle the
 * app; the second goes on to click a view button and answer what is then pending. The driver keeps
 * the app and the server, while Notices merely refers to them.
 */
#include <fmt/format.h>

#include "client/platform/openers/account.hpp"
#include "client/screens/notifications/in_app_notifications_scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/protocol/fake_server.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

struct Notices {
    TestApp& Game;
    test::FakeServer& Server;

    explicit Notices(Driver& ui) : Game(ui.Keep<TestApp>(ui)), Server(ui.Keep<test::FakeServer>()) {
        // Both standing answers are registered before the sign-in, so they are in place for
        // whatever the app asks from then on. The second accepts an acknowledgement and returns
        // nothing.
        Server.On(Message::GetMyGamesAsync, [](auto&&...) { return MyGamesReturn(); });
        Server.On(Message::AcknowledgeInAppNotificationsAsync, [](auto&&...) {});
        SignIn::DoSignIn(Player::Create(PlayerIDType(7), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "t"));
    }
};

// Builds twelve notices, newest first. Times are counted back from now, so the ages shown stay the
// same whenever the sample is run.
GetInAppNotificationsReturn Page() {
    static const char* subjects[] = {"Your clan war slot starts in an hour", "Welcome to Quorvel!",
                                     "A new map of the week is up for a vote",
                                     "Your tournament \"Autumn cup\" has begun", "You have been given 500 coins"};
    // The total is larger than the twelve notices supplied, so the list stands for one part of a
    // longer history.
    GetInAppNotificationsReturn page{.Total = 65};
    for (int i = 0; i < 12; ++i) {
        // For i = 7 the notice is 35 hours old, has ID 107, takes subject 7 % 5 = 2, the map vote,
        // and counts as read. Only i = 0, 1 and 2 are unread. The modulo keeps the index within
        // the five subjects.
        InAppNotification notification{
            .Created = TimeZk::UtcNow() - TimeSpan::FromHours(5 * i),
            .Data =
                R"({"Body":"The details of this notice.","Url":"https://quorvel.example/blog","UrlText":"Read the post"})",
            .ID = 100 + i,
            .Subject = subjects[i % 5],
            .Unread = i < 3};
        page.Notifications.push_back(notification);
    }
    return page;
}

const Sample kNotifications("notices/in-app-notifications", [](Driver& ui) {
    Notices notices(ui);
    Open::InAppNotifications(notices.Game.Stack());
    notices.Server.Take(Message::GetInAppNotificationsAsync).Answer(Page());
    notices.Game.Settle();
});

const Sample kNotification("notices/in-app-notification", [](Driver& ui) {
    Notices notices(ui);
    Open::InAppNotifications(notices.Game.Stack());
    notices.Server.Take(Message::GetInAppNotificationsAsync).Answer(Page());
    notices.Game.Settle();
    // The list must be answered and settled first, since the button belongs to a notice in it.
    notices.Game.Click("viewBtn");
    notices.Server.AnswerAll();
    notices.Game.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
