#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "client/map/view/map_camera.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/event.hpp"
#include "engine/ui/refs.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {

namespace engine {
class Camera;
class Material;
}  // namespace engine

class ArmyNumberManager;
class MapPicker;
class OverlayView;
class Snapshots;
class SvgObjectManager;
class VantorCustomVision;
struct SVGObject;
struct SvgObjectMeshObject;

/// One map on screen. Put it on an object of the world, give it the camera that looks at the world, and load its
/// `VM`; colour the territories through the view-models and reveal it. Each frame it writes what changed, once.
///
///     auto& map = worldRoot.Add<MapRenderRoot>(*scene.WorldCameraOpt(), stack);
///     map.VM().LoadMap(details, vision, {});
///     map.VM().Territory(id).SetFill(...);
///     map.VM().RevealMap();
///
/// Clicks and hovering reach the view-models' listeners through a `MapInput` on the interface, beneath the panels.
class MapRenderRoot final : public engine::Component, public IMapView {
public:
    /// `fitTerritoryNumbers` shrinks a territory's number that would be wider than the territory.
    MapRenderRoot(engine::Camera& camera, StackRef stack = {}, float bonusLinkCharWidthModifier = 1,
                  bool fitTerritoryNumbers = false);
    ~MapRenderRoot() override;

    MapRenderVM& VM() { return *_vm; }
    const MapRenderVM& VM() const { return *_vm; }
    quorvel::MapCamera& MapCamera() { return *_camera; }
    /// Under it hang the layers, the numbers and the overlays. Null until the map has loaded.
    engine::Object* RootContainer() const { return _rootContainer.Get(); }
    /// Null until the map has loaded.
    const SvgObjectManager* Objects() const { return _objects.get(); }
    /// Whether it is the map designer's view, which hangs on the world named "DesignerScene".
    bool IsMapDesigner() const;
    ArmyNumberManager* ArmyNumbers() const { return _armyNumbers.get(); }
    /// Pictures of territories and bonuses as the map shows them. Throws until the map has loaded.
    quorvel::Snapshots& Snapshots();
    /// Whether a picture holds while the territories keep their fills, rather than their owners. Set it before
    /// the first picture.
    bool UseFillToDetermineIfCacheIsValid = true;

    /// The territory or bonus link whose fill is at the point; none at sea, in a hole or off the map. A bonus link
    /// that shows nothing is passed over for what lies beneath it.
    SvgObjectVM* ObjectAt(PointVM svgPoint) const;
    SvgObjectVM* ObjectAtScreenPoint(engine::Vector2 screen) const;
    TerritorySvgObjectVM* TerritoryAtScreenPoint(engine::Vector2 screen) const;
    /// Where each number over a territory or a bonus link that shows anything stands on the screen.
    std::vector<engine::Rect> NumberScreenRects() const;
    /// The world rectangle around these territories.
    engine::Rect GetBoundsWorld(std::span<const TerritoryIDType> territories) const;
    /// The same in the drawing's units, y down: (x, y, width, height) from the top left, around the territories'
    /// middle points.
    engine::Rect GetBoundsSVG(std::span<const TerritoryIDType> territories) const;
    /// The world rectangle of the bonus link's shape.
    engine::Rect GetBonusLinkBoundsWorld(const BonusLinkSvgObjectVM& link) const;
    RectangleVM GetBonusLinkBoundsSVG(const BonusLinkSvgObjectVM& link) const;
    /// A length of the drawing in world units.
    static float WorldUnits(float svgUnits);
    /// The drawing's width and height.
    engine::Vector2 SvgSize() const;
    /// Where a ray through the screen point meets the map's plane, in world units; none when it misses.
    std::optional<engine::Vector3> ScreenToWorldPos(engine::Vector2 screen) const;
    /// The point of the drawing under the mouse, or none off the map's plane.
    std::optional<PointVM> SvgPositionOfMouse() const;

