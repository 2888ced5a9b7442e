#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/map/view/army_number_atlas.hpp"
#include "engine/graphics/mesh.hpp"
#include "engine/math/rect.hpp"
#include "engine/ui/refs.hpp"
#include "engine/world/world_text.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/guid.hpp"
#include "shared/viewmodels/map/map_objects.hpp"

namespace quorvel {

class MapRenderVM;
class SvgObjectManager;

/// What one number shows: a line of characters and unit pictures, and a line of structures under it. Its fields are
/// set once, by the constructor, which works out the items from them.
class ArmyString {
public:
    struct Item {
        const ArmyNumberTextureCoords* Coords = nullptr;
        /// In base glyph widths.
        float Width = 1;
        /// Structures are icons; they sit closer together.
        bool IsIcon = false;
        bool SecondLine = false;
        /// The special unit that the item pictures; kept alive by the string's units.
        const SpecialUnit* UnitOpt = nullptr;
    };

    ArmyString() : ArmyString(std::nullopt, "", std::nullopt, nullptr, 0, {255, 255, 255, 255}, false, 1) {}
    ArmyString(std::optional<std::string> prefixStringOpt, std::string string,
               std::optional<SpecialUnitList> specialUnitsOpt, StructuresPtr structuresOpt, float foregroundColor,
               engine::Color32 strokeColor, bool pulsateStroke, float alpha);

    /// The most structure icons that a number draws, so that a mod's huge counts still fit a mesh.
    static constexpr int kMostStructureIcons = 12;

    std::optional<std::string> PrefixStringOpt;
    std::string String;
    std::optional<SpecialUnitList> SpecialUnitsOpt;
    StructuresPtr StructuresOpt;
    float ForegroundColor;
    engine::Color32 StrokeColor;
    bool PulsateStroke;
    float Alpha;

    const std::vector<Item>& Items() const { return _items; }
    int TotalItems() const { return static_cast<int>(_items.size()); }
    int TotalItemsExceptStructures() const { return _firstLine; }
    int NumCities() const { return _numCities; }
    int NumStructuresExceptCities() const { return _numStructuresExceptCities; }
    int ItemsForCities() const { return TotalItems() - _firstLine - _numStructuresExceptCities; }
    int VerticesNeeded() const { return 4 * TotalItems(); }

    /// The width of a character, in base widths: narrow for a full stop, a space and a colon.
    static float CharWidth(char32_t character);
    /// Compares the pictures too, a mod's own included.
    static bool SpecialUnitsIdentical(const std::optional<SpecialUnitList>& a, const std::optional<SpecialUnitList>& b);
    ArmyString CloneWithAlpha(float alpha) const;
    bool operator==(const ArmyString& other) const;
    std::string ToString() const;

private:
    std::vector<Item> _items;
    int _firstLine = 0;
    int _numCities = 0;
    int _numStructuresExceptCities = 0;
};

/// One number inside a mesh.
struct ArmyNumberMeshObject {
    static constexpr float SpaceBetweenCharsDigitsAndCities = 0.013f;

    std::string ID;
    /// In the mesh's space.
    engine::Vector3 MiddlePoint{0};
    ArmyString CurrentlyDisplaying;
    std::optional<ArmyString> ToDisplayOpt;
    int VertexStart = -1;
    /// How far it is drawn from its middle point, so that it does not lie over another number.
    engine::Vector2 Nudge{0};
    /// The widest it may be drawn, in the mesh's space, so that it stays within its territory; 0 for no limit.
    float MaxWidth = 0;

    const ArmyString& Latest() const { return ToDisplayOpt ? *ToDisplayOpt : CurrentlyDisplaying; }
    /// The box that the number fills, for a base width.
    engine::Vector2 Size(float charWidth) const;
    /// The box that its glyphs and icons fill as drawn, around its middle point before any nudge.
    engine::Rect Box(float charWidth) const;
    /// The base width that `string` is drawn at in this number: `charWidth`, or less where that would make it wider
    /// than `MaxWidth`, though never below `kLeastFittedShare` of it.
    float FittedCharWidth(const ArmyString& string, float charWidth) const;
    /// Shrunk further than this a number no longer reads, and may as well spill over its territory's edge.
    static constexpr float kLeastFittedShare = 0.6f;
    engine::Vector2 DrawnAt() const { return engine::Vector2(MiddlePoint) + Nudge; }
    static float SpaceBetweenCharsIcons(float charWidth) { return -0.909091f * charWidth + 0.054545f; }
};

/// The quads of many numbers in one drawn mesh. Changes are kept, and written once a frame.
class ArmyNumberMesh {
public:
    /// Meshes of army numbers stay within this.
    static constexpr int kMostVertices = 65'000;

