#include "client/map/view/map_render_root.hpp"

#include <algorithm>

#include <fmt/ranges.h>

#include "client/map/view/army_numbers.hpp"
#include "client/map/view/locator_indicator.hpp"
#include "client/map/view/map_picking.hpp"
#include "client/map/view/overlay_views.hpp"
#include "client/map/view/snapshots.hpp"
#include "client/map/view/svg_object_manager.hpp"
#include "client/map/view/territory_glow.hpp"
#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "client/platform/application/device.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/utility/shapes.hpp"
#include "engine/input/input_system.hpp"
#include "engine/math/geometry.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "engine/ui/theme.hpp"
#include "engine/world/camera.hpp"
#include "engine/world/mesh_renderer.hpp"
#include "shared/foundation/bytes/colors.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/map/overlays.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kSelectionGlowWidth = 0.08f;
constexpr float kHighlightGlowWidth = 0.1f;
constexpr float kFlashSeconds = 0.6f;
/// A highlight bounces up to this scale and back: one territory, or a bonus link, further than several.
constexpr float kBounceOne = 1.4f;
constexpr float kBounceSeveral = 1.1f;
/// How far towards the viewer the lifted copies come for each unit that they grow.
constexpr float kBounceDepth = 0.2f;
/// On a 3D map the highlighted objects pulse to this scale and back over this time, whatever the highlight asked.
constexpr float kPulse3d = 1.3f;
constexpr float kPulse3dSeconds = 0.2f;
/// How a 3D map is seen, in degrees: the camera's lens and its tilt, and where its light comes from.
constexpr float k3dFieldOfView = 50;
constexpr float k3dNearPlane = 0.1f;
constexpr Vector3 k3dTilt{-12.5f, 0, 0};
constexpr Vector3 k3dLight{-35, 20, 0};
/// The highlighted objects of a 3D map are drawn this much brighter.
constexpr Color kHighlighted3d{1.15f, 1.15f, 1.15f, 1};
/// A highlighted territory's glow swings from a soft olive to a bright yellow, which stands out on every colour of
/// player and on the sea.
constexpr Color kGlowStart{0.68f, 0.73f, 0.36f, 0.6f};
constexpr Color kGlowEnd{1, 1, 0, 0.75f};
// How much wider the highlight's glow is at the top of a pulse than as made.
constexpr float kGlowWidest = 35.f / 20.f;
/// The selected territories' glow: a pale warm white, apart from the highlight's yellow.
constexpr Color kSelectionGlow = Theme::kMapSelectionGlow;

}  // namespace

MapRenderRoot::MapRenderRoot(engine::Camera& camera, StackRef stack, float bonusLinkCharWidthModifier,
                             bool fitTerritoryNumbers)
    : _vm(std::make_unique<MapRenderVM>(stack, *this)),
      _camera(std::make_unique<quorvel::MapCamera>(camera)),
      _bonusLinkCharWidthModifier(bonusLinkCharWidthModifier),
      _fitTerritoryNumbers(fitTerritoryNumbers) {}

MapRenderRoot::~MapRenderRoot() = default;

void MapRenderRoot::OnDestroy() {
    // The view-models outlive nothing of ours: drop their views while the objects still exist.
    _vm->Dispose();
    _snapshots.reset();
    _armyNumbers.reset();
    _objects.reset();
}

void MapRenderRoot::LoadComplete() {
    auto vision = std::dynamic_pointer_cast<const VantorCustomVision>(_vm->MapVisionPtr());
    Assert::Fatal(vision != nullptr, "The map's drawing has no meshes");
    _vision = vision.get();
    _rootContainer = Object::Create("RootContainer", &Owner());
    _rootContainer->SetActive(false);
    _objects = std::make_unique<SvgObjectManager>(std::move(vision), *_rootContainer, IsMapDesigner());
    _picker = std::make_unique<MapPicker>(*_vision);
    if (_vision->VisionType() == MapVisionType::ThreeD) {
        Prepare3dView();
    }

    for (SvgObjectVM* object : _vm->ServerObjectsList()) {
        _byRecord[&static_cast<const VantorCustomVisionSprite&>(object->DrawSprite).SvgObject()] = object;
    }
    IndexBonusLinks();
    for (const auto& invisible : _vm->InvisibleBonusLinks()) {
        SvgObjectMeshObject* object = &_objects->ObjectFromKey(
            static_cast<const VantorCustomVisionSprite&>(invisible->DrawSprite).SvgObject().ID);
        _objects->HideOrShowObjects(std::span(&object, 1), true);
    }

    const RectangleVM bounds = _vm->Bounds();
    _camera->SetMapBounds(
        Rect::FromMinMax({bounds.Left / kSvgUnitsPerWorldUnit, -bounds.Bottom / kSvgUnitsPerWorldUnit},
                         {bounds.Right / kSvgUnitsPerWorldUnit, -bounds.Top / kSvgUnitsPerWorldUnit}));
    _camera->ZoomToFit();
    _armyNumbers = std::make_unique<ArmyNumberManager>(
        *_vm, *_objects, *_rootContainer, ArmyNumberManager::CharWidth(_camera->CameraZ(), _vm->DisableZoomModifier),
        _bonusLinkCharWidthModifier, _fitTerritoryNumbers);
    _overlays = Object::Create("Overlays", _rootContainer.Get());
    Shell().MapShown.Raise(_vm->MapData().ID);
}

