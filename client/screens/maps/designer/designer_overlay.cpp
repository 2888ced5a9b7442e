#include "client/screens/maps/designer/designer_overlay.hpp"

#include "client/map/view/map_render_root.hpp"
#include "client/map/view/svg_object_manager.hpp"
#include "client/platform/services/file_picker.hpp"
#include "client/screens/maps/designer/designer_scene.hpp"
#include "client/screens/maps/designer/svg_transfer.hpp"
#include "client/ui/navigation/scene.hpp"
#include "client/ui/utility/shapes.hpp"
#include "engine/controls/button.hpp"
#include "engine/graphics/material.hpp"
#include "engine/scene/object.hpp"
#include "engine/ui/theme.hpp"
#include "engine/world/mesh_renderer.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/viewmodels/caches/vision.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kMarkerRadius = 0.01f;
constexpr int kMarkerSegments = 20;
constexpr float kLineWidth = 0.02f;
/// The markers and lines that the designer draws over the map, in colours that no map's fills take.
constexpr Color kMarkerColor = kWhite;
constexpr Color kLineColor = Theme::kDesignerLine;
/// Above the map's own layers, where the map is flat.
constexpr int kOverlayQueue = 3054;
constexpr float kZ3d = -0.13f;
constexpr float kZ2d = -0.0044f;

Vector2 ToVector(PointVM point) {
    return {point.X, point.Y};
}

}  // namespace

ConnectionLine::ConnectionLine(DesignerSceneImplementation& impl, TerritoryConnectionWrap wrap, Vector2 svgStart,
                               Vector2 svgEnd)
    : _impl(impl), _wrap(wrap), _svgStart(svgStart) {
    _line1 = MakeSegment();
    if (wrap != TerritoryConnectionWrap::Normal) {
        _line2Opt = MakeSegment();
    }
    UpdateSvgEnd(svgEnd);
}

ConnectionLine::~ConnectionLine() {
    for (const ObjectRef* line : {&_line1, &_line2Opt}) {
        if (*line) {
            (*line)->Destroy();
        }
    }
}

Object& ConnectionLine::MakeSegment() {
    Object& line = Object::Create("line", &_impl.LineParent());
    line.Add<LineRenderer>(_impl.LineMaterial(), kLineWidth);
    return line;
}

void ConnectionLine::Place(Object& segment, Vector2 from, Vector2 to) const {
    const float z = _impl.ZValue;
    const std::array points{SvgObjectManager::SvgPositionToPosition(from, z),
                            SvgObjectManager::SvgPositionToPosition(to, z)};
    segment.Get<LineRenderer>()->SetPositions(points);
}

void ConnectionLine::UpdateSvgEnd(Vector2 svgEnd) {
    _svgSegments.clear();
    const Vector2 size = _impl.MapSize();
    switch (_wrap) {
        case TerritoryConnectionWrap::Normal: _svgSegments.emplace_back(_svgStart, svgEnd); break;
        case TerritoryConnectionWrap::WrapHorizontally: {
            // The one further right leaves through the right edge, the other through the left.
            const bool endIsRight = svgEnd.x >= _svgStart.x;
            const Vector2 right = endIsRight ? svgEnd : _svgStart;
            const Vector2 left = endIsRight ? _svgStart : svgEnd;
            _svgSegments.emplace_back(right, Vector2(left.x + size.x, left.y));
            _svgSegments.emplace_back(left, Vector2(right.x - size.x, right.y));
            break;
        }
        case TerritoryConnectionWrap::WrapVertically: {
            const bool endIsLower = svgEnd.y >= _svgStart.y;
            const Vector2 bottom = endIsLower ? svgEnd : _svgStart;
            const Vector2 top = endIsLower ? _svgStart : svgEnd;
            _svgSegments.emplace_back(bottom, Vector2(top.x, top.y + size.y));
            _svgSegments.emplace_back(top, Vector2(bottom.x, bottom.y - size.y));
            break;
        }
    }
    Place(*_line1, _svgSegments[0].first, _svgSegments[0].second);
    if (_line2Opt && _svgSegments.size() > 1) {
        Place(*_line2Opt, _svgSegments[1].first, _svgSegments[1].second);
    }
}

DesignerSceneImplementation::DesignerSceneImplementation(DesignerScene& parent) : _parent(parent) {
    MapRenderRoot& map = *parent.MapRender();
    const bool is3d = map.VM().MapVision().VisionType() == MapVisionType::ThreeD;
    ZValue = is3d ? kZ3d : kZ2d;

    _markerMat = std::make_shared<Material>(kColorShader);
    _markerMat->SetColor(kMarkerColor);
    _lineMat = std::make_shared<Material>(kColorShader);
    _lineMat->SetColor(kLineColor);
    if (!is3d) {
        _markerMat->SetRenderQueue(kOverlayQueue);
        _lineMat->SetRenderQueue(kOverlayQueue);
    }
    const auto circle = Utility::CreateCircleMesh(kMarkerRadius, kMarkerSegments);
    for (const TerritoryIDType id : Keys(parent.Map->Territories)) {
        // On a 3-D map each territory is an object of its own, and its marker rides on it as it is lifted.
        Object* holder = map.RootContainer();
        if (is3d && map.Objects()) {
            const SvgObjectMeshObject& object = map.Objects()->ObjectFromKey(fmt::format("Territory_{}", id));
            if (object.Parent) {
                holder = &object.Parent->Object();
            }
        }
        Object& marker = Object::Create(fmt::format("CenterPoint_{}", id), holder);
        marker.Add<MeshRenderer>(circle, _markerMat);
        _centerPoints.emplace(id, marker);
        PositionCenterPoint(id);
    }
    RedrawAllConnectionLines();
    parent.DownloadSvgBtn->Clicked.Add(parent, [this] { DownloadSvgClicked(); });
}

