/*
 * Loads pictures into image elements, either from an address through a replaceable fetch function
 * or from bytes in memory, and picks the pointer's shape for an element. SetSpriteFromUrl answers
 * from the cache where it can; otherwise it clears the element, starts a fetch and lets the
 * callback decode, cache and show the result. The cache, the blank sprite and the fetch function
 * share one state object, reached through State. A serial number on each element decides whether
 * an arriving picture is still wanted.
 */
#include "client/ui/utility/image_utility.hpp"

#include <fmt/format.h>

#include "client/platform/application/device.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/network/downloads.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/graphics/bitmap.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr auto kArea = "SetSpriteFromUrlCo";

struct Images {
    /// By the address as the caller gave it. It only grows.
    Dictionary<std::string, Sprite> Cache;
    // Empty until Transparent() first needs it.
    Sprite Transparent;
    ImageUtility::Fetch Fetch = [](const std::string& url, std::size_t maxBytes, std::function<void(Bytes)> done,
                                   HttpVM::Failure fail) {
        Downloads::GetHttp({}, url, std::move(done), std::move(fail), {.MaxBytes = maxBytes});
    };
};

Images& State() {
    return RunState<Images>();
}

// Takes over the pixels and puts them in a shared texture, so copies of the sprite refer to the
// same one.
Sprite SpriteOf(Bitmap pixels) {
    return Sprite{.Source = std::make_shared<const Texture>(std::move(pixels))};
}

/// What an element shows until its picture arrives.
const Sprite& Transparent() {
    Sprite& transparent = State().Transparent;
    if (!transparent) {
        transparent = SpriteOf(Bitmap({1, 1}, {0, 0, 0, 0}));
    }
    return transparent;
}

/// Remembers the latest address asked of an element, so that an earlier, slower download cannot replace it.
class LatestImageRequest final : public Component {
public:
    // Raised by each request and compared when its bytes arrive. If request 1 finishes after
    // request 2 has started, 1 no longer equals 2 and its picture is not shown.
    int Serial = 0;
};

bool IsWebAddress(std::string_view url) {
    const std::string lowered = ToLower(url);
    return lowered.starts_with("http://") || lowered.starts_with("https://");
}

}  // namespace

// Returns a reference: assigning to it changes how later requests are fetched.
ImageUtility::Fetch& ImageUtility::Fetcher() {
    return State().Fetch;
}

Image& ImageUtility::SetSpriteFromUrl(Image& img, const std::string& url, bool cache, bool addVantorSuffix,
                                      bool preserveAspect) {
    if (url.empty()) {
        return img;
    }
    img.SetFit(preserveAspect ? ImageFit::Contain : ImageFit::Stretch);
    auto& latest = img.Owner().GetOrAdd<LatestImageRequest>();
    // Raised before the cache is searched, so that a cache hit also outdates a download still
    // under way for this element.
    const int serial = ++latest.Serial;
    if (cache) {
        if (const auto found = State().Cache.find(url); found != State().Cache.end()) {
            img.SetSprite(found->second);
            return img;
        }
    }
    // An image with a placeholder shows it until the picture comes; one without shows nothing.
    img.SetSprite(img.HasPlaceholder() ? Sprite() : Transparent());
    // Tested after the element is cleared, so a refused address does not leave the previous
    // picture standing.
    if (!IsWebAddress(url)) {
        Logging::Log(kArea, "Refusing an image that is not on the web");
        return img;
    }
    // "a.png" becomes "a.png?Vantor=1", and "a.png?x=1" becomes "a.png?x=1&Vantor=1". The cache is
    // still keyed by the plain address.
    const std::string requestUrl =
        addVantorSuffix ? url + (url.find('?') != std::string::npos ? "&Vantor=1" : "?Vantor=1") : url;
    // The element may be destroyed before the bytes arrive, so the callback holds handles, which
    // it tests before use, and not references.
    const Handle<Image> target = img;
    const Handle<LatestImageRequest> request = latest;
    State().Fetch(
        requestUrl, kMaxImageBytes,
        [=](Bytes bytes) {
            std::optional<Bitmap> pixels = Bitmap::Decode(bytes);
            if (!pixels) {
                Logging::Log(kArea, "Error downloading {} for image: not a picture", requestUrl);
                return;
            }
            Logging::Log(kArea, "Got back texture from {} size={}/{}", requestUrl, pixels->Width(), pixels->Height());
            const Sprite sprite = SpriteOf(std::move(*pixels));
            // Stored before the element is checked, so a picture that comes too late for its
            // element still serves the next request. `cache` governs only the lookup: a call
            // without it downloads again and replaces the entry.
            State().Cache.insert_or_assign(url, sprite);
            if (!target || !request) {
                Logging::Log(kArea, "Image was destroyed before we downloaded the sprite, ignoring.");
            } else if (request->Serial == serial) {
                target->SetSprite(sprite);
            }
        },
        [requestUrl](const std::string& reason) {
            // The element keeps what it was given at the start of the request, its placeholder or
            // the blank sprite.
            Logging::Log(kArea, "Error downloading {} for image: {}", requestUrl, reason);
        });
    return img;
}

Image& ImageUtility::SetSpriteFromResource(Image& img, ByteSpan resource) {
    img.SetFit(ImageFit::Contain);
    // Decoding happens within the call, and the result does not enter the cache.
    if (std::optional<Bitmap> pixels = Bitmap::Decode(resource)) {
        img.SetSprite(SpriteOf(std::move(*pixels)));
    }
    return img;
}

std::optional<CursorShape> CursorChange::CursorAt(Vector2) const {
    if (Utility::IsMobile()) {
        return std::nullopt;
    }
    switch (Cursor) {
        case CursorType::Normal: return CursorShape::Arrow;
        case CursorType::Hand: return CursorShape::Hand;
        case CursorType::HorizontalResize: return CursorShape::ResizeHorizontal;
        case CursorType::VerticalResize: return CursorShape::ResizeVertical;
        case CursorType::BottomRightResize: return CursorShape::ResizeDiagonal;
    }
    // Reached only by a number outside the enum, as each member returns above. A new cursor type
    // needs its own case, or it ends here.
    throw std::invalid_argument(fmt::format("Cursor {}", static_cast<int>(Cursor)));
}

}  // namespace quorvel