void MapRenderRoot::Prepare3dView() {
    // A 3D map is seen from a little below, through a wider lens that comes closer, so that its walls show; a light
    // from above and to the side shades them.
    Camera& camera = _camera->Camera();
    camera.Set(&CameraSettings::FieldOfView, k3dFieldOfView);
    camera.Set(&CameraSettings::NearClipPlane, k3dNearPlane);
    camera.Transform().SetLocalRotation(EulerRotation(k3dTilt));
    if (!Owner().GetInChildren<DirectionalLight>()) {
        Object::Create("3dlight", &Owner())
            .Add<DirectionalLight>(1.f)
            .Transform()
            .SetLocalRotation(EulerRotation(k3dLight));
    }
}

void MapRenderRoot::IndexBonusLinks() {
    for (const auto& link : _vm->BonusLinks()) {
        _byRecord[&static_cast<const VantorCustomVisionSprite&>(link->DrawSprite).SvgObject()] = link.get();
        SvgObjectMeshObject* object =
            &_objects->ObjectFromKey(static_cast<const VantorCustomVisionSprite&>(link->DrawSprite).SvgObject().ID);
        _objects->HideOrShowObjects(std::span(&object, 1), link->IsEmpty());
        _dirty.insert(link.get());
    }
}

Snapshots& MapRenderRoot::Snapshots() {
    Assert::Fatal(_objects, "The map has not loaded");
    if (!_snapshots) {
        _snapshots = std::make_unique<quorvel::Snapshots>(*this, UseFillToDetermineIfCacheIsValid);
    }
    return *_snapshots;
}

void MapRenderRoot::RevealMap() {
    if (_rootContainer) {
        _rootContainer->SetActive(true);
    }
}

void MapRenderRoot::SpriteIsDirty(SvgObjectVM& object) {
    _dirty.insert(&object);
}

void MapRenderRoot::SelectionChanged(TerritorySvgObjectVM& territory) {
    std::erase(_selected, territory.TerritoryID);
    if (territory.Selected()) {
        _selected.push_back(territory.TerritoryID);
    }
    _selectionChanged = true;
}

void MapRenderRoot::BonusLinkLabelChanged(BonusLinkSvgObjectVM& link) {
    if (!_objects) {
        return;
    }
    SvgObjectMeshObject* object =
        &_objects->ObjectFromKey(static_cast<const VantorCustomVisionSprite&>(link.DrawSprite).SvgObject().ID);
    _objects->HideOrShowObjects(std::span(&object, 1), link.IsEmpty());
    _dirty.insert(&link);
}

template <class View>
std::unique_ptr<ISpriteView> MapRenderRoot::Track(std::unique_ptr<View> view) {
    _spriteOrderDirty = true;
    view->SetCharWidth(_charWidth);
    return view;
}

namespace {

/// What the arrows and the boxes on them need of the map.
ArrowStage StageForArrows(MapRenderRoot& map) {
    return {.EndDepth = [&map](TerritoryIDType id) { return map.ArrowRestingZ(id); },
            .Eye = [&map] { return map.MapCamera().Camera().Transform().Position(); },
            .ThreeD = [&map] { return map.Is3d(); }};
}

}  // namespace

bool MapRenderRoot::Is3d() const {
    return _vision && _vision->VisionType() == MapVisionType::ThreeD;
}

float MapRenderRoot::ArrowRestingZ(TerritoryIDType territory) const {
    if (!Is3d()) {
        return 0;
    }
    const auto found = _vm->Territories().find(territory);
    Assert::Fatal(found != _vm->Territories().end(), "No terr {}", territory);
    // The layers of a 3D map lie at -0.12, and a territory's body rises from there toward the camera.
    return -0.12f + static_cast<const VantorCustomVisionSprite&>(found->second->DrawSprite).SvgObject().LowestZ;
}

