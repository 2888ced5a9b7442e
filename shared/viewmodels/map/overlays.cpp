/*
 * Computes the geometry and holds the state of the sprites drawn over a map. `ArrowPath` turns two
 * territories into one or two straight lines, and `BasicArrowVM` turns a line and a drawn length
 * into an outline. Setters pass through `Change`, which notifies the view just when a value
 * differs. Each concrete sprite makes its view by passing itself to the matching `CreateView`
 * overload of the map's renderer.
 */
#include "shared/viewmodels/map/overlays.hpp"

#include <algorithm>
#include <cmath>

#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {
namespace {

// Adds up the three channels: 0x101010 gives 48 and counts as nearly black, while 0x111111 gives
// 51 and does not.
bool IsNearlyBlack(int color) {
    return (color >> 16 & 0xFF) + (color >> 8 & 0xFF) + (color & 0xFF) < 50;
}

}  // namespace

PointVM MiddlePoint(const TerritoryDetails& territory) {
    return {static_cast<float>(territory.MiddlePointX), static_cast<float>(territory.MiddlePointY)};
}

void OverlaySprite::SetAlpha(float alpha) {
    // Clamped before the comparison, so asking for 2 when the opacity is already 1 does not
    // disturb the view.
    Change(_alpha, std::clamp(alpha, 0.f, 1.f));
}

ArrowPath ArrowPath::Between(PointVM from, PointVM to) {
    return {from, PointVM::Angle(from, to), PointVM::Distance(from, to)};
}

std::vector<ArrowPath> ArrowPath::AcrossBorder(const MapRenderVM& map, TerritoryIDType from, TerritoryIDType to) {
    const auto& borders = map.MapData().Territories.at(from).ConnectedTo;
    const auto border = borders.find(to);
    // Territories that are not listed as connected get a plain straight path.
    return AcrossBorder(map, from, to, border == borders.end() ? TerritoryConnectionWrap::Normal : border->second.Wrap);
}

std::vector<ArrowPath> ArrowPath::AcrossBorder(const MapRenderVM& map, TerritoryIDType from, TerritoryIDType to,
                                               TerritoryConnectionWrap wrap) {
    const PointVM source = map.MiddlePointOf(from);
    const PointVM target = map.MiddlePointOf(to);
    if (wrap == TerritoryConnectionWrap::Normal) {
        return {Between(source, target)};
    }

    // Where the target would lie if the map repeated beyond its edge.
    const RectangleVM bounds = map.Bounds();
    // On a map 1000 wide, from X 950 to X 50, the shift is +1000: one path runs from 950 to 1050,
    // the other from -50 to 50. With equal coordinates the shift is +width or -height.
    const PointVM shift = wrap == TerritoryConnectionWrap::WrapHorizontally
                              ? PointVM{source.X < target.X ? -bounds.Width() : bounds.Width(), 0}
                              : PointVM{0, source.Y > target.Y ? bounds.Height() : -bounds.Height()};
    // Both ends move by the same amount, so the two paths share angle and length, and arrows grown
    // in step on them match at the edge.
    return {Between(source, {target.X + shift.X, target.Y + shift.Y}),
            Between({source.X - shift.X, source.Y - shift.Y}, target)};
}

// The distance is not limited: a negative one lies behind the origin, and one above `Length` lies
// past the target.
PointVM ArrowPath::PointAt(float distance) const {
    return {Origin.X + std::cos(Angle) * distance, Origin.Y + std::sin(Angle) * distance};
}

// The stroke is chosen once, white around a nearly black fill and black otherwise. A later
// `UpdateColor` leaves it as it is.
BasicArrowVM::BasicArrowVM(MapRenderVM& map, const ArrowPath& path, int fillColor, TerritoryIDType from,
                           TerritoryIDType to)
    : OverlaySprite("BasicArrowVM", map, path.Origin, fillColor),
      Path(path),
      From(from),
      To(to),
      _strokeColor(IsNearlyBlack(fillColor) ? 0xFFFFFF : 0) {}

void BasicArrowVM::DrawBasicArrow(float offset, float arrowLength, float widthMod) {
    // Before `widthMod` the width runs from 20 to 40, reaching its top at a path length of 200. A
    // path of 100 gives width 30 and a head of 21, so drawn to 100 its tail ends at 79.
    const float width = (std::min(Path.Length * 0.1f, 20.f) + 20) * widthMod;
    const float headLength = width * 0.7f;
    // The head never shrinks: if `arrowLength` is shorter than the head, the tail is 0 and the tip
    // lies beyond `arrowLength`.
    const float tailLength = std::max(arrowLength - headLength, 0.f);
    // The offset stops where the head starts, so a large one leaves just the head. Setting the
    // shape as a whole notifies the view at most once.
    Change(_shape, {.Offset = std::min(offset, tailLength),
                    .TailLength = tailLength,
                    .TailWidth = width * 0.5f,
                    .HeadWidth = width,
                    .HeadLength = headLength,
                    .FullLength = Path.Length});
}

bool BasicArrowVM::HitTest(PointVM point) const {
    return View() && View()->HitTest(point);
}

std::unique_ptr<ISpriteView> BasicArrowVM::CreateView(IMapView& map) {
    return map.CreateView(*this);
}

// Takes no position: the box stays at the default point until `SetPosition` moves it.
ArmiesInBox::ArmiesInBox(MapRenderVM& map, Content content, const Style& style)
    : OverlaySprite("ArmiesInBox", map, {}, style.FillColor),
      Shows(std::move(content)),
      FontSize(style.FontSize),
      ShrinkBy(style.ShrinkBy),
      ShownAlongThisArrowOpt(style.ShownAlongThisArrowOpt),
      OnTopOfAnotherBox(style.OnTopOfAnotherBox) {}

std::unique_ptr<ISpriteView> ArmiesInBox::CreateView(IMapView& map) {
    return map.CreateView(*this);
}

StringInBox::StringInBox(MapRenderVM& map, std::string text, PointVM position, int fontSize, int fillColor,
                         int shrinkBy)
    : OverlaySprite("StringInBox", map, position, fillColor),
      Text(std::move(text)),
      FontSize(fontSize),
      ShrinkBy(shrinkBy) {}

std::unique_ptr<ISpriteView> StringInBox::CreateView(IMapView& map) {
    return map.CreateView(*this);
}

PickStar::PickStar(MapRenderVM& map, PointVM position, int fillColor, float scale)
    : OverlaySprite("PickStar", map, position, fillColor), Scale(scale) {}

std::unique_ptr<ISpriteView> PickStar::CreateView(IMapView& map) {
    return map.CreateView(*this);
}

}  // namespace quorvel
