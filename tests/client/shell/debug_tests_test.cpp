/*
 * Types debug words into the client and checks what they do. Each test stores a word with
 * DebugWords::Set, passes the client's stack to DebugTests::RunTyped and then looks at the
 * outcome: places in an alert, log lines, the offscreen window's size, which opener ran, or the
 * zone in use. Several of the things touched belong to the whole process, such as the picture
 * fetcher and the TZ variable, so the fixture puts back the former and the zone test the latter.
 */
#include "client/shell/debug/debug_tests.hpp"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/application/debug_switches.hpp"
#include "client/platform/openers/community.hpp"
#include "client/shell/debug/debug_menu.hpp"
#include "client/ui/dialogs/alert.hpp"
#include "client/ui/utility/image_utility.hpp"
#include "engine/canvas/label.hpp"
#include "engine/platform/offscreen_window.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/time_zone.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

struct DebugTestsTest : testing::Test, test::TestClient {
    // The posts' pictures are never fetched: a lookup still running on the network's threads when the test ends could
    // outlive the process's libraries.
    DebugTestsTest() : _realFetch(std::exchange(ImageUtility::Fetcher(), [](auto&&...) {})) {}
    // This body runs before the TestClient base is destroyed, so the real fetcher is back by the
    // time the client is taken down.
    ~DebugTestsTest() override { ImageUtility::Fetcher() = std::move(_realFetch); }

    /// Runs the image test on a thread with five pictures, and counts the places made for them.
    std::size_t ImagesFor(const std::string& word) {
        DebugWords::Set(word);
        DebugTests::RunTyped(Stack());
        DiscussionForClient thread;
        for (int post = 0; post < 5; ++post) {
            thread.Discussion.Posts.push_back(
                {.Text = fmt::format("Look [img]https://img.example/{}.png[/img]", post)});
        }
        // The typed word leaves a request for a discussion pending. Answering it by hand supplies
        // the five pictures, and Settle lets the work that follows finish before the alert is
        // read.
        Server.Take(Message::GetDiscussionAsync).Answer(thread);
        Settle();
        std::size_t images = 0;
        // The places are looked for beside the alert's text, among the children of its owner's
        // parent, and told apart by name; the comparison adds 0 or 1. An alert must be showing,
        // since the optional is dereferenced unchecked.
        for (const engine::Object* child : Controller().ActiveAlertOpt->Text->Owner().Parent()->Children()) {
            images += child->Name() == "BBCodeImage";
        }
        return images;
    }

private:
    ImageUtility::Fetch _realFetch;
};

TEST_F(DebugTestsTest, TheImageTestMakesPlacesForTheImagesItTakes) {
    // The counts fit a first number that skips and a second that limits: of five pictures, 2_3
    // leaves three, while 4_3 leaves just the last one. 0_5 would cover all five, yet with false
    // in third position no place is made.
    EXPECT_EQ(ImagesFor("TestImages_2_3_true_false"), 3u);
    EXPECT_EQ(ImagesFor("TestImages_4_3_true_true"), 1u);
    EXPECT_EQ(ImagesFor("TestImages_0_5_false_true"), 0u);
    EXPECT_EQ(WaitText(), std::nullopt);
}

TEST_F(DebugTestsTest, TheFirstOfTheOneOffWordsActsAlone) {
    std::vector<std::string> lines;
    // Keeping just the "DebugMenu" area stops unrelated log lines from upsetting the exact
    // comparisons below.
    LoggingVM::Init([&lines](std::string_view area, std::string_view message) {
        if (area == "DebugMenu") {
            lines.emplace_back(message);
        }
    });
    std::vector<bool> kept;
    DebugMenu::Installed().SetSnapshotsDebug = [&kept](bool keep) { kept.push_back(keep); };

    // Two words are typed at once. Since "tz" alone writes a line, as the next run shows, an empty
    // log here means it was not reached.
    DebugWords::Set("gc,tz");
    DebugTests::RunTyped(Stack());
    EXPECT_THAT(lines, testing::IsEmpty()) << "the collection comes first, and alone";
    DebugWords::Set("tz");
    DebugTests::RunTyped(Stack());
    EXPECT_THAT(lines, testing::ElementsAre(testing::StartsWith("TZ: Now=")));

    DebugWords::Set("snapshotsdebug_on");
    DebugTests::RunTyped(Stack());
    DebugWords::Set("snapshotsdebug_off");
    DebugTests::RunTyped(Stack());
    EXPECT_THAT(kept, testing::ElementsAre(true, false));

    // Starting in full screen makes it visible that the word both resizes the window and leaves
    // that mode.
    Ui.Offscreen().SetFullScreen(true);
    DebugWords::Set("SetRes_1024x700");
    DebugTests::RunTyped(Stack());
    EXPECT_EQ(Ui.Offscreen().Screen().Size, engine::Vector2Int(1024, 700));
    EXPECT_FALSE(Ui.Offscreen().IsFullScreen());
    Settle();
    // The three bad forms are a missing height, a width that is not a number and a width of zero.
    // Each must throw, and the size check after the loop shows that 1024 by 700 survived them.
    for (const char* unreadable : {"SetRes_1024", "SetRes_widex700", "SetRes_0x700"}) {
        DebugWords::Set(unreadable);
        EXPECT_ANY_THROW(DebugTests::RunTyped(Stack())) << unreadable;
    }
    EXPECT_EQ(Ui.Offscreen().Screen().Size, engine::Vector2Int(1024, 700));
}

TEST_F(DebugTestsTest, PushChatOpensTheChatAsAScreenOfItsOwnRatherThanTheWindow) {
    int screens = 0;
    int windows = 0;
    // Both openers are filled, so that opening the wrong one shows up as a count.
    Open::ChatRoomAsScene.Fill([&screens](StackRef) { ++screens; });
    Open::ChatRoom.Fill([&windows](StackRef) { ++windows; });
    DebugWords::Set("PushChat");
    DebugTests::RunTyped(Stack());
    EXPECT_EQ(screens, 1);
    EXPECT_EQ(windows, 0);
}

TEST_F(DebugTestsTest, TheWordTzReadsTheDevicesZoneAgain) {
    const char* before = std::getenv("TZ");
    // The value is copied because the pointer from getenv may stop being valid once setenv runs.
    // The optional keeps an unset variable apart from an empty one.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    const auto useZone = [](const char* zone) {
        // The order matters: the variable is set, tzset makes the C library read it, and then the
        // program is told that the zone changed.
        setenv("TZ", zone, 1);
        tzset();
        TimeZoneChanged();
    };
    const DateTime moment = DateTime::Utc({2026, 6, 1, 12, 0, 0});
    useZone("UTC0");
    ASSERT_EQ(UtcOffsetAt(moment), TimeSpan::Zero);

    // Here the variable alone changes, without tzset or TimeZoneChanged, so the nine hours can
    // come only from the word itself. In POSIX notation the sign is reversed: JST-9 lies nine
    // hours ahead of UTC.
    setenv("TZ", "JST-9", 1);
    DebugWords::Set("tz");
    DebugTests::RunTyped(Stack());
    EXPECT_EQ(UtcOffsetAt(moment), TimeSpan::FromHours(9));

    if (saved) {
        useZone(saved->c_str());
    } else {
        unsetenv("TZ");
        tzset();
        TimeZoneChanged();
    }
}

}  // namespace
}  // namespace quorvel