std::unique_ptr<ISpriteView> MapRenderRoot::CreateView(BasicArrowVM& arrow) {
    return Track(MakeArrowView(arrow, *_overlays, StageForArrows(*this)));
}

std::unique_ptr<ISpriteView> MapRenderRoot::CreateView(ArmiesInBox& box) {
    return Track(MakeBoxView(box, *_overlays, StageForArrows(*this)));
}

std::unique_ptr<ISpriteView> MapRenderRoot::CreateView(StringInBox& box) {
    return Track(MakeBoxView(box, *_overlays, StageForArrows(*this)));
}

std::unique_ptr<ISpriteView> MapRenderRoot::CreateView(PickStar& star) {
    return Track(MakeStarView(star, *_overlays, StageForArrows(*this)));
}

void MapRenderRoot::HighlightTerritories(const std::vector<TerritoryIDType>& territories, float seconds) {
    std::vector<const SVGObject*> records;
    for (const TerritoryIDType id : territories) {
        const auto found = _vm->Territories().find(id);
        if (found != _vm->Territories().end()) {
            records.push_back(&static_cast<const VantorCustomVisionSprite&>(found->second->DrawSprite).SvgObject());
        }
    }
    HighlightObjects(records, true, seconds);
}

void MapRenderRoot::HighlightBonusLink(BonusIDType bonusID) {
    const BonusLinkSvgObjectVM* found = nullptr;
    for (const auto& link : _vm->BonusLinks()) {
        if (link->BonusID == bonusID) {
            Assert::Fatal(!found, "Several bonus links stand for bonus {}", bonusID);
            found = link.get();
        }
    }
    Assert::Fatal(found, "No bonus link stands for bonus {}", bonusID);
    HighlightObjects({&static_cast<const VantorCustomVisionSprite&>(found->DrawSprite).SvgObject()}, false, 0.2f);
}

void MapRenderRoot::HighlightObjects(const std::vector<const SVGObject*>& records, bool hasArmyNumbers, float seconds) {
    DehighlightTerritories();
    if (!_objects || records.empty()) {
        return;
    }
    std::vector<SvgObjectMeshObject*> objects;
    std::vector<std::string> ids;
    for (const SVGObject* record : records) {
        objects.push_back(&_objects->ObjectFromKey(record->ID));
        ids.push_back(record->ID);
    }
    if (_vision->VisionType() == MapVisionType::ThreeD) {
        return Highlight3dObjects(objects, records);
    }
    const auto [offset, size] = _objects->FindPositionOffsetAndSize(objects);
    LoggingVM::Log("MapRenderRoot", "Created highlight of {} offset=({}, {})", fmt::format("{}", fmt::join(ids, "; ")),
                   offset.x, offset.y);
    _lifted = Object::Create("Lifted", _rootContainer.Get());
    _liftedAt = {offset, _objects->MapAverageZ() - 0.05f};
    _lifted->Transform().SetLocalPosition(_liftedAt);
    _highlightGlow =
        TerritoryGlow::Create(records, *_lifted, offset, kWhite, kHighlightGlowWidth, SetRenderQueue::SelectedMapGlow);
    _highlightStart = Owner().Stage().Time();
    _highlightPulsing = true;
    _objects->SelectObjects(objects, *_lifted, offset);
    if (hasArmyNumbers) {
        _armyNumbers->Separate(ids, *_lifted);
    }
    if (seconds > 0) {
        _lift = Bounce{-1, seconds, records.size() == 1 ? kBounceOne : kBounceSeveral};
    }
}

void MapRenderRoot::Highlight3dObjects(std::span<SvgObjectMeshObject* const> objects,
                                       std::span<const SVGObject* const> records) {
    Assert::Fatal(!_highlightGlow, "Already glow");
    if (!_selected3d) {
        _selected3d = Object::Create("3dSelectedObjectsContainer", _rootContainer.Get());
    }
    // The container rests where the layers do, so that what moves into it keeps its place among them, and scales
    // about the middle of the highlight.
    const Vector2 offset = _objects->FindPositionOffsetAndSize(objects).first;
    _pulse3dAbout = offset;
    _selected3d->Transform().SetLocalPosition(Vector3(0));
    _selected3d->Transform().SetLocalScale(Vector3(1));
    _highlightGlow = TerritoryGlow::Create(records, *_selected3d, offset, kWhite, kHighlightGlowWidth,
                                           SetRenderQueue::SelectedMapGlow);
    _highlightGlow->Transform().SetLocalPosition({offset, _objects->MapAverageZ() - 0.03f});
    _highlightStart = Owner().Stage().Time();
    _highlightPulsing = true;
    for (SvgObjectMeshObject* object : objects) {
        // A 3D map draws each object as a mesh of its own, which moves over into the container and is drawn brighter
        // there, and goes back as it was.
        Object& mesh = object->Parent->Object();
        auto& renderer = mesh.Require<MeshRenderer>();
        MeshRenderer::MaterialList brighter;
        for (const std::shared_ptr<Material>& material : renderer.Materials()) {
            std::shared_ptr<Material>& copy = _highlighted3dMaterials[material.get()];
            if (!copy) {
                // In the queue of the layers still, so that the army numbers are drawn over it as before.
                copy = std::make_shared<Material>(*material);
                copy->SetColor(kHighlighted3d);
            }
            brighter.push_back(copy);
        }
        _moved3d.push_back({mesh, mesh.Parent(), renderer.Materials()});
        mesh.SetParent(_selected3d.Get(), true);
        renderer.SetMaterials(std::move(brighter));
    }
    _pulse3dStart = -1;
    LoggingVM::Log("MapRenderRoot", "Highlight3dObjects highlighted {} offset=({}, {})", objects.size(), offset.x,
                   offset.y);
}

