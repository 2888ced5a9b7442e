#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "engine/graphics/material.hpp"
#include "engine/graphics/mesh.hpp"
#include "engine/ui/refs.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/viewmodels/map/map_objects.hpp"

namespace quorvel {

namespace engine {
class Object;
}

class SvgObjectMesh;

/// A map object inside one mesh.
struct SvgObjectMeshObject {
    SVGObject Object;
    SvgObjectMesh* Parent = nullptr;
    bool IsHidden = false;

    std::string ToString() const;
};

/// One drawn mesh and the objects in it. Colours asked for during a frame are kept and written once at its end.
class SvgObjectMesh {
public:
    /// Takes the mesh, which the object draws, and the records of the objects in it.
    SvgObjectMesh(engine::Object& object, std::shared_ptr<engine::Mesh> mesh, std::span<const SVGObject> objects);
    SvgObjectMesh(const SvgObjectMesh&) = delete;
    ~SvgObjectMesh();

    engine::Object& Object() const { return *_object; }
    const std::shared_ptr<engine::Mesh>& Mesh() const { return _mesh; }
    const Dictionary<std::string, std::unique_ptr<SvgObjectMeshObject>>& Objects() const { return _objects; }
    SvgObjectMeshObject* Find(const std::string& id) const;

    /// Shows or hides them at once; each must be of this mesh.
    void HideOrUnHideObjects(std::span<SvgObjectMeshObject* const> objects, bool hide);
    /// Remembers the object's current fill and stroke for the end of the frame.
    void UpdateSprite(const SvgObjectVM& sprite);
    /// Writes what was remembered, touching only objects that change. Returns whether anything did.
    bool LateUpdate();

private:
    engine::ObjectRef _object;
    std::shared_ptr<engine::Mesh> _mesh;
    Dictionary<std::string, std::unique_ptr<SvgObjectMeshObject>> _objects;
    Dictionary<std::string, engine::Color32> _pendingStrokeColorChanges;
    Dictionary<std::string, SvgObjectFill> _pendingFillChanges;
};

/// The layers of one map as drawn meshes, one for each layer however many objects it holds.
class SvgObjectManager {
public:
    /// Builds the layers under `container` at once. Their positions and triangles are read from the drawing, which
    /// they hold, rather than copied. The map designer always draws a 3D map with its terrain picture, even an empty
    /// one, so that it can show a picture or a strength as soon as they are chosen.
    SvgObjectManager(std::shared_ptr<const VantorCustomVision> vision, engine::Object& container,
                     bool isMapDesigner = false);
    ~SvgObjectManager();

    static engine::Vector3 SvgPositionToPosition(engine::Vector2 svgPos, float z);

    const VantorCustomVision& Vision() const { return _vis; }
    const std::vector<std::unique_ptr<SvgObjectMesh>>& Meshes() const { return _meshes; }
    /// Of the layers other than those of the bonus links.
    float MapAverageZ() const { return _mapAverageZ; }
    float MapBonusLinkZ() const { return _mapBonusLinkZ; }
    /// What every layer of a 3D map with a terrain picture is drawn with, and of any 3D map in the map designer;
    /// null otherwise. Its "_TexturesTex" is the picture and its "_TextureAmount" the strength, from 0 to 1.
    const std::shared_ptr<engine::Material>& ThreeDObjectMaterial() const { return _threeDObjectMaterial; }

    /// Throws for an id that the map lacks.
    SvgObjectMeshObject& ObjectFromKey(const std::string& id) const;
    /// The centre and size of the objects' bounds, in world units.
    std::pair<engine::Vector2, engine::Vector2> FindPositionOffsetAndSize(
        std::span<SvgObjectMeshObject* const> objects) const;

    /// The objects' fills and strokes have changed.
    void UpdateSprite(const SvgObjectVM& sprite);
    /// Once a frame, after all changes.
    void LateUpdate();

    /// Copies the objects into meshes of their own, around `offset`, and hides them in their layers. Each copy holds
    /// at most 65,000 vertices.
    std::vector<SvgObjectMesh*> SelectObjects(std::span<SvgObjectMeshObject* const> objects, engine::Object& parent,
                                              engine::Vector2 offset);
    /// Shows them in their layers again and drops the copies.
    void UnSelect();
    bool IsSeparated() const { return !_separatedTerrsMesh.empty(); }
    void HideOrShowObjects(std::span<SvgObjectMeshObject* const> objects, bool hide);
    /// A mesh of copies of the objects as they are drawn now, around `offset`, and their records within it.
    std::shared_ptr<engine::Mesh> SeparateObjects(std::span<SvgObjectMeshObject* const> objects, engine::Vector2 offset,
                                                  std::vector<SVGObject>& records) const;
    /// What such copies are drawn with.
    std::shared_ptr<engine::Material> CopyMaterial() const;

private:
    void LoadMap(const std::shared_ptr<const VantorCustomVision>& vision, engine::Object& container,
                 bool isMapDesigner);
    std::shared_ptr<engine::Material> GetMaterial(SVGAsset::SVGShader shader, bool isMapDesigner);
    std::unique_ptr<SvgObjectMesh> CreateSvgObjectMesh(std::span<SvgObjectMeshObject* const> objects,
                                                       engine::Object& parent, engine::Vector2 offset);

    const VantorCustomVision& _vis;
    std::vector<std::unique_ptr<SvgObjectMesh>> _meshes;
    Dictionary<std::string, int> _idToMesh;
    std::vector<std::unique_ptr<SvgObjectMesh>> _separatedTerrsMesh;
    float _mapAverageZ = 0;
    float _mapBonusLinkZ = 0;
    std::shared_ptr<engine::Material> _threeDObjectMaterial;
};

}  // namespace quorvel
