/*
 * Builds the map's meshes, one for each asset of the drawing, and recolours, hides and copies
 * single objects inside them by their vertex ranges. An ID leads to the mesh that holds the
 * object, and from there to its record. Colour changes are queued by UpdateSprite and written by
 * LateUpdate, so several changes to an object cost one write. On a flat map SelectObjects copies
 * objects into meshes of their own and hides the originals, until UnSelect shows them again and
 * drops the copies; there is one selection at a time.
 */
#include "client/map/view/svg_object_manager.hpp"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "client/map/view/map_materials.hpp"
#include "client/map/view/three_d_map_backing.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/shapes.hpp"
#include "engine/scene/object.hpp"
#include "engine/world/mesh_renderer.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

// The limit applies to objects put together. A single object above it is not split and gets a mesh
// to itself.
constexpr std::size_t kMostVerticesInASeparatedMesh = 65'000;

// One link among the objects is enough to treat the whole asset as a link layer, which decides its
// depth and, on a flat map, its material and queue.
bool HoldsBonusLink(const SVGAsset& asset) {
    return std::ranges::any_of(asset.svgObjects,
                               [](const SVGObject& object) { return object.ID.starts_with(kBonusLinkPrefix); });
}

// Leaves red, green and blue alone, so an object that is shown again has its colour back without
// being told it.
void SetAlpha(std::span<Color32> colors, int start, int count, std::uint8_t alpha) {
    for (Color32& color : colors.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(count))) {
        color.A = alpha;
    }
}

}  // namespace

std::string SvgObjectMeshObject::ToString() const {
    return fmt::format("{} Hidden={}", Object.ToString(), IsHidden ? "True" : "False");
}

// Each record has its own allocation, so the pointers that Find returns hold while the dictionary
// grows. The records also keep this object's address as their parent, so it must not move once
// built.
SvgObjectMesh::SvgObjectMesh(engine::Object& object, std::shared_ptr<engine::Mesh> mesh,
                             std::span<const SVGObject> objects)
    : _object(object), _mesh(std::move(mesh)) {
    for (const SVGObject& record : objects) {
        const bool isNew =
            _objects.try_emplace(record.ID, std::make_unique<SvgObjectMeshObject>(SvgObjectMeshObject{record, this}))
                .second;
        Assert::Fatal(isNew, "The map has two objects {}", record.ID);
    }
}

// The scene object goes with the mesh, which is how dropping a separated copy also takes it off
// the screen.
SvgObjectMesh::~SvgObjectMesh() {
    if (_object) {
        _object->Destroy();
    }
}

// Null for an ID that this mesh does not hold, which UpdateSprite relies on to pass over it.
SvgObjectMeshObject* SvgObjectMesh::Find(const std::string& id) const {
    const auto found = _objects.find(id);
    return found == _objects.end() ? nullptr : found->second.get();
}

// Hidden objects stay in the mesh with alpha 0, so no triangles have to be rebuilt. The flag stays
// set for LateUpdate, which would otherwise bring a hidden object back when it is recoloured.
void SvgObjectMesh::HideOrUnHideObjects(std::span<SvgObjectMeshObject* const> objects, bool hide) {
    ErrorHandlerVM::SetMarker1("SvgObjectMesh.HideOrUnHideObjects.start");
    std::span<Color32> colors;
    for (SvgObjectMeshObject* object : objects) {
        Assert::Fatal(object->Parent == this);
        // Stores the new state and compares the old one in one step, so objects already in that
        // state are passed over.
        if (std::exchange(object->IsHidden, hide) == hide) {
            continue;
        }
        // The colours are opened for editing at the first object that really changes, and the
        // others share the span.
        if (colors.empty()) {
            colors = _mesh->EditColors();
        }
        const std::uint8_t alpha = hide ? 0 : 255;
        SetAlpha(colors, object->Object.strokeVertexStart, object->Object.strokeVertexCount, alpha);
        SetAlpha(colors, object->Object.fillVertexStart, object->Object.fillVertexCount, alpha);
    }
    _mesh->SettleEdits();
    ErrorHandlerVM::SetMarker1("SvgObjectMesh.HideOrUnHideObjects.end");
}