void MapRenderRoot::DehighlightTerritories() {
    if (_objects && _objects->IsSeparated()) {
        _objects->UnSelect();
        _armyNumbers->Unseperate();
    }
    if (_lifted) {
        _lifted->Destroy();
    }
    _lift.reset();
    if (_selected3d) {
        _selected3d->Transform().SetLocalScale(Vector3(1));
        _selected3d->Transform().SetLocalPosition(Vector3(0));
    }
    for (Moved3d& moved : std::exchange(_moved3d, {})) {
        if (Object* mesh = moved.Mesh.Get()) {
            mesh->SetParent(moved.Parent.Get(), true);
            mesh->Require<MeshRenderer>().SetMaterials(std::move(moved.Materials));
        }
    }
    _pulse3dStart.reset();
    if (_selected3d && _highlightGlow) {
        _highlightGlow->Destroy();
    }
    if (DeHighlightTerritoriesOpt) {
        DeHighlightTerritoriesOpt();
    }
}

void MapRenderRoot::AnimateTo(const RectangleVM& spot, std::function<void()> arrivedOpt) {
    // What already shows where it can be read stays put: the view does not lurch at every order played back.
    _camera->UiScale = std::max(Owner().Stage().Screen().Scale, 1.f);
    _camera->AnimateTo(spot, quorvel::MapCamera::FlightOptions{}, std::move(arrivedOpt));
}

void MapRenderRoot::Flash(SvgObjectVM& object) {
    if (!_rootContainer) {
        return;
    }
    const SVGObject* record = &static_cast<const VantorCustomVisionSprite&>(object.DrawSprite).SvgObject();
    Object& glow = TerritoryGlow::Create(std::span(&record, 1), *_rootContainer, Vector2(0), kWhite,
                                         kHighlightGlowWidth, SetRenderQueue::SelectedMapGlow);
    glow.Transform().SetLocalPosition({0, 0, _objects->MapAverageZ() - 0.04f});
    _fades.push_back({glow, -1, kFlashSeconds});
}

void MapRenderRoot::BeginLocatorIndicator(PointVM svgPoint) {
    Object::Create("LocatorIndicator", &Owner())
        .Add<LocatorIndicator>()
        .Init(
            _vision->VisionType(),
            {svgPoint.X / kSvgUnitsPerWorldUnit, -svgPoint.Y / kSvgUnitsPerWorldUnit, _objects->MapAverageZ() - 0.06f},
            0.5f, 1, 0.0001f, 0.1f, false);
}

void MapRenderRoot::BeginLocatorIndicatorOnBonus(const BonusDetails& bonus) {
    // The true box around the middles, wherever on the drawing they lie.
    std::optional<Rect> box;
    for (const TerritoryIDType id : bonus.Territories) {
        const PointVM middle = _vm->MapData().Territories.at(id).MiddlePoint();
        const Vector2 point(middle.X, middle.Y);
        box = box ? Rect::FromMinMax(glm::min(box->Min(), point), glm::max(box->Max(), point))
                  : Rect::FromMinMax(point, point);
    }
    if (box) {
        BeginLocatorIndicator({box->Center().x, box->Center().y});
    }
}

std::function<void()> MapRenderRoot::BeginDraftIndicator(PointVM svgPoint, float multiplier) {
    Object& marker = Object::Create("LocatorIndicator", &Owner());
    marker.Add<LocatorIndicator>().Init(
        _vision->VisionType(),
        {svgPoint.X / kSvgUnitsPerWorldUnit, -svgPoint.Y / kSvgUnitsPerWorldUnit, _objects->MapAverageZ() - 0.06f},
        3 * multiplier, 0.0001f, 0.3f * multiplier, 0.05f, true);
    return [marker = ObjectRef(marker)] {
        if (Object* alive = marker.Get()) {
            alive->Destroy();
        }
    };
}

