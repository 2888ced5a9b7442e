/*
 * Turns the name of an SVG picture into a texture. GetSprite goes through a cache held in the
 * run's state, while GetTexture loads directly, because the cache is keyed by name alone and could
 * not tell a clamped texture from a repeating one.
 */
#include "client/ui/utility/assets.hpp"

#include <filesystem>
#include <unordered_map>

#include "engine/services/files.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel::Assets {

using namespace engine;

namespace {

/// Drawn large enough to stay sharp on a dense display.
constexpr float kPixelsPerUnit = 3;

/// A name that has no picture is remembered too.
struct Cache {
    std::unordered_map<std::string, std::shared_ptr<const Texture>> Sprites;
};

// A name with a dot or a slash of either kind gives null, which keeps the lookup out of other
// folders.
std::shared_ptr<const Texture> Load(const std::string& resourceID, TextureWrap wrap) {
    const auto path = ResourceDirectory() / "Sprites" / (resourceID + ".svg");
    if (resourceID.find_first_of("./\\") != std::string::npos || !std::filesystem::is_regular_file(path)) {
        return nullptr;
    }
    auto pixels = Bitmap::FromSvg(AsText(ReadWholeFile(path)), kPixelsPerUnit);
    return pixels ? std::make_shared<Texture>(std::move(*pixels), TextureOptions{.Wrap = wrap}) : nullptr;
}

std::shared_ptr<const Texture> Cached(auto& cache, const std::string& resourceID, TextureWrap wrap) {
    const auto [entry, isNew] = cache.try_emplace(resourceID);
    if (isNew) {
        entry->second = Load(resourceID, wrap);
    }
    return entry->second;
}

}  // namespace

Sprite GetSprite(const std::string& resourceID) {
    // The scale matches the one used for drawing the SVG, so a picture 16 units wide has 48 pixels
    // and still shows at 16 units.
    return {.Source = Cached(RunState<Cache>().Sprites, resourceID, TextureWrap::Clamp),
            .PixelsPerUnit = kPixelsPerUnit};
}

std::shared_ptr<const Texture> GetTexture(const std::string& resourceID) {
    return Load(resourceID, TextureWrap::Repeat);
}

}  // namespace quorvel::Assets