// Queues the sprite's colours by ID without touching the mesh. A later call before LateUpdate
// replaces the earlier one, so the last colour wins.
void SvgObjectMesh::UpdateSprite(const SvgObjectVM& sprite) {
    const std::string& id = static_cast<const VantorCustomVisionSprite&>(sprite.DrawSprite).SvgObject().ID;
    const SvgObjectMeshObject* object = Find(id);
    if (!object) {
        return;
    }
    // Without a fill, the one on the mesh or already queued stays.
    if (const auto fill = sprite.Fill()) {
        _pendingFillChanges[id] = *fill;
    }
    const int stroke = sprite.StrokeColor();
    if (stroke == SvgObjectVM::kNoStroke) {
        return;
    }
    // A bonus link keeps the alpha it was drawn with.
    std::uint8_t alpha = 255;
    // The count is checked first because an object without a stroke has no vertex to read the
    // alpha from.
    if (dynamic_cast<const BonusLinkSvgObjectVM*>(&sprite) && object->Object.strokeVertexCount > 0) {
        alpha = _mesh->Colors().at(static_cast<std::size_t>(object->Object.strokeVertexStart)).A;
    }
    Color32 color = Utility::ColorFromInt32(stroke).ToBytes();
    color.A = alpha;
    _pendingStrokeColorChanges[id] = color;
}

// Writes the queued colours and returns whether any vertex changed. The lookups by ID cannot miss,
// since UpdateSprite queues just the objects that this mesh holds.
bool SvgObjectMesh::LateUpdate() {
    if (_pendingFillChanges.empty() && _pendingStrokeColorChanges.empty()) {
        return false;
    }
    ErrorHandlerVM::SetMarker1("SvgObjectMesh.LateUpdate.start");
    const std::vector<Color32>& colors = _mesh->Colors();
    const std::vector<Vector2>& patterns = _mesh->UVs(1);
    std::span<Color32> editColors;
    std::span<Vector2> editPatterns;
    // Opens the colours at the first real change, so an update that repeats the present colours
    // edits nothing.
    const auto writableColors = [&] {
        if (editColors.empty()) {
            editColors = _mesh->EditColors();
        }
        return editColors;
    };
    bool changed = false;

    for (const auto& [id, pending] : _pendingStrokeColorChanges) {
        const SvgObjectMeshObject& object = *_objects.at(id);
        const SVGObject& record = object.Object;
        Color32 target = pending;
        // A hidden object takes the new colour at alpha 0, so it stays unseen but has the right
        // colour when it is shown.
        target.A = object.IsHidden ? 0 : target.A;
        // The first vertex stands for the whole range, since a write here fills the range with one
        // colour.
        if (record.strokeVertexCount == 0 || colors[static_cast<std::size_t>(record.strokeVertexStart)] == target) {
            continue;
        }
        std::ranges::fill(writableColors().subspan(static_cast<std::size_t>(record.strokeVertexStart),
                                                   static_cast<std::size_t>(record.strokeVertexCount)),
                          target);
        changed = true;
    }

    for (const auto& [id, fill] : _pendingFillChanges) {
        const SvgObjectMeshObject& object = *_objects.at(id);
        const SVGObject& record = object.Object;
        if (record.fillVertexCount == 0) {
            continue;
        }
        const Color32 target = Utility::SvgObjectFillToColor(fill, object.IsHidden ? 0 : 255).ToBytes();
        const Vector2 pattern(static_cast<float>(fill.Texture), 0);
        const auto first = static_cast<std::size_t>(record.fillVertexStart);
        // Until some fill has a pattern the mesh has no channel of them, which draws as none.
        const Vector2 difference = (patterns.empty() ? Vector2(0) : patterns[first]) - pattern;
        // Compares the squared distance with a tiny bound, about 0.00001 as a distance, instead of
        // testing floats for equality. Going from pattern 0 to pattern 2 gives 4, a change.
        const bool patternChanges = glm::dot(difference, difference) >= 9.99999944e-11f;
        if (colors[first] == target && !patternChanges) {
            continue;
        }
        const auto count = static_cast<std::size_t>(record.fillVertexCount);
        std::ranges::fill(writableColors().subspan(first, count), target);
        // A new colour on a mesh without patterns skips this, so the channel is not made until a
        // fill needs it.
        if (patternChanges || !patterns.empty()) {
            if (editPatterns.empty()) {
                // The channel needs an entry for each vertex before a range of it can be edited.
                // The zeros leave the other fills without a pattern.
                if (patterns.empty()) {
                    _mesh->SetUVs(1, std::vector<Vector2>(colors.size(), Vector2(0)));
                }
                editPatterns = _mesh->EditUVs(1);
            }
            std::ranges::fill(editPatterns.subspan(first, count), pattern);
        }
        changed = true;
    }

    _pendingFillChanges.clear();
    _pendingStrokeColorChanges.clear();
    _mesh->SettleEdits();
    ErrorHandlerVM::SetMarker1("SvgObjectMesh.LateUpdate.end");
    return changed;
}

