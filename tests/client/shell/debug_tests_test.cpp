#include "client/shell/debug/debug_tests.hpp"

#include <utility>

#include <gtest/gtest.h>

#include "client/platform/application/debug_switches.hpp"
#include "client/ui/dialogs/alert.hpp"
#include "client/ui/utility/image_utility.hpp"
#include "engine/canvas/label.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

struct DebugTestsTest : testing::Test, test::TestClient {
    // The posts' pictures are never fetched: a lookup still running on the network's threads when the test ends could
    // outlive the process's libraries.
    DebugTestsTest() : _realFetch(std::exchange(ImageUtility::Fetcher(), [](auto&&...) {})) {}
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
        Server.Take(Message::GetDiscussionAsync).Answer(thread);
        Settle();
        std::size_t images = 0;
        for (const engine::Object* child : Controller().ActiveAlertOpt->Text->Owner().Parent()->Children()) {
            images += child->Name() == "BBCodeImage";
        }
        return images;
    }

private:
    ImageUtility::Fetch _realFetch;
};

TEST_F(DebugTestsTest, TheImageTestMakesPlacesForTheImagesItTakes) {
    EXPECT_EQ(ImagesFor("TestImages_2_3_true_false"), 3u);
    EXPECT_EQ(ImagesFor("TestImages_4_3_true_true"), 1u);
    EXPECT_EQ(ImagesFor("TestImages_0_5_false_true"), 0u);
    EXPECT_EQ(WaitText(), std::nullopt);
}

}  // namespace
}  // namespace quorvel
