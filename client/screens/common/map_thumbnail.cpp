#include "client/screens/common/map_thumbnail.hpp"

#include <memory>

#include "client/platform/network/downloads.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/graphics/texture.hpp"
#include "engine/scene/object.hpp"
#include "shared/viewmodels/caches/map_images.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {

namespace {

using Loader = void (*)(MapIDType, int, ResourcesVM::SetUrl, ResourcesVM::SetResource);

void ShowMapImage(Loader load, engine::Image& image, MapIDType mapID, int revision, std::function<void()> shown) {
    auto show = image.Bind([&image, shown = std::move(shown)](const Bytes& bytes) {
        // Decoded when first drawn: a list of maps shows few of its thumbnails at a time.
        if (auto texture = engine::Texture::Decoded(bytes)) {
            image.SetTexture(std::move(texture));
            if (shown) {
                shown();
            }
        }
    });
    load(
        mapID, revision,
        [show](const std::string& url) mutable {
            if (ConfigurationVM::HasServer()) {
                Downloads::GetHttp({}, url, show, [](const std::string&) {});
            }
        },
        [show](Bytes bytes) mutable { show(bytes); });
}

}  // namespace

void ShowFogMapImage(engine::Image& image, MapIDType mapID, int visionRevision, std::function<void()> shown) {
    ShowMapImage(ResourcesVM::LoadFogMapImage, image, mapID, visionRevision, std::move(shown));
}

void ShowBigMapImage(engine::Image& image, MapIDType mapID, int mapRevision) {
    ShowMapImage(ResourcesVM::ShowBigMapImage, image, mapID, mapRevision, {});
}

}  // namespace quorvel