DesignerSceneImplementation::~DesignerSceneImplementation() {
    _draggingLine.reset();
    _connectionLines.clear();
    for (const ObjectRef& marker : Values(_centerPoints)) {
        if (marker) {
            marker->Destroy();
        }
    }
}

Object& DesignerSceneImplementation::LineParent() const {
    return *_parent.MapRender()->RootContainer();
}

const std::shared_ptr<Material>& DesignerSceneImplementation::LineMaterial() {
    return _lineMat;
}

Vector2 DesignerSceneImplementation::MapSize() const {
    const IVision& vision = _parent.MapRender()->VM().MapVision();
    return {static_cast<float>(vision.GetWidth()), static_cast<float>(vision.GetHeight())};
}

Object* DesignerSceneImplementation::CenterPointMarker(TerritoryIDType territoryID) const {
    const auto found = _centerPoints.find(territoryID);
    return found == _centerPoints.end() ? nullptr : found->second.Get();
}

void DesignerSceneImplementation::PositionCenterPoint(TerritoryIDType territoryID) {
    const auto found = _centerPoints.find(territoryID);
    if (found == _centerPoints.end() || !found->second) {
        return;
    }
    const TerritoryDetails& territory = _parent.Map->Territories.at(territoryID);
    found->second->Transform().SetPosition(
        SvgObjectManager::SvgPositionToPosition(ToVector(territory.MiddlePoint()), ZValue));
}

void DesignerSceneImplementation::RedrawAllConnectionLines() {
    _connectionLines.clear();
    const auto mode = _parent.SelectedConnectionMode;
    if (mode == DesignerScene::ConnectionMode::None) {
        return;
    }
    HashSet<TerritoryIDType> walked;
    for (const TerritoryDetails& territory : Values(_parent.Map->Territories)) {
        if (mode == DesignerScene::ConnectionMode::Selected && !_parent.SelectedTerritories.contains(territory.ID)) {
            continue;
        }
        for (const TerritoryConnection& connection : Values(territory.ConnectedTo)) {
            const auto other = _parent.Map->Territories.find(connection.ID);
            if (walked.contains(connection.ID) || other == _parent.Map->Territories.end()) {
                continue;
            }
            _connectionLines.push_back(std::make_unique<ConnectionLine>(
                *this, connection.Wrap, ToVector(territory.MiddlePoint()), ToVector(other->second.MiddlePoint())));
        }
        walked.insert(territory.ID);
    }
}

void DesignerSceneImplementation::SelectionChanged() {
    if (_parent.SelectedConnectionMode == DesignerScene::ConnectionMode::Selected) {
        RedrawAllConnectionLines();
    }
}

std::optional<Vector2> DesignerSceneImplementation::SvgAt(Vector2 screen) const {
    const auto world = _parent.MapRender()->ScreenToWorldPos(screen);
    if (!world) {
        return std::nullopt;
    }
    return Vector2(world->x * 100, world->y * -100);
}

std::optional<TerritoryIDType> DesignerSceneImplementation::TerritoryAt(Vector2 screen) const {
    const TerritorySvgObjectVM* territory = _parent.MapRender()->TerritoryAtScreenPoint(screen);
    if (!territory) {
        return std::nullopt;
    }
    return territory->TerritoryID;
}

bool DesignerSceneImplementation::OverrideDrag(Vector2 screen) {
    using enum DesignerScene::Tool;
    if (_isDragging) {
        return false;
    }
    const auto svg = SvgAt(screen);
    const auto tool = _parent.SelectedTool;
    if (!svg || (tool != Connect && tool != ConnectWithHorizontalWrap && tool != ConnectWithVerticalWrap)) {
        return false;
    }
    const auto start = TerritoryAt(screen);
    if (!start) {
        return false;
    }
    _isDragging = true;
    _draggingTerrID = *start;
    _draggingLine = std::make_unique<ConnectionLine>(*this, _parent.WrapMode(),
                                                     ToVector(_parent.Map->Territories.at(*start).MiddlePoint()), *svg);
    return true;
}

void DesignerSceneImplementation::DragMoved(Vector2 screen) {
    if (!_isDragging) {
        return;
    }
    if (const auto svg = SvgAt(screen)) {
        _draggingLine->UpdateSvgEnd(*svg);
    }
}

void DesignerSceneImplementation::DragEnded(Vector2 screen) {
    if (!_isDragging) {
        return;
    }
    _isDragging = false;
    _draggingLine.reset();
    if (const auto end = TerritoryAt(screen)) {
        _parent.ConnectOrDisconnect(_draggingTerrID, *end, _parent.WrapMode());
        RedrawAllConnectionLines();
    }
}

void DesignerSceneImplementation::MoveCenterPoint(TerritoryIDType territoryID) {
    const auto point = _parent.MapRender()->SvgPositionOfMouse();
    if (!point) {
        return;
    }
    _parent.SetCenterPoint(territoryID, *point);
    PositionCenterPoint(territoryID);
}

void DesignerSceneImplementation::DownloadSvgClicked() {
    Message::DownloadVisionAsync(SignIn::AuthOpt(), _parent.Map->ID,
                                 WaitDialogVM::During(_parent.Stack(), "Downloading svg...", "DownloadVision",
                                                      _parent.Bind([this](Reply<std::optional<std::string>> reply) {
                                                          const std::string& svg = reply.Require();
                                                          FilePicker::SaveFile(
                                                              "Select where you would like to save the svg file",
                                                              SvgTransfer::DownloadFileName(*_parent.Map),
                                                              Bytes(svg.begin(), svg.end()));
                                                      })));
}

}  // namespace quorvel
