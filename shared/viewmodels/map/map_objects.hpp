#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shared/model/game/game_color.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/standing/territory_standing.hpp"
#include "shared/viewmodels/map/sprite_vm.hpp"

// The objects of a map's drawing. Colours are 0xRRGGBB.

namespace quorvel {

class IVisionSprite;

using StructuresPtr = std::shared_ptr<const StructureCounts>;

struct SvgObjectFill {
    static constexpr int kFogTexture = 1;

    int Color = 0;
    int Texture = 0;  ///< 0 is plain; the others are the fog and the players' patterns.

    static SvgObjectFill FromGameColor(GameColor color) { return {color.IntColor(), color.Texture()}; }
    bool Fogged() const { return Texture == kFogTexture; }
    bool operator==(const SvgObjectFill&) const = default;
};

/// Any object of the drawing. This class itself stands for scenery, which keeps the colours it was drawn in.
class SvgObjectVM : public SpriteVM {
public:
    static constexpr int kNoStroke = -1;

    SvgObjectVM(MapRenderVM& map, const IVisionSprite& drawSprite);

    const IVisionSprite& DrawSprite;

    /// Lets the renderer show the object. It marks nothing dirty.
    virtual void Draw() { _hasBeenDrawn = true; }
    bool HasBeenDrawn() const { return _hasBeenDrawn; }

    virtual int StrokeColor() const { return kNoStroke; }
    virtual std::optional<SvgObjectFill> Fill() const { return std::nullopt; }
    /// Rich text.
    virtual std::optional<std::string> TooltipText(bool /*commerceGame*/) const { return std::nullopt; }
    std::string ToString() const override { return "SVGObjectVM"; }

private:
    bool _hasBeenDrawn = false;
};

/// All that stands on a territory, in the form in which the army numbers draw it.
struct TerritorySvgObjectCurrentlyShowing {
    SpecialUnitList SpecialUnitsOpt;
    std::optional<std::string> DisplayOpt;
    StructuresPtr StructuresOpt;

    std::string ToString() const;
};

class TerritorySvgObjectVM final : public SvgObjectVM {
public:
    TerritorySvgObjectVM(MapRenderVM& map, const IVisionSprite& drawSprite, TerritoryIDType territoryID);

    const TerritoryIDType TerritoryID;
    /// Whose colour it shows. Kept by whoever colours the map.
    std::optional<PlayerIDType> CurrentlyFilledForPlayerID;

    const TerritoryDetails& Details() const;

    bool Selected() const { return _selected; }
    /// Selecting it again restarts the animation.
    void SetSelected(bool selected);

    void SetFill(SvgObjectFill fill);
    void SetStrokeColor(int color);
    std::optional<SvgObjectFill> Fill() const override { return _fill; }
    /// Lighter than the one asked for where that would vanish against the fill.
    int StrokeColor() const override;

    /// The armies follow the text.
    void Show(std::optional<std::string> text, std::optional<Armies> armies, StructuresPtr structures = nullptr,
              bool pulsateStroke = false);
    void ShowNothing();
    /// These two return false, and do nothing, when no armies are showing.
    bool AddToDisplayedArmies(const Armies& add);
    bool RemoveFromDisplayedArmies(const Armies& subtract);

    const std::optional<std::string>& StringCurrentlyShowing() const { return _text; }
    const std::optional<Armies>& ArmiesCurrentlyShowing() const { return _armies; }
    const StructuresPtr& StructuresOpt() const { return _structures; }
    bool PulsateStroke() const { return _pulsateStroke; }

    std::optional<std::string> TooltipText(bool commerceGame) const override;
    std::string ToString() const override;

private:
    void DrawIfRevealed();

    std::optional<SvgObjectFill> _fill;
    int _baseStrokeColor = kNoStroke;
    std::optional<std::string> _text;
    std::optional<Armies> _armies;
    StructuresPtr _structures;
    bool _pulsateStroke = false;
    bool _selected = false;
};

struct BonusLinkLabel {
    std::optional<std::string> Label;
    std::optional<StructureType> Icon;
    bool HasRecipe = false;

    /// The icon and the recipe as structures, or null with neither.
    StructuresPtr MakeStructuresOpt() const;
};

/// The small shape that stands for a bonus and shows what it is worth.
class BonusLinkSvgObjectVM final : public SvgObjectVM {
public:
    BonusLinkSvgObjectVM(MapRenderVM& map, const IVisionSprite& drawSprite, BonusIDType bonusID, BonusLinkLabel label);

    const BonusIDType BonusID;
    /// Replaces the tooltip's second line, with rich text.
    std::function<std::string(const BonusDetails&)> OverrideBonusLinkTooltipLine2Opt;

    const BonusDetails& Bonus() const;
    const BonusLinkLabel& Label() const { return _label; }
    bool IsEmpty() const { return !_label.Label && !_label.Icon && !_label.HasRecipe; }
    void SetDisplay(BonusLinkLabel label);
    /// Takes the fill from the bonus again.
    void RefreshColor();

    void Draw() override;
    int StrokeColor() const override;
    std::optional<SvgObjectFill> Fill() const override { return _fill; }
    std::optional<std::string> TooltipText(bool commerceGame) const override;

private:
    std::string WorthText(bool commerceGame) const;

    SvgObjectFill _fill;
    BonusLinkLabel _label;
};

}  // namespace quorvel
