#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/input/input_handler.hpp"
#include "engine/ui/refs.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/viewmodels/facades/files.hpp"

namespace quorvel {

/// Pictures from the web or from memory, into image elements.
namespace ImageUtility {

/// The most that one picture may take to download.
inline constexpr std::size_t kMaxImageBytes = 8 << 20;

/// Shows the picture at the address in the element: nothing at once, the picture once it has arrived. Only the
/// latest request for an element shows, and only http and https addresses are fetched. With `cache`, a picture is
/// downloaded once in a run.
engine::Image& SetSpriteFromUrl(engine::Image& img, const std::string& url, bool cache = true,
                                bool addVantorSuffix = true, bool preserveAspect = true);
/// Decodes a PNG, JPEG or GIF. A picture that cannot be read leaves the element as it was.
engine::Image& SetSpriteFromResource(engine::Image& img, ByteSpan resource);

/// How pictures are fetched: the bytes of the address, at most `maxBytes` of them. Tests put their own here.
using Fetch = std::function<void(const std::string& url, std::size_t maxBytes, std::function<void(Bytes)> done,
                                 HttpVM::Failure fail)>;
Fetch& Fetcher();

}  // namespace ImageUtility

enum class CursorType { Normal, Hand, HorizontalResize, VerticalResize, BottomRightResize };

/// Shows its cursor while the pointer is over its element. Phones have none.
class CursorChange final : public engine::InputHandler {
public:
    explicit CursorChange(CursorType cursor = CursorType::Hand) : Cursor(cursor) {}

    CursorType Cursor;

    std::optional<engine::CursorShape> CursorAt(engine::Vector2) const override;
    bool IsHit(engine::Vector2) const override { return false; }
};

/// What this build is. Code asks these instead of compiling for one platform.
namespace VantorDefines {

inline constexpr bool VANTOR_ANDROID = false;
inline constexpr bool VANTOR_IOS = false;
inline constexpr bool VANTOR_WEBGL = false;
inline constexpr bool VANTOR_STANDALONE = true;
inline constexpr bool VANTOR_EDITOR = false;
/// The developers' memory-test build (`QUORVEL_MEMORY_TEST`): the client plays games by itself, one after another.
#ifdef QUORVEL_MEMORY_TEST
inline constexpr bool GC = true;
#else
inline constexpr bool GC = false;
#endif

}  // namespace VantorDefines

}  // namespace quorvel
