#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/math/vector.hpp"
#include "engine/scene/handle.hpp"
#include "engine/ui/refs.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

namespace engine {
class Material;
class Object;
}  // namespace engine

class DesignerScene;
class DesignerSceneImplementation;

/// One drawn connection, or the line that follows the pointer while connecting. A wrapping one is two segments, each
/// leaving the map through an edge towards its partner's copy one map width or height away.
class ConnectionLine {
public:
    ConnectionLine(DesignerSceneImplementation& impl, TerritoryConnectionWrap wrap, engine::Vector2 svgStart,
                   engine::Vector2 svgEnd);
    ~ConnectionLine();
    ConnectionLine(const ConnectionLine&) = delete;
    ConnectionLine& operator=(const ConnectionLine&) = delete;

    void UpdateSvgEnd(engine::Vector2 svgEnd);
    TerritoryConnectionWrap Wrap() const { return _wrap; }
    /// Each segment's two ends in the drawing's units.
    const std::vector<std::pair<engine::Vector2, engine::Vector2>>& SvgSegments() const { return _svgSegments; }

private:
    engine::Object& MakeSegment();
    void Place(engine::Object& segment, engine::Vector2 from, engine::Vector2 to) const;

    DesignerSceneImplementation& _impl;
    TerritoryConnectionWrap _wrap;
    engine::Vector2 _svgStart;
    engine::ObjectRef _line1;
    engine::ObjectRef _line2Opt;
    std::vector<std::pair<engine::Vector2, engine::Vector2>> _svgSegments;
};

/// What the designer draws over its map: a white marker at each territory's center point and green connection lines.
/// It also takes drags away from the camera while a connect tool is chosen.
class DesignerSceneImplementation {
public:
    explicit DesignerSceneImplementation(DesignerScene& parent);
    ~DesignerSceneImplementation();

    float ZValue = 0;

    /// Asked when a drag begins; true takes the drag from the camera.
    bool OverrideDrag(engine::Vector2 screen);
    void DragMoved(engine::Vector2 screen);
    void DragEnded(engine::Vector2 screen);
    bool IsDragging() const { return _isDragging; }

    void RedrawAllConnectionLines();
    void SelectionChanged();
    void MoveCenterPoint(TerritoryIDType territoryID);
    void PositionCenterPoint(TerritoryIDType territoryID);
    void DownloadSvgClicked();

    const std::vector<std::unique_ptr<ConnectionLine>>& ConnectionLines() const { return _connectionLines; }
    engine::Object* CenterPointMarker(TerritoryIDType territoryID) const;

    DesignerScene& Parent() const { return _parent; }
    engine::Object& LineParent() const;
    const std::shared_ptr<engine::Material>& LineMaterial();
    engine::Vector2 MapSize() const;

private:
    std::optional<TerritoryIDType> TerritoryAt(engine::Vector2 screen) const;
    std::optional<engine::Vector2> SvgAt(engine::Vector2 screen) const;

    DesignerScene& _parent;
    Dictionary<TerritoryIDType, engine::ObjectRef> _centerPoints;
    std::shared_ptr<engine::Material> _markerMat;
    std::shared_ptr<engine::Material> _lineMat;
    std::vector<std::unique_ptr<ConnectionLine>> _connectionLines;
    bool _isDragging = false;
    TerritoryIDType _draggingTerrID;
    std::unique_ptr<ConnectionLine> _draggingLine;
};

}  // namespace quorvel
