/*
 * Replaces the network fetch with a list of held requests, so the tests choose when, in what order
 * and with which bytes a download ends. Pictures are told apart by size alone, read back from the
 * sprite on the one image. Together the tests cover the address that is asked for, the cache and
 * what shows when nothing usable arrives.
 */
#include "client/ui/utility/image_utility.hpp"

#include <gmock/gmock.h>

#include "client/ui/screen_kit.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/graphics/bitmap.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;
using testing::ElementsAre;

struct ImageUtilityTest : testing::Test, test::TestClient {
    struct Request {
        std::string Url;
        std::size_t MaxBytes;
        std::function<void(Bytes)> Done;
    };
    std::vector<Request> Requests;
    ImageRef Flag;

    ImageUtilityTest() {
        // The fetcher is static but captures this, so it may be called only while the fixture
        // lives. Its fourth argument is ignored.
        ImageUtility::Fetcher() = [this](const std::string& url, std::size_t maxBytes, auto done, auto) {
            Requests.push_back({url, maxBytes, done});
        };
        Ui.Show(Column(Picture(Flag).Size(64)));
    }

    static Bytes Png(Vector2Int size) {
        // Real PNG bytes are needed because the code under test decodes them.
        const std::vector<std::uint8_t> png = Bitmap(size, {200, 10, 10, 255}).EncodePng();
        return Bytes(png.begin(), png.end());
    }
    Vector2Int Shown() const { return Flag->Sprite().Source ? Flag->Sprite().Source->Size() : Vector2Int(0, 0); }
};

TEST_F(ImageUtilityTest, APictureIsFetchedOnceAndOnlyTheLatestShows) {
    ImageUtility::SetSpriteFromUrl(*Flag, "https://example.org/flags/1.png");
    ImageUtility::SetSpriteFromUrl(*Flag, "https://example.org/flags/2.png?size=2");
    ASSERT_EQ(Requests.size(), 2u);
    // The extra parameter follows ? in a plain address and & after an existing query.
    EXPECT_EQ(Requests[0].Url, "https://example.org/flags/1.png?Vantor=1");
    EXPECT_EQ(Requests[1].Url, "https://example.org/flags/2.png?size=2&Vantor=1");
    EXPECT_EQ(Requests[0].MaxBytes, ImageUtility::kMaxImageBytes);

    Requests[1].Done(Png({20, 10}));
    Requests[0].Done(Png({30, 30}));
    EXPECT_EQ(Shown(), Vector2Int(20, 10));

    // The slow one is cached all the same.
    ImageUtility::SetSpriteFromUrl(*Flag, "https://example.org/flags/1.png");
    EXPECT_EQ(Requests.size(), 2u);
    EXPECT_EQ(Shown(), Vector2Int(30, 30));
    // With these flags the address goes out unchanged, and a new request is made although the
    // picture is cached.
    ImageUtility::SetSpriteFromUrl(*Flag, "https://example.org/flags/1.png", false, false);
    EXPECT_EQ(Requests.back().Url, "https://example.org/flags/1.png");
}

TEST_F(ImageUtilityTest, OnlyWebAddressesAreFetchedAndBrokenPicturesAreIgnored) {
    ImageUtility::SetSpriteFromUrl(*Flag, "");
    ImageUtility::SetSpriteFromUrl(*Flag, "file:///etc/passwd", false, false);
    EXPECT_TRUE(Requests.empty());
    ImageUtility::SetSpriteFromUrl(*Flag, "http://example.org/post.jpg", false, false);
    // Three bytes are no picture, so decoding fails and the image is left as it was.
    Requests.back().Done(Bytes{1, 2, 3});
    // The picture's placeholder stays while there is nothing to show; an image without one shows nothing at all.
    EXPECT_EQ(Shown(), Vector2Int(0, 0));
    Flag->SetPlaceholder(std::nullopt);
    ImageUtility::SetSpriteFromUrl(*Flag, "http://example.org/other.jpg", false, false);
    EXPECT_EQ(Shown(), Vector2Int(1, 1));
    Flag->Owner().Destroy();
    Ui.Show(Column(Picture(Flag)));
    ImageUtility::SetSpriteFromResource(*Flag, Png({5, 4}));
    EXPECT_EQ(Shown(), Vector2Int(5, 4));
}

}  // namespace
}  // namespace quorvel
