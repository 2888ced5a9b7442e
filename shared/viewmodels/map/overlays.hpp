#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/geometry/shapes.hpp"
#include "shared/model/units/armies.hpp"
#include "shared/viewmodels/map/sprite_vm.hpp"

// The sprites that are drawn over a map. Each holds all that its view needs. Colours are 0xRRGGBB.

namespace quorvel {

struct TerritoryDetails;
enum class TerritoryConnectionWrap : std::uint8_t;

PointVM MiddlePoint(const TerritoryDetails& territory);

class OverlaySprite : public SpriteVM {
public:
    PointVM GetPosition() const { return _position; }
    float GetAlpha() const { return _alpha; }
    int FillColor() const { return _fillColor; }

    void SetPosition(PointVM position) { Change(_position, position); }
    /// Kept within 0 and 1.
    void SetAlpha(float alpha);
    void UpdateColor(int fillColor) { Change(_fillColor, fillColor); }

protected:
    OverlaySprite(std::string_view name, MapRenderVM& map, PointVM position, int fillColor)
        : SpriteVM(name, map), _position(position), _fillColor(fillColor) {}

    template <class T>
    void Change(T& field, const T& value) {
        if (field != value) {
            field = value;
            NotifyView();
        }
    }

private:
    PointVM _position;
    float _alpha = 1;
    int _fillColor;
};

/// A straight line for an arrow to follow.
struct ArrowPath {
    PointVM Origin;
    float Angle = 0;  ///< In radians.
    float Length = 0;

    static ArrowPath Between(PointVM from, PointVM to);
    /// One path, or two for a border that crosses the map's edge: out at one side, and in at the other.
    static std::vector<ArrowPath> AcrossBorder(const MapRenderVM& map, TerritoryIDType from, TerritoryIDType to);
    /// The same for a border of the given kind.
    static std::vector<ArrowPath> AcrossBorder(const MapRenderVM& map, TerritoryIDType from, TerritoryIDType to,
                                               TerritoryConnectionWrap wrap);

    PointVM PointAt(float distance) const;
};

/// An arrow's outline, measured from its origin.
struct ArrowShape {
    float Offset = 0;      ///< Where the tail starts.
    float TailLength = 0;  ///< Where the tail ends and the head starts.
    float TailWidth = 0;
    float HeadWidth = 0;
    float HeadLength = 0;
    float FullLength = 0;

    bool operator==(const ArrowShape&) const = default;
};

/// An arrow from one territory to another. Its position is its origin, and it has no shape until it is drawn.
class BasicArrowVM : public OverlaySprite {
public:
    BasicArrowVM(MapRenderVM& map, const ArrowPath& path, int fillColor, TerritoryIDType from, TerritoryIDType to);

    const ArrowPath Path;
    const TerritoryIDType From;
    const TerritoryIDType To;

    const ArrowShape& Shape() const { return _shape; }
    int StrokeColor() const { return _strokeColor; }
    void SetStrokeColor(int color) { Change(_strokeColor, color); }

    /// Draws the part from `offset` to `arrowLength`, so that an arrow can grow from its origin and run into its head.
    void DrawBasicArrow(float offset, float arrowLength, float widthMod = 1);
    /// False off stage.
    bool HitTest(PointVM point) const;

protected:
    std::unique_ptr<ISpriteView> CreateView(IMapView& map) override;

private:
    int _strokeColor;
    ArrowShape _shape;
};

/// A number of armies in a coloured box. To show another number, make another box.
class ArmiesInBox final : public OverlaySprite {
public:
    struct Content {
        std::string PrefixText;
        quorvel::Armies Armies;
        std::string SuffixText;

        bool operator==(const Content&) const = default;
    };

    struct Style {
        int FontSize = 12;
        int FillColor = 0;
        int ShrinkBy = 0;
        /// The box rides at the height of this arrow, which must outlive it and come before it in the tree.
        const BasicArrowVM* ShownAlongThisArrowOpt = nullptr;
        bool OnTopOfAnotherBox = false;
    };

    ArmiesInBox(MapRenderVM& map, Content content, const Style& style);

    const Content Shows;
    const int FontSize;
    const int ShrinkBy;
    const BasicArrowVM* const ShownAlongThisArrowOpt;
    const bool OnTopOfAnotherBox;

private:
    std::unique_ptr<ISpriteView> CreateView(IMapView& map) override;
};

/// A line of text in a box.
class StringInBox final : public OverlaySprite {
public:
    StringInBox(MapRenderVM& map, std::string text, PointVM position, int fontSize = 10, int fillColor = 0,
                int shrinkBy = 0);

    /// Plain text, which may come from a map's author.
    const std::string Text;
    const int FontSize;
    const int ShrinkBy;

private:
    std::unique_ptr<ISpriteView> CreateView(IMapView& map) override;
};

/// The numbered star on a picked territory.
class PickStar final : public OverlaySprite {
public:
    static constexpr float OuterRadius = 15;
    static constexpr float InnerRadius = 7.5;
    static constexpr int NumPoints = 5;
    static constexpr int StrokeColor = 0xFFFFFF;
    static constexpr float StrokeAlpha = 0.5;

    PickStar(MapRenderVM& map, PointVM position, int fillColor, float scale);

    const float Scale;

    const std::string& PickString() const { return _pickString; }
    void SetPickString(const std::string& text) { Change(_pickString, text); }

private:
    std::unique_ptr<ISpriteView> CreateView(IMapView& map) override;

    std::string _pickString;
};

}  // namespace quorvel