    /// Redraws these territories in the coming frame.
    void RefreshTerritories(std::span<const TerritoryIDType> territories);
    /// After territories' middle points have moved: their numbers follow from the coming frame.
    void MiddlePointsMoved();
    /// After a bonus of the map being drawn has changed: its colour outlines its territories, and the bonus links
    /// and their numbers are built again.
    void BonusEdited(const BonusDetails& bonus);
    /// Lifts the bonus's link off the map and makes it glow, as territories are highlighted. Throws unless exactly
    /// one link stands for the bonus.
    void HighlightBonusLink(BonusIDType bonusID);

    /// Bonus links then speak of gold, rather than armies, in their hints.
    bool CommerceGame = false;
    /// Where notices over the map stand on the screen that let the pointer through to it, such as balloons that
    /// point at a territory: the hint of a hovered territory gives way to them.
    std::function<std::vector<engine::Rect>()> NoticeScreenRectsOpt;

    /// A click that no territory, bonus link or overlay claimed, such as one on the sea.
    std::function<void(ModifierKeys)> UnhandledClickOpt;
    /// The same, told where on the drawing the click fell, for a view that tests its own sprites there. It goes
    /// first, and then `UnhandledClickOpt`.
    std::function<void(PointVM)> UnhandledClickAtOpt;
    /// Whenever the view lets go of the territories it highlighted, a new highlight replacing them included.
    std::function<void()> DeHighlightTerritoriesOpt;

    // What the input hands over, in screen pixels.
    void Click(engine::Vector2 screen, ModifierKeys keys);
    void MouseDown(engine::Vector2 screen, ModifierKeys keys);
    /// Null ends the hover.
    void HoverAt(std::optional<engine::Vector2> screen);
    SvgObjectVM* Hovered() const { return _hovered; }
    /// The object under the pointer has changed.
    engine::Event<SvgObjectVM*> HoverChanged;

    /// Whether the map loaded is a 3D one.
    bool Is3d() const;
    /// Where an arrow's end rests on this territory: on the map, or on top of the territory's body on a 3D one.
    float ArrowRestingZ(TerritoryIDType territory) const;

    // IMapView.
    void LoadComplete() override;
    void RevealMap() override;
    void SpriteIsDirty(SvgObjectVM& object) override;
    void SelectionChanged(TerritorySvgObjectVM& territory) override;
    void BonusLinkLabelChanged(BonusLinkSvgObjectVM& link) override;
    std::unique_ptr<ISpriteView> CreateView(BasicArrowVM& arrow) override;
    std::unique_ptr<ISpriteView> CreateView(ArmiesInBox& box) override;
    std::unique_ptr<ISpriteView> CreateView(StringInBox& box) override;
    std::unique_ptr<ISpriteView> CreateView(PickStar& star) override;
    void SpriteInserted() override { _spriteOrderDirty = true; }
    void StartTicking() override { _ticking = true; }
    void HighlightTerritories(const std::vector<TerritoryIDType>& territories, float seconds) override;
    void DehighlightTerritories() override;
    void AnimateTo(const RectangleVM& spot, std::function<void()> arrivedOpt) override;
    void Flash(SvgObjectVM& object) override;

    /// A ring that shrinks onto the point of the drawing, to show where something is.
    void BeginLocatorIndicator(PointVM svgPoint) override;
    /// The ring on the middle of the box around the middles of the bonus's territories; none for a bonus without any.
    void BeginLocatorIndicatorOnBonus(const BonusDetails& bonus) override;
    /// A ring that grows from the point and fades, for longer and larger with the multiplier. What it returns takes
    /// the ring away before its time, and does nothing once it has gone.
    std::function<void()> BeginDraftIndicator(PointVM svgPoint, float multiplier = 1);