bool MapRenderRoot::IsAnimating() const {
    return _camera->IsMoving() || !_fades.empty() || _lift || _pulse3dStart || (_highlightGlow && _highlightPulsing) ||
           _vm->IsTicking() || (_armyNumbers && _armyNumbers->IsAnimating());
}

SvgObjectVM* MapRenderRoot::FromRecord(const SVGObject* record) const {
    if (!record) {
        return nullptr;
    }
    const auto found = _byRecord.find(record);
    return found == _byRecord.end() ? nullptr : found->second;
}

bool MapRenderRoot::IsPickable(const SvgObjectVM& object) {
    const auto* link = dynamic_cast<const BonusLinkSvgObjectVM*>(&object);
    return !link || !link->IsEmpty();
}

std::vector<SvgObjectVM*> MapRenderRoot::ObjectsAt(Vector2 world) const {
    std::vector<SvgObjectVM*> objects;
    if (!_picker) {
        return objects;
    }
    // A territory's number answers for its territory, also where it stands beyond a small territory's edges.
    if (const auto id = _armyNumbers ? _armyNumbers->TerritoryNumberAt(world) : std::nullopt) {
        const auto found = std::ranges::find_if(_byRecord, [&](const auto& entry) { return entry.first->ID == *id; });
        if (found != _byRecord.end()) {
            objects.push_back(found->second);
        }
    }
    for (const SVGObject* record : _picker->ObjectsAt(world)) {
        // A bonus link with no bonus, or none to show, is drawn as nothing and must not take the pointer from the
        // territory beneath it.
        if (SvgObjectVM* object = FromRecord(record);
            object && IsPickable(*object) && std::ranges::find(objects, object) == objects.end()) {
            objects.push_back(object);
        }
    }
    return objects;
}

SvgObjectVM* MapRenderRoot::ObjectAt(PointVM svgPoint) const {
    const auto objects = ObjectsAt({svgPoint.X / kSvgUnitsPerWorldUnit, -svgPoint.Y / kSvgUnitsPerWorldUnit});
    return objects.empty() ? nullptr : objects.front();
}

SvgObjectVM* MapRenderRoot::ObjectAtScreenPoint(Vector2 screen) const {
    const auto world = _camera->ScreenToMap(screen);
    const auto objects = world ? ObjectsAt(*world) : std::vector<SvgObjectVM*>();
    return objects.empty() ? nullptr : objects.front();
}

TerritorySvgObjectVM* MapRenderRoot::TerritoryAtScreenPoint(Vector2 screen) const {
    return dynamic_cast<TerritorySvgObjectVM*>(ObjectAtScreenPoint(screen));
}

std::vector<Rect> MapRenderRoot::NumberScreenRects() const {
    std::vector<Rect> rects;
    if (!_armyNumbers) {
        return rects;
    }
    const float z = _objects ? _objects->MapAverageZ() : 0;
    for (const Rect& box : _armyNumbers->DrawnBoxes()) {
        const Vector2 a = _camera->MapToScreen({box.Min(), z});
        const Vector2 b = _camera->MapToScreen({box.Max(), z});
        rects.push_back(Rect::FromMinMax(glm::min(a, b), glm::max(a, b)));
    }
    return rects;
}

Rect MapRenderRoot::GetBoundsWorld(std::span<const TerritoryIDType> territories) const {
    std::vector<SvgObjectMeshObject*> objects;
    for (const TerritoryIDType id : territories) {
        objects.push_back(&_objects->ObjectFromKey(
            static_cast<const VantorCustomVisionSprite&>(_vm->Territory(id).DrawSprite).SvgObject().ID));
    }
    const auto [centre, size] = _objects->FindPositionOffsetAndSize(objects);
    return Rect::FromCenter(centre, size);
}

Rect MapRenderRoot::GetBoundsSVG(std::span<const TerritoryIDType> territories) const {
    std::optional<Rect> bounds;
    for (const TerritoryIDType id : territories) {
        const SVGObject& record =
            static_cast<const VantorCustomVisionSprite&>(_vm->Territory(id).DrawSprite).SvgObject();
        const PointVM middle = _vm->MapData().Territories.at(id).MiddlePoint();
        const Vector2 half = record.size * (kSvgUnitsPerWorldUnit / 2);
        const Rect one = Rect::FromMinMax(Vector2(middle.X, middle.Y) - half, Vector2(middle.X, middle.Y) + half);
        bounds =
            bounds ? Rect::FromMinMax(glm::min(bounds->Min(), one.Min()), glm::max(bounds->Max(), one.Max())) : one;
    }
    Assert::Fatal(bounds.has_value(), "No territories to bound");
    return *bounds;
}