SvgObjectManager::SvgObjectManager(std::shared_ptr<const VantorCustomVision> vision, engine::Object& container,
                                   bool isMapDesigner)
    : _vis(*vision) {
    LoadMap(vision, container, isMapDesigner);
}

SvgObjectManager::~SvgObjectManager() = default;

// SVG's y axis points down and the world's points up, hence the negative divisor. Were there 100
// SVG units to a world unit, (200, 50) would become (2, -0.5).
Vector3 SvgObjectManager::SvgPositionToPosition(Vector2 svgPos, float z) {
    return {svgPos.x / kSvgUnitsPerWorldUnit, svgPos.y / -kSvgUnitsPerWorldUnit, z};
}

// A flat map takes the shared layer material of the shader, and so does a 3D map without a terrain
// picture, except in the map designer.
std::shared_ptr<Material> SvgObjectManager::GetMaterial(SVGAsset::SVGShader shader, bool isMapDesigner) {
    if (_vis.VisionType() != MapVisionType::ThreeD || (!_vis.TextureImageOpt && !isMapDesigner)) {
        return MapMaterials::Layer(shader);
    }
    // Made for the first shader that asks and then returned for the later ones too, whatever
    // shader they name. The strength is a percentage, so 40 is passed on as 0.4.
    if (!_threeDObjectMaterial) {
        _threeDObjectMaterial = MapMaterials::ThreeDObject(shader, MapMaterials::TerrainTexture(_vis.TextureImageOpt),
                                                           static_cast<float>(_vis.TextureImageStrength) / 100);
    }
    return _threeDObjectMaterial;
}