    /// Whether the view will change by itself in coming frames: a flight, a pulse, a flash or a ticking sprite.
    bool IsAnimating() const;

private:
    struct Fade {
        engine::ObjectRef Object;
        double Start = -1;
        float Seconds = 0;
    };
    struct Bounce {
        double Start = -1;
        float Seconds = 0;
        float Peak = 1;
    };
    /// A mesh of a 3D map that a highlight took, with where it hung and what it was drawn with.
    struct Moved3d {
        engine::ObjectRef Mesh;
        engine::ObjectRef Parent;
        std::vector<std::shared_ptr<engine::Material>> Materials;
    };

    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;
    void UpdateSpriteOrder();
    /// Tilts the camera and lights the world for a map with walls.
    void Prepare3dView();
    /// Finds each bonus link from its record and hides those with nothing to say.
    void IndexBonusLinks();
    /// Removes any highlight first. A 2D map lifts copies of the objects and bounces them over `seconds`; a 3D map
    /// moves the objects' own meshes into a container, draws them brighter and pulses them.
    void HighlightObjects(const std::vector<const SVGObject*>& records, bool hasArmyNumbers, float seconds);
    void Highlight3dObjects(std::span<SvgObjectMeshObject* const> objects, std::span<const SVGObject* const> records);
    /// Every overlay that has a view, in the order of the tree.
    void ForEachOverlay(const std::function<void(OverlayView&, SpriteVM&)>& visit);
    void RefreshSelectionGlow();
    void StepAnimations(double now);
    SvgObjectVM* FromRecord(const SVGObject* record) const;
    /// The objects at the world point that a pointer can meet, frontmost first: the bonus links that show something,
    /// then the territories and the drawing's other objects.
    std::vector<SvgObjectVM*> ObjectsAt(engine::Vector2 world) const;
    /// Whether a pointer can meet it: a bonus link that shows nothing cannot.
    static bool IsPickable(const SvgObjectVM& object);
    /// For a finger that misses: the clickable object whose middle is nearest the world point, within reach.
    SvgObjectVM* NearestClickable(engine::Vector2 world) const;
    template <class View>
    std::unique_ptr<ISpriteView> Track(std::unique_ptr<View> view);

    std::unique_ptr<MapRenderVM> _vm;
    std::unique_ptr<quorvel::MapCamera> _camera;
    float _bonusLinkCharWidthModifier;
    bool _fitTerritoryNumbers;
    engine::ObjectRef _rootContainer;
    engine::ObjectRef _overlays;
    engine::ObjectRef _selectionGlow;
    engine::ObjectRef _lifted;
    engine::ObjectRef _highlightGlow;
    double _highlightStart = 0;
    bool _highlightPulsing = false;
    std::unique_ptr<SvgObjectManager> _objects;
    std::unique_ptr<ArmyNumberManager> _armyNumbers;
    std::unique_ptr<MapPicker> _picker;
    std::unique_ptr<quorvel::Snapshots> _snapshots;
    const VantorCustomVision* _vision = nullptr;
    Dictionary<const SVGObject*, SvgObjectVM*> _byRecord;
    HashSet<SvgObjectVM*> _dirty;
    std::vector<TerritoryIDType> _selected;
    bool _selectionChanged = false;
    bool _spriteOrderDirty = false;
    bool _ticking = false;
    float _charWidth = 0.1f;
    std::vector<Fade> _fades;
    std::optional<Bounce> _lift;
    engine::Vector3 _liftedAt{0};
    engine::ObjectRef _selected3d;
    std::vector<Moved3d> _moved3d;
    /// Each material of a 3D map's layers, brighter, made once and kept.
    std::map<const engine::Material*, std::shared_ptr<engine::Material>> _highlighted3dMaterials;
    /// Negative until the first frame of the pulse.
    std::optional<double> _pulse3dStart;
    engine::Vector2 _pulse3dAbout{0};
    SvgObjectVM* _hovered = nullptr;
    std::vector<engine::Handle<engine::Object>> _overlayObjects;
};

}  // namespace quorvel