Rect MapRenderRoot::GetBonusLinkBoundsWorld(const BonusLinkSvgObjectVM& link) const {
    Assert::Fatal(_objects != nullptr, "The map has not loaded");
    SvgObjectMeshObject* object =
        &_objects->ObjectFromKey(static_cast<const VantorCustomVisionSprite&>(link.DrawSprite).SvgObject().ID);
    const auto [centre, size] = _objects->FindPositionOffsetAndSize(std::span(&object, 1));
    return Rect::FromCenter(centre, size);
}

RectangleVM MapRenderRoot::GetBonusLinkBoundsSVG(const BonusLinkSvgObjectVM& link) const {
    const Rect world = GetBonusLinkBoundsWorld(link);
    return {world.XMin() * kSvgUnitsPerWorldUnit, world.YMax() * -kSvgUnitsPerWorldUnit,
            world.XMax() * kSvgUnitsPerWorldUnit, world.YMin() * -kSvgUnitsPerWorldUnit};
}

bool MapRenderRoot::IsMapDesigner() const {
    return Owner().Name() == "DesignerScene";
}

float MapRenderRoot::WorldUnits(float svgUnits) {
    return svgUnits / kSvgUnitsPerWorldUnit;
}

Vector2 MapRenderRoot::SvgSize() const {
    return {static_cast<float>(_vm->MapVision().GetWidth()), static_cast<float>(_vm->MapVision().GetHeight())};
}

std::optional<Vector3> MapRenderRoot::ScreenToWorldPos(Vector2 screen) const {
    const float z = _vision && _vision->VisionType() == MapVisionType::ThreeD ? -0.12f : 0.f;
    return Plane{.Normal = {0, 0, -1}, .Point = {0, 0, z}}.Raycast(_camera->Camera().ScreenPointToRay(screen));
}

std::optional<PointVM> MapRenderRoot::SvgPositionOfMouse() const {
    const auto world = ScreenToWorldPos(Input().MousePosition());
    if (!world) {
        return std::nullopt;
    }
    return PointVM{world->x * kSvgUnitsPerWorldUnit, world->y * -kSvgUnitsPerWorldUnit};
}

void MapRenderRoot::RefreshTerritories(std::span<const TerritoryIDType> territories) {
    for (const TerritoryIDType id : territories) {
        _dirty.insert(&_vm->Territory(id));
    }
}

void MapRenderRoot::MiddlePointsMoved() {
    if (_armyNumbers) {
        _armyNumbers->RepositionAll();
        Owner().Stage().WakeWithin(0);
    }
}

void MapRenderRoot::BonusEdited(const BonusDetails& bonus) {
    const int color = SharedUtility::IntColorFromByteArray(std::span<const std::uint8_t, 4>(bonus.Color.data(), 4));
    for (const TerritoryIDType id : bonus.Territories) {
        TerritorySvgObjectVM& territory = _vm->Territory(id);
        territory.SetStrokeColor(color);
        _dirty.insert(&territory);
    }
    // The links are made anew: nothing may keep the old ones.
    for (const auto& link : _vm->BonusLinks()) {
        _dirty.erase(link.get());
        _byRecord.erase(&static_cast<const VantorCustomVisionSprite&>(link->DrawSprite).SvgObject());
        if (_hovered == link.get()) {
            _hovered = nullptr;
        }
    }
    _vm->ReloadBonusLinks();
    if (_objects) {
        IndexBonusLinks();
        _armyNumbers->ReloadAll(_charWidth);
    }
}

