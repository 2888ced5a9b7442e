#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/geometry/shapes.hpp"

namespace quorvel {

class ArmiesInBox;
class BasicArrowVM;
struct BonusDetails;
class BonusLinkSvgObjectVM;
class PickStar;
class StringInBox;
class SvgObjectVM;
class TerritorySvgObjectVM;

/// What the renderer draws for one overlay sprite. The sprite holds all the state and owns its view, which exists
/// only while the sprite is on stage. A new view draws that state; its destructor must not touch the sprite.
class ISpriteView {
public:
    virtual ~ISpriteView() = default;

    /// The sprite's shape, place, colour, text or opacity has changed.
    virtual void Changed() = 0;
    virtual bool HitTest(PointVM /*point*/) const { return false; }
};

/// The renderer of one map. Positions are in the drawing's units, y downward.
class IMapView {
public:
    virtual ~IMapView() = default;

    /// The layers and objects of the map exist now.
    virtual void LoadComplete() = 0;
    virtual void RevealMap() = 0;

    // The map's own objects have no views: they are drawn in bulk.

    /// Its fill, text or armies have changed.
    virtual void SpriteIsDirty(SvgObjectVM& object) = 0;
    virtual void SelectionChanged(TerritorySvgObjectVM& territory) = 0;
    /// Also called for each new link, which may be before `LoadComplete`. An empty link is to be hidden.
    virtual void BonusLinkLabelChanged(BonusLinkSvgObjectVM& link) = 0;

    virtual std::unique_ptr<ISpriteView> CreateView(BasicArrowVM& arrow) = 0;
    virtual std::unique_ptr<ISpriteView> CreateView(ArmiesInBox& box) = 0;
    virtual std::unique_ptr<ISpriteView> CreateView(StringInBox& box) = 0;
    virtual std::unique_ptr<ISpriteView> CreateView(PickStar& star) = 0;
    /// Something has come on stage, so the drawing order must be worked out again from the tree.
    virtual void SpriteInserted() = 0;
    /// From now on `MapRenderVM::Tick` is due every frame, for as long as the map `IsTicking`.
    virtual void StartTicking() = 0;

    virtual void HighlightTerritories(const std::vector<TerritoryIDType>& territories, float seconds) = 0;
    virtual void DehighlightTerritories() = 0;
    /// Flies the camera. `arrivedOpt` may run at once.
    virtual void AnimateTo(const RectangleVM& spot, std::function<void()> arrivedOpt) = 0;
    virtual void Flash(SvgObjectVM& object) = 0;
    /// A marker that draws the eye to a point of the map, and then fades.
    virtual void BeginLocatorIndicator(PointVM svgPoint) = 0;
    /// The same at the middle of the bonus's territories.
    virtual void BeginLocatorIndicatorOnBonus(const BonusDetails& bonus) = 0;
};

}  // namespace quorvel