    /// Throws when the numbers need more vertices than one mesh holds. `renderSpecialUnitText` writes the text that
    /// a special unit carries over its head above its icon.
    ArmyNumberMesh(std::string name, engine::Object& parent, float charWidth, int renderQueue,
                   std::vector<ArmyNumberMeshObject> numbers, bool renderSpecialUnitText = true);
    ArmyNumberMesh(const ArmyNumberMesh&) = delete;
    ~ArmyNumberMesh();

    engine::Object& Object() const { return *_object; }
    const std::shared_ptr<engine::Mesh>& Mesh() const { return _mesh; }
    const std::vector<ArmyNumberMeshObject>& Objects() const { return _objects; }
    bool Has(const std::string& id) const { return _dict.contains(id); }
    const ArmyNumberMeshObject& Get(const std::string& id) const { return _objects.at(_dict.at(id)); }

    void Change(const std::string& id, ArmyString string);
    void SetAlpha(const std::string& id, float alpha);
    /// Moves a number's centre; it is drawn there from the next frame.
    void Move(const std::string& id, engine::Vector3 middlePoint, float maxWidth);
    void InvalidateVerticesPosition() { _invalidatedVertices = true; }
    /// Boxes in the mesh's space that its numbers keep off, such as other numbers that stay where they are.
    void SetObstacles(std::vector<engine::Rect> obstacles);
    /// Writes what changed. False when the numbers no longer fit one mesh; nothing was written then.
    bool LateUpdate(std::optional<float> charWidth);
    bool RebuildMesh(float charWidth);
    bool IsAnimating() const { return !_objectsWithPulsatingStroke.empty(); }
    /// Draws the numbers, and the texts over their special units' heads, in this queue from now on.
    void SetRenderQueue(int renderQueue);
    /// The text over the head of a special unit of that number, as drawn, or null where none is drawn.
    const engine::WorldText* SpecialUnitLabelOpt(const std::string& id, const Guid& unit) const;

    /// Whether the texts over the special units' heads are written.
    const bool RenderSpecialUnitText;

private:
    /// Moves apart the numbers that would lie over each other at this width; true when any moved.
    bool Spread(float charWidth);
    void WriteVertices(const ArmyNumberMeshObject& number, float charWidth);
    /// Puts the texts over the heads of the number's special units above their icons, and drops those it no longer
    /// shows.
    void PlaceSpecialUnitLabels(const ArmyNumberMeshObject& number,
                                const std::vector<std::optional<engine::Rect>>& quads);
    void WriteTexCoords(const ArmyNumberMeshObject& number);
    void WriteColors(const ArmyNumberMeshObject& number);

    engine::ObjectRef _object;
    std::shared_ptr<engine::Mesh> _mesh;
    std::vector<ArmyNumberMeshObject> _objects;
    Dictionary<std::string, std::size_t> _dict;
    HashSet<std::size_t> _dirtyObjects;
    HashSet<std::string> _objectsWithPulsatingStroke;
    float _renderedWithCharWidth = 0;
    /// The step of the pulse that the strokes were last written at.
    std::int64_t _pulseStep = -1;
    bool _invalidatedVertices = false;
    int _renderQueue;
    /// By number, then by the unit's ID.
    Dictionary<std::string, Dictionary<std::string, engine::Handle<engine::WorldText>>> _specialUnitLabels;
    std::vector<engine::Rect> _obstacles;
    // The mesh's channels, kept here and handed over whole after a change.
    std::vector<engine::Vector3> _verts;
    std::vector<engine::Color32> _strokeColors;
    std::vector<engine::Vector2> _uv;
    std::vector<engine::Vector2> _uv2;
    std::vector<engine::Vector2> _uv3;
};

/// A named set of numbers, split over as many meshes as it needs.
class ArmyNumbers {
public:
    static constexpr int kVerticesPerMesh = 60'000;