// Runs once, from the constructor. Each asset adds exactly one mesh, in order, because the ID
// table stores the asset's index as the mesh's index.
void SvgObjectManager::LoadMap(const std::shared_ptr<const VantorCustomVision>& vision, engine::Object& container,
                               bool isMapDesigner) {
    LoggingVM::Log("SvgObjectManager", "LoadMap starting");
    const bool threeD = _vis.VisionType() == MapVisionType::ThreeD;
    std::vector<float> depths;
    for (std::size_t i = 0; i < _vis.Assets().size(); ++i) {
        const SVGAsset& asset = _vis.Assets()[i];
        Object& object = Object::Create("Map_" + asset.name, &container);

        // Each view recolours its own copy of the colours; the positions and triangles, which no view changes, are
        // the drawing's own.
        auto mesh = std::make_shared<engine::Mesh>(asset.name);
        // This pointer leads to the vertices but shares ownership of the whole vision, so the
        // drawing lives at least as long as a mesh that borrows from it.
        mesh->ShareVertices({vision, &asset.mesh.Vertices});
        // Recolouring writes into ranges of this array, so a drawing without colours gets an
        // opaque white for each vertex.
        mesh->SetColors(asset.mesh.Colors.empty()
                            ? std::vector<Color32>(asset.mesh.Vertices.size(), {255, 255, 255, 255})
                            : asset.mesh.Colors);
        if (!asset.mesh.UV0.empty()) {
            mesh->SetUVs(0, asset.mesh.UV0);
        }
        // Where the terrain picture lies on a 3D map.
        if (threeD && !asset.mesh.UV2.empty()) {
            mesh->SetUVs(2, asset.mesh.UV2);
        }
        for (std::size_t subMesh = 0; subMesh < asset.mesh.SubMeshes.size(); ++subMesh) {
            mesh->ShareTriangles({vision, &asset.mesh.SubMeshes[subMesh]}, static_cast<int>(subMesh));
        }

        const bool holdsBonusLink = HoldsBonusLink(asset);
        MeshRenderer::MaterialList materials;
        for (const SVGAsset::SVGShader shader : asset.Shaders) {
            // On a flat map a link layer has one material of its own, whatever its shaders; on a
            // 3D map it is treated like the rest.
            materials.push_back(holdsBonusLink && !threeD ? MapMaterials::BonusLinks()
                                                          : GetMaterial(shader, isMapDesigner));
        }
        // An asset without shaders still needs one material, since the first of the list is taken
        // below.
        if (materials.empty()) {
            materials.push_back(GetMaterial(SVGAsset::SVGShader::Transparent, isMapDesigner));
        }
        auto& renderer = object.Add<MeshRenderer>(mesh, materials.front());
        renderer.SetMaterials(std::move(materials));

        float z = 0;
        if (threeD) {
            // A smaller z is nearer the viewer, so links lie in front of the bodies. A tearing
            // offset of 3 puts a body at -0.12003, and the 0.01 between the two depths is worth
            // 1000 such steps.
            z = (holdsBonusLink ? -0.13f : -0.12f) - static_cast<float>(asset.ZOffsetForTearing) * 0.00001f;
            // Normals follow from the vertices and triangles, so both must be in the mesh by now.
            mesh->RecalculateNormals();
        } else {
            // Later assets lie further forward and also draw later: asset 3 is at -0.03 in queue
            // Map + 3.
            z = static_cast<float>(i) * -0.01f;
            if (holdsBonusLink) {
                renderer.SetRenderQueue(SetRenderQueue::BonusLinks);
                // Link layers stay out of the average depth. If there are several, the last one
                // sets this value.
                _mapBonusLinkZ = z;
            } else {
                renderer.SetRenderQueue(SetRenderQueue::Map + static_cast<int>(i));
                depths.push_back(z);
            }
        }
        // The vertices stay relative to this offset, so code that measures or copies them has to
        // add it back.
        object.Transform().SetLocalPosition({asset.svgOffset.x, asset.svgOffset.y, z});

        _meshes.push_back(std::make_unique<SvgObjectMesh>(object, std::move(mesh), asset.svgObjects));
        for (const SVGObject& record : asset.svgObjects) {
            // The mesh's own check finds an ID repeated within one asset; this one finds it
            // repeated across assets.
            Assert::Fatal(_idToMesh.try_emplace(record.ID, static_cast<int>(i)).second, "The map has two objects {}",
                          record.ID);
        }
    }
    if (_vis.BackingOpt) {
        ThreeDMapBacking::Create(
            *_vis.BackingOpt, {static_cast<float>(_vis.GetWidth()), static_cast<float>(_vis.GetHeight())}, container);
    }
    // Flat layers at 0, -0.01 and -0.02 average -0.01. A map with nothing but link layers gets 0.
    if (!threeD) {
        _mapAverageZ =
            depths.empty() ? 0 : std::reduce(depths.begin(), depths.end()) / static_cast<float>(depths.size());
    }
    LoggingVM::Log("SvgObjectManager", "LoadMap done.  MapAverageZ={}", _mapAverageZ);
}

// Finds the original on the map, even while a separated copy with the same ID exists. The ID must
// belong to the map.
SvgObjectMeshObject& SvgObjectManager::ObjectFromKey(const std::string& id) const {
    SvgObjectMeshObject* object = _meshes.at(static_cast<std::size_t>(_idToMesh.at(id)))->Find(id);
    Assert::Fatal(object, "m is null");
    return *object;
}

