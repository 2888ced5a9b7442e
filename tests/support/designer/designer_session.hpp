#pragma once

#include <optional>

#include "shared/model/map/map_details.hpp"
#include "shared/protocol/map_design/map_design_metadata.hpp"
#include "tests/support/maps/designed_maps.hpp"

namespace quorvel {
class DesignerScene;
}

namespace quorvel::test {

class TestClient;

/// Opens the map designer on a fake device as a map's version row does, and plays the server's part: it answers the
/// metadata, has no pre-tessellated vision, and serves the drawing's commands for the device to tessellate.
class DesignerSession {
public:
    DesignerSession(TestClient& client, DesignedMap drawing);

    /// Installs the vision chooser that the game uses, so that the designer's 3-D switch holds.
    static void InstallVisionChooser();

    DesignerScene& Open(MapDetails map, bool is3d = false, std::optional<MapDesignMetadata> metadata = std::nullopt);
    DesignerScene& Open(bool is3d = false) { return Open(Drawing.Details, is3d); }
    /// Plays the server's part for a designer that is opening on `map`, as after a reload, and waits for it.
    DesignerScene& Serve(const MapDetails& map, std::optional<MapDesignMetadata> metadata = std::nullopt);

    DesignedMap Drawing;
    /// The server's pre-tessellated vision, compressed as it is downloaded; without one the server has none.
    std::optional<Bytes> ServerVision;
    /// How many times the drawing's commands were downloaded to be tessellated.
    int CommandDownloads = 0;

    /// Serves the downloads that tessellating `map` asks for, as the server and its file roots do.
    void ServeDownloads(const MapDetails& map);

private:
    TestClient& _client;
};

}  // namespace quorvel::test
