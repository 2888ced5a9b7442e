#include "tests/support/designer/designer_session.hpp"

#include "client/map/vision/built_in_vision.hpp"
#include "client/map/vision/format/vision_file.hpp"
#include "client/map/vision/svg/svg_reader.hpp"
#include "client/screens/maps/designer/designer_scene.hpp"
#include "client/shell/display_options.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel::test {

DesignerSession::DesignerSession(TestClient& client, DesignedMap drawing)
    : Drawing(std::move(drawing)), _client(client) {
    InstallVisionChooser();
}

void DesignerSession::InstallVisionChooser() {
    VisionCacheManager::Init({.VantorVisionType = DisplayOptions::VisionTypeFor,
                              .ReadVision = GetVantorCustomVision,
                              .MakeBuiltInVision = MakeBuiltInVision});
}

DesignerScene& DesignerSession::Open(MapDetails map, bool is3d, std::optional<MapDesignMetadata> metadata) {
    const MapDetails opened = map;
    DesignerScene::Init(is3d, _client.Stack(), std::move(map), [](DesignerScene& scene) { scene.Push(); });
    return Serve(opened, std::move(metadata));
}

DesignerScene& DesignerSession::Serve(const MapDetails& map, std::optional<MapDesignMetadata> metadata) {
    const DesignerScene* before = _client.Showing<DesignerScene>();
    _client.Server.Take(Message::GetMapDesignMetadataAsync).Answer(std::move(metadata));
    ServeDownloads(map);
    _client.Ui.WaitUntil([&] {
        const DesignerScene* now = _client.Showing<DesignerScene>();
        return now != nullptr && now != before;
    });
    _client.Settle();
    return _client.Shown<DesignerScene>();
}

void DesignerSession::ServeDownloads(const MapDetails& map) {
    for (int round = 0; round < 4 && !_client.Downloads.empty(); ++round) {
        const FakeDevice::Download download = _client.Downloads.front();
        _client.Downloads.pop_front();
        if (download.Url != VisionCacheManager::MapUrl(map, MapVisionType::Desktop)) {
            if (ServerVision) {
                download.Succeed(*ServerVision);
            } else {
                download.Fail("404 Not Found");
            }
        } else {
            ++CommandDownloads;
            download.Succeed(SerializeBinaryHelper(SvgToCommands(Drawing.Svg, map.VisionRevision)));
            _client.Server.Take(Message::GetMapBackgroundImageAsync).Answer(std::vector<Bytes>{});
        }
        _client.Ui.Step(2);
    }
}

}  // namespace quorvel::test