// Returns the centre and size of the box around the fills and strokes, with each layer's offset
// added. Corners at (1, 2) and (5, 4) give the centre (3, 3) and the size (4, 2).
std::pair<Vector2, Vector2> SvgObjectManager::FindPositionOffsetAndSize(
    std::span<SvgObjectMeshObject* const> objects) const {
    Vector2 low(std::numeric_limits<float>::max());
    // The starting value is lowest() because min() of a float is the smallest positive one, which
    // would be wrong for negative coordinates.
    Vector2 high(std::numeric_limits<float>::lowest());
    for (const SvgObjectMeshObject* object : objects) {
        const Vector3 offset = object->Parent->Object().Transform().LocalPosition();
        const std::vector<Vector3>& vertices = object->Parent->Mesh()->Vertices();
        for (const auto& [start, count] :
             {std::pair(object->Object.fillVertexStart, object->Object.fillVertexCount),
              std::pair(object->Object.strokeVertexStart, object->Object.strokeVertexCount)}) {
            for (int v = start; v < start + count; ++v) {
                const Vector2 point = Vector2(vertices[static_cast<std::size_t>(v)]) + Vector2(offset);
                low = glm::min(low, point);
                high = glm::max(high, point);
            }
        }
    }
    // The bounds are still crossed when there was no vertex at all, which gives a zero centre and
    // size.
    if (low.x > high.x) {
        return {Vector2(0), Vector2(0)};
    }
    return {(low + high) / 2.f, high - low};
}

// Original and copy are both recoloured. The original is hidden during a selection but keeps up,
// so it shows the present colour after UnSelect.
void SvgObjectManager::UpdateSprite(const SvgObjectVM& sprite) {
    const std::string& id = static_cast<const VantorCustomVisionSprite&>(sprite.DrawSprite).SvgObject().ID;
    if (const auto layer = _idToMesh.find(id); layer != _idToMesh.end()) {
        _meshes[static_cast<std::size_t>(layer->second)]->UpdateSprite(sprite);
    }
    for (const auto& separated : _separatedTerrsMesh) {
        if (separated->Find(id)) {
            separated->UpdateSprite(sprite);
        }
    }
}

// Colours queued by UpdateSprite reach the screen through this call, so it has to follow a frame's
// updates.
void SvgObjectManager::LateUpdate() {
    for (const auto& mesh : _meshes) {
        mesh->LateUpdate();
    }
    for (const auto& mesh : _separatedTerrsMesh) {
        mesh->LateUpdate();
    }
}

// Copies the objects into as few meshes as a single pass in the given order makes, without
// splitting an object. The manager owns the returned meshes, and the pointers end at UnSelect,
// which must come before another selection.
std::vector<SvgObjectMesh*> SvgObjectManager::SelectObjects(std::span<SvgObjectMeshObject* const> objects,
                                                            engine::Object& parent, Vector2 offset) {
    Assert::Fatal(_separatedTerrsMesh.empty(), "Already separated");
    std::vector<SvgObjectMesh*> made;
    std::vector<SvgObjectMeshObject*> chunk;
    std::size_t vertices = 0;
    const auto flush = [&] {
        // The chunk is empty when the very first object is over the limit by itself, and a mesh of
        // no objects is refused.
        if (!chunk.empty()) {
            made.push_back(_separatedTerrsMesh.emplace_back(CreateSvgObjectMesh(chunk, parent, offset)).get());
            chunk.clear();
            vertices = 0;
        }
    };
    for (SvgObjectMeshObject* object : objects) {
        const auto total = static_cast<std::size_t>(object->Object.TotalVertices());
        // Objects of 40,000, 20,000 and 10,000 vertices make two meshes: the third would bring the
        // first to 70,000, so it starts a new one.
        if (vertices + total > kMostVerticesInASeparatedMesh) {
            flush();
        }
        chunk.push_back(object);
        vertices += total;
    }
    // The last chunk has no following object to close it.
    flush();
    return made;
}