void MapRenderRoot::Click(Vector2 screen, ModifierKeys keys) {
    if (WaitDialogVM::IsActive(_vm->Stack) && !WaitDialogVM::ActiveWaitDialogIsInvisible(_vm->Stack)) {
        LoggingVM::Log("ObjectSelector", "Ignoring click while wait dialog is active");
        return;
    }
    // An overlay over the map takes the click first, frontmost first.
    if (const auto world = _camera->ScreenToMap(screen)) {
        const PointVM point{world->x * kSvgUnitsPerWorldUnit, -world->y * kSvgUnitsPerWorldUnit};
        std::vector<SpriteVM*> sprites{&_vm->LayersRoot};
        std::vector<SpriteVM*> hits;
        while (!sprites.empty()) {
            SpriteVM* sprite = sprites.back();
            sprites.pop_back();
            if (sprite->View() && sprite->View()->HitTest(point) && sprite->HasMouseClickListener()) {
                hits.push_back(sprite);
            }
            for (SpriteVM* child : sprite->Children()) {
                if (!child->IsPartOfMap) {
                    sprites.push_back(child);
                }
            }
        }
        for (SpriteVM* hit : hits) {
            if (hit->InvokeClick(keys)) {
                return;
            }
        }
    }
    // Each object under the point that listens is offered the click in turn, frontmost first, until one takes it:
    // a bonus link over a territory that lets a click go leaves it to the territory.
    const auto world = _camera->ScreenToMap(screen);
    std::vector<SvgObjectVM*> offered;
    if (world) {
        for (SvgObjectVM* object : ObjectsAt(*world)) {
            if (object->HasMouseClickListener()) {
                offered.push_back(object);
                if (object->InvokeClick(keys)) {
                    return;
                }
            }
        }
    }
    if (world && Utility::IsMobile()) {
        SvgObjectVM* nearest = NearestClickable(*world);
        if (nearest && std::ranges::find(offered, nearest) == offered.end() && nearest->InvokeClick(keys)) {
            return;
        }
    }
    if (world && UnhandledClickAtOpt) {
        UnhandledClickAtOpt({world->x * kSvgUnitsPerWorldUnit, -world->y * kSvgUnitsPerWorldUnit});
    }
    if (UnhandledClickOpt) {
        UnhandledClickOpt(keys);
    }
}

SvgObjectVM* MapRenderRoot::NearestClickable(Vector2 world) const {
    // A fingertip is broad: within 80 units of the drawing of a middle counts, the nearest first.
    constexpr float kReach = 0.8f;
    SvgObjectVM* nearest = nullptr;
    float best = kReach * kReach;
    for (const auto& [record, object] : _byRecord) {
        if (!object->HasMouseClickListener() || !IsPickable(*object)) {
            continue;
        }
        const Vector2 middle(record->center.x, -record->center.y);
        const float distance = glm::dot(world - middle, world - middle);
        if (distance <= best && (!nearest || distance < best)) {
            best = distance;
            nearest = object;
        }
    }
    return nearest;
}

void MapRenderRoot::MouseDown(Vector2 screen, ModifierKeys keys) {
    if (SvgObjectVM* object = ObjectAtScreenPoint(screen)) {
        object->InvokeMouseDown(keys);
    }
}

void MapRenderRoot::HoverAt(std::optional<Vector2> screen) {
    SvgObjectVM* now = screen ? ObjectAtScreenPoint(*screen) : nullptr;
    if (now == _hovered) {
        return;
    }
    if (SvgObjectVM* before = std::exchange(_hovered, now)) {
        before->InvokeMouseOut();
    }
    if (now) {
        now->InvokeMouseOver();
    }
    HoverChanged.Raise(now);
}

void MapRenderRoot::Update() {
    if (_ticking) {
        _vm->Tick();
        _ticking = _vm->IsTicking();
        if (_ticking) {
            Owner().Stage().WakeWithin(0);
        }
    }
}

void MapRenderRoot::LateUpdate() {
    if (!_objects) {
        return;
    }
    const double now = Owner().Stage().Time();
    _camera->Tick(now);
    StepAnimations(now);
    if (_spriteOrderDirty) {
        UpdateSpriteOrder();
    }
    if (_selectionChanged) {
        RefreshSelectionGlow();
    }
    const std::vector<SvgObjectVM*> dirty(_dirty.begin(), _dirty.end());
    _dirty.clear();
    for (const SvgObjectVM* object : dirty) {
        _objects->UpdateSprite(*object);
    }
    _objects->LateUpdate();
    const float charWidth = ArmyNumberManager::CharWidth(_camera->CameraZ(), _vm->DisableZoomModifier);
    _armyNumbers->LateUpdate(dirty, charWidth);
    if (std::exchange(_charWidth, charWidth) != charWidth) {
        ForEachOverlay([charWidth](OverlayView& view, SpriteVM&) { view.SetCharWidth(charWidth); });
    }
}

void MapRenderRoot::ForEachOverlay(const std::function<void(OverlayView&, SpriteVM&)>& visit) {
    std::vector<SpriteVM*> pending{&_vm->LayersRoot};
    while (!pending.empty()) {
        SpriteVM* sprite = pending.back();
        pending.pop_back();
        if (auto* view = dynamic_cast<OverlayView*>(sprite->View())) {
            visit(*view, *sprite);
        }
        const auto& children = sprite->Children();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (!(*child)->IsPartOfMap) {
                pending.push_back(*child);
            }
        }
    }
}

