#include "client/screens/common/map_thumbnail.hpp"

#include <memory>

#include "client/platform/network/downloads.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/graphics/bitmap.hpp"
#include "engine/graphics/texture.hpp"
#include "engine/scene/object.hpp"
#include "shared/viewmodels/caches/map_images.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {

void ShowFogMapImage(engine::Image& image, MapIDType mapID, int visionRevision, std::function<void()> shown) {
    auto show = image.Bind([&image, shown = std::move(shown)](const Bytes& bytes) {
        if (auto bitmap = engine::Bitmap::Decode(bytes)) {
            image.SetTexture(std::make_shared<engine::Texture>(std::move(*bitmap)));
            if (shown) {
                shown();
            }
        }
    });
    ResourcesVM::LoadFogMapImage(
        mapID, visionRevision,
        [show](const std::string& url) mutable {
            if (ConfigurationVM::HasServer()) {
                Downloads::GetHttp({}, url, show, [](const std::string&) {});
            }
        },
        [show](Bytes bytes) mutable { show(bytes); });
}

}  // namespace quorvel