// Builds one mesh out of copies of the objects and leaves the sources as they are. On return the
// records hold, in the order of the objects, where each one's vertices and triangles lie in the
// new mesh.
std::shared_ptr<engine::Mesh> SvgObjectManager::SeparateObjects(std::span<SvgObjectMeshObject* const> objects,
                                                                Vector2 offset, std::vector<SVGObject>& records) const {
    ErrorHandlerVM::SetMarker1("SvgObjectManager.SeparateObjects.start");
    std::vector<Vector3> vertices;
    std::vector<Color32> colors;
    std::vector<Vector2> patterns;
    std::vector<Vector2> terrain;
    std::vector<std::uint32_t> triangles;
    records.clear();
    for (const SvgObjectMeshObject* object : objects) {
        const SvgObjectMesh& source = *object->Parent;
        // Subtracting the offset puts that point at the new mesh's origin. With a layer at (2, 0)
        // and an offset of (3, 1), the vertex (4, 1) goes to (3, 0). The layer's own depth is left
        // out when the shift is applied.
        const Vector3 shift = source.Object().Transform().LocalPosition() - Vector3(offset, 0);
        const SVGObject& from = object->Object;
        SVGObject& record = records.emplace_back(from);
        const auto base = static_cast<int>(vertices.size());
        // The copy keeps fill and stroke apart, so each range maps onto a range of its own.
        const auto copy = [&](int start, int count) {
            for (int v = start; v < start + count; ++v) {
                const auto index = static_cast<std::size_t>(v);
                vertices.push_back(source.Mesh()->Vertices()[index] + Vector3(shift.x, shift.y, 0));
                Color32 color = source.Mesh()->Colors()[index];
                // The source may be hidden at alpha 0, and its copy must show all the same.
                color.A = 255;
                colors.push_back(color);
                const std::vector<Vector2>& sourcePatterns = source.Mesh()->UVs(1);
                patterns.push_back(sourcePatterns.empty() ? Vector2(0) : sourcePatterns[index]);
                const std::vector<Vector2>& sourceTerrain = source.Mesh()->UVs(2);
                terrain.push_back(sourceTerrain.empty() ? Vector2(0) : sourceTerrain[index]);
            }
        };
        // Fill goes first and stroke right behind it, and the new starts rely on that order: with
        // base 100 and 40 fill vertices, the stroke starts at 140.
        copy(from.fillVertexStart, from.fillVertexCount);
        record.fillVertexStart = base;
        copy(from.strokeVertexStart, from.strokeVertexCount);
        record.strokeVertexStart = base + from.fillVertexCount;
        record.Submesh = 0;
        record.TrianglesStart = static_cast<int>(triangles.size());

        // Turns a source vertex index into one of the copy. If the source's stroke starts at 500
        // and the copy's at 140, index 507 becomes 147. An index outside the fill is taken for one
        // of the stroke.
        const auto remap = [&](std::uint32_t index) {
            const auto v = static_cast<int>(index);
            if (v >= from.fillVertexStart && v < from.fillVertexStart + from.fillVertexCount) {
                return static_cast<std::uint32_t>(record.fillVertexStart + v - from.fillVertexStart);
            }
            return static_cast<std::uint32_t>(record.strokeVertexStart + v - from.strokeVertexStart);
        };
        const std::vector<std::uint32_t>& sourceTriangles = source.Mesh()->Triangles(from.Submesh);
        // The start counts indices while the count is in triangles, hence the factor 3: start 30
        // with 4 triangles covers the indices 30 to 41. The bound keeps the range inside the
        // source's list.
        const auto end = std::min(sourceTriangles.size(), static_cast<std::size_t>(from.TrianglesStart) +
                                                              3 * static_cast<std::size_t>(from.TrianglesCount));
        for (auto i = static_cast<std::size_t>(from.TrianglesStart); i + 2 < end; i += 3) {
            // A triangle is judged by its first corner, and one that begins at another object's
            // vertex is left out. The new count is therefore taken from what was copied.
            if (from.UsesVertex(static_cast<int>(sourceTriangles[i]))) {
                for (std::size_t k = 0; k < 3; ++k) {
                    triangles.push_back(remap(sourceTriangles[i + k]));
                }
            }
        }
        record.TrianglesCount =
            static_cast<int>(triangles.size() - static_cast<std::size_t>(record.TrianglesStart)) / 3;
    }

    auto mesh = std::make_shared<engine::Mesh>("SeparatedObject");
    mesh->SetVertices(std::move(vertices));
    mesh->SetColors(std::move(colors));
    mesh->SetUVs(1, std::move(patterns));
    // The terrain channel is left off when it would hold nothing but zeros, as when no source has
    // one.
    if (std::ranges::any_of(terrain, [](Vector2 uv) { return uv != Vector2(0); })) {
        mesh->SetUVs(2, std::move(terrain));
    }
    mesh->SetTriangles(std::move(triangles));
    if (_vis.VisionType() == MapVisionType::ThreeD) {
        mesh->RecalculateNormals();
    }
    ErrorHandlerVM::SetMarker1("SvgObjectManager.SeparateObjects.end");
    return mesh;
}