void MapRenderRoot::StepAnimations(double now) {
    for (Fade& fade : _fades) {
        if (fade.Start < 0) {
            fade.Start = now;
        }
        const float t = static_cast<float>((now - fade.Start) / fade.Seconds);
        if (fade.Object) {
            auto& renderer = fade.Object->Require<MeshRenderer>();
            renderer.OwnMaterial().SetColor(kWhite.WithAlpha(std::clamp(1 - t, 0.f, 1.f)));
            if (t >= 1) {
                fade.Object->Destroy();
            }
        }
    }
    std::erase_if(_fades, [](const Fade& fade) { return !fade.Object; });

    if (_highlightGlow && _highlightPulsing) {
        // The glow of a highlight pulses between a soft olive and yellow for a few beats, then rests on yellow, so
        // that a player who thinks over a selection costs no drawing.
        constexpr float kFrequency = 2.29f;
        constexpr double kBeats = 3.25;
        const double t = now - _highlightStart;
        _highlightPulsing = t < kBeats * kFrequency;
        const float a = std::clamp(
            (std::sin(static_cast<float>(std::fmod(t, kFrequency) / kFrequency) * 2 * glm::pi<float>()) + 1) * 0.5f,
            0.f, 1.f);
        _highlightGlow->Require<MeshRenderer>().OwnMaterial().SetColor(Lerp(kGlowStart, kGlowEnd, a));
        // The band breathes with the light, from its width as made to the widest.
        TerritoryGlow::Widen(*_highlightGlow, 1 + (kGlowWidest - 1) * a);
    }
    if (_lift) {
        if (_lift->Start < 0) {
            _lift->Start = now;
        }
        // Out to its peak, slowing, in the first half; back, quickening, in the second.
        const float t = std::clamp(static_cast<float>((now - _lift->Start) / _lift->Seconds), 0.f, 1.f);
        const float rise = t < 0.5f ? 1 - (1 - 2 * t) * (1 - 2 * t) : (2 - 2 * t) * (2 - 2 * t);
        const float scale = 1 + (_lift->Peak - 1) * rise;
        if (_lifted) {
            _lifted->Transform().SetLocalScale({scale, scale, 1});
            _lifted->Transform().SetLocalPosition(_liftedAt + Vector3(0, 0, (1 - scale) * kBounceDepth));
        }
        if (t >= 1) {
            _lift.reset();
        }
    }
    if (_pulse3dStart) {
        if (*_pulse3dStart < 0) {
            _pulse3dStart = now;
        }
        const float t = std::clamp(static_cast<float>((now - *_pulse3dStart) / kPulse3dSeconds), 0.f, 1.f);
        const float scale = 1 + (kPulse3d - 1) * (1 - std::abs(2 * t - 1));
        if (_selected3d) {
            _selected3d->Transform().SetLocalScale(Vector3(scale));
            _selected3d->Transform().SetLocalPosition(Vector3(_pulse3dAbout * (1 - scale), 0));
        }
        if (t >= 1) {
            _pulse3dStart.reset();
        }
    }
}

void MapRenderRoot::RefreshSelectionGlow() {
    _selectionChanged = false;
    if (_selectionGlow) {
        _selectionGlow->Destroy();
    }
    std::vector<const SVGObject*> records;
    for (const TerritoryIDType id : _selected) {
        records.push_back(&static_cast<const VantorCustomVisionSprite&>(_vm->Territory(id).DrawSprite).SvgObject());
    }
    if (!records.empty()) {
        _selectionGlow = TerritoryGlow::Create(records, *_rootContainer, Vector2(0), kSelectionGlow,
                                               kSelectionGlowWidth, SetRenderQueue::SelectedMapGlow);
        _selectionGlow->Transform().SetLocalPosition({0, 0, _objects->MapAverageZ() - 0.03f});
    }
}

void MapRenderRoot::UpdateSpriteOrder() {
    _spriteOrderDirty = false;
    int next = SetRenderQueue::VisualsStart;
    std::vector<OverlayView*> boxes;
    const auto take = [&next](OverlayView& view) {
        next += view.SetRenderQueue(next);
        Assert::Fatal(next <= SetRenderQueue::VisualsEnd, "Ran out of renderqueues");
    };
    // In the order of the tree; boxes of text and armies go over everything else.
    ForEachOverlay([&](OverlayView& view, SpriteVM& sprite) {
        if (dynamic_cast<ArmiesInBox*>(&sprite) || dynamic_cast<StringInBox*>(&sprite)) {
            boxes.push_back(&view);
        } else {
            take(view);
        }
    });
    for (OverlayView* box : boxes) {
        take(*box);
    }
}

}  // namespace quorvel
