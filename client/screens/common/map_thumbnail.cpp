#include "client/screens/common/map_thumbnail.hpp"

#include <memory>

#include <fmt/format.h>

#include "client/map/vision/built_in_vision.hpp"
#include "client/platform/network/downloads.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/graphics/texture.hpp"
#include "engine/scene/object.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/map/thumbnail.hpp"
#include "shared/viewmodels/caches/map_images.hpp"
#include "shared/viewmodels/facades/files.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {

namespace {

using Loader = void (*)(MapIDType, int, ResourcesVM::SetUrl, ResourcesVM::SetResource);

/// Paints the picture from the map's drawing, which the server keeps for a map that a player made.
void DrawFromTheDrawing(engine::Image& image, MapIDType mapID, int revision, Thumbnail box,
                        std::function<void()> shown = {}) {
    auto draw = image.Bind(
        [&image, size = engine::Vector2Int{box.Width, box.Height}, shown = std::move(shown)](const Bytes& drawing) {
            if (auto picture = PaintMapPicture(drawing, size)) {
                image.SetTexture(std::make_shared<engine::Texture>(std::move(*picture)));
                if (shown) {
                    shown();
                }
            }
        });
    Downloads::GetHttp({},
                       ConfigurationVM::Settings().DynamicCDNHttpRoot +
                           MapDetails::BinaryPath(mapID, revision, MapVisionType::Desktop),
                       draw, [](const std::string&) {});
}

void ShowMapImage(Loader load, engine::Image& image, MapIDType mapID, int revision, std::function<void()> shown) {
    auto show = image.Bind([&image, shown](const Bytes& bytes) {
        // Decoded when first drawn: a list of maps shows few of its thumbnails at a time.
        if (auto texture = engine::Texture::Decoded(bytes)) {
            image.SetTexture(std::move(texture));
            if (shown) {
                shown();
            }
        }
    });
    // The server paints no map pictures: a map that a player made, which has none, is drawn from its drawing.
    auto draw = image.Bind([&image, mapID, revision, shown](const std::string&) {
        DrawFromTheDrawing(image, mapID, revision, MapDetails::FogThumbnail(mapID, revision), shown);
    });
    load(
        mapID, revision,
        [show, draw](const std::string& url) mutable {
            if (ConfigurationVM::HasServer()) {
                Downloads::GetHttp({}, url, show, draw);
            }
        },
        [show](Bytes bytes) mutable { show(bytes); });
}

}  // namespace

void ShowFogMapImage(engine::Image& image, MapIDType mapID, int visionRevision, std::function<void()> shown) {
    ShowMapImage(ResourcesVM::LoadFogMapImage, image, mapID, visionRevision, std::move(shown));
}

void ShowGameImage(engine::Image& image, const Thumbnail& thumbnail, MapIDType mapID, int visionRevision) {
    if (thumbnail.Path == MapDetails::FogThumbnail(mapID, visionRevision).Path || !ConfigurationVM::HasServer()) {
        return ShowFogMapImage(image, mapID, visionRevision);
    }
    auto show = image.Bind([&image, mapID, visionRevision](const Bytes& bytes) {
        if (auto texture = engine::Texture::Decoded(bytes)) {
            image.SetTexture(std::move(texture));
        } else {
            ShowFogMapImage(image, mapID, visionRevision);
        }
    });
    auto fogged = image.Bind(
        [&image, mapID, visionRevision](const std::string&) { ShowFogMapImage(image, mapID, visionRevision); });
    HttpVM::Get({}, ConfigurationVM::Settings().DynamicCDNHttpRoot + thumbnail.Path, show, fogged);
}

void ShowBigMapImage(engine::Image& image, MapIDType mapID, int mapRevision) {
    auto show = image.Bind([&image](const Bytes& bytes) {
        if (auto texture = engine::Texture::Decoded(bytes)) {
            image.SetTexture(std::move(texture));
        }
    });
    // The server paints no map pictures: the device shows the one that ships with the game, or else draws one from
    // the map's drawing.
    auto draw = image.Bind([&image, mapID, mapRevision] {
        DrawFromTheDrawing(image, mapID, mapRevision, MapDetails::BigThumbnail(mapID, mapRevision));
    });
    ResourcesVM::ShowBigMapImage(
        mapID, mapRevision,
        [show, draw, mapID](const std::string& url) mutable {
            if (ConfigurationVM::HasServer()) {
                Downloads::GetHttp({}, url, show, [show, draw, mapID](const std::string&) {
                    ResourcesVM::TryGetBinary({}, fmt::format("Maps/{}_big.jpg", mapID),
                                              [show, draw](std::optional<Bytes> shipped) mutable {
                                                  if (shipped) {
                                                      return show(*shipped);
                                                  }
                                                  draw();
                                              });
                });
            }
        },
        [show](Bytes bytes) mutable { show(bytes); });
}

void ShowDistributionImage(engine::Image& image, MapIDType mapID, int visionRevision, DistributionIDType mode,
                           std::function<void()> missing, std::function<bool()> stillWanted) {
    const auto wanted = [stillWanted] { return !stillWanted || stillWanted(); };
    auto show = image.Bind([&image, missing, wanted](const Bytes& bytes) {
        if (!wanted()) {
            return;
        }
        if (auto texture = engine::Texture::Decoded(bytes)) {
            image.SetTexture(std::move(texture));
        } else if (missing) {
            missing();
        }
    });
    auto none = image.Bind([missing, wanted] {
        if (missing && wanted()) {
            missing();
        }
    });
    ResourcesVM::ShowDistributionImage(
        mapID, visionRevision, mode,
        [show, none, mapID, mode](const std::string& url) mutable {
            const auto shipped = [show, none, mapID, mode](const std::string&) {
                ResourcesVM::TryGetBinary({}, ResourcesVM::ShippedDistributionImage(mapID, mode),
                                          [show, none](std::optional<Bytes> bytes) mutable {
                                              if (bytes) {
                                                  return show(*bytes);
                                              }
                                              none();
                                          });
            };
            if (ConfigurationVM::HasServer()) {
                Downloads::GetHttp({}, url, show, shipped);
            } else {
                shipped(url);
            }
        },
        [show](Bytes bytes) mutable { show(bytes); });
}

}  // namespace quorvel