// Uses the terrain material if loading made one, so a copy looks like the body on the map.
std::shared_ptr<Material> SvgObjectManager::CopyMaterial() const {
    if (_threeDObjectMaterial) {
        return _threeDObjectMaterial;
    }
    return MapMaterials::Layer(_vis.VisionType() == MapVisionType::ThreeD ? SVGAsset::SVGShader::ThreeD
                                                                          : SVGAsset::SVGShader::Transparent);
}

// For flat maps alone, and for at least one object. The copy draws in a queue of its own, and its
// records let it be recoloured like a layer of the map.
std::unique_ptr<SvgObjectMesh> SvgObjectManager::CreateSvgObjectMesh(std::span<SvgObjectMeshObject* const> objects,
                                                                     engine::Object& parent, Vector2 offset) {
    Assert::Fatal(_vis.VisionType() != MapVisionType::ThreeD, "3d");
    Assert::Fatal(!objects.empty(), "Empty");
    std::vector<SVGObject> records;
    auto mesh = SeparateObjects(objects, offset, records);
    Object& object = Object::Create("SeparatedObjects", &parent);
    object.Add<MeshRenderer>(mesh, CopyMaterial()).SetRenderQueue(SetRenderQueue::SelectedMapPortion);
    // Without this the objects would be drawn twice, on the map and in the copy.
    HideOrShowObjects(objects, true);
    return std::make_unique<SvgObjectMesh>(object, std::move(mesh), records);
}

// The originals are looked up by the copies' IDs, so they must be shown before the copies are
// cleared. Without a selection this does nothing.
void SvgObjectManager::UnSelect() {
    for (const auto& separated : _separatedTerrsMesh) {
        std::vector<SvgObjectMeshObject*> originals;
        for (const auto& [id, copy] : separated->Objects()) {
            originals.push_back(&ObjectFromKey(id));
        }
        HideOrShowObjects(originals, false);
    }
    _separatedTerrsMesh.clear();
}

// On a 3D map this switches the scene object of the whole mesh; on a flat map it changes the alpha
// of the object's own vertices.
void SvgObjectManager::HideOrShowObjects(std::span<SvgObjectMeshObject* const> objects, bool hide) {
    if (_vis.VisionType() == MapVisionType::ThreeD) {
        for (SvgObjectMeshObject* object : objects) {
            object->Parent->Object().SetActive(!hide);
            object->IsHidden = hide;
        }
        return;
    }
    // Grouped by mesh so that each mesh is edited once: ten objects on two layers make two calls.
    Dictionary<SvgObjectMesh*, std::vector<SvgObjectMeshObject*>> byParent;
    for (SvgObjectMeshObject* object : objects) {
        byParent[object->Parent].push_back(object);
    }
    for (const auto& [mesh, members] : byParent) {
        mesh->HideOrUnHideObjects(members, hide);
    }
}

}  // namespace quorvel
