// A map's vision, the tessellated layers that the device downloads, keeps and draws: read as a flat map and as a 3D
// one, since the file does not say which it is. What is read must hold only finite numbers and ranges that lie
// within their meshes, which is what drawing relies on, and it must write back to a file that reads again.
#include <cmath>
#include <memory>

#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "client/map/vision/format/vision_file.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "tests/fuzz/any_refusal.hpp"
#include "tests/fuzz/fuzz_input.hpp"

using namespace quorvel;

namespace {

bool Finite(engine::Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
bool Finite(engine::Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Within(int start, int count, std::size_t size) {
    return start >= 0 && count >= 0 && static_cast<std::size_t>(start) + static_cast<std::size_t>(count) <= size;
}

void CheckMesh(const VisionMesh& mesh) {
    for (const engine::Vector3& vertex : mesh.Vertices) {
        fuzz::Check(Finite(vertex), "every vertex is finite");
    }
    for (const auto* channel : {&mesh.UV0, &mesh.UV2}) {
        fuzz::Check(channel->empty() || channel->size() == mesh.Vertices.size(), "a channel covers every vertex");
        for (const engine::Vector2& uv : *channel) {
            fuzz::Check(Finite(uv), "every texture coordinate is finite");
        }
    }
    fuzz::Check(mesh.Colors.empty() || mesh.Colors.size() == mesh.Vertices.size(), "colours cover every vertex");
    for (const auto& indices : mesh.SubMeshes) {
        fuzz::Check(indices.size() % 3 == 0, "triangles are whole");
        for (const std::uint32_t index : indices) {
            fuzz::Check(index < mesh.Vertices.size(), "a triangle names a vertex of its mesh");
        }
    }
}

void CheckVision(const VantorCustomVision& vision) {
    fuzz::Check(vision.GetWidth() >= 0 && vision.GetHeight() >= 0, "the size is not negative");
    for (const SVGAsset& asset : vision.Assets()) {
        CheckMesh(asset.mesh);
        fuzz::Check(Finite(asset.svgOffset) && Finite(asset.svgSize), "a layer's place is finite");
        for (const SVGObject& object : asset.svgObjects) {
            fuzz::Check(Finite(object.center) && Finite(object.size) && std::isfinite(object.LowestZ),
                        "an object's bounds are finite");
            fuzz::Check(Within(object.fillVertexStart, object.fillVertexCount, asset.mesh.Colors.size()) &&
                            Within(object.strokeVertexStart, object.strokeVertexCount, asset.mesh.Colors.size()),
                        "an object's vertices lie in its mesh");
            fuzz::Check(object.Submesh >= 0 && static_cast<std::size_t>(object.Submesh) < asset.mesh.SubMeshes.size(),
                        "an object's sub-mesh exists");
            const auto& indices = asset.mesh.SubMeshes[static_cast<std::size_t>(object.Submesh)];
            fuzz::Check(object.TrianglesCount >= 0 && object.TrianglesCount <= INT32_MAX / 3 &&
                            Within(object.TrianglesStart, 3 * object.TrianglesCount, indices.size()),
                        "an object's triangles lie in its sub-mesh");
            for (const SVGObjectShape& border : object.Borders) {
                for (const engine::Vector2& vertex : border.Verts) {
                    fuzz::Check(Finite(vertex), "a border is finite");
                }
            }
        }
    }
    if (vision.BackingOpt) {
        CheckMesh(vision.BackingOpt->Mesh);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const MapVisionType type : {MapVisionType::UCustom, MapVisionType::ThreeD}) {
        std::shared_ptr<const VantorCustomVision> vision;
        fuzz::RefusedAny([&] { vision = GetVantorCustomVision(fuzz::Bytes(data, size), type); });
        if (!vision) {
            continue;
        }
        CheckVision(*vision);
        for (const IVisionSprite* sprite : vision->GetSprites()) {
            sprite->GetTerritoryID();
            sprite->GetBonusLinkName();
        }
        // The designer writes what it read when it keeps a map; that file must read too.
        Bytes written;
        fuzz::RefusedAny([&] { written = WriteVision(*vision); });
        if (!written.empty()) {
            CheckVision(*GetVantorCustomVision(written, type));
        }
    }
    return 0;
}