    ArmyNumbers(std::string name, engine::Object& parent, float charWidth, int renderQueue,
                std::vector<ArmyNumberMeshObject> numbers);

    const std::vector<std::unique_ptr<ArmyNumberMesh>>& Meshes() const { return _meshes; }
    bool Has(const std::string& id) const { return _idToMesh.contains(id); }
    /// Throws for an id that the set lacks.
    const ArmyNumberMeshObject& Get(const std::string& id) const;
    void Change(const std::string& id, ArmyString string);
    void SetAlpha(const std::string& id, float alpha);
    void Move(const std::string& id, engine::Vector3 middlePoint, float maxWidth);
    void SetOffset(engine::Vector3 position);
    void SetObstacles(const std::vector<engine::Rect>& obstacles);
    /// The boxes of the numbers that show anything, where they are drawn.
    std::vector<engine::Rect> DrawnBoxes(float charWidth) const;
    /// The id of the number that shows anything and is drawn over the point, if any.
    std::optional<std::string> IdAt(engine::Vector2 at, float charWidth) const;
    void LateUpdate(float charWidth);
    bool IsAnimating() const;

private:
    void Rebuild(float charWidth, std::vector<ArmyNumberMeshObject> numbers);
    std::vector<ArmyNumberMeshObject> Latest() const;

    std::string _name;
    engine::ObjectRef _parent;
    int _renderQueue;
    std::vector<std::unique_ptr<ArmyNumberMesh>> _meshes;
    Dictionary<std::string, std::size_t> _idToMesh;
};

/// The numbers over every territory and bonus link of one map.
class ArmyNumberManager {
public:
    static constexpr float MinCharWidth = 0.052f;
    static constexpr float MaxCharWidth = 0.25f;

    /// `fitTerritoryNumbers` draws each territory's number smaller where it would be wider than the territory.
    ArmyNumberManager(const MapRenderVM& map, const SvgObjectManager& objects, engine::Object& container,
                      float charWidth, float bonusLinkCharWidthModifier = 1, bool fitTerritoryNumbers = false);
    ~ArmyNumberManager();

    /// Of a camera at this z, looking at the map.
    static float CharWidth(float cameraZ, bool disableZoomModifier);
    static ArmyString SpriteDisplay(const SvgObjectVM& sprite);

    /// Once a frame, after all changes, with the objects that changed in it.
    void LateUpdate(std::span<SvgObjectVM* const> dirty, float charWidth);
    /// Moves the numbers of these map objects into a set of their own under `parent`, which keep their place.
    void Separate(std::span<const std::string> ids, engine::Object& parent);
    void Unseperate();
    void ReloadAll(float charWidth);
    /// Puts every territory's number on its middle point again, after a middle point moved.
    void RepositionAll();
    bool IsAnimating() const;
    /// The boxes of every number that shows anything, where they are drawn, in the map's space.
    std::vector<engine::Rect> DrawnBoxes() const;
    /// The map object whose territory number is drawn over the point, in the map's space, if any.
    std::optional<std::string> TerritoryNumberAt(engine::Vector2 at) const;

    /// The base width of the last frame's numbers.
    float CurrentCharWidth() const { return _charWidth; }
    /// That of the bonus links' numbers, which are drawn at their own scale.
    float BonusLinkCharWidth() const { return _charWidth * _bonusLinkCharWidthModifier; }
    ArmyNumbers& TerritoryNumbers() const { return *_territoryNumbers; }
    ArmyNumbers& BonusLinkNumbers() const { return *_bonusLinkNumbers; }
    ArmyNumbers* SeparatedTerritoriesOpt() const { return _separated.get(); }

private:
    void LoadAll(float charWidth);
    /// Where a territory's number stands, and how wide it may be.
    ArmyNumberMeshObject TerritoryNumber(TerritoryIDType id, const SvgObjectVM& territory) const;

    const MapRenderVM& _map;
    const SvgObjectManager& _objects;
    engine::ObjectRef _container;
    float _bonusLinkCharWidthModifier;
    bool _fitTerritoryNumbers;
    float _charWidth = MinCharWidth;
    std::unique_ptr<ArmyNumbers> _territoryNumbers;
    std::unique_ptr<ArmyNumbers> _bonusLinkNumbers;
    std::unique_ptr<ArmyNumbers> _separated;
    std::vector<std::string> _separatedIDs;
};

}  // namespace quorvel
